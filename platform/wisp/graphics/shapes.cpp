// Lines and boxes.
#include <cmath>

#include "graphics/space.h"

namespace wisp {
namespace {

// The box that has both points as corner pixels.
Box boxBetween(Point a, Point b, const Box& window) {
    const auto [left, right] = std::minmax({limited(a.x), limited(b.x)});
    const auto [bottom, top] = std::minmax({limited(a.y), limited(b.y)});
    return boxOf({left, bottom, right + 1, top + 1}, window);
}

// A pixel of a line, by the axis along which the line is longer and the other one.
struct Step {
    int64_t along;
    int64_t across;
};

// Visits only the steps from `first` up to `last`, so a line's cost does not depend on how far away its ends lie.
template <class Plot>
void trace(Step from, Step to, int32_t first, int32_t last, Plot plot) {
    if (from.along > to.along) std::swap(from, to);
    const auto length = static_cast<double>(std::max<int64_t>(to.along - from.along, 1));
    const auto rise = static_cast<double>(to.across - from.across);
    for (int64_t along = std::max<int64_t>(from.along, first); along <= to.along && along < last; ++along) {
        const double offset = std::floor(static_cast<double>(along - from.along) * rise / length + 0.5);
        plot(static_cast<int32_t>(along), limited(from.across + static_cast<int64_t>(offset)));
    }
}

}  // namespace

bool drawLine(Space space, Point from, Point to) {
    Guard guard;
    const auto canvas = canvasOf(space);
    if (!canvas) return false;
    const int64_t x1 = int64_t{canvas->window.x1} + from.x, y1 = int64_t{canvas->window.y2} - 1 - from.y;
    const int64_t x2 = int64_t{canvas->window.x1} + to.x, y2 = int64_t{canvas->window.y2} - 1 - to.y;

    for (const Box& allowed : canvas->clip.boxes()) {
        auto plot = [&](int32_t x, int32_t y) {
            if (contains(allowed, {x, y})) canvas->surface->row(y)[x] = canvas->space->foreground;
        };
        if (std::abs(x2 - x1) >= std::abs(y2 - y1)) {
            trace({x1, y1}, {x2, y2}, allowed.x1, allowed.x2, plot);
        } else {
            trace({y1, x1}, {y2, x2}, allowed.y1, allowed.y2, [&](int32_t y, int32_t x) { plot(x, y); });
        }
    }
    canvas->markChanged(boxBetween(from, to, canvas->window));
    return true;
}

bool drawBox(Space space, Point corner, Point opposite) {
    Guard guard;
    const auto canvas = canvasOf(space);
    if (!canvas) return false;
    const auto [x1, y1, x2, y2] = boxBetween(corner, opposite, canvas->window);
    for (const Box& edge :
         {Box{x1, y1, x2, y1 + 1}, {x1, y2 - 1, x2, y2}, {x1, y1, x1 + 1, y2}, {x2 - 1, y1, x2, y2}}) {
        canvas->fill(edge, canvas->space->foreground);
    }
    return true;
}

bool fillBox(Space space, Point corner, Point opposite) {
    Guard guard;
    const auto canvas = canvasOf(space);
    if (canvas) canvas->fill(boxBetween(corner, opposite, canvas->window), canvas->space->foreground);
    return canvas.has_value();
}

bool fillRect(Space space, Rect rect, Color color) {
    Guard guard;
    const auto canvas = canvasOf(space);
    if (canvas) canvas->fill(boxOf(rect, canvas->window), color & kWhite);
    return canvas.has_value();
}

}  // namespace wisp
