// The user's input: what waits to be handled, and the state that decides which window gets it.
#pragma once

#include <bitset>
#include <deque>

#include "manager/tree.h"

namespace wisp {

// A handle here may have outlived its window.
struct InputState {
    std::deque<Message> pending;
    bool activationAnnounced = false;  // for the button press at the front of `pending`

    Point pointer;
    Window pointerOver;
    std::bitset<256> buttonsDown;
    PointerShape shape = PointerShape::kArrow;

    Window focus;
    Window capture;
    Window active;
    Window modal;
    uint32_t alarms = 0;
};

inline InputState& input() { return immortal<InputState>(); }

// The next input, if it is for a window of this queue. If it is for another's, that is woken.
std::optional<Message> takeInput(ThreadQueue& queue);
void addInput(const Message& event);

inline Message placementEvent(Window frame, Rect outer) {
    return {frame, msg::kPlacedByUser, Param::of(Point{outer.left, outer.bottom}),
            Param::of(Size{outer.width(), outer.height()})};
}

// Forgets where the user put the frame, since the program has placed it after that.
void discardPlacements(Window frame);

bool takesInput(const Node& node);
bool isBlockedByModal(const Node& node);
Window keyTarget();

// These two without the lock.
void followDesktopActivation(Window frame, bool active);
// Finds a new home for the focus after its window went, or its frame was hidden. `heir`'s frame is next in line.
void repairFocus(Window heir);

}  // namespace wisp
