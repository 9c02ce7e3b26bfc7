// The arrows, track and thumb of a scroll bar: a control of its own, or a part of a list or an edit.
#pragma once

#include <optional>

#include "controls/theme.h"
#include "wisp/controls.h"

namespace wisp {

constexpr int32_t kLinesPerNotch = 3;

class Scroller {
  public:
    explicit Scroller(bool vertical) : vertical_(vertical) {}

    Box box;
    ScrollValues values;
    // How far a line goes. With 0, lines and pages are only reported.
    int32_t lineStep = 1;

    // Shows `visible` of `total` units from 0 on, and keeps the position among them.
    void setExtent(int32_t total, int32_t visible);
    void scrollBy(int64_t distance);
    // Scrolls as little as it takes to show the units from `start` to before `end`.
    void reveal(int32_t start, int32_t end);

    void paint(const Canvas& canvas, bool enabled) const;

    // Each answers the command that the user has given, if any.
    std::optional<ScrollCommand> press(Spot spot);
    std::optional<ScrollCommand> move(Spot spot);
    std::optional<ScrollCommand> hold(Spot spot);
    std::optional<ScrollCommand> release();
    bool isHeld() const { return held_.has_value(); }

  private:
    // A stretch along the bar, in pixels from its start.
    struct Span {
        int32_t start;
        int32_t length;
    };

    int64_t range() const { return std::max<int64_t>(int64_t{values.last} - values.first, 0); }
    int32_t length() const { return vertical_ ? box.height : box.width; }
    int32_t along(Spot spot) const { return vertical_ ? spot.y - box.y : spot.x - box.x; }
    Box boxOf(Span span) const;
    Span track() const;
    Span thumb() const;
    std::optional<ScrollCommand> commandAt(Spot spot) const;

    bool vertical_;
    std::optional<ScrollCommand> held_;  // what the part under the press does
    // While the thumb is dragged it follows the pointer, whatever is set meanwhile.
    int32_t draggedTo_ = 0;
    int32_t grip_ = 0;
};

}  // namespace wisp
