// Clocks, and the timer that posts an event.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "koda/semaphores.h"

namespace koda {

// Milliseconds since the system started. It wraps.
KODA_API uint32_t millisecondCount();

// The high-resolution timer: ticks a second, and ticks since the system started.
KODA_API uint32_t timerFrequency();
KODA_API int64_t timerCount();

struct DateTime {
    int year, month, day;  // month and day from 1
    int hours, minutes, seconds, hundredths;
};

KODA_API DateTime localDateTime();

// Posts an event again and again, until it is stopped or destroyed.
class KODA_API RepeatingTimer {
  public:
    RepeatingTimer() = default;
    ~RepeatingTimer() { stop(); }

    Status start(uint32_t milliseconds, Event& event);
    // No post follows the return.
    void stop();

  private:
    static void* run(void* self);

    Event* event_ = nullptr;  // null while stopped
    uint32_t period_ = 0;
    Event stopping_;
    pthread_t thread_{};
};

}  // namespace koda
