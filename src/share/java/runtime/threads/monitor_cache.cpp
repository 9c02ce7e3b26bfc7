// The monitor cache.
#include "threads/monitor_cache.h"

#include <cstdio>
#include <ranges>
#include <utility>

#include "monitor.h"
#include "panic.h"
#include "threads/thin_lock.h"

// Finds monitors by key in a chained hash table, backed by a free list and a shortcut to the last
// hit. createMonitor counts its caller in under _moncache_lock, monitorEntered counts it out, and
// monitorDestroy recycles an entry only at a count of zero. lookupMonitor takes no lock, so its
// caller must hold _moncache_lock.
constinit sys_mon_t _moncache_lock;

namespace {

constexpr unsigned kBuckets = 16;

// Guarded by _moncache_lock.
constinit monitor_t firstEntries[kMonitorCacheSize];
monitor_t* monitorFreeList;
monitor_t* monitorHashTable[kBuckets];
monitor_t* lastMonitorUsed;

void push(monitor_t*& list, monitor_t* monitor) { monitor->next = std::exchange(list, monitor); }

// An entry allocated here is never deleted. monitorDestroy puts it on the free list, so a 49th
// monitor in use at once enlarges the pool for good.
monitor_t* takeFreeEntry() {
    if (monitorFreeList) return std::exchange(monitorFreeList, monitorFreeList->next);
    reportCacheFull();
    return new monitor_t;
}

monitor_t* addEntry(const void* key) {
    monitor_t* monitor = takeFreeEntry();
    sysAssert(!monitor->in_use);
    monitor->in_use = true;
    monitor->key = key;
    // A recycled entry may still carry the post made for its former key.
    monitor->inflated.reset();
    push(monitorHashTable[monitorBucket(key)], monitor);
    return monitor;
}

// The owner is stored last, with release order, so a thread that acquires the freed lock also sees
// contended cleared.
void deflate(ThinLock& lock) {
    lock.contended.store(false, std::memory_order_relaxed);
    lock.owner.store(ThinLock::kFree, std::memory_order_release);
}

}  // namespace

void monitorCacheInit() {
    for (monitor_t& monitor : std::views::reverse(firstEntries)) push(monitorFreeList, &monitor);
    monitorRegister(&_moncache_lock, "Monitor cache lock");
}

// Mixes higher bits in: 0x1000 gives 0x400 ^ 0x4, bucket 4, while 0x1400 gives 0x500 ^ 0x5, bucket
// 5.
unsigned monitorBucket(const void* key) {
    const uint32_t word = koda::toWord(key);
    return (word >> 2 ^ word >> 10) % kBuckets;
}

void reportCacheFull() {
    static std::atomic<bool> reported;
    if (!reported && !reported.exchange(true)) std::fputs("Monitor cache is full!\n", stderr);
}

monitor_t* lookupMonitor(const void* key) {
    if (lastMonitorUsed && lastMonitorUsed->key == key) return lastMonitorUsed;
    for (monitor_t* monitor = monitorHashTable[monitorBucket(key)]; monitor; monitor = monitor->next) {
        sysAssert(monitor->in_use);
        if (monitor->key == key) return lastMonitorUsed = monitor;
    }
    return nullptr;
}

monitor_t* createMonitor(const void* key) {
    SysMonitorLock cache(_moncache_lock);
    monitor_t* monitor = lookupMonitor(key);
    if (!monitor) monitor = addEntry(key);
    ++monitor->uninit_count;
    return monitor;
}

void monitorEntered(monitor_t* monitor) {
    SysMonitorLock cache(_moncache_lock);
    --monitor->uninit_count;
}

void monitorDestroy(monitor_t* monitor, const void* key) {
    sysAssert(sysMonitorEntered(&_moncache_lock));
    if (monitor->uninit_count > 0) return;
    sysAssert(monitor == lookupMonitor(key));

    monitor_t** link = &monitorHashTable[monitorBucket(key)];
    while (*link != monitor) link = &(*link)->next;
    *link = monitor->next;
    // The shortcut in lookupMonitor bypasses the bucket, so it must not keep a freed entry.
    lastMonitorUsed = nullptr;
    monitor->in_use = false;
    monitor->key = nullptr;
    push(monitorFreeList, monitor);
    if (ThinLock* lock = thinLocks.find(key)) deflate(*lock);
}

void monitorEnumerate(void (*visit)(monitor_t*, void*), void* data) {
    SysMonitorLock cache(_moncache_lock);
    // The walk steps on before each visit, because monitorDestroy relinks the visited entry's next
    // into the free list.
    for (monitor_t* monitor : std::views::reverse(monitorHashTable)) {
        while (monitor) visit(std::exchange(monitor, monitor->next), data);
    }
}
