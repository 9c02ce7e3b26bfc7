// Makes images from Java's bitmaps, and draws them.
#include "awt_image.h"

#include <algorithm>

#include "awt_bitmap.h"
#include "awt_graphics_dumps.h"
#include "awt_operation.h"
#include "awt_ranges.h"

namespace awt {
namespace {

// Turns a Java bitmap into a memory bitmap of the requested size, and draws it. scaledImageCreate
// checks the request and has makeBitmaps fill a new ImageData: colorBits copies the palette and
// the rows, bottom row first, maskBits derives a one-bit mask from them if a colour is
// transparent, and stretchInto scales each into its own bitmap. imageCreate asks for the same with
// the whole bitmap at its own size. drawImage later combines mask and picture on a target.
wisp::Bits colorBits(const JavaBitmap& bitmap) {
    wisp::Bits bits{bitmap.size, 8};
    for (size_t i = 0; i < bitmap.red.size(); ++i) bits.palette[i] = bitmap.color(i);
    bits.rows.resize(bits.stride() * bitmap.size.height);
    for (int32_t y = 0; y < bitmap.size.height; ++y) {
        std::ranges::copy(bitmap.rowFromBottom(y), bits.rows.begin() + bits.stride() * y);
    }
    traceBytes("Wisp raster data:", std::as_bytes(std::span(bits.rows)));
    return bits;
}

wisp::Bits maskBits(const wisp::Bits& colors, uint8_t transparent) {
    wisp::Bits bits{colors.size, 1, {wisp::kWhite, wisp::kBlack}};
    // The new bytes are zero, which is the first palette entry, white, so only transparent pixels
    // need their bit set.
    bits.rows.resize(bits.stride() * bits.size.height);
    for (int32_t y = 0; y < bits.size.height; ++y) {
        for (int32_t x = 0; x < bits.size.width; ++x) {
            // Compares palette indexes, not colours: another entry of the same colour stays
            // opaque. Eight pixels share a byte, so x = 10 falls in byte 1 of its row.
            if (colors.rows[colors.stride() * y + x] == transparent) bits.rows[bits.stride() * y + x / 8] |= maskBit(x);
        }
    }
    traceBytes("Wisp mask data:", std::as_bytes(std::span(bits.rows)));
    return bits;
}

// The part of the bitmap to be shown, with its rows counted from the bottom. None after reporting that it lies outside.
std::optional<wisp::Rect> sourceRect(const Dawt_WServer_scaledImageCreate& request, wisp::Size size) {
    // The sum is formed in 64 bits, so a huge start and length cannot wrap round to below the
    // limit. An empty source can only be stretched to nothing: length 0 to 5 is refused, 0 to 0
    // accepted.
    const auto fits = [](int64_t start, int32_t length, int32_t limit, int32_t stretchedTo) {
        return start >= 0 && length >= 0 && start + length <= limit && stretchedTo >= 0 &&
               (length > 0 || stretchedTo == 0);
    };
    if (!fits(request.pX, request.width, size.width, request.nW) ||
        !fits(request.pY, request.height, size.height, request.nH)) {
        reportOutOfBounds();
        return std::nullopt;
    }
    // Java counts rows from the top. For a bitmap 100 high, pY = 10 and a height of 20 give the
    // rows from 70 up to 90.
    const int32_t top = size.height - request.pY;
    return wisp::Rect{request.pX, top - request.height, request.pX + request.width, top};
}

bool stretchInto(wisp::Bitmap& bitmap, wisp::Space& space, wisp::Size size, const wisp::Bits& bits, wisp::Rect source) {
    bitmap = wisp::createBitmap(size, bits.bitsPerPixel);
    space = wisp::createMemorySpace(bitmap);
    // The handles are already in the ImageData here, so its destructor takes care of them after a
    // failure too. An empty source succeeds without drawing.
    return check(space && (source.empty() || wisp::drawBits(space, bits, source, {0, 0, size.width, size.height})));
}

bool makeBitmaps(ImageData& image, const JavaBitmap& bitmap, wisp::Rect source) {
    const wisp::Size size{image.width, image.height};
    wisp::Bits colors = colorBits(bitmap);
    // An index outside the palette, such as -1, means that no colour is transparent, and no mask
    // is made.
    if (const int32_t index = bitmap.transparentIndex; index >= 0 && index < std::ssize(bitmap.red)) {
        trace("Transparent attribute set = %i", index);
        // Must come before the picture is stretched: drawImage adds it with OR, and a colour other
        // than black would tint the transparent pixels. The mask is unaffected, as it goes by
        // index.
        colors.palette[index] = wisp::kBlack;
        if (!stretchInto(image.hMask, image.hMaskPS, size, maskBits(colors, static_cast<uint8_t>(index)), source))
            return false;
    }
    return stretchInto(image.hBitmap, image.hBitmapPS, size, colors, source);
}

}  // namespace

ImageData::~ImageData() {
    // The memory spaces were created on the bitmaps, so they are released first.
    for (wisp::Space space : {hBitmapPS, hMaskPS}) wisp::releaseSpace(space);
    for (wisp::Bitmap bitmap : {hBitmap, hMask}) wisp::deleteBitmap(bitmap);
}

// The mask blackens the opaque pixels and keeps the others; the picture, black at those others, is then added.
void drawImage(wisp::Space space, const ImageData& image, wisp::Rect target, Where where) {
    if (image.hMaskPS) {
        // Saved and put back around the mask's blit, so that the caller finds its colours
        // unchanged.
        const wisp::Color foreground = wisp::foreground(space), background = wisp::background(space);
        check(wisp::setForeground(space, wisp::kBlack) && wisp::setBackground(space, wisp::kWhite), where);
        check(wisp::blit(space, target, image.hMaskPS, {}, wisp::RasterOp::kAnd), where);
        check(wisp::setForeground(space, foreground) && wisp::setBackground(space, background), where);
    }
    check(wisp::blit(space, target, image.hBitmapPS, {}, image.hMaskPS ? wisp::RasterOp::kOr : wisp::RasterOp::kCopy),
          where);
}

void Iawt_WServer_scaledImageCreate(Dawt_WServer_scaledImageCreate* request) {
    const auto& [hawt, himg, hbmp, pX, pY, width, height, nW, nH] = *request;
    Operation operation(__func__, hawt, himg, hbmp, pX, pY, width, height, nW, nH);
    if (!operation.require(himg, hbmp)) return;
    DumpDIBitmap(*unhand(hbmp));
    const auto bitmap = JavaBitmap::of(hbmp);
    const auto source = bitmap ? sourceRect(*request, bitmap->size) : std::nullopt;
    // A bad bitmap or rectangle ends here, before replaceRecord touches the image.
    if (!source) return;

    bool made = false;
    // Filled inside the callback, because the record must not change once it is attached; made
    // carries the outcome out.
    const auto image = replaceRecord<ImageData>(himg, [&](ImageData& record) {
        record.width = request->nW;
        record.height = request->nH;
        made = makeBitmaps(record, *bitmap, *source);
    });
    if (!image) return;
    // After a failure the record is detached again, and the Java image keeps its former width and
    // height.
    if (!made) return detachRecord(*image, himg);
    DumpImageData(*image);
    unhand(himg)->width = nW;
    unhand(himg)->height = nH;
}

void Iawt_WServer_imageCreate(Dawt_WServer_imageCreate* request) {
    const auto& [hawt, himg, hbmp] = *request;
    Operation operation(__func__, hawt, himg, hbmp);
    if (!operation.require(himg, hbmp)) return;
    const int32_t width = unhand(hbmp)->width, height = unhand(hbmp)->height;
    Dawt_WServer_scaledImageCreate whole{hawt, himg, hbmp, 0, 0, width, height, width, height};
    Iawt_WServer_scaledImageCreate(&whole);
}

void Iawt_WServer_imageDispose(Dawt_WServer_imageDispose* request) {
    Operation operation(__func__, request->hawt, request->himg);
    if (const auto image = operation.record<ImageData>(request->himg)) detachRecord(*image, request->himg);
}

}  // namespace awt
