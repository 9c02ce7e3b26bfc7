// The pixels of a top-level window, and a window's view of them.
#pragma once

#include <memory>
#include <vector>

#include "graphics/area.h"

namespace wisp {

struct Surface {
    Size size;
    std::vector<Color> pixels;
    Area damage;         // changed since the display last looked
    int openPaints = 0;  // the display does not look while a window is half painted

    Color* row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(size.width); }
    Box box() const { return {0, 0, size.width, size.height}; }

    // Keeps the pixels at the top left.
    void resize(Size newSize);
    // Moves the pixels that lie (dx, dy) before `target` into it.
    void shift(const Area& target, int32_t dx, int32_t dy);
    void markChanged(const Box& changed);
};

// All in the coordinates of the surface.
struct Viewport {
    std::shared_ptr<Surface> surface;  // null while the window does not show
    Box box{};
    Area extent;   // what shows of the window and its descendants
    Area visible;  // the same without its children
};

// The manager provides these three. Null when there is no such window.
const Viewport* viewportOf(Window window);
// The same, but for `visible`, which it leaves as it is.
const Viewport* placementOf(Window window);
// What shows of the window itself of an area of the surface. It costs only what lies over the area.
Area visiblePart(Window window, const Area& area);

}  // namespace wisp
