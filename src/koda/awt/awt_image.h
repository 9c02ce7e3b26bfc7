// Images: an 8-bit picture in a memory bitmap, and a mask where one of its colours is transparent.
#pragma once

#include "awt_record.h"
#include "wisp/graphics.h"

namespace awt {

// Never changes once it is attached.
struct ImageData : Record {
    // Only shown in dumps, and so no root: an image that nobody refers to can be finalised.
    const void* hjava = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    wisp::Bitmap hBitmap{};  // black where it is transparent
    wisp::Space hBitmapPS{};
    wisp::Bitmap hMask{};  // white where the picture is opaque; null when all of it is
    wisp::Space hMaskPS{};

    ~ImageData() override;
};

// Unstretched, from the bottom-left corner of the target, and no further than the target or the image reach.
void drawImage(wisp::Space space, const ImageData& image, wisp::Rect target, Where where = Where::current());

}  // namespace awt
