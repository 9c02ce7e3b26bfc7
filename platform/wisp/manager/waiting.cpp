// Waiting inside Wisp.
#include "manager/queue.h"

namespace wisp {
namespace {

// A client that makes requests one after another posts the next within this time, and waking a sleeper costs as much.
constexpr auto kSpinTime = std::chrono::microseconds(50);

thread_local WaitHook waitHook = nullptr;

}  // namespace

void setWaitHook(WaitHook hook) { waitHook = hook; }

void block(void (*wait)(void*), void* context) {
    if (waitHook) {
        waitHook(wait, context);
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
