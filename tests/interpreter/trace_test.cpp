// The instruction trace.
#include <gmock/gmock.h>

#include <regex>

#include "support/programs.h"

namespace {

// The lines from the entry into Main.traced to its end, without the prefix, with addresses and pool indexes masked.
std::string traceOf(const std::string& main, const test::Strings& options) {
    const test::Result result = test::runProgram(R"(
        interface Task { void work() }
        public class Main implements Task {
            source "Main.java"
            int count
            double ratio
            static long total
            static String name
            <init>() { line 1 }
            public void work() { line 2 }
            static float half() { line 3 push 0.5f freturn }
            static void traced() {
                line 10
                nop iconst_2 bipush -3 iadd istore_0 iinc 0 5 iload 0 i2l lneg lstore 1 lload_1 put total
                ldc1 100000 ineg sipush 300 swap pop2 ldc2w 2.5 dup2 dmul d2f call half fcmpl ifgt next
            next:
                iload_0 iconst_1 if_icmplt next
                iload_0 tableswitch { 4: table default: table }
            table:
                iconst_0 lookupswitch { 9: lookup default: lookup }
            lookup:
                jsr sub goto on
            sub: astore_3 ret 3
            on:
                iconst_2 newarray float astore 3 aload_3 iconst_1 fconst_1 fastore aload 3 iconst_1 faload pop
                iconst_1 anewarray Main arraylength pop
                new Main dup bipush 26 put count dup get ratio pop2 checkcast Main dup instanceof Task pop
                call Task.work
                push "Main" newfromname pop push null put name
                line 20 try { push "thrown" athrow } catch any { line 21 pop }
            }
            public static void main(String[] args) { push "Main" pop push "thrown" pop )" +
                                                     main + R"( }
        })",
                                                 {.options = options});
    // A program that failed could still have printed part of a trace, so its status is checked
    // first.
    EXPECT_EQ(result.status, 0) << result.err;

    const size_t begin = result.out.find("Entering Main.traced"), end = result.out.find("Leaving Main.traced");
    // If traced left no lines, the whole output is returned unmasked. The test that switches the
    // trace off again relies on this.
    if (begin == std::string::npos || end == std::string::npos) return result.out;
    // The cut runs to the end of the line that holds the leaving message, its line break included.
    std::istringstream lines(result.out.substr(begin, result.out.find('\n', end) + 1 - begin));
    // The prefix is two hexadecimal numbers and a tab; lines such as "Entering" lack it and stay
    // as they are. Only runs of seven or more digits count as addresses, so 0x186a0 and -100000
    // survive, while the bits of a float or a double are masked. An index needs a blank after it,
    // which keeps the field slot in "(#0)".
    const std::regex prefix("^ *[0-9A-F]+ +[0-9A-F]+\t"), address("(0x)?[0-9a-fA-F]{7,}"), index("#[0-9]+ ");
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        // The prefix has to go first: once its long numbers were masked as addresses, the pattern
        // would no longer match it.
        line = std::regex_replace(std::regex_replace(line, prefix, "  "), address, "*");
        text += std::regex_replace(line, index, "#* ") + "\n";
    }
    return text;
}

// The values can be followed by hand: 2 + -3 = -1, plus 5 is 4, and 2.5 * 2.5 = 6.25 is greater
// than 0.5, so ifgt is taken. An instruction shown twice, such as putstatic, appears first as
// written and then in the quick form that replaces it. The quick putfield prints 26 in
// hexadecimal, 1A. The nameless frame around the constructor belongs to newfromname; its "Entering
// " and "Leaving " lines end in a blank that must be kept.
const std::string kExpected = R"trace(Entering Main.traced(Main.java:10)
  nop
  iconst_2
  bipush -3
  iadd => -1
  istore_0 -1 => r0
  iinc r0+5 => 4
  iload r0 => 4
  i2l => 4
  lneg => -4
  lstore -4 => r1
  lload_1 => -4
  putstatic Main.total
  putstatic2_quick Main.total <= -4
  ldc1 #* => 0x186a0
  ineg => -100000
  sipush 300
  pop2
  ldc2 #* => long=* double=2.5
  dup2
  dmul => 6.25
  d2f => 6.25
  invokestatic Main.half()F
  invokestatic_quick Main.half()F (0)
Entering Main.half(Main.java:3)
  ldc1 #* => *
  freturn 0.5
Leaving Main.half(Main.java:3)
  fcmpl => 1
  ifgt goto * (taken)
  iload_0 => 4
  iconst_1
  if_icmplt goto * (not taken)
  iload_0 => 4
  tableswitch 4 [4-4]
  iconst_0
  lookupswitch 0
  jsr *
  astore_3 * => r3
  ret 3 (*)
  goto *
  iconst_2
  newarray 2 8 => float[][2]
  astore float[][2] => r3
  aload_3 => float[][2]
  iconst_1
  fconst_1
  iastore ?[1] <= *
  aload r3 => float[][2]
  iconst_1
  faload ?[1] => 1
  pop
  iconst_1
  anewarray_quick Main[1] => Main[1]
  arraylength Main[1] => 1
  pop
  new Main => Main@*/*
  dup
  bipush 26
  putfield Main.count
  putfield_quick Main.(#0) <= 1A
  dup
  getfield Main.ratio
  getfield2_quick Main.(#1) <= long=0 double=0
  pop2
  checkcast Main
  dup
  instanceof Task => 1
  pop
  invokeinterface work()V
  invokeinterface_quick Main.work()V (1)
Entering Main.work(Main.java:2)
  return
Leaving Main.work(Main.java:2)
  ldc1 #* => *
  newfromname Main => Main@*/*
Entering 
  invokenonvirtual_quick Main.<init>()V (1)
Entering Main.<init>(Main.java:1)
  return
Leaving Main.<init>(Main.java:1)
  return
Leaving 
  pop
  aconst_null
  putstatic Main.name
  putstatic_quick Main.name <= NULL
  ldc1 #* => *
  athrow => java.lang.String@*/*
Catch at Main.traced(Main.java:21)
  pop
  return
Leaving Main.traced(Main.java:21)
)trace";

// The option traces the run from its start, but traceOf cuts out the part that belongs to traced.
TEST(Trace, ShowsEachInstructionInItsFormat) { EXPECT_EQ(traceOf("call traced", {"-t"}), kExpected); }

// Turning the trace on from Java must give the same text as the option. In the second program it
// is off again before traced is called, so the last line left is the call that turned it off,
// which was itself still traced.
TEST(Trace, IsSwitchedByTheRunningProgram) {
    EXPECT_EQ(traceOf("push true call System.traceInstructions call traced", {}), kExpected);
    EXPECT_THAT(
        traceOf("push true call System.traceInstructions push false call System.traceInstructions call traced", {}),
        testing::EndsWith("java/lang/System.traceInstructions(Z)V (1)\n"));
}

}  // namespace
