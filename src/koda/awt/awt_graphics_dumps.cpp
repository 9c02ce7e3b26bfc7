// Trace dumps of images, bitmaps and fonts.
#include "awt_graphics_dumps.h"

#include <algorithm>

#include "awt_ranges.h"
#include "awt_trace.h"

namespace awt {
namespace {

// Writes the fields of images, Java bitmaps, font metrics and font attributes to the trace. Each
// public function opens a TraceScope showing the address of its structure, then goes through the
// fields in order, the font dumps mainly through the small label helpers. Nothing is changed on
// the way. Byte arrays pass through dumpArray, which cuts the wanted count to what the array
// holds: a count of 300 for 256 bytes shows 256, and a negative count shows none.
void dumpArray(const char* heading, const HArrayOfByte* array, int64_t count) {
    const std::span<const int8_t> all = allOf(array);
    traceBytes(heading, std::as_bytes(all.first(std::clamp<int64_t>(count, 0, std::ssize(all)))));
}

// The label is padded to 21 characters so that the equals signs line up; a longer label would push
// its own sign to the right.
void dumpName(const char* label, const char* name) { trace(kDumpGroup, "%-21s = '%s'", label, name); }
void dumpNumber(const char* label, int32_t number) { trace(kDumpGroup, "%-21s = %i", label, number); }
// Takes a std::string because the panose labels are put together at run time.
void dumpHex(const std::string& label, uint32_t bits) { trace(kDumpGroup, "%-21s = %x", label.c_str(), bits); }

}  // namespace

void DumpImageData(const ImageData& image) {
    TraceScope scope(__func__, kDumpGroup, "ptr=%p", static_cast<const void*>(&image));
    trace(kDumpGroup, "hjava     = %p", image.hjava);
    trace(kDumpGroup, "width     = %u", image.width);
    trace(kDumpGroup, "height    = %u", image.height);
    trace(kDumpGroup, "hBitmap   = %p", printable(image.hBitmap));
    trace(kDumpGroup, "hBitmapPS = %p", printable(image.hBitmapPS));
    // The mask handles stay empty unless makeBitmaps found a transparent index inside the palette.
    trace(kDumpGroup, "hMask     = %p", printable(image.hMask));
    trace(kDumpGroup, "hMaskPS   = %p", printable(image.hMaskPS));
}

// Called by scaledImageCreate before JavaBitmap::of, so the sizes are still as Java gave them and
// may not match the arrays.
void DumpDIBitmap(const Classawt_DIBitmap& bitmap) {
    TraceScope scope(__func__, kDumpGroup, "ptr=%p", static_cast<const void*>(&bitmap));
    trace(kDumpGroup, "width       = %i", bitmap.width);
    trace(kDumpGroup, "height      = %i", bitmap.height);
    trace(kDumpGroup, "num_colors  = %i", bitmap.num_colors);
    dumpArray("Red plane:", bitmap.red, bitmap.num_colors);
    dumpArray("Green plane:", bitmap.green, bitmap.num_colors);
    dumpArray("Blue plane:", bitmap.blue, bitmap.num_colors);
    // Widened before multiplying: 65536 by 65536 would overflow int32_t, but here gives
    // 4294967296, which dumpArray then cuts to the length of the array.
    dumpArray("Raster data:", bitmap.raster, int64_t{bitmap.width} * bitmap.height);
    trace(kDumpGroup, "trans_index = %i (x%x)", bitmap.trans_index, bitmap.trans_index);
    trace(kDumpGroup, "generation  = %i", bitmap.generation);
}

void DumpFontMetrics(const wisp::FontMetrics& metrics) {
    TraceScope scope(__func__, kDumpGroup, "pfm=%p", static_cast<const void*>(&metrics));
    trace(kDumpGroup, "FontMetrics structure:");
    dumpName("familyName", metrics.familyName.c_str());
    dumpName("faceName", metrics.faceName.c_str());
    dumpNumber("emHeight", metrics.emHeight);
    dumpNumber("maxAscender", metrics.maxAscender);
    dumpNumber("maxDescender", metrics.maxDescender);
    dumpNumber("maxBaselineExtent", metrics.maxBaselineExtent);
    dumpNumber("averageCharWidth", metrics.averageCharWidth);
    dumpNumber("maxCharIncrement", metrics.maxCharIncrement);
    dumpNumber("xDeviceResolution", metrics.xDeviceResolution);
    dumpNumber("yDeviceResolution", metrics.yDeviceResolution);
    dumpNumber("firstChar", metrics.firstChar);
    dumpNumber("lastChar", metrics.lastChar);
    dumpNumber("nominalPointSize", metrics.nominalPointSize);
    dumpHex("type (hex)", metrics.type);
    dumpHex("definition (hex)", metrics.definition);
    dumpHex("selection (hex)", metrics.selection);
    dumpHex("capabilities (hex)", metrics.capabilities);
    dumpNumber("match", metrics.match);
    trace(kDumpGroup, "PANOSE structure (in hex):");
    for (size_t i = 0; i < metrics.panose.size(); ++i) dumpHex("panose[" + std::to_string(i) + ']', metrics.panose[i]);
}

void DumpFontAttrs(const wisp::FontAttributes& attributes) {
    TraceScope scope(__func__, kDumpGroup, "pfa=%p", static_cast<const void*>(&attributes));
    trace(kDumpGroup, "FontAttributes structure:");
    dumpNumber("recordLength", attributes.recordLength);
    dumpHex("selection (hex)", attributes.selection);
    dumpNumber("match", attributes.match);
    // Passed on without a length, so the name has to end in a null character within its storage.
    dumpName("faceName", attributes.faceName.data());
    dumpNumber("registry", attributes.registry);
    dumpNumber("codePage", attributes.codePage);
    dumpNumber("maxBaselineExtent", attributes.maxBaselineExtent);
    dumpNumber("averageCharWidth", attributes.averageCharWidth);
    dumpHex("type (hex)", attributes.type);
    dumpHex("fontUse (hex)", attributes.fontUse);
}

}  // namespace awt
