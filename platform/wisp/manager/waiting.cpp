// Waiting inside Wisp.
#include "manager/queue.h"

namespace wisp {
namespace {

// A client that makes requests one after another posts the next within this time, and waking a sleeper costs as much.
constexpr auto kSpinTime = std::chrono::microseconds(50);

// One for all threads: a client whose threads stop for one another must see each of them blocked, not only the
// thread that owns the windows, or one that waits here for that thread's answer would hold up all the others.
std::atomic<WaitHook> waitHook = nullptr;

}  // namespace

void setWaitHook(WaitHook hook) { waitHook.store(hook, std::memory_order_release); }

void block(void (*wait)(void*), void* context) {
    if (const WaitHook hook = waitHook.load(std::memory_order_acquire)) {
        hook(wait, context);
    } else {
        wait(context);
    }
}

void Bell::ring() {
    {
        std::lock_guard lock(mutex_);
        ++rings_;
    }
    rung_.notify_one();
}

void Bell::await(uint32_t seen, Clock::time_point deadline) {
    block([&] {
        auto hasRung = [&] { return rings() != seen; };
        for (const auto spinEnd = std::min(deadline, Clock::now() + kSpinTime); Clock::now() < spinEnd; spinPause()) {
            if (hasRung()) return;
        }
        std::unique_lock lock(mutex_);
        if (deadline == Clock::time_point::max()) {
            rung_.wait(lock, hasRung);
        } else {
            rung_.wait_until(lock, deadline, hasRung);
        }
    });
}

void wake(ThreadQueue& queue) {
    queue.idle = false;
    if (&queue != ownQueue()) queue.bell.ring();
}

}  // namespace wisp
