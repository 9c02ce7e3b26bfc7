// List boxes and drop-down lists.
#include "bench.h"

namespace wisp {
namespace {

using testing::ElementsAre;

// Tests list boxes and drop-down lists that start with ten names in alphabetical order. Rows are
// 20 pixels high and the list boxes 80, so four items show and the last possible top item is 10 -
// 4 = 6. A drop-down list works through a popup with a selection of its own, which reaches the
// list when it is confirmed.
constexpr int32_t kRow = 20;

class ListTest : public Bench {
  protected:
    Window addList(std::string_view windowClass, int32_t height, uint32_t style = 0) {
        Window list = add(windowClass, {150, height}, style);
        setListItemHeight(list, kRow);
        for (const char* name : {"ash", "beech", "birch", "cedar", "elm", "fir", "larch", "oak", "pine", "yew"}) {
            insertListItem(list, kAtEnd, name);
        }
        return list;
    }

    static void clickRow(Window window, int32_t row, uint8_t clicks = 1) {
        // The row is counted from the top of what is in view, not from the first item: with item 3
        // on top, row 0 is item 3.
        click(window, 100, row * kRow + 10, clicks);
    }

    static std::vector<int32_t> selected(Window list) {
        std::vector<int32_t> all;
        for (int32_t at = kNoItem; (at = nextSelectedItem(list, at)) != kNoItem;) all.push_back(at);
        return all;
    }
};

TEST_F(ListTest, ItemsCarryTheirSelectionAndHandleWhenOthersComeAndGo) {
    Window list = addList(kListBoxClass, 4 * kRow);
    selectListItem(list, 3);
    setListItemHandle(list, 3, 77);
    EXPECT_EQ(insertListItem(list, 0, "alder"), 0);
    EXPECT_EQ(insertListItem(list, 99, "last"), 11);
    // Removes ash and then beech, which has moved up to 1. Cedar goes from 4 to 2 and takes its
    // selection and handle along.
    EXPECT_TRUE(deleteListItem(list, 1) && deleteListItem(list, 1));
    EXPECT_THAT(selected(list), ElementsAre(2));
    EXPECT_EQ(listItemText(list, 2), "cedar");
    EXPECT_EQ(listItemHandle(list, 2), 77u);
    for (int32_t outside : {-1, 10, INT32_MAX, INT32_MIN}) {
        EXPECT_FALSE(deleteListItem(list, outside) || selectListItem(list, outside) || setTopListItem(list, outside));
    }
    EXPECT_EQ(nextSelectedItem(list, INT32_MAX), kNoItem);
    EXPECT_EQ(heard(), "");
}

TEST_F(ListTest, ASingleSelectionFollowsClicksAndDrags) {
    Window list = addList(kListBoxClass, 4 * kRow);
    clickRow(list, 1);
    EXPECT_NE(pixel(list, 100, kRow + 10), kWhite);
    clickRow(list, 2, 2);
    EXPECT_EQ(pixel(list, 100, kRow + 10), kWhite);
    EXPECT_EQ(heard(), "changed 1, changed 1, entered 1");

    moveTo(list, 100, 10);
    press();
    // Below the box, the held pointer makes the list scroll by itself, so the test has to wait for
    // item 9.
    moveTo(list, 100, 10 * kRow);
    runUntil([&] { return nextSelectedItem(list) == 9; });
    release();
    EXPECT_EQ(topListItem(list), 6);
}

TEST_F(ListTest, TheKeyboardMovesTheSelectionAndKeepsItInView) {
    Window list = addList(kListBoxClass, 4 * kRow);
    setFocus(list);
    const struct {
        KeyEvent key;
        int32_t item, top;
    } steps[] = {{{Key::kDown}, 0, 0},       {{Key::kUp}, 0, 0},         {{Key::kPageDown}, 4, 1}, {{Key::kEnd}, 9, 6},
                 {{.character = 'B'}, 1, 1}, {{.character = 'b'}, 2, 1}, {{Key::kPageUp}, 0, 0}};
    // Page Down goes from 0 to 4 and makes that the bottom row. From 9, B searches on past the end
    // to beech, 1, and b goes on to birch, 2.
    for (const auto& step : steps) {
        feedKey(step.key);
        settle();
        EXPECT_THAT(selected(list), ElementsAre(step.item));
        EXPECT_EQ(topListItem(list), step.top);
    }
}

TEST_F(ListTest, AMultipleSelectionIsToggledByClicksAndSpace) {
    Window list = addList(kListBoxClass, 4 * kRow, kMultipleSelection);
    // The second click on row 2 takes it out again and leaves the cursor there. Up then moves to 1
    // without selecting it.
    for (int32_t row : {0, 2, 3, 2}) clickRow(list, row);
    key(Key::kUp);
    EXPECT_THAT(selected(list), ElementsAre(0, 3));
    type(" ");
    EXPECT_THAT(selected(list), ElementsAre(0, 1, 3));
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(ListTest, ScrollsByItsBarAndTheWheelAndNeverPastItsEnd) {
    Window list = addList(kListBoxClass, 4 * kRow);
    drag(list, {143, 22}, {143, 200});
    EXPECT_EQ(topListItem(list), 6);
    moveTo(list, 50, 10);
    // One notch up is three rows, from top item 6 to 3.
    feedWheel(1);
    clickRow(list, 0);
    EXPECT_THAT(selected(list), ElementsAre(3));
    EXPECT_TRUE(setTopListItem(list, 9));
    EXPECT_EQ(topListItem(list), 6);
    while (listItemCount(list) > 2) deleteListItem(list, 0);
    // Two items are left, so row 3 is empty and the click selects nothing.
    clickRow(list, 3);
    EXPECT_EQ(topListItem(list), 0);
    EXPECT_THAT(selected(list), ElementsAre());
}

TEST_F(ListTest, ADropDownListOpensAsFarAsItsOwnerMakesRoomAndReportsTheChoice) {
    Window list = addList(kDropDownListClass, 24);
    onMessage = [&](const Message& message) {
        // The notice comes before the popup opens, while the owner can still make the list larger.
        if (message.code == msg::kControl && !isDroppedDown(list)) sizeWindow(list, 150, 150);
    };
    Picture empty = look(list);
    click(list, 50, 10);
    ASSERT_TRUE(isDroppedDown(list));
    EXPECT_EQ(mapPoint(popup(), kDesktop, {}), mapPoint(list, kDesktop, {}));
    onMessage = nullptr;
    clickRow(popup(), 2);
    EXPECT_THAT(selected(list), ElementsAre(2));
    EXPECT_EQ(heard(), "dropDown 1, changed 1");
    EXPECT_FALSE(popup() || captureWindow());
    sizeWindow(list, 150, 24);
    setFocus(client);
    EXPECT_NE(look(list).pixels, empty.pixels);
}

TEST_F(ListTest, ADropDownListClosesWithoutAChoice) {
    Window list = addList(kDropDownListClass, 24);
    selectListItem(list, 1);
    const std::function<void()> ways[] = {
        [] { key(Key::kEscape); }, [&] { click(client, 300, 300); },     [&] { click(list, 50, 10); },
        [&] { setFocus(client); }, [&] { moveWindow(frame, 200, 400); }, [&] { showWindow(list, false); },
    };
    // Down first moves the popup's selection off item 1, so a way of closing that took it over
    // would show. Hiding the list comes last, as it could not be clicked open again.
    for (const auto& close : ways) {
        click(list, 50, 10);
        key(Key::kDown);
        ASSERT_TRUE(popup());
        close();
        runUntil([] { return !popup(); });
        EXPECT_THAT(selected(list), ElementsAre(1));
        EXPECT_EQ(heard(), "dropDown 1");
        EXPECT_FALSE(captureWindow());
    }
}

TEST_F(ListTest, ADropDownListWorksByKeyboardAndMayBeDestroyedWhileOpen) {
    Window list = addList(kDropDownListClass, 24);
    setFocus(list);
    type("o");
    EXPECT_THAT(selected(list), ElementsAre(7));
    // Space opens the popup, y goes to yew, Enter takes it, and the second space opens it again
    // for the destruction below.
    type(" y\n ");
    EXPECT_THAT(selected(list), ElementsAre(9));
    EXPECT_EQ(heard(), "changed 1, dropDown 1, changed 1, dropDown 1");
    destroyWindow(list);
    EXPECT_FALSE(popup() || captureWindow());
}

}  // namespace
}  // namespace wisp
