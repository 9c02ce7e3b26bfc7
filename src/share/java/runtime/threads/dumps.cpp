// The dumps of threads and monitors.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "alloc.h"
#include "exceptions.h"
#include "monitor.h"
#include "objects.h"
#include "threads.h"
#include "threads/monitor_cache.h"
#include "threads/monitor_md.h"
#include "threads/suspension.h"
#include "threads/thin_lock.h"
#include "utf.h"

namespace {

// Limits the lines printed for a thread, not the frames visited: frames without a method are
// passed over uncounted.
constexpr int kMostFrames = 20;
constexpr int kLineSize = 256;

// Continues the line that threadDumpInfo has begun, so it writes no line end. A thread may have no
// ExecEnv yet.
void dumpPendingException(const ExecEnv* ee) {
    if (!ee || !exceptionOccurred(ee)) return;
    char name[kLineSize];
    std::fprintf(stderr, ": pending=%s", classname2string(classOf(ee->exception.exc)->name, name, sizeof name));
}

void dumpFrames(const ExecEnv* ee) {
    int lines = 0;
    for (const JavaFrame* frame = ee ? ee->current_frame : nullptr; frame && lines < kMostFrames; frame = frame->prev) {
        if (!frame->current_method) continue;
        char position[kLineSize];
        pc2string(frame->lastpc, frame->current_method, position, std::end(position));
        std::fprintf(stderr, "\t%s\n", position);
        ++lines;
    }
}

// A copy of what the dump shows of a monitor, so that cached monitors and thin locks can be merged
// and sorted in one list.
struct MonitorState {
    const void* key;
    koda::ThreadId owner;
    int32_t waiters;
};

// The callback for monitorEnumerate; states is the vector that dumpObjectMonitors passes through
// it.
void addCachedMonitor(monitor_t* monitor, void* states) {
    static_cast<std::vector<MonitorState>*>(states)->push_back(
        {monitor->key, monitor->mid.owner_id, monitor->mid.wait_count});
}

// A thin lock is shown as the entry that it stands for.
void addThinLocks(std::vector<MonitorState>& states) {
    for (const ThinLock& lock : thinLocks.locks) {
        const koda::ThreadId owner = thinLockOwner(lock);
        // Zero means free or inflated, and an inflated lock is already listed through its cache
        // entry. A lock whose owner has ended gives kNoThread instead and is still shown.
        if (owner == 0) continue;
        const void* key = thinLocks.handleOf(lock);
        const auto contended = std::ranges::find(states, key, &MonitorState::key);
        if (contended == states.end()) {
            states.push_back({key, owner, 0});
        } else {
            // A contender makes the cache entry before the lock is inflated, so both can exist at
            // once. The entry does not know the owner yet; the thin lock does. The entry's count
            // of waiters is kept.
            contended->owner = owner;
        }
    }
}

void dumpObjectMonitors() {
    std::vector<MonitorState> states;
    monitorEnumerate(addCachedMonitor, &states);
    addThinLocks(states);
    // Highest bucket first. The sort is stable, so within a bucket cached monitors stay ahead of
    // those that are only thin locks.
    std::ranges::stable_sort(states, std::greater(),
                             [](const MonitorState& state) { return monitorBucket(state.key); });
    for (const auto& [key, owner, waiters] : states) {
        // A key need not be an object: any address can serve as one. It is read as a handle only
        // after this test.
        const char* name = GCValidHandle(key) ? Object2CString(static_cast<const Handle*>(key)) : "unknown key";
        std::fprintf(stderr, "    %s (key=0x%x): ", name, koda::toWord(key));
        dumpMonitorState(owner, waiters);
    }
}

void dumpRegisteredMonitor(reg_mon_t* record, void*) {
    std::fprintf(stderr, "    %s: ", record->name);
    sysMonitorDumpInfo(record->mid);
}

}  // namespace

void threadDumpInfo(Hjava_lang_Thread* thread, int verbosity) {
    std::fprintf(stderr, "    %s", Object2CString(thread));
    // Only verbosity 1 gives the details; any other value prints the thread's text alone.
    if (verbosity != 1) {
        std::fputs("\n", stderr);
        return;
    }
    // Held from the reading of PrivateInfo to the last use of the record, including the early
    // return for a thread that has none.
    SysMonitorLock queue(threadQueueLock);
    std::fprintf(stderr, " (TID:0x%x", koda::toWord(thread));
    const sys_thread_t* record = unhand(thread)->PrivateInfo;
    if (!record) {
        std::fputs(") : <thread not active>\n", stderr);
        return;
    }
    std::fprintf(stderr, ", sys_thread_t:0x%x", koda::toWord(record));
    sysThreadDumpInfo(record);
    std::fprintf(stderr, ") prio=%d", record->priority.load());
    dumpPendingException(unhand(thread)->eetop);
    std::fprintf(stderr, "%s\n", record == currentThreadRecord ? " *current thread*" : "");
}

void DumpThreads() {
    std::fputs("\nFull thread dump:\n", stderr);
    // A thread that will not stop is shown all the same: this may be the last word of a failing process.
    StoppedWorld world;
    // The world stays stopped until the function returns, since a running thread would change the
    // frames that dumpFrames follows. Records without a Thread object are left out.
    forEachThread([](sys_thread_t& thread) {
        if (!thread.cookie) return;
        threadDumpInfo(thread.cookie, 1);
        dumpFrames(unhand(thread.cookie)->eetop);
    });
}

void DumpAllStacks() { DumpThreads(); }

const char* threadName(Hjava_lang_Thread* thread) {
    if (!thread) return "name unknown (nil)";
    // Each thread has one buffer, so the result lasts until that thread's next call. Two calls in
    // the arguments of one printf would show the same name twice. Longer names are cut to fit.
    thread_local char namebuf[kLineSize];
    std::snprintf(namebuf, sizeof namebuf, "%s (0x%8x)", Object2CString(thread), koda::toWord(thread));
    return namebuf;
}

void DumpMonitors() {
    std::fputs("Monitor Cache Dump:\n", stderr);
    // Under this heading come also the thin locks that are held and have no entry in the cache.
    dumpObjectMonitors();
    std::fputs("Registered Monitor Dump:\n", stderr);
    registeredEnumerate(dumpRegisteredMonitor, nullptr);
}
