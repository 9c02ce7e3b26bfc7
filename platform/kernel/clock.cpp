// Clocks, and the repeating timer.
#include "koda/clock.h"

#include <ctime>

#include "host.h"

namespace koda {
namespace {

// Counts since the system started come from a clock that also runs while the machine sleeps, in
// ticks of a microsecond; the date comes from the wall clock. The timer's thread waits on the
// event that stops it, and posts the caller's event whenever that wait times out.
constexpr uint32_t kTicksPerSecond = 1'000'000;
constexpr int kNanosecondsPerTick = 1000;
constexpr int kNanosecondsPerHundredth = 10'000'000;

}  // namespace

// The cast keeps the low 32 bits, so the count returns to 0 after 2^32 ms, about 49.7 days.
uint32_t millisecondCount() { return static_cast<uint32_t>(timerCount() / (kTicksPerSecond / 1000)); }

uint32_t timerFrequency() { return kTicksPerSecond; }

int64_t timerCount() {
    timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec * kTicksPerSecond + now.tv_nsec / kNanosecondsPerTick;
}

DateTime localDateTime() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    int hundredths = static_cast<int>(now.tv_nsec / kNanosecondsPerHundredth);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min,         local.tm_sec,     hundredths};
}

Status RepeatingTimer::start(uint32_t milliseconds, Event& event) {
    if (milliseconds == 0) return kInvalidParameter;
    // The old thread must end first, since it reads the period and event set below.
    stop();
    stopping_.reset();
    period_ = milliseconds;
    event_ = &event;
    if (startServiceThread(thread_, run, this)) return kOk;
    event_ = nullptr;
    return kNoMemory;
}

void RepeatingTimer::stop() {
    if (!event_) return;
    stopping_.post();
    pthread_join(thread_, nullptr);
    event_ = nullptr;
}

void* RepeatingTimer::run(void* self) {
    auto* timer = static_cast<RepeatingTimer*>(self);
    while (timer->stopping_.wait(timer->period_) == kTimeout) timer->event_->post();
    return nullptr;
}

}  // namespace koda
