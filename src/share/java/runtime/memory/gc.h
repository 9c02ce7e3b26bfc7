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

struct Collection {
    bool ran = false;
    bool finalizersPending = false;  // some objects survived only to be finalized
};

// A collection reads the calling thread's registers and native stack as they were where the thread entered the
// collector: `entry`, which a caller takes (with koda_with_caller_state) before the collector's own frames, whose
// unwritten words hold whatever earlier calls left there; or, when it is null, here. An entry is passed down, never
// kept where code that runs later could find it: once anything but the collector has run below it (a finalizer, a
// class load, an exit handler), the stack is no longer where the entry says.
//
// It compacts unless it frees a block of at least `size` bytes.
Collection collect(uint32_t size, const CallerState* entry);
// After a collection, with the heap lock held since. Nothing runs when there is no reference to clear.
Collection clearSoftReferencesAndCollect(uint32_t size, const CallerState* entry);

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
