// Numbers in the values of environment variables.
#pragma once

#include <cstdint>

constexpr int32_t kNotANumber = INT32_MIN;

// A decimal number of at most nine digits; blanks may surround its sign and its digits. kNotANumber for any other
// text, and for null.
constexpr int32_t getlong(const char* string) {
    constexpr int kMostDigits = 9;
    if (!string) return kNotANumber;
    auto skipBlanks = [&] {
        while (*string == ' ') ++string;
    };

    skipBlanks();
    const bool negative = *string == '-';
    if (negative || *string == '+') ++string;
    skipBlanks();
    int32_t value = 0;
    int digits = 0;
    for (; digits < kMostDigits && *string >= '0' && *string <= '9'; ++digits) value = value * 10 + (*string++ - '0');
    skipBlanks();
    if (digits == 0 || *string != '\0') return kNotANumber;
    return negative ? -value : value;
}
