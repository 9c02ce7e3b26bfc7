// Making the heap.
#include "memory/heap.h"

#include "memory/marker.h"

#include "alloc.h"
#include "koda/memory.h"
#include "memory/finalize.h"
#include "monitor.h"
#include "panic.h"
#include "threads/thin_lock.h"

namespace {

constexpr uint32_t kPoolPercent = 80;
constexpr uint32_t kLowWaterPercent = 20;

// The product is taken in 64 bits so that a large size cannot overflow it, then rounded down to a
// multiple of 8: 20 percent of 100 gives 20, then 16.
uint32_t alignedShare(uint32_t bytes, uint32_t percent) {
    return static_cast<uint32_t>(uint64_t{bytes} * percent / 100) & -kAlignment;
}

void* zeroedPages(size_t bytes) {
    void* pages = koda::allocatePages(bytes);
    if (!pages) out_of_memory();
    return pages;
}

}  // namespace

void InitializeAlloc(uint32_t size) {
    sysAssert(!heap.pool);
    const uint32_t start = koda::toWord(zeroedPages(size));
    const uint32_t poolSize = alignedShare(size, kPoolPercent);

    heap.pool = heap.allochand = koda::fromWord<Block>(start + kAlignment - sizeof(Block));
    heap.pool->makeFree(poolSize);
    // The pages come zeroed, so this last header is already 0, neither free nor of any size, and
    // merging stops here. The handles start at its body.
    heap.poollimit = heap.pool->next();
    heap.hpool = heap.hpoolhand = heap.hpoolused = koda::fromWord<Handle>(koda::toWord(heap.poollimit->body));
    heap.hpoollimit = koda::fromWord<Handle>((start + size) & -kAlignment);

    // Eight bytes of marks cover 256 bytes, and the added 1 covers the remainder: a size of 1000
    // gives 32 bytes, enough for 1024.
    heap.marksize = (size / 256 + 1) * 8;
    heap.markbits = static_cast<uint32_t*>(zeroedPages(heap.marksize));
    heap.TotalMemoryCtr = heap.FreeMemoryCtr = poolSize;
    heap.FreeMemoryLowWaterMark = alignedShare(poolSize, kLowWaterPercent);

    initThinLocks({heap.hpool, heap.hpoollimit});
    initRegistrations({heap.hpool, heap.hpoollimit});
    monitorRegister(&heapLock, "Heap lock");
    rememberMappings();
}

int32_t TotalMemory() { return static_cast<int32_t>(heap.TotalMemoryCtr); }

// The slot is read only once the address is known to be an aligned one among the handles.
bool GCValidHandle(const void* handle) {
    return koda::fitsInWord(handle) && heap.isHandle(koda::toWord(handle)) && static_cast<const Handle*>(handle)->obj;
}
