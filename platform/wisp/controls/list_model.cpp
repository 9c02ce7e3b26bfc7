// Inserting, removing, selecting and searching list items.
#include "controls/list_model.h"

#include <algorithm>
#include <cctype>

namespace wisp {

int32_t ListModel::insert(int32_t index, std::string_view text) {
    if (!contains(index)) index = count();
    items_.insert(items_.begin() + index, Item{std::string(text)});
    // Keeps the cursor on the same item: at 2, an insertion at 2 moves it to 3.
    if (cursor_ >= index) ++cursor_;
    return index;
}

bool ListModel::remove(int32_t index) {
    if (!contains(index)) return false;
    items_.erase(items_.begin() + index);
    // The cursor follows its item down. If the last item goes while holding the cursor, the cursor
    // steps back: of three items, removing 2 leaves it at 1.
    if (cursor_ > index || cursor_ == count()) --cursor_;
    return true;
}

void ListModel::clear() {
    items_.clear();
    cursor_ = kNoItem;
}

bool ListModel::select(int32_t index, bool selected) {
    if (!contains(index)) return false;
    // Selecting also brings the cursor along here; deselecting leaves it in place.
    if (selected && !multiple_) {
        for (Item& other : items_) other.selected = false;
        cursor_ = index;
    }
    items_[index].selected = selected;
    return true;
}

int32_t ListModel::nextSelected(int32_t after) const {
    // Returning first also keeps after + 1 from overflowing.
    if (after >= count()) return kNoItem;
    for (int32_t index = std::max(after + 1, 0); index < count(); ++index) {
        if (items_[index].selected) return index;
    }
    return kNoItem;
}

int32_t ListModel::findByInitial(char letter) const {
    auto fold = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    // Looks at the cursor's own item last: from 1 in a list of 4 the order is 2, 3, 0, 1. An empty
    // list never reaches the remainder by count().
    for (int32_t step = 1; step <= count(); ++step) {
        int32_t index = (cursor_ + step) % count();
        const std::string& text = items_[index].text;
        if (!text.empty() && fold(text.front()) == fold(letter)) return index;
    }
    return kNoItem;
}

}  // namespace wisp
