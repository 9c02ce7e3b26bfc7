// Execution environments and the chunks of their Java stacks.
#include <atomic>
#include <utility>

#include "compiled.h"
#include "exceptions.h"
#include "interpreter.h"
#include "interpreter/frames.h"
#include "interpreter/quicken.h"
#include "koda/memory.h"
#include "monitor.h"
#include "panic.h"
#include "threads.h"

namespace {

sys_mon_t javaStackLock;
std::atomic<JavaStack*> javastackFreeList;  // Changed under javaStackLock.
int java_stack_chunks_freed;                // Guarded by javaStackLock.

thread_local ExecEnv* ownExecEnv;
// Lent by EE to a thread that has no environment of its own, so EE never returns null.
thread_local ExecEnv framelessExecEnv;
// Set while this thread raises a stack overflow, so that running low again on the way does not
// raise another.
thread_local bool raisingStackOverflow;

void setEETop(Hjava_lang_Thread* thread, ExecEnv* ee) {
    if (thread) setThreadEETop(thread, ee);
}

}  // namespace

void InitializeInterpreter() {
    registerRewriteLock();
    monitorRegister(&javaStackLock, "Java stack lock");
    InstallCompiledClasses();
}

// Must run on the thread that will own the environment, because ownExecEnv is thread-local. The
// thread object may be null.
void InitializeExecEnv(ExecEnv* ee, Hjava_lang_Thread* thread) {
    *ee = {.thread = thread};
    ee->initial_stack = CreateNewJavaStack(ee, nullptr);
    ownExecEnv = ee;
    setEETop(thread, ee);
}

// Detaches the environment from its thread object before the stack is given up, so the collector
// no longer reaches the chunks through it.
void DeleteExecEnv(ExecEnv* ee, Hjava_lang_Thread* thread) {
    // The collector finds the environment through the object, whether or not the caller names that.
    setEETop(thread ? thread : ee->thread, nullptr);
    if (ownExecEnv == ee) ownExecEnv = nullptr;
    ee->current_frame = nullptr;

    sysMonitorEnter(&javaStackLock);
    // The loop reads chunk->next after the chunk is already on the free list. The lock keeps
    // FreeJavaStackMemory from taking and releasing it in between.
    for (JavaStack* chunk = std::exchange(ee->initial_stack, nullptr); chunk; chunk = chunk->next) {
        chunk->next_free = javastackFreeList.exchange(chunk);
        ++java_stack_chunks_freed;
    }
    sysMonitorExit(&javaStackLock);
}

ExecEnv* EE() { return ownExecEnv ? ownExecEnv : &framelessExecEnv; }

// Links a cleared chunk after previous, which must be the last of its stack. Chunks left by ended
// environments are released first.
JavaStack* CreateNewJavaStack(ExecEnv* ee, JavaStack* previous) {
    FreeJavaStackMemory();
    // Cleared, so that the collector finds no reference that an earlier owner of the memory left behind.
    auto* chunk = static_cast<JavaStack*>(koda::allocateZeroed(sizeof(JavaStack)));
    if (!chunk) out_of_memory();
    chunk->execenv = ee;
    chunk->prev = previous;
    chunk->end_data = std::end(chunk->data);
    chunk->stack_so_far = sizeof chunk->data;
    if (previous) {
        sysAssert(!previous->next);
        previous->next = chunk;
        // A running total in bytes: the second chunk of a stack counts its own data and that of
        // the first.
        chunk->stack_so_far += previous->stack_so_far;
    }
    return chunk;
}

// The first test avoids the lock when nothing is waiting. The list is then taken whole under the
// lock and released outside it.
void FreeJavaStackMemory() {
    if (!javastackFreeList.load()) return;
    sysMonitorEnter(&javaStackLock);
    JavaStack* chunk = javastackFreeList.exchange(nullptr);
    sysMonitorExit(&javaStackLock);
    while (chunk) koda::release(std::exchange(chunk, chunk->next_free));
}

// A chunk stays linked after the calls that used it have returned, so a later deep call uses it
// again.
JavaStack* nextChunk(ExecEnv* ee, JavaStack* chunk) {
    return chunk->next ? chunk->next : CreateNewJavaStack(ee, chunk);
}

// Returns false when this thread is already raising the overflow. The caller in
// do_execute_java_method_vararg then goes ahead with its call instead of giving up.
bool raiseStackOverflow(ExecEnv* ee) {
    if (raisingStackOverflow) return false;
    raisingStackOverflow = true;
    SignalError(ee, "java/lang/StackOverflowException", nullptr);
    raisingStackOverflow = false;
    return true;
}

int32_t now() { return sysGetMilliTicks(); }
