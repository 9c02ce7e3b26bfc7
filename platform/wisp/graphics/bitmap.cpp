// Bitmaps, and block transfers from them to windows.
#include <new>

#include "graphics/space.h"

namespace wisp {

// One byte to a pixel at either depth, rows from the bottom up.
struct Pixmap {
    Size size;
    int32_t bitsPerPixel;
    std::array<Color, 256> palette;
    std::vector<uint8_t> pixels;

    uint8_t* row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(size.width); }
};

namespace {

constexpr int64_t kMostPixels = int64_t{1} << 28;
constexpr uint8_t kFirstBit = 0x80;

using Bitmaps = HandleTable<Bitmap, std::shared_ptr<Pixmap>>;

Pixmap* pixmapOf(Space space) {
    const SpaceState* state = spaces().find(space);
    return state ? state->pixmap.get() : nullptr;
}

// The threshold is 382: 0x808080 sums to 384 and is light, 0x7F7F7F to 381 and is dark.
bool isLight(Color color) { return (color >> 16 & 0xFF) + (color >> 8 & 0xFF) + (color & 0xFF) > 3 * 255 / 2; }

// What a pixel of the bits becomes in a bitmap of their depth.
uint8_t pixelAt(const Bits& bits, const uint8_t* row, int32_t x) {
    if (bits.bitsPerPixel == 8) return row[x];
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 with 0x80 >> 2 = 0x20. The bit
    // picks a palette colour, and the answer is whether that is light, so a palette with white
    // first turns a 0 bit into a 1.
    return isLight(bits.palette[(row[x / 8] & kFirstBit >> x % 8) != 0]);
}

// A rectangle that passes the first tests proves a width of at least 1, so the division by the
// stride comes last. It checks that `rows` really holds as many rows as the size claims.
bool liesInside(Rect rect, const Bits& bits) {
    return !rect.empty() && rect.left >= 0 && rect.bottom >= 0 && rect.right <= bits.size.width &&
           rect.top <= bits.size.height && bits.rows.size() / bits.stride() >= static_cast<size_t>(bits.size.height);
}

// The source pixel under the centre of target pixel `at`. Both lengths may come near 2^32, and so their product past
// 64 bits.
int32_t sample(int32_t at, int32_t targetStart, int32_t targetEnd, int32_t sourceStart, int32_t sourceLength) {
    using Wide = unsigned __int128;
    // Doubling keeps the half pixel in integers. Two source pixels over four target ones give
    // 1*2/8 = 0, 3*2/8 = 0, 5*2/8 = 1 and 7*2/8 = 1. `at` must lie within the target, which keeps
    // the quotient below sourceLength.
    const auto centre = static_cast<Wide>(2 * (int64_t{at} - targetStart) + 1);
    const auto span = static_cast<Wide>(2 * (int64_t{targetEnd} - targetStart));
    return sourceStart + static_cast<int32_t>(centre * static_cast<Wide>(sourceLength) / span);
}

Color combine(Color source, Color target, RasterOp operation) {
    switch (operation) {
        case RasterOp::kAnd: return source & target;
        case RasterOp::kOr: return source | target;
        case RasterOp::kCopy: break;
    }
    return source;
}

}  // namespace

Bitmap createBitmap(Size size, int32_t bitsPerPixel) try {
    const int64_t count = int64_t{size.width} * size.height;
    // The count has 64 bits, so 65536 by 65536 gives 2^32 and is refused instead of wrapping to 0.
    // The signs are tested apart, as two negative sides have a positive product.
    if (size.width < 0 || size.height < 0 || count > kMostPixels || (bitsPerPixel != 1 && bitsPerPixel != 8)) return {};
    // Made before the lock is taken, so that clearing up to 2^28 bytes holds nobody up. Every
    // pixel starts as 0, which is black.
    auto pixmap = std::make_shared<Pixmap>(
        Pixmap{size, bitsPerPixel, {kBlack, kWhite}, std::vector<uint8_t>(static_cast<size_t>(count))});
    Guard guard;
    return immortal<Bitmaps>().add(std::make_unique<std::shared_ptr<Pixmap>>(std::move(pixmap)));
} catch (const std::bad_alloc&) {
    return {};
}

// Memory spaces made from the bitmap share its pixmap, so they go on working after this, and the
// pixels last until the last owner is gone.
bool deleteBitmap(Bitmap bitmap) {
    Guard guard;
    return immortal<Bitmaps>().remove(bitmap);
}

Space createMemorySpace(Bitmap bitmap) {
    Guard guard;
    const auto* pixmap = immortal<Bitmaps>().find(bitmap);
    return pixmap ? spaces().add(std::make_unique<SpaceState>(SpaceState{.pixmap = *pixmap})) : Space{};
}

bool drawBits(Space space, const Bits& bits, Rect source, Rect target) try {
    Guard guard;
    Pixmap* pixmap = pixmapOf(space);
    if (!pixmap || bits.bitsPerPixel != pixmap->bitsPerPixel || !liesInside(source, bits)) return false;
    // The palette belongs to the whole bitmap, so pixels drawn earlier change colour too, even
    // when this target lies outside the bitmap.
    if (bits.bitsPerPixel == 8)
        std::ranges::transform(bits.palette, pixmap->palette.begin(), [](Color c) { return c & kWhite; });

    // Only the part of the target that the bitmap holds costs anything, however large the target.
    const int32_t left = std::max(target.left, 0), right = std::min(target.right, pixmap->size.width);
    const int32_t bottom = std::max(target.bottom, 0), top = std::min(target.top, pixmap->size.height);
    if (left >= right || bottom >= top) return true;

    std::vector<int32_t> columns(static_cast<size_t>(right - left));
    // Samples against the full target, not the clipped one, so that clipping does not change the
    // scale.
    for (int32_t x = left; x < right; ++x)
        columns[static_cast<size_t>(x - left)] = sample(x, target.left, target.right, source.left, source.width());
    for (int32_t y = bottom; y < top; ++y) {
        const auto sourceRow =
            static_cast<size_t>(sample(y, target.bottom, target.top, source.bottom, source.height()));
        const uint8_t* row = &bits.rows[sourceRow * bits.stride()];
        std::ranges::transform(columns, pixmap->row(y) + left, [&](int32_t x) { return pixelAt(bits, row, x); });
    }
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

std::optional<Bits> readBits(Space space) try {
    Guard guard;
    Pixmap* pixmap = pixmapOf(space);
    if (!pixmap) return std::nullopt;
    Bits bits{pixmap->size, pixmap->bitsPerPixel, pixmap->palette};
    // This fills with zeros, so at depth 1 only the set pixels need a write below.
    bits.rows.resize(bits.stride() * static_cast<size_t>(bits.size.height));
    for (int32_t y = 0; y < bits.size.height; ++y) {
        const uint8_t* from = pixmap->row(y);
        uint8_t* to = bits.rows.data() + static_cast<size_t>(y) * bits.stride();
        for (int32_t x = 0; x < bits.size.width; ++x) {
            if (bits.bitsPerPixel == 8) {
                to[x] = from[x];
            } else if (from[x] != 0) {
                to[x / 8] |= kFirstBit >> x % 8;
            }
        }
    }
    return bits;
} catch (const std::bad_alloc&) {
    return std::nullopt;
}

bool blit(Space target, Rect area, Space source, Point from, RasterOp operation) {
    Guard guard;
    const auto canvas = canvasOf(target);
    Pixmap* pixmap = pixmapOf(source);
    if (!canvas || !pixmap) return false;
    // At depth 1, a 0 takes the target's background and a 1 its foreground; the bitmap's own black
    // and white are not used.
    const Color monochrome[] = {canvas->space->background, canvas->space->foreground};
    const Color* palette = pixmap->bitsPerPixel == 1 ? monochrome : pixmap->palette.data();

    const Box wanted = boxOf(area, canvas->window);
    // Where the bitmap's column 0 and the edge below its row 0 fall on the canvas. With wanted.y2
    // = 100 and from.y = 10, bottom is 110, and the lowest wanted row, y = 99, reads bitmap row
    // 110 - 1 - 99 = 10.
    const int32_t left = wanted.x1 - limited(from.x), bottom = wanted.y2 + limited(from.y);
    // Nothing is stretched: where the area reaches past the bitmap, the target keeps its pixels.
    const Box box =
        intersection(wanted, {left, bottom - limited(pixmap->size.height), left + limited(pixmap->size.width), bottom});
    canvas->paint(box, [&](Color* row, int32_t y, int32_t x1, int32_t x2) {
        const uint8_t* pixel = pixmap->row(bottom - 1 - y) + (x1 - left);
        for (int32_t x = x1; x < x2; ++x) row[x] = combine(palette[*pixel++], row[x], operation);
    });
    canvas->markChanged(box);
    return true;
}

}  // namespace wisp
