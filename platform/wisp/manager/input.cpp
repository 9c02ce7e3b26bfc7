// The road of input from the display to a window.
//
// An event waits as a message without its final window. Its route is worked out only when it reaches the front, so
// that it sees what the events before it did to the focus, the capture and the windows.
#include "manager/input.h"

#include "manager/queue.h"
#include "wisp/display.h"

namespace wisp {
namespace {

// Once this much waits, a program that does not keep up gets only the latest of a run of pointer moves.
constexpr size_t kBacklog = 128;

// The window is null when nobody gets the event.
Message routePointer(const Message& event) {
    InputState& state = input();
    if (event.code == msg::kPointerMove) {
        state.pointer = event.point();
        state.pointerOver = event.window;
    } else if (event.code != msg::kWheel) {
        state.buttonsDown[event.pointer().button] = event.code == msg::kButtonDown;
    }
    const Node* target = findNode(state.capture);
    if (!target) target = nodeUnder(state.pointer, state.pointerOver);
    if (!takesInput(*target)) return {};
    return {target->handle, event.code, Param::of(mapPoint(desktop(), *target, state.pointer)), event.mp2};
}

Message routeKey(const Message& event) {
    const KeyEvent key = event.key();
    const Node* active = findNode(input().active);
    const Node* bar = active ? findNode(active->frame()->menuBar) : nullptr;
    const bool forMenu = key.key == Key::kMenu || (key.modifiers.alt && key.character != 0);
    if (forMenu && bar && takesInput(*bar)) return {active->handle, kMenuKeyMessage, event.mp1};
    return {keyTarget(), msg::kKey, event.mp1};
}

Message routeToFrame(const Message& event) {
    const Node* node = findNode(event.window);
    const bool reaches = node && node->frame() && (event.code != msg::kClose || takesInput(*node));
    return reaches ? event : Message{};
}

// A window that would miss a pointer event, such as the release that it waits for, loses the capture first.
Message route(const Message& event) {
    switch (event.code) {
        case msg::kPointerMove:
        case msg::kButtonDown:
        case msg::kButtonUp:
        case msg::kWheel: {
            const Node* holder = findNode(input().capture);
            return holder && !takesInput(*holder) ? Message{holder->handle, msg::kCaptureLost} : routePointer(event);
        }
        case msg::kKey: return routeKey(event);
        default: return routeToFrame(event);
    }
}

// The frame that a button press activates before it is delivered, if any.
const Node* frameToActivate(const Message& routed) {
    if (routed.code != msg::kButtonDown || input().activationAnnounced) return nullptr;
    const Node* topLevel = topLevelOf(findNode(routed.window));
    return topLevel->frame() && topLevel->handle != input().active ? topLevel : nullptr;
}

void feed(const Message& event) {
    Guard guard;
    addInput(event);
}

uint8_t characterOf(Key key) {
    switch (key) {
        case Key::kEnter: return '\r';
        case Key::kTab: return '\t';
        case Key::kBackspace: return '\b';
        case Key::kEscape: return '\x1b';
        default: return 0;
    }
}

Key keyOf(char character) {
    for (Key key : {Key::kEnter, Key::kTab, Key::kBackspace, Key::kEscape}) {
        if (characterOf(key) == character) return key;
    }
    return Key::kOther;
}

}  // namespace

std::optional<Message> takeInput(ThreadQueue& queue) {
    InputState& state = input();
    while (!state.pending.empty()) {
        const Message routed = route(state.pending.front());
        const Node* target = findNode(routed.window);
        if (target && target->queue != &queue) {
            wake(*target->queue);
            return std::nullopt;
        }
        if (routed.code == msg::kCaptureLost) {
            state.capture = {};
            return routed;
        }
        if (const Node* frame = frameToActivate(routed)) {
            state.activationAnnounced = true;
            return Message{frame->handle, msg::kActivate, Param::of(true)};
        }
        state.pending.pop_front();
        state.activationAnnounced = false;
        if (target) return routed;
    }
    return std::nullopt;
}

void addInput(const Message& event) {
    auto& pending = input().pending;
    const bool repeats = !pending.empty() && pending.back().code == event.code && pending.back().window == event.window;
    const bool replaces =
        event.code == msg::kPlacedByUser || (event.code == msg::kPointerMove && pending.size() >= kBacklog);
    if (repeats && replaces) pending.pop_back();
    pending.push_back(event);
    queues().forEach(wake);
}

void discardPlacements(Window frame) {
    std::erase_if(input().pending,
                  [&](const Message& event) { return event.window == frame && event.code == msg::kPlacedByUser; });
}

void feedPointerMove(Point onDesktop, Modifiers modifiers, Window over) {
    feed({over, msg::kPointerMove, Param::of(onDesktop), Param::of(PointerEvent{.modifiers = modifiers})});
}

void feedButton(uint8_t button, bool down, Modifiers modifiers, uint8_t clicks) {
    feed({{}, down ? msg::kButtonDown : msg::kButtonUp, {}, Param::of(PointerEvent{button, clicks, 0, modifiers})});
}

void feedWheel(int8_t notches, Modifiers modifiers) {
    feed({{}, msg::kWheel, {}, Param::of(PointerEvent{.wheel = notches, .modifiers = modifiers})});
}

void feedKey(KeyEvent event) {
    if (event.character == 0) event.character = characterOf(event.key);
    feed({{}, msg::kKey, Param::of(event)});
}

void feedText(std::string_view text) {
    for (char character : text) {
        if (character == '\n') character = '\r';
        feedKey({keyOf(character), static_cast<uint8_t>(character)});
    }
}

void feedClose(Window frame) { feed({frame, msg::kClose}); }

void feedActivation(Window frame, bool active) { feed({frame, msg::kActivate, Param::of(active)}); }

void feedPlacement(Window frame, Rect outer) { feed(placementEvent(frame, outer)); }

void feedMinimize(Window frame, bool minimized) { feed({frame, msg::kMinimize, Param::of(minimized)}); }

void feedClick(Window window, Point point, uint8_t clicks, Modifiers modifiers) {
    feedPointerMove(mapPoint(window, kDesktop, point), modifiers, topLevelOf(window));
    for (int click = 1; click <= clicks; ++click) {
        for (bool down : {true, false}) feedButton(1, down, modifiers, static_cast<uint8_t>(click));
    }
}

}  // namespace wisp
