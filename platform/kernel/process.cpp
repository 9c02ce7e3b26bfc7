// The process: its id, its environment and Break. The system's version and its tones.
#include "koda/process.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>

#include "host.h"
#include "koda/semaphores.h"
#include "koda/threads.h"

namespace koda {
namespace {

// Serves process-wide requests, with Break as the involved one. The signal handler only posts an
// event, and a service thread waits for it and calls the registered handler, which may thus do
// what a signal handler may not. Environment keeps pointers to assignments, newest first, so a
// lookup finds the latest value.
constexpr Version kVersion = {20, 30};
constexpr uint32_t kLowestTone = 37;
constexpr uint32_t kHighestTone = 32767;

std::atomic<void (*)(int)> breakHandler;
constinit Event breakArrived;

void* serveBreaks(void*) {
    for (;;) {
        breakArrived.wait();
        // Reset before the call, so that a Break during the handler leads to another call. Breaks
        // that arrive before the reset merge into one.
        breakArrived.reset();
        breakHandler.load()(SIGQUIT);
    }
}

void onBreakSignal(int) {
    int error = errno;
    breakArrived.post();
    errno = error;
}

bool catchBreaks() {
    pthread_t thread;
    if (!startServiceThread(thread, serveBreaks, nullptr)) return false;
    pthread_detach(thread);
    struct sigaction action = {};
    action.sa_handler = onBreakSignal;
    action.sa_flags = SA_RESTART;
    return sigaction(SIGQUIT, &action, nullptr) == 0;
}

auto assigns(std::string_view name) {
    return
        [name](std::string_view text) { return text.starts_with(name) && text.substr(name.size()).starts_with('='); };
}

}  // namespace

uint32_t processId() { return getpid(); }

bool setBreakHandler(void (*handler)(int)) {
    // Stored before the signal is first caught, so the service thread finds it. Later calls only
    // swap the handler and return the first attempt's result.
    breakHandler = handler;
    static const bool caught = catchBreaks();
    return caught;
}

Status systemVersion(Version& version) {
    version = kVersion;
    return kOk;
}

Status soundTone(uint32_t hertz, uint32_t milliseconds) {
    if (hertz < kLowestTone || hertz > kHighestTone) return kInvalidParameter;
    if (isatty(STDERR_FILENO) && write(STDERR_FILENO, "\a", 1) < 0) return statusOf(errno);
    // The bell has no pitch or length of its own; the caller is held for the tone's duration.
    sleep(milliseconds);
    return kOk;
}

Environment::Environment() {
    for (char** assignment = environ; assignment && *assignment; ++assignment) assignments_.push_back(*assignment);
}

const char* Environment::get(const char* name) const {
    std::scoped_lock guard(lock_);
    auto found = std::ranges::find_if(assignments_, assigns(name));
    // A name with '=' is refused, since "A=B" would otherwise match the assignment "A=B=c".
    return found == assignments_.end() || std::strchr(name, '=') ? nullptr : *found + std::strlen(name) + 1;
}

bool Environment::put(const char* assignment) {
    const char* equals = std::strchr(assignment, '=');
    if (!equals || equals == assignment) return false;
    std::scoped_lock guard(lock_);
    // The older assignments stay behind the new one, and their values with them.
    assignments_.insert(assignments_.begin(), assignment);
    return true;
}

}  // namespace koda
