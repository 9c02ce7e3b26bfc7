// The thread queue, and what the parts of the thread layer and the collector share.
//
// Lock order: heap, monitor cache, monitor registry, thread queue, the two finalization queues, and last the locks
// that are never held across a safe point: the count of user threads, a suspendlock, a condition variable's own.
#pragma once

#include "options.h"
#include "sys_api.h"

extern constinit thread_local sys_thread_t* currentThreadRecord;

// The "Thread queue lock". It also guards the fields PrivateInfo, eetop and stillborn of every Thread object.
extern sys_mon_t threadQueueLock;
extern sys_thread_t* ThreadQueue;  // Guarded by threadQueueLock. Newest first.
extern int32_t ActiveThreadCount;  // Guarded by threadQueueLock.

// The caller holds threadQueueLock.
template <class Visitor>
void forEachThread(Visitor visit) {
    for (sys_thread_t* thread = ThreadQueue; thread; thread = thread->next) visit(*thread);
}

// A line on standard output, with -diag.
void diagnose(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Makes a java/lang/Thread without running a constructor, and starts it as a system thread.
bool startSystemThread(const char* name, int32_t priority, int32_t stackSize, void (*entry)(Hjava_lang_Thread*));

// While one exists, an exception posted to the calling thread waits.
class PostedExceptionsDeferred {
  public:
    PostedExceptionsDeferred();
    PostedExceptionsDeferred(const PostedExceptionsDeferred&) = delete;
    ~PostedExceptionsDeferred();
};
