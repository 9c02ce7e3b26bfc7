// A desktop of a test's own: a virtual X server with a window manager, and a user played by xdotool. Failures throw.
#pragma once

#include <functional>

#include "support/files.h"
#include "support/process.h"

namespace test {

class VirtualDesktop {
  public:
    VirtualDesktop();
    ~VirtualDesktop();

    // Puts a program on this desktop.
    const Strings& environment() const { return environment_; }

    // Runs xdotool with these arguments, and returns its output without the last line end. A search that a window cut
    // short by vanishing under it runs again.
    std::string user(const Strings& arguments) const;

    // Waits until a window with this title shows, and returns its id for `user`. The title is a pattern.
    std::string find(const std::string& title) const;

    // The same, and waits until the window has the keyboard.
    std::string activate(const std::string& title) const;

    // What xprop says of one property of a window, without the line end; `asBytes` shows a text as its bytes.
    std::string property(const std::string& window, const std::string& name, bool asBytes = false) const;

    // Whether `done` answers true within some seconds. For what the desktop does in its own time.
    static bool eventually(const std::function<bool()>& done);

  private:
    ScratchDir home_;
    Child server_;
    Strings environment_;
    Child windowManager_;
};

}  // namespace test
