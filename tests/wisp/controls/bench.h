// A frame without a display to put controls in, and a user to work them. Coordinates count from the top left.
#pragma once

#include <gmock/gmock.h>

#include <functional>

#include "wisp/controls.h"
#include "wisp/display.h"

namespace wisp {

constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kControl{.control = true};

class Bench : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Shown, below the control that was added before it. Ids count from 1.
    Window add(std::string_view windowClass, Size size, uint32_t style = 0, std::string_view text = {},
               const void* data = nullptr);

    // Each returns when all that it has set off has been handled.
    static void moveTo(Window window, int32_t x, int32_t y);
    static void press(Modifiers modifiers = {}, uint8_t clicks = 1);
    static void release();
    static void click(Window window, int32_t x, int32_t y, uint8_t clicks = 1);
    static void drag(Window window, Point from, Point to);
    static void key(Key key, Modifiers modifiers = {});
    static void type(std::string_view text);
    static void settle() { EXPECT_TRUE(waitUntilIdle()); }
    // Dispatches messages, timers among them, until the condition holds.
    static void runUntil(const std::function<bool()>& condition);

    // What the frame and its client have been told since the last call: "command 1, clicked 2".
    static std::string heard();

    static Picture look(Window window);
    static Color pixel(Window window, int32_t x, int32_t y) { return look(window).at(x, y); }
    // The window of an open menu or list, or null.
    static Window popup();

    // Sees every message of the client.
    static inline std::function<void(const Message&)> onMessage;
    static inline std::vector<std::string> log;

    Window frame;
    Window client;

  private:
    static Result clientProc(const Message& message);
    static Result frameProc(const Message& message);

    uint16_t lastId_ = 0;
    int32_t nextY_ = 4;
};

}  // namespace wisp
