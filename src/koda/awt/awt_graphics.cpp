// Graphics contexts and drawing. Only creation and copying run on the server thread; all else runs on the caller's.
#include <cmath>
#include <mutex>

#include "awt_font.h"
#include "awt_geometry.h"
#include "awt_image.h"
#include "awt_misc.h"
#include "awt_operation.h"
#include "awt_ranges.h"
#include "awt_window.h"

namespace awt {
namespace {

// Origin and scale are not here: they are read from the Java object for every point.
struct GraphicsData : Record {
    // Owned by the record, and released with it.
    wisp::Space hps{};
    // The window drawn on. Its height is needed to turn each y over.
    wisp::Window hwndParent{};

    std::mutex clipLock;  // a leaf lock, for the three below
    // Null while there is no clip.
    wisp::Region hrgn{};
    // In Wisp's coordinates, as they were when the window was clippedAtHeight high. It means
    // something only while hrgn is set.
    wisp::Rect rectl{};
    int32_t clippedAtHeight = 0;  // of the window

    // Runs when the last reference goes. A Context holds one, so the space outlasts a drawing
    // operation that is under way on another thread when the graphics are disposed of.
    ~GraphicsData() override {
        wisp::destroyRegion(hrgn);
        wisp::releaseSpace(hps);
    }

    // None removes the clip.
    bool setClip(std::optional<wisp::Rect> rect) {
        std::scoped_lock lock(clipLock);
        wisp::destroyRegion(std::exchange(hrgn, rect ? wisp::createRegion({&*rect, 1}) : wisp::Region()));
        wisp::setClipRegion(hps, hrgn);
        // Removing the clip leaves the old rectangle here, which does no harm, since clip() looks
        // at hrgn first.
        rectl = rect.value_or(rectl);
        clippedAtHeight = wisp::windowRect(hwndParent).height();
        // False only when a clip was asked for and no region could be made.
        return hrgn || !rect;
    }

    // When the window is resized, the clip stays with its top edge, as the pixels do.
    std::optional<wisp::Rect> clip() {
        std::scoped_lock lock(clipLock);
        if (!hrgn) return std::nullopt;
        // Say the clip spans 150 to 180 in a window 200 high, so its top lies 20 below the
        // window's. When the window grows to 260, growth is 60 and the clip becomes 210 to 240,
        // again 20 below the top.
        const int64_t growth = wisp::windowRect(hwndParent).height() - clippedAtHeight;
        return wisp::Rect{rectl.left, saturate(rectl.bottom + growth), rectl.right, saturate(rectl.top + growth)};
    }
};

// The product is exact, and cut toward zero.
int64_t scaled(int64_t coordinate, float scale) {
    // Saturated first, so the conversion to float starts from a value in int32_t's range. A double
    // has room for the whole product of two floats.
    const double product = double{static_cast<float>(saturate(coordinate))} * scale;
    // With a scale of 0.5, 7 gives 3 and -7 gives -3. An infinite scale is clamped, but 0 times
    // infinity is NaN, which clamp would let through and which has no integer value, so it counts
    // as 0.
    return std::isnan(product) ? 0 : static_cast<int64_t>(std::clamp<double>(product, INT32_MIN, INT32_MAX));
}

// A context for the length of one operation. False when the operation has been refused.
class Context {
  public:
    // The other handles are checked together with the graphics, so a single test of the context
    // covers everything the operation needs.
    template <class... Handles>
    Context(Operation& operation, Hawt_Graphics* hgrp, const Handles&... others)
        : hgrp_(hgrp), record_(operation.record<GraphicsData>(hgrp, others...)) {}

    explicit operator bool() const { return record_ != nullptr; }
    // Gives a mutable record even from a const Context, which is how the clip can be set through
    // one.
    GraphicsData* operator->() const { return record_.get(); }

    // A scaled distance without the origin, which graphicsCopyArea needs for its differences.
    int64_t scaledX(int64_t x) const { return scaled(x, unhand(hgrp_)->scaleX); }
    int64_t scaledY(int64_t y) const { return scaled(y, unhand(hgrp_)->scaleY); }
    // The origin is added after scaling, so it is in device pixels: x 10 with scale 2 and origin 5
    // gives 25.
    int32_t deviceX(int64_t x) const { return saturate(scaledX(x) + unhand(hgrp_)->originX); }
    int32_t deviceY(int64_t y) const {
        // Turned over last: with scale 1 and no origin, y 10 in a window 100 high gives 89. The
        // height is read afresh for each point, so a resize needs no update here.
        return grpY(record_->hwndParent, saturate(scaledY(y) + unhand(hgrp_)->originY));
    }

    wisp::Point point(int64_t x, int64_t y) const {
        const wisp::Point device{deviceX(x), deviceY(y)};
        trace("point=(%i,%i)", device.x, device.y);
        return device;
    }

    // Right and top are exclusive, left and bottom inclusive. In a window 100 high, with scale 1
    // and no origin, the area at (10, 20) of 30 by 40 gives left 10, bottom 40, right 40 and top
    // 80. The 64-bit parameters keep the sums from overflowing.
    wisp::Rect rect(int64_t x, int64_t y, int64_t width, int64_t height) const {
        return {deviceX(x), deviceY(y + height - 1), deviceX(x + width), deviceY(y - 1)};
    }

  private:
    Hawt_Graphics* hgrp_;
    Ref<GraphicsData> record_;
};

// Returns its argument, so that it can wrap an expression. The trace lists left, right, bottom,
// top, which is not the order of the Rect's own members.
wisp::Rect traced(wisp::Rect rect) {
    trace("rectl=(%i,%i,%i,%i)", rect.left, rect.right, rect.bottom, rect.top);
    return rect;
}

void fill(const Context& context, int64_t x, int64_t y, int32_t width, int32_t height) {
    // An empty area must stop here: with width 0 the far corner would lie to the left of the near
    // one, and a box would still be drawn.
    if (width <= 0 || height <= 0) return;
    const wisp::Point corner = context.point(x, y);
    // The far corner is itself part of the box, hence the -1: x 10 with width 5 ends at 14.
    check(wisp::fillBox(context->hps, corner, context.point(x + width - 1, y + height - 1)));
}

// A text is a string, or an array with an offset and a length. It ends at its first zero.
template <class Source, class... Range>
std::optional<std::string> textOf(Source* source, Range... range) {
    auto text = unlessOutOfMemory([&] { return std::optional<std::string>(narrow(source, range...)); });
    // Without a zero, find gives npos and min keeps the whole size. "ab", a zero and "cd" become
    // "ab".
    if (text) text->resize(std::min(text->find('\0'), text->size()));
    return text;
}

template <class Source, class... Range>
void drawText(Operation& operation, Hawt_Graphics* hgrp, int32_t x, int32_t y, Source* source, Range... range) {
    const Context context(operation, hgrp, source);
    // The text is converted only once the context has been accepted, so a refused source is never
    // read.
    const auto text = context ? textOf(source, range...) : std::nullopt;
    if (!text) return;
    trace("text=%s", text->c_str());
    check(wisp::drawText(context->hps, context.point(x, y), *text));
}

// Draws through `draw`, then measures the same text in the context's space. The text is converted
// first: if that fails, nothing is drawn and the reply is 0. The drawing is a whole operation of
// its own, with its own checks, and the width is measured whether or not it succeeded.
template <class Draw, class Source, class... Range>
int32_t drawAndMeasure(Operation& operation, Hawt_Graphics* hgrp, Draw draw, Source* source, Range... range) {
    const Context context(operation, hgrp, source);
    const auto text = context ? textOf(source, range...) : std::nullopt;
    if (!text) return 0;
    draw();
    // A failed measurement counts as width 0.
    const int32_t width = check(wisp::textBox(context->hps, *text)).value_or(wisp::TextBox()).width();
    operation.setResult("reply=%i", width);
    return width;
}

// What a straight move uncovers inside its source. A copy leaves its source as it is, so that needs no repainting.
bool isUncoveredStrip(wisp::Rect update, wisp::Rect source, int64_t dx, int64_t dy) {
    // A move up uncovers the bottom: with a source from 40 to 80 and dy 10, the strip is 40 to 50.
    // With dy -10 it is 70 to 80, the case on the next line.
    if (dx == 0 && dy > 0) return update.bottom == source.bottom && update.top == source.bottom + dy;
    if (dx == 0) return update.top == source.top && update.bottom == source.top + dy;
    if (dy == 0 && dx > 0) return update.left == source.left && update.right == source.left + dx;
    // Only a move to the left can match here. A slanting move has neither distance at 0 and is
    // never a strip, so all that it uncovers is repainted.
    return dy == 0 && update.right == source.right && update.left == source.right + dx;
}

}  // namespace

// ---- The context

void Iawt_WServer_graphicsCreate(Dawt_WServer_graphicsCreate* request) {
    Operation operation(__func__, request);
    const auto window = operation.record<WindowData>(request->hwnd, request->hgrp);
    if (!window) return;
    replaceRecord<GraphicsData>(request->hgrp, [&](GraphicsData& graphics) {
        // ~GraphicsData releases this space, so nothing else should.
        graphics.hps = check(wisp::getSpace(window->hwnd));
        graphics.hwndParent = window->hwnd;
    });
}

void awt_WServer_graphicsDispose(Hawt_WServer* hawt, Hawt_Graphics* hgrp) {
    Operation operation(__func__, hawt, hgrp);
    // The local reference keeps the record alive through the detaching.
    if (const auto graphics = operation.record<GraphicsData>(hgrp)) detachRecord(*graphics, hgrp);
}

void awt_WServer_graphicsSetOrigin(Hawt_WServer* hawt, Hawt_Graphics* hgrp, int32_t pX, int32_t pY) {
    Operation operation(__func__, hawt, hgrp, pX, pY);
    if (!operation.require(hgrp)) return;
    // Kept in the Java object alone, so it holds from the next converted point on. A clip that is
    // already set was stored in device coordinates and does not move.
    unhand(hgrp)->originX = pX;
    unhand(hgrp)->originY = pY;
}

void awt_WServer_graphicsSetScaling(Hawt_WServer* hawt, Hawt_Graphics* hgrp, float sX, float sY) {
    Operation operation(__func__, hawt, hgrp, sX, sY);
    if (!operation.require(hgrp)) return;
    // Like the origin, this affects later points and leaves the present clip alone.
    unhand(hgrp)->scaleX = sX;
    unhand(hgrp)->scaleY = sY;
}

void awt_WServer_graphicsClipRect(Hawt_WServer* hawt, Hawt_Graphics* hgrp, int32_t pX, int32_t pY, int32_t width,
                                  int32_t height) {
    Operation operation(__func__, hawt, hgrp, pX, pY, width, height);
    // Replaces the earlier clip and does not intersect with it. The rectangle is converted now,
    // with the origin and scale of this moment.
    if (const Context context{operation, hgrp}) check(context->setClip(traced(context.rect(pX, pY, width, height))));
}

void awt_WServer_graphicsClearClip(Hawt_WServer* hawt, Hawt_Graphics* hgrp) {
    Operation operation(__func__, hawt, hgrp);
    // The result needs no check, since removing a clip always returns true.
    if (const Context context{operation, hgrp}) context->setClip(std::nullopt);
}

void awt_WServer_graphicsSetForeground(Hawt_WServer* hawt, Hawt_Graphics* hgrp, Hawt_Color* hcol) {
    Operation operation(__func__, hawt, hgrp, hcol);
    if (const Context context{operation, hgrp, hcol}) check(wisp::setForeground(context->hps, colorValue(hcol)));
}

void awt_WServer_graphicsSetBackground(Hawt_WServer* hawt, Hawt_Graphics* hgrp, Hawt_Color* hcol) {
    Operation operation(__func__, hawt, hgrp, hcol);
    if (const Context context{operation, hgrp, hcol}) check(wisp::setBackground(context->hps, colorValue(hcol)));
}

void awt_WServer_graphicsSetFont(Hawt_WServer* hawt, Hawt_Graphics* hgrp, Hawt_Font* hfnt) {
    Operation operation(__func__, hawt, hgrp, hfnt);
    const auto font = recordOf<FontData>(hfnt);
    // The font's record is part of the check, so a font without one refuses the operation before
    // it is read.
    if (const Context context{operation, hgrp, font}) check(wisp::setFont(context->hps, font->imageFattrs));
}

// ---- Lines and rectangles

void awt_WServer_graphicsDrawLine(Hawt_WServer* hawt, Hawt_Graphics* hgrp, int32_t pX, int32_t pY, int32_t nX,
                                  int32_t nY) {
    Operation operation(__func__, hawt, hgrp, pX, pY, nX, nY);
    const Context context(operation, hgrp);
    if (!context) return;
    // Taken on its own line because the order in which arguments are evaluated is not fixed; this
    // way the start is traced before the end.
    const wisp::Point from = context.point(pX, pY);
    check(wisp::drawLine(context->hps, from, context.point(nX, nY)));
}

void awt_WServer_graphicsDrawRect(Hawt_WServer* hawt, Hawt_Graphics* hgrp, int32_t pX, int32_t pY, int32_t width,
                                  int32_t height) {
    Operation operation(__func__, hawt, hgrp, pX, pY, width, height);
    const Context context(operation, hgrp);
    if (!context) return;
    const wisp::Point corner = context.point(pX, pY);
    // The far corner is at the full width and height, so the outline reaches one pixel further
    // than a filled area: x 10 with width 5 ends at 15, where fill ends at 14. Widened before
    // adding, so that the sum cannot overflow.
    check(wisp::drawBox(context->hps, corner, context.point(int64_t{pX} + width, int64_t{pY} + height)));
}

void awt_WServer_graphicsFillRect(Hawt_WServer* hawt, Hawt_Graphics* hgrp, int32_t pX, int32_t pY, int32_t width,
                                  int32_t height) {
    Operation operation(__func__, hawt, hgrp, pX, pY, width, height);
    if (const Context context{operation, hgrp}) fill(context, pX, pY, width, height);
}

void awt_WServer_graphicsClearRect(Hawt_WServer* hawt, Hawt_Graphics* hgrp, int32_t pX, int32_t pY, int32_t width,
                                   int32_t height) {
    Operation operation(__func__, hawt, hgrp, pX, pY, width, height);
    const Context context(operation, hgrp);
    // The area is cleared in the window's own colour, not in the background set on the graphics,
    // so the window's record is needed too.
    const auto window = context ? check(recordOf<WindowData>(context->hwndParent)) : nullptr;
    if (!window) return;
    // fill draws in the foreground colour, which is therefore swapped for the clearing and put
    // back afterwards.
    const wisp::Color foreground = wisp::foreground(context->hps);
    check(wisp::setForeground(context->hps, window->rgb));
    fill(context, pX, pY, width, height);
    check(wisp::setForeground(context->hps, foreground));
}

// ---- Text

void awt_WServer_graphicsDrawString(Hawt_WServer* hawt, Hawt_Graphics* hgrp, Hjava_lang_String* hstr, int32_t pX,
                                    int32_t pY) {
    Operation operation(__func__, hawt, hgrp, hstr, pX, pY);
    drawText(operation, hgrp, pX, pY, hstr);
}

void awt_WServer_graphicsDrawBytes(Hawt_WServer* hawt, Hawt_Graphics* hgrp, HArrayOfByte* haob, int32_t off,
                                   int32_t len, int32_t pX, int32_t pY) {
    Operation operation(__func__, hawt, hgrp, haob, off, len, pX, pY);
    drawText(operation, hgrp, pX, pY, haob, off, len);
}

void awt_WServer_graphicsDrawChars(Hawt_WServer* hawt, Hawt_Graphics* hgrp, HArrayOfChar* haoc, int32_t off,
                                   int32_t len, int32_t pX, int32_t pY) {
    Operation operation(__func__, hawt, hgrp, haoc, off, len, pX, pY);
    drawText(operation, hgrp, pX, pY, haoc, off, len);
}

int32_t awt_WServer_graphicsDrawStringWidth(Hawt_WServer* hawt, Hawt_Graphics* hgrp, Hjava_lang_String* hstr,
                                            int32_t pX, int32_t pY) {
    Operation operation(__func__, hawt, hgrp, hstr, pX, pY);
    // The draw function opens an Operation of its own inside this one, so both show up as separate
    // calls.
    const auto draw = [&] { awt_WServer_graphicsDrawString(hawt, hgrp, hstr, pX, pY); };
    return drawAndMeasure(operation, hgrp, draw, hstr);
}

int32_t awt_WServer_graphicsDrawBytesWidth(Hawt_WServer* hawt, Hawt_Graphics* hgrp, HArrayOfByte* haob, int32_t off,
                                           int32_t len, int32_t pX, int32_t pY) {
    Operation operation(__func__, hawt, hgrp, haob, off, len, pX, pY);
    const auto draw = [&] { awt_WServer_graphicsDrawBytes(hawt, hgrp, haob, off, len, pX, pY); };
    return drawAndMeasure(operation, hgrp, draw, haob, off, len);
}

int32_t awt_WServer_graphicsDrawCharsWidth(Hawt_WServer* hawt, Hawt_Graphics* hgrp, HArrayOfChar* haoc, int32_t off,
                                           int32_t len, int32_t pX, int32_t pY) {
    Operation operation(__func__, hawt, hgrp, haoc, off, len, pX, pY);
    const auto draw = [&] { awt_WServer_graphicsDrawChars(hawt, hgrp, haoc, off, len, pX, pY); };
    return drawAndMeasure(operation, hgrp, draw, haoc, off, len);
}

// ---- Images and copies

void awt_WServer_graphicsDrawImage(Hawt_WServer* hawt, Hawt_Graphics* hgrp, Hawt_Image* himg, int32_t pX, int32_t pY) {
    Operation operation(__func__, hawt, hgrp, himg, pX, pY);
    const auto image = recordOf<ImageData>(himg);
    // Checks the image's record as well, so its size can be read below.
    const Context context(operation, hgrp, image);
    if (!context) return;
    // The image's size goes through the scale like any other: at scale 2, an image of 16 by 16
    // fills 32 by 32.
    const wisp::Rect target = context.rect(pX, pY, image->width, image->height);
    trace("rectl=(%i,%i,%i,%i)", target.left, target.bottom, target.right, target.top);
    drawImage(context->hps, *image, target);
}

void Iawt_WServer_graphicsCopyArea(Dawt_WServer_graphicsCopyArea* request) {
    Operation operation(__func__, request);
    const Context context(operation, request->hgrp);
    if (!context) return;
    // Each end is scaled before subtracting, so that the distance agrees with where the two points
    // fall after rounding. The origin would cancel out and is left out.
    const int32_t dx = saturate(context.scaledX(request->nX) - context.scaledX(request->pX));
    // Subtracted the other way round, because Wisp's y grows upward: from Java y 50 to 20 at scale
    // 1 gives 30, a move up.
    const int32_t dy = saturate(context.scaledY(request->pY) - context.scaledY(request->nY));
    trace("scroll X=%i,Y=%i", dx, dy);
    const wisp::Rect source = traced(context.rect(request->pX, request->pY, request->width, request->height));

    // Starts empty, and takes up what the scroll leaves in need of painting.
    const wisp::Region update = check(wisp::createRegion());
    // The window is scrolled, not the graphics' space, so the clip has to be handed over
    // explicitly, adjusted to the window's present height.
    wisp::scrollWindow(context->hwndParent, dx, dy, {.area = source, .clip = context->clip(), .update = update});
    // If the rectangles cannot be read, the list is empty and nothing is invalidated.
    for (const wisp::Rect& rect : check(wisp::regionRects(update)).value_or(std::vector<wisp::Rect>())) {
        // The strip that the move itself uncovers keeps its pixels; anything else in the region
        // has no valid content to show and must be repainted.
        if (!isUncoveredStrip(rect, source, dx, dy)) check(wisp::invalidate(context->hwndParent, rect));
    }
    check(wisp::destroyRegion(update));
}

}  // namespace awt
