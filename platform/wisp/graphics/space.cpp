// The state of presentation spaces: colours, fonts, clips, and the regions that clips are made from.
#include "graphics/space.h"

#include "display/host.h"
#include "wisp/window.h"

namespace wisp {
namespace {

// Keeps the attributes that spaces draw with, and turns them into a Canvas for one drawing call.
// The setters look a space up under a Guard and change its state in place; canvasOf joins that
// state with the window's current place and visibility, and Canvas::fill paints through the
// result. The lock is not recursive, so setClip and canvasOf rely on their caller's Guard, and a
// Canvas, which holds bare pointers, must not outlive it.
constexpr Box kAtOrigin{};

template <class Change>
bool changeSpace(Space space, Change change) {
    Guard guard;
    SpaceState* state = spaces().find(space);
    if (state) change(*state);
    return state != nullptr;
}

Color colorOf(Space space, Color SpaceState::*color) {
    Guard guard;
    const SpaceState* state = spaces().find(space);
    return state ? state->*color : kBlack;
}

bool setClip(Space space, const Area* area) {
    SpaceState* state = spaces().find(space);
    const Viewport* viewport = state ? placementOf(state->window) : nullptr;
    if (!viewport) return false;
    state->clip.reset();
    // Region rows are negative above y 0: a rectangle from y 0 to 10 has rows -10 to 0, which in a
    // window 100 high become rows 90 to 100 from the top. The space keeps its own area, so
    // destroying the region later does not change the clip.
    if (area) state->clip = area->moved(0, viewport->box.y2 - viewport->box.y1);
    return true;
}

}  // namespace

std::optional<Canvas> canvasOf(Space space) {
    const SpaceState* state = spaces().find(space);
    const Viewport* viewport = state ? placementOf(state->window) : nullptr;
    if (!viewport) return std::nullopt;
    const Box& box = viewport->box;
    // While a window is painted, only what it paints is worked out, which may be far less than all that shows of it.
    Canvas canvas{state, viewport->surface.get(), box,
                  state->beingPainted ? visiblePart(state->window, state->beingPainted->moved(box.x1, box.y1))
                                      : viewportOf(state->window)->visible};
    if (state->clip) canvas.clip &= state->clip->moved(box.x1, box.y1);
    return canvas;
}

void Canvas::fill(const Box& box, Color color) const {
    paint(box, [color](Color* row, int32_t, int32_t x1, int32_t x2) { std::fill(row + x1, row + x2, color); });
    markChanged(box);
}

void Canvas::markChanged(const Box& box) const {
    // Only the bounds of the clip limit the damage, so gaps between its boxes may be marked too.
    if (!clip.empty()) surface->markChanged(intersection(box, clip.bounds()));
}

bool releaseSpace(Space space) {
    Guard guard;
    const SpaceState* state = spaces().find(space);
    // Surface::markChanged does not wake the display while a paint is open, so the last release
    // must: of two, the first brings the count to 1 and wakes nothing. This comes before the
    // removal, which destroys the state.
    if (state && state->heldSurface && --state->heldSurface->openPaints == 0) wakeDisplay();
    return spaces().remove(space);
}

bool setForeground(Space space, Color color) {
    return changeSpace(space, [&](SpaceState& state) { state.foreground = color & kWhite; });
}

bool setBackground(Space space, Color color) {
    return changeSpace(space, [&](SpaceState& state) { state.background = color & kWhite; });
}

Color foreground(Space space) { return colorOf(space, &SpaceState::foreground); }

Color background(Space space) { return colorOf(space, &SpaceState::background); }

bool setFont(Space space, const FontAttributes& attributes) {
    return changeSpace(space, [&](SpaceState& state) { state.font = chooseFont(attributes); });
}

bool setFont(Space space, std::string_view nameSize) {
    const auto choice = chooseFont(nameSize);
    return choice && changeSpace(space, [&](SpaceState& state) { state.font = *choice; });
}

Region createRegion(std::span<const Rect> rects) {
    auto area = std::make_unique<Area>();
    for (const Rect& rect : rects) *area |= boxOf(rect, kAtOrigin);
    Guard guard;
    return regions().add(std::move(area));
}

bool destroyRegion(Region region) {
    Guard guard;
    return regions().remove(region);
}

std::optional<std::vector<Rect>> regionRects(Region region) {
    Guard guard;
    const Area* area = regions().find(region);
    if (!area) return std::nullopt;
    std::vector<Rect> rects;
    for (const Box& box : area->boxes()) rects.push_back(rectOf(box, kAtOrigin));
    return rects;
}

bool setClipRegion(Space space, Region region) {
    Guard guard;
    const Area* area = regions().find(region);
    // A null region takes the clip away; an unknown one fails and leaves the old clip.
    return (area || !region) && setClip(space, area);
}

bool setClipRect(Space space, Rect rect) {
    const Area area = boxOf(rect, kAtOrigin);
    Guard guard;
    return setClip(space, &area);
}

}  // namespace wisp
