// The geometry of a scroll bar, and what the pointer does to it. Any values are safe: all sums are 64 bits wide.
#include "controls/scroller.h"

#include <utility>

namespace wisp {

using enum ScrollCommand;

// Keeps a scroll position within its range and translates between it and pixels along the bar.
// Both directions share the code by working in spans, which boxOf turns into boxes. A press notes
// which part was hit in held_, and move, hold and release act on that part until release clears
// it. The extent is set first here, and scrolling by 0 then clamps the old position into it.
void Scroller::setExtent(int32_t total, int32_t visible) {
    values = {values.position, 0, std::max(total - visible, 0), visible};
    scrollBy(0);
}

void Scroller::scrollBy(int64_t distance) {
    int64_t position = std::clamp<int64_t>(values.position + distance, values.first, values.first + range());
    values.position = static_cast<int32_t>(position);
}

void Scroller::reveal(int32_t start, int32_t end) {
    // The end is brought into view first, then the start, so the start wins when the stretch is
    // longer than the view. With 10 visible from 0, revealing 12 to 13 moves to 3.
    values.position = std::min(std::max(values.position, end - values.visible), start);
}

Box Scroller::boxOf(Span span) const {
    if (vertical_) return {box.x, box.y + span.start, box.width, span.length};
    return {box.x + span.start, box.y, span.length, box.height};
}

Scroller::Span Scroller::track() const {
    // On a bar too short for two full arrows they share its length, and the track shrinks to
    // nothing or one pixel.
    int32_t arrow = std::min(kScrollBarSize, length() / 2);
    return {arrow, length() - 2 * arrow};
}

Scroller::Span Scroller::thumb() const {
    Span room = track();
    if (range() == 0) return room;
    int64_t visible = std::max(values.visible, 0);
    // The thumb takes the share of the track that the view has of the whole: 100 pixels, 20
    // visible and a range of 80 give 20. The next line keeps it shorter than the track, so that it
    // has room to travel.
    int64_t size = std::max<int64_t>(room.length * visible / (range() + visible), theme::kMinThumbLength);
    size = std::min<int64_t>(size, std::max(room.length - 1, 0));
    int64_t position = held_ == kDrag ? draggedTo_ : values.position;
    int64_t offset = std::clamp<int64_t>(position - values.first, 0, range());
    // Adding half the range rounds to the nearest pixel. The division needs the check for an empty
    // range above.
    int64_t start = room.start + (offset * (room.length - size) + range() / 2) / range();
    return {static_cast<int32_t>(start), static_cast<int32_t>(size)};
}

void Scroller::paint(const Canvas& canvas, bool enabled) const {
    using theme::Direction;
    if (box.width <= 0 || box.height <= 0) return;
    enabled = enabled && range() > 0;
    int32_t arrow = track().start;
    canvas.fill(boxOf(track()), theme::kTrack);
    theme::drawScrollButton(canvas, boxOf({0, arrow}), vertical_ ? Direction::kUp : Direction::kLeft,
                            {.enabled = enabled, .pressed = held_ == kLineUp});
    theme::drawScrollButton(canvas, boxOf({length() - arrow, arrow}), vertical_ ? Direction::kDown : Direction::kRight,
                            {.enabled = enabled, .pressed = held_ == kLineDown});
    if (enabled) theme::drawThumb(canvas, boxOf(thumb()), vertical_, held_ == kDrag);
}

std::optional<ScrollCommand> Scroller::commandAt(Spot spot) const {
    if (!box.contains(spot) || range() == 0) return {};
    int32_t at = along(spot);
    if (at < track().start) return kLineUp;
    if (at >= track().start + track().length) return kLineDown;
    if (at < thumb().start) return kPageUp;
    return at < thumb().start + thumb().length ? kDrag : kPageDown;
}

std::optional<ScrollCommand> Scroller::press(Spot spot) {
    draggedTo_ = values.position;
    // The grip is the distance from the thumb's start to the pointer. Keeping it stops the thumb
    // from jumping under the pointer when the drag begins.
    grip_ = along(spot) - thumb().start;
    held_ = commandAt(spot);
    // The first step is taken at once by treating the press as a hold. For the thumb, hold answers
    // nothing.
    return hold(spot);
}

std::optional<ScrollCommand> Scroller::move(Spot spot) {
    int64_t travel = track().length - thumb().length;
    if (held_ != kDrag || travel <= 0) return {};
    int64_t start = int64_t{along(spot)} - grip_;
    // A pixel may stand for many units, and a thumb that has not moved must not round them.
    if (start == thumb().start) return {};
    int64_t offset = std::clamp<int64_t>(start - track().start, 0, travel);
    // The reverse of the sum in thumb(), also rounded. With a travel of 80 and a range of 800, an
    // offset of 40 gives 400.
    auto position = static_cast<int32_t>(values.first + (offset * range() + travel / 2) / travel);
    if (position == draggedTo_) return {};
    values.position = draggedTo_ = position;
    return kDrag;
}

// Paging stops when the thumb has reached the pointer, and any repeat pauses while the pointer is off its part.
std::optional<ScrollCommand> Scroller::hold(Spot spot) {
    if (!held_ || held_ == kDrag || commandAt(spot) != held_) return {};
    if (lineStep != 0) {
        // A page is at least one unit, so paging still moves when nothing is counted as visible.
        int32_t step = held_ == kLineUp || held_ == kLineDown ? lineStep : std::max(values.visible, 1);
        scrollBy(held_ == kLineUp || held_ == kPageUp ? -step : step);
    }
    return held_;
}

std::optional<ScrollCommand> Scroller::release() {
    std::optional<ScrollCommand> held = std::exchange(held_, std::nullopt);
    if (!held) return {};
    if (held != kDrag) return kEnd;
    // Values set during the drag may have changed the position, so the place where the thumb was
    // dropped is put back.
    values.position = draggedTo_;
    return kDrop;
}

}  // namespace wisp
