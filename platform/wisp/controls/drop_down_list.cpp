// The drop-down list. While it is open the cursor roams, and the selection changes only when an item is chosen.
#include "controls/list_control.h"
#include "controls/popup.h"

namespace wisp {
namespace {

// For a window that has no room below its field.
constexpr int32_t kDefaultRows = 8;
constexpr int32_t kTextIndent = theme::kFieldMargin + 2;

// The field shows the selected item, and a popup shows the rows. Whether popup_ holds a value is
// the whole open state: it decides where presses and keys go and whether the pointer is kept. The
// model's cursor marks the row aimed at, apart from the selected one.
class DropDownList : public ListControl {
  public:
    using ListControl::ListControl;

    void refresh() override {
        repaint();
        if (!popup_) return;
        placeRows(popup_->box());
        popup_->repaint();
    }

    bool isOpen() const { return popup_.has_value(); }

    void close() {
        popup_.reset();
        scroller_.release();
        // The cursor may have roamed, so it goes back to the selected item, and the next opening
        // starts from there.
        model.setCursor(model.nextSelected(kNoItem));
        updateCapture();
        repaint();
    }

  private:
    int32_t naturalRowHeight() const override { return font().height + 2 * (kThinBorder + theme::kDropDownPadding); }
    Box field() const { return bounds().cutTop(naturalRowHeight()); }
    bool keepsPointer() const override { return isOpen(); }

    void paint(const Canvas& canvas) override {
        canvas.fill(bounds(), background());
        theme::State look = state();
        look.pressed = isOpen();
        Box rest = field();
        Color face = theme::drawButton(canvas, rest, look, background());
        theme::drawArrow(canvas, rest.cutRight(theme::kDropDownArrowWidth), theme::Direction::kDown, textColorOn(face),
                         face);
        rest.cutLeft(kTextIndent);
        canvas.clip(rest);
        if (auto* item = model.item(model.nextSelected(kNoItem))) canvas.text(rest, item->text, textColorOn(face));
    }

    void open() {
        // The notice goes out before the list is measured, so that items added in answer to it
        // count towards the height. Visibility is tested after it, since the owner may have hidden
        // the window.
        notify(Notice::kDropDown);
        if (!isShowing(window())) return;
        Box list = bounds();
        list.cutTop(field().height);
        // Without room for a single row below the field, the list takes one to eight rows: 3 items
        // give three, 20 give eight, and none still gives one.
        if (list.height < rowHeight()) list.height = std::clamp(model.count(), 1, kDefaultRows) * rowHeight();
        popup_.emplace(window(), list, [this](const Canvas& canvas) {
            paintRows(canvas, kTextIndent, Highlight::kCursor);
            theme::drawFieldBorder(canvas, canvas.bounds(), state());
        });
        aiming_ = false;
        // keepsPointer answers from popup_, so the capture is updated after popup_ changes, here
        // as in close.
        updateCapture();
        refresh();
        if (model.cursor() != kNoItem) moveCursor(model.cursor());
    }

    // Selecting comes before closing, because close moves the cursor to whatever is selected. The
    // notice comes last, when the list is already shut. An index that does not exist, such as
    // kNoItem, closes the list without a notice.
    void choose(int32_t index) {
        bool exists = model.select(index, true);
        close();
        if (exists) notify(Notice::kChanged);
    }

    void press(Spot spot, PointerEvent) override {
        if (!isOpen()) {
            pressedAt_ = spot;
            if (field().contains(spot)) open();
        } else if (popup_->box().contains(spot)) {
            scroller_.press(spot);
            aimAt(spot);
        } else {
            // A press outside the popup closes the list without choosing; that includes the field
            // itself where the popup does not cover it.
            close();
        }
    }

    void move(Spot spot) override {
        // A move reported at the spot of the opening press is ignored, so aiming_ stays false and
        // the release of that click chooses nothing.
        if (!isOpen() || spot == pressedAt_) return;
        scroller_.move(spot);
        aimAt(spot);
    }

    void aimAt(Spot spot) {
        // A release chooses only while this is true. Off the rows or during a scroll it turns
        // false, but the cursor stays on the last item it reached.
        aiming_ = !scroller_.isHeld() && itemAt(spot) != kNoItem;
        if (aiming_) model.setCursor(itemAt(spot));
        popup_->repaint();
    }

    void hold(Spot spot) override {
        if (scroller_.hold(spot)) refresh();
    }

    void release(Spot spot) override {
        // A release that ends a scroll is not a choice, even with the pointer over a row.
        if (scroller_.release()) return refresh();
        if (isOpen() && aiming_) choose(itemAt(spot));
    }

    void cancel() override { close(); }
    bool wheel(PointerEvent event) override { return isOpen() && ListControl::wheel(event); }
    bool key(KeyEvent event) override { return isOpen() ? keyWhileOpen(event) : keyWhileClosed(event); }

    bool keyWhileClosed(KeyEvent event) {
        if (event.character == ' ' || event.key == Key::kEnter || (event.key == Key::kDown && event.modifiers.alt)) {
            open();
            return true;
        }
        int32_t index = itemForKey(event);
        // A key that leads to the item already selected sends no kChanged, yet it counts as
        // handled.
        if (index != kNoItem && !model.item(index)->selected) choose(index);
        return index != kNoItem;
    }

    bool keyWhileOpen(KeyEvent event) {
        if (event.character == ' ' || event.key == Key::kEnter) {
            choose(model.cursor());
        } else if (event.key == Key::kEscape || event.key == Key::kTab) {
            close();
        } else if (int32_t index = itemForKey(event); index != kNoItem) {
            moveCursor(index);
        }
        // Tab closes the list but is reported as not handled, which leaves it free to serve
        // another purpose.
        return event.key != Key::kTab;
    }

    std::optional<Popup> popup_;
    // Near the edge of the screen the list opens under the pointer, and the opening click must not choose from it.
    Spot pressedAt_;
    bool aiming_ = false;
};

}  // namespace

void registerDropDownListClass() { registerClass(kDropDownListClass, controlProc<DropDownList>); }

bool isDroppedDown(Window dropDownList) {
    return visit<DropDownList>(dropDownList, false, [](DropDownList& list) { return list.isOpen(); });
}

bool closeDropDown(Window dropDownList) {
    return change<DropDownList>(dropDownList, [](DropDownList& list) { list.close(); });
}

}  // namespace wisp
