// Threads. Each has a small id, which is used again after it has ended; the first thread of the process has 1.
// A thread that the host started gets an id when it first needs one, but its stack is not in the low region.
#pragma once

#include <cstddef>
#include <cstdint>

#include "koda/status.h"

namespace koda {

using ThreadId = int32_t;
constexpr ThreadId kNoThread = -1;

using ThreadRoutine = void (*)(void* argument);

enum class StartMode { kRunning, kSuspended };

// Runs the routine on a new thread, whose stack lies in the low region and has generous room above `stackSize`.
// A suspended thread runs nothing of the routine before resumeThread(). kNoThread on failure.
KODA_API ThreadId startThread(ThreadRoutine routine, size_t stackSize, void* argument,
                              StartMode mode = StartMode::kRunning);

// Ends the calling thread as if its routine had returned. The stack is unwound and destructors run, so no frame
// on it may be noexcept, and a catch (...) must throw again.
[[noreturn]] KODA_API void endThread();

// Stops another thread wherever it is, perhaps inside a lock, and returns once it stands still.
KODA_API Status suspendThread(ThreadId thread);
KODA_API Status resumeThread(ThreadId thread);

enum class PriorityClass { kIdle, kRegular, kTimeCritical };

struct Priority {
    PriorityClass priorityClass = PriorityClass::kRegular;
    int delta = 0;  // -31 to 31

    bool operator==(const Priority&) const = default;
};

// Priorities are recorded; the host's scheduler does not learn of them.
KODA_API Status setPriority(ThreadId thread, Priority priority);
KODA_API Status getPriority(ThreadId thread, Priority& priority);

// 0 gives up the processor.
KODA_API void sleep(uint32_t milliseconds);

KODA_API ThreadId currentThreadId();

// Names the calling thread as no other thread of the process is ever named, which its id does not: a lock tells its
// owner by this, so that a thread that takes the id of one that has ended never passes for its owner.
using ThreadToken = uint64_t;
constexpr ThreadToken kNoToken = 0;

KODA_API ThreadToken currentThreadToken();

// One pointer for the calling thread's own use, null at first.
KODA_API void*& threadSlot();

// The stack grows down from `top` and faults below `limit`.
struct StackBounds {
    char* limit;
    char* top;
};

KODA_API StackBounds currentStack();

// While one exists no other thread that has an id runs. They are stopped wherever they are: take no lock and
// allocate nothing inside.
class KODA_API CriticalSection {
  public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
};

}  // namespace koda
