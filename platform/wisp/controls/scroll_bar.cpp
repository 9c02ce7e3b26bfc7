// The scroll bar control.
#include "controls/control.h"
#include "controls/scroller.h"

namespace wisp {
namespace {

// Turns pointer, wheel and keys into scroll commands for the owner. The geometry is left to a
// Scroller, whose answers all go through report, which repaints and sends the command with the
// current position. The bar does not carry out lines and pages itself: the owner does so and sets
// the new values with setScrollValues.
std::optional<ScrollCommand> commandOf(Key key) {
    switch (key) {
        case Key::kUp:
        case Key::kLeft: return ScrollCommand::kLineUp;
        case Key::kDown:
        case Key::kRight: return ScrollCommand::kLineDown;
        case Key::kPageUp: return ScrollCommand::kPageUp;
        case Key::kPageDown: return ScrollCommand::kPageDown;
        default: return {};
    }
}

class ScrollBar : public Control {
  public:
    explicit ScrollBar(Window window) : Control(window), scroller_((style() & kVertical) != 0) {
        // With a step of 0 the scroller leaves the position alone for lines and pages, so what is
        // reported with them is the position before the step. Only dragging the thumb changes it
        // here.
        scroller_.lineStep = 0;
    }

    // A click leaves the focus with what is being scrolled. An owner may still give it to the bar.
    bool isTabStop() const override { return false; }

    ScrollValues values() const { return scroller_.values; }
    void setValues(const ScrollValues& values) {
        scroller_.values = values;
        repaint();
    }

  private:
    void layout() override { scroller_.box = bounds(); }

    void paint(const Canvas& canvas) override {
        scroller_.paint(canvas, state().enabled);
        canvas.outline(bounds(), state().focused ? theme::kAccent : theme::kFaintEdge);
    }

    void press(Spot spot, PointerEvent) override {
        // Gripping the thumb gives no command, so report would not repaint. This call shows the
        // thumb as pressed.
        repaint();
        report(scroller_.press(spot));
    }
    void move(Spot spot) override { report(scroller_.move(spot)); }
    void hold(Spot spot) override { report(scroller_.hold(spot)); }
    // Letting go and losing the capture end a press in the same way, so the owner gets its closing
    // command in both cases.
    void release(Spot) override { cancel(); }

    void cancel() override {
        std::optional<ScrollCommand> command = scroller_.release();
        report(command);
        // Releasing the thumb yields kDrop, any other held part kEnd. Adding kEnd after a drop
        // means that every press on a live part finishes with kEnd. If nothing was held, nothing
        // is sent.
        if (command == ScrollCommand::kDrop) report(ScrollCommand::kEnd);
    }

    bool wheel(PointerEvent event) override {
        // Each notch is sent as one line command, so a wheel value of -2 gives two kLineDown.
        for (int notch = std::abs(event.wheel); notch > 0; --notch) {
            report(event.wheel > 0 ? ScrollCommand::kLineUp : ScrollCommand::kLineDown);
        }
        return true;
    }

    bool key(KeyEvent event) override {
        std::optional<ScrollCommand> command = commandOf(event.key);
        report(command);
        // Keys that do not scroll are answered with false, as not handled.
        return command.has_value();
    }

    void report(std::optional<ScrollCommand> command) {
        if (!command) return;
        repaint();
        Scroll scroll{windowId(window()), *command, scroller_.values.position};
        sendMessage(ownerOf(window()), msg::kScroll, Param::of(scroll), Param::of(window()));
    }

    Scroller scroller_;
};

}  // namespace

void registerScrollBarClass() { registerClass(kScrollBarClass, controlProc<ScrollBar>); }

bool setScrollValues(Window bar, const ScrollValues& values) {
    return change<ScrollBar>(bar, [&](ScrollBar& control) { control.setValues(values); });
}

std::optional<ScrollValues> scrollValues(Window bar) {
    return visit<ScrollBar>(bar, std::optional<ScrollValues>(), [](ScrollBar& control) { return control.values(); });
}

}  // namespace wisp
