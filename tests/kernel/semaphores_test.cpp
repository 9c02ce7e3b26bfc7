// Events, mutexes, clocks and the timer.
#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <mutex>
#include <thread>

#include "koda/clock.h"
#include "worker.h"

namespace {

using namespace koda;

// Checks events, mutexes, the clocks and the repeating timer, mostly with several threads. Each
// test keeps its shared state in local variables that the threads capture by reference, so those
// threads must end before the variables do. Where a timeout is expected, the wait is short or
// zero.
TEST(Event, StaysPostedUntilReset) {
    Event event;
    EXPECT_EQ(event.wait(0), kTimeout);
    event.post();
    event.post();
    EXPECT_EQ(event.wait(0), kOk);
    EXPECT_EQ(event.wait(), kOk);
    event.reset();
    const uint32_t start = millisecondCount();
    EXPECT_EQ(event.wait(30), kTimeout);
    // Unsigned subtraction gives the right difference even if the millisecond count wraps in
    // between.
    EXPECT_GE(millisecondCount() - start, 30u);
    EXPECT_EQ(Event(true).wait(0), kOk);
}

// The event is posted only for an instant, so waiters that look at its state alone would hardly ever wake.
TEST(Event, APostThatIsResetAtOnceReleasesEveryWaiter) {
    Event event;
    std::atomic<int> released = 0;
    std::list<Worker> waiters;
    for (int i = 0; i < 8; ++i) waiters.emplace_back([&] { released += event.wait() == kOk; });
    // A waiter that starts after a reset misses that post, so posting goes on until all eight are
    // released.
    waitUntil([&] {
        event.post();
        event.reset();
        return released == 8;
    });
}

TEST(Event, CarriesDataBackAndForth) {
    constexpr int kRounds = 2000;
    Event ping, pong;
    int value = 0;
    Worker other([&] {
        // The reset has to come before the answer: after it, it could erase the next ping and
        // leave both threads waiting. The events also order the accesses to value, which is a
        // plain int.
        for (int i = 0; i < kRounds; ++i) ping.wait(), ping.reset(), ++value, pong.post();
    });
    for (int i = 0; i < kRounds; ++i) ++value, ping.post(), pong.wait(), pong.reset();
    EXPECT_EQ(value, 2 * kRounds);
}

TEST(Mutex, BelongsToItsOwnerUntilReleasedAsOftenAsRequested) {
    Mutex mutex(true);
    // The mutex is owned from its creation, so this is the second request and the one release that
    // follows does not free it.
    EXPECT_EQ(mutex.request(0), kOk);
    EXPECT_EQ(mutex.release(), kOk);
    Worker([&] {
        EXPECT_EQ(mutex.request(0), kTimeout);
        EXPECT_EQ(mutex.request(10), kTimeout);
        EXPECT_EQ(mutex.release(), kNotOwner);
    }).join();
    // This thread can get the mutex only after the second release below.
    Worker next([&] { std::scoped_lock guard(mutex); });
    EXPECT_EQ(mutex.release(), kOk);
    EXPECT_EQ(mutex.release(), kNotOwner);
}

// Host threads are given the lowest free id, so the second one here has the id of the first, which has ended.
TEST(Mutex, BelongsToNoThreadThatHasTheIdOfItsOwnerAfterIt) {
    Mutex mutex;
    ThreadId owner = kNoThread;
    std::thread([&] {
        owner = currentThreadId();
        // The thread ends while it still owns the mutex.
        mutex.request();
    }).join();
    std::thread([&] {
        // Without the same id the rest would prove nothing.
        ASSERT_EQ(currentThreadId(), owner);
        EXPECT_FALSE(mutex.ownedByCaller());
        EXPECT_EQ(mutex.request(0), kTimeout);
        EXPECT_EQ(mutex.release(), kNotOwner);
    }).join();
}

TEST(Mutex, Excludes) {
    Mutex mutex;
    // A plain int loses increments if two threads ever get in together.
    int count = 0;
    std::list<Worker> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] {
            for (int n = 0; n < 20'000; ++n) {
                std::scoped_lock guard(mutex);
                ++count;
            }
        });
    }
    workers.clear();
    EXPECT_EQ(count, 80'000);
}

TEST(Clock, TheTimerCountsAtItsFrequency) {
    using Host = std::chrono::steady_clock;
    const auto hostStart = Host::now();
    const int64_t start = timerCount();
    koda::sleep(25);
    const double seconds = double(timerCount() - start) / timerFrequency();
    EXPECT_GE(seconds, 0.0249);
    // The host clock starts earlier and stops later, so its reading is an upper bound however long
    // the sleep really took; the rest is a margin of 1 ms.
    EXPECT_LE(seconds, std::chrono::duration<double>(Host::now() - hostStart).count() + 0.001);
}

TEST(Clock, TheDateIsLocal) {
    const std::time_t before = std::time(nullptr);
    const DateTime now = localDateTime();
    // A tm counts months from 0 and years from 1900, and -1 leaves it to mktime to work out
    // daylight saving time.
    std::tm local{now.seconds, now.minutes, now.hours, now.day, now.month - 1, now.year - 1900, 0, 0, -1};
    EXPECT_GE(std::mktime(&local), before);
    EXPECT_LE(std::mktime(&local), std::time(nullptr) + 1);
    EXPECT_LT(now.hundredths, 100);
}

TEST(RepeatingTimer, PostsUntilStopped) {
    // Declared before the timer and so destroyed after it, the event outlives whatever posts to
    // it.
    Event tick;
    RepeatingTimer timer;
    ASSERT_EQ(timer.start(2, tick), kOk);
    for (int i = 0; i < 3; ++i) tick.wait(), tick.reset();
    timer.stop();
    // A post may have come between the last reset and the stop; once it is cleared, ten periods
    // must pass without another.
    tick.reset();
    EXPECT_EQ(tick.wait(20), kTimeout);
}

}  // namespace
