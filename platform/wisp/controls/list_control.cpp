// The rows of a list, and the calls that serve both kinds of list.
#include "controls/list_control.h"

namespace wisp {
namespace {

// Applies a change to the model, and shows the result.
template <class Answer, class Change>
Answer changeList(Window window, Answer otherwise, Change change) {
    // The answer is taken before the refresh, which runs even if the change was refused.
    return visit<ListControl>(window, otherwise, [&](ListControl& list) {
        Answer answer = change(list);
        list.refresh();
        return answer;
    });
}

// Does not refresh, unlike changeList, so it suits reads and changes that are not drawn.
template <class Answer, class Visitor>
Answer visitItem(Window window, int32_t index, Answer otherwise, Visitor visitor) {
    return visit<ListControl>(window, otherwise, [&](ListControl& list) {
        ListModel::Item* item = list.model.item(index);
        return item ? Answer(visitor(*item)) : otherwise;
    });
}

}  // namespace

void ListControl::placeRows(Box box) {
    // Only whole rows count as visible: a box 100 high with rows of 16 shows 6. The minimum of 1
    // covers a box lower than one row. The extent must be set before `last` is read below.
    scroller_.setExtent(model.count(), std::max(box.height / rowHeight(), 1));
    bool overflows = scroller_.values.last > 0;
    // cutRight answers the strip it cuts off, so without overflow the scroll bar gets a box of no
    // width.
    scroller_.box = box.inset(kThinBorder, kThinBorder).cutRight(overflows ? theme::kListBarSize : 0);
    rows_ = box;
    if (overflows) rows_.cutRight(theme::kListBarSize + kThinBorder);
}

Box ListControl::rowBox(int32_t index) const {
    // Rows above the top item get a position above rows_. With top 3 and rows of 16, item 5 lies
    // 32 below the upper edge.
    return {rows_.x, rows_.y + (index - top()) * rowHeight(), rows_.width, rowHeight()};
}

void ListControl::paintRows(const Canvas& canvas, int32_t indent, Highlight highlight) const {
    theme::State look = state();
    // The loop also draws a last row that only partly fits, and the clip keeps it inside the box.
    canvas.clip(rows_);
    canvas.fill(rows_, theme::kField);
    for (int32_t index = top(); index < model.count() && rowBox(index).y < rows_.bottom(); ++index) {
        const ListModel::Item& item = *model.item(index);
        bool atCursor = index == model.cursor();
        // A list drawn by cursor ignores the selected flags here, and one drawn by selection
        // lights every selected item.
        bool lit = highlight == Highlight::kCursor ? atCursor : item.selected;
        Box row = rowBox(index);
        if (lit) canvas.fill(row, look.enabled ? theme::kAccent : theme::kDisabledText);
        // In a single-selection list a lit row already shows where the cursor is. With multiple
        // selection lit means only selected, so the cursor needs its outline on lit rows too.
        if (atCursor && look.focused && (model.isMultiple() || !lit)) canvas.outline(row, theme::kSelection);
        // Cut after the fill, so that the highlight spans the full width and only the text is
        // indented.
        row.cutLeft(indent);
        canvas.text(row, item.text, lit ? theme::kOnAccent : textColorOn(theme::kField));
    }
    canvas.unclip();
    scroller_.paint(canvas, look.enabled);
}

int32_t ListControl::itemAt(Spot spot) const {
    if (!rows_.contains(spot)) return kNoItem;
    // With top 3 and rows of 16, a spot 40 below the upper edge gives 3 + 40 / 16 = 5. The space
    // below the last item gives an index past the end, hence the check that follows.
    int32_t index = top() + (spot.y - rows_.y) / rowHeight();
    return index < model.count() ? index : kNoItem;
}

int32_t ListControl::itemTowards(Spot spot) const {
    if (model.count() == 0) return kNoItem;
    // A spot just above the rows needs its own case, since -5 / 16 rounds to 0 and would not
    // scroll. Below, the row is capped at the visible count: with top 3 and 10 visible rows that
    // is item 13, the first one hidden.
    int32_t row = spot.y < rows_.y ? -1 : std::min((spot.y - rows_.y) / rowHeight(), scroller_.values.visible);
    return std::clamp(top() + row, 0, model.count() - 1);
}

int32_t ListControl::itemForKey(KeyEvent event) const {
    if (model.count() == 0) return kNoItem;
    // Clamped, so arrows and paging stop at the ends and do not wrap, whereas the search by letter
    // does.
    auto step = [&](int32_t rows) { return std::clamp(model.cursor() + rows, 0, model.count() - 1); };
    switch (event.key) {
        case Key::kUp: return step(-1);
        case Key::kDown: return step(1);
        case Key::kPageUp: return step(-scroller_.values.visible);
        case Key::kPageDown: return step(scroller_.values.visible);
        case Key::kHome: return 0;
        case Key::kEnd: return model.count() - 1;
        default: return isTyping(event) ? model.findByInitial(static_cast<char>(event.character)) : kNoItem;
    }
}

// Moves the cursor and scrolls to it but selects nothing; that is left to the caller. The caller
// must pass an index that exists, as the model stores it unchecked.
void ListControl::moveCursor(int32_t index) {
    model.setCursor(index);
    scroller_.reveal(index, index + 1);
    refresh();
}

bool ListControl::wheel(PointerEvent event) {
    // A positive wheel value lowers the top index, towards the start of the list.
    scroller_.scrollBy(-event.wheel * kLinesPerNotch);
    refresh();
    return true;
}

int32_t insertListItem(Window list, int32_t index, std::string_view text) {
    return changeList(list, kNoItem, [&](ListControl& control) { return control.model.insert(index, text); });
}

bool deleteListItem(Window list, int32_t index) {
    return changeList(list, false, [&](ListControl& control) { return control.model.remove(index); });
}

bool deleteAllListItems(Window list) {
    return change<ListControl>(list, [](ListControl& control) {
        control.model.clear();
        control.refresh();
    });
}

int32_t listItemCount(Window list) {
    return visit<ListControl>(list, 0, [](ListControl& control) { return control.model.count(); });
}

std::optional<std::string> listItemText(Window list, int32_t index) {
    // The lambda returns the text by value, so the answer does not depend on the item living on.
    return visitItem(list, index, std::optional<std::string>(), [](ListModel::Item& item) { return item.text; });
}

bool selectListItem(Window list, int32_t index, bool selected) {
    // Goes straight to the model and not through ListBox::toggle, so a list box sends no kChanged
    // for it.
    return changeList(list, false, [&](ListControl& control) { return control.model.select(index, selected); });
}

int32_t nextSelectedItem(Window list, int32_t after) {
    return visit<ListControl>(list, kNoItem, [&](ListControl& control) { return control.model.nextSelected(after); });
}

bool setListItemHandle(Window list, int32_t index, uint32_t handle) {
    // Needs no refresh, as paintRows does not draw the handle.
    return visitItem(list, index, false, [&](ListModel::Item& item) {
        item.handle = handle;
        return true;
    });
}

uint32_t listItemHandle(Window list, int32_t index) {
    return visitItem(list, index, 0u, [](ListModel::Item& item) { return item.handle; });
}

bool setTopListItem(Window list, int32_t index) {
    return changeList(list, false, [&](ListControl& control) {
        bool exists = control.model.item(index) != nullptr;
        if (exists) control.setTop(index);
        return exists;
    });
}

int32_t topListItem(Window list) {
    return visit<ListControl>(list, kNoItem, [](ListControl& control) { return control.top(); });
}

bool setListItemHeight(Window list, int32_t height) {
    // Zero must be refused, because a stored height of 0 means the natural height.
    return height > 0 && change<ListControl>(list, [&](ListControl& control) {
               control.setRowHeight(height);
               control.refresh();
           });
}

}  // namespace wisp
