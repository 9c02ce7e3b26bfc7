// The process's names, its environment, Break, and the socket layer's error numbers.
#include "koda/process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "koda/paths.h"
#include "koda/semaphores.h"
#include "koda/socket_errors.h"
#include "support/files.h"

namespace {

using namespace koda;

// Checks what the process knows of itself: its program path and command line, its environment, its
// response to Break and the numbers it gives to socket errors. The first test relies on the two
// strings being neighbours in memory, with the null of one directly before the other.
TEST(Process, ThePathOfTheProgramLiesJustBeforeTheCommandLine) {
    EXPECT_EQ(programPath(), fromHostPath(test::buildDir() + "/test-bin/kernel_test"));
    EXPECT_EQ(commandLine(), programPath() + std::strlen(programPath()) + 1);
    EXPECT_EQ(fileNameOf(commandLine()), "kernel_test");
}

TEST(Process, EachEnvironmentKeepsItsChangesToItself) {
    setenv("KODA_TEST", "inherited", 1);
    Environment mine, other;
    const char* before = mine.get("KODA_TEST");
    // The name ends at the first equals sign, so the value is "a=b"; text without one is refused.
    EXPECT_TRUE(mine.put("KODA_TEST=a=b"));
    EXPECT_FALSE(mine.put("KODA_TEST"));
    EXPECT_STREQ(mine.get("KODA_TEST"), "a=b");
    // The pointer taken before the put still reads the old value, so a change must not overwrite
    // or free it.
    for (const char* value : {before, other.get("KODA_TEST")}) EXPECT_STREQ(value, "inherited");
    EXPECT_STREQ(getenv("KODA_TEST"), "inherited");
    for (const char* name : {"KODA_TES", "KODA_TEST=a", ""}) EXPECT_EQ(mine.get(name), nullptr) << name;
}

TEST(Process, SurvivesEveryBreak) {
    // The handler captures nothing and can reach only a static event, which also outlives the test
    // while the handler stays installed.
    static Event handled;
    ASSERT_TRUE(setBreakHandler([](int) { handled.post(); }));
    // The second round shows that the handler is still there after the first Break; by default
    // SIGQUIT ends the process.
    for (int i = 0; i < 2; ++i) {
        raise(SIGQUIT);
        handled.wait();
        handled.reset();
    }
}

TEST(SocketErrors, AreBsdsPlus10000) {
    // The host's numbers differ from BSD's for many errors, so adding 10000 is not enough: EAGAIN
    // is 11 on Linux and 35 on BSD. Success stays 0, and ENOKEY, which BSD lacks, becomes 10005.
    for (auto [host, own] : {std::pair{0, 0},
                             {EBADF, 10009},
                             {EPIPE, 10032},
                             {EAGAIN, 10035},
                             {EINPROGRESS, 10036},
                             {EADDRINUSE, 10048},
                             {EADDRNOTAVAIL, 10049},
                             {ECONNRESET, 10054},
                             {ENOBUFS, 10055},
                             {ETIMEDOUT, 10060},
                             {ECONNREFUSED, 10061},
                             {EHOSTUNREACH, 10065},
                             {ENOKEY, 10005}}) {
        EXPECT_EQ(socketError(host), own) << std::strerror(host);
    }
}

}  // namespace
