// The items of lists and option menus. Wisp only says that the selection has changed, so each item's handle marks
// whether the item was selected when Java last heard of it.
#pragma once

#include <optional>
#include <vector>

#include "awt_control.h"

namespace awt {

class ItemsData : public ControlData {
  public:
    void insertItem(int32_t index, const Hjava_lang_String* string);
    void deleteItems(int32_t start, int32_t end);
    // The width in pixels of the widest item.
    int32_t longest();

  private:
    // Remembered, or filling a control that fits itself to its items would take quadratic time. The font never changes.
    std::optional<int32_t> longest_;
};

// Brings the marks up to date, and answers the items that have become selected, in order.
std::vector<int32_t> scanSelection(wisp::Window list);

// For Java's own changes, which are not reported.
void selectItem(wisp::Window list, int32_t index, bool selected);

}  // namespace awt
