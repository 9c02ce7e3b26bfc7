// Wisp on a real desktop, and without one.
#include "support/desktop.h"

#include <gmock/gmock.h>

#include <csignal>

namespace {

using testing::EndsWith;

test::Command sample(const test::Strings& environment, const test::Strings& arguments = {}) {
    test::Command command{{test::buildDir() + "/test-bin/wisp_sample"}, environment};
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    return command;
}

TEST(Desktop, RealInputReachesWindowsAndControls) {
    const test::VirtualDesktop desktop;
    test::Child program(sample(desktop.environment()));
    EXPECT_EQ(program.readLine(), "size 300 200");
    const std::string id = desktop.activate("Sample");

    // SDL2 lets go of the pointer when it learns that it came in, and takes it again when it learns of the press. A
    // release outside the window in between would be lost, so the drag waits for the press, as a hand would.
    desktop.user({"mousemove", "--window", id, "20", "150", "mousedown", "3"});
    ASSERT_EQ(program.readLine(), "press 20 150 button 2 shift 0");
    desktop.user({"mousemove", "170", "350", "mouseup", "3"});
    EXPECT_EQ(program.readLine(), "release -30 250");

    desktop.user({"mousemove", "--window", id, "150", "25", "click", "1", "type", "Wisp 12"});
    desktop.user({"key", "Left", "BackSpace", "mousemove", "--window", id, "50", "25", "click", "1"});
    EXPECT_EQ(program.readLine(), "button 'Wisp 2'");

    desktop.user({"windowsize", id, "420", "260"});
    EXPECT_EQ(program.readLine(), "size 420 260");
    desktop.user({"keydown", "shift", "mousemove", "--window", id, "410", "250", "click", "1", "keyup", "shift"});
    EXPECT_EQ(program.readLine(), "press 410 250 button 1 shift 1");

    desktop.user({"key", "alt+F4"});
    const test::Result result = program.wait();
    EXPECT_THAT(result.out, EndsWith("closed at 200 100\n"));
    EXPECT_EQ(result.status, 0) << result;
}

TEST(Desktop, AProgramEndsCleanlyWhileThreadsDrawAndOnInterrupt) {
    const test::VirtualDesktop desktop;
    for (int run = 0; run < 5; ++run) {
        const test::Result result = test::run(sample(desktop.environment(), {"early"}));
        ASSERT_TRUE(result.status == 0 && result.err.empty()) << result;
    }
    test::Child program(sample(desktop.environment()));
    desktop.activate("Sample");
    program.signal(SIGINT);
    EXPECT_EQ(program.wait().status, 128 + SIGINT);
}

TEST(Desktop, WithoutOneThereIsOneLineAndNoWindow) {
    for (const char* display : {"DISPLAY", "DISPLAY=:64000"}) {
        const test::Result result =
            test::run(sample({display, "WAYLAND_DISPLAY", "WISP_DISPLAY", "SDL_VIDEODRIVER=offscreen"}));
        EXPECT_EQ(result.status, 3);
        EXPECT_EQ(result.err, "wisp: cannot open a display, so no window can be shown (is DISPLAY set?)\n");
    }
    EXPECT_EQ(test::run(sample({"DISPLAY", "WISP_DISPLAY=headless"}, {"early"})).status, 0);
}

}  // namespace
