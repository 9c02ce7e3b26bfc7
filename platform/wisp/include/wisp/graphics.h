// The graphics engine: drawing, regions, fonts and bitmaps. Any thread may draw through any space.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wisp/types.h"

#pragma GCC visibility push(default)
namespace wisp {

// ---- Drawing, through the space of a window (see `getSpace`). Coordinates may be of any size.

bool setForeground(Space space, Color color);
bool setBackground(Space space, Color color);
Color foreground(Space space);
Color background(Space space);

// These three use the foreground colour, and include both of their points.
bool drawLine(Space space, Point from, Point to);
bool drawBox(Space space, Point corner, Point opposite);
bool fillBox(Space space, Point corner, Point opposite);
bool fillRect(Space space, Rect rect, Color color);

// ---- Regions

Region createRegion(std::span<const Rect> rects = {});
bool destroyRegion(Region region);
// From top to bottom, and from left to right within a band.
std::optional<std::vector<Rect>> regionRects(Region region);

// Each replaces the space's clip, by a copy of the region or by the rectangle; a null region leaves none.
bool setClipRegion(Space space, Region region);
bool setClipRect(Space space, Rect rect);

// ---- Fonts and text
//
// "Helv", "Tms Rmn" and "Courier" come in 8, 10, 12, 14, 18 and 24 points; "Helvetica", "Times New Roman" and "Courier"
// are outline faces of any size. " Bold" and " Italic" may follow a name. An unknown face is served by "Helv".

enum FontSelection : uint16_t { kItalic = 0x01, kUnderscore = 0x02, kBold = 0x20 };
enum FontUse : uint16_t { kUseOutline = 0x04, kUseTransformable = 0x08 };
enum FontType : uint16_t { kFixedPitch = 0x01 };
enum FontDefinition : uint16_t { kOutlineFont = 0x01 };

// A request for a font. A match number names one public font; with 0, the face and the extent choose. For an outline
// font the extent is the size of the em.
struct FontAttributes {
    uint16_t recordLength = sizeof(FontAttributes);
    uint16_t selection = 0;
    int32_t match = 0;
    std::array<char, 32> faceName{};
    uint16_t registry = 0;
    uint16_t codePage = 0;
    int32_t maxBaselineExtent = 0;
    int32_t averageCharWidth = 0;
    uint16_t type = 0;
    uint16_t fontUse = 0;

    // Cuts a name that does not fit.
    void setFaceName(std::string_view name) {
        faceName = {};
        name.copy(faceName.data(), faceName.size() - 1);
    }
};

struct FontMetrics {
    std::string familyName{};
    std::string faceName{};
    int32_t emHeight = 0;
    int32_t maxAscender = 0;   // rows above the baseline's own row, and that row
    int32_t maxDescender = 0;  // rows below it
    int32_t maxBaselineExtent = 0;
    int32_t averageCharWidth = 0;
    int32_t maxCharIncrement = 0;
    int32_t xDeviceResolution = 0;
    int32_t yDeviceResolution = 0;
    int32_t firstChar = 0;
    int32_t lastChar = 0;
    int32_t nominalPointSize = 0;  // in tenths of a point
    uint16_t type = 0;
    uint16_t definition = 0;
    uint16_t selection = 0;
    uint16_t capabilities = 0;
    int32_t match = 0;
    std::array<uint8_t, 12> panose{};
};

// The public fonts of exactly this face name.
std::vector<FontMetrics> queryFonts(std::string_view faceName);

bool setFont(Space space, const FontAttributes& attributes);
bool setFont(Space space, std::string_view nameSize);  // "10.Helv"
std::optional<FontMetrics> fontMetrics(Space space);
// The advance of each character code; 0 for those outside the font's range. A text is as wide as their sum.
std::optional<std::array<int32_t, 256>> widthTable(Space space);

// Relative to the start of the baseline.
struct TextBox {
    Point topLeft, bottomLeft, topRight, bottomRight;

    int32_t width() const { return bottomRight.x - bottomLeft.x; }
    int32_t height() const { return topLeft.y - bottomLeft.y; }
};

std::optional<TextBox> textBox(Space space, std::string_view text);
int32_t textWidth(Space space, std::string_view text);  // 0 on failure
// In the foreground colour, over what is there. Letters stand on the row of `baseline`, so a line whose box has its
// bottom at y is drawn at y + maxDescender.
bool drawText(Space space, Point baseline, std::string_view text);

// ---- Bitmaps

// Pixels outside a bitmap: rows from the bottom up, each padded to four bytes. With one bit to a pixel, the first
// pixel of a row is the most significant bit of its first byte.
struct Bits {
    Size size{};
    int32_t bitsPerPixel = 8;  // 8 or 1
    std::array<Color, 256> palette{};
    std::vector<uint8_t> rows{};

    size_t stride() const {
        return (static_cast<size_t>(size.width) * static_cast<size_t>(bitsPerPixel) + 31) / 32 * 4;
    }
};

// An 8-bit bitmap takes the palette of the bits last drawn into it. In a 1-bit bitmap 0 is black and 1 is white.
Bitmap createBitmap(Size size, int32_t bitsPerPixel);
bool deleteBitmap(Bitmap bitmap);
// A space for `drawBits` and `readBits`, and a source for `blit`. It keeps the pixels until `releaseSpace`.
Space createMemorySpace(Bitmap bitmap);

// Stretches `source`, which must lie inside the bits, over `target`; a reduction drops rows and columns. The bits must
// have the depth of the bitmap.
bool drawBits(Space space, const Bits& bits, Rect source, Rect target);
std::optional<Bits> readBits(Space space);

enum class RasterOp : uint8_t { kCopy = 0xCC, kAnd = 0x88, kOr = 0xEE };

// From a memory space, starting at `from`, into a window's space, unstretched; the part of `area` for which the source
// has no pixels stays as it is. A 1-bit source's white arrives as the target's foreground, its black as the background.
bool blit(Space target, Rect area, Space source, Point from, RasterOp operation);

}  // namespace wisp
#pragma GCC visibility pop
