// Koda's heap, which lies in the low region: a word can hold the address of any block.
#pragma once

#include <cstddef>

#include "koda/ptr32.h"

#define KODA_API __attribute__((visibility("default")))

namespace koda {

// Blocks are 8-aligned. The result is null when the region is exhausted.
KODA_API void* allocate(size_t bytes);
KODA_API void* allocateZeroed(size_t bytes);
// Accepts null.
KODA_API void release(void* block);

}  // namespace koda
