// Running finalizers: on their own thread, on request, and when memory is short.
#include "memory/finalize.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "alloc.h"
#include "exceptions.h"
#include "koda/memory.h"
#include "monitor.h"
#include "objects.h"
#include "panic.h"
#include "threads/queue.h"
#include "threads/suspension.h"

namespace {

constexpr int32_t kFinalizerPriority = 1;

// A finalizer that is blocked may be waiting for the very thread that waits for it to end, so allocations wait only
// this many milliseconds for one that stays in one wait. One that runs makes progress, however slowly on a loaded
// machine, and they wait much longer for it: it may still be waiting, in a loop of its own, for the allocator.
constexpr uint32_t kFinalizerPatience = 2000;
constexpr uint32_t kRunningFinalizerPatience = 60000;
constexpr uint32_t kFinalizerLooks = 100;  // milliseconds between looks at the thread that runs it

// Guarded by _finalmeq_lock.
uint64_t finalizersQueued;
uint64_t finalizersEnded;
std::optional<uint64_t> stalledAt;  // the value of finalizersEnded at which somebody's patience ran out

// What the waiters have seen of the finalizer that runs now, or of none running. Guarded by _finalmeq_lock.
struct Watch {
    sys_thread_t* thread = nullptr;  // that runs BeingFinalized, if it has a record
    uint32_t lastLook = 0;
    uint32_t blockedFor = 0;           // milliseconds for which it has been seen in one wait, or none ran
    uint32_t awaitedFor = 0;           // milliseconds for which somebody has waited for it
    std::optional<uint32_t> lastWait;  // in which the thread was seen at the last look
};
Watch watched;

constinit thread_local bool insideFinalizer = false;

void push(finalizer_t*& queue, finalizer_t* registration) { registration->next = std::exchange(queue, registration); }

bool canStartFinalizer() { return FinalizeMeQ && !BeingFinalized; }

// The caller holds _finalmeq_lock. From now on the waits are for a finalizer that this thread runs, or for none.
void watch(sys_thread_t* thread) { watched = {.thread = thread, .lastLook = GetTickCount()}; }

// Null when there is none, or one is running.
finalizer_t* claimFinalizer() {
    SysMonitorLock lock(_finalmeq_lock);
    if (!canStartFinalizer()) return nullptr;
    watch(currentThreadRecord);
    return BeingFinalized = std::exchange(FinalizeMeQ, FinalizeMeQ->next);
}

// In frames of its own, so that no register or slot of the caller's holds the object once they are gone.
[[gnu::noinline]] void callFinalizer(const finalizer_t* registration) {
    Handle* object = registration->handle;
    sysAssert(!isArray(object) && obj_classblock(object)->finalizer);
    do_execute_java_method(EE(), object, nullptr, nullptr, obj_classblock(object)->finalizer, false);
}

// Leaves its exception pending. The collection that a waiting allocation makes once the finalizer has ended may find
// this thread still on its way out, stopped at the lock below (under stress, collecting there): by then nothing on its
// stack may keep the object.
void execute_finalizer(finalizer_t* registration) {
    insideFinalizer = true;
    callFinalizer(registration);
    insideFinalizer = false;
    scrubDeadStack();

    SysMonitorLock lock(_finalmeq_lock);
    sysAssert(registration == BeingFinalized);
    delete std::exchange(BeingFinalized, nullptr);
    watch(nullptr);
    ++finalizersEnded;
    sysMonitorNotifyAll(&_finalmeq_lock);
}

void runFinalizerQuietly() {
    finalizer_t* registration = claimFinalizer();
    if (!registration) return;
    PreservedException preserved(EE());
    execute_finalizer(registration);
    exceptionClear(EE());
}

// What the last finalizer left on the stack would otherwise keep its objects for as long as the thread waits.
void awaitWork() {
    const ReferencesOffStack none;
    SysMonitorLock lock(_finalmeq_lock);
    while (!canStartFinalizer()) sysMonitorWait(&_finalmeq_lock, SYS_TIMEOUT_INFINITY);
}

void finalizer_loop(Hjava_lang_Thread* thread) {
    ExecEnv ee;
    InitializeExecEnv(&ee, thread);
    for (;;) {
        awaitWork();
        runFinalizerQuietly();
    }
}

// The caller holds _finalmeq_lock. Each waiter looks now and then, and the time since the last look, by whoever, counts
// as blocked when the finalizer has been in one wait all along. Brief waits do not count: a look holds the lock that
// the finalizer's own collections need.
void lookAtFinalizer() {
    const uint32_t now = GetTickCount();
    const uint32_t since = std::min(now - watched.lastLook, kFinalizerLooks);
    watched.lastLook = now;
    watched.awaitedFor += since;
    if (!BeingFinalized || !watched.thread) {
        watched.blockedFor += since;
        return;
    }
    const std::optional<uint32_t> wait = waitOf(*watched.thread);
    if (wait && wait == watched.lastWait) watched.blockedFor += since;
    watched.lastWait = wait;
}

// The caller holds _finalmeq_lock. False when the finalizer that runs takes too long.
bool awaitOneFinalizer() {
    const uint64_t before = finalizersEnded;
    while (finalizersEnded == before) {
        if (watched.blockedFor >= kFinalizerPatience || watched.awaitedFor >= kRunningFinalizerPatience) {
            stalledAt = before;
        }
        if (stalledAt == before) return false;
        sysMonitorWait(&_finalmeq_lock, kFinalizerLooks);
        if (finalizersEnded == before) lookAtFinalizer();
    }
    return true;
}

void dumpQueue(const finalizer_t* queue, const char* state) {
    for (; queue; queue = queue->next) {
        std::fprintf(stderr, "    %s: %s (handle 0x%x)\n", state, Object2CString(queue->handle),
                     koda::toWord(queue->handle));
    }
}

}  // namespace

void InitializeFinalizer() {
    monitorRegister(&_finalmeq_lock, "Finalize me queue lock");
    monitorRegister(&_hasfinalq_lock, "Has finalization queue lock");
    if (!startSystemThread("Finalizer thread", kFinalizerPriority, ProcStackSize, finalizer_loop)) {
        OutOfMemoryException();
    }
}

void initRegistrations(std::span<const Handle> handles) {
    const size_t count = (handles.size() + Registrations::kBits - 1) / Registrations::kBits;
    auto* words = static_cast<uint64_t*>(koda::allocatePages(count * sizeof(uint64_t)));
    if (!words) out_of_memory();
    registrations = {handles.data(), {words, count}};
}

void objectConstructed(Handle* object) {
    if (isArray(object) || !obj_classblock(object)->finalizer) return;
    SysMonitorLock lock(_hasfinalq_lock);
    if (!registrations.set(object)) return;
    auto* registration = new (std::nothrow) finalizer_t{nullptr, object};
    if (!registration) out_of_memory();
    push(HasFinalizerQ, registration);
}

void prepareFinalization(Marker& marker) {
    // What waits already is marked last: it must not keep another finalizable object from being queued.
    for (finalizer_t** link = &HasFinalizerQ; *link;) {
        if (heap.markOf((*link)->handle) != kUnreached) {
            link = &(*link)->next;
        } else {
            push(FinalizeMeQ, std::exchange(*link, (*link)->next));
            ++finalizersQueued;
        }
    }
    for (const finalizer_t* waiting = FinalizeMeQ; waiting; waiting = waiting->next) {
        marker.markReference(waiting->handle);
    }
    if (BeingFinalized) marker.markReference(BeingFinalized->handle);
}

void runFinalization() {
    PostedExceptionsDeferred deferred;
    while (finalizer_t* registration = claimFinalizer()) execute_finalizer(registration);
}

bool finishPendingFinalizers() {
    if (insideFinalizer) return false;
    PostedExceptionsDeferred deferred;
    const bool canRunJava = EE()->initial_stack;
    std::optional<uint64_t> goal;
    for (;;) {
        if (canRunJava) runFinalizerQuietly();
        SysMonitorLock lock(_finalmeq_lock);
        if (!goal) goal = finalizersQueued;
        if (finalizersEnded >= *goal) return true;
        if ((BeingFinalized || !canRunJava) && !awaitOneFinalizer()) return false;
    }
}

void DumpHasFinalizerQ() {
    std::fputs("\nLiving objects with finalization methods:\n", stderr);
    SysMonitorLock lock(_hasfinalq_lock);
    dumpQueue(HasFinalizerQ, "Has finalizer");
}

void DumpFinalizeMeQ() {
    std::fputs("\nDead objects pending finalization:\n", stderr);
    SysMonitorLock lock(_finalmeq_lock);
    dumpQueue(FinalizeMeQ, "To be finalized");
}
