// printf into a string.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

// Formats twice, first to measure the text and then to fill a string of that size, restarting the
// argument list between.
__attribute__((format(printf, 1, 2))) inline std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    std::string text(std::vsnprintf(nullptr, 0, pattern, args), '\0');
    va_end(args);
    va_start(args, pattern);
    std::vsnprintf(text.data(), text.size() + 1, pattern, args);
    va_end(args);
    return text;
}
