// Java's long arithmetic, which wraps and never traps; its conversions; and the generator behind Math.random.
#pragma once

#include <cstdint>

using Int64 = int64_t;

constexpr Int64 ll_zero_const = 0;
constexpr Int64 ll_one_const = 1;
constexpr Int64 ll_max_plus = INT64_MAX;
constexpr Int64 ll_max_minus = INT64_MIN;
constexpr Int64 ll_bad_const = INT64_MIN;  // what string2ll answers for a text that is no number

constexpr Int64 ll_add(Int64 a, Int64 b) { return Int64(uint64_t(a) + uint64_t(b)); }
constexpr Int64 ll_sub(Int64 a, Int64 b) { return Int64(uint64_t(a) - uint64_t(b)); }
constexpr Int64 ll_mul(Int64 a, Int64 b) { return Int64(uint64_t(a) * uint64_t(b)); }
constexpr Int64 ll_neg(Int64 a) { return ll_sub(0, a); }

// A divisor of 0 gives 0.
constexpr Int64 ll_div(Int64 a, Int64 b) { return b == 0 ? 0 : b == -1 ? ll_neg(a) : a / b; }
constexpr Int64 ll_mod(Int64 a, Int64 b) { return b == 0 || b == -1 ? 0 : a % b; }

constexpr Int64 ll_not(Int64 a) { return ~a; }
constexpr Int64 ll_and(Int64 a, Int64 b) { return a & b; }
constexpr Int64 ll_or(Int64 a, Int64 b) { return a | b; }
constexpr Int64 ll_xor(Int64 a, Int64 b) { return a ^ b; }

// The count is not reduced: 64 shifts everything out, and one outside 0 to 64 leaves the value alone.
constexpr Int64 ll_shl(Int64 a, int32_t n) { return uint32_t(n) < 64 ? a << n : n == 64 ? 0 : a; }
constexpr Int64 ll_shr(Int64 a, int32_t n) { return uint32_t(n) < 64 ? a >> n : n == 64 ? a >> 63 : a; }
constexpr Int64 ll_ushr(Int64 a, int32_t n) { return uint32_t(n) < 64 ? Int64(uint64_t(a) >> n) : n == 64 ? 0 : a; }

constexpr bool ll_ltz(Int64 a) { return a < 0; }
constexpr bool ll_gez(Int64 a) { return a >= 0; }
constexpr bool ll_eqz(Int64 a) { return a == 0; }
constexpr bool ll_eq(Int64 a, Int64 b) { return a == b; }
constexpr bool ll_ne(Int64 a, Int64 b) { return a != b; }
constexpr bool ll_lt(Int64 a, Int64 b) { return a < b; }
constexpr bool ll_le(Int64 a, Int64 b) { return a <= b; }
constexpr bool ll_gt(Int64 a, Int64 b) { return a > b; }
constexpr bool ll_ge(Int64 a, Int64 b) { return a >= b; }

constexpr Int64 int2ll(int32_t i) { return i; }
constexpr Int64 uint2ll(uint32_t u) { return u; }
constexpr double ll2double(Int64 a) { return double(a); }
// Rounds twice, by way of double.
constexpr float ll2float(Int64 a) { return float(ll2double(a)); }

// Truncates. NaN gives 0, and what does not fit gives the nearest limit.
constexpr Int64 double2ll(double d) {
    if (d != d) return 0;
    if (d >= 0x1p63) return ll_max_plus;
    return d < -0x1p63 ? ll_max_minus : Int64(d);
}
constexpr Int64 float2ll(float f) { return double2ll(f); }

// Writes the decimal text and a NUL. 0, or 1 when they need more than len bytes.
int ll2string(Int64 a, char* buf, int len);
// White space may surround the sign and the digits.
Int64 string2ll(const char* text);

// The generator gives 0 to 32767, and the same sequence in every run until it is seeded. It takes no lock, and any
// thread may step it.
int _rand();
void _srand(uint32_t x);

// Computes nothing.
constexpr int annuity() { return 0; }

namespace md {

// Lenient with a text of fewer than 9 characters ("12abc" is 12); as string2ll with a longer one.
Int64 atoll(const char* text);

double drand48();
void srand48(int32_t x);

// To the nearest integer, ties to even.
double rint(double x);

}  // namespace md
