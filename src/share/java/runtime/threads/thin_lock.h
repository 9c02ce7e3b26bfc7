// The lock word beside each handle, which serves as the object's monitor until that needs a queue.
#pragma once

#include <atomic>
#include <span>

#include "koda/threads.h"
#include "oobj.h"

struct ThinLock {
    static constexpr uint16_t kFree = 0;
    static constexpr uint16_t kOwnerEnded = UINT16_MAX - 1;  // held for good, by a thread that has ended
    static constexpr uint16_t kInflated = UINT16_MAX;        // the monitor cache has the monitor

    std::atomic<uint16_t> owner;  // one of these, or the owner's number among the threads that lock
    uint8_t reentries;            // touched by the owner only
    std::atomic<bool> contended;  // a thread waits for the lock to be inflated
};

struct ThinLockTable {
    const Handle* handles = nullptr;
    std::span<ThinLock> locks;

    // Null for a key that is no handle of the heap.
    ThinLock* find(const void* key) const {
        const size_t index = (size_t{koda::toWord(key)} - koda::toWord(handles)) / sizeof(Handle);
        return index < locks.size() ? &locks[index] : nullptr;
    }

    const Handle* handleOf(const ThinLock& lock) const { return handles + (&lock - locks.data()); }
};

// Set once, when the heap is made.
inline constinit ThinLockTable thinLocks;

void initThinLocks(std::span<const Handle> handles);

// The id of the thread that holds the lock, kNoThread when that has ended, or 0.
koda::ThreadId thinLockOwner(const ThinLock& lock);
