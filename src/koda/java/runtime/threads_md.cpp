// Thread records, from their making to their end, and the end of the program.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

#include "alloc.h"
#include "exceptions.h"
#include "koda/memory.h"
#include "memory/allocate.h"
#include "monitor.h"
#include "panic.h"
#include "threads/suspension.h"

constinit thread_local sys_thread_t* currentThreadRecord = nullptr;

constinit sys_mon_t threadQueueLock;
sys_thread_t* ThreadQueue;
int32_t ActiveThreadCount;

namespace {

constexpr size_t kStackMargin = 8192;

constexpr koda::Priority kPriorities[] = {
    {koda::PriorityClass::kIdle, 0},     {koda::PriorityClass::kRegular, -5},     {koda::PriorityClass::kRegular, -4},
    {koda::PriorityClass::kRegular, -3}, {koda::PriorityClass::kRegular, -2},     {koda::PriorityClass::kRegular, -1},
    {koda::PriorityClass::kRegular, 0},  {koda::PriorityClass::kRegular, 1},      {koda::PriorityClass::kRegular, 2},
    {koda::PriorityClass::kRegular, 3},  {koda::PriorityClass::kTimeCritical, 0},
};

constinit mutex_t user_thread_count_lock;
constinit condvar_t user_thread_count;
int32_t UserThreadCount;  // Guarded by user_thread_count_lock.
bool programEnded;        // Guarded by user_thread_count_lock.

// The caller holds user_thread_count_lock.
void endProgram() {
    programEnded = true;
    condvarSignal(&user_thread_count);
}

sys_thread_t* newRecord() {
    auto* thread = koda::create<sys_thread_t>();
    if (!thread) out_of_memory();
    thread->priority = kNormalPriority;
    return thread;
}

void addToQueue(sys_thread_t* thread, const char* occasion) {
    SysMonitorLock queue(threadQueueLock);
    thread->next = ThreadQueue;
    ThreadQueue = thread;
    ++ActiveThreadCount;
    if (thread->system_thread) return;
    std::scoped_lock guard(user_thread_count_lock);
    diagnose("%s user thread %d, UTC=%d\n", occasion, thread->koda_thread_id, ++UserThreadCount);
}

// From here on the caller has no record: no collection waits for it, or looks at its stack. False when it was
// suspended while it waited for the locks, and has now been resumed.
bool leaveQueue(sys_thread_t* self) {
    SysMonitorLock heap(heapLock);
    SysMonitorLock queue(threadQueueLock);
    if (self->suspendreq & kSuspended) return false;
    retireRun(self->run);
    sys_thread_t** link = &ThreadQueue;
    while (*link != self) link = &(*link)->next;
    *link = self->next;
    --ActiveThreadCount;
    if (self->cookie) {
        unhand(self->cookie)->PrivateInfo = nullptr;
        unhand(self->cookie)->eetop = nullptr;
    }
    currentThreadRecord = nullptr;
    return true;
}

void countEnd(const sys_thread_t* self) {
    std::scoped_lock guard(user_thread_count_lock);
    if (!self->system_thread) --UserThreadCount;
    diagnose("Thread %d normal end, UTC=%d\n", self->koda_thread_id, UserThreadCount);
    if (UserThreadCount == 0) endProgram();
}

// A joiner that saw the thread alive holds the monitor until it waits, so it cannot miss this.
void notifyJoiners(Handle* thread) {
    MonitorLock lock(thread);
    monitorNotifyAll(thread);
}

// The thread takes its own object's monitor last of all, so whoever holds that delays nothing but the joiners.
void endCurrentThread() {
    const koda::Owner<sys_thread_t> self(currentThreadRecord);
    const GlobalRoot object(self->cookie);
    monitorCleanup(self->cookie);
    while (!leaveQueue(self.get())) continue;
    countEnd(self.get());
    if (object) notifyJoiners(object.get());
}

struct Start {
    sys_thread_t* thread;
    void (*entry)(void*);
    void* argument;
};

void runThread(void* block) {
    const Start start = *std::unique_ptr<Start>(static_cast<Start*>(block));
    currentThreadRecord = start.thread;
    awaitStart(*start.thread);
    start.thread->stackp.base = __builtin_frame_address(0);
    // The frames of the entry stay for the thread's life, over what waiting for the start left (under collection
    // stress, a whole collection).
    scrubDeadStack();
    start.entry(start.argument);
    endCurrentThread();
}

}  // namespace

void diagnose(const char* format, ...) {
    if (!diag) return;
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
}

int sysThreadBootstrap(sys_thread_t** result) {
    sys_thread_t* thread = newRecord();
    thread->koda_thread_id = koda::currentThreadId();
    thread->primordial_thread = true;
    thread->stackp.base = mainstktop;
    monitorRegister(&threadQueueLock, "Thread queue lock");
    addToQueue(thread, "Bootstrap");
    *result = currentThreadRecord = thread;
    return SYS_OK;
}

int sysThreadCreate(int32_t stack_size, unsigned flags, void (*entry)(void*), sys_thread_t** result, void* argument) {
    koda::Owner<sys_thread_t> thread(newRecord());
    thread->system_thread = flags != THR_USER;
    thread->suspendreq = kUnstarted;
    thread->suspendack = true;

    auto* start = new Start{thread.get(), entry, argument};
    const koda::ThreadId id = koda::startThread(runThread, static_cast<uint32_t>(stack_size) + kStackMargin, start);
    if (id == koda::kNoThread) {
        delete start;
        SignalError(nullptr, "java/lang/InternalException", "sysThreadCreate(): unable to create thread");
        return SYS_ERR;
    }
    diagnose("Thread %d started\n", id);
    thread->koda_thread_id = id;
    *result = thread.release();
    addToQueue(*result, "Create");
    return SYS_OK;
}

void sysThreadInit(sys_thread_t* thread, const void* stack_top) {
    // What is known already covers the whole of the entry's frame.
    thread->stackp.base = std::max(thread->stackp.base, stack_top, std::less<>());
    currentThreadRecord = thread;
}

sys_thread_t* sysThreadSelf() { return currentThreadRecord; }

void sysThreadExit() {
    if (currentThreadRecord) {
        if (ExecEnv* ee = EE(); ee->initial_stack) DeleteExecEnv(ee, ee->thread);
        endCurrentThread();
    }
    koda::endThread();
}

void sysThreadYield() {
    BlockingRegion region;
    koda::sleep(0);
}

int sysThreadEnumerateOver(int (*visit)(sys_thread_t*, void*), void* argument) {
    SysMonitorLock queue(threadQueueLock);
    int result = SYS_OK;
    forEachThread([&](sys_thread_t& thread) {
        if (const int answer = visit(&thread, argument)) result = answer;
    });
    return result;
}

int sysThreadSetPriority(sys_thread_t* thread, int32_t priority) {
    if (!thread) return SYS_ERR;
    if (priority < 0 || priority >= std::ssize(kPriorities)) {
        std::printf("sysSetPriority: invalid priority %d\n", priority);
        return SYS_ERR;
    }
    thread->priority = priority;
    return koda::setPriority(thread->koda_thread_id, kPriorities[priority]) == koda::kOk ? SYS_OK : SYS_ERR;
}

int sysThreadGetPriority(const sys_thread_t* thread, int32_t* priority) {
    if (!thread) return SYS_ERR;
    *priority = thread->priority;
    return SYS_OK;
}

const void* sysThreadStackBase(const sys_thread_t* thread) { return thread->stackp.base; }

void sysThreadDumpInfo(const sys_thread_t* thread) { std::fprintf(stderr, ", KodaTID: %d", thread->koda_thread_id); }

void initUserThreadCount() {
    mutexInit(&user_thread_count_lock);
    condvarInit(&user_thread_count);
}

void reportEarlyError() {
    std::scoped_lock guard(user_thread_count_lock);
    endProgram();
}

void waitForProgramEnd() {
    std::scoped_lock guard(user_thread_count_lock);
    while (!programEnded) condvarWait(&user_thread_count, &user_thread_count_lock);
}
