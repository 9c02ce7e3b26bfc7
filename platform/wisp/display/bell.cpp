// The desktop's bell. SDL2 has none, so this reaches past it; the X11 headers stay in this file.
#include "display/native_window.h"

// clang-format off: X11's macros must come after our own declarations.
#include <SDL.h>
#include <SDL_syswm.h>
// clang-format on

namespace wisp {

void ringBell([[maybe_unused]] SDL_Window* anyWindow) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(anyWindow, &info) || info.subsystem != SDL_SYSWM_X11) return;
    static void* const xlib = SDL_LoadObject("libX11.so.6");
    const auto bell = xlib ? reinterpret_cast<decltype(&XBell)>(SDL_LoadFunction(xlib, "XBell")) : nullptr;
    if (bell) bell(info.info.x11.display, 0);
#endif
}

}  // namespace wisp
