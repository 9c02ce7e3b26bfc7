// The items, selection and cursor behind the list box and the drop-down list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wisp/controls.h"

namespace wisp {

class ListModel {
  public:
    struct Item {
        std::string text;
        uint32_t handle = 0;
        bool selected = false;
    };

    explicit ListModel(bool multiple) : multiple_(multiple) {}

    bool isMultiple() const { return multiple_; }
    int32_t count() const { return static_cast<int32_t>(items_.size()); }
    // Null where there is no such item.
    Item* item(int32_t index) { return contains(index) ? &items_[index] : nullptr; }
    const Item* item(int32_t index) const { return contains(index) ? &items_[index] : nullptr; }

    // An index outside the list appends. Answers where the item went.
    int32_t insert(int32_t index, std::string_view text);
    bool remove(int32_t index);
    void clear();

    // In a single-selection list, selecting drops the previous selection.
    bool select(int32_t index, bool selected);
    int32_t nextSelected(int32_t after) const;

    // The item that the keyboard acts on, or kNoItem.
    int32_t cursor() const { return cursor_; }
    void setCursor(int32_t index) { cursor_ = index; }
    // The next item after the cursor, wrapping round, whose text begins with the letter in either case.
    int32_t findByInitial(char letter) const;

  private:
    bool contains(int32_t index) const { return index >= 0 && index < count(); }

    std::vector<Item> items_;
    bool multiple_;
    int32_t cursor_ = kNoItem;
};

}  // namespace wisp
