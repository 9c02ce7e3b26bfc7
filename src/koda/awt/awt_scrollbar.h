// Scroll bars: free-standing ones, and the two that a window keeps along its bottom and right edges.
#pragma once

#include "awt_control.h"

namespace awt {

struct ScrollData : ControlData {
    wisp::Window hwndParent{};  // for a managed bar the outer window, else the inner one
    int32_t managed = 0;
    int32_t scale = 1;    // Java's units to one of the control's; never below 1
    int32_t maximum = 0;  // as Java gave it

    void show(bool shown) override;
    void place(bool resized) override;
    void onDestroy() override;
};

// For use from a debugger: traces `first` and the scroll bars that are older than it.
void DumpScrollList(const ScrollData* first);

}  // namespace awt
