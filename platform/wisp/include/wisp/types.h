// The values that all of Wisp's interfaces share: handles, geometry and colours.
//
// Coordinates are pixels with the origin at the bottom left and y upward. A call that fails answers false, a null
// handle or no value; a null or stale handle is such a failure, never a fault.
#pragma once

#include <cstdint>

namespace wisp {

// Handles are not reused, so one that outlives its object names nothing.
template <class Tag>
struct Handle {
    uint32_t value = 0;

    explicit constexpr operator bool() const { return value != 0; }
    constexpr bool operator==(const Handle&) const = default;
};

using Window = Handle<struct WindowTag>;
using Queue = Handle<struct QueueTag>;
using Space = Handle<struct SpaceTag>;  // a presentation space: a drawing target with its colours, font and clip
using Region = Handle<struct RegionTag>;
using Bitmap = Handle<struct BitmapTag>;

struct Point {
    int32_t x = 0;
    int32_t y = 0;

    constexpr bool operator==(const Point&) const = default;
};

struct Size {
    int32_t width = 0;
    int32_t height = 0;

    constexpr bool operator==(const Size&) const = default;
};

// Left and bottom are inside the rectangle, right and top outside.
struct Rect {
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t top = 0;

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return top - bottom; }
    constexpr bool empty() const { return right <= left || top <= bottom; }
    constexpr bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= bottom && p.y < top; }
    constexpr Rect inset(int32_t by) const { return {left + by, bottom + by, right - by, top - by}; }
    constexpr bool operator==(const Rect&) const = default;
};

// 0xRRGGBB; higher bits are ignored.
using Color = uint32_t;

constexpr Color kBlack = 0x000000;  // all bits 0
constexpr Color kWhite = 0xFFFFFF;  // all bits 1

}  // namespace wisp
