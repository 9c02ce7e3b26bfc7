// What SDL2 leaves undone on an X11 desktop. Elsewhere these do nothing.
#pragma once

struct SDL_Window;

namespace wisp {

void ringBell(SDL_Window* anyWindow);

// SDL2 wakes its event wait with a message to its newest window, sent over a connection of its own. The server may
// get it after that window has been destroyed, and Xlib ends the process for such an error unless this has been called.
void forgiveLateWakeUps();

}  // namespace wisp
