// Cooperative suspension.
//
// A thread is stopped (suspendack) for as long as it is inside a BlockingRegion; the safe point is an empty region.
// It cannot leave the region while it has a hold (suspendreq). So to stop a thread is to put a hold on it and to wait
// until it is inside a region, which takes no time if it is blocked already. Holds are independent of each other: a
// collection neither waits for a suspended thread nor resumes it. They change only under the thread queue lock.
//
// A thread is never suspended while it owns a lock of the system, or all others would soon stand still too. It goes on
// until it releases the last one, and no Java code runs meanwhile.
#include "threads/suspension.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <utility>

#include "koda/threads.h"

namespace {

constexpr uint32_t kSafePointPatience = 4999;  // milliseconds that a thread gets to reach a safe point

constinit thread_local int systemLocks = 0;  // the caller's holds on registered monitors
int worldStops = 0;                          // Guarded by threadQueueLock. The depth of sysThreadSingle.

std::atomic<void (*)(const CallerState*)> stopPointCollection = nullptr;  // Set once, when any thread may collect.
constinit thread_local bool collectingAtStopPoint = false;
constinit thread_local bool enteringSafePoint = false;  // the next region is a safe point's, no wait of the thread's

// A collection, under stress, where the caller could stop for one, which reads its stack from `state` up. Its attention
// word stays set, so that the interpreter reaches the next safe point too.
uintptr_t collectAt(const CallerState* state, uintptr_t, uintptr_t) {
    auto* const collection = stopPointCollection.load(std::memory_order_acquire);
    sys_thread_t* self = currentThreadRecord;
    if (!collection || !self || systemLocks != 0 || collectingAtStopPoint) return 0;
    collectingAtStopPoint = true;
    collection(state);
    collectingAtStopPoint = false;
    self->attention = 1;
    return 0;
}

void stopPoint() {
    if (stopPointCollection.load(std::memory_order_relaxed)) [[unlikely]]
        koda_with_caller_state(collectAt, 0, 0);
}

// ---- The thread's own side ----

uint32_t bindingHolds() { return kUnstarted | kWorldStopped | (systemLocks == 0 ? kSuspended : uint32_t{0}); }

// Only the thread itself changes the count.
void nextWait(sys_thread_t& self) {
    self.waits.store(self.waits.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void enterRegion(sys_thread_t& self, const CallerState& state) {
    self.context = state;
    std::scoped_lock guard(self.suspendlock);
    self.suspendack = true;
    if (self.suspendreq) self.requested.post();
}

void leaveRegion(sys_thread_t& self) {
    std::unique_lock guard(self.suspendlock);
    const uint32_t holds = self.suspendreq & bindingHolds();
    if (!holds) {
        self.suspendack = false;
        return;
    }
    self.awaited = bindingHolds();
    self.release.reset();
    guard.unlock();

    const int heldUp = holds == kWorldStopped;
    threadsHeldUp += heldUp;
    self.release.wait();
    threadsHeldUp -= heldUp;
}

// ---- The side of the thread that stops another ----

void addHold(sys_thread_t& thread, Hold hold) {
    std::scoped_lock guard(thread.suspendlock);
    thread.suspendreq |= hold;
    thread.attention = 1;
}

// The thread counts as running from here on, not from when it wakes: it advances between any two collections.
void removeHolds(sys_thread_t& thread, uint32_t holds) {
    std::scoped_lock guard(thread.suspendlock);
    thread.suspendreq &= ~holds;
    if (!thread.awaited || (thread.suspendreq & thread.awaited)) return;
    thread.awaited = 0;
    thread.suspendack = false;
    thread.release.post();
}

bool isStopped(sys_thread_t& thread) {
    std::scoped_lock guard(thread.suspendlock);
    thread.requested.reset();
    return thread.suspendack;
}

bool awaitStop(sys_thread_t& thread) {
    diagnose("ThreadSuspend for %d\n", thread.koda_thread_id);
    if (isStopped(thread) || thread.requested.wait(kSafePointPatience) == koda::kOk || isStopped(thread)) return true;
    std::fprintf(stderr, "ThreadSuspend for thread %d failed\r\n", thread.koda_thread_id);
    diagnose("ThreadSuspend for thread %d failed\n", thread.koda_thread_id);
    return false;
}

template <class Visitor>
void forEachOtherThread(Visitor visit) {
    forEachThread([&](sys_thread_t& thread) {
        if (&thread != currentThreadRecord) visit(thread);
    });
}

int refuse(const char* format, const sys_thread_t* thread) {
    std::fprintf(stderr, format, thread->koda_thread_id);
    return SYS_ERR;
}

bool isHeldStill(sys_thread_t& thread) { return thread.suspendreq && isStopped(thread); }

uintptr_t rememberState(const CallerState* state, uintptr_t thread, uintptr_t) {
    reinterpret_cast<sys_thread_t*>(thread)->context = *state;
    return 0;
}

}  // namespace

bool hasRoomToScrub(const void* here) {
    // What must be left beyond the scrubbed bytes for the calls of a thread on a small stack.
    constexpr ptrdiff_t kScrubMargin = 16384;
    thread_local const char* const limit = koda::currentStack().limit;
    return static_cast<const char*>(here) - limit > kScrubbedBytes + kScrubMargin;
}

uintptr_t enterBlockingRegion(const CallerState* state, uintptr_t, uintptr_t) {
    const bool safePoint = std::exchange(enteringSafePoint, false);
    sys_thread_t* self = currentThreadRecord;
    if (!self || self->region_depth++ > 0) return 0;
    // Outside the region, for the collector must not count as stopped.
    --self->region_depth;
    collectAt(state, 0, 0);
    ++self->region_depth;
    enterRegion(*self, *state);
    if (!safePoint) nextWait(*self);
    return 0;
}

BlockingRegion::~BlockingRegion() {
    sys_thread_t* self = currentThreadRecord;
    if (!self || --self->region_depth > 0) return;
    if (self->waits.load(std::memory_order_relaxed) & 1) nextWait(*self);
    const int error = errno;
    leaveRegion(*self);
    errno = error;
}

void awaitStart(sys_thread_t& self) { leaveRegion(self); }

void collectAtStopPoints(void (*collection)(const CallerState* state)) {
    stopPointCollection.store(collection, std::memory_order_release);
}

ReferencesOffStack::ReferencesOffStack() {
    if (currentThreadRecord) ++currentThreadRecord->references_off_stack;
}

ReferencesOffStack::~ReferencesOffStack() {
    if (currentThreadRecord) --currentThreadRecord->references_off_stack;
}

void noteSystemLockRequested() {
    if (systemLocks == 0) stopPoint();
    ++systemLocks;
}

void noteSystemLockReleased() {
    if (--systemLocks == 0) stopPoint();
    if (callerIsSuspended()) sysThreadCheck(currentThreadRecord);
}

bool callerIsSuspended() {
    return currentThreadRecord && (currentThreadRecord->suspendreq & bindingHolds() & kSuspended);
}

// While the world is stopped, what the thread waits for is most likely the collection: its lock, or its end.
std::optional<uint32_t> waitOf(const sys_thread_t& thread) {
    const uint32_t holds = thread.suspendreq.load(std::memory_order_relaxed);
    const uint32_t waits = thread.waits.load(std::memory_order_relaxed);
    if ((holds & kSuspended) || ((waits & 1) && !(holds & kWorldStopped))) return waits;
    return std::nullopt;
}

int sysThreadCheck(sys_thread_t* self) {
    if (!self || !self->suspendreq) {
        if (self && self == currentThreadRecord) stopPoint();  // as the region below is one
        return SYS_OK;
    }
    diagnose("ThreadCheck: Suspending thread %d\n", self->koda_thread_id);
    {
        enteringSafePoint = true;
        BlockingRegion safePoint;
        diagnose("GTC: context available for thread %d\n", self->koda_thread_id);
    }
    diagnose("ThreadCheck reset rc=%d\n", SYS_OK);
    return SYS_OK;
}

int sysThreadSuspend(sys_thread_t* thread) {
    SysMonitorLock queue(threadQueueLock);
    if (thread->suspendreq & (kUnstarted | kSuspended)) {
        diagnose("ThreadSuspend called on already suspended thread %d\n", thread->koda_thread_id);
        return SYS_ERR;
    }
    addHold(*thread, kSuspended);
    // A thread that suspends itself stops when it releases the queue.
    if (thread == currentThreadRecord || awaitStop(*thread)) return SYS_OK;
    removeHolds(*thread, kSuspended);
    return SYS_ERR;
}

int sysThreadResume(sys_thread_t* thread) {
    SysMonitorLock queue(threadQueueLock);
    if (thread->unsafecontext) return refuse("ThreadResume called while unsafe context on thread %d\r\n", thread);
    if (!(thread->suspendreq & (kUnstarted | kSuspended))) {
        diagnose("ThreadResume called on unsuspended thread %d\n", thread->koda_thread_id);
        return SYS_ERR;
    }
    removeHolds(*thread, kUnstarted | kSuspended);
    return SYS_OK;
}

int sysThreadSingle() {
    ++worldStops;
    forEachOtherThread([](sys_thread_t& thread) {
        diagnose("ThreadSuspend request for %d\n", thread.koda_thread_id);
        addHold(thread, kWorldStopped);
    });
    bool stopped = true;
    forEachOtherThread([&](sys_thread_t& thread) { stopped = stopped && awaitStop(thread); });
    if (stopped) return SYS_OK;
    diagnose("sysThreadSingle failed\n");
    return SYS_ERR;
}

int sysThreadMulti() {
    if (--worldStops == 0) forEachOtherThread([](sys_thread_t& thread) { removeHolds(thread, kWorldStopped); });
    return SYS_OK;
}

const void* sysThreadStackPointer(sys_thread_t* thread) {
    if (thread == currentThreadRecord) {
        if (thread->region_depth == 0) koda_with_caller_state(rememberState, reinterpret_cast<uintptr_t>(thread), 0);
    } else if (!isHeldStill(*thread)) {
        refuse("Error: stack pointer unavailable for thread %d\r\n", thread);
        return nullptr;
    }
    diagnose("Got thread %d stack pointer %08x [base %08x]\n", thread->koda_thread_id,
             koda::toWord(thread->context.stack_pointer), koda::toWord(thread->stackp.base));
    return thread->context.stack_pointer;
}

int pushContextInfo(sys_thread_t* thread, void* self) {
    if (thread == self) return SYS_OK;
    if (!isHeldStill(*thread)) return refuse("Error: Push context called on unsuspended thread %d\r\n", thread);
    thread->unsafecontext = true;
    return SYS_OK;
}

int popContextInfo(sys_thread_t* thread, void* self) {
    if (thread == self) return SYS_OK;
    if (!isHeldStill(*thread)) return refuse("Error: Pop context called on unsuspended thread %d\r\n", thread);
    if (!thread->unsafecontext) return refuse("Error: Pop context called without push on thread %d\r\n", thread);
    thread->unsafecontext = false;
    return SYS_OK;
}
