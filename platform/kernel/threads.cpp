// Koda's threads on the host's.
//
// A thread has a record in the table from before it runs until it has left its routine. Whoever stops another thread
// holds the table's lock until that thread stands still, so no thread is ever stopped while it holds that lock.
#include "koda/threads.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "futex.h"
#include "host.h"
#include "stacks.h"

namespace koda {
namespace {

constexpr ThreadId kFirstThread = 1;
constexpr int kLargestDelta = 31;

constexpr int kStopSignal = SIGPWR;
constexpr uint32_t kStopSignalRepeat = 10;  // milliseconds

// The bits of Thread::holds: why the thread must stand still. The rest count the changes.
enum Hold : uint32_t { kSuspended = 1, kOutsideCriticalSection = 2, kOneChange = 4 };

struct Thread {
    ThreadRoutine routine = nullptr;  // null when the host started the thread
    void* argument = nullptr;
    StackBounds stack{};
    ThreadId id = kNoThread;
    pthread_t host{};            // Guarded by the table's lock.
    Priority priority;           // Guarded by the table's lock.
    FutexWord holds = 0;         // Changed under the table's lock.
    FutexWord acknowledged = 0;  // the last value of `holds` at which the thread stood still
};

thread_local Thread* self;
thread_local void* slot;
thread_local int criticalDepth;
constinit thread_local ThreadToken token = kNoToken;

constinit std::atomic<ThreadToken> lastToken = kNoToken;

void standStillWhileHeld() {
    for (uint32_t holds; (holds = self->holds) % kOneChange != 0;) {
        self->acknowledged = holds;
        futexWake(&self->acknowledged);
        futexWait(self->holds, holds);
    }
}

void onStopSignal(int) {
    int error = errno;
    if (self) standStillWhileHeld();
    errno = error;
}

void setHold(Thread& thread, Hold hold, bool held) {
    uint32_t holds = thread.holds + kOneChange;
    thread.holds = held ? holds | hold : holds & ~hold;
    futexWake(&thread.holds);
}

// ThreadSanitizer puts a handler off until the interrupted call returns. Under it, calls are therefore not
// restarted, and the signal is sent again in case it arrived just before one.
void awaitStandstill(Thread& thread) {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    action.sa_flags = kThreadSanitizer ? 0 : SA_RESTART;
    sigaction(kStopSignal, &action, nullptr);
    for (uint32_t seen; (seen = thread.acknowledged) != thread.holds;) {
        pthread_kill(thread.host, kStopSignal);
        futexWait(thread.acknowledged, seen, Deadline(kStopSignalRepeat));
    }
}

void forgetThread(void* record);

struct ThreadTable {
    ThreadTable() { pthread_key_create(&endKey, forgetThread); }

    // Gives the thread the lowest free id.
    void add(Thread* thread, bool first) {
        auto place =
            first ? byId.begin() + kFirstThread : std::find(byId.begin() + kFirstThread + 1, byId.end(), nullptr);
        thread->id = static_cast<ThreadId>(place - byId.begin());
        if (place == byId.end()) byId.emplace_back();
        byId[thread->id] = thread;
    }

    Thread* find(ThreadId id) const { return id > 0 && size_t(id) < byId.size() ? byId[id] : nullptr; }

    void forEachOther(auto action) {
        for (Thread* thread : byId) {
            if (thread && thread != self) action(*thread);
        }
    }

    pthread_key_t endKey;  // its destructor runs however a thread ends, but not when the process exits
    WordLock lock;
    std::vector<Thread*> byId = std::vector<Thread*>(kFirstThread + 1);  // Guarded by lock.
};

ThreadTable& table() { return theOnly<ThreadTable>(); }

void forgetThread(void* record) {
    std::unique_ptr<Thread> thread(static_cast<Thread*>(record));
    if (thread->routine) retireStack(thread->stack);
    std::scoped_lock guard(table().lock);
    table().byId[thread->id] = nullptr;
    self = nullptr;
}

void becomeThread(Thread* thread) {
    pthread_setspecific(table().endKey, thread);
    self = thread;
}

[[gnu::noinline]] void adoptHostThread() {
    auto* thread = new Thread;
    thread->host = pthread_self();
    std::scoped_lock guard(table().lock);
    table().add(thread, gettid() == getpid());
    becomeThread(thread);
}

Thread& currentThread() {
    if (!self) adoptHostThread();
    return *self;
}

void* runThread(void* record) {
    becomeThread(static_cast<Thread*>(record));
    standStillWhileHeld();
    self->routine(self->argument);
    return nullptr;
}

bool startHostThread(Thread* thread) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstack(&attributes, thread->stack.limit, thread->stack.top - thread->stack.limit);
    bool started = pthread_create(&thread->host, &attributes, runThread, thread) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}

StackBounds hostStack() {
    pthread_attr_t attributes;
    void* limit = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstack(&attributes, &limit, &size);
        pthread_attr_destroy(&attributes);
    }
    return {static_cast<char*>(limit), static_cast<char*>(limit) + size};
}

// Runs the action on a thread's record, under the table's lock.
Status withThread(ThreadId id, auto action) {
    std::scoped_lock guard(table().lock);
    Thread* thread = table().find(id);
    return thread ? action(*thread) : kInvalidThread;
}

}  // namespace

ThreadId startThread(ThreadRoutine routine, size_t stackSize, void* argument, StartMode mode) {
    std::optional<StackBounds> stack = allocateStack(stackSize);
    if (!stack) return kNoThread;
    std::unique_ptr<Thread> thread(new Thread{routine, argument, *stack});
    if (mode == StartMode::kSuspended) thread->holds = kSuspended;

    std::scoped_lock guard(table().lock);
    table().add(thread.get(), false);
    if (startHostThread(thread.get())) return thread.release()->id;
    table().byId[thread->id] = nullptr;
    releaseStack(*stack);
    return kNoThread;
}

void endThread() { pthread_exit(nullptr); }

Status suspendThread(ThreadId id) {
    Thread* caller = &currentThread();
    Status status = withThread(id, [&](Thread& thread) {
        setHold(thread, kSuspended, true);
        if (&thread != caller) awaitStandstill(thread);
        return kOk;
    });
    standStillWhileHeld();
    return status;
}

Status resumeThread(ThreadId id) {
    return withThread(id, [](Thread& thread) {
        if (!(thread.holds & kSuspended)) return kNotSuspended;
        setHold(thread, kSuspended, false);
        return kOk;
    });
}

Status setPriority(ThreadId id, Priority priority) {
    if (priority.delta < -kLargestDelta || priority.delta > kLargestDelta) return kInvalidParameter;
    return withThread(id, [&](Thread& thread) {
        thread.priority = priority;
        return kOk;
    });
}

Status getPriority(ThreadId id, Priority& priority) {
    return withThread(id, [&](Thread& thread) {
        priority = thread.priority;
        return kOk;
    });
}

void sleep(uint32_t milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
    } else {
        Event().wait(milliseconds);
    }
}

ThreadId currentThreadId() { return currentThread().id; }

ThreadToken currentThreadToken() {
    if (token == kNoToken) [[unlikely]]
        token = lastToken.fetch_add(1, std::memory_order_relaxed) + 1;
    return token;
}

void*& threadSlot() { return slot; }

StackBounds currentStack() {
    Thread& thread = currentThread();
    if (!thread.stack.top) thread.stack = hostStack();
    return thread.stack;
}

CriticalSection::CriticalSection() {
    if (criticalDepth++ > 0) return;
    currentThread();
    table().lock.lock();
    table().forEachOther([](Thread& thread) {
        setHold(thread, kOutsideCriticalSection, true);
        awaitStandstill(thread);
    });
}

CriticalSection::~CriticalSection() {
    if (--criticalDepth > 0) return;
    table().forEachOther([](Thread& thread) { setHold(thread, kOutsideCriticalSection, false); });
    table().lock.unlock();
}

}  // namespace koda
