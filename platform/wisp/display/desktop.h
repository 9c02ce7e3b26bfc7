// The user's desktop, through SDL2. Only the display thread calls SDL2, apart from `requestRefresh`.
#pragma once

#include <optional>

#include "wisp/types.h"

namespace wisp {

// Answers the size of the screen.
std::optional<Size> connectToDesktop();
[[noreturn]] void serveDesktop();

// From any thread, with the lock.
void requestRefresh();

}  // namespace wisp
