// Trace dumps of images, bitmaps and fonts, in kDumpGroup.
#pragma once

#include "awt_image.h"

namespace awt {

void DumpImageData(const ImageData& image);
// Stays inside the arrays, whatever the sizes say.
void DumpDIBitmap(const Classawt_DIBitmap& bitmap);
void DumpFontMetrics(const wisp::FontMetrics& metrics);
void DumpFontAttrs(const wisp::FontAttributes& attributes);

}  // namespace awt
