// What the manager and the graphics engine ask of the display.
#pragma once

namespace wisp {

// Without the lock. The first call chooses and opens the display, and gives the desktop its size. False when there is
// no display, which has then been said on standard error.
bool openDisplay();

// With the lock: something that the user can see or hear has changed.
void wakeDisplay();

// From any thread, with or without the lock: to the program's diagnostic hook, else to standard error.
void diagnose(const char* text);

}  // namespace wisp
