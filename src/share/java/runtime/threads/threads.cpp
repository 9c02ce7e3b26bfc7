// Java threads: their objects and records, and the exceptions posted to them.
#include "threads.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "exceptions.h"
#include "monitor.h"
#include "panic.h"
#include "threads/queue.h"

// Ties Java thread objects to the records of the system threads that run them: the object's
// PrivateInfo leads to the record and the record's cookie leads back, both set under
// threadQueueLock. A posted exception waits in the record with attention raised, until the target
// thread itself takes it in threadPoll and throws it. PostedExceptionsDeferred puts that off for
// the thread that holds it. Changing a trace switch raises attention on the queued threads as
// well.
ClassClass* Thread_classblock;

namespace {

// A count, so that deferrals nest: with two alive, the end of the inner one leaves 1 and
// threadPoll still throws nothing.
constinit thread_local int deferrals = 0;

struct Launch {
    ThreadEntry entry;
    Hjava_lang_Thread* thread;
};

void launch(void* block) {
    const Launch launch = *static_cast<Launch*>(block);
    delete static_cast<Launch*>(block);
    launch.entry(launch.thread);
}

bool hasRecord(Hjava_lang_Thread* thread) {
    SysMonitorLock queue(threadQueueLock);
    return unhand(thread)->PrivateInfo;
}

void raisePostedException(sys_thread_t& self, ExecEnv* ee) {
    // Taking and clearing in one step means that an exception posted meanwhile is either taken now
    // or kept for the next poll.
    Handle* exception = self.posted_exception.exchange(nullptr);
    if (!exception) return;
    if (hasBacktrace(exception))
        _fillInStackTrace(unhand(static_cast<Hjava_lang_Exception*>(exception))->backtrace, ee);
    exceptionThrow(ee, exception);
}

int32_t setSwitch(std::atomic<int>& option, int32_t on) {
    option = on;
    threadAlertAll();
    return on;
}

}  // namespace

ClassClass* GetThreadClassBlock() { return Thread_classblock; }

int threadCreate(Hjava_lang_Thread* thread, unsigned flags, int32_t stack_size, ThreadEntry entry) {
    sysAssert(!hasRecord(thread));
    // On the heap because the new thread may read it after this function has returned. launch
    // frees it, or the failure branch does when no thread was made.
    auto* block = new Launch{entry, thread};
    sys_thread_t* record = nullptr;
    if (sysThreadCreate(stack_size, flags, launch, &record, block) != SYS_OK) {
        delete block;
        return 1;
    }
    SysMonitorLock queue(threadQueueLock);
    record->cookie = thread;
    unhand(thread)->PrivateInfo = record;
    return 0;
}

Hjava_lang_Thread* threadSelf() { return currentThreadRecord ? currentThreadRecord->cookie : nullptr; }

int32_t threadEnumerate(Ptr32<Handle>* values, int32_t count) {
    SysMonitorLock queue(threadQueueLock);
    int32_t stored = 0;
    forEachThread([&](sys_thread_t& thread) {
        if (stored < count && thread.cookie) values[stored++] = thread.cookie;
    });
    std::fill_n(values + stored, count - stored, nullptr);
    return stored;
}

int32_t threadCount() {
    SysMonitorLock queue(threadQueueLock);
    return ActiveThreadCount;
}

void threadSleep(int32_t millis) {
    if (millis == 0) {
        sysThreadYield();
        return;
    }
    // Nobody notifies this key.
    MonitorLock lock(currentThreadRecord);
    monitorWait(currentThreadRecord, millis);
}

bool threadPostException(Hjava_lang_Thread* thread, Handle* exception) {
    SysMonitorLock queue(threadQueueLock);
    sys_thread_t* record = unhand(thread)->PrivateInfo;
    // Tested under the lock that setThreadEETop takes, so eetop cannot be changed there before the
    // exception is stored.
    if (!record || !unhand(thread)->eetop) return false;
    record->posted_exception = exception;
    record->attention = 1;
    return true;
}

void threadPoll(ExecEnv* ee, InterpreterActivation* interpreter) {
    sys_thread_t* self = currentThreadRecord;
    if (!self) return;
    // Cleared first, so that an exception posted during the poll raises it again and is not
    // missed.
    self->attention = 0;
    // Only while it may stop: making the posted exception pending may allocate, and holds it in a local meanwhile.
    if (interpreter) interpreter->waiting = true;
    sysThreadCheck(self);
    if (interpreter) interpreter->waiting = false;
    if (deferrals == 0) raisePostedException(*self, ee);
}

void threadAlertAll() {
    SysMonitorLock queue(threadQueueLock);
    forEachThread([](sys_thread_t& thread) { thread.attention = 1; });
}

PostedExceptionsDeferred::PostedExceptionsDeferred() { ++deferrals; }

PostedExceptionsDeferred::~PostedExceptionsDeferred() {
    --deferrals;
    // threadPoll may have cleared attention and still left the exception posted, so without this
    // nothing here would prompt another poll.
    if (currentThreadRecord && currentThreadRecord->posted_exception) currentThreadRecord->attention = 1;
}

void setThreadName(Hjava_lang_Thread* thread, HArrayOfChar* name) { unhand(thread)->name = name; }
HArrayOfChar* getThreadName() { return unhand(threadSelf())->name; }
Hjava_lang_Thread* getThreadNext(Hjava_lang_Thread* thread) { return unhand(thread)->threadQ; }

ExecEnv* setThreadEETop(Hjava_lang_Thread* thread, ExecEnv* ee) {
    SysMonitorLock queue(threadQueueLock);
    return std::exchange(unhand(thread)->eetop, ee);
}

int32_t TraceInstructions(int32_t on) { return setSwitch(trace, on); }
int32_t TraceMethodCalls(int32_t on) { return setSwitch(tracem, on); }

stack_item* getclassvariable(ClassClass* cb, const char* name) {
    for (fieldblock& fb : fieldsOf(cb)) {
        if (!(fb.access & ACC_STATIC) || std::strcmp(fb.name, name) != 0) continue;
        // A long or double is stored apart, a narrower value in the field block itself; either way
        // the caller gets the storage, not a copy.
        return isWide(&fb) ? fb.u.static_address.get() : &fb.u.static_value;
    }
    return nullptr;
}
