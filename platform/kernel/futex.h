// Sleeping on a word, and the lock made of one. All of it may be used in a signal handler.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>

#include "koda/semaphores.h"

namespace koda {

using FutexWord = std::atomic<uint32_t>;

// A moment on the monotonic clock, or never. Its time stays off the stack while it can: a count of nanoseconds may
// look like an address, and the collector reads the stacks of waiting threads word by word.
class Deadline {
  public:
    explicit Deadline(uint32_t milliseconds = kForever) : never_(milliseconds == kForever) {
        if (never_) return;
        if (!spareInUse) {
            spareInUse = owner_ = true;
            time_ = &spare;
        }
        clock_gettime(CLOCK_MONOTONIC, time_);
        time_->tv_nsec += int64_t{milliseconds % 1000} * 1'000'000;
        time_->tv_sec += milliseconds / 1000 + time_->tv_nsec / 1'000'000'000;
        time_->tv_nsec %= 1'000'000'000;
    }
    ~Deadline() {
        if (owner_) spareInUse = false;
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    const timespec* time() const { return never_ ? nullptr : time_; }

  private:
    // One for each thread; a deadline made while it is taken keeps its time in itself.
    static constinit inline thread_local timespec spare{};
    static constinit inline thread_local bool spareInUse = false;

    bool never_;
    bool owner_ = false;
    timespec own_{};
    timespec* time_ = &own_;
};

// Sleeps while the word holds the value, and may return early for no reason. False once the deadline has passed.
inline bool futexWait(FutexWord& word, uint32_t value, const Deadline& deadline = Deadline()) {
    long result =
        syscall(SYS_futex, &word, FUTEX_WAIT_BITSET_PRIVATE, value, deadline.time(), nullptr, FUTEX_BITSET_MATCH_ANY);
    return result == 0 || errno != ETIMEDOUT;
}

// Does not read the word, which may be gone already.
inline void futexWake(FutexWord* word, int sleepers = INT_MAX) {
    syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, sleepers, nullptr, nullptr, 0);
}

enum LockState : uint32_t { kFree, kTaken, kContended };

// False when the time ran out.
inline bool lockWord(FutexWord& word, uint32_t milliseconds = kForever) {
    uint32_t expected = kFree;
    if (word.compare_exchange_strong(expected, kTaken, std::memory_order_acquire)) return true;
    if (milliseconds == 0) return false;
    Deadline deadline(milliseconds);
    while (word.exchange(kContended, std::memory_order_acquire) != kFree) {
        if (!futexWait(word, kContended, deadline)) return false;
    }
    return true;
}

inline void unlockWord(FutexWord& word) {
    if (word.exchange(kFree, std::memory_order_release) == kContended) futexWake(&word, 1);
}

// A lock that knows no owner, for the code below thread ids.
class WordLock {
  public:
    void lock() { lockWord(word_); }
    void unlock() { unlockWord(word_); }

  private:
    FutexWord word_ = kFree;
};

}  // namespace koda
