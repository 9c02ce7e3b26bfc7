// Java's device-independent bitmaps.
#pragma once

#include <optional>
#include <span>

#include "awt_peers.h"
#include "wisp/types.h"

namespace awt {

constexpr int32_t kPaletteSize = 256;

// The bit of a pixel in its byte of a mask's row.
inline uint8_t maskBit(int32_t x) { return 0x80 >> x % 8; }

// A bitmap whose sizes have been checked against its arrays. On a thread's stack, it keeps those arrays in place.
struct JavaBitmap {
    // None after reporting that the sizes reach outside the arrays.
    static std::optional<JavaBitmap> of(const Hawt_DIBitmap* hbmp);

    wisp::Size size;
    std::span<int8_t> red, green, blue;  // the entries in use
    std::span<int8_t> raster;
    int32_t transparentIndex;

    wisp::Color color(size_t index) const;
    void setColor(size_t index, wisp::Color color) const;
    std::span<int8_t> rowFromBottom(int32_t y) const;
};

}  // namespace awt
