// Stopping threads: what the locks, the thread layer and the collector need beyond sys_api.h.
#pragma once

#include <optional>

#include "threads/queue.h"

// The bits of sys_thread_t::suspendreq.
enum Hold : uint32_t {
    kUnstarted = 1,
    kSuspended = 2,     // by sysThreadSuspend
    kWorldStopped = 4,  // by sysThreadSingle
};

// The first call of a new thread. Returns when it has been resumed.
void awaitStart(sys_thread_t& self);

// While one exists, the calling thread keeps no reference in its registers or on its native stack, which the collector
// then does not read: its Java frames and thread object are still roots. Only the loops of threads that wait for work
// use one, since a word left there by earlier work would keep an object for as long as they wait.
class ReferencesOffStack {
  public:
    ReferencesOffStack();
    ReferencesOffStack(const ReferencesOffStack&) = delete;
    ~ReferencesOffStack();
};

// How much of the dead stack scrubDeadStack overwrites.
constexpr ptrdiff_t kScrubbedBytes = 8192;

// Whether a thread whose stack pointer is near `here` may scrub, and still have room for the calls of a small stack.
bool hasRoomToScrub(const void* here);

// Overwrites the dead words below the caller's frame, up to the frame itself. A later call may leave words of its frame
// unwritten, and the collector, which reads stacks word by word, would take an old reference that it found there for a
// live one. Nothing of a helper's frame may stand between: the frames made later would cover what it left unwritten.
[[gnu::always_inline]] inline void scrubDeadStack() {
    const char here = 0;
    if (hasRoomToScrub(&here)) koda_clear_stack_below(kScrubbedBytes);
}

// These bracket every hold on a registered monitor, from before the request. The second is a safe point when a
// suspension had to wait for it.
void noteSystemLockRequested();
void noteSystemLockReleased();

// Collection stress (KODA_GC_STRESS) installs a collection here. From then on each place where a thread could stop
// for another's collection runs one itself, when it holds no registered monitor: each BlockingRegion, each request and
// last release of a registered monitor, each safe point, and so each taken branch, call and return. A root that is
// missed at any such place shows at once, and every time.
// `state` is that of the frame where the thread could have stopped.
void collectAtStopPoints(void (*collection)(const CallerState* state));

// Whether the caller, who is inside a BlockingRegion, will stay there until it is resumed.
bool callerIsSuspended();

// Which wait the thread is in, if it waits for something other than a collection: a blocking call of its own while no
// collection stops the world, or a suspension. Two looks that find the same wait saw the thread wait all along between
// them. Any thread may ask, while the thread's record is valid.
std::optional<uint32_t> waitOf(const sys_thread_t& thread);

// The threads that are waiting for the end of a collection, or for a registered monitor.
inline std::atomic<int> threadsHeldUp;

// Holds the thread queue lock, and every other thread, for a scope.
class StoppedWorld {
  public:
    StoppedWorld() : stopped_(sysThreadSingle() == SYS_OK) {}
    ~StoppedWorld() { sysThreadMulti(); }

    // False when some thread did not stop.
    explicit operator bool() const { return stopped_; }

  private:
    SysMonitorLock queue_{threadQueueLock};
    bool stopped_;
};
