// Event and mutex semaphores. Constructing one creates it and cannot fail; destroying it closes it. They own no
// host resource, so they may be members, locals or globals, and all-zero memory is a reset event or a free mutex.
#pragma once

#include <atomic>
#include <cstdint>

#include "koda/status.h"
#include "koda/threads.h"

namespace koda {

// The time-out of a wait without limit.
constexpr uint32_t kForever = UINT32_MAX;

// Stays posted until it is reset.
class KODA_API Event {
  public:
    constexpr Event() = default;
    constexpr explicit Event(bool posted) : state_(posted ? kPosted : 0) {}

    // Releases every present waiter, even if a reset follows at once. A released waiter may destroy the event
    // while this call is still returning.
    void post();
    void reset();
    // kOk or kTimeout.
    Status wait(uint32_t milliseconds = kForever);

  private:
    static constexpr uint32_t kPosted = 1;
    static constexpr uint32_t kHasSleepers = 2;
    static constexpr uint32_t kOnePost = 4;  // the remaining bits count the posts

    std::atomic<uint32_t> state_ = 0;
};

// Its owner may request it again, and must then release it as often.
class KODA_API Mutex {
  public:
    constexpr Mutex() = default;
    explicit Mutex(bool owned) {
        if (owned) request();
    }

    // kOk or kTimeout.
    Status request(uint32_t milliseconds = kForever);
    // kOk or kNotOwner.
    Status release();
    bool ownedByCaller() const;

    // For std::scoped_lock.
    void lock() { request(); }
    void unlock() { release(); }

  private:
    std::atomic<uint32_t> state_ = 0;
    std::atomic<ThreadToken> owner_ = kNoToken;
    uint32_t depth_ = 0;  // touched by the owner only
};

}  // namespace koda
