// Which window gets the input.
#include "probe.h"

namespace wisp {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Input = ProbeTest;

// Feeds pointer, key and activation events and checks which probe hears them, in which order and
// at which coordinates. The feed calls only line events up; heard dispatches them, picks the lines
// of the codes asked for and empties the log, so each expectation covers what came since the last.
// This set leaves out moves and releases, so that a click counts as one line.
const std::set<uint32_t> kInput{msg::kButtonDown, msg::kKey, msg::kFocus, msg::kCaptureLost, msg::kClose};

TEST_F(Input, ThePointerReachesTheDeepestWindowThatTakesIt) {
    const Window child = makeProbe("child", client, {10, 20, 30, 40});
    feedClick(client, {10, 39});
    // The wheel has no position of its own and goes to where the pointer was left. The child's
    // default handling then hands it to the client, in the client's coordinates.
    feedWheel(1);
    EXPECT_THAT(heard({msg::kPointerMove, msg::kButtonDown, msg::kButtonUp, msg::kWheel}),
                ElementsAre("child kPointerMove 0,19", "child kButtonDown 0,19", "child kButtonUp 0,19",
                            "child kWheel 0,19", "client kWheel 10,39"));
    // A disabled child still covers its spot: the click is lost instead of falling to the client.
    // Only hiding the child lets it through.
    enableWindow(child, false);
    feedClick(client, {10, 39});
    EXPECT_THAT(heard(kInput), IsEmpty());
    showWindow(child, false);
    feedClick(client, {10, 39});
    EXPECT_THAT(heard(kInput), ElementsAre("client kButtonDown 10,39"));
}

TEST_F(Input, EachEventSeesWhatTheOneBeforeItDid) {
    const Window child = makeProbe("child", client, {10, 10, 20, 20});
    intercept = [&](const Message& message) {
        if (message.code == msg::kButtonDown) setCapture(child), setFocus(child);
        if (message.code == msg::kButtonUp) setCapture({});
        if (message.code == msg::kPointerMove) {
            // All events are fed before the first is dispatched, so the button state must be that
            // of the message's moment, not of the last event fed.
            EXPECT_EQ(isButtonDown(1), captureWindow() == child);
        }
        return std::nullopt;
    };
    // The child's corner is at 110,110 on the desktop, so this is 2,2 in it.
    feedPointerMove({112, 112});
    feedText("a");
    feedButton(1, true);
    // The capture set by the press brings this to the child as -110,-110.
    feedPointerMove({0, 0});
    feedButton(1, false);
    feedPointerMove({1, 1});
    feedText("\n");
    EXPECT_THAT(heard({msg::kPointerMove, msg::kKey, msg::kFocus}),
                ElementsAre("child kPointerMove 2,2", "client kKey 97", "client kFocus off", "child kFocus on",
                            "child kPointerMove -110,-110", "child kKey 13"));
}

TEST_F(Input, AClickActivatesItsFrameAndTheFocusReturnsToWhereItWas) {
    const Window child = makeProbe("child", client, {10, 10, 20, 20});
    setFocus(child);
    const Frame other = makeFrame("other", {150, 150});
    setCapture(other.client);
    settle();
    feedActivation(other.frame, false);
    feedClick(client, {60, 60});
    EXPECT_THAT(heard(kInput),
                ElementsAre("other kCaptureLost", "other kFocus off", "child kFocus on", "client kButtonDown 60,60"));
    EXPECT_EQ(activeWindow(), frame);
    // Both clients cover this point, so the click must also have raised its frame.
    EXPECT_EQ(windowFromPoint(kDesktop, {170, 170}), client);

    destroyWindow(child);
    EXPECT_THAT(heard(kInput), ElementsAre("client kFocus on"));
}

TEST_F(Input, APopUpLiesAboveFramesAndLeavesThemActive) {
    const Window popUp = makeProbe("pop-up", kDesktop, {290, 90, 320, 120}, kGreen);
    setActiveWindow(frame);
    // This is 295,105 on the desktop, which the pop-up covers, and 5,15 inside it.
    feedClick(client, {195, 5});
    EXPECT_THAT(heard(kInput), ElementsAre("pop-up kButtonDown 5,15"));
    EXPECT_EQ(activeWindow(), frame);
    EXPECT_EQ(pixel(popUp, {29, 0}), kGreen);
    // The pop-up covers this spot, yet the client keeps its own pixels.
    EXPECT_EQ(pixel(client, {195, 5}), kWhite);
}

TEST_F(Input, AnotherProgramsWindowHidesOursFromThePointer) {
    // The point is inside the client, but the event names the desktop as the window hit.
    feedPointerMove({150, 150}, {}, kDesktop);
    EXPECT_THAT(heard({msg::kPointerMove}), IsEmpty());
    EXPECT_EQ(windowFromPoint(kDesktop, pointerPosition()), kDesktop);
}

TEST_F(Input, ASystemModalWindowKeepsAllInputForItselfAndWhatItOwns) {
    const Frame dialog = makeFrame("dialog", {400, 400}, frame);
    const Window popUp = makeProbe("pop-up", kDesktop, {700, 700, 720, 720});
    // The chain of owners from the pop-up to the dialog is what lets its click pass below.
    setOwner(popUp, dialog.client);
    setCapture(client);
    settle();

    setSystemModalWindow(dialog.frame);
    feedClick(client, {1, 1});
    feedClose(frame);
    feedActivation(frame, true);
    feedText("a");
    feedClick(popUp, {2, 2});
    EXPECT_THAT(heard(kInput), ElementsAre("client kCaptureLost", "dialog kKey 97", "pop-up kButtonDown 2,2"));

    destroyWindow(dialog.frame);
    feedText("b");
    EXPECT_THAT(heard(kInput), ElementsAre("client kFocus on", "client kKey 98"));
}

TEST_F(Input, TheMenuBarIsOfferedItsKeysFirst) {
    const Window bar = makeProbe("bar", frame, {});
    setMenuBar(frame, bar);
    intercept = [&](const Message& message) {
        const bool declines = message.window == bar && message.code == msg::kKey && message.key().character == 'x';
        // An answer of 0 declines the key, and answering here also keeps it out of the log. Other
        // keys get 1 from the probe, so the menu key stops at the bar.
        return declines ? std::optional(0) : std::nullopt;
    };
    feedKey({Key::kMenu});
    feedKey({.character = 'x', .modifiers = {.alt = true}});
    EXPECT_THAT(heard(kInput), ElementsAre("bar kKey 0", "client kKey 120"));
}

}  // namespace
}  // namespace wisp
