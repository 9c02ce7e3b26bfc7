// Math, numbers as text and as bits, and dates.
#include <ctime>

#include "fixtures.h"

namespace test {
namespace {

Step math(const std::string& arguments, const std::string& function, const std::string& expected) {
    return {arguments + " call Math." + function + " println double", expected};
}

Step parsed(const std::string& type, const std::string& text, const std::string& expected) {
    return {pushText(text) + "call " + type + ".valueOf println Object", expected};
}

TEST(Math, ComputesEachFunction) {
    expectSteps({
        math("push 0.5", "sin", "0.479426"),
        math("push 0.5", "cos", "0.877583"),
        math("push 0.5", "tan", "0.546302"),
        math("push 0.5", "asin", "0.523599"),
        math("push 0.5", "acos", "1.0472"),
        math("push 0.5", "atan", "0.463648"),
        math("push 0.5", "exp", "1.64872"),
        math("push 0.5", "log", "-0.693147"),
        math("push 0.5", "sqrt", "0.707107"),
        math("push -1.5", "ceil", "-1"),
        math("push -1.5", "floor", "-2"),
        math("push 2.5", "rint", "2"),
        math("push 3.5", "rint", "4"),
        math("push 1.0 push -1.0", "atan2", "2.35619"),
        math("push 2.0 push 10.0", "pow", "1024"),
        math("push 2.0 push 3.0", "annuity", "0"),
        {"call Math.random push 32768.0 dmul println double", "16838"},
        {"call Math.random pop2 push 1 call Math.srandom call Math.random push 32768.0 dmul println double", "16838"},
    });
}

TEST(Numbers, ConvertToAndFromText) {
    expectSteps({
        {"push -2147483648 call String.int2String println String", "-2147483648"},
        {"push -9223372036854775808L call String.long2String println String", "-9223372036854775808"},
        {"push 0.1f call String.float2String println String", "0.1"},
        {"push 123456789.0 call String.double2String println String", "1.23457e+08"},
        {"push 1.0e7f call Float.toString(float) println String", "1e+07"},
        parsed("Integer", " -12abc", "-12"),
        parsed("Integer", "abc", "0"),
        parsed("Long", "12abc", "12"),
        parsed("Long", "12345678901", "12345678901"),
        parsed("Long", "1234567890x", "-9223372036854775808"),
        parsed("Float", "1.5abc", "1.5"),
        parsed("Float", "abc", "NumberFormatException: abc"),
        parsed("Double", "-2.5e300", "-2.5e+300"),
        parsed("Double", "e", "NumberFormatException: e"),
        {"push null call Integer.valueOf pop", "NullPointerException"},
        {"push null call Long.valueOf pop", "NullPointerException"},
        {"push null call Double.valueOf pop", "NullPointerException"},
    });
}

TEST(Numbers, ShowTheirBits) {
    expectSteps({
        {"new DataOutputStream push 1.0f call DataOutputStream.float2int println int", std::to_string(0x3F800000)},
        {"new DataOutputStream push 1.0 call DataOutputStream.double2long println long",
         std::to_string(0x3FF0000000000000)},
        {"new DataInputStream push 0x3FC00000 call DataInputStream.int2float println float", "1.5"},
        {"new DataInputStream push 0x4004000000000000L call DataInputStream.long2double println double", "2.5"},
    });
}

TEST(Date, PacksNormalisesAndPrintsLocalTime) {
    auto packed = [](int64_t year, int month, int day, int weekday, int hour) {
        return std::to_string(year << 29 | month << 25 | day << 20 | weekday << 17 | hour << 12);
    };
    expectSteps(
        {
            {"push 1996 push 0 push 31 push 12 push 0 push 0 call Date.dateValue println long",
             packed(1996, 0, 31, 3, 12)},
            {"push 1996 push 1 push 30 push 0 push 0 push 0 call Date.dateValue println long",
             packed(1996, 2, 1, 5, 0)},
            {"new Date dup push 1980 push 0 push 2 push 2 push 3 push 55 call Date.<init>(int, int, int, int, int, "
             "int) println Object",
             "Wed Jan  2 02:03:55 1980"},
            {"push 0x7FFFFFFF dup dup dup dup dup call Date.dateValue println long", "0"},
            {"push -2147483648 dup dup dup dup dup call Date.dateValue println long", "0"},
        },
        {.vm = {.environment = {"TZ=EST5"}}});
}

TEST(Date, AgreesWithTheClock) {
    const std::time_t before = std::time(nullptr);
    const Result result =
        runMain("create Date println Object call System.currentTime println int", {.environment = {"TZ=EST5"}});
    std::tm fields{};
    const char* rest = strptime(result.out.c_str(), "%a %b %d %T %Y", &fields);
    ASSERT_TRUE(rest) << result;
    const auto now = testing::AllOf(testing::Ge(before), testing::Le(std::time(nullptr)));
    EXPECT_THAT(timegm(&fields) + 5 * 3600, now);
    EXPECT_THAT(std::stol(rest), now);
}

}  // namespace
}  // namespace test
