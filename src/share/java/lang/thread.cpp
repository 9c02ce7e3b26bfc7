// The natives of java/lang/Thread.
#include <cstdio>

#include "exceptions.h"
#include "monitor.h"
#include "objects.h"
#include "support.h"
#include "threads.h"
#include "threads/suspension.h"

namespace {

constexpr int32_t kLongestYield = 4;  // a sleep of so many milliseconds only yields
constexpr const char* kThreadClass = "java/lang/Thread";

void raiseIllegalState() { SignalError(nullptr, "java/lang/IllegalStateException", nullptr); }
void raiseNullPointer() { SignalError(nullptr, kNullPointer, nullptr); }

// Unverified code can hand any object to a native as its receiver; only a Thread has the fields that these use.
// Raises when it is false.
bool isThread(const Hjava_lang_Thread* self) { return requireInstance(self, kThreadClass); }

// Runs the action while the thread cannot end. False when it is not alive.
template <class Action>
bool withRecord(Hjava_lang_Thread* thread, Action action) {
    SysMonitorLock queue(threadQueueLock);
    sys_thread_t* record = unhand(thread)->PrivateInfo;
    if (record) action(record);
    return record;
}

bool isStillborn(Hjava_lang_Thread* thread) {
    SysMonitorLock queue(threadQueueLock);
    return unhand(thread)->stillborn;
}

// The body of every thread that Java code starts.
void ThreadRT0(Hjava_lang_Thread* thread) {
    if (trace) std::fprintf(stderr, "Started thread %X\n", koda::toWord(thread));
    ExecEnv ee;
    InitializeExecEnv(&ee, thread);
    if (!isStillborn(thread)) {
        // The frames that stay for the whole of run() must not keep what was on this stack before.
        scrubDeadStack();
        execute_java_dynamic_method(&ee, thread, "run", "()V");
        if (exceptionOccurred(&ee)) exceptionDescribe(&ee);
    }
    DeleteExecEnv(&ee, thread);
}

// Unverified code can pass any object for the array: only an array of references has room for them. One without an
// element class passes for an Object[]. Raises when it is false.
bool canHoldThreads(const HArrayOfObject* array) {
    if (!array) return fail(kNullPointer, "You must supply a valid array foe me to fill.");
    if (!isArray(array) || !holdsReferences(array)) return fail(kIncompatibleType);
    ClassClass* elementClass = elementClassOf(array);
    return !elementClass || is_subclass_of(Thread_classblock, elementClass, EE()) || fail(kIncompatibleType);
}

int32_t countFrames(const ExecEnv* ee) {
    int32_t count = 0;
    for (const JavaFrame* frame = ee ? ee->current_frame : nullptr; frame; frame = frame->prev) ++count;
    return count;
}

}  // namespace

Hjava_lang_Thread* java_lang_Thread_currentThread(Hjava_lang_Thread*) { return threadSelf(); }

void java_lang_Thread_yield(Hjava_lang_Thread*) { sysThreadYield(); }

void java_lang_Thread_sleep(Hjava_lang_Thread*, int32_t millis) { threadSleep(millis > kLongestYield ? millis : 0); }

void java_lang_Thread_start(Hjava_lang_Thread* self) {
    if (!isThread(self)) return;
    MonitorLock lock(self);
    if (java_lang_Thread_isAlive(self)) {
        raiseIllegalState();
    } else if (threadCreate(self, unhand(self)->daemon ? THR_SYSTEM : THR_USER, ProcStackSize, ThreadRT0) != 0) {
        OutOfMemoryException();
    } else {
        withRecord(self, [self](sys_thread_t* record) {
            sysThreadSetPriority(record, unhand(self)->priority);
            sysThreadResume(record);
        });
    }
}

void java_lang_Thread_stop(Hjava_lang_Thread* self, Handle* exception) {
    if (!isThread(self)) return;
    MonitorLock lock(self);
    if (!exception) return raiseNullPointer();
    const bool alive = withRecord(self, [&](sys_thread_t*) {
        if (!threadPostException(self, exception)) unhand(self)->stillborn = true;
    });
    if (!alive) raiseIllegalState();
}

void java_lang_Thread_postException(Hjava_lang_Thread* self, Handle* exception) {
    if (!isThread(self)) return;
    if (!exception) return raiseNullPointer();
    if (!withRecord(self, [&](sys_thread_t*) { threadPostException(self, exception); })) raiseIllegalState();
}

bool java_lang_Thread_isAlive(Hjava_lang_Thread* self) {
    return isThread(self) && withRecord(self, [](sys_thread_t*) {});
}

void java_lang_Thread_suspend(Hjava_lang_Thread* self) {
    if (isThread(self) && !withRecord(self, sysThreadSuspend)) raiseIllegalState();
}

void java_lang_Thread_resume(Hjava_lang_Thread* self) {
    if (isThread(self) && !withRecord(self, sysThreadResume)) raiseIllegalState();
}

void java_lang_Thread_setThreadPriority(Hjava_lang_Thread* self, int32_t priority) {
    if (isThread(self)) withRecord(self, [priority](sys_thread_t* record) { sysThreadSetPriority(record, priority); });
}

int32_t java_lang_Thread_activeCount(Hjava_lang_Thread*) { return threadCount(); }

int32_t java_lang_Thread_enumerate(Hjava_lang_Thread*, HArrayOfObject* threads) {
    return canHoldThreads(threads) ? threadEnumerate(unhand(threads), obj_length(threads)) : 0;
}

int32_t java_lang_Thread_countStackFrames(Hjava_lang_Thread* self) {
    if (!isThread(self)) return 0;
    if (self == threadSelf()) return countFrames(EE());
    StoppedWorld world;
    return world ? countFrames(unhand(self)->eetop) : 0;
}

int32_t java_lang_Thread_getPriority(Hjava_lang_Thread* self) {
    if (!isThread(self)) return 0;
    int32_t priority = unhand(self)->priority;
    withRecord(self, [&](sys_thread_t* record) { sysThreadGetPriority(record, &priority); });
    return priority;
}

void java_lang_Thread_StartSingleStepping(Hjava_lang_Thread* self, ExecEnv*) {
    if (isThread(self)) unhand(self)->single_step = true;
}
void java_lang_Thread_StopSingleStepping(Hjava_lang_Thread* self, ExecEnv*) {
    if (isThread(self)) unhand(self)->single_step = false;
}
