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

// Cuts out the children of `parent` that lie above `child`; with a null one, all of them.
void cutOut(Area& area, const Node& parent, const Box& parentBox, const Node* child) {
    for (const Node* above : parent.children | std::views::reverse) {
        if (above == child || area.empty()) return;
        if (above->shown) area -= boxInSurface(*above, parentBox);
    }
}

Viewport computeViewport(const Node& node) {
    Viewport viewport{.box = {0, 0, node.size.width, node.size.height}};
    if (node.top && node.shown) {
        viewport.surface = node.top->surface;
        viewport.extent = viewport.box;
    } else if (!node.top && node.parent) {
        const Viewport& parent = viewportOf(*node.parent);
        viewport.box = boxInSurface(node, parent.box);
        if (!node.shown) return viewport;
        viewport.surface = parent.surface;
        viewport.extent = parent.extent & viewport.box;
        cutOut(viewport.extent, *node.parent, parent.box, &node);
    }
    viewport.visible = viewport.extent;
    cutOut(viewport.visible, node, viewport.box, nullptr);
    return viewport;
}

// In the coordinates of the surface.
Area invalidArea(Node& node) {
    const Viewport& viewport = viewportOf(node);
    return node.invalid.moved(viewport.box.x1, viewport.box.y1) & viewport.visible;
}

void addInvalid(Node& node, const Area& area) {
    const Viewport& viewport = viewportOf(node);
    const Area added = area & viewport.visible;
    if (added.empty()) return;
    node.invalid |= added.moved(-viewport.box.x1, -viewport.box.y1);
    node.paintDue = true;
    node.queue->mayPaint = true;
    wake(*node.queue);
}

Node* takePaintWithin(Node& node, const ThreadQueue& queue) {
    if (!node.shown) return nullptr;
    if (node.queue == &queue && std::exchange(node.paintDue, false) && !invalidArea(node).empty()) return &node;
    for (Node* child : node.children) {
        if (Node* found = takePaintWithin(*child, queue)) return found;
    }
    return nullptr;
}

std::unique_ptr<SpaceState> newSpace(const Node& node) {
    const auto font = chooseFont(fontParam(node, Inherit::kFromOwners).value_or(kDefaultFont));
    return std::make_unique<SpaceState>(SpaceState{.window = node.handle, .font = *font});
}

// Here dy runs downward.
void moveChildren(Node& node, int32_t dx, int32_t dy) {
    for (Node* child : node.children) child->corner = {limited(child->corner.x + dx), limited(child->corner.y + dy)};
    ++tree().layoutVersion;
    for (Node* child : node.children) expose(*child, viewportOf(*child).extent);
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

const Viewport& viewportOf(Node& node) {
    if (node.viewportVersion != tree().layoutVersion) {
        node.viewport = computeViewport(node);
        node.viewportVersion = tree().layoutVersion;
    }
    return node.viewport;
}

const Viewport* viewportOf(Window window) {
    Node* node = findNode(window);
    return node ? &viewportOf(*node) : nullptr;
}

void expose(Node& node, const Area& area) {
    if (area.empty()) return;
    addInvalid(node, area);
    for (Node* child : node.children) {
        if (child->shown) expose(*child, area & boxInSurface(*child, viewportOf(node).box));
    }
}

void invalidateAll(Node& node) { addInvalid(node, viewportOf(node).visible); }

Node* takePaint(const ThreadQueue& queue) { return takePaintWithin(desktop(), queue); }

Space getSpace(Window window) {
    return query(window, [](Node& node) { return spaces().add(newSpace(node)); });
}

Space beginPaint(Window window, Rect& area) {
    area = {};
    return query(window, [&](Node& node) {
        const Viewport& viewport = viewportOf(node);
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
