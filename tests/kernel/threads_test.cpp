// Threads: ids, stacks, ending, stopping.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <set>
#include <thread>

#include "koda/memory.h"
#include "worker.h"

namespace {

using namespace koda;

bool hasEnded(ThreadId id) {
    Priority priority;
    return getPriority(id, priority) == kInvalidThread;
}

// Counts until it is told to stop.
struct Spinner {
    // The body runs before the members are destroyed, so the flag is up when worker's own
    // destructor joins the thread; without it that join would never return.
    ~Spinner() { stop = true; }

    void awaitProgress() {
        waitUntil([this, before = count.load()] { return count > before; });
    }

    std::atomic<bool> stop = false;
    std::atomic<long> count = 0;
    // Declared last, so that the flag and the counter exist before the thread starts and outlive
    // it.
    Worker worker{[this] {
        while (!stop) ++count;
    }};
};

TEST(Threads, IdsAreSmallDistinctAndUsedAgain) {
    EXPECT_EQ(currentThreadId(), 1);
    constexpr int kCount = 300;
    std::set<ThreadId> ids;
    {
        // Holds every thread until all 300 have started, so that no id can be given out twice
        // meanwhile. One post must release them all.
        Event go;
        std::vector<ThreadId> seen(kCount);
        // A list never moves its elements, and each thread holds the address of its Worker.
        std::list<Worker> workers;
        for (ThreadId& id : seen) workers.emplace_back([&] { id = currentThreadId(), go.wait(); });
        go.post();
        auto id = seen.begin();
        for (Worker& worker : workers) {
            worker.join();
            EXPECT_EQ(*id++, worker.id());
            ids.insert(worker.id());
        }
    }
    EXPECT_EQ(ids.size(), kCount);
    // A join returns once the body is done, which may be before the thread has given up its id.
    waitUntil([&] { return std::ranges::all_of(ids, hasEnded); });
    EXPECT_LE(Worker([] {}).id(), *ids.begin());
}

TEST(Threads, AHostThreadGetsAnIdForItsLifetime) {
    ThreadId id = 0;
    std::thread([&] {
        id = currentThreadId();
        char* frame = static_cast<char*>(__builtin_frame_address(0));
        EXPECT_TRUE(currentStack().limit < frame && frame < currentStack().top);
    }).join();
    EXPECT_GT(id, 1);
    EXPECT_TRUE(hasEnded(id));
}

TEST(Threads, TheStackIsLowAndRoomyAndTheSlotIsPrivate) {
    threadSlot() = this;
    Worker([] {
        // Far more than the 16384 bytes that Worker asks for, so the stack must be larger than the
        // request.
        volatile char big[200'000];
        big[0] = 1;
        const char* address = const_cast<char*>(big);
        EXPECT_TRUE(fitsInWord(address));
        EXPECT_TRUE(currentStack().limit < address && address < currentStack().top);
        EXPECT_EQ(threadSlot(), nullptr);
        threadSlot() = currentStack().top;
    }).join();
    EXPECT_EQ(threadSlot(), this);
}

TEST(Threads, BelowTheStackLiesAGuard) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Worker([] { *static_cast<volatile char*>(currentStack().limit - 1) = 1; }).join(), "");
}

// More threads than the low region has room for at once.
TEST(Threads, StacksAreUsedAgain) {
    for (int i = 0; i < 100; ++i) {
        Event done;
        // Each stack is 40 MiB, so the hundred come to 4000 MiB; later starts succeed only if
        // earlier stacks are given back.
        ASSERT_NE(startThread([](void* event) { static_cast<Event*>(event)->post(); }, 40 << 20, &done), kNoThread);
        done.wait();
    }
    EXPECT_EQ(startThread([](void*) {}, INT32_MAX, nullptr), kNoThread);
}

// Each level passes on a temporary copy of the token, which lives until the inner call returns.
// From depth 50 that makes 50 copies, and the count falls back to 1 only if ending the thread runs
// their destructors.
void descend(int depth, const std::shared_ptr<int>& token) {
    if (depth == 0 && token) endThread();
    if (depth > 0) descend(depth - 1, std::shared_ptr<int>(token));
}

TEST(Threads, EndingUnwindsTheStack) {
    auto token = std::make_shared<int>();
    Worker worker([&] {
        descend(50, token);
        ADD_FAILURE() << "the thread went on";
    });
    worker.join();
    EXPECT_EQ(token.use_count(), 1);
    waitUntil([&] { return hasEnded(worker.id()); });
}

TEST(Threads, OneStartedSuspendedRunsOnlyOnceResumed) {
    std::atomic<bool> ran = false;
    Worker worker([&] { ran = true; }, StartMode::kSuspended);
    koda::sleep(20);
    EXPECT_FALSE(ran);
    EXPECT_EQ(resumeThread(worker.id()), kOk);
    worker.join();
    EXPECT_TRUE(ran);
}

TEST(Threads, ASuspendedThreadStandsStill) {
    Spinner spinner;
    EXPECT_EQ(resumeThread(spinner.worker.id()), kNotSuspended);
    for (int round = 0; round < 20; ++round) {
        // Odd rounds suspend a thread that has surely run since the last resume; even ones may
        // catch it before it runs again.
        if (round % 2) spinner.awaitProgress();
        ASSERT_EQ(suspendThread(spinner.worker.id()), kOk);
        const long count = spinner.count;
        koda::sleep(1);
        EXPECT_EQ(spinner.count, count);
        ASSERT_EQ(resumeThread(spinner.worker.id()), kOk);
    }
    EXPECT_EQ(suspendThread(9999), kInvalidThread);
}

TEST(Threads, NoOtherThreadRunsInsideACriticalSection) {
    Spinner spinner, suspended;
    Event wake;
    Worker sleeper([&] { EXPECT_EQ(wake.wait(), kOk); });
    spinner.awaitProgress();
    suspendThread(suspended.worker.id());
    long before, after;
    {
        CriticalSection outer;
        before = spinner.count;
        { CriticalSection inner; }
        // The inner section has ended by now, and must not have let the others go while the outer
        // one lasts.
        koda::sleep(10);
        after = spinner.count;
    }
    // Compared only here, so that no test report is made while the other threads stand still.
    EXPECT_EQ(after, before);
    spinner.awaitProgress();
    EXPECT_EQ(resumeThread(suspended.worker.id()), kOk) << "leaving the section must not have resumed it";
    wake.post();
}

TEST(Threads, PrioritiesAreRecorded) {
    const Priority wanted{PriorityClass::kTimeCritical, -3};
    Priority found;
    EXPECT_EQ(setPriority(currentThreadId(), wanted), kOk);
    // The refused value must leave the recorded one as it was, which the next two lines check.
    EXPECT_EQ(setPriority(currentThreadId(), {PriorityClass::kIdle, 32}), kInvalidParameter);
    EXPECT_EQ(getPriority(currentThreadId(), found), kOk);
    EXPECT_EQ(found, wanted);
    EXPECT_EQ(setPriority(0, wanted), kInvalidThread);
}

}  // namespace
