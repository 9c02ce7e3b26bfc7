// Sets of pixels. Inside Wisp y runs downward, as rows lie in memory; only the public interface turns it over.
#pragma once

#include <pixman.h>

#include <algorithm>
#include <span>

#include "wisp/types.h"

namespace wisp {

// x1 and y1 are inside, x2 and y2 outside.
using Box = pixman_box32_t;

// Far beyond any surface, yet small enough that sums of a few coordinates cannot overflow.
constexpr int32_t kCoordinateLimit = 1 << 27;

inline int32_t limited(int64_t coordinate) {
    return static_cast<int32_t>(std::clamp<int64_t>(coordinate, -kCoordinateLimit, kCoordinateLimit));
}

inline bool isEmpty(const Box& box) { return box.x2 <= box.x1 || box.y2 <= box.y1; }

inline bool contains(const Box& box, Point p) { return p.x >= box.x1 && p.x < box.x2 && p.y >= box.y1 && p.y < box.y2; }

inline Box intersection(const Box& a, const Box& b) {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

// Where a rectangle lies, when its coordinates count from the bottom-left corner of `within`.
inline Box boxOf(Rect rect, const Box& within) {
    return {within.x1 + limited(rect.left), within.y2 - limited(rect.top), within.x1 + limited(rect.right),
            within.y2 - limited(rect.bottom)};
}

inline Rect rectOf(const Box& box, const Box& within) {
    return {box.x1 - within.x1, within.y2 - box.y2, box.x2 - within.x1, within.y2 - box.y1};
}

class Area {
  public:
    Area() { pixman_region32_init(&region_); }
    Area(const Box& box) : Area() {
        if (!isEmpty(box)) pixman_region32_init_with_extents(&region_, &box);
    }
    Area(const Area& other) : Area() { *this = other; }
    ~Area() { pixman_region32_fini(&region_); }

    Area& operator=(const Area& other) { return apply(pixman_region32_copy(&region_, &other.region_)); }
    Area& operator|=(const Area& other) { return apply(pixman_region32_union(&region_, &region_, &other.region_)); }
    Area& operator&=(const Area& other) { return apply(pixman_region32_intersect(&region_, &region_, &other.region_)); }
    Area& operator-=(const Area& other) { return apply(pixman_region32_subtract(&region_, &region_, &other.region_)); }

    friend Area operator|(Area a, const Area& b) { return a |= b; }
    friend Area operator&(Area a, const Area& b) { return a &= b; }
    friend Area operator-(Area a, const Area& b) { return a -= b; }

    Area moved(int32_t dx, int32_t dy) const {
        Area result = *this;
        pixman_region32_translate(&result.region_, dx, dy);
        return result;
    }

    bool empty() const { return !pixman_region32_not_empty(&region_); }
    Box bounds() const { return *pixman_region32_extents(&region_); }

    // From top to bottom, and from left to right within a band.
    std::span<const Box> boxes() const {
        int count = 0;
        const Box* first = pixman_region32_rectangles(&region_, &count);
        return {first, static_cast<size_t>(count)};
    }

  private:
    // An operation that runs out of memory leaves a region that pixman refuses from then on; an empty one still works.
    Area& apply(bool succeeded) {
        if (!succeeded) pixman_region32_clear(&region_);
        return *this;
    }

    pixman_region32_t region_;
};

}  // namespace wisp
