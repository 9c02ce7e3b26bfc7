// The conversions between strings and C text, seen from a native library.
#include "fixtures.h"

namespace test {
namespace {

TEST(StringHelpers, PadCutAndNarrow) {
    expectSteps(
        {
            {R"(push "abc" push 5 call Probe.make push "abc\0\0" call String.equals println boolean)", "true"},
            {R"(push "abc" push 2 call Probe.make println String)", "ab"},
            {"push null push 7 call Probe.make call String.length println int", "0"},
            {R"(push "hello" push 4 call Probe.cut println String  push "hello" push 6 call Probe.cut println String)",
             "hel|hello"},
            {R"(push "hello" push 0 call Probe.cut println String)", "untouched"},
            {R"(push "a\u263A\u00E9" call Probe.copy push "a:\u00E9" call String.equals println boolean)", "true"},
            {"push null call Probe.copy call String.length println int", "0"},
        },
        {.classes = kProbe});
}

TEST(StringHelpers, NeverLeaveTheCharacterArray) {
    auto forged = [](const std::string& change, const std::string& expected) {
        return Step{R"(push "abcdef" call Probe.copy dup )" + change + R"( call Probe.copy print String println ".")",
                    expected};
    };
    expectSteps(
        {
            forged("dup push 2 put String.offset push 3 put String.count", "cde."),
            forged("push 1 put String.offset", "."),
            forged("push -1 put String.offset", "."),
            forged("push -1 put String.count", "."),
            forged("push 0x7FFFFFFF put String.offset", "."),
            forged("push null put String.value", "."),
            forged("push 6 newarray byte put String.value", "."),
            forged("pop pop push 1 newarray int", "."),
        },
        {.classes = kProbe});
}

}  // namespace
}  // namespace test
