// Message dialogs: an icon, a text and up to three buttons, in a window that a frame owns.
#pragma once

#include <optional>
#include <string>

#include "awt_record.h"

namespace awt {

// A modal show that waits for its answer. The number tells its end-of-dialog message from any other show's.
struct ModalShow {
    uint32_t number = 0;
    std::optional<int32_t> answer{};
};

// Attached until the client is destroyed. For the server thread only.
struct MsgDialogData : Record {
    wisp::Window hwnd{};
    wisp::Window hwndClient{};
    wisp::Window hwndIcon{};
    // Null for a button that the dialog lacks.
    wisp::Window hwndOk{};
    wisp::Window hwndCan{};
    wisp::Window hwndHelp{};
    wisp::Window hwndMsg{};
    std::string msg;
    Root<Hawt_MessageDialog> hjava;
    int32_t type = 0;
    int32_t buttons = 0;
    bool modal = false;
    ModalShow* show = nullptr;  // the innermost, while one waits
};

// Sizes the dialog of this frame window to its contents, and centres it on the screen.
void PositionChildren(wisp::Window hwnd);

}  // namespace awt
