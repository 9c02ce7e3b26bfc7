// The first Java thread, and the threads that the virtual machine runs for itself.
#include <cstring>

#include "alloc.h"
#include "classes.h"
#include "exceptions.h"
#include "memory/allocate.h"
#include "objects.h"
#include "panic.h"
#include "threads.h"
#include "threads/queue.h"
#include "threads/suspension.h"

namespace {

// Sets up the first Java thread and starts the idle and collector threads. InitializeClassThread
// makes the Thread object, and threadBootstrap ties it to a system record before any other thread
// starts. The two loops share idle_count: the idle thread raises it, and the collector thread
// reads it to tell whether the idle thread has run lately.
constexpr int32_t kIdleStackSize = 10240;
constexpr int32_t kIdlePriority = 0;
// The host gives this thread no lower priority than the others, so a short pause would cost real time.
constexpr uint32_t kIdlePause = 1000;

constexpr int32_t kCollectorStackSize = 32768;
constexpr int32_t kCollectorPriority = 1;
constexpr uint32_t kCollectorPeriod = 30000;

counter_t idle_count;

// Sleeping inside a BlockingRegion counts as stopped, so a collection need not wait for the sleep
// to end.
void pauseFor(uint32_t millis) {
    BlockingRegion region;
    koda::sleep(millis);
}

void idleLoop(Hjava_lang_Thread*) {
    // The collector skips this thread's native stack, so the loop must not rely on a local to keep
    // an object alive.
    const ReferencesOffStack none;
    for (;;) {
        FreeJavaStackMemory();
        counterIncrement(&idle_count, 1);
        pauseFor(kIdlePause);
    }
}

void collectorLoop(Hjava_lang_Thread*) {
    const ReferencesOffStack none;
    for (;;) {
        const int32_t before = counterValue(&idle_count);
        pauseFor(kCollectorPeriod);
        // A count that went from 12 to 40 during the period leads to a collection. If it is still
        // 12, the idle thread got no turn, and the loop just sleeps again.
        if (counterValue(&idle_count) != before) asyncGC();
    }
}

Hjava_lang_Thread* newThreadObject(int32_t priority) {
    auto* thread = static_cast<Hjava_lang_Thread*>(ObjAlloc(Thread_classblock, 0));
    if (!thread) out_of_memory();
    // The prototype supplies the initial field values in place of a constructor. The copy comes
    // first, since it would overwrite the priority.
    std::memcpy(thread->obj, Thread_classblock->prototype->obj, Thread_classblock->instance_size);
    unhand(thread)->priority = priority;
    objectConstructed(thread);
    return thread;
}

}  // namespace

bool startSystemThread(const char* name, int32_t priority, int32_t stackSize, ThreadEntry entry) {
    Hjava_lang_Thread* thread = newThreadObject(priority);
    if (threadCreate(thread, THR_SYSTEM, stackSize, entry) != 0) return false;
    setThreadName(thread, MakeString(name, static_cast<int32_t>(std::strlen(name))));
    sysThreadSetPriority(unhand(thread)->PrivateInfo, priority);
    // The new thread is held until this call, so it enters its loop with name and priority already
    // set.
    sysThreadResume(unhand(thread)->PrivateInfo);
    return true;
}

void threadBootstrap(Hjava_lang_Thread* thread, const void* stack_top) {
    sysAssert(!unhand(thread)->PrivateInfo);
    sys_thread_t* record = nullptr;
    sysThreadBootstrap(&record);
    sysThreadInit(record, stack_top);
    // Record and object point at each other from here on, which startSystemThread below relies on
    // being done.
    record->cookie = thread;
    unhand(thread)->PrivateInfo = record;
    sysThreadSetPriority(record, kNormalPriority);

    if (!startSystemThread("Idle thread", kIdlePriority, kIdleStackSize, idleLoop)) OutOfMemoryException();
    InitializeFinalizer();
    exceptionInit();
    // From here on any thread may collect, the idle thread too.
    initializeCollectionStress();
}

Hjava_lang_Thread* InitializeClassThread(ExecEnv* ee, const char** message) {
    ResolveInit();
    // newThreadObject reads Thread_classblock, so the class must be found before the first object
    // is made.
    Thread_classblock = FindClassFromClass(ee, "java/lang/Thread", true, nullptr);
    if (!Thread_classblock) {
        *message = "cannot find class java/lang/Thread";
        return nullptr;
    }

    // Linked first: from the moment that there is another thread, it may collect.
    Hjava_lang_Thread* thread = newThreadObject(kNormalPriority);
    setThreadEETop(thread, ee);
    ee->thread = thread;
    threadBootstrap(thread, mainstktop);
    // With noasyncgc set the start is skipped, and that does not count as a failure.
    if (!noasyncgc &&
        !startSystemThread("Async Garbage Collector", kCollectorPriority, kCollectorStackSize, collectorLoop)) {
        out_of_memory();
    }
    *message = nullptr;
    return thread;
}
