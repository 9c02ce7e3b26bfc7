// The fatal exits.
#pragma once

#include <atomic>

#include "export.h"

// True for the one thread that may call exit. A second call would end the process under the first one's handlers.
inline bool claimExit() {
    static std::atomic<bool> claimed;
    return !claimed.exchange(true);
}

[[noreturn]] void panic(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void out_of_memory();

// Dumps every thread, then panics.
VM_EXPORT __attribute__((noreturn)) void assertionFailed(const char* file, int line);

// Checked in every build. What only the debug build checks uses assert.
#define sysAssert(condition) (__builtin_expect(!!(condition), 1) ? void() : assertionFailed(__FILE__, __LINE__))
