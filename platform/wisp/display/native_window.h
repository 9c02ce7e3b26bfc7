// The window of the user's desktop that shows one top-level window.
#pragma once

#include "display/scene.h"

struct SDL_Window;

namespace wisp {

class NativeWindow {
  public:
    NativeWindow(const SceneWindow& wanted, const NativeWindow* owner);
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;
    ~NativeWindow();

    Window window() const { return known_.window; }
    uint32_t id() const;
    uint64_t desktopId() const { return desktopId_; }
    bool isFrame() const { return known_.frameStyle.has_value(); }

    // The desktop keeps this window with its owner's.
    void beTransientFor(const NativeWindow& owner);
    // The owner has been made afresh, shown and not minimised, and this window is to be seen with it again.
    void returnWith(const NativeWindow& owner);

    // Reads whether the desktop has the window maximised now, for its state has changed. SDL2's events of the change
    // are no guide: restored from minimised, a maximised window is last said to be restored. Minimised, it stays
    // maximised, for it comes back so.
    void readState();
    // The box that the window had before the desktop maximised it, if it is maximised.
    std::optional<Box> boxBeforeMaximized() const;
    // How often the program had placed the window when it last did what the program asked.
    uint32_t placements() const { return known_.placements; }
    // Asks the desktop to maximise the window from the box where it is.
    void maximize();

    // Does what the program has asked for since the last call.
    void follow(const SceneWindow& wanted);
    // Tells the manager if the user has moved or resized the window.
    void reportUserPlacement();
    void showChanges();

  private:
    Box boxOnDesktop() const;
    void placeAt(const Box& box);

    SDL_Window* native_;  // null when the desktop refused it
    uint64_t desktopId_ = 0;
    SceneWindow known_;
    bool maximized_ = false;
    Box normalBox_;  // the last one while not maximised
};

}  // namespace wisp
