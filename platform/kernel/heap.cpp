// Koda's heap. A small block comes from the free list of its size class, or is cut from the current chunk of pages,
// and keeps its class for good. A large block has pages of its own. Lock order: the chunk, then the region.
//
// AddressSanitizer sees only the bytes that were asked for: headers, slack and free blocks are poisoned.
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "futex.h"
#include "host.h"
#include "koda/memory.h"

// For the functions that touch headers.
#define TOUCHES_POISON [[gnu::no_sanitize_address]]

namespace koda {
namespace {

struct Header {
    uint32_t bytes;  // as asked for
    uint32_t link;   // kInUse, else the address of the next free block's header
};

constexpr uint32_t kInUse = 0xB10C'B10D;

constexpr size_t kOverhead = sizeof(Header) + (kAddressSanitizer ? 16 : 0);
constexpr size_t kLargestSmall = 32 * kKilobyte;
constexpr size_t kChunkSize = 512 * kKilobyte;

// Sizes, overhead included, go up by 16 bytes to 128 and then in four steps to each power of two.
struct SizeClass {
    size_t index;
    size_t size;
};

constexpr SizeClass sizeClassOf(size_t total) {
    size_t shift = std::max<size_t>(std::bit_width(total - 1), 7) - 3;
    size_t steps = (total - 1) >> shift;
    return {(shift - 4) * 4 + steps, (steps + 1) << shift};
}

static_assert(sizeClassOf(16).size == 16 && sizeClassOf(17).size == 32 && sizeClassOf(129).size == 160);
static_assert(sizeClassOf(128).index + 1 == sizeClassOf(129).index);

class alignas(64) FreeList {
  public:
    TOUCHES_POISON Header* pop() {
        std::scoped_lock guard(lock_);
        Header* header = first_;
        if (header) first_ = fromWord<Header>(header->link);
        return header;
    }

    TOUCHES_POISON void push(Header* header) {
        std::scoped_lock guard(lock_);
        header->link = toWord(first_);
        first_ = header;
    }

  private:
    WordLock lock_;
    Header* first_ = nullptr;  // Guarded by lock_.
};

class Chunk {
  public:
    Header* cut(size_t size) {
        std::scoped_lock guard(lock_);
        if (left_ < size) {
            auto* pages = static_cast<char*>(allocatePages(kChunkSize));
            if (!pages) return nullptr;
            ASAN_POISON_MEMORY_REGION(pages, kChunkSize);
            next_ = pages;
            left_ = kChunkSize;
        }
        left_ -= size;
        return reinterpret_cast<Header*>(std::exchange(next_, next_ + size));
    }

  private:
    WordLock lock_;
    char* next_ = nullptr;  // Guarded by lock_.
    size_t left_ = 0;       // Guarded by lock_.
};

// Keeps freed blocks poisoned for a while, so that AddressSanitizer catches a late use.
class Quarantine {
  public:
    // Takes one block in and lets the oldest out; null while there is room.
    Header* exchange(Header* header) {
        std::scoped_lock guard(lock_);
        return std::exchange(held_[next_++ % held_.size()], header);
    }

  private:
    WordLock lock_;
    std::array<Header*, 1024> held_{};  // Guarded by lock_.
    size_t next_ = 0;                   // Guarded by lock_.
};

constinit std::array<FreeList, sizeClassOf(kLargestSmall).index + 1> freeLists;
constinit Chunk chunk;
[[maybe_unused]] constinit Quarantine quarantine;

bool isLarge(size_t bytes) { return bytes > kLargestSmall - kOverhead; }

Header* takeSmall(size_t bytes) {
    SizeClass sizeClass = sizeClassOf(bytes + kOverhead);
    Header* header = freeLists[sizeClass.index].pop();
    return header ? header : chunk.cut(sizeClass.size);
}

Header* takeLarge(size_t bytes) {
    if (bytes > INT32_MAX) return nullptr;
    void* pages = allocatePages(bytes + kOverhead);
    if (pages) ASAN_POISON_MEMORY_REGION(pages, roundUp(bytes + kOverhead, kPageSize));
    return static_cast<Header*>(pages);
}

TOUCHES_POISON Header* headerOf(void* block) {
    Header* header = static_cast<Header*>(block) - 1;
    if (!fitsInWord(block) || header->link != kInUse) {
        std::fprintf(stderr, "Koda heap: %p is not an allocated block\n", block);
        std::abort();
    }
    return header;
}

}  // namespace

TOUCHES_POISON void* allocate(size_t bytes) {
    Header* header = isLarge(bytes) ? takeLarge(bytes) : takeSmall(bytes);
    if (!header) return nullptr;
    header->bytes = static_cast<uint32_t>(bytes);
    header->link = kInUse;
    ASAN_UNPOISON_MEMORY_REGION(header + 1, bytes);
    return header + 1;
}

void* allocateZeroed(size_t bytes) {
    void* block = allocate(bytes);
    if (block && !isLarge(bytes)) std::memset(block, 0, bytes);
    return block;
}

TOUCHES_POISON void* reallocate(void* block, size_t bytes) {
    void* moved = allocate(bytes);
    if (moved && block) {
        size_t old = headerOf(block)->bytes;
        std::memcpy(moved, block, std::min(old, bytes));
        release(block);
    }
    return moved;
}

TOUCHES_POISON void release(void* block) {
    if (!block) return;
    Header* header = headerOf(block);
    if (isLarge(header->bytes)) {
        releasePages(header);
        return;
    }
    if constexpr (kAddressSanitizer) {
        header->link = 0;
        ASAN_POISON_MEMORY_REGION(block, roundUp(header->bytes, alignof(uint64_t)));
        header = quarantine.exchange(header);
        if (!header) return;
    }
    freeLists[sizeClassOf(header->bytes + kOverhead).index].push(header);
}

}  // namespace koda
