// The list box. With multiple selection a click or Space toggles an item; otherwise the selection follows the cursor.
#include "controls/list_control.h"

namespace wisp {
namespace {

// Pointer and keyboard selection both end in goTo and toggle, and toggle alone sends kChanged.
class ListBox : public ListControl {
  public:
    using ListControl::ListControl;

    void refresh() override {
        placeRows(bounds());
        repaint();
    }

  private:
    int32_t naturalRowHeight() const override { return font().height; }

    void paint(const Canvas& canvas) override {
        paintRows(canvas, theme::kListIndent, Highlight::kSelection);
        theme::drawFieldBorder(canvas, bounds(), state());
    }

    void press(Spot spot, PointerEvent event) override {
        scroller_.press(spot);
        repaint();
        int32_t index = itemAt(spot);
        // Only a press on an item of a single-selection list starts a drag. A press on the scroll
        // bar falls outside the rows, so it gives kNoItem and leaves the selection alone.
        selecting_ = index != kNoItem && !model.isMultiple();
        if (index == kNoItem) return;
        // The first click has already brought the cursor here, so the second reports kEntered and
        // does not toggle the item back.
        if (event.clicks == 2 && index == model.cursor()) {
            selecting_ = false;
            return notify(Notice::kEntered);
        }
        goTo(index);
        if (model.isMultiple()) toggle(index);
    }

    void move(Spot spot) override {
        if (scroller_.move(spot)) repaint();
        if (selecting_ && itemAt(spot) != kNoItem) goTo(itemAt(spot));
    }

    void hold(Spot spot) override {
        if (scroller_.hold(spot)) repaint();
        // Holding outside the box steps one row past the visible ones, and moveCursor then scrolls
        // that row into view.
        if (selecting_ && !bounds().contains(spot)) goTo(itemTowards(spot));
    }

    void release(Spot) override { cancel(); }

    void cancel() override {
        selecting_ = false;
        scroller_.release();
        refresh();
    }

    bool key(KeyEvent event) override {
        if (event.key == Key::kEnter) {
            notify(Notice::kEntered);
        } else if (event.character == ' ') {
            // With no cursor yet, Space acts on the first item. In an empty list goTo and toggle
            // both find no item and do nothing.
            int32_t index = std::max(model.cursor(), 0);
            goTo(index);
            if (model.isMultiple()) toggle(index);
        } else if (int32_t index = itemForKey(event); index != kNoItem) {
            goTo(index);
        } else {
            return false;
        }
        return true;
    }

    void goTo(int32_t index) {
        const ListModel::Item* item = model.item(index);
        if (!item) return;
        moveCursor(index);
        // Arriving at an item that is already selected sends no notice, as when Up is pressed on
        // the first row.
        if (!model.isMultiple() && !item->selected) toggle(index);
    }

    void toggle(int32_t index) {
        const ListModel::Item* item = model.item(index);
        if (!item) return;
        model.select(index, !item->selected);
        repaint();
        notify(Notice::kChanged);
    }

    bool selecting_ = false;  // by a drag
};

}  // namespace

void registerListBoxClass() { registerClass(kListBoxClass, controlProc<ListBox>); }

}  // namespace wisp
