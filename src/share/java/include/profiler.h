// The call profiler: counts and times for each pair of caller and callee.
#pragma once

#include <atomic>
#include <cstdio>

#include "oobj.h"

// Whether calls are being recorded. Whoever calls java_mon tests it first.
inline std::atomic<int> java_monitor;

inline bool profiling() { return __builtin_expect(java_monitor.load(std::memory_order_relaxed) != 0, 0); }

// The callee that stands for a garbage collection.
inline methodblock* collectorMethod() { return koda::fromWord<methodblock>(UINT32_MAX); }

// Switching on starts a fresh table; switching off keeps it.
void javamon(int on);

// Records one call; `caller` is null for native code. A full table ends the process through its exit handlers, one of
// which collects: call this only where a collection could start, and never while the other threads are stopped.
void java_mon(methodblock* caller, methodblock* callee, int32_t milliseconds);

// The profile's file, in the current directory.
constexpr const char* kProfileFile = "java.prof";

// Writes the profile's file: the calls, then the heap. The second form takes the path that the access lists gave for
// that file.
void java_mon_dump();
void java_mon_dump(const char* path);
void java_mon_dump_to_file(FILE* file);
