// The selection of lists and option menus. Wisp only says that it has changed, so each item's handle marks whether
// the item was selected when Java last heard of it.
#pragma once

#include <vector>

#include "awt_control.h"

namespace awt {

// Brings the marks up to date, and answers the items that have become selected, in order.
std::vector<int32_t> scanSelection(wisp::Window list);

// For Java's own changes, which are not reported.
void selectItem(wisp::Window list, int32_t index, bool selected);

void insertItem(wisp::Window list, int32_t index, const Hjava_lang_String* string);

}  // namespace awt
