// Boxes, smooth shapes and text on a presentation space.
#include "controls/canvas.h"

#include <cmath>
#include <limits>

namespace wisp {
namespace {

// How much of a pixel a shape covers whose edge lies this far beyond the pixel's centre.
float coverage(float depth) { return std::clamp(depth + 0.5f, 0.0f, 1.0f); }

// share says how far along the segment the nearest point lies, from 0 to 1. Clamping it measures
// from an end for points beyond that end, which gives strokes round tips. The two ends must
// differ, since the squared length is the divisor.
float distanceToSegment(Offset point, Offset from, Offset to) {
    Offset along{to.x - from.x, to.y - from.y};
    Offset away{point.x - from.x, point.y - from.y};
    float share = (away.x * along.x + away.y * along.y) / (along.x * along.x + along.y * along.y);
    share = std::clamp(share, 0.0f, 1.0f);
    return std::hypot(away.x - share * along.x, away.y - share * along.y);
}

float distanceToPath(Offset point, std::initializer_list<Offset> path) {
    float nearest = std::numeric_limits<float>::max();
    for (const Offset* from = path.begin(); from + 1 < path.end(); ++from) {
        nearest = std::min(nearest, distanceToSegment(point, from[0], from[1]));
    }
    return nearest;
}

}  // namespace

// Blends the three low bytes one by one and leaves the top byte 0. Halfway between 0 and 255 is
// 127.5, which rounds to 128.
Color mix(Color under, Color over, float amount) {
    Color mixed = 0;
    for (int shift : {0, 8, 16}) {
        float channel = std::lerp(float(under >> shift & 0xFF), float(over >> shift & 0xFF), amount);
        mixed |= static_cast<Color>(std::lround(channel)) << shift;
    }
    return mixed;
}

// Where the space gives no metrics or widths, the defaults stay: a height of 1 and advances of 0.
Typeface Typeface::of(Space space) {
    Typeface font;
    if (auto metrics = fontMetrics(space)) {
        font.height = std::max(metrics->maxBaselineExtent, 1);
        font.descent = metrics->maxDescender;
    }
    if (auto table = widthTable(space)) font.advances = *table;
    return font;
}

int32_t Typeface::width(std::string_view text) const {
    int32_t total = 0;
    // Capped after each character, so that the sum cannot overflow however long the text is.
    for (char c : text) total = std::min(total + advance(c), kMaxExtent);
    return total;
}

// Turns the y axis over, as the space counts upwards from the bottom. In a window 100 high, a box
// at y 10 with height 20 gets bottom 70 and top 90.
Rect Canvas::toRect(Box box) const {
    return {box.x - bounds_.x, bounds_.bottom() - box.bottom(), box.right() - bounds_.x, bounds_.bottom() - box.y};
}

void Canvas::fill(Box box, Color color) const {
    if (box.width > 0 && box.height > 0) fillRect(space_, toRect(box), color);
}

void Canvas::outline(Box box, Color color) const {
    // Each cut shrinks the box for the next, so the left and right sides run between the top and
    // bottom ones and no corner is drawn twice.
    for (Box side : {box.cutTop(1), box.cutBottom(1), box.cutLeft(1), box.cutRight(1)}) fill(side, color);
}

// Draws a square box first, then overwrites its corners pixel by pixel. One corner is computed and
// mirrored to the other three.
void Canvas::roundedBox(Box box, int32_t radius, Color face, Color edge, Color under) const {
    fill(box.inset(1, 1), face);
    outline(box, edge);
    // At most half of each side, or the corners would overlap.
    radius = std::min({radius, box.width / 2, box.height / 2});
    for (int32_t row = 0; row < radius; ++row) {
        for (int32_t column = 0; column < radius; ++column) {
            // How far the pixel's centre lies inside the arc. With radius 4 the outermost pixel is
            // 4.95 from the arc's centre, so its depth is -0.95 and it keeps the colour under the
            // box.
            float depth = radius - std::hypot(radius - column - 0.5f, radius - row - 0.5f);
            // The face starts one pixel deeper than the edge, which leaves an edge line one pixel
            // wide.
            Color color = mix(mix(under, edge, coverage(depth)), face, coverage(depth - 1));
            for (int32_t y : {box.y + row, box.bottom() - 1 - row}) {
                for (int32_t x : {box.x + column, box.right() - 1 - column}) fill({x, y, 1, 1}, color);
            }
        }
    }
}

void Canvas::stroke(Box box, std::initializer_list<Offset> points, float width, Color color, Color under) const {
    for (int32_t row = 0; row < box.height; ++row) {
        for (int32_t column = 0; column < box.width; ++column) {
            Offset pixel{column + 0.5f - box.width / 2.0f, row + 0.5f - box.height / 2.0f};
            float amount = coverage(width / 2 - distanceToPath(pixel, points));
            if (amount > 0) fill({box.x + column, box.y + row, 1, 1}, mix(under, color, amount));
        }
    }
}

void Canvas::text(Box box, std::string_view text, Color color) const {
    // The baseline lies above the bottom of the line by the font's descent, hence the sum in
    // upward coordinates.
    Rect line = toRect(box.centred(box.width, font_.height));
    setForeground(space_, color);
    drawText(space_, {line.left, line.bottom + font_.descent}, text);
}

void Canvas::centredText(Box box, std::string_view label, Color color) const {
    text(box.centred(font_.width(label), box.height), label, color);
}

}  // namespace wisp
