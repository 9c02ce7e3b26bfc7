// Who gets the input: the focus, the capture, the active frame and the system-modal window.
#include "display/host.h"
#include "manager/input.h"

namespace wisp {
namespace {

// Reads one role under the lock and answers null once its window is gone; the stale handle itself
// stays in the input state.
Window alive(Window InputState::*role) {
    Guard guard;
    return findNode(input().*role) ? input().*role : Window{};
}

// The caller holds the lock. Null for a pop-up, which has no frame state; the client stands in
// once the last focus is gone.
Window preferredFocus(const Node* topLevel) {
    const FrameState* frame = topLevel ? topLevel->frame() : nullptr;
    if (!frame) return {};
    return findNode(frame->lastFocus) ? frame->lastFocus : frame->client;
}

// `setCapture` with a null window tells the old holder nothing, so the message is sent here, after
// the capture is already free.
template <class Predicate>
void takeCaptureAwayIf(Predicate mustLose) {
    const Window holder = captureWindow();
    if (!query(holder, mustLose)) return;
    setCapture({});
    sendMessage(holder, msg::kCaptureLost);
}

// Without the lock. A null frame leaves none active.
void activate(Window frame) {
    // Carried out of the locked block, because `setFocus` sends messages. `active` is set first,
    // since a null focus would leave it unchanged.
    Window focus;
    {
        Guard guard;
        input().active = frame;
        focus = preferredFocus(findNode(frame));
    }
    setFocus(focus);
}

// A capture held in another frame survives; one in this frame or in a pop-up does not.
void deactivate(Window frame) {
    takeCaptureAwayIf([&](Node& holder) {
        const Node* topLevel = topLevelOf(&holder);
        return !topLevel || !topLevel->frame() || topLevel->handle == frame;
    });
    activate({});
}

}  // namespace

// Climbs through parents, and from a top-level window to its owner. A button in a dialog owned by
// the modal window thus reaches it and is not blocked.
bool isBlockedByModal(const Node& node) {
    const Node* modal = findNode(input().modal);
    if (!modal) return false;
    for (const Node* above = &node; above; above = above->top ? findNode(above->owner) : above->parent) {
        if (above == modal) return false;
    }
    return true;
}

bool takesInput(const Node& node) {
    return node.queue && node.life == Life::kAlive && isShowing(node) && isEnabled(node) && !isBlockedByModal(node);
}

// Passes over candidates that take no input without moving the focus: with the focus in a disabled
// field, keys may go to the frame's client.
Window keyTarget() {
    const Node* active = findNode(input().active);
    for (Window candidate : {input().focus, preferredFocus(active), active ? active->frame()->client : Window{}}) {
        const Node* node = findNode(candidate);
        if (node && takesInput(*node)) return candidate;
    }
    return {};
}

bool setFocus(Window window) {
    Window previous;
    {
        Guard guard;
        Node* node = findCreated(window);
        if (window && !node) return false;
        if (const Node* topLevel = topLevelOf(node); topLevel && topLevel->frame()) {
            input().active = topLevel->handle;
            topLevel->frame()->lastFocus = window;
        }
        previous = std::exchange(input().focus, window);
    }
    // Even with the focus unchanged, the frame has become the active one by now.
    if (previous == window) return true;
    sendMessage(previous, msg::kFocus, Param::of(false), Param::of(window));
    // The loser may move the focus while it handles its message. If A loses it to B but sets it to
    // C, the nested call has told B and C already, and B must not hear of a gain now.
    if (focusWindow() == window) sendMessage(window, msg::kFocus, Param::of(true), Param::of(previous));
    return true;
}

Window focusWindow() { return alive(&InputState::focus); }

bool setCapture(Window window) {
    Window previous;
    {
        Guard guard;
        if (window && !findCreated(window)) return false;
        previous = std::exchange(input().capture, window);
    }
    if (window && previous != window) sendMessage(previous, msg::kCaptureLost);
    return true;
}

Window captureWindow() { return alive(&InputState::capture); }

bool setActiveWindow(Window frame) {
    if (!query(frame, [](Node& node) { return node.frame() != nullptr; })) return false;
    setPosition(frame, {kRaise});
    activate(frame);
    return true;
}

Window activeWindow() { return alive(&InputState::active); }

bool setSystemModalWindow(Window window) {
    {
        Guard guard;
        if (window && !findCreated(window)) return false;
        input().modal = window;
    }
    // Needs the new modal window in place. With a null one nothing is blocked, so the capture
    // stays.
    takeCaptureAwayIf(isBlockedByModal);
    return true;
}

Window systemModalWindow() { return alive(&InputState::modal); }

// News that a frame went inactive counts only while it is still the active one, so a late report
// cannot undo a newer activation.
void followDesktopActivation(Window frame, bool active) {
    const Window current = activeWindow();
    if (!active) {
        if (frame == current) deactivate(frame);
    } else if (query(frame, isBlockedByModal) && topLevelOf(systemModalWindow()) != frame) {
        setActiveWindow(topLevelOf(systemModalWindow()));
    } else if (frame != current && isShowing(frame)) {
        if (current) deactivate(current);
        place(frame, {kRaise}, Mover::kUser);
        activate(frame);
    }
}

// A lost frame, gone or hidden, passes activation to the heir's top-level window if that is
// another showing frame, otherwise to none. If only the focus window is gone, the active frame
// stays and chooses a new focus.
void repairFocus(Window heir) {
    bool frameLost, focusLost;
    {
        Guard guard;
        const Node* active = findNode(input().active);
        frameLost = input().active && !(active && active->shown);
        focusLost = input().focus && !findNode(input().focus);
    }
    if (frameLost) {
        const Window next = topLevelOf(heir);
        if (next == activeWindow() || !isShowing(next) || !setActiveWindow(next)) activate({});
    } else if (focusLost) {
        activate(activeWindow());
    }
}

Point pointerPosition() {
    Guard guard;
    return input().pointer;
}

bool isButtonDown(uint8_t button) {
    Guard guard;
    return input().buttonsDown[button];
}

bool setPointerShape(PointerShape shape) {
    Guard guard;
    // Setting the same shape again does not wake the display.
    if (std::exchange(input().shape, shape) != shape) wakeDisplay();
    return true;
}

PointerShape pointerShape() {
    Guard guard;
    return input().shape;
}

bool soundAlarm(Alarm) {
    Guard guard;
    ++input().alarms;
    wakeDisplay();
    return true;
}

}  // namespace wisp
