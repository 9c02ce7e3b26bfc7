// The monitors that have a queue, found by key.
#pragma once

#include "sys_api.h"

constexpr int kMonitorCacheSize = 48;  // at first; it grows

// All but `mid` and `inflated` is guarded by _moncache_lock.
struct monitor_t {
    sys_mon_t mid;
    const void* key = nullptr;
    monitor_t* next = nullptr;
    bool in_use = false;
    int32_t uninit_count = 0;  // the threads that are about to enter it
    koda::Event inflated;      // posted once the key's thin lock has given way to it
};

// The "Monitor cache lock". The first three functions take it themselves.
extern sys_mon_t _moncache_lock;

// Finds or makes the key's entry, which stays until the caller has called monitorEntered.
monitor_t* createMonitor(const void* key);
void monitorEntered(monitor_t* monitor);
// The visitor may destroy the entry.
void monitorEnumerate(void (*visit)(monitor_t*, void*), void* data);

monitor_t* lookupMonitor(const void* key);
// Takes back an entry that nobody owns or waits on, unless a thread is about to enter it.
void monitorDestroy(monitor_t* monitor, const void* key);

// Says, once, that more than kMonitorCacheSize monitors are in use.
void reportCacheFull();
unsigned monitorBucket(const void* key);

// Releases the registered monitors that the caller owns.
void releaseRegisteredMonitors(sys_thread_t* self);
