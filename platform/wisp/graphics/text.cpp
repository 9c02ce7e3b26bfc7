// Measuring and drawing text.
#include "graphics/space.h"

namespace wisp {
namespace {

// Measures and draws a line of text in a space's font. Measuring needs only the font, while
// drawing also needs a canvas and so fails without a window. drawText moves a pen along the
// baseline, and drawGlyph blends each glyph's coverage into the rows that the clip allows.
Font* fontOf(Space space) {
    const SpaceState* state = spaces().find(space);
    return state ? Font::find(state->font.key) : nullptr;
}

Color blend(Color under, Color over, uint32_t coverage) {
    Color result = 0;
    for (int shift : {0, 8, 16}) {
        const uint32_t sum = (under >> shift & 0xFF) * (255 - coverage) + (over >> shift & 0xFF) * coverage;
        // Adding 127 rounds to nearest: 200 under 100 at coverage 64 sums to 44600 and gives 175,
        // where plain division would give 174. Coverage 255 yields `over` exactly.
        result |= (sum + 127) / 255 << shift;
    }
    return result;
}

// `below` is the first row under the baseline.
void drawGlyph(const Canvas& canvas, const Glyph& glyph, int32_t pen, int32_t below) {
    const int32_t left = pen + glyph.left, top = below - glyph.top;
    const Box box{left, top, left + glyph.size.width, top + glyph.size.height};
    canvas.paint(box, [&](Color* row, int32_t y, int32_t x1, int32_t x2) {
        // Skips what the clip cuts off: in a glyph 8 wide, the third row from its fourth column
        // starts at 2 * 8 + 3 = 19.
        const uint8_t* coverage = &glyph.coverage[static_cast<size_t>((y - top) * glyph.size.width + (x1 - left))];
        for (int32_t x = x1; x < x2; ++x, ++coverage) {
            if (*coverage != 0) row[x] = blend(row[x], canvas.space->foreground, *coverage);
        }
    });
}

}  // namespace

std::optional<FontMetrics> fontMetrics(Space space) {
    Guard guard;
    const SpaceState* state = spaces().find(space);
    return state ? metricsOf(state->font) : std::nullopt;
}

std::optional<std::array<int32_t, 256>> widthTable(Space space) {
    Guard guard;
    const Font* font = fontOf(space);
    return font ? std::optional(font->advances) : std::nullopt;
}

std::optional<TextBox> textBox(Space space, std::string_view text) {
    Guard guard;
    const Font* font = fontOf(space);
    if (!font) return std::nullopt;
    const int32_t width = limited(font->width(text));
    return TextBox{{0, font->ascent}, {0, -font->descent}, {width, font->ascent}, {width, -font->descent}};
}

// Takes no Guard itself, because textBox does and the lock is not recursive.
int32_t textWidth(Space space, std::string_view text) { return textBox(space, text).value_or(TextBox{}).width(); }

bool drawText(Space space, Point baseline, std::string_view text) {
    Guard guard;
    const auto canvas = canvasOf(space);
    Font* font = fontOf(space);
    if (!canvas || !font) return false;
    const int32_t em = canvas->space->font.key.em;
    const int32_t overhang = 2 * em;  // no glyph reaches further from the pen
    const int32_t start = canvas->window.x1 + limited(baseline.x);
    // With the window's y2 at 400 and a baseline at 10, the baseline's own row is 389 and this is
    // 390.
    const int32_t below = canvas->window.y2 - limited(baseline.y);

    // The pen stops soon after the clip's right edge, and renders nothing before its left one.
    const Box clip = canvas->clip.bounds();
    int32_t pen = start;
    for (char c : text) {
        if (pen - overhang > clip.x2) break;
        // A plain char may be negative, which would index before the table.
        const auto code = static_cast<uint8_t>(c);
        if (pen + overhang >= clip.x1) drawGlyph(*canvas, font->glyph(code), pen, below);
        pen += font->advances[code];
    }
    if (canvas->space->font.underscore) {
        constexpr int32_t kEmPerUnderscoreRow = 16;
        // An em of 40 gives 2 rows after a gap of 2; below 16 the division gives 0, so one row is
        // kept.
        const int32_t thickness = std::max(1, em / kEmPerUnderscoreRow);
        canvas->fill({start, below + thickness, pen, below + 2 * thickness}, canvas->space->foreground);
    }
    // drawGlyph marks nothing, so without this the display would not learn of the glyphs.
    canvas->markChanged({start - em, below - overhang, pen + em, below + em});
    return true;
}

}  // namespace wisp
