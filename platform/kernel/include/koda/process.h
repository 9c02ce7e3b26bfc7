// The process and the system around it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "koda/status.h"

namespace koda {

KODA_API uint32_t processId();

// The full path of the program's file, such as C:\opt\koda\bin\vmrun.
KODA_API const char* programPath();

// The program's name as it was typed, a NUL, the arguments separated by blanks, and a NUL. The text of
// programPath() ends just before it.
KODA_API const char* commandLine();

// Break is the host's SIGQUIT. The handler stays installed, and runs on a thread of its own, so it may use streams
// and locks. False when it cannot be installed.
KODA_API bool setBreakHandler(void (*handler)(int signal));

struct Version {
    uint32_t major;
    uint32_t minor;
};

KODA_API Status systemVersion(Version& version);

// Rings the terminal's bell, if there is a terminal, and returns when the tone would have ended.
KODA_API Status soundTone(uint32_t hertz, uint32_t milliseconds);

// A module's own copy of the environment: what the process had when the copy was made, plus its own changes.
// Safe for any number of threads.
class KODA_API Environment {
  public:
    Environment();

    // Null when the variable is not set. The value stays valid when the variable changes.
    const char* get(const char* name) const;
    // Adds or replaces NAME=value. The text must stay allocated. False when it is no assignment.
    bool put(const char* assignment);

  private:
    mutable std::mutex lock_;
    std::vector<const char*> assignments_;  // Guarded by lock_.
};

}  // namespace koda
