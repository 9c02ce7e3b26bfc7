// Frames: a top-level window, its client, and a status bar along the client's bottom edge.
#pragma once

#include "awt_font.h"

namespace awt {

// Attached until the frame window is destroyed. For the server thread only.
struct FrameData : Record {
    wisp::Window hwnd{};
    Root<Hawt_Frame> hjava;
    wisp::Window hwndOwner{};  // null unless it belongs to another frame
    wisp::Window hwndClient{};
    wisp::Window hwndStatusBar{};
    Ref<FontData> defaultFont;
    wisp::Color rgb = 0;
    // What the frame's own procedure, the menus' and the menu items' each replaced on the frame window.
    wisp::WindowProc pfn = nullptr;
    wisp::WindowProc pfnMenu = nullptr;
    wisp::WindowProc pfnMenuItem = nullptr;
    Dimensions dimensions;
    bool resizeOwed = false;  // the client was laid out while the frame was minimised
};

// What the desktop shows for every frame.
wisp::Icon frameIcon();

}  // namespace awt
