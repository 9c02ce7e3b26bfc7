// The message box and the file dialog. The dialog runs on the test's thread, and its user on another.
#include <algorithm>
#include <thread>

#include "bench.h"
#include "support/files.h"

namespace wisp {
namespace {

using testing::ElementsAre;

// Runs the message box and the file dialog with a user on a second thread, since both calls block
// the test's thread until they are answered. asUser waits for the modal window and then feeds it
// input. The step that ends a dialog has to be a feed call, which doesn't wait for the test's
// thread. choose() shortens the result, so that it doesn't depend on where the scratch directory
// lies.
class DialogTest : public Bench {
  protected:
    void SetUp() override {
        Bench::SetUp();
        for (const char* name : {"b.txt", "A.html", ".hidden", "sub/inner.txt"}) files.write(name, "");
    }

    static std::jthread asUser(std::function<void(Window dialog)> actions) {
        // Copies actions, as the parameter may be gone before the thread ends. The jthread joins
        // when destroyed, so what the actions refer to must be declared before it.
        return std::jthread([actions] {
            while (!systemModalWindow()) std::this_thread::yield();
            settle();
            actions(systemModalWindow());
        });
    }

    // The chosen name with the scratch directory as "~", or "cancelled".
    std::string choose(const std::string& initial, std::function<void(Window dialog)> actions) {
        FileDialog dialog{.owner = frame, .fileName = files / initial};
        std::jthread user = asUser(std::move(actions));
        if (runFileDialog(dialog) != DialogResult::kOk) return "cancelled";
        user.join();
        // The dialog names the host's /tmp/d as C:\tmp\d, so C:\tmp\d\b.txt becomes ~\b.txt. A
        // name from elsewhere comes back whole.
        std::string root = "C:" + files.path();
        std::ranges::replace(root, '/', '\\');
        return dialog.fileName.starts_with(root) ? '~' + dialog.fileName.substr(root.size()) : dialog.fileName;
    }

    // The user must not wait for the test's thread once that has left the dialog.
    static void clickLast(Window window, int32_t yFromTop, uint8_t clicks = 1) {
        // Feeds take y from the bottom edge: 10 below the top of a control 26 high is y 16.
        feedClick(window, {20, windowRect(window).top - yFromTop}, clicks);
    }

    static std::vector<std::string> itemsOf(Window dialog, std::string_view heading) {
        Window list = findWindow(dialog, heading, kListBoxClass);
        std::vector<std::string> items;
        while (auto text = listItemText(list, static_cast<int32_t>(items.size()))) items.push_back(*text);
        return items;
    }

    test::ScratchDir files;
};

TEST_F(DialogTest, AMessageBoxKeepsInputFromOtherWindowsUntilItIsAnswered) {
    Window button = add(kButtonClass, {80, 26});
    const std::function<void(Window)> answers[] = {
        [](Window) { feedText("\n"); },
        [](Window) { feedKey({Key::kEscape}); },
        [](Window box) { feedClose(box); },
        [](Window box) { clickLast(findWindow(box, "OK"), 10); },
    };
    for (const auto& answer : answers) {
        std::jthread user = asUser([&](Window box) {
            EXPECT_EQ(windowText(box), "Title");
            EXPECT_TRUE(findWindow(box, "Some text") && findWindow(box, kErrorIcon));
            // Outside the box, so it must be swallowed; otherwise heard() below would hold a
            // command.
            click(button, 5, 5);
            answer(box);
        });
        EXPECT_TRUE(messageBox(frame, "Title", "Some text"));
        EXPECT_EQ(activeWindow(), frame);
        EXPECT_FALSE(systemModalWindow());
    }
    EXPECT_EQ(heard(), "");
}

TEST_F(DialogTest, AQuitOrTheEndOfItsOwnerEndsADialog) {
    FileDialog dialog{.owner = frame};
    // Queued before the dialog starts, so no second thread is needed. The dialog must end and
    // leave the message for the loop below.
    postMessage(currentQueue(), msg::kQuit);
    EXPECT_EQ(runFileDialog(dialog), DialogResult::kCancel);
    Message message;
    while (getMessage(message)) dispatchMessage(message);
    EXPECT_EQ(message.code, msg::kQuit);

    onMessage = [&](const Message& each) { each.code == msg::kFirstUserMessage&& destroyWindow(frame); };
    postMessage(client, msg::kFirstUserMessage);
    EXPECT_EQ(runFileDialog(dialog), DialogResult::kCancel);
}

TEST_F(DialogTest, TheFileDialogBrowsesWithThePointer) {
    auto browse = [](Window dialog) {
        EXPECT_EQ(windowText(dialog), "Open");
        EXPECT_THAT(itemsOf(dialog, "Folders"), ElementsAre("..", "sub"));
        EXPECT_THAT(itemsOf(dialog, "Files"), ElementsAre("A.html", "b.txt"));
        // The second row is "sub". click() waits, so that folder's files are listed before the
        // next double click.
        click(findWindow(dialog, "Folders", kListBoxClass), 20, 30, 2);
        clickLast(findWindow(dialog, "Files", kListBoxClass), 10, 2);
    };
    EXPECT_EQ(choose("", browse), "~\\sub\\inner.txt");
    EXPECT_EQ(choose("b.txt", [](Window dialog) { clickLast(findWindow(dialog, "Cancel"), 10); }), "cancelled");
}

TEST_F(DialogTest, TheFileDialogFollowsWhatIsTyped) {
    const struct {
        const char *initial, *typed, *chosen;
    } cases[] = {
        {"b.txt", "\n", "~\\b.txt"},
        {"b.txt", "new.txt\n", "~\\new.txt"},
        {"", "sub\n..\\sub/inner.txt\n", "~\\sub\\inner.txt"},
        {"", "\\\n..\nx\n", "C:\\x"},
    };
    // Typing replaces the initial name, which starts out selected; Enter alone accepts it. A
    // folder's name opens that folder, and ".." at the root stays there, so the last case ends at
    // C:\x.
    for (const auto& each : cases) EXPECT_EQ(choose(each.initial, [&](Window) { feedText(each.typed); }), each.chosen);
}

TEST_F(DialogTest, TheFileDialogFiltersByAPatternAndRefusesWhatLeadsNowhere) {
    auto user = [](Window dialog) {
        EXPECT_THAT(itemsOf(dialog, "Files"), ElementsAre("b.txt"));
        uint32_t alarms = alarmsSounded();
        for (const std::string& name : {std::string("missing\\x"), std::string(250, 'n')}) {
            // Control with character 1 selects the whole field, so the second name replaces the
            // first.
            feedKey({Key::kOther, 1, kControl});
            type(name + '\n');
            EXPECT_EQ(alarmsSounded(), ++alarms);
        }
        feedKey({Key::kEscape});
    };
    EXPECT_EQ(choose("*.TXT", user), "cancelled");
}

// No file's name holds one: the host would end the name there, at another file.
TEST_F(DialogTest, TheFileDialogChoosesNoNameWithANul) {
    auto user = [](Window) {
        const uint32_t alarms = alarmsSounded();
        type("\n");
        EXPECT_EQ(alarmsSounded(), alarms + 1);
        feedKey({Key::kEscape});
    };
    // The length is given because a plain literal would end at the NUL: five characters, the NUL
    // and the x make 7.
    EXPECT_EQ(choose(std::string("b.txt\0x", 7), user), "cancelled");
}

}  // namespace
}  // namespace wisp
