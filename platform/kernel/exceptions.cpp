// Structured exceptions: raised by a call, or by the host's signals for a bad access.
#include "koda/exceptions.h"

#include <ucontext.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace koda {
namespace {

// Handlers form a list for each thread, newest first, and an exception goes down it until a
// routine does something other than pass it on. Exceptions come from a direct call or from SIGSEGV
// and SIGBUS, whose signal handler is installed when the first handler is made. Only what no
// routine takes goes to the earlier signal action or, for a direct call, to abort.
thread_local ExceptionHandler* newestHandler;
thread_local bool dispatching;

// What the process did about each signal before; written once.
struct sigaction earlierSegmentationAction, earlierBusAction;

RegisterContext registersOf(const ucontext_t& host) {
    RegisterContext context{};
#if defined(__x86_64__)
    // REG_RSP is 15, so this copies the 15 general registers that the host stores ahead of the
    // stack pointer.
    std::copy_n(host.uc_mcontext.gregs, REG_RSP, context.general.begin());
    context.stackPointer = host.uc_mcontext.gregs[REG_RSP];
    context.instructionPointer = host.uc_mcontext.gregs[REG_RIP];
#elif defined(__aarch64__)
    std::ranges::copy(host.uc_mcontext.regs, context.general.begin());
    context.stackPointer = host.uc_mcontext.sp;
    context.instructionPointer = host.uc_mcontext.pc;
#else
#error "The register context of this processor is unknown"
#endif
    return context;
}

void onBadAccess(int signal, siginfo_t* information, void* host) {
    Exception exception{kAccessViolation, 0, registersOf(*static_cast<ucontext_t*>(host))};
    if (ExceptionHandler::dispatch(exception)) return;

    const struct sigaction& earlier = signal == SIGSEGV ? earlierSegmentationAction : earlierBusAction;
    if (earlier.sa_flags & SA_SIGINFO) {
        earlier.sa_sigaction(signal, information, host);
    } else {
        // The earlier action may be the default one, which is no function to call. Putting it back
        // and raising the signal again lets the host carry it out.
        sigaction(signal, &earlier, nullptr);
        raise(signal);
    }
}

void catchBadAccesses() {
    struct sigaction action = {};
    action.sa_sigaction = onBadAccess;
    // SA_NODEFER lets a bad access inside a routine arrive as a nested exception, and SA_ONSTACK
    // uses the thread's alternate stack if it has one.
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigaction(SIGSEGV, &action, &earlierSegmentationAction);
    sigaction(SIGBUS, &action, &earlierBusAction);
}

}  // namespace

ExceptionHandler::ExceptionHandler(Routine routine) : routine_(routine), next_(newestHandler) {
    static std::once_flag installed;
    std::call_once(installed, catchBadAccesses);
    newestHandler = this;
}

void ExceptionHandler::remove() {
    // Walks the links rather than the handlers, so that one in the middle comes out like the
    // newest. A handler not on the calling thread's list changes nothing.
    for (ExceptionHandler** link = &newestHandler; *link; link = &(*link)->next_) {
        if (*link != this) continue;
        *link = next_;
        return;
    }
}

bool ExceptionHandler::dispatch(Exception& exception) {
    bool nested = std::exchange(dispatching, true);
    if (nested) exception.flags |= kExceptionNested;
    ExceptionHandler* handler = newestHandler;
    while (handler && handler->routine_(exception, *handler) == Disposition::kPassOn) handler = handler->next_;
    // Puts back the earlier value rather than false: when a nested dispatch ends, the outer one is
    // still under way.
    dispatching = nested;
    return handler != nullptr;
}

void raiseException(uint32_t number) {
    ucontext_t host{};
    getcontext(&host);
    Exception exception{number, 0, registersOf(host)};
    if (ExceptionHandler::dispatch(exception)) return;
    std::fprintf(stderr, "Koda: unhandled exception %08X\n", number);
    std::abort();
}

}  // namespace koda
