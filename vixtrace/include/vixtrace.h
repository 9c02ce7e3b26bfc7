// The trace library. A component tests VIXTRACEON, then VIXENABLED32 with its group, and only then builds a text
// with VIXFMT32, passes it to VIXTRACE32 and releases it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "koda/memory.h"

#define VIX_EXPORT extern "C" __attribute__((visibility("default")))

enum VixType : uint32_t {
    kVixStart = 0,  // takes effect only when the environment variable VIXTRACE is set
    kVixEntry = 1,  // indents the thread's later records
    kVixMessage = 2,
    kVixDump = 3,  // text is the address; detail points to the byte count, a uint32_t
    kVixExit = 4,  // undoes the indentation
    kVixStop = 5,
};

// 1 while this process traces, else 0. A plain 32-bit int in memory.
VIX_EXPORT std::atomic<int32_t> VIXTRACEON;

// 1 when one of the groups and the calling thread are enabled.
VIX_EXPORT int32_t VIXENABLED32(uint32_t groups);

// Text, detail and source file may each be null. 0 when this call has ended tracing, else 1.
VIX_EXPORT int32_t VIXTRACE32(uint32_t type, uint32_t groups, const void* text, const void* detail, const char* file);

// Formats as sprintf does into a fresh page, which the caller gives to koda::releasePages; null when there is none.
// A text of more than kVixLongestText characters ends the process with status 99.
VIX_EXPORT char* VIXFMT32(const char* tpl, ...) __attribute__((format(printf, 1, 2)));

constexpr size_t kVixLongestText = 4086;

// Owns a text that VIXFMT32 made.
struct VixTextRelease {
    void operator()(char* page) const { koda::releasePages(page); }
};
using VixText = std::unique_ptr<char, VixTextRelease>;

// For 16-bit callers, whose pointers are a selector in the high half and an offset in the low half.
VIX_EXPORT int32_t VIXENABLED16(uint32_t groups);
VIX_EXPORT int32_t VIXTRACE16(uint32_t type, uint32_t groups, uint32_t text, uint32_t detail, uint32_t file);
