// A desktop of a test's own: a virtual X server with a window manager, and a user played by xdotool. Failures throw.
#pragma once

#include "support/files.h"
#include "support/process.h"

namespace test {

class VirtualDesktop {
  public:
    VirtualDesktop();
    ~VirtualDesktop();

    // Puts a program on this desktop.
    const Strings& environment() const { return environment_; }

    // Runs xdotool with these arguments, and returns its output without the last line end.
    std::string user(const Strings& arguments) const;

    // Waits until a window with this title shows, and returns its id for `user`. The title is a pattern.
    std::string find(const std::string& title) const;

    // The same, and waits until the window has the keyboard.
    std::string activate(const std::string& title) const;

  private:
    ScratchDir home_;
    Child server_;
    Strings environment_;
    Child windowManager_;
};

}  // namespace test
