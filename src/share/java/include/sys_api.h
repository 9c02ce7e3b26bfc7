// The platform layer: locks, thread records, cooperative suspension, and clocks.
//
// A thread stops only at a safe point, and a collection can happen at any of them. They are: sysThreadCheck,
// threadPoll, the whole of a BlockingRegion, every request for a lock or a monitor, and every allocation.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "koda/semaphores.h"
#include "koda/threads.h"
#include "oobj.h"

enum SysResult : int {
    SYS_OK = 0,
    SYS_ERR = -1,
    SYS_DESTROY = -7,  // the monitor became free and nobody waits on it
};

constexpr int32_t SYS_TIMEOUT_INFINITY = -1;

// ---- Mutexes, condition variables and monitors ----
//
// All-zero memory is a free lock, and none needs a destructor. Every wait is a BlockingRegion.

using mutex_t = koda::Mutex;

int mutexInit(mutex_t* mutex);
int mutexDestroy(mutex_t* mutex);
int mutexLock(mutex_t* mutex);
int mutexUnlock(mutex_t* mutex);

// Has a lock of its own, because a thread may notify a monitor that it does not own.
struct sys_condvar_t {
    struct Waiter;

    koda::Mutex lock;
    Waiter* first = nullptr;  // Guarded by lock. The one that has waited longest.
    Waiter* last = nullptr;   // Guarded by lock.
};
using condvar_t = sys_condvar_t;

int condvarInit(condvar_t* condvar);
int condvarDestroy(condvar_t* condvar);
// The caller holds the mutex, once.
int condvarWait(condvar_t* condvar, mutex_t* mutex);
int condvarTimedWait(condvar_t* condvar, mutex_t* mutex, uint32_t millis);
int condvarSignal(condvar_t* condvar);
int condvarBroadcast(condvar_t* condvar);

// A recursive monitor. Threads without a record may use it too.
struct sys_mon_t {
    mutex_t mutex;
    condvar_t condvar;
    // Changed under mutex. kNoToken when it is free. A token, and not an id, since ids are given again.
    std::atomic<koda::ThreadToken> monitor_owner = koda::kNoToken;
    std::atomic<koda::ThreadId> owner_id = 0;  // Changed under mutex. Of the owner, for reports; 0 when it is free.
    int32_t entry_count = 0;                   // Guarded by mutex.
    std::atomic<int32_t> wait_count = 0;       // Changed under mutex.
    bool registered = false;                   // a lock of the system: Java code cannot suspend its owner
};

int sysMonitorInit(sys_mon_t* mon);
int sysMonitorEnter(sys_mon_t* mon);
bool sysMonitorEntered(const sys_mon_t* mon);
int sysMonitorExit(sys_mon_t* mon);
int sysMonitorWait(sys_mon_t* mon, int32_t millis);
int sysMonitorNotify(sys_mon_t* mon);
int sysMonitorNotifyAll(sys_mon_t* mon);
// Releases the monitor, and wakes all that wait on it, if the caller owns it. The thread is the caller.
int sysMonitorDestroy(sys_mon_t* mon, sys_thread_t* thread);
inline void sysMonitorCleanup() {}
void sysMonitorDumpInfo(const sys_mon_t* mon);

class SysMonitorLock {
  public:
    explicit SysMonitorLock(sys_mon_t& mon) : mon_(mon) { sysMonitorEnter(&mon_); }
    SysMonitorLock(const SysMonitorLock&) = delete;
    ~SysMonitorLock() { sysMonitorExit(&mon_); }

  private:
    sys_mon_t& mon_;
};

// ---- Thread records ----

// The stretches of the heap from which one thread allocates without a lock. See memory/allocate.cpp.
struct AllocationRun {
    std::atomic<uint32_t> next = 0;  // the address of the next block; FreeMemory reads it from other threads
    uint32_t limit = 0;
    uint32_t first = 0;  // the block whose header covers the whole run, or 0
    uint32_t first_size = 0;
    Handle* next_handle = nullptr;
    Handle* handle_limit = nullptr;
};

// What a caller holds, as it was at a call: the registers that the call preserves, and the caller's stack pointer. The
// caller's own frame and all that are older start there; what lies below belongs to the callee.
struct CallerState {
    const void* stack_pointer = nullptr;
#if defined(__x86_64__)
    uint64_t registers[6] = {};
#elif defined(__aarch64__)
    uint64_t registers[19] = {};  // x19 to x29, then d8 to d15, whose low halves a call preserves
#endif
};

// Calls fn(state, first, second) with the state of its own caller, and returns what fn returns. The state lives until
// fn returns.
using CallerStateUser = uintptr_t (*)(const CallerState* state, uintptr_t first, uintptr_t second);
VM_EXPORT uintptr_t koda_with_caller_state(CallerStateUser fn, uintptr_t first, uintptr_t second);

// Calls fn(first, second) with every other register cleared, and stores the stack pointer below which fn's frames lie
// in *frames_below before the call; the registers that a call preserves are as they were when it returns. So fn's
// frames show the collector none of the caller's values.
using NativeEntry = void* (*)(void* first, void* second);
VM_EXPORT void* koda_call_native(NativeEntry fn, void* first, void* second, const void** frames_below);

// Zeroes the `bytes` (a multiple of 16) right below the caller's stack pointer, and below the return address where the
// call pushes one. No frame of its own lies between: what calls that have returned left there is gone, all of it.
extern "C" void koda_clear_stack_below(size_t bytes);

struct InterpreterActivation;  // interpreter.h

// Lies in the low region. Another thread's record stays valid only while the thread queue lock is held.
struct sys_thread_t {
    Hjava_lang_Thread* cookie = nullptr;
    koda::ThreadId koda_thread_id = koda::kNoThread;
    sys_thread_t* next = nullptr;  // Guarded by the thread queue lock.
    bool primordial_thread = false;
    bool system_thread = false;
    std::atomic<int32_t> priority = 0;
    struct {
        const void* base = nullptr;  // null until the thread runs
        size_t size = 0;
    } stackp;
    int32_t monitor_entry_count = 0;  // saved while it waits on mon_wait
    sys_mon_t* mon_wait = nullptr;

    // Suspension: see threads/suspension.cpp.
    koda::Event requested;  // posted when the thread stops
    koda::Event release;    // posted when it may go on
    koda::Mutex suspendlock;
    std::atomic<uint32_t> suspendreq = 0;  // Changed under suspendlock. Why it must stop; anyone may test it for zero.
    bool suspendack = false;               // Guarded by suspendlock. It is stopped, and context is fresh.
    uint32_t awaited = 0;                  // Guarded by suspendlock. While it waits on release: the reasons.
    bool unsafecontext = false;            // Guarded by the thread queue lock. The collector is reading context.
    int32_t region_depth = 0;
    // Odd while the thread is inside a BlockingRegion of its own, not stopped at a safe point; one more at each change.
    std::atomic<uint32_t> waits = 0;
    int32_t references_off_stack = 0;  // while non-zero, its native stack and registers hold no reference

    // Non-zero when the thread has something to notice: it should call threadPoll.
    std::atomic<uint32_t> attention = 0;
    std::atomic<Handle*> posted_exception = nullptr;
    AllocationRun run;
    CallerState context;                           // of the frame that entered the outermost BlockingRegion
    InterpreterActivation* interpreter = nullptr;  // the innermost, on the thread's own stack
};

// For the constructor of BlockingRegion: `state` is that of the frame that enters the region.
VM_EXPORT uintptr_t enterBlockingRegion(const CallerState* state, uintptr_t, uintptr_t);

// A scope around a call that may block. Inside it the thread counts as stopped, so no collection waits for it, and it
// must not touch its ExecEnv or the heap, except through pointers into bodies that it took before and still has on its
// stack: those bodies neither move nor go away. Leaving is a safe point, and keeps errno. Regions nest, and do nothing
// on a thread without a record.
//
// The collector reads the stack of a thread inside a region from the frame that entered it, since the frames of the
// calls that block lie below and hold nothing of its own. So the constructor is always inlined.
class VM_VISIBLE BlockingRegion {
  public:
    [[gnu::always_inline]] BlockingRegion() { koda_with_caller_state(enterBlockingRegion, 0, 0); }
    BlockingRegion(const BlockingRegion&) = delete;
    BlockingRegion& operator=(const BlockingRegion&) = delete;
    ~BlockingRegion();
};

// The flags of sysThreadCreate and threadCreate. The program ends with its last user thread.
constexpr unsigned THR_SYSTEM = 0;
constexpr unsigned THR_USER = 1;

constexpr int32_t kNormalPriority = 5;

int sysThreadBootstrap(sys_thread_t** thread);
// The thread runs nothing before sysThreadResume. When the entry returns, the thread ends as by sysThreadExit.
int sysThreadCreate(int32_t stack_size, unsigned flags, void (*entry)(void*), sys_thread_t** thread, void* argument);
VM_EXPORT void sysThreadInit(sys_thread_t* thread, const void* stack_top);
VM_EXPORT sys_thread_t* sysThreadSelf();
// Deletes the caller's ExecEnv and releases its monitors, then unwinds its stack.
VM_EXPORT __attribute__((noreturn)) void sysThreadExit();
void sysThreadYield();

// The safe point. `self` is the caller's record, or null.
VM_EXPORT int sysThreadCheck(sys_thread_t* self);
int sysThreadSuspend(sys_thread_t* thread);
VM_EXPORT int sysThreadResume(sys_thread_t* thread);
// Stop and release all other threads, whether suspended or not. The caller holds the thread queue lock from the one to
// the other, and calls sysThreadMulti after a failure too. Pairs nest.
int sysThreadSingle();
int sysThreadMulti();

int sysThreadEnumerateOver(int (*visit)(sys_thread_t*, void*), void* argument);
VM_EXPORT int sysThreadSetPriority(sys_thread_t* thread, int32_t priority);
int sysThreadGetPriority(const sys_thread_t* thread, int32_t* priority);
const void* sysThreadStackBase(const sys_thread_t* thread);
// Of the caller, or of a stopped thread.
const void* sysThreadStackPointer(sys_thread_t* thread);
// Lend a stopped thread's context to the collector, and take it back.
int pushContextInfo(sys_thread_t* thread, void* self);
int popContextInfo(sys_thread_t* thread, void* self);
void sysThreadDumpInfo(const sys_thread_t* thread);

// ---- The end of the program ----

void initUserThreadCount();
// Ends the wait of main, for a Run thread that will not become a Java thread.
void reportEarlyError();
// Returns after that, or once the last user thread has ended.
void waitForProgramEnd();

// ---- Clocks and counters ----

uint32_t GetTickCount();
VM_EXPORT int32_t sysGetMilliTicks();
// Seconds since the epoch; `seconds` may be null.
int64_t sysTime(int64_t* seconds);
int64_t sysTimeMillis();
void ll2str(int64_t value, char* buf, char* end);
void* sysAllocateMem(size_t bytes);

struct counter_t {
    std::atomic<int32_t> inc;
    std::atomic<int32_t> dec;
};

void counterInit(counter_t* counter, int32_t value);
int32_t counterValue(const counter_t* counter);
void counterIncrement(counter_t* counter, int32_t amount);
void counterDecrement(counter_t* counter, int32_t amount);
