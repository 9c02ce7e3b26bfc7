// The collector: mark, sweep and compact, with every other thread stopped.
//
// Handles never move, so a reference never changes. Fields are traced exactly. Stacks are not: any word that points
// into a handle keeps its object, and any word that points into a body also pins that body where it is.
//
// Lock order: heap, thread queue, "Has finalization queue", "Finalize me queue". A stopped thread may own any other
// monitor, so a collection takes none.
#include "memory/gc.h"

#include <algorithm>
#include <cstdarg>

#include "alloc.h"
#include "interpreter.h"
#include "memory/finalize.h"
#include "memory/marker.h"
#include "memory/roots.h"
#include "profiler.h"
#include "threads/suspension.h"

namespace {

constinit thread_local ProfiledCollections* innermostProfiled = nullptr;

int percentFree() { return static_cast<int>(uint64_t{heap.FreeMemoryCtr} * 100 / heap.TotalMemoryCtr); }

// Strong paths first, so that whatever is left for the soft ones has no other.
void markLiveObjects(Marker& marker, const CallerState& own) {
    scanThreads(marker, own);
    scanClasses(marker);
    scanNativeRoots(marker);
    scanHandles(marker);
    marker.trace();
    prepareFinalization(marker);
    marker.trace();
}

[[gnu::noinline]] void gc0_locked(bool async, uint32_t size, const CallerState& own) {
    const uint32_t start = GetTickCount();
    Marker marker;
    markLiveObjects(marker, own);
    const Swept swept = freeSweep();
    if (swept.largest < size) compactHeap(marker.pinned());

    const auto millis = static_cast<int32_t>(GetTickCount() - start);
    reportGC(stderr, "<GC%s: %u objects, %u bytes, %d msec, %d%% free>\n", async ? "(async)" : "", swept.nfreed,
             swept.bytesfreed, millis, percentFree());
    if (!async) ProfiledCollections::add(millis);
}

// A collection whose caller has passed no entry reads the stack from here.
uintptr_t gc0_lockedHere(const CallerState* state, uintptr_t async, uintptr_t size) {
    gc0_locked(async, static_cast<uint32_t>(size), *state);
    return 0;
}

Collection gc_locked(bool async, uint32_t size, const CallerState* entry) {
    const bool pushed = sysThreadEnumerateOver(pushContextInfo, currentThreadRecord) == SYS_OK;
    if (pushed) {
        if (entry) {
            gc0_locked(async, size, *entry);
        } else {
            koda_with_caller_state(gc0_lockedHere, async, size);
        }
    }
    // Marking has left copies of references all over the stack below.
    scrubDeadStack();
    sysThreadEnumerateOver(popContextInfo, currentThreadRecord);
    return {pushed, FinalizeMeQ || BeingFinalized};
}

// A program that asks for one collection after another would otherwise let no other thread run.
void giveWay(uint32_t millis) {
    BlockingRegion region;
    koda::sleep(std::max(millis, 1u));
}

}  // namespace

void reportGC(FILE* stream, const char* format, ...) {
    if (!verbosegc) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stream, format, arguments);
    va_end(arguments);
}

ExclusiveHeap::ExclusiveHeap()
    : heap_(heapLock),
      threads_(threadQueueLock),
      hasFinalizer_(_hasfinalq_lock),
      finalizeMe_(_finalmeq_lock),
      stopped_(sysThreadSingle() == SYS_OK) {
    if (stopped_) retireAllRuns();
}

ExclusiveHeap::~ExclusiveHeap() {
    sysThreadMulti();
    if (FinalizeMeQ) sysMonitorNotifyAll(&_finalmeq_lock);
}

Collection collect(uint32_t size, const CallerState* entry) {
    ExclusiveHeap exclusive;
    return exclusive ? gc_locked(false, size, entry) : Collection{};
}

Collection clearSoftReferencesAndCollect(uint32_t size, const CallerState* entry) {
    ExclusiveHeap exclusive;
    int32_t candidates = 0;
    const int32_t cleared = exclusive ? clearRefPointers(&candidates) : 0;
    if (cleared == 0) return {};

    const uint32_t freeBefore = heap.FreeMemoryCtr;
    reportGC(stdout, "<GC: tried to free ref pointers>\n");
    const Collection collection = gc_locked(false, size, entry);
    reportGC(stderr, "<GC: Zeroed %d of %d soft refs, which freed %u bytes>\n", cleared, candidates,
             heap.FreeMemoryCtr - freeBefore);
    return collection;
}

namespace {

void collectOnRequest(const CallerState* entry, int async, uint32_t size) {
    ProfiledCollections profiled;
    uint32_t millis = 0;
    {
        ExclusiveHeap exclusive;
        const uint32_t start = GetTickCount();
        if (!exclusive || !gc_locked(async, size, entry).ran || threadsHeldUp == 0) return;
        millis = GetTickCount() - start;
    }
    giveWay(millis);
}

void collectInBackground(const CallerState* entry) {
    ExclusiveHeap exclusive;
    const uint32_t freeBefore = heap.FreeMemoryCtr;
    if (!exclusive || !gc_locked(true, kCompactAlways, entry).ran) return;
    if (heap.FreeMemoryCtr != freeBefore || freeBefore >= heap.FreeMemoryLowWaterMark) return;

    int32_t candidates = 0;
    if (const int32_t cleared = clearRefPointers(&candidates)) {
        reportGC(stderr, "<GC: Asynchronously zeroed %d of %d soft refs\n", cleared, candidates);
        gc_locked(true, kCompactAlways, entry);
    }
}

uintptr_t gcFrom(const CallerState* entry, uintptr_t async, uintptr_t size) {
    collectOnRequest(entry, static_cast<int>(async), static_cast<uint32_t>(size));
    return 0;
}

uintptr_t asyncGCFrom(const CallerState* entry, uintptr_t, uintptr_t) {
    collectInBackground(entry);
    return 0;
}

}  // namespace

void gc(int async, uint32_t size) { koda_with_caller_state(gcFrom, static_cast<uintptr_t>(async), size); }

void asyncGC() { koda_with_caller_state(asyncGCFrom, 0, 0); }

ProfiledCollections::ProfiledCollections() : outer_(innermostProfiled) { innermostProfiled = this; }

ProfiledCollections::~ProfiledCollections() {
    innermostProfiled = outer_;
    if (count_ == 0 || !java_monitor) return;
    const JavaFrame* frame = EE()->current_frame;
    if (!frame || !frame->current_method) return;
    // The profile keeps a count and a sum.
    for (int32_t i = 0; i < count_; ++i) java_mon(frame->current_method, collectorMethod(), i == 0 ? millis_ : 0);
}

void ProfiledCollections::add(int32_t millis) {
    if (!innermostProfiled) return;
    ++innermostProfiled->count_;
    innermostProfiled->millis_ += millis;
}
