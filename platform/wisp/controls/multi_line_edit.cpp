// The multi-line edit. Tab is typed into it; Shift+Tab and Control+Tab leave it.
#include "controls/edit.h"

namespace wisp {
namespace {

// Puts two scroll bars, a border and the vertical keys around the text handling of Edit. Layout
// cuts the bars and the corner between them off the bounds and gives Edit the rest. Paging and the
// wheel go through the same scrollers that are painted, and vertical cursor moves share a
// remembered column.
constexpr int32_t kBarSize = theme::kListBarSize;
constexpr int32_t kPaddingY = 1;

class MultiLineEdit : public Edit {
  public:
    explicit MultiLineEdit(Window window) : Edit(window, TextBuffer::Lines::kMany) {}

  private:
    void created(const void*) override { setText(windowText(window())); }

    void layout() override {
        Box rest = bounds().inset(kThinBorder, kThinBorder);
        // The order of cuts matters: the bottom strip goes first and gives up its right end as the
        // corner, so the vertical bar cut next ends just above that corner.
        across_.box = rest.cutBottom(kBarSize);
        corner_ = across_.box.cutRight(kBarSize);
        down_.box = rest.cutRight(kBarSize);
        // The border has already been taken off, so only the remainder of the field margin is cut.
        rest.cutLeft(theme::kFieldMargin - kThinBorder);
        placeText(rest.inset(0, kPaddingY));
    }

    void paint(const Canvas& canvas) override {
        canvas.fill(bounds(), fieldColor());
        paintText(canvas);
        across_.paint(canvas, state().enabled);
        down_.paint(canvas, state().enabled);
        canvas.fill(corner_, theme::kTrack);
        theme::drawFieldBorder(canvas, bounds(), state());
    }

    void press(Spot spot, PointerEvent event) override {
        // A press on the dead corner between the bars is swallowed, so it does not move the
        // cursor.
        if (!corner_.contains(spot)) Edit::press(spot, event);
    }

    bool wheel(PointerEvent event) override {
        Scroller& scroller = event.modifiers.shift ? across_ : down_;
        // Turning the wheel up is positive but scrolls towards smaller positions, hence the minus.
        // One notch up moves by -3 line steps.
        scroller.scrollBy(-event.wheel * kLinesPerNotch * scroller.lineStep);
        repaint();
        return true;
    }

    bool key(KeyEvent event) override {
        bool extend = event.modifiers.shift;
        switch (event.key) {
            case Key::kUp: moveByLines(-1, extend); return true;
            case Key::kDown: moveByLines(1, extend); return true;
            case Key::kPageUp: moveByPage(-down_.values.visible, extend); return true;
            case Key::kPageDown: moveByPage(down_.values.visible, extend); return true;
            case Key::kEnter: type("\n"); return true;
            case Key::kTab:
                if (isReadOnly() || event.modifiers.shift || event.modifiers.control) return false;
                type("\t");
                return true;
            default: return Edit::key(event);
        }
    }

    // A run of vertical moves keeps to one column, also across shorter lines.
    void moveByLines(int32_t lines, bool extend) {
        // If the cursor is still where the last vertical move left it, the old column is kept.
        // Otherwise something else moved it and the column is taken afresh. The initial -1 matches
        // no position, so the first move measures.
        if (buffer_.cursor() != columnHeldAt_) column_ = offsetOf(buffer_.cursor());
        int32_t line = std::clamp(buffer_.lineOf(buffer_.cursor()) + lines, 0, buffer_.lineCount() - 1);
        columnHeldAt_ = positionIn(line, column_);
        moveCursor(columnHeldAt_, extend);
    }

    void moveByPage(int32_t lines, bool extend) {
        // View and cursor move by the same number of lines, so the cursor roughly keeps its place
        // in the view.
        down_.scrollBy(lines);
        moveByLines(lines, extend);
    }

    Box corner_;
    int32_t column_ = 0;
    int32_t columnHeldAt_ = -1;
};

}  // namespace

void registerMultiLineEditClass() { registerClass(kMultiLineEditClass, controlProc<MultiLineEdit>); }

}  // namespace wisp
