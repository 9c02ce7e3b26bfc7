// The registry of the system's own monitors, for the dump and for the end of a thread.
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "monitor.h"
#include "panic.h"
#include "threads/monitor_cache.h"

namespace {

constinit sys_mon_t _registry_lock;
reg_mon_t* MonitorRegistry;  // Guarded by _registry_lock. Newest first.

}  // namespace

int monitorInit(sys_mon_t* mon) { return sysMonitorInit(mon); }

void monitorRegistryInit() { monitorRegister(&_registry_lock, "Monitor registry"); }

void monitorRegister(sys_mon_t* mon, const char* name) {
    sysMonitorInit(mon);
    mon->registered = true;
    // Monitors are registered at start-up, when there is nobody yet to catch an exception.
    auto* record = new (std::nothrow) reg_mon_t{mon, strdup(name), nullptr};
    if (!record || !record->name) out_of_memory();

    SysMonitorLock registry(_registry_lock);
    record->next = std::exchange(MonitorRegistry, record);
}

void monitorUnregister(sys_mon_t* mon) {
    SysMonitorLock registry(_registry_lock);
    reg_mon_t** link = &MonitorRegistry;
    while (*link && (*link)->mid != mon) link = &(*link)->next;
    sysAssert(*link);
    reg_mon_t* record = std::exchange(*link, (*link)->next);
    std::free(record->name);
    delete record;
}

void registeredEnumerate(void (*visit)(reg_mon_t*, void*), void* data) {
    SysMonitorLock registry(_registry_lock);
    for (reg_mon_t* record = MonitorRegistry; record; record = record->next) visit(record, data);
}

void releaseRegisteredMonitors(sys_thread_t* self) {
    SysMonitorLock registry(_registry_lock);
    for (reg_mon_t* record = MonitorRegistry; record; record = record->next) {
        if (record->mid != &_registry_lock) sysMonitorDestroy(record->mid, self);
    }
}
