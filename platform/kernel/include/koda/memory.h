// Koda's heap and Koda's pages. Both lie in the low region: a word can hold the address of any block or page.
// Every call may be made from any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "koda/ptr32.h"
#include "koda/status.h"

namespace koda {

// Blocks are 8-aligned. The result is null when the region is exhausted.
KODA_API void* allocate(size_t bytes);
KODA_API void* allocateZeroed(size_t bytes);
// As realloc: on failure the result is null and the block is untouched.
KODA_API void* reallocate(void* block, size_t bytes);
// Accepts null.
KODA_API void release(void* block);

// An object in Koda's heap, or null.
template <class T, class... Arguments>
T* create(Arguments&&... arguments) {
    static_assert(alignof(T) <= 8);
    void* block = allocate(sizeof(T));
    return block ? new (block) T(std::forward<Arguments>(arguments)...) : nullptr;
}

template <class T>
void destroy(T* object) {
    if (object) object->~T();
    release(object);
}

struct Destroy {
    template <class T>
    void operator()(T* object) const {
        destroy(object);
    }
};

// Owns what create() made.
template <class T>
using Owner = std::unique_ptr<T, Destroy>;

constexpr size_t kPageSize = 4096;

// Zero-filled, writable pages that hold this many bytes, or null. A page costs memory only once it is touched.
KODA_API void* allocatePages(size_t bytes);
// Gives back all the pages of one allocatePages().
KODA_API Status releasePages(void* pages);

}  // namespace koda
