// The floating window of an open menu or drop-down list.
#pragma once

#include <functional>

#include "controls/canvas.h"
#include "wisp/window.h"

namespace wisp {

// It only shows what its host paints. The host holds the capture and takes all input, so both work in the host's
// coordinates. When the host moves or disappears, it is told that it has lost the capture.
class Popup {
  public:
    using Painter = std::function<void(const Canvas&)>;

    // The box is shifted as far as it takes to lie on the screen.
    Popup(Window host, Box box, Painter painter);
    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;
    ~Popup();

    Box box() const { return box_; }
    void repaint() const { invalidate(window_); }

  private:
    friend void registerPopupClass();
    static Result procedure(const Message& message);

    Window host_;
    Point hostCorner_;
    Box box_;
    Painter painter_;
    Window window_;
};

// Where a box of the window is on the desktop.
Rect desktopRect(Window window, Box box);

}  // namespace wisp
