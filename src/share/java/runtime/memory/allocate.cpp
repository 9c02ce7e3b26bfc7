// Allocation.
//
// Each thread allocates from a run of its own, without a lock: a stretch of a free block, and a stretch of handle
// slots, some of which may be taken. The header of a run's first block covers the whole run until it is retired, so
// a thread that searches the pool steps over it, and never reads what its owner is writing.
#include "memory/allocate.h"

#include <algorithm>
#include <cstdlib>

#include "alloc.h"
#include "interpreter.h"
#include "memory/finalize.h"
#include "memory/gc.h"
#include "panic.h"
#include "threads/queue.h"
#include "threads/suspension.h"

namespace {

constexpr uint32_t kRunBytes = 8192;
constexpr ptrdiff_t kRunHandles = 256;
constexpr uint32_t kLargeBlock = 1024;  // such a block is no reason to give up the rest of a run

constexpr int kLastArrayType = 15;
constexpr int32_t kLongestArray = UINT32_MAX >> kArrayTypeBits;

// Other threads may use up what the finalizers have freed, again and again.
constexpr int kMostFinalizationRounds = 100;

AllocationRun sharedRun;  // Guarded by heapLock. For the threads that have no record.

bool stressed() {
    static const bool on = java_getenv("KODA_GC_STRESS");
    return on;
}

AllocationRun& ownRun() { return currentThreadRecord ? currentThreadRecord->run : sharedRun; }

// ---- Within a run ----

inline uint32_t bytesLeft(const AllocationRun& run) { return run.limit - run.next.load(std::memory_order_relaxed); }

// Moves to the run's next free slot, if it has one.
inline bool seekHandle(AllocationRun& run) {
    Handle* slot = run.next_handle;
    while (slot != run.handle_limit && slot->obj) ++slot;
    run.next_handle = slot;
    return slot != run.handle_limit;
}

inline Handle* takeHandle(AllocationRun& run, uint32_t methods, void* body) {
    Handle* handle = run.next_handle++;
    *handle = {body, methods};
    return handle;
}

inline Block* takeFromRun(AllocationRun& run, uint32_t size) {
    const uint32_t address = run.next.load(std::memory_order_relaxed);
    run.next.store(address + size, std::memory_order_relaxed);
    Block* block = koda::fromWord<Block>(address);
    block->makeUsed(size);
    return block;
}

// ---- From the pools, under the heap lock ----

bool findHandle(AllocationRun& run) {
    while (!seekHandle(run)) {
        if (heap.hpoolhand == heap.hpoollimit) {
            reportGC(stdout, "<GC: out of handle space>\n");
            return false;
        }
        run.next_handle = heap.hpoolhand;
        heap.hpoolhand += std::min(kRunHandles, heap.hpoollimit - heap.hpoolhand);
        run.handle_limit = heap.hpoolhand;
        heap.hpoolused = std::max(heap.hpoolused, heap.hpoolhand);
    }
    return true;
}

Block* firstFit(Block* from, const Block* to, uint32_t size) {
    for (Block* block = from; block < to; block = block->next()) {
        sysAssert(block->size() > 0 && block->next() <= heap.poollimit);
        if (!block->isFree()) continue;
        mergeFreeBlocks(block);
        if (block->size() >= size) return block;
    }
    return nullptr;
}

// A block of at least `size` bytes and at most `most`, or null.
Block* takeFromPool(uint32_t size, uint32_t most) {
    Block* block = firstFit(heap.allochand, heap.poollimit, size);
    if (!block) block = firstFit(heap.pool, heap.allochand, size);
    if (!block) {
        heap.allochand = heap.pool;  // a merge may have swallowed its block
        return nullptr;
    }
    const uint32_t taken = std::min(block->size(), most);
    if (taken < block->size()) block->offset(taken)->makeFree(block->size() - taken);
    block->makeUsed(taken);
    heap.allochand = block->next();
    heap.FreeMemoryCtr -= taken;
    return block;
}

void retireBlocks(AllocationRun& run) {
    if (!run.first) return;
    koda::fromWord<Block>(run.first)->header = run.first_size;
    if (const uint32_t left = bytesLeft(run)) {
        koda::fromWord<Block>(run.next)->makeFree(left);
        heap.FreeMemoryCtr += left;
    }
    run.next.store(0, std::memory_order_relaxed);
    run.limit = run.first = 0;
}

// Returns the first block of the new run.
Block* startRun(AllocationRun& run, uint32_t size) {
    retireBlocks(run);
    Block* block = takeFromPool(size, kRunBytes);
    if (!block) return nullptr;
    run.first = koda::toWord(block);
    run.first_size = size;
    run.next.store(run.first + size, std::memory_order_relaxed);
    run.limit = run.first + block->size();
    return block;
}

Block* findBlock(AllocationRun& run, uint32_t size) {
    if (size <= bytesLeft(run)) return takeFromRun(run, size);
    return size >= kLargeBlock || stressed() ? takeFromPool(size, size) : startRun(run, size);
}

Handle* place(uint32_t methods, uint32_t size) {
    AllocationRun& run = ownRun();
    Block* block = findHandle(run) ? findBlock(run, size) : nullptr;
    if (!block) return nullptr;
    Handle* handle = takeHandle(run, methods, block->body);
    // The heap profile may come by before the caller has filled the body.
    if (obj_flags(handle) == T_CLASS) elementClassOf(handle) = nullptr;
    return handle;
}

// ---- When nothing fits ----

// The lock is released meanwhile, since a finalizer may wait for a thread that allocates.
bool finalizeOutsideLock() {
    reportGC(stderr, "<GC: synchronously running pending finalizers>\n");
    sysMonitorExit(&heapLock);
    const bool finished = finishPendingFinalizers();
    sysMonitorEnter(&heapLock);
    return finished;
}

// A collection either frees a block of this size or compacts, so there is no point in a second one, unless finalizers
// have run or soft references have been cleared.
Handle* collectAndPlace(const CallerState* entry, uint32_t methods, uint32_t size) {
    reportGC(stdout, "<GC: out of heap space>\n");
    int finalizationRounds = kMostFinalizationRounds;
    for (Collection last = collect(size, entry); last.ran;) {
        if (Handle* handle = place(methods, size)) return handle;
        if (last.finalizersPending && finalizationRounds-- > 0) {
            if (!finalizeOutsideLock()) finalizationRounds = 0;
            last = collect(size, entry);
        } else {
            last = clearSoftReferencesAndCollect(size, entry);
        }
    }
    reportGC(stdout, "<GC: totally out of heap space>\n");
    return nullptr;
}

[[gnu::noinline]] Handle* placeSlowly(const CallerState* entry, uint32_t methods, uint32_t size) {
    ProfiledCollections profiled;
    SysMonitorLock lock(heapLock);
    if (stressed()) collect(kCompactAlways, entry);
    Handle* handle = place(methods, size);
    return handle ? handle : collectAndPlace(entry, methods, size);
}

// The entry into the collector from an allocation: `entry` is the allocating caller's.
uintptr_t allocateSlowly(const CallerState* entry, uintptr_t methods, uintptr_t size) {
    Handle* handle = placeSlowly(entry, static_cast<uint32_t>(methods), static_cast<uint32_t>(size));
    // The slow path goes deeper than the fast one ever does, and what it leaves there would stay for long.
    scrubDeadStack();
    return reinterpret_cast<uintptr_t>(handle);
}

inline Handle* allocate(uint32_t methods, uint32_t bytes) {
    const uint32_t size = Block::sizeFor(bytes);
    sys_thread_t* self = currentThreadRecord;
    if (self && size <= bytesLeft(self->run) && seekHandle(self->run)) [[likely]] {
        return takeHandle(self->run, methods, takeFromRun(self->run, size)->body);
    }
    return reinterpret_cast<Handle*>(koda_with_caller_state(allocateSlowly, methods, size));
}

}  // namespace

void retireRun(AllocationRun& run) {
    retireBlocks(run);
    run.next_handle = run.handle_limit = nullptr;
}

void initializeCollectionStress() {
    if (stressed()) {
        collectAtStopPoints([](const CallerState* entry) {
            ProfiledCollections profiled;
            collect(kCompactAlways, entry);
        });
    }
}

void retireAllRuns() {
    retireRun(sharedRun);
    forEachThread([](sys_thread_t& thread) { retireRun(thread.run); });
}

Handle* realObjAlloc(uint32_t methods, uint32_t bytes) {
    // No pool is so large, and the size of the block does not overflow.
    return allocate(methods, std::min<uint32_t>(bytes, INT32_MAX));
}

Handle* ObjAlloc(ClassClass* cb, int n) {
    if (n != 0 || !cb) std::abort();
    // Registered for finalization only once it has been constructed.
    return allocate(koda::toWord(cb->methodtable), cb->instance_size);
}

Handle* ArrayAlloc(int type, int32_t length) {
    sysAssert(type >= T_ARRAY && type <= kLastArrayType);
    if (length < 0 || length > std::min(TotalMemory(), kLongestArray)) return nullptr;
    const size_t bytes = sizearray(type, length) + (holdsReferences(type) ? sizeof(stack_item) : 0);
    return allocate(static_cast<uint32_t>(length) << kArrayTypeBits | type, static_cast<uint32_t>(bytes));
}

Handle* AllocHandle(uint32_t methods, void* body) {
    if (!body) return nullptr;
    ProfiledCollections profiled;
    SysMonitorLock lock(heapLock);
    AllocationRun& run = ownRun();
    if (stressed()) collect(kCompactAlways, nullptr);
    const bool found = findHandle(run) || (collect(0, nullptr).ran && findHandle(run));
    return found ? takeHandle(run, methods, body) : nullptr;
}

int32_t FreeMemory() {
    SysMonitorLock lock(heapLock);
    SysMonitorLock queue(threadQueueLock);
    uint32_t free = heap.FreeMemoryCtr + bytesLeft(sharedRun);
    forEachThread([&](const sys_thread_t& thread) { free += bytesLeft(thread.run); });
    return static_cast<int32_t>(free);
}
