// Freeing what was not marked, and closing the gaps.
#include <algorithm>
#include <cstring>

#include "memory/finalize.h"
#include "memory/gc.h"
#include "panic.h"

namespace {

// So that the use of a stale pointer shows. Most bodies are too small to pay for a call.
void freeBlock(Block* block) {
    constexpr uint32_t kSmall = 64;
    constexpr uint64_t kPatternPair = uint64_t{kFreePattern} << 32 | kFreePattern;
    const uint32_t size = block->size();
    if (size > kSmall) {
        std::memset(block->body, kFreePattern & 0xFF, size - sizeof(Block));
    } else {
        for (uint32_t offset = kAlignment; offset < size; offset += kAlignment) {
            storeWide(block->offset(offset), kPatternPair);
            asm("");  // keeps the loop from becoming that call
        }
    }
    block->makeFree(size);
}

bool isPinned(const void* body) { return heap.markOf(body) != kUnreached; }

// Until it has been moved, a body names its handle in its first word, and the handle keeps that word. A pinned body is
// left alone, since a thread in a BlockingRegion may be using it.
void threadHandles() {
    for (Handle& handle : heap.handles()) {
        if (!heap.hasBlock(handle) || isPinned(handle.obj)) continue;
        uint32_t* body = handle.obj.as<uint32_t>();
        handle.obj = Ptr32<void>::fromBits(body[0]);
        body[0] = koda::toWord(&handle);
    }
}

void moveBlock(Block* from, Block* to) {
    sysAssert(heap.isHandle(from->body[0]));
    Handle* handle = koda::fromWord<Handle>(from->body[0]);
    from->body[0] = handle->obj.bits();
    handle->obj = to->body;
    if (to != from) std::memmove(to, from, from->size());
}

uint32_t distance(const Block* from, const Block* to) { return koda::toWord(to) - koda::toWord(from); }

// Hands out the pool from its start, around the pinned blocks. It never overtakes the blocks that are being moved,
// because each of those would at least fit where it is.
class Packer {
  public:
    explicit Packer(std::span<Block* const> pinned) : pinned_(pinned) {}

    Block* take(uint32_t size) {
        while (!pinned_.empty() && distance(next_, pinned_.front()) < size) passPinned();
        Block* place = next_;
        next_ = place->offset(size);
        return place;
    }

    void finish() {
        while (!pinned_.empty()) passPinned();
        freeUpTo(heap.poollimit);
    }

  private:
    void freeUpTo(const Block* end) {
        if (next_ != end) next_->makeFree(distance(next_, end));
    }

    void passPinned() {
        freeUpTo(pinned_.front());
        next_ = pinned_.front()->next();
        pinned_ = pinned_.subspan(1);
    }

    Block* next_ = heap.pool;
    std::span<Block* const> pinned_;  // those not yet passed
};

}  // namespace

Swept freeSweep() {
    const Heap layout = heap;  // a copy, which the stores below cannot be suspected of changing
    Swept swept;
    for (Handle& handle : layout.handles()) {
        if (layout.markOf(&handle) != kUnreached || !layout.hasBlock(handle)) continue;
        Block* block = Block::ofBody(handle.obj);
        ++swept.nfreed;
        swept.bytesfreed += block->size();
        swept.largest = std::max(swept.largest, block->size());
        freeBlock(block);
        registrations.clear(&handle);
        handle = {nullptr, 0};
    }
    heap.FreeMemoryCtr += swept.bytesfreed;
    heap.allochand = heap.pool;
    heap.hpoolhand = heap.hpool;
    return swept;
}

void compactHeap(std::span<Block* const> pinned) {
    threadHandles();
    Packer packer(pinned);
    for (Block *block = heap.pool, *next; block != heap.poollimit; block = next) {
        next = block->next();
        if (!block->isFree() && !isPinned(block->body)) moveBlock(block, packer.take(block->size()));
    }
    packer.finish();
}
