// Moving, sizing, showing and stacking windows, and finding the one at a point.
#include <ranges>

#include "display/host.h"
#include "manager/input.h"
#include "manager/tree.h"

namespace wisp {
namespace {

// Negative sizes become 0. Top-level windows have a limit of their own.
Size allowedSize(const Node& node, const Position& position) {
    const int32_t largest = node.top ? kLargestTopLevel : kCoordinateLimit;
    return {std::clamp(position.width, 0, largest), std::clamp(position.height, 0, largest)};
}

// Takes what the flags do not ask for from the window.
Position completed(Position position, const Node& node) {
    const Position now = positionOf(node);
    if (!(position.flags & kMove)) position.x = now.x, position.y = now.y;
    if (!(position.flags & kSize)) position.width = now.width, position.height = now.height;
    return position;
}

// `point` counts down from the window's top-left corner, and lies inside the window.
Node* deepestAt(Node& node, Point point) {
    Node* found = nullptr;
    // The box is the single pixel at the point. The visit goes from the top sibling down and stops
    // at the first hit, so a hidden child is passed over together with all its descendants.
    node.childIndex.visitOver({point.x, point.y, point.x + 1, point.y + 1}, node.children, [&](Node* child) {
        ++tree().layoutWork;
        if (child->shown && contains(child->boxInParent(), point)) found = child;
        return !found;
    });
    return found ? deepestAt(*found, {point.x - found->corner.x, point.y - found->corner.y}) : &node;
}

// Converts between y counted up from the bottom and y counted down from the top. In a window 100
// high, row 0 becomes 99 and row 99 becomes 0, so the same call serves both ways.
Point turnedOver(const Node& node, Point point) { return {point.x, node.size.height - 1 - limited(point.y)}; }

// Of the window's bottom-left corner, from its root's.
Point originOf(const Node& node) {
    if (!node.parent) return {};
    const Point base = originOf(*node.parent);
    const Position position = positionOf(node);
    // The sums are made in 64 bits and only then limited, so deep nesting cannot overflow them.
    return {limited(int64_t{base.x} + position.x), limited(int64_t{base.y} + position.y)};
}

}  // namespace

Position positionOf(const Node& node) {
    uint32_t flags = node.shown ? kShow : kHide;
    if (node.frame() && node.frame()->minimized) flags |= kMinimized;
    // `corner` counts down from the parent's top, a `Position` up from its bottom. In a parent 100
    // high, a window 30 high with its corner at 10 has y 60. `applyPosition` does the reverse.
    const int32_t y = node.parent ? node.parent->size.height - node.corner.y - node.size.height : 0;
    return {flags, node.corner.x, y, node.size.width, node.size.height};
}

// Uses all four numbers whatever the flags say, so callers pass a complete position. The node must
// have a parent.
void applyPosition(Node& node, const Position& position) {
    const Area before = placementOf(node).extent;
    const Size size = allowedSize(node, position);
    const Point corner{limited(position.x), limited(int64_t{node.parent->size.height} - position.y - size.height)};
    // A top-level window has its own surface, so a move leaves its pixels valid. A child draws in
    // the surface of its root, where a move puts it over other pixels.
    const bool pixelsStay = size == node.size && (node.top || corner == node.corner);

    SiblingIndex& siblings = node.parent->childIndex;
    // Taken out while the node still has its old box and stacking, and added again once both are
    // final.
    siblings.remove(node);
    node.size = size;
    node.corner = corner;
    if (position.flags & (kShow | kHide)) node.shown = (position.flags & kShow) != 0;
    if (position.flags & kRaise) {
        // The end of the list is the top. `splice` relinks the same element, so `node.place` stays
        // valid, and `stacking` must follow to agree with the list order.
        node.parent->children.splice(node.parent->children.end(), node.parent->children, node.place);
        node.stacking = siblings.above();
    }
    siblings.add(node);
    // Makes the cached placements stale. Without it the `placementOf` below would answer with the
    // old extent.
    childrenChanged(*node.parent);
    if (node.top) {
        if (node.shown) node.top->surface->resize(size);
        wakeDisplay();
    }

    const Area after = placementOf(node).extent;
    // When the pixels stay, only what differs needs paint: raising a child that showed 60 of its
    // 100 columns exposes the other 40. A child's change goes through the parent, so that siblings
    // it uncovers are painted too.
    expose(node.top ? node : *node.parent, pixelsStay ? (before - after) | (after - before) : before | after);
}

bool place(Window window, Position position, Mover mover) {
    const uint32_t asked = position.flags & (kMove | kSize);
    if (asked) {
        change(window, [&](Node& node) { position = completed(position, node); });
        // The window may alter the position in place before it is applied. It is completed first,
        // so that the window sees real numbers even for what was not asked.
        sendMessage(window, msg::kAdjustPosition, Param::of(&position));
    }

    Position before, after;
    const bool found = change(window, [&](Node& node) {
        // Read afresh, since the handler of the message above may itself have moved the window.
        before = positionOf(node);
        applyPosition(node, asked ? position : completed(position, node));
        after = positionOf(node);
        // Only a program's placement is counted, and it drops user placements that were queued
        // before it.
        if (!node.top || mover == Mover::kUser) return;
        if (position.flags & kRaise) ++node.top->raises;
        if (!asked) return;
        ++node.top->placements;
        discardPlacements(window);
    });
    if (!found) return false;

    if ((before.flags ^ after.flags) & kShow) {
        const bool shown = (after.flags & kShow) != 0;
        sendMessage(window, msg::kShow, Param::of(shown));
        if (!shown && window == activeWindow()) repairFocus(ownerOf(window));
    }
    // Tells the listener what was asked for, even if the numbers came out the same.
    after.flags |= asked;
    if (asked) sendMessage(window, msg::kPositionChanged, Param::of<const Position*>(&after));
    const Size size{after.width, after.height};
    // Compares the sizes as applied, so a request that is clamped back to the old size sends no
    // kSize.
    if (size != Size{before.width, before.height}) sendMessage(window, msg::kSize, Param::of(size));
    return true;
}

bool setPosition(Window window, const Position& position) { return place(window, position, Mover::kProgram); }

bool showWindow(Window window, bool shown) { return setPosition(window, {shown ? kShow : kHide}); }

std::optional<Position> queryPosition(Window window) {
    if (window == kDesktop) openDisplay();
    return query(window, [](Node& node) { return std::optional(positionOf(node)); });
}

Rect windowRect(Window window) {
    const Position position = queryPosition(window).value_or(Position{});
    return {0, 0, position.width, position.height};
}

Size screenSize() {
    const Rect screen = windowRect(kDesktop);
    return {screen.width(), screen.height()};
}

Point mapPoint(const Node& from, const Node& to, Point point) {
    // Goes by way of the origin both share. Point (5, 5) in a window at (100, 50) is (15, 35) in
    // one at (90, 20).
    const Point source = originOf(from), target = originOf(to);
    return {limited(int64_t{point.x} + source.x - target.x), limited(int64_t{point.y} + source.y - target.y)};
}

Point mapPoint(Window from, Window to, Point point) {
    Guard guard;
    const Node *source = findNode(from), *target = findNode(to);
    return source && target ? mapPoint(*source, *target, point) : point;
}

Node* nodeUnder(Point onDesktop, Window over) {
    const Point point = turnedOver(desktop(), onDesktop);
    Node* found = nullptr;
    // Runs from bottom to top, so the last window that qualifies wins.
    for (Node* topLevel : desktop().children) {
        if (!topLevel->shown || !contains(topLevel->boxInParent(), point)) continue;
        const FrameState* frame = topLevel->frame();
        // A pop-up, a top-level window without frame state, keeps the point even against a frame
        // stacked above it.
        const bool belowPopUp = frame && found && !found->frame();
        // When the desktop has said which frame the pointer is over, other frames do not count,
        // whatever their stacking here. Pop-ups still do.
        const bool coveredOnDesktop = frame && (frame->minimized || (over && over != topLevel->handle));
        if (!belowPopUp && !coveredOnDesktop) found = topLevel;
    }
    return found ? deepestAt(*found, {point.x - found->corner.x, point.y - found->corner.y}) : &desktop();
}

Window windowFromPoint(Window window, Point point) {
    return query(window, [&](Node& node) {
        // `pointerOver` belongs to the last known pointer position, so it is used for that very
        // point only.
        if (window == kDesktop)
            return nodeUnder(point, point == input().pointer ? input().pointerOver : Window{})->handle;
        const bool inside = Rect{0, 0, node.size.width, node.size.height}.contains(point);
        return inside ? deepestAt(node, turnedOver(node, point))->handle : Window{};
    });
}

}  // namespace wisp
