// Timers. One that falls behind gives a single message, not one for each period missed.
#include "manager/queue.h"

namespace wisp {
namespace {

// Keeps timers in the queue of the thread that will get their messages: the window's thread, or
// the caller's when no window is named. Nothing fires by itself. `nextTimerDue` tells the waiting
// thread when to wake, and `takeTimer` then turns the earliest due timer into a message. Apart
// from `startTimer` and `stopTimer`, the functions here rely on the caller's lock.
ThreadQueue* queueOf(Window window) {
    if (!window) return ownQueue();
    const Node* node = findNode(window);
    return node ? node->queue : nullptr;
}

bool removeTimer(ThreadQueue& queue, Window window, uint32_t id) {
    return std::erase_if(queue.timers, [&](const Timer& timer) { return timer.window == window && timer.id == id; }) !=
           0;
}

}  // namespace

uint32_t startTimer(Window window, uint32_t id, uint32_t milliseconds) {
    // Windows number their own timers from 1; these ids stay clear of theirs.
    constexpr uint32_t kFirstThreadTimer = 0x8000;
    Guard guard;
    ThreadQueue* queue = queueOf(window);
    // A window's timer may not have id 0, which is the answer for failure.
    if (!queue || (window && id == 0)) return 0;
    // The caller's id is ignored: the first timer gets 0x8000, the next 0x8001.
    if (!window) id = kFirstThreadTimer + queue->lastTimerId++;
    // Starting a timer again replaces it, with a fresh period.
    removeTimer(*queue, window, id);
    const Clock::duration period = std::chrono::milliseconds(std::max(milliseconds, 1u));
    queue->timers.push_back({window, id, period, Clock::now() + period});
    // A thread already waiting must work out its deadline again.
    wake(*queue);
    return id;
}

bool stopTimer(Window window, uint32_t id) {
    Guard guard;
    ThreadQueue* queue = queueOf(window);
    return queue && removeTimer(*queue, window, id);
}

void stopTimersOf(const Node& node) {
    std::erase_if(node.queue->timers, [&](const Timer& timer) { return timer.window == node.handle; });
}

Clock::time_point nextTimerDue(const ThreadQueue& queue) {
    return queue.timers.empty() ? Clock::time_point::max() : std::ranges::min(queue.timers, {}, &Timer::due).due;
}

std::optional<Message> takeTimer(ThreadQueue& queue) {
    if (queue.timers.empty()) return std::nullopt;
    const auto now = Clock::now();
    Timer& timer = *std::ranges::min_element(queue.timers, {}, &Timer::due);
    if (timer.due > now) return std::nullopt;
    // Counted from now and not from the missed time: a 100 ms timer due at 100 but taken at 350 is
    // next due at 450.
    timer.due = now + timer.period;
    return Message{timer.window, msg::kTimer, Param::of(timer.id)};
}

}  // namespace wisp
