// The menu bar and its pull-downs.
#include "bench.h"

namespace wisp {
namespace {

// Tests a menu bar and its pull-downs by pointer and keyboard. A choice reaches the owner with its
// number, so "menu 13" is kQuit. However a menu ends, it must leave no popup and no capture and
// return the focus to the client, which expectClosed() checks.
enum : uint16_t { kFile = 1, kGreyed, kView, kRun, kNew = 11, kOpen, kQuit, kZoom = 21 };

class MenuTest : public Bench {
  protected:
    void SetUp() override {
        Bench::SetUp();
        // Measured before the bar exists, as the bar takes its height from the client.
        roomWithoutBar = windowRect(client).height();
        bar = createMenuBar(frame);
        // The titles must stand in the order of the enum, for id counts up from kFile to kRun.
        for (uint16_t id = kFile; const char* title : {"File", "Greyed", "View", "Run"})
            appendMenuItem(bar, id++, title);
        setMenuItemAttribute(bar, kGreyed, kItemDisabled, true);
        file = createPullDown(bar);
        setMenuItemPullDown(bar, kFile, file);
        appendMenuItem(file, kNew, "New");
        appendMenuItem(file, kOpen, "Open");
        appendMenuSeparator(file);
        appendMenuItem(file, kQuit, "Quit");
        setMenuItemAttribute(file, kOpen, kItemDisabled, true);
        Window view = createPullDown(bar);
        setMenuItemPullDown(bar, kView, view);
        appendMenuItem(view, kZoom, "Zoom");
    }

    void pointAt(uint16_t id) {
        // The bar is asked for items of its open pull-down too; value() throws if there is no
        // rectangle.
        Rect item = menuItemRect(bar, id).value();
        feedPointerMove({(item.left + item.right) / 2, (item.bottom + item.top) / 2});
        settle();
    }

    void clickOn(uint16_t id) {
        pointAt(id);
        press();
        release();
    }

    void expectClosed() {
        EXPECT_FALSE(popup() || captureWindow());
        EXPECT_EQ(focusWindow(), client);
    }

    Window bar, file;
    int32_t roomWithoutBar = 0;
};

TEST_F(MenuTest, TakesItsRoomFromTheClientAndWrapsWhenNarrow) {
    int32_t oneRow = windowRect(bar).height();
    EXPECT_EQ(windowRect(client).height(), roomWithoutBar - oneRow);
    appendMenuItem(bar, 5, std::string(30, 'm'));
    EXPECT_GT(windowRect(bar).height(), oneRow);
    deleteMenuItem(bar, 5);
    EXPECT_EQ(windowRect(bar).height(), oneRow);
    destroyWindow(bar);
    settle();
    EXPECT_EQ(windowRect(client).height(), roomWithoutBar);
}

TEST_F(MenuTest, ItemsAreChosenByClicksOrByOneDrag) {
    clickOn(kFile);
    clickOn(kOpen);
    ASSERT_TRUE(popup()) << "a disabled item leaves the menu open";
    clickOn(kQuit);
    expectClosed();

    // One press carried through: from File over to View, whose pull-down opens, and on to Zoom,
    // where the release chooses.
    pointAt(kFile);
    press();
    pointAt(kView);
    pointAt(kZoom);
    release();
    clickOn(kGreyed);
    // Run has no pull-down, so clicking it is the choice itself.
    clickOn(kRun);
    EXPECT_EQ(heard(), "menu 13, menu 21, menu 4");
    expectClosed();
}

TEST_F(MenuTest, TheKeyboardSkipsWhatCannotBeChosen) {
    // The second Down passes over Open, which is disabled, and the separator to reach Quit.
    for (Key each : {Key::kMenu, Key::kDown, Key::kDown, Key::kEnter}) key(each);
    // Right passes over the disabled title to View. The first Enter opens its pull-down, the
    // second chooses Zoom.
    for (Key each : {Key::kMenu, Key::kRight, Key::kEnter, Key::kEnter}) key(each);
    for (Key each : {Key::kMenu, Key::kLeft, Key::kEnter}) key(each);
    feedKey({.character = 'f', .modifiers = {.alt = true}});
    // The o belongs to a disabled item and leaves the menu open for the n.
    type("on");
    EXPECT_EQ(heard(), "menu 13, menu 21, menu 4, menu 11");
    expectClosed();
}

TEST_F(MenuTest, ClosesWithoutACommand) {
    const std::function<void()> ways[] = {
        [] { key(Key::kEscape); },
        [&] { click(client, 300, 300); },
        [&] { clickOn(kFile); },
        [&] {
            feedActivation(frame, false);
            feedActivation(frame, true);
        },
        [&] { deleteMenuItem(file, kNew); },
        [&] { deleteMenuItem(bar, kFile); },
    };
    for (const auto& close : ways) {
        clickOn(kFile);
        ASSERT_TRUE(popup());
        close();
        settle();
        expectClosed();
    }
    // Taking File out of the bar has destroyed its pull-down too, so that way has to stand last.
    EXPECT_FALSE(isWindow(file));
    clickOn(kView);
    destroyWindow(bar);
    expectClosed();
    EXPECT_EQ(heard(), "");
}

TEST_F(MenuTest, ShowsMarksAndTheItemUnderThePointer) {
    clickOn(kFile);
    Picture plain = look(popup());
    setMenuItemAttribute(file, kNew, kItemChecked, true);
    EXPECT_EQ(menuItemAttribute(file, kNew, kItemChecked), kItemChecked);
    EXPECT_EQ(menuItemAttribute(file, kOpen, kItemChecked), 0u);
    EXPECT_NE(look(popup()).pixels, plain.pixels);
    pointAt(kNew);
    EXPECT_NE(pixel(popup(), 120, 15), plain.at(120, 15));
}

TEST_F(MenuTest, ALongMenuStaysOnTheScreen) {
    for (uint16_t id = 100; id < 200; ++id) appendMenuItem(file, id, "Item");
    clickOn(kFile);
    // The last of the hundred added items must lie where the pointer can reach it.
    clickOn(199);
    EXPECT_EQ(heard(), "menu 199");
}

}  // namespace
}  // namespace wisp
