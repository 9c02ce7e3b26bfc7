// The user's desktop, through SDL2. Only the display thread calls SDL2, apart from `requestRefresh`.
#pragma once

#include <future>
#include <optional>

#include "wisp/types.h"

namespace wisp {

// The display thread's life: it connects, tells the size of the screen or that there is none, and serves until the
// process exits.
void serveDesktop(std::promise<std::optional<Size>> screen);

// From any thread, with the lock.
void requestRefresh();

}  // namespace wisp
