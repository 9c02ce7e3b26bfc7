// The display thread's view of the manager.
#include "display/scene.h"

#include "manager/input.h"
#include "manager/tree.h"

namespace wisp {
namespace {

// Gives the display thread copies of the manager's state, and takes its reports back.
// `currentScene` describes the shown top-level windows under one lock, and the other functions
// reach a window by its handle through `query` or `change`. Damage gathers on a window's surface
// until `copyChanges` moves those pixels to the desktop's buffer. The desktop shows only the
// interior of a window, so places are converted between the two here.
SceneWindow describe(const Node& node) {
    const Box interior = interiorOf(node);
    const auto [x, y] = node.corner;
    // The owner may be a window inside another, and the desktop knows only top-level ones.
    const Node* owner = topLevelOf(findNode(node.owner));
    return {node.handle,
            owner ? owner->handle : Window{},
            node.frame() ? std::optional(node.frame()->style) : std::nullopt,
            node.text,
            {x + interior.x1, y + interior.y1, x + interior.x2, y + interior.y2},
            node.top->placements,
            node.top->raises};
}

}  // namespace

Scene currentScene() {
    Guard guard;
    Scene scene{.shape = input().shape, .alarms = input().alarms};
    for (const Node* node : desktop().children) {
        // A window with an empty interior is left out, so the desktop drops its native window as
        // if it were hidden.
        if (node->shown && !isEmpty(interiorOf(*node))) scene.windows.push_back(describe(*node));
    }
    return scene;
}

IconCopy iconOf(Window frame) {
    return query(frame, [](Node& node) {
        return node.frame() ? IconCopy{node.frame()->iconSize, node.frame()->iconPixels} : IconCopy{};
    });
}

void markAllChanged(Window topLevel) {
    change(topLevel, [](Node& node) { node.top->surface->damage = node.top->surface->box(); });
}

std::vector<Box> copyChanges(Window topLevel, const PixelBuffer& buffer) {
    std::vector<Box> copied;
    change(topLevel, [&](Node& node) {
        Surface& surface = *node.top->surface;
        // While painting is under way the damage stays, and a later call copies the finished
        // picture.
        if (surface.openPaints > 0) return;
        const Box interior = interiorOf(node);
        // With an interior that begins at (4, 24), damage at (10, 30) lands at (6, 6) in the
        // buffer.
        Area changed = (surface.damage & surface.box() & interior).moved(-interior.x1, -interior.y1);
        // The buffer may be smaller than the interior during a resize, and nothing may be written
        // past its edge.
        changed &= Box{0, 0, buffer.size.width, buffer.size.height};
        surface.damage = Area();
        for (const Box& box : changed.boxes()) {
            for (int32_t y = box.y1; y < box.y2; ++y) {
                auto* row = reinterpret_cast<Color*>(buffer.bytes + static_cast<size_t>(y) * buffer.pitch);
                std::copy_n(surface.row(interior.y1 + y) + interior.x1 + box.x1, box.x2 - box.x1, row + box.x1);
            }
            copied.push_back(box);
        }
    });
    return copied;
}

void reportPlacement(Window frame, uint32_t placements, const Box& interior) {
    change(frame, [&](Node& node) {
        // The program has placed the window since, and its wish wins over the older report.
        if (node.top->placements != placements) return;
        const Box inset = interiorOf(node);
        const Box outer{interior.x1 - inset.x1, interior.y1 - inset.y1, interior.x2 + kFrameBorder,
                        interior.y2 + kFrameBorder};
        addInput(placementEvent(frame, rectOf(outer, desktop().boxInParent())));
    });
}

Point desktopPoint(Window topLevel, Point point) {
    return query(topLevel, [&](Node& node) {
        const Box interior = interiorOf(node);
        // Points of a node count y from the bottom: at height 300, with the interior at 24, a
        // point 10 down gives 265.
        return mapPoint(node, desktop(), {interior.x1 + point.x, node.size.height - 1 - interior.y1 - point.y});
    });
}

}  // namespace wisp
