// Mutexes, condition variables and recursive monitors. No wait here delays a collection.
#include "threads/monitor_md.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "objects.h"
#include "threads/suspension.h"

// Lives on the stack of the waiting thread.
struct sys_condvar_t::Waiter {
    koda::Event woken;
    Waiter* next = nullptr;
};

namespace {

using Waiter = sys_condvar_t::Waiter;

bool tryLock(mutex_t* mutex) { return mutex->request(0) == koda::kOk; }

bool spinForLock(mutex_t* mutex) {
    for (int spin = 0; spin < kLockSpins; ++spin) {
        if (tryLock(mutex)) return true;
        relaxProcessor();
    }
    return false;
}

void addWaiter(condvar_t* condvar, Waiter* waiter) {
    std::scoped_lock guard(condvar->lock);
    (condvar->first ? condvar->last->next : condvar->first) = waiter;
    condvar->last = waiter;
}

// A signal may have taken it out just as its time ran out.
void withdrawWaiter(condvar_t* condvar, Waiter* waiter) {
    std::scoped_lock guard(condvar->lock);
    Waiter* previous = nullptr;
    for (Waiter** link = &condvar->first; *link; previous = *link, link = &previous->next) {
        if (*link != waiter) continue;
        *link = waiter->next;
        if (condvar->last == waiter) condvar->last = previous;
        return;
    }
}

void wakeFirst(condvar_t* condvar) { std::exchange(condvar->first, condvar->first->next)->woken.post(); }

void lockMonitor(sys_mon_t* mon) {
    if (!mon->registered) {
        mutexLock(&mon->mutex);
        return;
    }
    noteSystemLockRequested();
    if (tryLock(&mon->mutex)) return;
    ++threadsHeldUp;
    mutexLock(&mon->mutex);
    --threadsHeldUp;
}

int releaseMonitor(sys_mon_t* mon) {
    const int result = mon->wait_count > 0 ? SYS_OK : SYS_DESTROY;
    const bool registered = mon->registered;
    mon->entry_count = 0;
    mon->monitor_owner.store(koda::kNoToken, std::memory_order_relaxed);
    mon->owner_id.store(0, std::memory_order_relaxed);
    mutexUnlock(&mon->mutex);
    if (registered) noteSystemLockReleased();
    return result;
}

void noteWait(sys_mon_t* mon, int32_t entries) {
    if (!currentThreadRecord) return;
    currentThreadRecord->mon_wait = mon;
    currentThreadRecord->monitor_entry_count = entries;
}

Hjava_lang_Thread* threadObjectOf(koda::ThreadId id) {
    SysMonitorLock queue(threadQueueLock);
    Hjava_lang_Thread* object = nullptr;
    forEachThread([&](sys_thread_t& thread) {
        if (thread.koda_thread_id == id) object = thread.cookie;
    });
    return object;
}

}  // namespace

// ---- Mutexes ----

int mutexInit(mutex_t* mutex) {
    std::construct_at(mutex);
    return SYS_OK;
}

int mutexDestroy(mutex_t*) { return SYS_OK; }

int mutexLock(mutex_t* mutex) {
    if (spinForLock(mutex)) return SYS_OK;
    for (;;) {
        BlockingRegion region;
        mutex->lock();
        // A thread that was suspended while it waited must not take the mutex along.
        if (!callerIsSuspended() || currentThreadRecord->region_depth > 1) return SYS_OK;
        mutex->unlock();
    }
}

int mutexUnlock(mutex_t* mutex) { return mutex->release() == koda::kOk ? SYS_OK : SYS_ERR; }

// ---- Condition variables ----

int condvarInit(condvar_t* condvar) {
    std::construct_at(condvar);
    return SYS_OK;
}

int condvarDestroy(condvar_t*) { return SYS_OK; }

int condvarWait(condvar_t* condvar, mutex_t* mutex) { return condvarTimedWait(condvar, mutex, koda::kForever); }

int condvarTimedWait(condvar_t* condvar, mutex_t* mutex, uint32_t millis) {
    if (!mutex->ownedByCaller()) return SYS_ERR;
    Waiter waiter;
    addWaiter(condvar, &waiter);
    mutexUnlock(mutex);
    {
        BlockingRegion region;
        if (waiter.woken.wait(millis) != koda::kOk) withdrawWaiter(condvar, &waiter);
    }
    return mutexLock(mutex);
}

int condvarSignal(condvar_t* condvar) {
    std::scoped_lock guard(condvar->lock);
    if (condvar->first) wakeFirst(condvar);
    return SYS_OK;
}

int condvarBroadcast(condvar_t* condvar) {
    std::scoped_lock guard(condvar->lock);
    while (condvar->first) wakeFirst(condvar);
    return SYS_OK;
}

// ---- Monitors ----

int sysMonitorInit(sys_mon_t* mon) {
    std::construct_at(mon);
    return SYS_OK;
}

// Only the caller ever stores its own token, so a stale value read here is never taken for it.
bool sysMonitorEntered(const sys_mon_t* mon) {
    return mon->monitor_owner.load(std::memory_order_relaxed) == koda::currentThreadToken();
}

int sysMonitorEnter(sys_mon_t* mon) {
    if (!sysMonitorEntered(mon)) {
        lockMonitor(mon);
        mon->monitor_owner.store(koda::currentThreadToken(), std::memory_order_relaxed);
        mon->owner_id.store(koda::currentThreadId(), std::memory_order_relaxed);
    }
    ++mon->entry_count;
    return SYS_OK;
}

int sysMonitorExit(sys_mon_t* mon) {
    if (!sysMonitorEntered(mon)) {
        if (const koda::ThreadId owner = mon->owner_id) reportForeignUnlock(owner);
        return SYS_ERR;
    }
    return --mon->entry_count > 0 ? SYS_OK : releaseMonitor(mon);
}

int sysMonitorWait(sys_mon_t* mon, int32_t millis) {
    if (!sysMonitorEntered(mon)) return SYS_ERR;
    const int32_t entries = std::exchange(mon->entry_count, 0);
    noteWait(mon, entries);
    ++mon->wait_count;
    const koda::ThreadToken self = mon->monitor_owner.exchange(koda::kNoToken);
    const koda::ThreadId selfId = mon->owner_id.exchange(0);

    static_assert(static_cast<uint32_t>(SYS_TIMEOUT_INFINITY) == koda::kForever);
    condvarTimedWait(&mon->condvar, &mon->mutex, static_cast<uint32_t>(millis));

    mon->monitor_owner = self;
    mon->owner_id = selfId;
    --mon->wait_count;
    noteWait(nullptr, 0);
    mon->entry_count = entries;
    return SYS_OK;
}

int sysMonitorNotify(sys_mon_t* mon) { return condvarSignal(&mon->condvar); }
int sysMonitorNotifyAll(sys_mon_t* mon) { return condvarBroadcast(&mon->condvar); }

int sysMonitorDestroy(sys_mon_t* mon, sys_thread_t*) {
    if (!sysMonitorEntered(mon)) return SYS_OK;
    sysMonitorNotifyAll(mon);
    return releaseMonitor(mon);
}

void sysMonitorDumpInfo(const sys_mon_t* mon) { dumpMonitorState(mon->owner_id, mon->wait_count); }

void reportForeignUnlock(koda::ThreadId owner) {
    if (owner == koda::kNoThread) {
        std::fprintf(stderr, "sysMonitorExit: thread [%d] tried to unlock monitor owned by a thread that has ended\r\n",
                     koda::currentThreadId());
    } else {
        std::fprintf(stderr, "sysMonitorExit: thread [%d] tried to unlock monitor owned by thread [%d]\r\n",
                     koda::currentThreadId(), owner);
    }
}

void dumpMonitorState(koda::ThreadId owner, int32_t waiters) {
    if (owner == koda::kNoThread) {
        std::fputs("    monitor owner: a thread that has ended\n", stderr);
    } else if (const Hjava_lang_Thread* thread = owner ? threadObjectOf(owner) : nullptr) {
        std::fprintf(stderr, "    monitor owner: %s\n", Object2CString(thread));
    } else {
        std::fputs("    unowned\n", stderr);
    }
    if (waiters > 0) std::fprintf(stderr, "        wait_count: %d\n", waiters);
}
