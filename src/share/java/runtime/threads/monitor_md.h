// What object monitors share with the platform's monitors.
#pragma once

#include "koda/threads.h"

// How often a thread looks at a taken lock before it goes to sleep. Most locks are held very briefly.
constexpr int kLockSpins = 40;

inline void relaxProcessor() {
#if defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

// `owner` is kNoThread for a thread that has ended.
void reportForeignUnlock(koda::ThreadId owner);
// `owner` is 0 for a free monitor, and kNoThread for one that a thread held as it ended.
void dumpMonitorState(koda::ThreadId owner, int32_t waiters);
