// Java's bitmaps, and reading an image back into one.
#include "awt_bitmap.h"

#include <algorithm>

#include "awt_graphics_dumps.h"
#include "awt_image.h"
#include "awt_operation.h"
#include "awt_ranges.h"

namespace awt {
namespace {

void copyColors(const wisp::Bits& bits, const JavaBitmap& bitmap) {
    // Only the entries that the Java bitmap has in use are written, so the loop cannot run past
    // its colour arrays.
    for (size_t i = 0; i < bitmap.red.size(); ++i) bitmap.setColor(i, bits.palette[i]);
    for (int32_t y = 0; y < bitmap.size.height; ++y) {
        // Row 0 of the image is its bottom row and goes to the last row of the raster. The source
        // advances by its stride, which may be longer than the width that is copied.
        std::copy_n(bits.rows.begin() + bits.stride() * y, bitmap.size.width, bitmap.rowFromBottom(y).begin());
    }
}

// Gives all transparent pixels the index of the first of them, and answers it.
std::optional<uint8_t> applyMask(const wisp::Bits& mask, const JavaBitmap& bitmap) {
    std::optional<uint8_t> transparent;
    // Starts at the top row, so the first transparent pixel is the first in the raster's own
    // order.
    for (int32_t y = bitmap.size.height - 1; y >= 0; --y) {
        const std::span<int8_t> row = bitmap.rowFromBottom(y);
        for (int32_t x = 0; x < bitmap.size.width; ++x) {
            // A set bit marks an opaque pixel, which stays as it is. Pixel 10 is bit 0x20 of byte
            // 1 in its row.
            if (mask.rows[mask.stride() * y + x / 8] & maskBit(x)) continue;
            // The raster's bytes are signed: index 200 lies there as -56, and becomes 200 again in
            // the unsigned optional.
            transparent = transparent.value_or(row[x]);
            row[x] = static_cast<int8_t>(*transparent);
        }
    }
    return transparent;
}

}  // namespace

std::optional<JavaBitmap> JavaBitmap::of(const Hawt_DIBitmap* hbmp) {
    // A copy, so that another thread cannot change a size once it has been checked.
    const Classawt_DIBitmap fields = *unhand(hbmp);
    const auto red = allOf(fields.red.get()), green = allOf(fields.green.get()), blue = allOf(fields.blue.get());
    const auto raster = allOf(fields.raster.get());
    const auto colors = static_cast<size_t>(std::max(fields.num_colors, 0));
    // The product is taken in 64 bits, since 65536 by 65536 would wrap to 0 in 32 bits and pass.
    // The signs are tested apart, because two negative sizes have a positive product.
    if (colors > std::min({size_t{kPaletteSize}, red.size(), green.size(), blue.size()}) || fields.width < 0 ||
        fields.height < 0 || int64_t{fields.width} * fields.height > std::ssize(raster)) {
        reportOutOfBounds();
        return std::nullopt;
    }
    return JavaBitmap{{fields.width, fields.height},
                      red.first(colors),
                      green.first(colors),
                      blue.first(colors),
                      raster,
                      fields.trans_index};
}

wisp::Color JavaBitmap::color(size_t index) const {
    // Each byte loses its sign before the shift, or a red of -1 would set the bits above the
    // colour too. Red -1, green 0 and blue 16 give 0xFF0010.
    return static_cast<uint8_t>(red[index]) << 16 | static_cast<uint8_t>(green[index]) << 8 |
           static_cast<uint8_t>(blue[index]);
}

void JavaBitmap::setColor(size_t index, wisp::Color color) const {
    red[index] = static_cast<int8_t>(color >> 16);
    green[index] = static_cast<int8_t>(color >> 8);
    blue[index] = static_cast<int8_t>(color);
}

std::span<int8_t> JavaBitmap::rowFromBottom(int32_t y) const {
    return raster.subspan(static_cast<size_t>(size.height - 1 - y) * size.width, size.width);
}

// A bitmap that is smaller than the image gets its bottom-left part.
void awt_WServer_bitmapRetrieve(Hawt_WServer* hawt, Hawt_Image* himg, Hawt_DIBitmap* hbmp) {
    Operation operation(__func__, hawt, himg, hbmp);
    const auto image = operation.record<ImageData>(himg, hbmp);
    const auto bitmap = image ? JavaBitmap::of(hbmp) : std::nullopt;
    if (!bitmap) return;
    if (bitmap->size.width > image->width || bitmap->size.height > image->height) return reportOutOfBounds();

    const auto colors = check(wisp::readBits(image->hBitmapPS));
    // A mask that cannot be read does not stop the copy; the bitmap then counts as having no
    // transparent pixel.
    const auto mask = image->hMaskPS ? check(wisp::readBits(image->hMaskPS)) : std::nullopt;
    if (!colors) return;
    copyColors(*colors, *bitmap);
    const auto transparent = mask ? applyMask(*mask, *bitmap) : std::nullopt;
    unhand(hbmp)->num_colors = kPaletteSize;
    // 256 is one past the highest index that a pixel can hold, so it stands for no transparency.
    unhand(hbmp)->trans_index = transparent ? *transparent : kPaletteSize;
    DumpDIBitmap(*unhand(hbmp));
}

}  // namespace awt
