// Object monitors, and the registry of the system's own locks.
//
// A key is any address in the low region; an object's is its handle. An object is a root while its monitor is in use.
#pragma once

#include "sys_api.h"

// ---- Object monitors ----
//
// Misuse raises java/lang/InternalException in the caller's ExecEnv.

VM_EXPORT void monitorEnter(const void* key);
VM_EXPORT void monitorExit(const void* key);
// SYS_TIMEOUT_INFINITY waits without a limit.
VM_EXPORT void monitorWait(const void* key, int32_t millis);
VM_EXPORT void monitorNotify(const void* key);
VM_EXPORT void monitorNotifyAll(const void* key);

// Gives up all the caller's holds on the monitor, if it has any, and answers how many they were.
VM_EXPORT int monitorReleaseAll(const void* key);
VM_EXPORT void monitorRestore(const void* key, int holds);

class MonitorLock {
  public:
    explicit MonitorLock(const void* key) : key_(key) { monitorEnter(key_); }
    MonitorLock(const MonitorLock&) = delete;
    ~MonitorLock() { monitorExit(key_); }

  private:
    const void* key_;
};

void monitorCacheInit();
// Releases every monitor that the calling thread, whose object this is, still owns.
void monitorCleanup(Hjava_lang_Thread* thread);

// ---- The registry ----

struct reg_mon_t {
    sys_mon_t* mid;
    char* name;
    reg_mon_t* next;
};

VM_EXPORT int monitorInit(sys_mon_t* mon);

void monitorRegistryInit();
// Initialises the monitor too. It must never be held while Java code runs.
void monitorRegister(sys_mon_t* mon, const char* name);
void monitorUnregister(sys_mon_t* mon);
void registeredEnumerate(void (*visit)(reg_mon_t*, void*), void* data);

VM_EXPORT void DumpMonitors();
