// Clocks and counters.
#include <chrono>
#include <ctime>

#include "int64_md.h"
#include "koda/clock.h"
#include "koda/memory.h"
#include "sys_api.h"

namespace {

constexpr int64_t kMillisPerSecond = 1000;

// Whole seconds apart from the rest, or the product would overflow after some months.
int64_t timerMillis() {
    const int64_t count = koda::timerCount();
    const int64_t frequency = koda::timerFrequency();
    return count / frequency * kMillisPerSecond + count % frequency * kMillisPerSecond / frequency;
}

int64_t calendarMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

uint32_t GetTickCount() { return koda::millisecondCount(); }
int32_t sysGetMilliTicks() { return static_cast<int32_t>(GetTickCount()); }

int64_t sysTime(int64_t* seconds) {
    const int64_t now = std::time(nullptr);
    if (seconds) *seconds = now;
    return now;
}

int64_t sysTimeMillis() {
    static const int64_t msoff = calendarMillis() - timerMillis();
    return timerMillis() + msoff;
}

void ll2str(int64_t value, char* buf, char* end) { ll2string(value, buf, static_cast<int>(end - buf)); }

void* sysAllocateMem(size_t bytes) { return koda::allocate(bytes); }

void counterInit(counter_t* counter, int32_t value) {
    counter->inc = value;
    counter->dec = 0;
}

int32_t counterValue(const counter_t* counter) {
    return static_cast<int32_t>(static_cast<uint32_t>(counter->inc) - static_cast<uint32_t>(counter->dec));
}

void counterIncrement(counter_t* counter, int32_t amount) { counter->inc += amount; }
void counterDecrement(counter_t* counter, int32_t amount) { counter->dec += amount; }
