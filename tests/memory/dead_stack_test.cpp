// The zeroing of the dead stack below a frame, which must reach right up to the frame and no further down than asked.
#include <gtest/gtest.h>

#include <cstdint>

#include "sys_api.h"

namespace {

constexpr size_t kCleared = 8192;
constexpr uint64_t kLitter = 0x5a5a5a5a5a5a5a5a;
constexpr size_t kWord = sizeof(uint64_t);

// Fills the stack below the caller with litter, as the frames of deeper calls leave their words there.
[[gnu::noinline, gnu::no_sanitize("address")]] void litterBelow() {
    volatile uint64_t room[kCleared / kWord + 64];
    for (volatile uint64_t& word : room) word = kLitter;
}

[[gnu::always_inline]] inline const volatile uint64_t* stackPointer() {
    const volatile uint64_t* pointer;
#if defined(__x86_64__)
    asm volatile("movq %%rsp, %0" : "=r"(pointer));
#elif defined(__aarch64__)
    asm volatile("mov %0, sp" : "=r"(pointer));
#endif
    return pointer;
}

struct Left {
    size_t litterAbove = 0, litterBeyond = 0;  // words of litter in what was cleared, and in the 32 words beyond
    bool ownIntact = false;
};

// No call comes between the zeroing and the reading, so nothing else writes below the stack pointer.
[[gnu::noinline, gnu::no_sanitize("address")]] Left clearAfterLitter() {
    volatile uint64_t own = kLitter;
    litterBelow();
    koda_clear_stack_below(kCleared);
    const volatile uint64_t* top = stackPointer();
    Left left;
    // A call may push its return address just below the stack pointer; the zeroing begins below that.
    for (const volatile uint64_t* word = top - kCleared / kWord; word < top - 1; ++word) {
        left.litterAbove += *word == kLitter;
    }
    const volatile uint64_t* const end = top - kCleared / kWord - 2;
    for (const volatile uint64_t* word = end - 32; word < end; ++word) {
        left.litterBeyond += *word == kLitter;
    }
    left.ownIntact = own == kLitter;
    return left;
}

TEST(DeadStack, IsClearedUpToTheCallersFrameAndNoFurther) {
    const Left left = clearAfterLitter();
    EXPECT_EQ(left.litterAbove, 0u);
    EXPECT_EQ(left.litterBeyond, 32u);
    EXPECT_TRUE(left.ownIntact);
}

}  // namespace
