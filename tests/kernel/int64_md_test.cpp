// Long arithmetic, its conversions, the generator, and numbers in the environment.
#include "int64_md.h"

#include <gtest/gtest.h>

#include <cmath>

#include "getlong.h"
#include "options.h"

namespace {

// Checks 64-bit arithmetic, conversion to and from floating point and text, the random generator
// and the reading of numbers from the environment. Most tests are tables whose rows are edge
// cases: overflow, division by zero, counts outside the word and malformed text. The functions
// answer such input with a fixed value, so each row can simply compare results.
constexpr Int64 kMax = ll_max_plus, kMin = ll_max_minus;

TEST(Int64, WrapsAndNeverTraps) {
    struct {
        Int64 (*operation)(Int64, Int64);
        // 2^32 times 2^32 is 2^64, which wraps to 0. Division truncates towards zero and the
        // remainder takes the dividend's sign: -7 is 2 * -3 - 1. Dividing by zero gives 0, and
        // kMin / -1 wraps back to kMin.
        Int64 a, b, result;
    } cases[] = {{ll_add, kMax, 1, kMin}, {ll_sub, kMin, 1, kMax}, {ll_mul, 1LL << 32, 1LL << 32, 0},
                 {ll_div, -7, 2, -3},     {ll_mod, -7, 2, -1},     {ll_mod, 7, -2, 1},
                 {ll_div, 7, 0, 0},       {ll_mod, 7, 0, 0},       {ll_div, kMin, -1, kMin},
                 {ll_mod, kMin, -1, 0},   {ll_div, 5, kMin, 0},    {ll_div, 5, -1, -5}};
    for (auto [operation, a, b, result] : cases) EXPECT_EQ(operation(a, b), result) << a << ", " << b;
}

TEST(Int64, ShiftCountsAreNotReduced) {
    struct {
        int32_t count;
        // A count of 64 shifts every bit out, leaving 0 or the sign, while 65 and -1 leave the
        // value alone. For 33, the unsigned shift takes 2^64 - 7 to 2^31 - 1, which is INT32_MAX.
        Int64 left, right, unsignedRight;
    } cases[] = {{0, -7, -7, -7}, {33, -7LL << 33, -1, INT32_MAX}, {63, kMin, -1, 1}, {64, 0, -1, 0}, {65, -7, -7, -7},
                 {-1, -7, -7, -7}};
    for (auto [count, left, right, unsignedRight] : cases) {
        EXPECT_EQ(std::tuple(ll_shl(-7, count), ll_shr(-7, count), ll_ushr(-7, count)),
                  std::tuple(left, right, unsignedRight));
    }
}

TEST(Int64, ConvertsToAndFromFloatingPoint) {
    // Fractions are dropped, values out of range stop at the nearest limit and NaN gives 0. 2^63 -
    // 1024 is the largest double below 2^63 and converts exactly.
    for (auto [d, value] : std::initializer_list<std::pair<double, Int64>>{
             {-0.9, 0}, {-1.5, -1}, {0x1p63, kMax}, {-1e19, kMin}, {NAN, 0}, {0x1p63 - 1024, kMax - 1023}}) {
        EXPECT_EQ(double2ll(d), value) << d;
    }
    // Doubles near 2^60 are 2^8 apart, so the 1 is lost first; floats are 2^37 apart, so 2^36 is
    // then an exact tie and goes to the even 2^60. Rounding once would give 2^60 + 2^37.
    EXPECT_EQ(ll2float((1LL << 60) + (1LL << 36) + 1), 0x1p60f) << "rounded twice";
}

TEST(Int64, BecomesTextOnlyWhereThatFits) {
    // Room for the longest number: a sign, 19 digits and the terminating null.
    char text[21];
    EXPECT_EQ(ll2string(kMin, text, 21), 0);
    EXPECT_STREQ(text, "-9223372036854775808");
    EXPECT_EQ(ll2string(1234, text, 5), 0);
    EXPECT_STREQ(text, "1234");
    // "-1234" needs six bytes with its terminator, so a size of 5 is refused.
    EXPECT_EQ(ll2string(-1234, text, 5), 1);
    EXPECT_EQ(ll2string(0, text, 0), 1);
}

TEST(Int64, IsReadStrictlyOrLeniently) {
    constexpr Int64 kBad = ll_bad_const;
    struct {
        const char* text;
        Int64 strict, lenient;
    } cases[] = {{" +42 ", 42, 42},
                 {"- 42", -42, 0},
                 {"12abc", kBad, 12},
                 {"", kBad, 0},
                 {"+-1", kBad, 0},
                 {"1 2", kBad, 1},
                 {"1234567x", kBad, 1234567},
                 {"12345678x", kBad, kBad},
                 {"9223372036854775807", kMax, kMax},
                 {"-9223372036854775809", kBad, kBad},
                 {"18446744073709551617", kBad, kBad}};
    for (auto [text, strict, lenient] : cases) {
        EXPECT_EQ(std::pair(string2ll(text), md::atoll(text)), std::pair(strict, lenient)) << text;
    }
    testing::internal::CaptureStdout();
    diag = 1;
    md::atoll("-2");
    diag = 0;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "atoll: '-2' -> fffffffffffffffe\n");
}

TEST(Numerics, TheGeneratorRepeatsItsSequence) {
    // These two values are expected only while nothing else in the process has drawn a number.
    // Seeding with 1 brings back the first of them, which drand48 divides by 32768.
    EXPECT_EQ(_rand(), 16838);
    EXPECT_EQ(_rand(), 5758);
    md::srand48(1);
    EXPECT_EQ(md::drand48(), 16838 / 32768.0);
}

TEST(Numerics, RoundingGoesToEven) {
    for (auto [x, rounded] : {std::pair{0.5, 0.0}, {1.5, 2.0}, {2.5, 2.0}, {-2.51, -3.0}})
        EXPECT_EQ(md::rint(x), rounded);
}

TEST(Numerics, AnEnvironmentNumberHasUpToNineDigits) {
    // Blanks may follow the sign here, and a tenth digit makes the text invalid even where the
    // value would fit in 32 bits.
    EXPECT_EQ(getlong("  - 7"), -7);
    EXPECT_EQ(getlong("+999999999  "), 999999999);
    for (const char* text : {"1000000000", "1 2", "", "+", "4x"}) EXPECT_EQ(getlong(text), kNotANumber) << text;
    EXPECT_EQ(getlong(nullptr), kNotANumber);
}

}  // namespace
