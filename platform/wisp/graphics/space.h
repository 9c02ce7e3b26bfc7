// What stands behind the handles of spaces and regions, and where one drawing call may put its pixels.
#pragma once

#include "graphics/font.h"
#include "graphics/lock.h"
#include "graphics/surface.h"

namespace wisp {

struct Pixmap;

struct SpaceState {
    Window window;                   // null for a memory space
    std::shared_ptr<Pixmap> pixmap;  // null for a window's space
    Color foreground = kBlack;
    Color background = kWhite;
    FontChoice font;
    // Both count from the window's top-left corner, where its pixels stay when it is resized.
    std::optional<Area> clip;
    std::optional<Area> beingPainted;
    std::shared_ptr<Surface> heldSurface;  // whose `openPaints` counts this space
};

inline HandleTable<Space, SpaceState>& spaces() { return immortal<HandleTable<Space, SpaceState>>(); }

// A region's area has the origin at (0, 0), and so negative rows where its y is positive.
inline HandleTable<Region, Area>& regions() { return immortal<HandleTable<Region, Area>>(); }

// In the coordinates of the surface.
struct Canvas {
    const SpaceState* space;
    Surface* surface;  // may be null when `clip` is empty
    Box window;
    Area clip;

    // Calls `paintRow(pixels of the row, y, x1, x2)` for all of `box` that may be drawn on.
    template <class PaintRow>
    void paint(const Box& box, PaintRow paintRow) const {
        for (const Box& allowed : clip.boxes()) {
            const Box part = intersection(box, allowed);
            if (isEmpty(part)) continue;
            for (int32_t y = part.y1; y < part.y2; ++y) paintRow(surface->row(y), y, part.x1, part.x2);
        }
    }

    void fill(const Box& box, Color color) const;
    void markChanged(const Box& box) const;
};

// No value unless the space is that of a window which still exists.
std::optional<Canvas> canvasOf(Space space);

}  // namespace wisp
