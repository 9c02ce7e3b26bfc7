// Finalization. A registration goes from HasFinalizerQ to FinalizeMeQ to BeingFinalized, once.
#pragma once

#include <span>
#include <utility>

#include "memory/marker.h"

struct finalizer_t {
    finalizer_t* next;
    Handle* handle;
};

inline constinit sys_mon_t _hasfinalq_lock;
inline finalizer_t* HasFinalizerQ;  // Guarded by _hasfinalq_lock. Perhaps still reachable.

// Notified whenever the queue gets work or a finalizer ends.
inline constinit sys_mon_t _finalmeq_lock;
inline finalizer_t* FinalizeMeQ;     // Guarded by _finalmeq_lock. Found unreachable.
inline finalizer_t* BeingFinalized;  // Guarded by _finalmeq_lock. Only one finalizer runs at a time.

// One bit for each handle slot. Set when its object is registered, it stays set until the sweep frees the slot, so an
// object is registered once, however many of its constructors return.
struct Registrations {
    static constexpr size_t kBits = 64;

    const Handle* handles = nullptr;
    std::span<uint64_t> words;

    // False when it was set already.
    bool set(const Handle* handle) {
        const auto [word, bit] = find(handle);
        if (*word & bit) return false;
        *word |= bit;
        return true;
    }
    void clear(const Handle* handle) {
        const auto [word, bit] = find(handle);
        *word &= ~bit;
    }

  private:
    std::pair<uint64_t*, uint64_t> find(const Handle* handle) const {
        const auto index = static_cast<size_t>(handle - handles);
        return {&words[index / kBits], uint64_t{1} << index % kBits};
    }
};

inline constinit Registrations registrations;  // Guarded by _hasfinalq_lock, which the sweep holds too.

void initRegistrations(std::span<const Handle> handles);

// After marking: queues the objects that were not reached, and marks all that await their finalizer.
void prepareFinalization(Marker& marker);

// For a thread that is out of memory. Runs the pending finalizers, or waits while another thread does, and leaves the
// caller's exception state as it was. False when a finalizer does not end: it may be waiting for the caller.
bool finishPendingFinalizers();
