// Push buttons, check boxes, radio buttons and owner-drawn buttons.
#include "controls/control.h"

namespace wisp {
namespace {

// The kind in the style decides how a button looks, whom it tells of a click and which keys it
// takes. Pressing only changes highlighted_; the click itself comes with the release or a key.
class Button : public Control {
  public:
    using Control::Control;

    bool isChecked() const { return checked_; }
    void setCheck(bool checked) {
        checked_ = checked;
        repaint();
    }

  private:
    uint32_t kind() const { return style() & kButtonKindMask; }
    bool hasMark() const { return kind() == kAutoCheckBox || kind() == kRadioButton; }

    Size naturalSize() const {
        int32_t label = font().width(windowText(window()));
        if (hasMark()) return {theme::kMarkSize + theme::kMarkGap + label, std::max(font().height, theme::kMarkSize)};
        return {std::max(label + 2 * theme::kButtonPaddingX, theme::kMinButtonWidth),
                font().height + 2 * theme::kButtonPaddingY};
    }

    // Taking the size at creation as fitted lets the layout that follows pass its first test and
    // go on to the natural size.
    void created(const void*) override {
        if (style() & kAutoSize) fittedSize_ = Size{bounds().width, bounds().height};
    }

    // A size other than the last fitted one was set from elsewhere, and from then on the button
    // leaves its size alone.
    void layout() override {
        if (fittedSize_ != Size{bounds().width, bounds().height}) fittedSize_.reset();
        if (!fittedSize_ || fittedSize_ == naturalSize()) return;
        // Stored before the window is resized, so that the layout which the new size brings finds
        // a match and stops there.
        fittedSize_ = naturalSize();
        sizeWindow(window(), fittedSize_->width, fittedSize_->height);
    }

    void paint(const Canvas& canvas) override {
        if (kind() == kUserButton) return askOwnerToPaint(canvas.space());
        // The pressed look follows highlighted_ and not isPressed(), so a button looks released
        // while the pointer is dragged off it.
        theme::State look = state();
        look.pressed = highlighted_;
        look.on = hasMark() ? checked_ : (style() & kDefaultButton) != 0;
        if (hasMark()) return paintMarked(canvas, look);
        Color face = theme::drawButton(canvas, bounds(), look, background());
        canvas.centredText(bounds(), windowText(window()), look.on ? theme::kOnAccent : textColorOn(face));
    }

    void paintMarked(const Canvas& canvas, theme::State look) const {
        Box rest = bounds();
        canvas.fill(rest, background());
        // The strip cut off is as high as the button, and the square mark is centred within it.
        // What remains in rest is for the gap and the label.
        Box mark = rest.cutLeft(theme::kMarkSize).centred(theme::kMarkSize, theme::kMarkSize);
        (kind() == kRadioButton ? theme::drawRadioButton : theme::drawCheckBox)(canvas, mark, look, background());
        rest.cutLeft(theme::kMarkGap);
        std::string label = windowText(window());
        canvas.text(rest, label, textColorOn(background()));
        if (look.focused)
            theme::drawFocusLine(canvas,
                                 rest.cutLeft(font().width(label)).centred(font().width(label), font().height + 2));
    }

    uint32_t buttonState() const {
        return (highlighted_ ? uint32_t{kHighlighted} : 0) | (isEnabled(window()) ? 0 : uint32_t{kButtonDisabled});
    }

    // The request carries the state now and the state before. Flipping the changed bits gives the
    // latter: an enabled button just highlighted sends kHighlighted and 0. A full repaint changes
    // nothing, so both are equal.
    void askOwnerToPaint(Space space, uint32_t changedState = 0) const {
        const ButtonPaint request{window(), space, buttonState(), buttonState() ^ changedState};
        notify(Notice::kPaintButton, Param::of(&request));
    }

    void highlight(bool highlighted) {
        // Pointer moves call this again and again, and only a real change may cost a repaint or a
        // message to the owner.
        if (highlighted_ == highlighted) return;
        highlighted_ = highlighted;
        if (kind() == kUserButton) return askOwnerToPaint(WindowSpace(window()), kHighlighted);
        repaint();
    }

    void press(Spot, PointerEvent) override { highlight(true); }
    void move(Spot spot) override { highlight(isPressed() && bounds().contains(spot)); }
    void cancel() override { highlight(false); }

    // Letting go outside the button takes the press back without a click.
    void release(Spot spot) override {
        highlight(false);
        if (bounds().contains(spot)) click();
    }

    // Enter does not click a check box or radio button; answering false leaves the key to the
    // default handling.
    bool key(KeyEvent event) override {
        bool presses = event.character == ' ' || (event.key == Key::kEnter && !hasMark());
        if (presses) click();
        return presses;
    }

    // A check box flips before its owner is told, so the owner already reads the new state. A
    // radio button only reports the click, and its mark changes through setCheck alone. The owner
    // may destroy the window while it handles the message, so nothing here touches the control
    // afterwards.
    void click() {
        if (kind() == kAutoCheckBox) setCheck(!checked_);
        if (hasMark()) return notify(Notice::kClicked);
        Command command{windowId(window()), CommandSource::kPushButton};
        sendMessage(ownerOf(window()), msg::kCommand, Param::of(command));
    }

    bool checked_ = false;
    bool highlighted_ = false;
    std::optional<Size> fittedSize_;  // while the button sizes itself
};

}  // namespace

void registerButtonClass() { registerClass(kButtonClass, controlProc<Button>); }

bool setCheck(Window button, bool checked) {
    return change<Button>(button, [&](Button& control) { control.setCheck(checked); });
}

bool isChecked(Window button) {
    return visit<Button>(button, false, [](Button& control) { return control.isChecked(); });
}

}  // namespace wisp
