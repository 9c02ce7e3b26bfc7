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
#include <cstring>
#include <mutex>

#include "koda/threads.h"

namespace {

constexpr uint32_t kSafePointPatience = 4999;  // milliseconds that a thread gets to reach a safe point

constinit thread_local int systemLocks = 0;  // the caller's holds on registered monitors
int worldStops = 0;                          // Guarded by threadQueueLock. The depth of sysThreadSingle.

std::atomic<void (*)()> stopPointCollection = nullptr;  // Set once, when the collector is ready for any thread.
constinit thread_local bool collectingAtStopPoint = false;

// A collection, under stress, where the caller could stop for one. Its attention word stays set, so that the
// interpreter reaches the next safe point too.
void stopPoint() {
    void (*const collection)() = stopPointCollection.load(std::memory_order_acquire);
    if (!collection) [[likely]]
        return;
    sys_thread_t* self = currentThreadRecord;
    if (!self || systemLocks != 0 || collectingAtStopPoint) return;
    collectingAtStopPoint = true;
    collection();
    collectingAtStopPoint = false;
    self->attention = 1;
}

// ---- The thread's own side ----

// Stacks hold the sanitizers' red zones and words that were never written. The reads are volatile so that they do not
// become a call of memcpy, which would be checked.
[[gnu::noinline, gnu::no_sanitize("address", "thread")]] void copyStackTop(ThreadContext& context, const void* base) {
    const auto* words = static_cast<const volatile uint32_t*>(__builtin_frame_address(0));
    const size_t count = std::min<size_t>(static_cast<const uint32_t*>(base) - words, +ThreadContext::kWords);
    uint32_t* copy = context.words.data();
    for (size_t i = 0; i < count; ++i) copy[i] = words[i];
    context.stack_pointer = __builtin_frame_address(0);
    context.count = count;
}

// How much of the dead stack is overwritten, and what must be left beyond it for the calls of a thread on a small
// stack.
constexpr ptrdiff_t kScrubbedBytes = 8192;
constexpr ptrdiff_t kScrubMargin = 16384;

[[gnu::noinline]] void scrubBelow() {
    unsigned char bytes[kScrubbedBytes];
    std::memset(bytes, 0, sizeof bytes);
    asm volatile("" : : "r"(bytes) : "memory");  // the stores are all that matters
}

uint32_t bindingHolds() { return kUnstarted | kWorldStopped | (systemLocks == 0 ? kSuspended : uint32_t{0}); }

void enterRegion(sys_thread_t& self) {
    GetThreadContext(self.context, self.stackp.base);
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

}  // namespace

[[gnu::noinline]] void GetThreadContext(ThreadContext& context, const void* base) {
    __builtin_unwind_init();  // puts the registers that belong to the callers in this frame
    copyStackTop(context, base);
    asm volatile("" ::: "memory");  // a tail call would take them out again
}

void scrubDeadStack() {
    thread_local const char* const limit = koda::currentStack().limit;
    const auto* here = static_cast<const char*>(__builtin_frame_address(0));
    if (here - limit > kScrubbedBytes + kScrubMargin) scrubBelow();
}

BlockingRegion::BlockingRegion() {
    sys_thread_t* self = currentThreadRecord;
    if (!self || self->region_depth++ > 0) return;
    // Outside the region, for the collector must not count as stopped.
    --self->region_depth;
    stopPoint();
    ++self->region_depth;
    enterRegion(*self);
}

BlockingRegion::~BlockingRegion() {
    sys_thread_t* self = currentThreadRecord;
    if (!self || --self->region_depth > 0) return;
    const int error = errno;
    leaveRegion(*self);
    errno = error;
}

void awaitStart(sys_thread_t& self) { leaveRegion(self); }

void collectAtStopPoints(void (*collection)()) { stopPointCollection.store(collection, std::memory_order_release); }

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

int sysThreadCheck(sys_thread_t* self) {
    if (!self || !self->suspendreq) {
        if (self && self == currentThreadRecord) stopPoint();  // as the region below is one
        return SYS_OK;
    }
    diagnose("ThreadCheck: Suspending thread %d\n", self->koda_thread_id);
    {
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
        if (thread->region_depth == 0) GetThreadContext(thread->context, thread->stackp.base);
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
