// The controls lay themselves out from the top left, as text reads; Canvas and Control convert at the edges.
#pragma once

#include <algorithm>
#include <cstdint>

namespace wisp {

// No window or text counts as larger than this, which keeps sums of coordinates far from overflow.
constexpr int32_t kMaxExtent = 1 << 28;

struct Spot {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const Spot&) const = default;
};

struct Box {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    int32_t right() const { return x + width; }
    int32_t bottom() const { return y + height; }
    bool contains(Spot spot) const { return spot.x >= x && spot.x < right() && spot.y >= y && spot.y < bottom(); }

    Box inset(int32_t dx, int32_t dy) const {
        return {x + dx, y + dy, std::max(width - 2 * dx, 0), std::max(height - 2 * dy, 0)};
    }
    Box centred(int32_t innerWidth, int32_t innerHeight) const {
        return {x + (width - innerWidth) / 2, y + (height - innerHeight) / 2, innerWidth, innerHeight};
    }

    // Each takes a strip off one side of this box, and answers the strip.
    Box cutLeft(int32_t amount) {
        Box strip{x, y, std::min(amount, width), height};
        x += strip.width;
        width -= strip.width;
        return strip;
    }
    Box cutRight(int32_t amount) {
        amount = std::min(amount, width);
        width -= amount;
        return {right(), y, amount, height};
    }
    Box cutTop(int32_t amount) {
        Box strip{x, y, width, std::min(amount, height)};
        y += strip.height;
        height -= strip.height;
        return strip;
    }
    Box cutBottom(int32_t amount) {
        amount = std::min(amount, height);
        height -= amount;
        return {x, bottom(), width, amount};
    }
};

}  // namespace wisp
