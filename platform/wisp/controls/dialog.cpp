// Building a dialog, and running it until it has a result.
#include "controls/dialog.h"

#include "controls/control.h"

namespace wisp {
namespace {

// Builds a modal frame of controls and runs it in a message loop of its own until a result is set.
// The constructor stores the object in the client's window pointer, and procedure uses that
// pointer to bring messages back to it. place has to come before add, because add works out
// positions from the client's current height. Closing, commands and keys lead to end or accept;
// end fills result_, which stops the loop in run.
constexpr std::string_view kDialogClass = "Dialog";
constexpr int32_t kButtonWidth = 84;

// Rectangles of windows count y upwards, so the bottom is the smaller value. A hidden frame, or
// one whose position cannot be had, gives the whole screen instead.
Rect areaToCentreOn(Window owner) {
    Window frame = topLevelOf(owner);
    std::optional<Position> at = isShowing(frame) ? queryPosition(frame) : std::nullopt;
    if (at) return {at->x, at->y, at->x + at->width, at->y + at->height};
    return {0, 0, screenSize().width, screenSize().height};
}

// The start of a stretch centred between two others, and kept on a screen of the given extent.
int32_t centred(int32_t length, int32_t from, int32_t to, int32_t screen) {
    // A length of 200 between 100 and 500 on a screen of 1024 starts at 100 + 200 / 2 = 200. The
    // max is applied last, so a frame longer than the screen starts at 0.
    return std::max(std::min(from + (to - from - length) / 2, screen - length), 0);
}

}  // namespace

void registerDialogClass() { registerClass(kDialogClass, Dialog::procedure); }

Dialog::Dialog(Window owner, std::string_view title)
    : owner_(owner),
      frame_(createFrame({.style = owner ? kTitleBar | kDialog : kTitleBar | kDialog | kTaskList,
                          .title = title,
                          .clientClass = kDialogClass,
                          .owner = owner})) {
    // Until this pointer is set, procedure hands the client's messages to the default procedure.
    setWindowPointer(frame_.client, this);
    setBackgroundParam(frame_.frame, theme::kDialog);
    setFontParam(frame_.frame, kDefaultFont);
    font_ = Typeface::of(WindowSpace(frame_.client));
}

Dialog::~Dialog() {
    // The pointer is cleared first, so a kDestroy sent by the next call no longer reaches an
    // object that is being destroyed.
    setWindowPointer(frame_.client, nullptr);
    destroyWindow(frame_.frame);
}

Box Dialog::place(int32_t width, int32_t height) {
    Box client{0, 0, width + 2 * theme::kDialogMargin, height + 2 * theme::kDialogMargin};
    if (std::optional<Rect> outer = frameRectFromClient(frame_.frame, {0, 0, client.width, client.height})) {
        Rect area = areaToCentreOn(owner_);
        int32_t x = centred(outer->width(), area.left, area.right, screenSize().width);
        int32_t y = centred(outer->height(), area.bottom, area.top, screenSize().height);
        setPosition(frame_.frame, {kMove | kSize, x, y, outer->width(), outer->height()});
    }
    return client.inset(theme::kDialogMargin, theme::kDialogMargin);
}

// Boxes count y down from the top of the client, window origins up from its bottom. In a client
// 200 high, a box with y 10 and height 30 has its bottom at 40 and gets the origin 160.
Window Dialog::add(std::string_view windowClass, Box box, std::string_view text, uint32_t style, uint16_t id,
                   const void* data) {
    return createWindow({.windowClass = windowClass,
                         .parent = frame_.client,
                         .owner = frame_.client,
                         .text = text,
                         .style = style,
                         .visible = true,
                         .origin = {box.x, windowRect(frame_.client).top - box.bottom()},
                         .size = {box.width, box.height},
                         .id = id,
                         .data = data});
}

Window Dialog::addButton(Box& row, std::string_view label, uint16_t id) {
    Box box = row.cutLeft(kButtonWidth);
    row.cutLeft(theme::kDialogGap);
    return add(kButtonClass, box, label, id == kOkId ? kDefaultButton : kPushButton, id);
}

// The gap after the last button is taken off again: two buttons need 2 * 84 plus one gap. The room
// loses the whole strip, with a margin above it.
Box Dialog::cutButtonRow(Box& room, int32_t buttons) const {
    Box row = room.cutBottom(buttonHeight());
    room.cutBottom(theme::kDialogMargin);
    return row.cutRight(buttons * (kButtonWidth + theme::kDialogGap) - theme::kDialogGap);
}

DialogResult Dialog::run(Window focus) {
    if (!frame_.frame) return DialogResult::kFailed;
    Window modalBefore = systemModalWindow();
    Window activeBefore = activeWindow();
    showWindow(frame_.frame, true);
    setSystemModalWindow(frame_.frame);
    setActiveWindow(frame_.frame);
    setFocus(focus);
    runLoop();
    showWindow(frame_.frame, false);
    // The earlier modal window may have been destroyed while the loop ran, so it is tested before
    // it gets its role back.
    setSystemModalWindow(isWindow(modalBefore) ? modalBefore : Window{});
    if (isShowing(activeBefore)) setActiveWindow(activeBefore);
    return *result_;
}

void Dialog::runLoop() {
    while (!result_) {
        Message message;
        if (getMessage(message)) {
            dispatchMessage(message);
        } else {
            // This loop has swallowed a quit that the loop around it also needs, so it is posted
            // again with its parameters before the dialog ends.
            postMessage(currentQueue(), msg::kQuit, message.mp1, message.mp2);
            end(DialogResult::kCancel);
        }
    }
}

Result Dialog::procedure(const Message& message) {
    auto* dialog = static_cast<Dialog*>(windowPointer(message.window));
    if (!dialog) return defaultWindowProc(message);
    switch (message.code) {
        case msg::kEraseBackground: return 1;
        case msg::kClose:
        case msg::kDestroy: dialog->end(DialogResult::kCancel); return 0;
        case msg::kControl: dialog->notified(message.mp1.as<Notification>()); return 0;
        case msg::kCommand:
            // Commands other than kOkId cancel. accept may leave result_ unset, and then the
            // dialog stays open.
            message.mp1.as<Command>().id == kOkId ? dialog->accept() : dialog->end(DialogResult::kCancel);
            return 0;
        case msg::kKey:
            if (message.key().key == Key::kEscape) dialog->end(DialogResult::kCancel);
            if (message.key().key == Key::kEnter) dialog->accept();
            return 1;
        case msg::kWheel: return 1;
        default: return defaultWindowProc(message);
    }
}

}  // namespace wisp
