// Frames: their operations, and the procedures of the frame window and of its client.
#include "awt_frame.h"

#include <algorithm>

#include "awt_callback.h"
#include "awt_geometry.h"
#include "awt_misc.h"
#include "awt_operation.h"
#include "wisp/controls.h"

namespace awt {
namespace {

namespace msg = wisp::msg;

// Creates Java frames, carries out their operations, and tells Java what happens to their windows.
// Iawt_WServer_frameCreate attaches a FrameData record and makes the windows, and hookUp ties the
// two together; from then on operations find the record through the Java handle, and the two
// procedures find it through the window. Requests go down to Wisp and messages come back up:
// FrameSubClassProc writes back a moved frame's origin, while layOutClient writes back the
// client's size and calls resize. The record is detached when the frame window receives kDestroy.
constexpr std::string_view kClientClass = "awtClass";
// Stays on the title bar until frameSetTitle replaces it.
constexpr std::string_view kFirstTitle = "Varn AWT Frame Window";

// The font of every frame that has not been given one.
const Ref<FontData>& defaultFont() {
    // Filled on the first call; every later call returns the same record, so frames without a font
    // of their own share one.
    static const auto& font = neverDestroyed<Ref<FontData>>([] {
        auto filled = std::make_shared<FontData>();
        GetDefaultFont(*filled);
        return filled;
    }());
    return font;
}

// ---- The procedures

// As high as a line in the font of `measured`.
void placeStatusBar(const FrameData& frame, wisp::Window measured) {
    const auto metrics = check(wisp::fontMetrics(wisp::WindowSpace(measured)));
    // Without metrics the bar gets height 0 rather than a stale one.
    const int32_t height = metrics ? metrics->maxBaselineExtent : 0;
    // The width comes from the client even when `measured` is the bar itself.
    const int32_t width = positionOf(frame.hwndClient).width;
    // Wisp counts from the bottom left, so 0, 0 sets the bar on the client's bottom edge. It is
    // raised so that it lies above its siblings.
    check(wisp::setPosition(frame.hwndStatusBar, {wisp::kMove | wisp::kSize | wisp::kRaise, 0, 0, width, height}));
}

// Places the bar, then reports to Java the room left above it. For a minimised frame it stops
// after the bar and leaves resizeOwed set; FrameSubClassProc calls it again later to make up for
// that.
void layOutClient(FrameData& frame) {
    trace(kProcedureGroup, "Resizing status bar");
    placeStatusBar(frame, frame.hwndClient);
    // Assigned on each layout, so the first one that finds the frame no longer minimised also
    // clears the debt.
    frame.resizeOwed = positionOf(frame.hwnd).flags & wisp::kMinimized;
    if (frame.resizeOwed) return;
    const wisp::Position client = positionOf(frame.hwndClient);
    const wisp::Position bar = positionOf(frame.hwndStatusBar);
    // Java gets the height without a visible bar: a client 300 high with a bar of 16 is reported
    // as 284, and as 300 when the bar is hidden. The fields are stored before the callback, so
    // that resize finds the new size in them.
    writeBackSize(unhand(frame.hjava), client.width, client.height - (bar.flags & wisp::kShow ? bar.height : 0));
    callBack(frame.hjava, "resize", "()V");
}

// The frame stays open until Java hides it or disposes of it.
void askToQuit(const FrameData* frame) {
    if (frame && !frame->hwndOwner) {
        // Only a frame without an owner asks Java to quit. An owned frame, or a window that has no
        // record, just sounds the alarm.
        callBack(frame->hjava, "handleQuit", "()V");
    } else {
        check(wisp::soundAlarm(wisp::Alarm::kNote));
    }
}

// The procedure of the client's window class, so it can already be called while the window is
// being created, before hookUp has set a record. That is why each use of `frame` allows for null.
wisp::Result FrameClientWindowProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    const auto frame = recordOf<FrameData>(message.window);
    switch (message.code) {
        case msg::kEraseBackground: procedure.note(); return procedure.answer(1);
        case msg::kButtonDown:
            // Other buttons leave the switch and get the default handling.
            if (message.pointer().button != 1) break;
            procedure.note();
            check(wisp::setFocus(message.window));
            return procedure.answer(0);
        case msg::kPaint:
            procedure.note();
            if (frame) paintBackground(message.window, frame->rgb);
            return procedure.answer(0);
        case msg::kSize:
        case msg::kPresentationChanged:
            procedure.note();
            if (frame) layOutClient(*frame);
            return procedure.answer(0);
        case msg::kClose:
            procedure.note();
            // Answered here and not passed to the default procedure: whether the frame goes away
            // is left to Java.
            askToQuit(frame.get());
            return procedure.answer(0);
    }
    return procedure.passToDefault();
}

wisp::Result FrameSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    const auto frame = recordOf<FrameData>(message.window);
    // Without a record there is no pfn to pass the message on to.
    if (!frame) return procedure.answer(0);
    if (message.code == msg::kDestroy) {
        procedure.note();
        // Detached before the message is passed on, so that nothing finds a record for a dying
        // window. The local `frame` still holds the record, which is needed for pfn just below.
        detachRecord(*frame);
    }
    // The replaced procedure goes first, and its result is the answer. What follows only observes.
    const wisp::Result result = procedure.passOn(frame->pfn);
    if (message.code == msg::kPositionChanged) {
        procedure.note();
        const wisp::Position& position = *message.mp1.as<const wisp::Position*>();
        // Only a real move is written back. The size reaches Java by another way, through the
        // client's layOutClient.
        if (position.flags & wisp::kMove) writeBackOrigin(unhand(frame->hjava), message.window, position);
    }
    // A frame is restored at the size that it has, so its client hears nothing.
    if (message.code == msg::kMinimize && frame->resizeOwed) layOutClient(*frame);
    return result;
}

// ---- Creation

wisp::Frame createFrameWindow(bool hasTitleBar, wisp::Window owner) {
    uint32_t style = wisp::kSizingBorder;
    if (hasTitleBar) style |= wisp::kTitleBar;
    // An owned frame gets no task list entry of its own.
    if (!owner) style |= wisp::kTaskList;
    trace("Using parent hwnd=%p", printable(wisp::kDesktop));
    trace("Using flstyle=%x", style);
    // Must come before createFrame, which names this class for the client. It runs again for each
    // frame.
    check(wisp::registerClass(kClientClass, FrameClientWindowProc));
    const wisp::Frame windows = wisp::createFrame(
        {.style = style, .title = kFirstTitle, .clientClass = kClientClass, .owner = owner, .icon = frameIcon()});
    trace("Created hwnd=%p,client=%p", printable(windows.frame), printable(windows.client));
    if (owner) trace("Using owner=%p", printable(owner));
    return windows;
}

// Makes the bar as a child of the client, with its text in a colour that contrasts with the
// background. It is given its place later, by placeStatusBar.
wisp::Window createStatusBar(wisp::Window client, wisp::Color background) {
    const wisp::Window bar = check(wisp::createWindow(
        {.windowClass = wisp::kStaticClass, .parent = client, .owner = client, .style = wisp::kStaticLine}));
    check(wisp::setBackgroundParam(bar, background));
    check(wisp::setFontParam(bar, defaultFont()->fontNameSize));
    check(wisp::setForegroundParam(bar, contrastTo(background)));
    trace("Status bar handle=%p", printable(bar));
    return bar;
}

// From here on the procedures hear of the frame's windows.
void hookUp(FrameData& frame) {
    trace("Frame hwnd=%p", printable(frame.hwnd));
    trace("Client hwnd=%p", printable(frame.hwndClient));
    trace("Status Bar hwnd=%p", printable(frame.hwndStatusBar));
    // Both records are set before the subclassing, because FrameSubClassProc answers 0 to every
    // message for a window without a record and passes none of them on.
    setRecord(frame.hwnd, &frame);
    setRecord(frame.hwndClient, &frame);
    frame.pfn = check(wisp::subclassWindow(frame.hwnd, FrameSubClassProc));
}

void placeInScreenCorner(FrameData& frame, int32_t width, int32_t height) {
    const wisp::Size screen = wisp::screenSize();
    // Cut to the screen: 2000 by 1500 on a screen of 1024 by 768 becomes 1024 by 768. The cut size
    // is also what frameReshape later compares with.
    frame.dimensions = {0, 0, std::min(width, screen.width), std::min(height, screen.height)};
    reshape(frame.hwnd, 0, 0, frame.dimensions.width, frame.dimensions.height);
    // Measured by the bar, which createStatusBar has given its font; the client has been given
    // none at this point.
    placeStatusBar(frame, frame.hwndStatusBar);
}

}  // namespace

void Iawt_WServer_frameCreate(Dawt_WServer_frameCreate* request) {
    Operation operation(__func__, request);
    const auto parent = recordOf<FrameData>(request->hpfrm);
    // No parent is fine, but a parent handle that has no record is refused.
    if (!operation.require(request->hfrm, request->hcol, parent || !request->hpfrm)) return;
    const auto frame = attachRecord<FrameData>(request->hfrm);
    if (!frame) return;
    if (parent) frame->hwndOwner = parent->hwnd;
    const wisp::Frame windows = createFrameWindow(request->tbar == 1, frame->hwndOwner);
    // Without a window no kDestroy will ever come to detach the record, so it is detached here.
    if (!check(windows.frame)) return detachRecord(*frame);

    frame->hwnd = windows.frame;
    frame->hwndClient = windows.client;
    frame->defaultFont = defaultFont();
    frame->rgb = colorBytes(request->hcol);
    check(wisp::setBackgroundParam(frame->hwnd, frame->rgb));
    // Needs the client and the colour, both set above. It must precede hookUp, since a layout uses
    // the bar's handle.
    frame->hwndStatusBar = createStatusBar(frame->hwndClient, frame->rgb);
    hookUp(*frame);
    // Last, so that the moves and sizes it causes reach procedures that have a complete record.
    placeInScreenCorner(*frame, request->width, request->height);
}

// Does not detach the record itself. Destroying the window brings kDestroy to FrameSubClassProc,
// which does.
void Iawt_WServer_frameDispose(Dawt_WServer_frameDispose* request) {
    operate<FrameData>(__func__, request, request->hfrm,
                       [](FrameData& frame) { check(wisp::destroyWindow(frame.hwnd)); });
}

void Iawt_WServer_frameShow(Dawt_WServer_frameShow* request) {
    operate<FrameData>(__func__, request, request->hfrm, [](FrameData& frame) {
        check(wisp::showWindow(frame.hwnd, true));
        check(wisp::setActiveWindow(frame.hwnd));
    });
}

// The windows and the record stay, so the frame can be shown again.
void Iawt_WServer_frameHide(Dawt_WServer_frameHide* request) {
    operate<FrameData>(__func__, request, request->hfrm,
                       [](FrameData& frame) { check(wisp::showWindow(frame.hwnd, false)); });
}

void Iawt_WServer_frameSetTitle(Dawt_WServer_frameSetTitle* request) {
    Operation operation(__func__, request);
    const auto frame = operation.record<FrameData>(request->hfrm, request->hstr);
    if (!frame) return;
    const std::string title = narrow(request->hstr);
    trace("new title=%s", title.c_str());
    check(wisp::setWindowText(frame->hwnd, title));
}

// Every frame shows the toolkit's own icon.
void Iawt_WServer_frameSetIconImage(Dawt_WServer_frameSetIconImage* request) { Operation operation(__func__, request); }

void Iawt_WServer_frameSetDefaultFont(Dawt_WServer_frameSetDefaultFont* request) {
    Operation operation(__func__, request);
    const auto font = recordOf<FontData>(request->hfnt);
    // The font's record, not its Java handle, takes part in the check, so `font` can be used
    // freely below.
    const auto frame = operation.record<FrameData>(request->hfrm, font);
    if (!frame) return;
    frame->defaultFont = font;
    // A kPresentationChanged that reaches the client runs layOutClient, which fits the bar to the
    // height of the client's new font.
    for (const wisp::Window window : {frame->hwnd, frame->hwndClient, frame->hwndStatusBar}) {
        check(wisp::setFontParam(window, font->fontNameSize));
    }
}

void Iawt_WServer_frameReshape(Dawt_WServer_frameReshape* request) {
    operate<FrameData>(__func__, request, request->hfrm, [&](FrameData& frame) {
        if (!frame.dimensions.become({request->nX, request->nY, request->nWidth, request->nHeight})) return;
        reshape(frame.hwnd, request->nX, request->nY, request->nWidth, request->nHeight);
    });
}

// Grows the frame once, downward and to the right. It sets no limit for later. Wisp would cut a greater size from the
// top, so it is cut here first.
void Iawt_WServer_frameSetMinSize(Dawt_WServer_frameSetMinSize* request) {
    operate<FrameData>(__func__, request, request->hfrm, [&](FrameData& frame) {
        const wisp::Position now = positionOf(frame.hwnd);
        // Never shrinks: a frame 400 wide that is asked for 300 stays at 400.
        const int32_t width = std::max(now.width, std::min(request->width, wisp::kLargestTopLevel));
        const int32_t height = std::max(now.height, std::min(request->height, wisp::kLargestTopLevel));
        // Keeps the top edge where it is. A frame at y 100 and 200 high has its top at 300; grown
        // to 300 high, it must start at 0. The result is already a Wisp coordinate, so it goes
        // straight to setPosition and not through reshape.
        const int32_t bottom = saturate(int64_t{now.y} + now.height - height);
        check(wisp::setPosition(frame.hwnd, {wisp::kMove | wisp::kSize, now.x, bottom, width, height}));
    });
}

void Iawt_WServer_frameHasStatusBar(Dawt_WServer_frameHasStatusBar* request) {
    // True of any frame with a record, even while its bar is hidden.
    operate<FrameData>(__func__, request, request->hfrm, [&](FrameData&) { request->reply = 1; });
}

void Iawt_WServer_frameShowStatusBar(Dawt_WServer_frameShowStatusBar* request) {
    operate<FrameData>(__func__, request, request->hfrm, [&](FrameData& frame) {
        check(wisp::showWindow(frame.hwndStatusBar, request->status != 0));
        // Comes after the bar is shown or hidden, because layOutClient reads the bar's kShow flag
        // to work out the height that it reports to Java.
        forceLayout(frame.hwnd);
    });
}

void Iawt_WServer_frameShowingStatusBar(Dawt_WServer_frameShowingStatusBar* request) {
    // The bar's own flag, so a visible bar in a hidden frame still counts as showing.
    operate<FrameData>(__func__, request, request->hfrm,
                       [&](FrameData& frame) { request->reply = isShown(frame.hwndStatusBar); });
}

void Iawt_WServer_frameSetStatusMessage(Dawt_WServer_frameSetStatusMessage* request) {
    Operation operation(__func__, request);
    const auto frame = operation.record<FrameData>(request->hfrm, request->hstr);
    if (!frame) return;
    const std::string status = narrow(request->hstr);
    trace("new status=%s", status.c_str());
    check(wisp::setWindowText(frame->hwndStatusBar, status));
}

}  // namespace awt
