// Windows: their operations, and the procedures that turn Wisp's messages into callbacks.
#include "awt_window.h"

#include "awt_callback.h"
#include "awt_geometry.h"
#include "awt_misc.h"
#include "awt_operation.h"

namespace awt {
namespace {

namespace msg = wisp::msg;

// Implements each Java window as a pair: an outer window that is moved, shown and destroyed, and
// an inner one that is painted and takes input. RealWindowProc follows the outer window's changes
// of position, fits the inner one into what the scroll bars leave, and writes the geometry back to
// the Java object. DataWindowProc turns pointer, key, focus and paint messages into callbacks.
// Both find the same WindowData, which lives until the inner window is destroyed. Pointer state is
// shared between the message handlers and the operations that switch motion events.
constexpr std::string_view kOuterClass = "awtRWclass";
constexpr std::string_view kInnerClass = "awtOWclass";

constexpr uint8_t kMainButton = 1;

enum JavaModifier : int32_t { kShiftModifier = 1, kControlModifier = 2 };

// The bits add up: Shift and Control together give 3.
int32_t getModifiers(wisp::Modifiers modifiers) {
    return (modifiers.shift ? kShiftModifier : 0) | (modifiers.control ? kControlModifier : 0);
}

// Asks the desktop which window is topmost under the pointer, so a spot covered by another window,
// or by a child of this one, does not count.
bool overWindow(wisp::Window window) {
    return wisp::windowFromPoint(wisp::kDesktop, wisp::pointerPosition()) == window;
}

// ---- The inner window's messages

// Sets one of the two reasons for holding the pointer capture.
void setPointerState(WindowData& window, bool& state, bool value) {
    // `state` must refer to pointerInside or buttonDown of this same window, because the need is
    // worked out before and after the assignment. The capture is taken when the first reason
    // appears and dropped when the last one goes.
    const bool held = window.pointerInside || window.buttonDown;
    state = value;
    const bool needed = window.pointerInside || window.buttonDown;
    if (needed && !held) check(wisp::setCapture(window.hwnd));
    // The capture may have passed to another window by now; it is released only if it is still
    // this one's.
    if (!needed && wisp::captureWindow() == window.hwnd) check(wisp::setCapture({}));
}

void reportCrossing(WindowData& window, const char* method, wisp::Point point) {
    callBack(window.hjava, method, "(II)V", {point.x, grpY(window.hwnd, point.y)});
}

void reportPointer(WindowData& window, const char* method, wisp::Point point, wisp::Modifiers modifiers) {
    callBack(window.hjava, method, "(III)V", {point.x, grpY(window.hwnd, point.y), getModifiers(modifiers)});
}

// The state is cleared before the callback, so code that runs during it already sees the pointer
// as outside.
void leave(WindowData& window, wisp::Point point) {
    setPointerState(window, window.pointerInside, false);
    reportCrossing(window, "handleMouseLeave", point);
}

void release(WindowData& window, wisp::Point point, wisp::Modifiers modifiers) {
    setPointerState(window, window.buttonDown, false);
    reportPointer(window, "handleMouseUp", point, modifiers);
}

void onPointerMove(WindowData& window, const wisp::Message& message) {
    if (wisp::pointerShape() != wisp::PointerShape::kArrow) check(wisp::setPointerShape(wisp::PointerShape::kArrow));
    // Without tracking, neither movement nor crossings are reported; buttons still are.
    if (!window.trackingMotion) return;
    const bool over = overWindow(window.hwnd);
    if (over && !window.pointerInside) {
        setPointerState(window, window.pointerInside, true);
        reportCrossing(window, "handleMouseEnter", message.point());
        // The pointer came in with the button held, so its moves count as drags. The flag can be
        // set directly, as pointerInside already holds the capture.
        if (wisp::isButtonDown(kMainButton)) window.buttonDown = true;
    }
    reportPointer(window, window.buttonDown ? "handleMouseDrag" : "handleMouseMoved", message.point(),
                  message.pointer().modifiers);
    // Only the capture brings moves from outside the window here. The last move is reported first,
    // then the leaving. If the button is still down, the capture stays and drags go on being
    // reported.
    if (!over && window.pointerInside) leave(window, message.point());
}

void onButtonDown(WindowData& window, const wisp::Message& message) {
    // While the capture is held, presses elsewhere arrive here too. They, and those over a child
    // window, are ignored.
    if (wisp::windowFromPoint(window.hwnd, message.point()) != window.hwnd) return;
    check(wisp::setFocus(window.hwnd));
    setPointerState(window, window.buttonDown, true);
    reportPointer(window, "handleMouseDown", message.point(), message.pointer().modifiers);
}

void onButtonUp(WindowData& window, const wisp::Message& message) {
    // A release whose press was not accepted here is not reported.
    if (window.buttonDown) release(window, message.point(), message.pointer().modifiers);
}

// Without the capture, the window would never hear of the release or of the pointer's leaving.
void onCaptureLost(WindowData& window, const wisp::Message&) {
    // The position is taken from the pointer itself and mapped from the desktop to this window.
    const wisp::Point point = wisp::mapPoint(wisp::kDesktop, window.hwnd, wisp::pointerPosition());
    // Java gets the events it would otherwise miss, the release before the leaving.
    // setPointerState does not disturb the new holder of the capture, since it checks who has it.
    if (window.buttonDown) release(window, point, {});
    if (window.pointerInside) leave(window, point);
}

void onKey(WindowData& window, const wisp::Message& message) {
    constexpr int32_t kFirstBeyondAscii = 128;
    const wisp::KeyEvent key = message.key();
    // Keys that yield no character are dropped, as are those that come while another window has
    // the focus.
    if (wisp::focusWindow() != window.hwnd || key.character == 0) return;
    // Java expects a line feed for Enter, so 13 is sent as 10.
    const int32_t code = key.character == '\r' ? '\n' : key.character;
    // The second argument tells whether the code is ASCII: 65 comes with 1, 200 with 0.
    callBack(window.hjava, "handleKeyPress", "(III)V", {code, code < kFirstBeyondAscii, getModifiers(key.modifiers)});
}

void onFocus(WindowData& window, const wisp::Message& message) {
    callBack(window.hjava, message.mp1.as<bool>() ? "gotFocus" : "lostFocus", "()V");
}

void onPaint(WindowData& window, const wisp::Message&) {
    // The background is filled before Java is told, so that what Java draws in response is not
    // painted over.
    const wisp::Rect area = paintBackground(window.hwnd, window.rgb);
    callBack(window.hjava, "handleExpose", "(IIII)V",
             {area.left, grpY(window.hwnd, area.top) + 1, area.width(), area.height()});
}

// This is where the record's life ends. The outer window's procedure does not detach it.
void onDestroy(WindowData& window, const wisp::Message&) { detachRecord(window); }

using Handler = void (*)(WindowData&, const wisp::Message&);

Handler handlerOf(const wisp::Message& message) {
    switch (message.code) {
        case msg::kDestroy: return onDestroy;
        case msg::kFocus: return onFocus;
        case msg::kPaint: return onPaint;
        case msg::kKey: return onKey;
        case msg::kPointerMove: return onPointerMove;
        // Other buttons get no handler and so fall to the default procedure.
        case msg::kButtonDown: return message.pointer().button == kMainButton ? onButtonDown : nullptr;
        case msg::kButtonUp: return message.pointer().button == kMainButton ? onButtonUp : nullptr;
        case msg::kCaptureLost: return onCaptureLost;
        default: return nullptr;
    }
}

wisp::Result DataWindowProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    const Handler handler = handlerOf(message);
    if (!handler) return procedure.passToDefault();
    procedure.note();
    // Until createPair has set the record, and after it is detached, there is none. The message is
    // then answered without being handled.
    if (const auto window = recordOf<WindowData>(message.window)) handler(*window, message);
    return procedure.answer(0);
}

// ---- The outer window's messages

int32_t roomFor(wisp::Window managedBar) { return managedBar && isShown(managedBar) ? wisp::kScrollBarSize : 0; }

// y counts from the bottom, so a horizontal bar pushes the inner window up. If a bar took 20, an
// outer window of 300 by 200 with both bars shown would leave 280 by 180 at (0, 20).
void layOutInnerWindow(WindowData& window, const wisp::Position& outer) {
    const int32_t bottom = roomFor(window.hwndScrollH);
    const int32_t width = outer.width - roomFor(window.hwndScrollV);
    const int32_t height = outer.height - bottom;
    check(wisp::setPosition(window.hwnd, {wisp::kMove | wisp::kSize, 0, bottom, width, height}));
    // Written before the callback, so that handleResize finds the new size in the Java object.
    writeBackSize(unhand(window.hjava), width, height);
    callBack(window.hjava, "handleResize", "()V");
}

wisp::Result RealWindowProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    if (message.code != msg::kPositionChanged && message.code != msg::kDestroy) return procedure.passToDefault();
    procedure.note();
    const auto window = recordOf<WindowData>(message.window);
    if (window && message.code == msg::kPositionChanged) {
        const wisp::Position& position = *message.mp1.as<const wisp::Position*>();
        // The two flags are independent: a mere move updates the origin and causes no
        // handleResize.
        if (position.flags & wisp::kMove) writeBackOrigin(unhand(window->hjava), message.window, position);
        if (position.flags & wisp::kSize) layOutInnerWindow(*window, position);
    }
    return procedure.answer(0);
}

// ---- Creation

// Both windows are empty, and the outer one is hidden. Null when they cannot be made.
template <class Request>
Ref<WindowData> createPair(const Request& request, wisp::Window container, Ref<FrameData> frame) {
    auto window = attachRecord<WindowData>(request.hwnd);
    if (!window) return nullptr;
    trace("Using parent hwnd=%p", printable(container));
    check(wisp::registerClass(kOuterClass, RealWindowProc));
    check(wisp::registerClass(kInnerClass, DataWindowProc));
    // Made without `visible`, whereas the inner window below is made with it. Showing or hiding
    // the outer one therefore governs both.
    window->hwndReal = check(wisp::createWindow({.windowClass = kOuterClass, .parent = container, .owner = container}));
    window->hwnd = check(wisp::createWindow(
        {.windowClass = kInnerClass, .parent = window->hwndReal, .owner = container, .visible = true}));
    trace("Created real hwnd=%p", printable(window->hwndReal));
    trace("Created data hwnd=%p", printable(window->hwnd));
    // Undoes the work so far, so that the Java object is not left with a record that has no
    // windows.
    if (!window->hwnd) {
        wisp::destroyWindow(window->hwndReal);
        detachRecord(*window);
        return nullptr;
    }
    window->rgb = colorBytes(request.hcol);
    check(wisp::setBackgroundParam(window->hwnd, window->rgb));
    window->trackingMotion = request.tm != 0;
    window->frameData = std::move(frame);
    window->dimensions = {0, 0, request.width, request.height};
    // Both windows lead to the one record. This comes last, once its fields are filled in, because
    // from here on messages reach the handlers.
    setRecord(window->hwndReal, window.get());
    setRecord(window->hwnd, window.get());
    return window;
}

}  // namespace

void Iawt_WServer_windowCreate(Dawt_WServer_windowCreate* request) {
    Operation operation(__func__, request);
    const auto parent = operation.record<WindowData>(request->hpwnd, request->hwnd, request->hcol);
    if (!parent) return;
    // The new pair sits in the parent's inner window, the one that holds contents, and shares the
    // parent's frame.
    if (const auto window = createPair(*request, parent->hwnd, parent->frameData)) {
        resetGeometry(window->hwnd);
        reshape(window->hwndReal, 0, 0, request->width, request->height);
    }
}

void Iawt_WServer_windowCreateInFrame(Dawt_WServer_windowCreateInFrame* request) {
    Operation operation(__func__, request);
    const auto frame = operation.record<FrameData>(request->hfrm, request->hwnd, request->hcol);
    if (!frame) return;
    if (const auto window = createPair(*request, frame->hwndClient, frame)) {
        resetGeometry(window->hwndReal);
        reshape(window->hwndReal, 0, 0, request->width, request->height);
    }
}

void Iawt_WServer_windowShow(Dawt_WServer_windowShow* request) {
    operate<WindowData>(__func__, request, request->hwnd,
                        [](WindowData& window) { check(wisp::showWindow(window.hwndReal, true)); });
}

void Iawt_WServer_windowHide(Dawt_WServer_windowHide* request) {
    operate<WindowData>(__func__, request, request->hwnd,
                        [](WindowData& window) { check(wisp::showWindow(window.hwndReal, false)); });
}

void Iawt_WServer_windowDispose(Dawt_WServer_windowDispose* request) {
    // Destroying the outer window takes the inner one with it, and the inner one's kDestroy
    // detaches the record.
    operate<WindowData>(__func__, request, request->hwnd,
                        [](WindowData& window) { check(wisp::destroyWindow(window.hwndReal)); });
}

void Iawt_WServer_windowMoveTo(Dawt_WServer_windowMoveTo* request) {
    operate<WindowData>(__func__, request, request->hwnd, [&](WindowData& window) {
        // The window is touched only when `dimensions` answers that the request calls for it.
        if (window.dimensions.moveTo(request->nX, request->nY)) moveTo(window.hwndReal, request->nX, request->nY);
    });
}

void Iawt_WServer_windowReshape(Dawt_WServer_windowReshape* request) {
    operate<WindowData>(__func__, request, request->hwnd, [&](WindowData& window) {
        if (!window.dimensions.become({request->nX, request->nY, request->nWidth, request->nHeight})) return;
        reshape(window.hwndReal, request->nX, request->nY, request->nWidth, request->nHeight);
    });
}

void Iawt_WServer_windowWidth(Dawt_WServer_windowWidth* request) {
    // The inner window is measured, so the room taken by visible scroll bars is not counted.
    operate<WindowData>(__func__, request, request->hwnd,
                        [&](WindowData& window) { request->reply = positionOf(window.hwnd).width; });
}

void Iawt_WServer_windowHeight(Dawt_WServer_windowHeight* request) {
    operate<WindowData>(__func__, request, request->hwnd,
                        [&](WindowData& window) { request->reply = positionOf(window.hwnd).height; });
}

void Iawt_WServer_windowSetMargin(Dawt_WServer_windowSetMargin* request) {
    operate<WindowData>(__func__, request, request->hwnd, [&](WindowData& window) { window.margin = request->margin; });
}

void Iawt_WServer_windowEnablePointerMotionEvents(Dawt_WServer_windowEnablePointerMotionEvents* request) {
    operate<WindowData>(__func__, request, request->hwnd, [](WindowData& window) {
        // Cleared without a handleMouseLeave, so the next move over the window reports a fresh
        // handleMouseEnter. A button that is down still keeps the capture.
        setPointerState(window, window.pointerInside, false);
        window.trackingMotion = true;
    });
}

void Iawt_WServer_windowDisablePointerMotionEvents(Dawt_WServer_windowDisablePointerMotionEvents* request) {
    operate<WindowData>(__func__, request, request->hwnd, [](WindowData& window) {
        // Once tracking is off, onPointerMove returns early and could no longer clear
        // pointerInside, so the capture held for it is given up here.
        setPointerState(window, window.pointerInside, false);
        window.trackingMotion = false;
    });
}

// A positive sY moves the contents up.
void Iawt_WServer_windowScrollWindow(Dawt_WServer_windowScrollWindow* request) {
    operate<WindowData>(__func__, request, request->hwnd, [&](WindowData& window) {
        if (request->sX != 0 || request->sY != 0) window.scrollUpdate = true;
        // Child windows move along with the contents, so controls keep their place relative to
        // what is drawn.
        wisp::scrollWindow(window.hwnd, request->sX, request->sY, {.children = wisp::Children::kInclude});
    });
}

void awt_WServer_windowDimensions(Hawt_WServer* hawt, Hawt_Window* hwnd) {
    Operation(__func__, hawt, hwnd).record<WindowData>(hwnd);
}

}  // namespace awt
