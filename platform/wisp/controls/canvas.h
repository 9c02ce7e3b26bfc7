// Drawing and measuring for the controls, from the top left.
#pragma once

#include <array>
#include <initializer_list>
#include <string_view>

#include "controls/box.h"
#include "wisp/graphics.h"

namespace wisp {

// The measures of the font selected in a space.
struct Typeface {
    static Typeface of(Space space);

    int32_t advance(char c) const { return advances[static_cast<unsigned char>(c)]; }
    int32_t width(std::string_view text) const;

    int32_t height = 1;
    int32_t descent = 0;
    std::array<int32_t, 256> advances{};
};

// A point of a stroke, in pixels from the centre of its box.
struct Offset {
    float x;
    float y;
};

// The graphics engine does not blend, so what has smooth edges is told the colour `under` it.
class Canvas {
  public:
    // The window of `space` shows `bounds`.
    Canvas(Space space, Box bounds, const Typeface& font) : space_(space), bounds_(bounds), font_(font) {}

    Space space() const { return space_; }
    Box bounds() const { return bounds_; }
    const Typeface& font() const { return font_; }

    void fill(Box box, Color color) const;
    void outline(Box box, Color color) const;
    void roundedBox(Box box, int32_t radius, Color face, Color edge, Color under) const;
    void stroke(Box box, std::initializer_list<Offset> points, float width, Color color, Color under) const;

    // At the left of the box, centred vertically, and not cut at its edges.
    void text(Box box, std::string_view text, Color color) const;
    void centredText(Box box, std::string_view text, Color color) const;

    void clip(Box box) const { setClipRect(space_, toRect(box)); }
    void unclip() const { clip(bounds_); }

  private:
    Rect toRect(Box box) const;

    Space space_;
    Box bounds_;
    const Typeface& font_;
};

// `amount`, from 0 to 1, is the share of `over`.
Color mix(Color under, Color over, float amount);

}  // namespace wisp
