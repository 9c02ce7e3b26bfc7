// Wisp from the user's side: input goes in and pixels come out. The display thread feeds input through these functions,
// and so do tests, from any thread.
//
// Wisp shows its frames on the user's desktop, unless the environment says WISP_DISPLAY=headless or the program calls
// `useHeadlessDisplay`. The display is opened by the first call that needs it.
#pragma once

#include <chrono>
#include <string_view>
#include <vector>

#include "wisp/message.h"

#pragma GCC visibility push(default)
namespace wisp {

constexpr Size kHeadlessScreen{1280, 1024};

// Fails once another display is open.
bool useHeadlessDisplay();

// What Wisp has to say of the desktop, such as an error that another program's doing led to, and that it survived.
// The hook is called on any thread, and may not call Wisp. Without one, the text goes to standard error.
using DiagnosticHook = void (*)(const char* text);
void setDiagnosticHook(DiagnosticHook hook);

// ---- Input. It is queued, and finds its window when its turn comes, by the focus and capture of that moment.

// `over` is the top-level window that the pointer is in: kDesktop for none, null to have Wisp find it.
void feedPointerMove(Point onDesktop, Modifiers modifiers = {}, Window over = {});
// These two happen where the pointer last moved to.
void feedButton(uint8_t button, bool down, Modifiers modifiers = {}, uint8_t clicks = 1);
void feedWheel(int8_t notches, Modifiers modifiers = {});
void feedKey(KeyEvent event);          // supplies the character of Enter, Tab, Backspace and Escape
void feedText(std::string_view text);  // a key for each character; '\n' is Enter

// What the user does to a frame through the desktop.
void feedClose(Window frame);
void feedActivation(Window frame, bool active);
void feedPlacement(Window frame, Rect outer);
void feedMinimize(Window frame, bool minimized);

// A move to a point of the window, and `clicks` presses and releases of button 1 there.
void feedClick(Window window, Point point, uint8_t clicks = 1, Modifiers modifiers = {});

// Returns when all input has been handled and nothing is left to dispatch or paint, timers aside. The calling thread
// dispatches its own messages meanwhile, and waits for every other queue's thread to be waiting in `getMessage`.
bool waitUntilIdle(std::chrono::milliseconds limit = std::chrono::seconds(30));

// ---- Output

struct Picture {
    Size size{};
    std::vector<Color> pixels{};  // rows from the top

    Color at(int32_t column, int32_t rowFromTop) const {
        return pixels.at(static_cast<size_t>(rowFromTop) * static_cast<size_t>(size.width) +
                         static_cast<size_t>(column));
    }
};

// What its top-level window shows in the window's rectangle, children included. Empty when it does not show.
Picture readPixels(Window window);

// The first window below `root`, depth first and topmost first, with this text and class; an empty one matches any.
Window findWindow(Window root, std::string_view text, std::string_view windowClass = {});

uint32_t alarmsSounded();

// How many windows the manager has looked at so far while it worked out what shows of each and what to repaint. What
// one window costs must not grow with the number of its siblings.
uint64_t layoutWork();

}  // namespace wisp
#pragma GCC visibility pop
