// The layout of the heap: a pool of blocks that hold the bodies, then the handles, and two mark bits for every 8 bytes.
#pragma once

#include <span>

#include "sys_api.h"

// The first word of every free block, and all of a body that has been freed.
constexpr uint32_t kFreePattern = 0x55555555;
constexpr uint32_t kAlignment = 8;

// A header word, 4 bytes past a multiple of 8, and a body.
struct Block {
    static constexpr uint32_t kFree = 1;

    uint32_t header;  // the size, with the header, and kFree
    __extension__ uint32_t body[];

    static Block* ofBody(const void* body) { return koda::fromWord<Block>(koda::toWord(body) - sizeof(Block)); }
    static constexpr uint32_t sizeFor(uint32_t bytes) { return (bytes + sizeof(Block) + kAlignment - 1) & -kAlignment; }

    uint32_t size() const { return header & -kAlignment; }
    bool isFree() const { return header & kFree; }
    Block* offset(uint32_t bytes) const { return koda::fromWord<Block>(koda::toWord(this) + bytes); }
    Block* next() const { return offset(size()); }

    void makeUsed(uint32_t bytes) {
        header = bytes;
        body[0] = kFreePattern;
    }
    void makeFree(uint32_t bytes) {
        header = bytes | kFree;
        body[0] = kFreePattern;
    }
};

// Of a handle. A body that is kReached is pinned.
enum Mark : uint32_t { kUnreached = 0, kSoftlyReached = 1, kReached = 3 };

struct Heap {
    static constexpr uint32_t kMarksPerWord = 16;

    // Fixed at start-up.
    Block* pool;
    Block* poollimit;  // its header is 0, which ends a walk
    Handle* hpool;
    Handle* hpoollimit;
    uint32_t* markbits;
    uint32_t marksize;
    uint32_t TotalMemoryCtr;
    uint32_t FreeMemoryLowWaterMark;

    // Guarded by heapLock.
    Block* allochand;
    Handle* hpoolhand;       // the slots before it are taken, or belong to a run
    Handle* hpoolused;       // the slots from here on have never been used
    uint32_t FreeMemoryCtr;  // without what is left in the threads' runs

    // Whether the word points anywhere into the pool, or into the handles.
    bool inPool(uint32_t word) const { return word - koda::toWord(pool) < TotalMemoryCtr; }
    bool inHandles(uint32_t word) const { return word >= koda::toWord(hpool) && word < koda::toWord(hpoollimit); }

    bool isHandle(uint32_t word) const { return inHandles(word) && word % sizeof(Handle) == 0; }
    // False for a free slot, and for a body outside the heap, such as a class record.
    bool hasBlock(const Handle& handle) const { return inPool(handle.obj.bits()); }
    std::span<Handle> handles() const { return {hpool, hpoolused}; }

    Mark markOf(const void* address) const {
        const uint32_t index = markIndex(address);
        return Mark(markbits[index / kMarksPerWord] >> index % kMarksPerWord * 2 & kReached);
    }
    void mark(const void* address, Mark mark) {
        const uint32_t index = markIndex(address);
        markbits[index / kMarksPerWord] |= mark << index % kMarksPerWord * 2;
    }
    uint32_t markIndex(const void* address) const { return (koda::toWord(address) - koda::toWord(pool)) / kAlignment; }
};

inline Heap heap;

// The "Heap lock".
inline constinit sys_mon_t heapLock;

// Merges a free block with the free blocks that follow it.
inline void mergeFreeBlocks(Block* block) {
    uint32_t size = block->size();
    while (block->offset(size)->isFree()) size += block->offset(size)->size();
    block->header = size | Block::kFree;
}
