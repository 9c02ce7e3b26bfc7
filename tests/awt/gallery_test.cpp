// The gallery on a real desktop, worked with real input.
#include <gmock/gmock.h>

#include "support/desktop.h"

namespace test {
namespace {

class Gallery : public testing::Test {
  protected:
    // The panel lies below the menu bar.
    static constexpr int kMenuBarHeight = 25;

    // Coordinates count from the panel's corner, so a negative y reaches the menu bar: -12 becomes
    // 13 in the frame. `frame` has to be set from `activate` before the first call.
    void pointAt(int x, int y) {
        desktop.user({"mousemove", "--window", frame, std::to_string(x), std::to_string(y + kMenuBarHeight)});
    }

    void click(int x, int y) {
        pointAt(x, y);
        desktop.user({"click", "1"});
    }

    void keys(Strings names) {
        names.insert(names.begin(), "key");
        desktop.user(names);
    }

    void type(const std::string& text) { desktop.user({"type", text}); }
    // Takes the next line of the gallery's output. If there is none because the program has ended,
    // the text with its error output fails the caller's comparison and shows the reason.
    std::string status() { return withoutCarriageReturns(gallery.readLine().value_or("(ended) " + gallery.err())); }

    // A drag reports as many positions as the desktop delivers, and a held arrow repeats.
    std::string statusAfterScrolling(std::string& lastScroll) {
        // The first line that is not about scrolling ends the loop and is returned, so it is not
        // lost to the caller. `lastScroll` stays as it was if no scroll line came.
        std::string line;
        while ((line = status()).starts_with("Scroll bar")) lastScroll = line;
        return line;
    }

    // The order of these members matters: the gallery is started with the desktop's environment in
    // the folder of `files`, so both must exist first. They also outlast it, since members are
    // destroyed in reverse.
    VirtualDesktop desktop;
    ScratchDir files;
    Child gallery{{.arguments = {programPath("vmrun"), "-classpath", examplesDir() + ';' + classesDir(), "Gallery"},
                   .environment = desktop.environment(),
                   .directory = files.path()}};
    std::string frame;
};

TEST_F(Gallery, EveryControlAnswersTheUser) {
    files.write("letters/first.txt", "");
    ASSERT_EQ(status(), "Ready");
    frame = desktop.activate("Gallery");

    click(60, 54);
    ASSERT_EQ(status(), "Pressed: Push me");
    click(138, 54);
    ASSERT_EQ(status(), "Pressed: the gem");
    click(27, 145);
    ASSERT_EQ(status(), "Sugar: true");
    click(27, 257);
    ASSERT_EQ(status(), "Large: true");
    click(300, 168);
    ASSERT_EQ(status(), "Planet: Mars");
    // The first click opens the list and prints nothing, and the second picks from it.
    click(300, 54);
    click(300, 126);
    ASSERT_EQ(status(), "Season: Autumn");

    click(432, 366);
    ASSERT_EQ(status(), "Scroll bar: 31");
    pointAt(310, 366);
    desktop.user({"mousedown", "1", "mousemove_relative", "200", "0", "mouseup", "1"});

    // From "Open" to the other field's "Open sesame", by way of a mistake at each end.
    click(640, 124);
    type(" sesamx");
    keys({"BackSpace", "e"});
    click(462, 124);
    type("x");
    keys({"Return"});
    std::string lastScroll;
    ASSERT_EQ(statusAfterScrolling(lastScroll), "The masked field matches the text field: false");
    EXPECT_EQ(lastScroll, "Scroll bar: 100");
    // The "x" went in at the front, so shift+Home selects just that letter and Delete removes it.
    keys({"shift+Home", "Delete", "Return"});
    ASSERT_EQ(status(), "The masked field matches the text field: true");

    click(560, 340);
    keys({"ctrl+a"});
    type("one\rtwo");
    // The caret goes up to the end of "one" and takes off the "e", then adds "!" after "two". The
    // status shows the line break as a slash, hence "on/two!".
    keys({"Up", "BackSpace", "ctrl+End", "exclam"});
    click(65, -12);
    click(120, 15);
    ASSERT_EQ(status(), "Text area: on/two!");

    click(60, 366);
    desktop.activate("A question");
    keys({"Tab", "space"});
    ASSERT_EQ(status(), "Answer: No");

    desktop.activate("Gallery");
    click(170, 366);
    const std::string dialog = desktop.activate("Open a file");
    // The first click and Return open the folder "letters", the second pair picks the file in it.
    // Both points count from the dialog's corner.
    desktop.user({"mousemove", "--window", dialog, "60", "92", "click", "1", "key", "Return"});
    desktop.user({"mousemove", "--window", dialog, "300", "72", "click", "1", "key", "Return"});
    ASSERT_THAT(status(), testing::AllOf(testing::StartsWith("File: C:\\"), testing::EndsWith("\\letters\\first.txt")));

    desktop.activate("Gallery");
    keys({"alt+F4"});
    EXPECT_EQ(status(), "Goodbye");
    const Result result = gallery.wait();
    EXPECT_TRUE(result.status == 0 && result.err.empty()) << result;
}

// The pull-down shows afresh, since the menu is still open, and the gallery goes on as before.
TEST_F(Gallery, AMenuOutlivesThePullDownThatAnotherProgramDestroys) {
    ASSERT_EQ(status(), "Ready");
    frame = desktop.activate("Gallery");
    // The pull-down has no title, so it is found as the visible window of this process whose name
    // matches the empty pattern. --all requires the conditions together, and --sync waits until
    // such a window is there, which makes the second search a wait for its return.
    const Strings pullDown{"search", "--sync", "--all", "--onlyvisible", "--pid", std::to_string(gallery.pid()),
                           "--name", "^$"};
    click(20, 10 - kMenuBarHeight);
    desktop.user({"windowclose", desktop.user(pullDown)});
    desktop.user(pullDown);
    keys({"Escape", "alt+F4"});
    EXPECT_EQ(status(), "Goodbye");
    const Result result = gallery.wait();
    EXPECT_TRUE(result.status == 0 && result.err.empty()) << result;
}

}  // namespace
}  // namespace test
