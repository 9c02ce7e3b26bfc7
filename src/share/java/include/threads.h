// Java threads: the ties between java/lang/Thread objects and thread records, the natives of that class, and the dump.
#pragma once

#include "interpreter.h"
#include "sys_api.h"

VM_EXPORT ClassClass* Thread_classblock;
VM_EXPORT ClassClass* GetThreadClassBlock();

// Makes the calling thread the first Java thread, and starts the system threads. Null, with a message, on failure.
Hjava_lang_Thread* InitializeClassThread(ExecEnv* ee, const char** message);
void threadBootstrap(Hjava_lang_Thread* thread, const void* stack_top);

using ThreadEntry = void (*)(Hjava_lang_Thread* thread);

// `flags` is THR_USER or THR_SYSTEM. The thread runs once its record, PrivateInfo, is given to sysThreadResume.
// Non-zero when an exception has been raised.
VM_EXPORT int threadCreate(Hjava_lang_Thread* thread, unsigned flags, int32_t stack_size, ThreadEntry entry);
// Null for a thread without a record.
VM_EXPORT Hjava_lang_Thread* threadSelf();
int32_t threadEnumerate(Ptr32<Handle>* values, int32_t count);
int32_t threadCount();
void threadSleep(int32_t millis);
// The target raises it at its next poll. False when the target has no ExecEnv.
bool threadPostException(Hjava_lang_Thread* thread, Handle* exception);

// Answers the calling thread's attention word: clears it, passes the safe point, and makes a posted exception pending.
// The current frame's lastpc is up to date. `interpreter` is the run of the interpreter that polls, if it is the
// interpreter itself, not code that it has called.
void threadPoll(ExecEnv* ee, InterpreterActivation* interpreter = nullptr);
// Sets the attention word of every thread.
void threadAlertAll();

void setThreadName(Hjava_lang_Thread* thread, HArrayOfChar* name);
HArrayOfChar* getThreadName();
Hjava_lang_Thread* getThreadNext(Hjava_lang_Thread* thread);
ExecEnv* setThreadEETop(Hjava_lang_Thread* thread, ExecEnv* ee);

int32_t TraceInstructions(int32_t on);
int32_t TraceMethodCalls(int32_t on);

// The value of the class's static field of this name, or null.
stack_item* getclassvariable(ClassClass* cb, const char* name);

// ---- Dumps, on standard error ----

VM_EXPORT void DumpThreads();
VM_EXPORT void DumpAllStacks();
void threadDumpInfo(Hjava_lang_Thread* thread, int verbosity);
// The text lasts until this thread's next call.
const char* threadName(Hjava_lang_Thread* thread);

// ---- The natives of java/lang/Thread ----

Hjava_lang_Thread* java_lang_Thread_currentThread(Hjava_lang_Thread*);
void java_lang_Thread_yield(Hjava_lang_Thread*);
void java_lang_Thread_sleep(Hjava_lang_Thread*, int32_t millis);
void java_lang_Thread_start(Hjava_lang_Thread* self);
void java_lang_Thread_stop(Hjava_lang_Thread* self, Handle* exception);
void java_lang_Thread_postException(Hjava_lang_Thread* self, Handle* exception);
bool java_lang_Thread_isAlive(Hjava_lang_Thread* self);
void java_lang_Thread_suspend(Hjava_lang_Thread* self);
void java_lang_Thread_resume(Hjava_lang_Thread* self);
void java_lang_Thread_setThreadPriority(Hjava_lang_Thread* self, int32_t priority);
int32_t java_lang_Thread_activeCount(Hjava_lang_Thread*);
int32_t java_lang_Thread_enumerate(Hjava_lang_Thread*, HArrayOfObject* threads);
int32_t java_lang_Thread_countStackFrames(Hjava_lang_Thread* self);

// These have no stub.
int32_t java_lang_Thread_getPriority(Hjava_lang_Thread* self);
void java_lang_Thread_StartSingleStepping(Hjava_lang_Thread* self, ExecEnv* ee);
void java_lang_Thread_StopSingleStepping(Hjava_lang_Thread* self, ExecEnv* ee);
