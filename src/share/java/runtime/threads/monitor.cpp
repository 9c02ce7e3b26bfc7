// Object monitors.
//
// An object's monitor begins as its thin lock: one compare-and-swap enters it and one plain store leaves it. When a
// second thread has to queue, or the owner waits, the lock is inflated: it says so, and an entry of the monitor cache
// takes its place until nobody uses that any more. Keys that are no handles always go to the cache.
//
// Only the owner writes a thin lock that is taken, and nobody enters a handle's cache entry before its lock is
// inflated. A thin lock therefore has no waiters, and its owner can take the entry over at any time.
//
// A thread that ends holding thin locks leaves them held. They keep its number until the numbers run out, and name
// kOwnerEnded from then on: whoever comes to them waits, as for any lock that is held.
#include "monitor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "exceptions.h"
#include "koda/memory.h"
#include "koda/semaphores.h"
#include "panic.h"
#include "threads/monitor_cache.h"
#include "threads/monitor_md.h"
#include "threads/queue.h"
#include "threads/thin_lock.h"

namespace {

constexpr uint8_t kMostReentries = std::numeric_limits<uint8_t>::max();
constexpr uint32_t kLongestContentionSlice = 1024;  // milliseconds

// The id that no lock ever holds.
constexpr uint16_t kNoId = ThinLock::kOwnerEnded - 1;

// A thin lock names its owner by a number of its own, since thread ids are given again: no two living threads have
// the same number, and one that ends holding thin locks keeps its number while they name it, so that no later thread
// passes for their owner. When the numbers run out, the locks that name kept numbers come to name no thread at all,
// which frees those numbers.
class LockerIds {
  public:
    // kNoId when every number belongs to a living thread.
    uint16_t take(koda::ThreadId thread) {
        std::scoped_lock guard(lock_);
        if (free_.empty()) {
            if (next_ < kNoId) {
                free_.push_back(next_++);
            } else {
                reclaimKept();
            }
        }
        if (free_.empty()) return kNoId;
        const uint16_t id = free_.back();
        free_.pop_back();
        threads_[id].store(thread, std::memory_order_relaxed);  // the lock's compare-and-swap publishes it
        return id;
    }

    void giveBack(uint16_t id) {
        std::scoped_lock guard(lock_);
        free_.push_back(id);
    }

    void keep(uint16_t id) {
        std::scoped_lock guard(lock_);
        threads_[id].store(koda::kNoThread, std::memory_order_relaxed);
        kept_.push_back(id);
    }

    // For reports.
    static koda::ThreadId threadOf(uint16_t id) { return threads_[id].load(std::memory_order_relaxed); }

  private:
    LockerIds() = default;
    friend LockerIds& lockerIds();

    // The threads that held these locks have ended, and nobody else writes a thin lock that is taken. Every write of
    // theirs came before they kept their numbers.
    void reclaimKept() {
        if (kept_.empty()) return;
        std::vector<bool> ended(kNoId);
        for (const uint16_t id : kept_) ended[id] = true;
        for (ThinLock& lock : thinLocks.locks) {
            const uint16_t owner = lock.owner.load(std::memory_order_relaxed);
            if (owner < kNoId && ended[owner]) lock.owner.store(ThinLock::kOwnerEnded, std::memory_order_relaxed);
        }
        free_ = std::exchange(kept_, {});
    }

    koda::Mutex lock_;
    uint16_t next_ = ThinLock::kFree + 1;  // Guarded by lock_.
    std::vector<uint16_t> free_;           // Guarded by lock_.
    std::vector<uint16_t> kept_;           // Guarded by lock_.
    // Changed under lock_. Zero until its number is first taken, so that start-up leaves the pages untouched.
    static constinit inline std::array<std::atomic<koda::ThreadId>, kNoId> threads_{};
};

LockerIds& lockerIds() {
    static LockerIds* ids = new LockerIds;  // daemon threads still lock while the process exits
    return *ids;
}

struct Locker {
    uint16_t id = kNoId;  // until the thread first enters a monitor; for good when it gets none
    bool askedForId = false;
    int32_t thinLocksHeld = 0;
};

constinit thread_local Locker locker;

// Made with a thread's id, so that its end gives the id back.
struct LockerEnd {
    ~LockerEnd() {
        if (locker.thinLocksHeld == 0) {
            lockerIds().giveBack(locker.id);
        } else {
            lockerIds().keep(locker.id);
        }
        locker.id = kNoId;  // and the monitors that it enters from now on are the cache's
    }
};

thread_local LockerEnd lockerEnd;

// A thread that gets no id, since every number is in use or its monitors have seen it end, locks through the monitor
// cache alone.
void learnOwnId() {
    locker.askedForId = true;
    locker.id = lockerIds().take(koda::currentThreadId());
    if (locker.id != kNoId) {
        [[maybe_unused]] const LockerEnd& end = lockerEnd;
    }
}

void raiseNotOwner(const char* detail) { SignalError(nullptr, "java/lang/InternalException", detail); }

// ---- Thin locks ----

// Null unless the caller holds the key's thin lock.
inline ThinLock* ownThinLock(const void* key) {
    ThinLock* lock = thinLocks.find(key);
    return lock && lock->owner.load(std::memory_order_relaxed) == locker.id ? lock : nullptr;
}

// The thread that holds the key's thin lock, kNoThread when that has ended, or 0.
koda::ThreadId thinOwner(const void* key) {
    const ThinLock* lock = thinLocks.find(key);
    return lock ? thinLockOwner(*lock) : 0;
}

inline bool tryEnterThin(ThinLock& lock) {
    uint16_t owner = lock.owner.load(std::memory_order_relaxed);
    if (owner == ThinLock::kFree) [[likely]] {
        if (!lock.owner.compare_exchange_strong(owner, locker.id, std::memory_order_acq_rel)) return false;
        if (++locker.thinLocksHeld > kMonitorCacheSize) [[unlikely]]
            reportCacheFull();
        return true;
    }
    if (owner != locker.id || lock.reentries == kMostReentries) return false;
    ++lock.reentries;
    return true;
}

bool spinForThin(ThinLock& lock) {
    for (int spin = 0; spin < kLockSpins && lock.owner.load(std::memory_order_relaxed) != ThinLock::kInflated; ++spin) {
        if (tryEnterThin(lock)) return true;
        relaxProcessor();
    }
    return false;
}

// True when the lock is inflated, now or before.
bool inflateIfFree(ThinLock& lock, monitor_t& monitor) {
    uint16_t owner = ThinLock::kFree;
    if (!lock.owner.compare_exchange_strong(owner, ThinLock::kInflated)) return owner == ThinLock::kInflated;
    monitor.inflated.post();
    return true;
}

[[gnu::noinline]] void yieldToContenders(ThinLock& lock) {
    SysMonitorLock cache(_moncache_lock);
    if (monitor_t* monitor = lookupMonitor(thinLocks.handleOf(lock))) inflateIfFree(lock, *monitor);
}

inline void releaseThin(ThinLock& lock) {
    --locker.thinLocksHeld;
    lock.owner.store(ThinLock::kFree, std::memory_order_release);
    if (lock.contended.load(std::memory_order_relaxed)) [[unlikely]]
        yieldToContenders(lock);
}

// Leaving a thin lock has no fence, so an owner who leaves at this very moment may not see the flag, while we do not
// yet see the lock free. Hence the slices, of which the first is short.
void awaitInflation(ThinLock& lock, monitor_t& monitor) {
    lock.contended = true;
    for (uint32_t slice = 1; !inflateIfFree(lock, monitor); slice = std::min(2 * slice, kLongestContentionSlice)) {
        BlockingRegion region;
        monitor.inflated.wait(slice);
    }
}

// Moves the caller's holds from the thin lock to the cache.
void inflateOwn(ThinLock& lock) {
    monitor_t* monitor = createMonitor(thinLocks.handleOf(lock));
    sysMonitorEnter(&monitor->mid);
    monitor->mid.entry_count += std::exchange(lock.reentries, 0);
    --locker.thinLocksHeld;
    lock.owner = ThinLock::kInflated;
    monitor->inflated.post();
    monitorEntered(monitor);
}

void releaseAllThinLocks() {
    for (ThinLock& lock : thinLocks.locks) {
        if (locker.thinLocksHeld == 0) return;
        if (lock.owner.load(std::memory_order_relaxed) != locker.id) continue;
        lock.reentries = 0;
        releaseThin(lock);
    }
}

// ---- Monitors in the cache ----

[[gnu::noinline]] void enterSlowly(const void* key) {
    if (!locker.askedForId) learnOwnId();
    ThinLock* lock = thinLocks.find(key);
    if (lock && locker.id != kNoId && spinForThin(*lock)) return;
    if (ownThinLock(key)) inflateOwn(*lock);

    monitor_t* monitor = createMonitor(key);
    if (lock) awaitInflation(*lock, *monitor);
    sysMonitorEnter(&monitor->mid);
    monitorEntered(monitor);
}

bool exitCached(const void* key) {
    SysMonitorLock cache(_moncache_lock);
    monitor_t* monitor = lookupMonitor(key);
    const int result = monitor ? sysMonitorExit(&monitor->mid) : SYS_ERR;
    if (result == SYS_DESTROY) monitorDestroy(monitor, key);
    return result != SYS_ERR;
}

[[gnu::noinline]] void exitSlowly(const void* key) {
    if (const koda::ThreadId owner = thinOwner(key)) {
        reportForeignUnlock(owner);
    } else if (exitCached(key)) {
        return;
    }
    raiseNotOwner("monitorExit(): current thread not owner");
}

// Null unless the caller owns the key's entry, which then stays in the cache.
monitor_t* ownCachedMonitor(const void* key) {
    SysMonitorLock cache(_moncache_lock);
    monitor_t* monitor = lookupMonitor(key);
    return monitor && sysMonitorEntered(&monitor->mid) ? monitor : nullptr;
}

// False when the key has no monitor. It need not be the caller's.
bool notify(const void* key, int (*wake)(sys_mon_t*)) {
    if (thinOwner(key)) return true;
    SysMonitorLock cache(_moncache_lock);
    monitor_t* monitor = lookupMonitor(key);
    return monitor && wake(&monitor->mid) == SYS_OK;
}

int ownHolds(const void* key) {
    if (const ThinLock* lock = ownThinLock(key)) return lock->reentries + 1;
    const monitor_t* monitor = ownCachedMonitor(key);
    return monitor ? monitor->mid.entry_count : 0;
}

void releaseIfOwned(monitor_t* monitor, void* thread) {
    if (sysMonitorDestroy(&monitor->mid, static_cast<sys_thread_t*>(thread)) == SYS_DESTROY) {
        monitorDestroy(monitor, monitor->key);
    }
}

}  // namespace

koda::ThreadId thinLockOwner(const ThinLock& lock) {
    switch (const uint16_t owner = lock.owner.load(std::memory_order_acquire)) {
        case ThinLock::kFree:
        case ThinLock::kInflated: return 0;
        case ThinLock::kOwnerEnded: return koda::kNoThread;
        default: return LockerIds::threadOf(owner);
    }
}

void initThinLocks(std::span<const Handle> handles) {
    auto* locks = static_cast<ThinLock*>(koda::allocatePages(handles.size() * sizeof(ThinLock)));
    if (!locks) out_of_memory();
    thinLocks = {handles.data(), {locks, handles.size()}};
}

void monitorEnter(const void* key) {
    ThinLock* lock = thinLocks.find(key);
    if (lock && locker.id != kNoId && tryEnterThin(*lock)) [[likely]]
        return;
    enterSlowly(key);
}

void monitorExit(const void* key) {
    ThinLock* lock = ownThinLock(key);
    if (!lock) [[unlikely]] {
        exitSlowly(key);
    } else if (lock->reentries > 0) {
        --lock->reentries;
    } else {
        releaseThin(*lock);
    }
}

void monitorWait(const void* key, int32_t millis) {
    if (ThinLock* lock = ownThinLock(key)) inflateOwn(*lock);
    monitor_t* monitor = ownCachedMonitor(key);
    if (!monitor || sysMonitorWait(&monitor->mid, millis) != SYS_OK) {
        raiseNotOwner("monitorWait(): current thread not owner");
    }
}

void monitorNotify(const void* key) {
    if (!notify(key, sysMonitorNotify)) raiseNotOwner("monitorNotify(): current thread not owner");
}

void monitorNotifyAll(const void* key) {
    if (!notify(key, sysMonitorNotifyAll)) raiseNotOwner("monitorNotifyAll(): current thread not owner");
}

int monitorReleaseAll(const void* key) {
    const int holds = ownHolds(key);
    for (int hold = 0; hold < holds; ++hold) monitorExit(key);
    return holds;
}

void monitorRestore(const void* key, int holds) {
    for (int hold = 0; hold < holds; ++hold) monitorEnter(key);
}

void monitorCleanup(Hjava_lang_Thread*) {
    releaseAllThinLocks();
    monitorEnumerate(releaseIfOwned, currentThreadRecord);
    releaseRegisteredMonitors(currentThreadRecord);
}
