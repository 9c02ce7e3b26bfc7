// Reaching past SDL2 to Xlib, whose headers stay in this file.
#include "display/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <span>

#include "display/host.h"

namespace wisp {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The Motif hints, which are how a window asks a window manager for no minimise or maximise button.
constexpr long kMotifFunctions = 1, kMotifDecorations = 2;
constexpr long kMotifMove = 4, kMotifClose = 32;
constexpr long kMotifBorder = 2, kMotifTitle = 8, kMotifMenu = 16;

// Xlib takes a property of format 32 as an array of longs, even where a long has 64 bits. So every
// field is a long, and markAsDialog passes their number, 5, rather than a size in bytes.
struct MotifHints {
    long flags, functions, decorations, inputMode, status;
};

// Null unless the desktop is an X11 one.
template <class Function>
Function* xlibFunction(const char* name) {
    // Decided at the first call and then kept, once for each function type, so SDL's video driver
    // must be running before that call. The library stays loaded, which keeps the function
    // pointers good.
    static void* const xlib =
        SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0 ? SDL_LoadObject("libX11.so.6") : nullptr;
    return xlib ? reinterpret_cast<Function*>(SDL_LoadFunction(xlib, name)) : nullptr;
}

struct XWindow {
    Display* display = nullptr;
    ::Window id = 0;
};

// Answers an empty XWindow, with id 0, for a null window or one of another subsystem. SDL checks
// info.version to learn the caller's layout, so that is filled in first.
XWindow xWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return {info.info.x11.display, info.info.x11.window};
}

// The names of a window's state property and of the two states that make it maximised. The desktop has one connection,
// so they are interned once.
struct StateAtoms {
    Atom state = None, maximizedVertically = None, maximizedHorizontally = None;
};
constexpr long kMostStates = 32;

const StateAtoms& stateAtoms(Display* display) {
    static const StateAtoms atoms = [display] {
        const auto intern = xlibFunction<decltype(XInternAtom)>("XInternAtom");
        if (!intern) return StateAtoms{};
        // False has the server create a name that nobody has interned yet, so the atoms hold even
        // if a window manager starts later.
        return StateAtoms{intern(display, "_NET_WM_STATE", False),
                          intern(display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                          intern(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
    }();
    return atoms;
}

// Xlib calls this on whichever thread met the error, and it may make no request of the desktop.
int reportError(Display* display, XErrorEvent* error) {
    char name[128] = "";
    if (const auto text = xlibFunction<decltype(XGetErrorText)>("XGetErrorText"))
        text(display, error->error_code, name, sizeof name);
    char line[256];
    std::snprintf(line, sizeof line, "wisp: the desktop refused request %u.%u on 0x%lx: %s", error->request_code,
                  error->minor_code, error->resourceid, name);
    diagnose(line);
    // Xlib ignores the value. Returning at all is what keeps the process alive, as the default
    // handler exits.
    return 0;
}

}  // namespace

void surviveDesktopErrors() {
    if (const auto set = xlibFunction<decltype(XSetErrorHandler)>("XSetErrorHandler")) set(reportError);
}

uint64_t desktopIdOf(SDL_Window* window) { return xWindowOf(window).id; }

uint64_t destroyedWindowOf(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != DestroyNotify) return 0;
    return message.msg.x11.event.xdestroywindow.window;
}

std::optional<PointerPoint> pointerPointOf(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11) return std::nullopt;
    const XEvent& event = message.msg.x11.event;
    // x_root and y_root count from the corner of the root window, so the point does not depend on
    // where the window was at the time.
    switch (event.type) {
        case ButtonPress:
        case ButtonRelease: return PointerPoint{event.xbutton.window, {event.xbutton.x_root, event.xbutton.y_root}};
        case MotionNotify: return PointerPoint{event.xmotion.window, {event.xmotion.x_root, event.xmotion.y_root}};
        case EnterNotify: return PointerPoint{event.xcrossing.window, {event.xcrossing.x_root, event.xcrossing.y_root}};
        default: return std::nullopt;
    }
}

uint64_t stateChangedWindowOf(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != PropertyNotify) return 0;
    const XPropertyEvent& event = message.msg.x11.event.xproperty;
    // A change of another property, such as the title, gives 0. Deleting the state counts as a
    // change of it too.
    return event.atom == stateAtoms(event.display).state ? event.window : 0;
}

std::optional<bool> isMaximized(SDL_Window* window) {
    const auto read = xlibFunction<decltype(XGetWindowProperty)>("XGetWindowProperty");
    const auto release = xlibFunction<decltype(XFree)>("XFree");
    const XWindow x = xWindowOf(window);
    if (!read || !release || !x.id) return std::nullopt;
    const StateAtoms& atoms = stateAtoms(x.display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // Offset and length are in 32-bit units, so this reads up to 32 atoms from the start; False
    // leaves the property in place. A window that lacks the property still yields Success, with
    // type None, and so ends as false, not as nothing.
    if (read(x.display, x.id, atoms.state, 0, kMostStates, False, XA_ATOM, &type, &format, &count, &left, &data) !=
        Success)
        return std::nullopt;
    // Xlib hands over 32-bit items as longs.
    const std::span states(reinterpret_cast<const Atom*>(data), type == XA_ATOM && format == 32 ? count : 0);
    // Both directions are needed: a window stretched only vertically has one of the two atoms and
    // does not count as maximised.
    const bool maximized = std::ranges::find(states, atoms.maximizedVertically) != states.end() &&
                           std::ranges::find(states, atoms.maximizedHorizontally) != states.end();
    if (data) release(data);
    return maximized;
}

void destroyWithoutWaiting(SDL_Window* window) {
    const XWindow x = xWindowOf(window);
    const auto putBack = xlibFunction<decltype(XPutBackEvent)>("XPutBackEvent");
    if (putBack && x.id) {
        // XPutBackEvent puts the event at the head of Xlib's own queue without asking the desktop.
        // It has to come before SDL_DestroyWindow, whose wait then finds it there.
        XEvent unmapped{.xunmap = {.type = UnmapNotify, .display = x.display, .event = x.id, .window = x.id}};
        putBack(x.display, &unmapped);
    }
    SDL_DestroyWindow(window);
}

void writeLegacyName(SDL_Window* window, std::string_view latin1) {
    const auto change = xlibFunction<decltype(XChangeProperty)>("XChangeProperty");
    const XWindow x = xWindowOf(window);
    if (!change || !x.id) return;
    // With format 8 the length counts bytes, so the view needs no terminating zero. XA_STRING is
    // the type that X11 defines as Latin-1.
    change(x.display, x.id, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
           reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
}

void markAsDialog(SDL_Window* window) {
    const auto atom = xlibFunction<decltype(XInternAtom)>("XInternAtom");
    const auto change = xlibFunction<decltype(XChangeProperty)>("XChangeProperty");
    const XWindow x = xWindowOf(window);
    if (!atom || !change || !x.id) return;
    const Atom type = atom(x.display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = atom(x.display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    change(x.display, x.id, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
    const Atom motif = atom(x.display, "_MOTIF_WM_HINTS", False);
    // The first field says that the next two count. Functions come to 4 + 32 = 36 and decorations
    // to 2 + 8 + 16 = 26; what has no bit here, such as minimising, is not offered.
    const MotifHints hints{kMotifFunctions | kMotifDecorations, kMotifMove | kMotifClose,
                           kMotifBorder | kMotifTitle | kMotifMenu, 0, 0};
    change(x.display, x.id, motif, motif, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&hints),
           sizeof hints / sizeof(long));
}

// SDL2 would wait until the desktop has done it, and a desktop may leave it undone.
void unminimize(SDL_Window* window) {
    const auto map = xlibFunction<decltype(XMapWindow)>("XMapWindow");
    const XWindow x = xWindowOf(window);
    if (map && x.id) map(x.display, x.id);
}

void ringBell(SDL_Window* anyWindow) {
    const auto bell = xlibFunction<decltype(XBell)>("XBell");
    const XWindow x = xWindowOf(anyWindow);
    // The volume is relative to the user's own setting, so 0 rings at exactly that. Only the
    // connection matters, hence the test of display and not of id.
    if (bell && x.display) bell(x.display, 0);
}

#else

// In a build without X11, destroying and restoring a window still have to happen, so those two go
// straight to SDL.
void surviveDesktopErrors() {}
uint64_t desktopIdOf(SDL_Window*) { return 0; }
uint64_t destroyedWindowOf(const SDL_SysWMmsg&) { return 0; }
std::optional<PointerPoint> pointerPointOf(const SDL_SysWMmsg&) { return std::nullopt; }
uint64_t stateChangedWindowOf(const SDL_SysWMmsg&) { return 0; }
std::optional<bool> isMaximized(SDL_Window*) { return std::nullopt; }
void destroyWithoutWaiting(SDL_Window* window) { SDL_DestroyWindow(window); }
void writeLegacyName(SDL_Window*, std::string_view) {}
void markAsDialog(SDL_Window*) {}
void unminimize(SDL_Window* window) { SDL_RestoreWindow(window); }
void ringBell(SDL_Window*) {}

#endif

}  // namespace wisp
