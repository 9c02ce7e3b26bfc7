// What the entry field and the multi-line edit share: a text with a caret and a selection, scrolled inside a box.
#pragma once

#include "controls/control.h"
#include "controls/scroller.h"
#include "controls/text_buffer.h"

namespace wisp {

class Edit : public Control {
  public:
    const TextBuffer& buffer() const { return buffer_; }
    void setText(std::string_view text);
    void select(TextSelection selection);
    void replaceSelection(std::string_view text);

    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);
    void setFont(const FontAttributes& attributes);
    std::optional<FontAttributes> realisedFont() const;

  protected:
    Edit(Window window, TextBuffer::Lines lines) : Control(window), buffer_(lines), readOnly_(style() & kReadOnly) {}

    // To be called by `layout`.
    void placeText(Box box);
    Color fieldColor() const;
    void paintText(const Canvas& canvas);

    void selectFont(Space space) const override;
    void press(Spot spot, PointerEvent event) override;
    void move(Spot spot) override;
    void hold(Spot spot) override;
    void release(Spot) override { cancel(); }
    void cancel() override;
    PointerShape pointerShapeAt(Spot spot) const override;
    // The keys that mean the same in one line and in many.
    bool key(KeyEvent event) override;

    // As the user does: nothing changes in a read-only control.
    void type(std::string_view text);
    void moveCursor(int32_t position, bool extend);
    // Both in pixels from the start of the line.
    int32_t offsetOf(int32_t position) const;
    int32_t positionIn(int32_t line, int32_t offset) const;

    TextBuffer buffer_;
    Scroller across_{false};  // in pixels
    Scroller down_{true};     // in lines

  private:
    int32_t advance(int32_t offset, char c) const;
    int32_t positionAt(Spot spot) const;
    Box lineBox(int32_t line) const;
    void paintLine(const Canvas& canvas, int32_t line) const;
    std::optional<int32_t> positionForKey(KeyEvent event) const;
    void textChanged();
    void revealCursor();
    void updateExtents();

    Box textBox_;
    bool readOnly_;
    bool selecting_ = false;         // by a drag
    std::optional<int32_t> widest_;  // of all lines; measured when it is needed, not at every change
    std::optional<FontAttributes> ownFont_;
};

}  // namespace wisp
