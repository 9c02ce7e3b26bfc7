// What SDL2 leaves undone on an X11 desktop. Elsewhere these do nothing, and a window's desktop id is 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "wisp/types.h"

struct SDL_Window;
struct SDL_SysWMmsg;

namespace wisp {

// Other programs may destroy our windows, and SDL2's own wake-ups may reach one that we have destroyed. Xlib ends the
// process for the errors that follow unless this has been called; after it, each error is reported and survived.
void surviveDesktopErrors();

uint64_t desktopIdOf(SDL_Window* window);

// The desktop id of a window whose end this message tells of; 0 for any other message.
uint64_t destroyedWindowOf(const SDL_SysWMmsg& message);

// SDL2 reports the pointer where it last saw it in an enter or motion event of the window, counted from the window as
// it was then. That is stale once the window has moved under a resting pointer, as a new window does when the desktop
// puts it into its border, so each pointer event takes its point from the desktop's own event of it, which this message
// may be: where the pointer is on the screen.
struct PointerPoint {
    uint64_t window;  // the desktop id
    Point onScreen;   // from the top-left corner of the screen
};
std::optional<PointerPoint> pointerPointOf(const SDL_SysWMmsg& message);

// The desktop id of a window whose state, such as maximised or minimised, this message tells a change of; 0 for any
// other message.
uint64_t stateChangedWindowOf(const SDL_SysWMmsg& message);

// Whether the desktop says now that the window is maximised, minimised or not; nothing if it cannot say, as of a window
// that is gone.
std::optional<bool> isMaximized(SDL_Window* window);

// SDL2 hides a window that it thinks shown before it destroys it, and waits until the desktop reports it unmapped. If
// another program has destroyed the window, that report came before or never comes, so this supplies it.
void destroyWithoutWaiting(SDL_Window* window);

// SDL2 writes the legacy name of a window in the locale's encoding, which desktops read as Latin-1. So this follows
// SDL_SetWindowTitle with the title's own Latin-1.
void writeLegacyName(SDL_Window* window, std::string_view latin1);

// Before the window is shown: the desktop treats it as a dialog of the window that it is transient for.
void markAsDialog(SDL_Window* window);

// Brings back a window that the desktop has minimised, such as with the window that owns it; any other stays as it is.
void unminimize(SDL_Window* window);

void ringBell(SDL_Window* anyWindow);

}  // namespace wisp
