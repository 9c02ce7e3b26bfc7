// Finalization. A registration goes from HasFinalizerQ to FinalizeMeQ to BeingFinalized, once.
#pragma once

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

void registerFinalizer(Handle* object);

// After marking: queues the objects that were not reached, and marks all that await their finalizer.
void prepareFinalization(Marker& marker);

// For a thread that is out of memory. Runs the pending finalizers, or waits while another thread does, and leaves the
// caller's exception state as it was. False when a finalizer does not end: it may be waiting for the caller.
bool finishPendingFinalizers();
