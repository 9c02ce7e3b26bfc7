// Descriptors that one thread closes while others use them.
#include "koda/descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <latch>
#include <thread>

namespace {

using namespace koda;

bool isOpen(int descriptor) { return fcntl(descriptor, F_GETFD) >= 0; }

// Both ends of a new pipe, in fields as objects keep them.
struct Pipe {
    Pipe() {
        std::array<int, 2> ends;
        EXPECT_EQ(pipe2(ends.data(), O_CLOEXEC), 0);
        in = ends[0];
        out = ends[1];
    }
    ~Pipe() {
        closeField(&in);
        closeField(&out);
    }
    int32_t in, out;
};

TEST(Descriptors, StayTakenUntilTheLastCallOnThemEnds) {
    Pipe pipe;
    const int number = pipe.in;
    int32_t sameNumber = number;  // as another object may keep it
    {
        const DescriptorUse first(&pipe.in), second(&sameNumber);
        ASSERT_EQ(first.get(), number);
        EXPECT_EQ(closeField(&pipe.in), 0);
        EXPECT_EQ(pipe.in, -1);
        EXPECT_EQ(DescriptorUse(&sameNumber).get(), -1);  // no call begins on it now
        EXPECT_EQ(first.wait(POLLIN, -1), POLLNVAL);
        EXPECT_EQ(second.wait(POLLIN, -1), POLLNVAL);

        const int opened = open("/dev/null", O_RDONLY | O_CLOEXEC);
        EXPECT_NE(opened, number);
        close(opened);
        EXPECT_TRUE(isOpen(number));
    }
    EXPECT_FALSE(isOpen(number));

    // The next descriptor of that number is used and closed as any other.
    int32_t next = open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(DescriptorUse(&next).get(), next);
    const int nextNumber = next;
    EXPECT_EQ(closeField(&next), 0);
    EXPECT_FALSE(isOpen(nextNumber));
    EXPECT_EQ(DescriptorUse(nullptr).get(), -1);
}

TEST(Descriptors, WakeTheCallsThatWaitWhenTheyAreClosed) {
    Pipe pipe;
    std::latch started(2);
    std::atomic<int> woken = 0;
    auto waiter = [&] {
        const DescriptorUse use(&pipe.in);
        started.count_down();
        if (use.wait(POLLIN, -1) == POLLNVAL) ++woken;
    };
    std::thread first(waiter), second(waiter);
    started.wait();
    closeField(&pipe.in);
    first.join();
    second.join();
    EXPECT_EQ(woken, 2);
}

TEST(Descriptors, AreWaitedForAsPollWaits) {
    Pipe pipe;
    const DescriptorUse use(&pipe.in);
    EXPECT_EQ(use.wait(POLLIN, 0), 0);
    ASSERT_EQ(write(pipe.out, "x", 1), 1);
    EXPECT_EQ(use.wait(POLLIN, -1), POLLIN);
    EXPECT_EQ(waitForDescriptor(pipe.out, POLLOUT, -1), POLLOUT);  // no call counts it
}

// An idle wait wakes once in each of the socket layer's polls of 127 ms, and no more often.
TEST(Descriptors, WakeOncePerPollOfTheSocketLayer) {
    Pipe pipe;
    const DescriptorUse use(&pipe.in);
    const auto sleeps = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw;
    };
    constexpr int kPolls = 4;
    const long before = sleeps();
    EXPECT_EQ(use.wait(POLLIN, kPolls * 127), 0);
    EXPECT_LE(sleeps() - before, kPolls);
}

}  // namespace
