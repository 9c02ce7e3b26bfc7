// The display thread's loop: the desktop's events go in, and the scene comes out.
//
// The thread sleeps in SDL2's event wait until the user does something or `requestRefresh` wakes it. `refreshWanted`
// stays set until the next refresh begins, so however much is drawn, at most one wake-up is on its way.
#include "display/desktop.h"

#include <SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <list>
#include <thread>
#include <utility>

#include "display/keyboard.h"
#include "display/native_window.h"
#include "display/x11.h"
#include "graphics/lock.h"
#include "wisp/display.h"

namespace wisp {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRefreshInterval = std::chrono::milliseconds(10);

std::atomic<bool> refreshWanted{false};

// The desktop's libraries take themselves apart when the process exits, and by then no thread may be inside them.
std::atomic<bool> exiting{false};
std::atomic<int> threadsInSdl{0};
thread_local int inSdlHere = 0;  // on this thread, of `threadsInSdl`

struct InSdl {
    InSdl() {
        ++threadsInSdl;
        ++inSdlHere;
    }
    ~InSdl() {
        --threadsInSdl;
        --inSdlHere;
    }
};

void pushWakeUp() {
    SDL_Event event{.type = SDL_USEREVENT};
    SDL_PushEvent(&event);
}

// The thread that exits may be inside them itself, as the display thread is when Xlib ends the process for a lost
// connection, and it waits only for the others. The wait has a limit all the same, since another thread may be stuck
// in there.
void leaveSdlAtExit() {
    exiting = true;
    const auto othersInSdl = [] { return threadsInSdl > inSdlHere; };
    if (othersInSdl()) pushWakeUp();
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (othersInSdl() && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

uint8_t buttonOf(uint8_t sdlButton) {
    if (sdlButton == SDL_BUTTON_RIGHT) return 2;
    return sdlButton == SDL_BUTTON_MIDDLE ? 3 : sdlButton;
}

class Desktop {
  public:
    void run() {
        while (!exiting) {
            SDL_Event event;
            for (bool ready = awaitEvent(event); ready; ready = SDL_PollEvent(&event)) handle(event);
            for (NativeWindow& window : windows_) window.reportUserPlacement();
            if (refreshWanted && Clock::now() >= nextRefresh_) refresh();
        }
    }

  private:
    bool awaitEvent(SDL_Event& event) const {
        if (!refreshWanted) return SDL_WaitEvent(&event);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextRefresh_ - Clock::now()).count();
        return SDL_WaitEventTimeout(&event, static_cast<int>(std::max<int64_t>(left, 0)));
    }

    void refresh() {
        refreshWanted = false;
        nextRefresh_ = Clock::now() + kRefreshInterval;
        const Scene scene = currentScene();
        const auto gone = [&](Window window) {
            return std::ranges::find(scene.windows, window, &SceneWindow::window) == scene.windows.end();
        };
        windows_.remove_if([&](const NativeWindow& native) {
            if (!gone(native.window())) return false;
            rememberIfMaximized(native);
            return true;
        });
        std::erase_if(maximizedAway_, [](const MaximizedFrame& frame) { return !isWindow(frame.window); });
        for (const SceneWindow& wanted : scene.windows) {
            NativeWindow* native = find(wanted.window);
            if (!native) native = &show(wanted, scene);
            native->follow(wanted);
            native->showChanges();
        }
        if (std::exchange(shape_, scene.shape) != scene.shape) {
            SDL_SetCursor(scene.shape == PointerShape::kText ? textCursor_ : SDL_GetDefaultCursor());
        }
        if (std::exchange(alarms_, scene.alarms) != scene.alarms) ringBell(anchor_);
    }

    // A window may be new to the desktop only because its old one is gone, destroyed by another program, and the
    // windows that it owns are still transient for that, and minimised with it if it was. They come back with the new
    // one, before it has its title, by which others find it.
    //
    // A frame that was maximised, unless the program has placed it since, is made where it was before, and maximised
    // from there, so that the desktop can restore it.
    NativeWindow& show(const SceneWindow& wanted, const Scene& scene) {
        const auto away = std::ranges::find(maximizedAway_, wanted.window, &MaximizedFrame::window);
        std::optional<Box> before;
        if (away != maximizedAway_.end()) {
            if (away->placements == wanted.placements) before = away->before;
            maximizedAway_.erase(away);
        }
        SceneWindow made = wanted;
        if (before) made.box = *before;
        NativeWindow& native = windows_.emplace_back(made, find(wanted.owner));
        if (before) native.maximize();
        for (const SceneWindow& other : scene.windows) {
            NativeWindow* owned = other.owner == wanted.window ? find(other.window) : nullptr;
            if (owned) owned->returnWith(native);
        }
        return native;
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_WINDOWEVENT: handleWindowEvent(event.window); break;
            case SDL_MOUSEMOTION: movePointer(event.motion.windowID, {event.motion.x, event.motion.y}); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                movePointer(event.button.windowID, {event.button.x, event.button.y});
                feedButton(buttonOf(event.button.button), event.button.state == SDL_PRESSED, currentModifiers(),
                           event.button.clicks);
                break;
            case SDL_MOUSEWHEEL:
                if (event.wheel.y == 0) break;
                movePointer(event.wheel.windowID, {event.wheel.mouseX, event.wheel.mouseY});
                feedWheel(static_cast<int8_t>(std::clamp(event.wheel.y, -100, 100)), currentModifiers());
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: feedKeyChange(event.key.keysym, event.key.state == SDL_PRESSED); break;
            case SDL_TEXTINPUT: feedTypedText(event.text.text); break;
            case SDL_SYSWMEVENT:
                if (const uint64_t gone = destroyedWindowOf(*event.syswm.msg)) forget(gone);
                if (const auto point = pointerPointOf(*event.syswm.msg)) pointerPoint_ = point;
                if (NativeWindow* changed = findByDesktopId(stateChangedWindowOf(*event.syswm.msg)))
                    changed->readState();
                break;
            default: break;
        }
    }

    void handleWindowEvent(const SDL_WindowEvent& event) {
        NativeWindow* native = findById(event.windowID);
        if (!native) return;
        const Window window = native->window();
        switch (event.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                markAllChanged(window);
                refreshWanted = true;
                break;
            case SDL_WINDOWEVENT_CLOSE: feedClose(window); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: feedActivation(window, true); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: feedActivation(window, false); break;
            case SDL_WINDOWEVENT_MINIMIZED: feedMinimize(window, true); break;
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED: feedMinimize(window, false); break;
            case SDL_WINDOWEVENT_LEAVE: leave(); break;
            default: break;
        }
    }

    // The desktop's own event of the pointer comes just before SDL2's, and says where on the screen the pointer is,
    // which meets the window where the desktop has it now. The manager hears of that place first.
    void movePointer(uint32_t windowId, Point inWindow) {
        const std::optional<PointerPoint> told = std::exchange(pointerPoint_, std::nullopt);
        NativeWindow* native = findById(windowId);
        if (!native) return;
        native->reportUserPlacement();
        const bool fromDesktop = told && told->window == native->desktopId();
        movePointerTo(fromDesktop ? onDesktop(told->onScreen) : desktopPoint(native->window(), inWindow),
                      native->window());
    }

    // The desktop says no more about the pointer until it comes back, so this is the last move that a window hears of.
    void leave() {
        Point point;
        SDL_GetGlobalMouseState(&point.x, &point.y);
        movePointerTo(onDesktop(point), kDesktop);
    }

    static Point onDesktop(Point onScreen) { return {onScreen.x, screenSize().height - 1 - onScreen.y}; }

    void movePointerTo(Point point, Window over) {
        if (point == pointer_ && over == pointerOver_) return;
        pointer_ = point;
        pointerOver_ = over;
        feedPointerMove(point, currentModifiers(), over);
    }

    // Another program has destroyed a window of ours. To the program that is a close by the user, and the desktop
    // shows the window afresh for as long as the program keeps it. SDL2 sends its wake-ups to its newest window, and
    // to the anchor while there is no other, so neither may stay behind.
    //
    // The frame shown afresh is not minimised, whatever SDL2 said last: it reports the destroyed window minimised, and
    // the restore that follows comes only once the window is gone. It is maximised if it was.
    void forget(uint64_t desktopId) {
        if (desktopId == desktopIdOf(anchor_)) {
            destroyWithoutWaiting(std::exchange(anchor_, createAnchor()));
            return;
        }
        const auto found = std::ranges::find(windows_, desktopId, &NativeWindow::desktopId);
        if (found == windows_.end()) return;
        const Window window = found->window();
        const bool frame = found->isFrame();
        rememberIfMaximized(*found);
        windows_.erase(found);
        if (frame) {
            feedMinimize(window, false);
            feedClose(window);
        }
        refreshWanted = true;
    }

    void rememberIfMaximized(const NativeWindow& native) {
        const std::optional<Box> before = native.boxBeforeMaximized();
        if (native.isFrame() && before) maximizedAway_.push_back({native.window(), *before, native.placements()});
    }

    static SDL_Window* createAnchor() { return SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN); }

    NativeWindow* find(Window window) {
        const auto found = std::ranges::find(windows_, window, &NativeWindow::window);
        return found == windows_.end() ? nullptr : &*found;
    }

    NativeWindow* findById(uint32_t id) {
        const auto found = std::ranges::find(windows_, id, &NativeWindow::id);
        return id == 0 || found == windows_.end() ? nullptr : &*found;
    }

    NativeWindow* findByDesktopId(uint64_t id) {
        const auto found = std::ranges::find(windows_, id, &NativeWindow::desktopId);
        return id == 0 || found == windows_.end() ? nullptr : &*found;
    }

    // SDL2 can sleep until an event comes only while it has a window; without one it polls.
    SDL_Window* anchor_ = createAnchor();
    SDL_Cursor* textCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
    std::list<NativeWindow> windows_;
    // Frames that left the desktop while maximised, hidden by the program or destroyed by another, till they are back.
    struct MaximizedFrame {
        Window window;
        Box before;           // the box to restore to
        uint32_t placements;  // the program's, when the frame left
    };
    std::vector<MaximizedFrame> maximizedAway_;
    Clock::time_point nextRefresh_;
    Point pointer_;
    Window pointerOver_;
    std::optional<PointerPoint> pointerPoint_;
    PointerShape shape_ = PointerShape::kArrow;
    uint32_t alarms_ = 0;
};

bool isSet(const char* variable) {
    const char* value = SDL_getenv(variable);
    return value && *value;
}

std::optional<Size> connect() {
#if defined(__SANITIZE_ADDRESS__)
    // SDL2 and D-Bus never free some of what they set up. Nothing of ours is allocated here.
    const __lsan::ScopedDisabler theirLeaks;
#endif
    // SDL2 would try every driver it has, some of them noisily, and settle for one that shows nothing.
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) return std::nullopt;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, isSet("WAYLAND_DISPLAY") ? "x11,wayland" : "x11");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::nullopt;

    const std::string_view driver = SDL_GetCurrentVideoDriver();
    SDL_Rect screen;
    if (driver == "offscreen" || driver == "dummy" || SDL_GetDisplayBounds(0, &screen) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return std::nullopt;
    }
    if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surviveDesktopErrors();
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // for the windows that other programs destroy
    return Size{screen.w, screen.h};
}

}  // namespace

void serveDesktop(std::promise<std::optional<Size>> screen) {
    const InSdl inSdl;
    std::atexit(leaveSdlAtExit);
    const std::optional<Size> size = connect();
    screen.set_value(size);
    if (size) immortal<Desktop>().run();
}

void requestRefresh() {
    if (refreshWanted.exchange(true)) return;
    const InSdl inSdl;
    if (!exiting) pushWakeUp();
}

}  // namespace wisp
