// Failure reports. Each is traced, and raised on the thread that runs the failing code, which then carries on.
#pragma once

#include <new>
#include <source_location>

#include "koda/status.h"

namespace awt {

using Where = std::source_location;

// `exceptionClass` is a full name, such as "java/lang/IllegalArgumentException".
void report(const char* exceptionClass, const char* text);

void reportWispFailure(Where where = Where::current());
void reportOutOfMemory();
void reportExhaustion();

// Passes the result of a Wisp call through, and reports one that is false, null or missing.
template <class Result>
Result check(Result result, Where where = Where::current()) {
    if (!result) reportWispFailure(where);
    return result;
}

// For work on texts and pixels, whose size is Java's choice. Without the memory for it, the answer is 0 or null.
template <class Work>
auto unlessOutOfMemory(Work work) try {
    return work();
} catch (const std::bad_alloc&) {
    reportOutOfMemory();
    return decltype(work())();
}

// Whether a kernel call succeeded. On a thread that runs no Java code, its failure is only traced.
bool checkKernel(koda::Status status, Where where = Where::current());

}  // namespace awt
