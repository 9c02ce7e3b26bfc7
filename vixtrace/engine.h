// The trace engine. Every call needs the trace lock; false means that tracing must be torn down.
#pragma once

#include <atomic>
#include <cstdint>

#include "koda/threads.h"
#include "line.h"
#include "vixtrace.h"

// Threads with a higher id are never traced.
constexpr koda::ThreadId kTracedThreads = 32;

// A viewer opens this block by name and may change it at any moment, so its layout is fixed.
struct shared {
    std::atomic<uint32_t> enabled_groups;
    std::atomic<uint32_t> enabled_threads;  // bit n - 1 for thread n
    std::atomic<uint32_t> enabled_flush;    // exactly 1: flush after every record
};

static_assert(sizeof(shared) == 12);

// Null while tracing is not set up. Guarded by the trace lock.
extern shared* shrmem;

// Needs no lock.
bool vixEnabled(uint32_t groups, koda::ThreadId thread);

// May succeed and yet leave VIXTRACEON at 0, when no destination could be opened.
bool vixStart(uint32_t process, const char* text, koda::ThreadId thread);
bool vixWrite(VixType type, const char* text, const char* detail, const char* file, koda::ThreadId thread);
bool vixXDump(const void* address, const uint32_t* length, koda::ThreadId thread);
bool vixStop(const char* text, koda::ThreadId thread);
void vixTearDown();

// The header of the thread's next record.
Line FormatHdr(koda::ThreadId thread);
