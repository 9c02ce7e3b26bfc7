// Structured exceptions.
#include "koda/exceptions.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include "koda/memory.h"
#include "worker.h"

namespace {

using namespace koda;

// Raises exceptions with handlers registered and checks which ones ran and what they were given.
// The handlers append to calls, and resume also copies the exception to caught, so a test reads
// both after the raise has returned. The fixture empties calls and takes one page without access,
// on which a write becomes an access violation.
constexpr uint32_t kPrivate = 0xE0001234;

std::string calls;
Exception caught;
void* forbidden;

Disposition passOn(const Exception&, ExceptionHandler&) {
    calls += "passed ";
    return Disposition::kPassOn;
}

Disposition resume(const Exception& exception, ExceptionHandler&) {
    calls += "resumed ";
    caught = exception;
    // The write that faulted is tried again on resuming, so the page has to be writable by then or
    // the fault would repeat.
    if (exception.number == kAccessViolation) mprotect(forbidden, kPageSize, PROT_READ | PROT_WRITE);
    return Disposition::kResume;
}

class Exceptions : public testing::Test {
  protected:
    Exceptions() {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        calls.clear();
        forbidden = allocatePages(kPageSize);
        mprotect(forbidden, kPageSize, PROT_NONE);
    }
    ~Exceptions() override { releasePages(forbidden); }

    static void touchForbidden() { *static_cast<volatile char*>(forbidden) = 1; }
};

TEST_F(Exceptions, GoToTheRaisersOwnHandlersNewestFirst) {
    ExceptionHandler ofAnotherThread(passOn);
    Worker([] {
        // The first raise runs inner and then outer, the second outer alone; the handler of the
        // enclosing thread adds no "passed".
        ExceptionHandler outer(resume), inner(passOn);
        raiseException(kPrivate);
        inner.remove();
        raiseException(kPrivate);
        char* stackPointer = fromWord<char>(uint32_t(caught.context.stackPointer));
        // The stack grows downwards, so a raise called from here has its stack pointer below this
        // frame and above the limit.
        EXPECT_TRUE(currentStack().limit < stackPointer && stackPointer < __builtin_frame_address(0));
    }).join();
    EXPECT_EQ(calls, "passed resumed resumed ");
    EXPECT_EQ(caught.number, kPrivate);
    EXPECT_EQ(caught.flags, 0u);
}

TEST_F(Exceptions, OneRaisedByAHandlerIsMarkedNested) {
    ExceptionHandler outer(resume);
    ExceptionHandler inner([](const Exception&, ExceptionHandler& self) {
        // With inner gone, the raise made during the first one's handling goes to outer, which
        // never sees kPrivate itself.
        self.remove();
        raiseException(kPrivate + 1);
        return Disposition::kResume;
    });
    raiseException(kPrivate);
    EXPECT_EQ(caught.number, kPrivate + 1);
    EXPECT_EQ(caught.flags, kExceptionNested);
}

TEST_F(Exceptions, AnAccessViolationCanBeRepaired) {
    ExceptionHandler handler(resume);
    touchForbidden();
    EXPECT_EQ(caught.number, kAccessViolation);
}

TEST_F(Exceptions, OneThatNobodyTakesEndsTheProcess) {
    ExceptionHandler handler(passOn);
    EXPECT_DEATH(raiseException(kPrivate), "unhandled exception E0001234");
    EXPECT_DEATH(touchForbidden(), "");
}

}  // namespace
