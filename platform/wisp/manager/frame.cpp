// Frames: the layout of menu bar and client, and what the user does to a frame through the desktop.
#include "manager/input.h"
#include "manager/tree.h"

namespace wisp {
namespace {

// Counts the pixel rows between a frame's top edge and its interior. Both directions of layout use
// it: `interiorOf` for the room inside, `frameRectFromClient` for the way back out.
int32_t topInset(const FrameState& frame) { return kFrameBorder + (frame.style & kTitleBar ? kTitleBarHeight : 0); }

// Reads one member of a frame's state. A window that has no frame state gives a value-initialised
// `T`, which for the handle members is a null window, and that is what `layoutFrame` tests for.
template <class T>
T frameField(Window window, T FrameState::*field) {
    return query(window, [&](Node& node) { return node.frame() ? node.frame()->*field : T{}; });
}

// The flags name only what really changed, so that the frame's client is not told of a move as if it were a resize.
void placeAsUserDid(Window frame, Point origin, Size size) {
    const auto now = queryPosition(frame);
    if (!now) return;
    // The flags start empty and are earned below. Growing a frame at y 100 from height 200 to 250
    // keeps its origin, yet sets both flags, since its top edge goes from 300 to 350.
    Position position{0, origin.x, origin.y, size.width, size.height};
    if (origin != Point{now->x, now->y}) position.flags |= kMove;
    if (size != Size{now->width, now->height}) position.flags |= kSize;
    // The top edge is what a program knows the frame by, and it moves when only the height changes.
    if (origin.y + size.height != now->y + now->height) position.flags |= kMove;
    // `Mover::kUser` keeps `place` from counting this as a program's placement and from discarding
    // newer user placements that still wait in the input.
    if (position.flags) place(frame, position, Mover::kUser);
}

// The menu bar has the first refusal: a nonzero answer means that it used the key. Otherwise the
// key goes on to the window that would have had it without the detour.
Result offerKeyToMenuBar(const Message& message) {
    if (sendMessage(frameField(message.window, &FrameState::menuBar), msg::kKey, message.mp1) != 0) return 1;
    return sendMessage(query(message.window, [](Node&) { return keyTarget(); }), msg::kKey, message.mp1);
}

}  // namespace

// Counts down from the top-left corner. The `std::max` calls keep a frame that is smaller than its
// own borders from giving a box turned inside out; it gets an empty one. A top-level window
// without frame state is all interior.
Box interiorOf(const Node& topLevel) {
    const auto [width, height] = topLevel.size;
    if (!topLevel.frame()) return {0, 0, width, height};
    const int32_t top = topInset(*topLevel.frame());
    return {kFrameBorder, top, std::max(kFrameBorder, width - kFrameBorder), std::max(top, height - kFrameBorder)};
}

Result frameProc(const Message& message) {
    const Window frame = message.window;
    switch (message.code) {
        case msg::kSize: layoutFrame(frame); return 0;
        // The frame does not close itself. The client gets the request and its answer is passed
        // back.
        case msg::kClose: return sendMessage(frameField(frame, &FrameState::client), msg::kClose);
        case msg::kActivate: followDesktopActivation(frame, message.mp1.as<bool>()); return 0;
        case msg::kPlacedByUser: placeAsUserDid(frame, message.point(), message.mp2.as<Size>()); return 0;
        case msg::kMinimize:
            change(frame, [&](Node& node) { node.frame()->minimized = message.mp1.as<bool>(); });
            return 0;
        case kMenuKeyMessage: return offerKeyToMenuBar(message);
        default: return defaultWindowProc(message);
    }
}

Frame createFrame(const FramePlan& plan) {
    const Window frame =
        createWindow({.windowClass = kFrameClass, .parent = kDesktop, .owner = plan.owner, .text = plan.title});
    // The frame state is attached only now, so the frame's procedure handles kCreate without it.
    const bool made = change(frame, [&](Node& node) {
        FrameState& state = node.top->frame.emplace();
        state.style = plan.style;
        // An icon whose pixel count does not match its size is left out, and the frame is still
        // made. The product is taken in 64 bits because 70000 by 70000 would overflow 32.
        if (std::ssize(plan.icon.pixels) != int64_t{plan.icon.size.width} * plan.icon.size.height) return;
        state.iconSize = plan.icon.size;
        state.iconPixels.assign(plan.icon.pixels.begin(), plan.icon.pixels.end());
    });
    if (!made) return {};

    const Window client = createWindow(
        {.windowClass = plan.clientClass, .parent = frame, .owner = frame, .visible = true, .data = plan.clientData});
    // Without a client the frame is of no use, so it is taken down again and both handles come
    // back null.
    if (!client) {
        destroyWindow(frame);
        return {};
    }
    change(frame, [&](Node& node) { node.frame()->client = client; });
    return {frame, client};
}

// The reverse of `layoutFrame`, with y counting upward: borders go on all four sides, and the menu
// bar and title bar on top. It takes the bar's present height and does not measure it anew.
std::optional<Rect> frameRectFromClient(Window frame, Rect client) {
    const int32_t barHeight = windowRect(frameField(frame, &FrameState::menuBar)).height();
    return query(frame, [&](Node& node) -> std::optional<Rect> {
        if (!node.frame()) return std::nullopt;
        return Rect{limited(client.left) - kFrameBorder, limited(client.bottom) - kFrameBorder,
                    limited(client.right) + kFrameBorder, limited(client.top) + barHeight + topInset(*node.frame())};
    });
}

// The bar must already be a child of the frame. It is recorded before the layout, so with no
// client yet the answer is false although the bar stays set.
bool setMenuBar(Window frame, Window bar) {
    const bool fits = query(bar, [&](Node& node) {
        if (!node.parent || node.parent->handle != frame || !node.parent->frame()) return false;
        node.parent->frame()->menuBar = bar;
        return true;
    });
    return fits && layoutFrame(frame);
}

bool layoutFrame(Window frame) {
    const Window client = frameField(frame, &FrameState::client), bar = frameField(frame, &FrameState::menuBar);
    if (!client) return false;
    const Rect room = query(frame, [](Node& node) { return rectOf(interiorOf(node), {0, 0, 0, node.size.height}); });
    // The bar can take no more than the room there is. In a room from y 4 to 204, an answer of 20
    // puts the bar at y 184 and leaves the client 180 rows from y 4; an answer of 500 leaves it
    // none.
    const int32_t barHeight =
        std::clamp(sendMessage(bar, msg::kMeasureMenuBar, Param::of(room.width())), 0, room.height());
    setPosition(bar, {kMove | kSize, room.left, room.top - barHeight, room.width(), barHeight});
    return setPosition(client, {kMove | kSize, room.left, room.bottom, room.width(), room.height() - barHeight});
}

}  // namespace wisp
