// The stacks of Koda's threads, in the low region.
#pragma once

#include <optional>

#include "koda/threads.h"

namespace koda {

std::optional<StackBounds> allocateStack(size_t wanted);

// For a stack on which no thread has run.
void releaseStack(StackBounds stack);

// For the calling thread's own stack, which is released some time after the thread has ended.
void retireStack(StackBounds stack);

}  // namespace koda
