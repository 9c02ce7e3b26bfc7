// The window procedure behind every control: lifetime, painting, the pointer's capture and repeat, and the tab order.
#include "controls/control.h"

#include <algorithm>

#include "controls/classes.h"

namespace wisp {
namespace {

// mp1 is a const std::function<void(Control&)>*.
constexpr uint32_t kVisit = msg::kFirstControlMessage;

constexpr uint32_t kHoldTimer = 0xFFFF;
// The first repeat takes longer to come than the later ones, so a short click does not repeat.
constexpr uint32_t kHoldDelay = 350;
constexpr uint32_t kHoldInterval = 40;
constexpr uint8_t kMainButton = 1;

// A control's class pointer leads to one of these.
using ControlSlot = std::shared_ptr<Control>;

// The slot is freed on return, but the control lives on for as long as someone else shares it.
void detachControl(Window window) {
    std::unique_ptr<ControlSlot> slot(static_cast<ControlSlot*>(classPointer(window)));
    setClassPointer(window, nullptr);
}

// Goes down depth first. A hidden or disabled window is passed over with all its children, while
// one that is no tab stop still has its children searched.
void collectTabStops(Window parent, std::vector<Window>& stops) {
    for (Window child : childrenOf(parent)) {
        if (!isShowing(child) || !isEnabled(child)) continue;
        if (visit<Control>(child, false, [](Control& control) { return control.isTabStop(); })) stops.push_back(child);
        collectTabStops(child, stops);
    }
}

// kVisit carries a bare pointer, so it goes only to classes whose procedure knows the message.
// Popups and dialogs are not in the list, so visits do not reach them.
bool isControlClass(std::string_view name) {
    constexpr std::string_view kNames[] = {kButtonClass,        kStaticClass,    kListBoxClass,
                                           kDropDownListClass,  kScrollBarClass, kEntryFieldClass,
                                           kMultiLineEditClass, kMenuBarClass,   kPullDownClass};
    return std::ranges::find(kNames, name) != std::end(kNames);
}

}  // namespace

void registerControlClasses() {
    registerButtonClass();
    registerStaticClass();
    registerListBoxClass();
    registerDropDownListClass();
    registerScrollBarClass();
    registerEntryFieldClass();
    registerMultiLineEditClass();
    registerMenuBarClass();
    registerPullDownClass();
    registerPopupClass();
    registerDialogClass();
}

void attachControl(std::shared_ptr<Control> control) {
    // Read before the control is moved into its slot.
    Window window = control->window();
    setClassPointer(window, new ControlSlot(std::move(control)));
}

std::shared_ptr<Control> controlOf(Window window) {
    auto* slot = static_cast<ControlSlot*>(classPointer(window));
    return slot ? *slot : nullptr;
}

// The local pointer keeps the control alive until handle returns, even if a handler destroys the
// window. On kDestroy the slot goes first, so messages that come later find no control and answer
// 0.
Result dispatchToControl(const Message& message) {
    std::shared_ptr<Control> control = controlOf(message.window);
    if (!control) return 0;
    if (message.code == msg::kDestroy) detachControl(message.window);
    return control->handle(message);
}

void visitControl(Window window, const std::function<void(Control&)>& visitor) {
    // The visitor is passed by address and belongs to the caller, so this relies on sendMessage
    // returning only when the message has been handled.
    if (isControlClass(windowClass(window))) sendMessage(window, kVisit, Param::of(&visitor));
}

bool focusNextControl(Window from, bool backwards) {
    std::vector<Window> stops;
    collectTabStops(topLevelOf(from), stops);
    if (stops.empty()) return false;
    // The order is that of the window values, not of places on the screen. With stops 3, 5 and 9,
    // going forwards from 9 wraps round to 3, and backwards from 3 to 9. A window that is no stop
    // itself leads to the first in the chosen direction.
    std::ranges::sort(stops, {}, &Window::value);
    if (backwards) std::ranges::reverse(stops);
    auto next = std::ranges::find(stops, from);
    if (next == stops.end() || ++next == stops.end()) next = stops.begin();
    return setFocus(*next);
}

Result Control::handle(const Message& message) {
    switch (message.code) {
        case kVisit: (*message.mp1.as<const std::function<void(Control&)>*>())(*this); return 0;
        case msg::kCreate:
            // The font comes first, since created and layout may measure text with it.
            measureFont();
            created(message.mp1.as<const void*>());
            layout();
            return 0;
        // The cases fall through from the widest change to the narrowest: a new font needs
        // measuring, layout and repainting, a new size the last two, and enabling only a repaint.
        case msg::kPresentationChanged: measureFont(); [[fallthrough]];
        case msg::kSize: layout(); [[fallthrough]];
        case msg::kEnable: repaint(); return 0;
        case msg::kPaint: paintWindow(); return 0;
        case msg::kFocus:
            if (!message.mp1.as<bool>()) abandon();
            repaint();
            return 0;
        case msg::kCaptureLost: abandon(); return 0;
        case msg::kKey: return handleKey(message.key()) ? 1 : defaultWindowProc(message);
        case msg::kPointerMove:
        case msg::kButtonDown:
        case msg::kButtonUp:
        case msg::kWheel: return handlePointer(message) ? 1 : defaultWindowProc(message);
        case msg::kTimer:
            // A tick may still arrive after the press has ended, and is then ignored.
            if (message.mp1.as<uint32_t>() != kHoldTimer || !pressed_) return 0;
            // Restarted before hold runs, so that if hold ends the press, the timer stays stopped.
            startTimer(window_, kHoldTimer, kHoldInterval);
            isShowing(window_) ? hold(lastSpot_) : abandon();
            return 0;
        default: return defaultWindowProc(message);
    }
}

bool Control::handlePointer(const Message& message) {
    if (message.code == msg::kWheel) return wheel(message.pointer());
    // Messages count y from the bottom, controls from the top: in a control 20 high, y 0 becomes
    // 19.
    lastSpot_ = {message.point().x, bounds().height - 1 - message.point().y};
    if (message.code == msg::kPointerMove) {
        setPointerShape(pointerShapeAt(lastSpot_));
        move(lastSpot_);
    } else if (message.pointer().button != kMainButton) {
        return false;
    } else if (message.code == msg::kButtonDown) {
        if (isTabStop()) setFocus(window_);
        setPressed(true);
        press(lastSpot_, message.pointer());
    } else if (pressed_) {
        // The press is over and the capture settled before release runs, since release may send
        // messages that change or destroy the window. A button that comes up without a press here
        // is used up with no effect.
        setPressed(false);
        release(lastSpot_);
    }
    return true;
}

// The control has first choice of each key, so Tab moves the focus only if the control did not use
// it.
bool Control::handleKey(KeyEvent event) {
    if (key(event)) return true;
    return event.key == Key::kTab && focusNextControl(window_, event.modifiers.shift);
}

void Control::paintWindow() {
    Painting painting(window_);
    selectFont(painting);
    paint(Canvas(painting, bounds(), font_));
}

void Control::setPressed(bool pressed) {
    pressed_ = pressed;
    if (pressed) {
        startTimer(window_, kHoldTimer, kHoldDelay);
    } else {
        stopTimer(window_, kHoldTimer);
    }
    updateCapture();
}

// The order matters: cancel must already find the control not pressed, and it may change the
// answer of keepsPointer, which setPressed asks when it settles the capture.
void Control::abandon() {
    pressed_ = false;
    cancel();
    setPressed(false);
    repaint();
}

void Control::updateCapture() {
    bool wanted = pressed_ || keepsPointer();
    // Acts only on a difference, so a control never gives up a capture that another window holds.
    if (wanted != (captureWindow() == window_)) setCapture(wanted ? window_ : Window{});
}

// Selects the font just as paintWindow does, so that the measures fit what is drawn.
void Control::measureFont() {
    WindowSpace space(window_);
    selectFont(space);
    font_ = Typeface::of(space);
}

Box Control::bounds() const {
    Rect rect = windowRect(window_);
    return {0, 0, std::min(rect.width(), kMaxExtent), std::min(rect.height(), kMaxExtent)};
}

// Disabled text has its own colour whatever was set. Otherwise the window's own foreground wins,
// and failing that a colour is chosen to suit the background.
Color Control::textColorOn(Color background) const {
    if (!isEnabled(window_)) return theme::kDisabledText;
    return foregroundParam(window_, Inherit::kNo).value_or(theme::textOn(background));
}

void Control::notify(Notice notice, Param detail) const {
    sendMessage(ownerOf(window_), msg::kControl, Param::of(Notification{windowId(window_), notice}), detail);
}

}  // namespace wisp
