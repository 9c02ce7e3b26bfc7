// Koda's structured exceptions: each thread has a chain of handlers, the newest first.
#pragma once

#include <array>
#include <cstdint>

#include "koda/status.h"

namespace koda {

constexpr uint32_t kAccessViolation = 0xC0000005;

// Flags of an exception.
constexpr uint32_t kExceptionNested = 0x10;  // it arose while a handler was running

struct RegisterContext {
    std::array<uintptr_t, 32> general;  // in the host's order; those that it lacks are 0
    uintptr_t stackPointer;
    uintptr_t instructionPointer;
};

struct Exception {
    uint32_t number;
    uint32_t flags;
    RegisterContext context;
};

enum class Disposition {
    kResume,  // go on after the raise, or try the faulting access again
    kPassOn,  // ask the next handler
};

// Registers a handler for the calling thread, until it goes out of scope. An access violation that every handler
// passes on takes the course that it would have taken without them.
class KODA_API ExceptionHandler {
  public:
    using Routine = Disposition (*)(const Exception& exception, ExceptionHandler& self);

    explicit ExceptionHandler(Routine routine);
    ~ExceptionHandler() { remove(); }
    ExceptionHandler(const ExceptionHandler&) = delete;
    ExceptionHandler& operator=(const ExceptionHandler&) = delete;

    // Leaves the chain early. The routine may call this.
    void remove();

    // Offers the exception to the calling thread's handlers. True when one of them resumes.
    static bool dispatch(Exception& exception);

  private:
    Routine routine_;
    ExceptionHandler* next_;
};

// Returns when a handler resumes; otherwise the process aborts.
KODA_API void raiseException(uint32_t number);

}  // namespace koda
