// Java's arithmetic, where it differs from C++'s: it wraps, masks shift counts, and never traps.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "int64_md.h"

namespace arithmetic {

constexpr auto wrappingAdd = [](uint32_t a, uint32_t b) -> int32_t { return a + b; };
constexpr auto wrappingSubtract = [](uint32_t a, uint32_t b) -> int32_t { return a - b; };
constexpr auto wrappingMultiply = [](uint32_t a, uint32_t b) -> int32_t { return a * b; };
constexpr auto wrappingNegate = [](uint32_t a) -> int32_t { return -a; };

// The hardware traps on the smallest value divided by -1.
constexpr auto quotient = [](int32_t a, int32_t b) { return b == -1 ? wrappingNegate(a) : a / b; };
constexpr auto modulo = [](int32_t a, int32_t b) { return b == -1 ? 0 : a % b; };
constexpr auto floatModulo = [](auto a, auto b) { return std::fmod(a, b); };

constexpr auto shiftLeft = [](int32_t a, int32_t count) { return a << (count & 31); };
constexpr auto shiftRight = [](int32_t a, int32_t count) { return a >> (count & 31); };
constexpr auto shiftRightUnsigned = [](uint32_t a, int32_t count) -> int32_t { return a >> (count & 31); };

template <Int64 (*shift)(Int64, int32_t)>
constexpr auto longShift = [](Int64 a, int32_t count) { return shift(a, count & 63); };

// -1, 0 or 1. A NaN counts as less for the one and as greater for the other.
constexpr auto compareLess = [](auto a, auto b) -> int32_t { return a > b ? 1 : a == b ? 0 : -1; };
constexpr auto compareGreater = [](auto a, auto b) -> int32_t { return a < b ? -1 : a == b ? 0 : 1; };

template <class To>
constexpr auto convert = [](auto value) { return static_cast<To>(value); };

template <class Narrow>
constexpr auto narrow = [](int32_t value) -> int32_t { return static_cast<Narrow>(value); };

// Toward zero, stopping at the limits. NaN gives 0.
constexpr auto double2int = [](double value) {
    return static_cast<int32_t>(std::clamp<Int64>(double2ll(value), INT32_MIN, INT32_MAX));
};

}  // namespace arithmetic
