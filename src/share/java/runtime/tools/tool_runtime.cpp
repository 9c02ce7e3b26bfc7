// What the linker asks of the virtual machine, for programs that have one thread, no heap, and run no Java code.
#include <cstdio>

#include "alloc.h"
#include "classes.h"
#include "exceptions.h"
#include "file_acl.h"
#include "monitor.h"
#include "objects.h"
#include "threads.h"

// Gives the linker the least it can run on. Errors are printed to stderr, handles come from
// java_malloc, and the calls for strings, class initialization, monitors and threads do nothing
// but return null, zero or false where they return anything.
ExecEnv* EE() {
    static ExecEnv empty;
    return &empty;
}

void SignalError(ExecEnv*, const char* name, const char* detail) {
    // Nothing is stored in the ExecEnv. A null detail is printed as empty, since %s must not be
    // given null.
    std::fprintf(stderr, "Signalled error \"%s\" with detail \"%s\"\n", name, detail ? detail : "");
}

Handle* AllocHandle(uint32_t methods, void* body) {
    auto* handle = static_cast<Handle*>(java_malloc(sizeof(Handle)));
    if (handle) *handle = {body, methods};
    return handle;
}

HArrayOfChar* MakeString(const char*, int32_t) { return nullptr; }
const char* RuntimeInitClass(ExecEnv*, ClassClass*) { return nullptr; }
int32_t CallInterpreted(methodblock*, void*, ...) { return 0; }
bool isThreadDeath(const Handle*) { return false; }
int classLoadersInStack() { return 0; }
void DumpThreads() {}

void monitorRegister(sys_mon_t*, const char*) {}
void monitorEnter(const void*) {}
void monitorExit(const void*) {}
int sysMonitorEnter(sys_mon_t*) { return 0; }
int sysMonitorExit(sys_mon_t*) { return 0; }
sys_thread_t* sysThreadSelf() { return nullptr; }
int sysThreadCheck(sys_thread_t*) { return 0; }
