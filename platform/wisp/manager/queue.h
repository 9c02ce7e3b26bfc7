// A thread's message queue, and how a thread waits inside Wisp.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <set>

#include "manager/tree.h"

namespace wisp {

using Clock = std::chrono::steady_clock;

// Lets one thread wait, without the lock, for news that it looked for under the lock: it reads `rings` before it lets
// go, and the wait ends when that has changed.
class Bell {
  public:
    uint32_t rings() const { return rings_.load(); }
    void ring();
    // Goes through the calling thread's wait hook.
    void await(uint32_t seen, Clock::time_point deadline = Clock::time_point::max());

  private:
    std::atomic<uint32_t> rings_{0};
    std::mutex mutex_;
    std::condition_variable rung_;
};

// Runs `wait(context)` through the calling thread's wait hook. Without the lock.
void block(void (*wait)(void*), void* context);

template <class Wait>
void block(Wait wait) {
    block([](void* context) { (*static_cast<Wait*>(context))(); }, &wait);
}

struct Timer {
    Window window;
    uint32_t id;
    Clock::duration period;
    Clock::time_point due;
};

// A message sent from another thread. It lives on the sender's stack.
struct Call {
    Message message;
    Bell* sender;
    std::optional<Result> answer;
};

struct ThreadQueue {
    Queue handle;
    uint32_t capacity = 0;
    std::deque<Message> posted;
    std::deque<Call*> calls;
    std::vector<Timer> timers;
    uint32_t lastTimerId = 0;
    uint32_t taken = 0;      // messages so far
    bool mayPaint = false;   // false only when none of its windows is due for painting
    std::set<uint32_t> due;  // the handles of its windows that are due, so a parent's before its children's
    bool idle = false;       // its thread waits in `getMessage`, and nothing has happened since
    Bell bell;
};

inline HandleTable<Queue, ThreadQueue>& queues() { return immortal<HandleTable<Queue, ThreadQueue>>(); }

ThreadQueue* ownQueue();
void wake(ThreadQueue& queue);

std::optional<Message> takeTimer(ThreadQueue& queue);
Clock::time_point nextTimerDue(const ThreadQueue& queue);
void stopTimersOf(const Node& node);

}  // namespace wisp
