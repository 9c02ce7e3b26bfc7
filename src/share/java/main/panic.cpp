// The fatal exits.
#include "panic.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "threads.h"

void panic(const char* format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::printf("\n*** panic: %s", message);
    std::fflush(stdout);
    std::abort();
}

void out_of_memory() {
    constexpr std::string_view kMessage = "**Out of memory, exiting**\n";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, kMessage.data(), kMessage.size());
    std::abort();
}

void assertionFailed(const char* file, int line) {
    // The dump reads the very state that has gone wrong, and may fail an assertion of its own.
    thread_local bool dumping;
    if (!std::exchange(dumping, true)) DumpThreads();

    // The path within the source tree says enough.
    const size_t root = std::string_view(file).rfind("/src/");
    panic("\"%s\", line %d: assertion failure\n", root == std::string_view::npos ? file : file + root + 1, line);
}
