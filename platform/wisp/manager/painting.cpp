// What shows of each window, what of that needs painting, and scrolling.
//
// Every visible pixel either holds what its window last drew there, or is in that window's invalid area.
#include <ranges>

#include "graphics/space.h"
#include "manager/queue.h"
#include "manager/tree.h"

namespace wisp {
namespace {

Box boxInSurface(const Node& node, const Box& parent) {
    const int32_t x = limited(int64_t{parent.x1} + node.corner.x), y = limited(int64_t{parent.y1} + node.corner.y);
    return {x, y, x + node.size.width, y + node.size.height};
}

// Within `area`, in the coordinates of the parent of the windows at `parentBox`.
Box inParent(const Area& area, const Box& parentBox) {
    const Box bounds = area.bounds();
    return {bounds.x1 - parentBox.x1, bounds.y1 - parentBox.y1, bounds.x2 - parentBox.x1, bounds.y2 - parentBox.y1};
}

// Cuts out the children of `parent` that lie above `child`; with a null one, all of them. Only those over the area are
// looked at, and only until nothing is left, so a window costs the same however many siblings it has.
void cutOut(Area& area, const Node& parent, const Box& parentBox, const Node* child) {
    if (area.empty()) return;
    parent.childIndex.visitOver(inParent(area, parentBox), parent.children, [&](const Node* above) {
        if (child && above->stacking <= child->stacking) return false;
        ++tree().layoutWork;
        if (above->shown) area -= boxInSurface(*above, parentBox);
        return !area.empty();
    });
}

// The latest change that the window's box, surface and extent depend on: its own geometry and its siblings' are
// changes of its parent's children, and so on up to its root.
uint64_t lastPlacementChange(const Node& node) {
    uint64_t latest = tree().layoutVersion;
    for (const Node* above = &node; above->parent; above = above->parent)
        latest = std::max(latest, above->parent->childrenChanged);
    return latest;
}

void place(Node& node) {
    Viewport& viewport = node.viewport;
    viewport = {.box = {0, 0, node.size.width, node.size.height}};
    if (node.top && node.shown) {
        viewport.surface = node.top->surface;
        viewport.extent = viewport.box;
    } else if (!node.top && node.parent) {
        const Viewport& parent = placementOf(*node.parent);
        viewport.box = boxInSurface(node, parent.box);
        if (!node.shown) return;
        viewport.surface = parent.surface;
        viewport.extent = parent.extent & viewport.box;
        cutOut(viewport.extent, *node.parent, parent.box, &node);
    }
}

// What shows of the window itself of an area of its surface. Only the children over the area are looked at.
Area visiblePart(Node& node, const Area& area) {
    const Viewport& viewport = placementOf(node);
    Area part = area & viewport.extent;
    cutOut(part, node, viewport.box, nullptr);
    return part;
}

// In the coordinates of the surface.
Area invalidArea(Node& node) {
    const Viewport& viewport = placementOf(node);
    return visiblePart(node, node.invalid.moved(viewport.box.x1, viewport.box.y1));
}

// `area` is in the surface and shows of the window itself.
void markInvalid(Node& node, const Box& box, const Area& area) {
    if (area.empty()) return;
    node.invalid |= area.moved(-box.x1, -box.y1);
    node.paintDue = true;
    node.queue->due.insert(node.handle.value);
    node.queue->mayPaint = true;
    wake(*node.queue);
}

void addInvalid(Node& node, const Area& area) { markInvalid(node, placementOf(node).box, visiblePart(node, area)); }

// `area` is in the surface, and within what shows of the window and its descendants at `box`. Each child takes what
// is left of it when those above have taken theirs, so the children below a covered area are never visited.
void exposeWithin(Node& node, const Box& box, Area area) {
    if (area.empty()) return;
    node.childIndex.visitOver(inParent(area, box), node.children, [&](Node* child) {
        ++tree().layoutWork;
        if (!child->shown) return true;
        const Box childBox = boxInSurface(*child, box);
        if (const Area part = area & childBox; !part.empty()) exposeWithin(*child, childBox, part);
        area -= childBox;
        return !area.empty();
    });
    markInvalid(node, box, area);
}

std::unique_ptr<SpaceState> newSpace(const Node& node) {
    const auto font = chooseFont(fontParam(node, Inherit::kFromOwners).value_or(kDefaultFont));
    return std::make_unique<SpaceState>(SpaceState{.window = node.handle, .font = *font});
}

// Here dy runs downward.
void moveChildren(Node& node, int32_t dx, int32_t dy) {
    for (Node* child : node.children) {
        node.childIndex.remove(*child);
        child->corner = {limited(child->corner.x + dx), limited(child->corner.y + dy)};
        node.childIndex.add(*child);
    }
    childrenChanged(node);
    for (Node* child : node.children) expose(*child, placementOf(*child).extent);
}

// Answers what is left to repaint. Here dy runs downward.
Area scrollPixels(Node& node, int32_t dx, int32_t dy, const ScrollOptions& options) {
    const Box box = viewportOf(node).box;
    const Area source = options.area ? boxOf(*options.area, box) : box;
    const Area visibleBefore = viewportOf(node).visible;
    const Area intact = (source & visibleBefore) - invalidArea(node);
    if (options.children == Children::kInclude) moveChildren(node, dx, dy);

    const Viewport& viewport = viewportOf(node);
    const Area changeable = viewport.visible & (options.clip ? boxOf(*options.clip, box) : box);
    const Area copied = intact.moved(dx, dy) & changeable;
    if (!copied.empty()) viewport.surface->shift(copied, dx, dy);
    return (((source | source.moved(dx, dy)) & changeable) | (viewport.visible - visibleBefore)) - copied;
}

void announceMove(Window window) {
    auto position = queryPosition(window);
    if (!position) return;
    position->flags |= kMove;
    sendMessage(window, msg::kPositionChanged, Param::of<const Position*>(&*position));
}

}  // namespace

const Viewport& placementOf(Node& node) {
    if (node.placedAt < lastPlacementChange(node)) {
        place(node);
        node.placedAt = tree().clock;
        node.visibleAt = 0;
    }
    return node.viewport;
}

const Viewport& viewportOf(Node& node) {
    placementOf(node);
    Viewport& viewport = node.viewport;
    if (node.visibleAt < std::max(node.placedAt, node.childrenChanged)) {
        viewport.visible = viewport.extent;
        cutOut(viewport.visible, node, viewport.box, nullptr);
        node.visibleAt = tree().clock;
    }
    return viewport;
}

const Viewport* viewportOf(Window window) {
    Node* node = findNode(window);
    return node ? &viewportOf(*node) : nullptr;
}

const Viewport* placementOf(Window window) {
    Node* node = findNode(window);
    return node ? &placementOf(*node) : nullptr;
}

Area visiblePart(Window window, const Area& area) {
    Node* node = findNode(window);
    return node ? visiblePart(*node, area) : Area();
}

void childrenChanged(Node& node) { node.childrenChanged = tree().tick(); }

void expose(Node& node, const Area& area) {
    const Viewport& viewport = placementOf(node);
    if (!area.empty()) exposeWithin(node, viewport.box, area & viewport.extent);
}

void invalidateAll(Node& node) { markInvalid(node, viewportOf(node).box, viewportOf(node).visible); }

Node* takePaint(ThreadQueue& queue) {
    while (!queue.due.empty()) {
        Node* node = findNode({queue.due.extract(queue.due.begin()).value()});
        // A hidden window is exposed again when it shows.
        if (node && std::exchange(node->paintDue, false) && isShowing(*node) && !invalidArea(*node).empty())
            return node;
    }
    return nullptr;
}

void forgetPaint(Node& node) {
    if (node.queue) node.queue->due.erase(node.handle.value);
}

Space getSpace(Window window) {
    return query(window, [](Node& node) { return spaces().add(newSpace(node)); });
}

Space beginPaint(Window window, Rect& area) {
    area = {};
    return query(window, [&](Node& node) {
        const Viewport& viewport = placementOf(node);
        const Area invalid = invalidArea(node);
        if (!invalid.empty()) area = rectOf(invalid.bounds(), viewport.box);
        node.invalid = Area();
        node.paintDue = false;

        auto space = newSpace(node);
        space->beingPainted = invalid.moved(-viewport.box.x1, -viewport.box.y1);
        space->heldSurface = viewport.surface;
        if (viewport.surface) ++viewport.surface->openPaints;
        return spaces().add(std::move(space));
    });
}

bool endPaint(Space space) { return releaseSpace(space); }

bool invalidate(Window window, std::optional<Rect> area, Children children) {
    return change(window, [&](Node& node) {
        const Box box = area ? boxOf(*area, viewportOf(node).box) : viewportOf(node).box;
        (children == Children::kInclude ? expose : addInvalid)(node, box);
    });
}

bool scrollWindow(Window window, int32_t dx, int32_t dy, const ScrollOptions& options) {
    const bool moves = dx != 0 || dy != 0;
    {
        Guard guard;
        Node* node = findCreated(window);
        Area* update = regions().find(options.update);
        if (!node || (options.update && !update)) return false;
        const Area stale = moves ? scrollPixels(*node, limited(dx), -limited(dy), options) : Area();
        if (update) {
            *update = stale.moved(-viewportOf(*node).box.x1, -viewportOf(*node).box.y2);
        } else {
            addInvalid(*node, stale);
        }
    }
    if (moves && options.children == Children::kInclude) std::ranges::for_each(childrenOf(window), announceMove);
    return true;
}

}  // namespace wisp
