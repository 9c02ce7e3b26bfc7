// The values, reports and layout of scroll bars.
#include "awt_scrollbar.h"

namespace awt {
namespace {

// The values that Java passes as `orient` when it creates a bar.
enum Orientation : int32_t { kHorizontal = 0, kVertical = 1 };

// Larger values are scaled down.
constexpr int32_t kLargestControlValue = 32767;

// Finds a bar by its id, which is all that a scroll message tells about its sender. One list
// serves the bars of all windows, so ids must differ across windows too.
ControlList& mapAnchor = neverDestroyed<ControlList>();

// ---- Values

void setValues(ScrollData& bar, int64_t value, int64_t visible, int32_t minimum, int32_t maximum) {
    // Kept unscaled, because division loses the remainder: 65535 at scale 2 becomes 32767, which
    // would come back as 65534.
    bar.maximum = maximum;
    // At least 1, since small ranges divide to 0 and the scale is later a divisor and a factor. A
    // maximum of 100 gives 1, and 65534 gives 2.
    bar.scale = std::max(maximum / kLargestControlValue, 1);
    if (minimum > kLargestControlValue || maximum > kLargestControlValue) {
        trace("Scaling down Java Range to fit Wisp range");
        trace("val=%li,vis=%li,min=%i,max=%i,scale=%i", value, visible, minimum, maximum, bar.scale);
        value /= bar.scale;
        visible /= bar.scale;
        minimum /= bar.scale;
        maximum /= bar.scale;
        trace("val=%li,vis=%li,min=%i,max=%i", value, visible, minimum, maximum);
    }
    // An inverted range collapses to its minimum. Without this the clamp below would get an upper
    // bound under its lower one, which is undefined.
    maximum = std::max(maximum, minimum);
    // The subtraction is done in 64 bits, as a negative minimum could overflow 32.
    visible = std::clamp<int64_t>(visible, 0, int64_t{maximum} - minimum);
    // The control's last position leaves room for the visible part. A range of 0 to 100 with 10
    // visible ends at 90, and a value of 95 is set as 90.
    const int32_t last = saturate(maximum - visible);
    check(wisp::setScrollValues(bar.hwnd, {std::min(saturate(value), last), minimum, last, saturate(visible)}));
}

// The reverse of the scaling in setValues(), multiplied in 64 bits before it is saturated.
// Position 100 at scale 2 is 200 for Java, so with a scale above 1 only multiples of it are ever
// reported.
int32_t inJavaUnits(const ScrollData& bar, int32_t units) { return saturate(int64_t{units} * bar.scale); }

wisp::ScrollValues valuesOf(const ScrollData& bar) {
    // If the query fails, the callers go on with default values.
    return check(wisp::scrollValues(bar.hwnd)).value_or(wisp::ScrollValues());
}

void reportScroll(wisp::Scroll scroll) {
    using enum wisp::ScrollCommand;
    trace(kProcedureGroup, "Window id=%u", scroll.id);
    const auto bar = mapAnchor.find<ScrollData>(scroll.id);
    // An id that is not in the list, such as that of a bar already destroyed, is ignored.
    if (!bar) return;
    // Read from the peer at each message, so a target that Java has changed since creation takes
    // effect.
    Hawt_Scrollbarable* target = static_cast<Classawt_Scrollbar*>(unhand(bar->hjava))->scrollTarget;
    switch (scroll.command) {
        case kLineUp: return callBack(target, "lineUp", "()V");
        case kLineDown: return callBack(target, "lineDown", "()V");
        case kPageUp: return callBack(target, "pageUp", "()V");
        case kPageDown: return callBack(target, "pageDown", "()V");
        case kDrag:
        // Drags and drops carry a position, which goes out in Java's units. The line and page
        // commands pass only their direction.
        case kDrop: return callBack(target, "dragAbsolute", "(I)V", {inJavaUnits(*bar, scroll.position)});
        case kEnd: return;
    }
}

// ---- Managed bars

// While both bars show, they leave the corner between them free.
void ManageScrollBars(const WindowData& window) {
    constexpr uint32_t kPlace = wisp::kMove | wisp::kSize;
    constexpr int32_t kSize = wisp::kScrollBarSize;
    const wisp::Position outer = positionOf(window.hwndReal);
    const wisp::Window across = window.hwndScrollH;
    const wisp::Window down = window.hwndScrollV;
    // The corner is given up only while both bars exist and show; a lone bar takes the full edge.
    const int32_t corner = across && down && isShown(across) && isShown(down) ? kSize : 0;
    if (across) {
        trace("Managing horizontal scroll bar");
        // y 0 is the bottom edge. In an outer window 200 wide, with both bars showing, this one
        // covers x from 0 to 200 - kSize.
        check(wisp::setPosition(across, {kPlace, 0, 0, outer.width - corner, kSize}));
    }
    if (down) {
        trace("Managing vertical scroll bar");
        // Starts above the corner and ends at the top: with a height of 100 and both bars showing,
        // it covers y from kSize to 100.
        check(wisp::setPosition(down, {kPlace, outer.width - kSize, corner, kSize, outer.height - corner}));
    }
}

// ---- Procedures

// It may stand in front of both the outer and the inner window.
wisp::Result ScrollbarOwnerSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    const auto window = recordOf<WindowData>(message.window);
    // The replaced procedures are kept in the record, so without one there is nowhere to pass the
    // message.
    if (!window) return procedure.answer(0);
    if (message.code == wisp::msg::kScroll) {
        trace("%s", wisp::messageName(message.code));
        reportScroll(message.mp1.as<wisp::Scroll>());
    }
    // Each of the two windows had its own procedure replaced, managed bars using the outer one's
    // slot and the others the inner one's. The message has to go on to the procedure of the window
    // it came to.
    const bool outer = message.window == window->hwndReal;
    const wisp::Result result = procedure.passOn(outer ? window->pfnManagedScrollbar : window->pfnScrollbar);
    // Laid out after the earlier procedure has dealt with the new position, and only for the outer
    // window, whose size the bars follow.
    if (outer && message.code == wisp::msg::kPositionChanged) ManageScrollBars(*window);
    return result;
}

wisp::Result ScrollbarSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    return serveControl(procedure, message);
}

// Any value but the two known ones is reported as an exception and answered as horizontal.
bool isVertical(int32_t orientation) {
    if (orientation == kHorizontal || orientation == kVertical) {
        trace(orientation == kVertical ? "vertical scroll bar" : "horizontal scroll bar");
    } else {
        report("java/lang/IllegalArgumentException", "invalid orientation value");
    }
    return orientation == kVertical;
}

}  // namespace

void DumpScrollList(const ScrollData* first) {
    TraceScope scope(__func__, kDumpGroup, "ptr=%p", static_cast<const void*>(first));
    // The cast relies on the list holding nothing but ScrollData, which is all that
    // scrollbarCreate adds.
    for (const ScrollData* bar = first; bar; bar = static_cast<const ScrollData*>(bar->next)) {
        trace(kDumpGroup, "Entry at=%p", static_cast<const void*>(bar));
        trace(kDumpGroup, "  hwnd       = %p", printable(bar->hwnd));
        trace(kDumpGroup, "  id         = %u", bar->id);
        trace(kDumpGroup, "  hwndParent = %p", printable(bar->hwndParent));
        trace(kDumpGroup, "  hjava      = %p", static_cast<void*>(bar->hjava.get()));
        trace(kDumpGroup, "  managed    = %s", bar->managed ? "yes" : "no");
        trace(kDumpGroup, "  pfn        = %p", reinterpret_cast<void*>(bar->pfn));
        trace(kDumpGroup, "  scale      = %i", bar->scale);
        trace(kDumpGroup, "  maximum    = %i", bar->maximum);
        trace(kDumpGroup, "  next       = %p", static_cast<void*>(bar->next));
    }
}

void ScrollData::show(bool shown) {
    // Comes before the layout, because ManageScrollBars() asks which bars are shown to decide on
    // the corner.
    ControlData::show(shown);
    forceLayout(hwndParent);
}

void ScrollData::place(bool resized) {
    // The place of a managed bar follows from its window, so geometry that Java asks for is not
    // applied to it.
    if (managed == 0) ControlData::place(resized);
}

void ScrollData::onDestroy() {
    // From here on reportScroll() no longer finds the bar, and its id can be given out again.
    mapAnchor.remove(*this);
    const auto window = recordOf<WindowData>(hwndParent);
    if (!window) return;
    // The comparison protects a newer bar that may have taken this slot in the meantime.
    if (window->hwndScrollH == hwnd) window->hwndScrollH = {};
    if (window->hwndScrollV == hwnd) window->hwndScrollV = {};
    // The slots are cleared first, so that the remaining bar can take over the corner.
    forceLayout(hwndParent);
}

void Iawt_WServer_scrollbarCreate(Dawt_WServer_scrollbarCreate* request) {
    Operation operation(__func__, request);
    const auto window = operation.record<WindowData>(request->hwnd, request->hscr);
    if (!window) return;
    // The id is needed to create the window, but it is taken only when the bar joins the list
    // below.
    const uint16_t id = mapAnchor.lowestFreeId();
    trace("Window id=%u", id);
    const bool managed = request->managed == 1;
    const bool vertical = isVertical(request->orient);
    // Managed bars sit in the outer window, at its edges; the others are children of the inner
    // one, where Java places them.
    const wisp::Window parent = managed ? window->hwndReal : window->hwnd;
    const auto bar = createControl<ScrollData>(
        request->hscr, *window,
        {.window = {.windowClass = wisp::kScrollBarClass,
                    .parent = parent,
                    .style = vertical ? wisp::kVertical : wisp::kHorizontal,
                    .visible = managed,
                    .id = id},
         .procedure = ScrollbarSubClassProc,
         .containerProcedure = ScrollbarOwnerSubClassProc,
         .containerSlot = managed ? &WindowData::pfnManagedScrollbar : &WindowData::pfnScrollbar});
    if (!bar) return;
    // show() and onDestroy() reach the window through this field.
    bar->hwndParent = parent;
    bar->managed = request->managed;
    mapAnchor.add(*bar);
    resetGeometry(bar->hwnd);
    // ManageScrollBars() must not learn of an unmanaged bar, or it would move it to the edge.
    if (!managed) return;
    (vertical ? window->hwndScrollV : window->hwndScrollH) = bar->hwnd;
    // Needs the slot set just before, since the layout sees only the bars that the window names.
    forceLayout(parent);
}

// The value and the minimum are read from the control and scaled back, while the maximum comes
// from the record, where it is exact.
CONTROL_OPERATION(scrollbarSetValues, ScrollData, hscr,
                  setValues(control, request->nValue, request->visible, request->minimum, request->maximum))
CONTROL_OPERATION(scrollbarValue, ScrollData, hscr, request->reply = inJavaUnits(control, valuesOf(control).position))
CONTROL_OPERATION(scrollbarMinimum, ScrollData, hscr, request->reply = inJavaUnits(control, valuesOf(control).first))
CONTROL_OPERATION(scrollbarMaximum, ScrollData, hscr, request->reply = control.maximum)
COMMON_CONTROL_OPERATIONS(scrollbar, ScrollData, hscr)

}  // namespace awt
