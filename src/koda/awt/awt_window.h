// Java's windows. Each is two of Wisp's: the outer one is moved, shown and destroyed, and carries the managed scroll
// bars; the inner one fills the rest of it, and holds the drawing, the controls and the child windows.
#pragma once

#include <atomic>

#include "awt_frame.h"

namespace awt {

// Attached until the inner window is destroyed. For the server thread only, but for `scrollUpdate` and for the fields
// that never change after creation.
struct WindowData : Record {
    wisp::Window hwndReal{};  // the outer window
    wisp::Window hwnd{};      // the inner window
    Root<Hawt_Window> hjava;
    bool trackingMotion = false;
    // The inner window holds the pointer capture while either of these two is set.
    bool pointerInside = false;
    bool buttonDown = false;
    wisp::Color rgb = 0;
    int32_t margin = 0;
    wisp::Window hwndScrollH{};
    wisp::Window hwndScrollV{};
    std::atomic<bool> scrollUpdate = false;  // from a scroll until the callback thread has delivered its expose
    Ref<FrameData> frameData;
    // What the container procedure of each kind of control replaced; null until the first such control.
    wisp::WindowProc pfnList = nullptr;
    wisp::WindowProc pfnToggle = nullptr;
    wisp::WindowProc pfnScrollbar = nullptr;
    wisp::WindowProc pfnManagedScrollbar = nullptr;  // on the outer window
    wisp::WindowProc pfnOptionMenu = nullptr;
    wisp::WindowProc pfnButton = nullptr;
    Dimensions dimensions;
};

}  // namespace awt
