// Collections, and their phases.
#pragma once

#include <cstdio>
#include <span>

#include "memory/allocate.h"
#include "threads/suspension.h"

// A line of -verbosegc.
void reportGC(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// For a scope the caller has the heap to itself, with every block and handle in order.
class ExclusiveHeap {
  public:
    ExclusiveHeap();
    ~ExclusiveHeap();

    // False when some thread did not stop. The heap must then be left alone.
    explicit operator bool() const { return stopped_; }

  private:
    SysMonitorLock heap_;
    SysMonitorLock threads_;
    SysMonitorLock hasFinalizer_;
    SysMonitorLock finalizeMe_;
    bool stopped_;
};

// Where the calling thread enters the collector, for as long as it exists. A collection that the thread runs meanwhile
// reads its registers and native stack as `state` has them: the frames below are the collector's own, whose unwritten
// words hold whatever earlier calls left there.
class CollectorEntry {
  public:
    explicit CollectorEntry(const CallerState* state);
    CollectorEntry(const CollectorEntry&) = delete;
    ~CollectorEntry();

    // Null outside every entry.
    static const CallerState* innermost();

  private:
    const CallerState* outer_;
};

struct Collection {
    bool ran = false;
    bool finalizersPending = false;  // some objects survived only to be finalized
};

// It compacts unless it frees a block of at least `size` bytes.
Collection collect(uint32_t size);
// After a collection, with the heap lock held since. Nothing runs when there is no reference to clear.
Collection clearSoftReferencesAndCollect(uint32_t size);

// Gives the collections of a scope to the call profiler at its end, when the heap lock must be free: the profiler may
// end the process, and collects as it does so.
class ProfiledCollections {
  public:
    ProfiledCollections();
    ProfiledCollections(const ProfiledCollections&) = delete;
    ~ProfiledCollections();

    static void add(int32_t millis);

  private:
    ProfiledCollections* outer_;
    int32_t count_ = 0;
    int32_t millis_ = 0;
};

// ---- The phases, for the owner of an ExclusiveHeap ----

struct Swept {
    uint32_t nfreed = 0;
    uint32_t bytesfreed = 0;
    uint32_t largest = 0;
};

// Frees the objects whose handles are not marked.
Swept freeSweep();
// Moves all bodies but those of the pinned blocks towards the start of the pool. `pinned` is in ascending order.
void compactHeap(std::span<Block* const> pinned);

// Clears some of the references whose referents the last collection reached only softly, and answers how many.
int32_t clearRefPointers(int32_t* candidates);
