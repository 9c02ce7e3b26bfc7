// The process-wide switches. Start-up writes them before a second Java thread exists; those that a running
// program can change are atomic.
#pragma once

#include <atomic>
#include <cstdint>

inline std::atomic<int> trace;   // -t: trace instructions and calls
inline std::atomic<int> tracem;  // the method-call trace switch of java.lang.System
inline int verbose;              // -v: report loading and linking
inline int verbosegc;            // -verbosegc
inline int noasyncgc;            // -noasyncgc: no background collector
inline int diag;                 // -diag: report start-up, libraries and threads
inline int SkipSourceChecks;     // cleared by -cs

inline int32_t ProcStackSize = 65536;  // -ss: native stack of a new Java thread
inline void* mainstktop;               // top of the Run thread's stack

// Which classes the linker verifies.
enum VerifyMode : int { kVerifyNone = 0, kVerifyLoaded = 1, kVerifyAll = 2 };
inline int verifyclasses = kVerifyNone;
