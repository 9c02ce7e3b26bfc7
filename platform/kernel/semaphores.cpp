// Event and mutex semaphores, each on one futex word.
#include "koda/semaphores.h"

#include "futex.h"

namespace koda {

void Event::post() {
    uint32_t state = state_.load(std::memory_order_relaxed);
    uint32_t posted;
    do {
        posted = ((state + kOnePost) | kPosted) & ~kHasSleepers;
    } while (!state_.compare_exchange_weak(state, posted, std::memory_order_acq_rel));
    if (state & kHasSleepers) futexWake(&state_);
}

void Event::reset() { state_.fetch_and(~kPosted, std::memory_order_acq_rel); }

Status Event::wait(uint32_t milliseconds) {
    uint32_t state = state_.load(std::memory_order_acquire);
    if (state & kPosted) return kOk;
    if (milliseconds == 0) return kTimeout;

    // The count of posts tells of a post that a reset has already undone.
    const uint32_t posts = state / kOnePost;
    Deadline deadline(milliseconds);
    for (bool inTime = true; state / kOnePost == posts;) {
        if (!inTime) return kTimeout;
        if (!state_.compare_exchange_weak(state, state | kHasSleepers, std::memory_order_acquire)) continue;
        inTime = futexWait(state_, state | kHasSleepers, deadline);
        state = state_.load(std::memory_order_acquire);
    }
    return kOk;
}

Status Mutex::request(uint32_t milliseconds) {
    if (!ownedByCaller()) {
        if (!lockWord(state_, milliseconds)) return kTimeout;
        owner_.store(currentThreadToken(), std::memory_order_relaxed);
    }
    ++depth_;
    return kOk;
}

Status Mutex::release() {
    if (!ownedByCaller()) return kNotOwner;
    if (--depth_ == 0) {
        owner_.store(kNoToken, std::memory_order_relaxed);
        unlockWord(state_);
    }
    return kOk;
}

// Only the caller ever stores its own token, so a stale value read here is never taken for it.
bool Mutex::ownedByCaller() const { return owner_.load(std::memory_order_relaxed) == currentThreadToken(); }

}  // namespace koda
