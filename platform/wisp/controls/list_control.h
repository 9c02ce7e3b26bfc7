// What the list box and the drop-down list share: items in rows, with a scroll bar when they do not all fit.
#pragma once

#include "controls/control.h"
#include "controls/list_model.h"
#include "controls/scroller.h"

namespace wisp {

class ListControl : public Control {
  public:
    explicit ListControl(Window window) : Control(window), model((style() & kMultipleSelection) != 0) {}

    ListModel model;

    // To be called after any change to the model.
    virtual void refresh() = 0;
    void setRowHeight(int32_t height) { rowHeight_ = std::min(height, kMaxExtent); }
    int32_t top() const { return scroller_.values.position; }
    void setTop(int32_t index) { scroller_.values.position = index; }

  protected:
    virtual int32_t naturalRowHeight() const = 0;
    int32_t rowHeight() const { return rowHeight_ > 0 ? rowHeight_ : naturalRowHeight(); }
    void layout() override { refresh(); }
    bool wheel(PointerEvent event) override;

    // The border is drawn over the outermost pixels of the rows, so that a box n rows high shows n rows.
    void placeRows(Box box);
    enum class Highlight { kSelection, kCursor };
    void paintRows(const Canvas& canvas, int32_t indent, Highlight highlight) const;

    int32_t itemAt(Spot spot) const;
    // For a drag: one row beyond the visible ones when the pointer is above or below them.
    int32_t itemTowards(Spot spot) const;
    // The item that an arrow, paging or letter key leads to from the cursor, or kNoItem.
    int32_t itemForKey(KeyEvent event) const;
    void moveCursor(int32_t index);

    Scroller scroller_{true};

  private:
    Box rowBox(int32_t index) const;

    Box rows_;
    int32_t rowHeight_ = 0;
};

}  // namespace wisp
