// Reaching past SDL2 to Xlib, whose headers stay in this file.
#include "display/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace wisp {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

constexpr unsigned char kSendEventRequest = 25;

XErrorHandler previousHandler = nullptr;

// Null unless the desktop is an X11 one.
template <class Function>
Function* xlibFunction(const char* name) {
    static void* const xlib =
        SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0 ? SDL_LoadObject("libX11.so.6") : nullptr;
    return xlib ? reinterpret_cast<Function*>(SDL_LoadFunction(xlib, name)) : nullptr;
}

int handleError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == kSendEventRequest) return 0;
    return previousHandler(display, error);
}

}  // namespace

void ringBell(SDL_Window* anyWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const auto bell = xlibFunction<decltype(XBell)>("XBell");
    if (bell && SDL_GetWindowWMInfo(anyWindow, &info)) bell(info.info.x11.display, 0);
}

void forgiveLateWakeUps() {
    if (const auto set = xlibFunction<decltype(XSetErrorHandler)>("XSetErrorHandler"))
        previousHandler = set(handleError);
}

#else

void ringBell(SDL_Window*) {}
void forgiveLateWakeUps() {}

#endif

}  // namespace wisp
