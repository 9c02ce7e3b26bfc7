// Raising exceptions from natives, also when that is hard, and reporting them.
#include <filesystem>

#include "fixtures.h"

namespace test {
namespace {

TEST(SignalError, LeavesTheRightExceptionPending) {
    // Both a name that cannot be a class and Orphan, whose superclass does not exist, end as
    // UnknownException, with the message kept if there was one. A pending exception survives the
    // making of a string, but a second raise replaces it.
    expectSteps(
        {
            {R"(push "java/lang/IOException" push "why" call Probe.raise)", "IOException: why"},
            {R"(push "*Error* no such class" push "why" call Probe.raise)", "UnknownException: why"},
            {R"(push "Orphan" push null call Probe.raise)", "UnknownException"},
            {"call Probe.raiseThenMakeString pop", "IOException: first"},
            {"call Probe.raiseTwice", "ArithmeticException: second"},
        },
        {.classes = kProbe + R"(class Orphan extends "Gone" {})"});
}

TEST(SignalError, RaisesAtEveryDepthOfAFullStack) {
    // On the way back from the overflow, each frame has a native raise with a message.
    expectSteps({{"call dive get raised get depth isub println int", "0"}}, {.members = R"(
        static int depth, raised
        static void dive() {
            try { call dive } catch StackOverflowException { pop }
            get depth push 1 iadd put depth
            try { push null call Linker.load } catch NullPointerException { pop get raised push 1 iadd put raised }
        })"});
}

TEST(SignalError, RaisesWhileTheHeapFillsToItsLastByte) {
    // One raise goes ahead so that its classes are loaded before the heap is tight. Each later
    // exception is kept in the array, so the heap fills until a raise ends in OutOfMemoryException
    // instead; the handler then empties the array to have room for printing. A native that
    // returned with nothing pending would print "lost".
    const Result result = runProgram(mainClass(R"(
        try { push null call Linker.load } catch NullPointerException { pop }
        push 20000 anewarray Object astore kept
        push 0 istore n
    again:
        try { push null call Linker.load println "lost" }
        catch NullPointerException { load kept swap load n swap aastore iinc n 1 goto again }
        catch OutOfMemoryException { pop for i 0 n { load kept load i push null aastore } println "full" })"),
                                     {.options = {"-ms256k"}});
    EXPECT_EQ(outputOf(result), "full\n");
}

TEST(SignalError, FallsBackWhenTheLibraryLacksTheClass) {
    const ScratchDir dir;
    std::filesystem::copy(classesDir(), dir.path(), std::filesystem::copy_options::recursive);
    // Absent cannot be loaded, and now neither can the class that would stand in for it.
    std::filesystem::remove(dir / "java/lang/UnknownException.class");
    const Result result = runProgram(
        mainClass(R"(line 4 try { push "Absent" push "why" call Probe.raise } catch Exception { println Object })",
                  R"(source "Main.java")") +
            kProbe,
        {.options = {"-classpath", "."}, .directory = dir.path()});
    EXPECT_EQ(outputOf(result),
              "java.lang.NoClassDefFoundException\n[err]\nClass missing for error: Absent at Main.main(Main.java:4)\n");
}

TEST(Backtrace, NamesTheTenInnermostFrames) {
    std::string ten = "java.lang.ArithmeticException|\tat a.B.down(B.java:12)";
    for (int i = 0; i < 9; ++i) ten += "|\tat a.B.down(B.java:11)";
    // Refilling the trace takes it from the place of that call, so down no longer appears. In the
    // last step the two values set by hand belong to no method, and each prints a bare "at".
    expectSteps(
        {
            {"try { push 20 call a/B.down } catch Exception { dup push null put Exception.detailMessage call "
             "Exception.printStackTrace }",
             ten},
            {R"(try { push 20 call a/B.down } catch Exception {
                    dup push "why" put Exception.detailMessage call Exception.fillInStackTrace call Exception.printStackTrace })",
             "java.lang.ArithmeticException why|\tat Main.step1(Main.java)|\tat Main.main(Main.java)"},
            {"new IOException dup push -1 put Exception.pc0 dup push 8 put Exception.pc9 call "
             "Exception.printStackTrace",
             "java.lang.IOException|\tat |\tat "},
        },
        {.members = R"(source "Main.java")", .classes = R"(
            class a/B { source "src/a/B.java"
                static void down(int n) { line 11 load n ifeq bottom load n push 1 isub call down  bottom: line 12 push 1 push 0 idiv pop } })"});
}

TEST(UncaughtException, IsDescribedByItsKind) {
    Result result = runProgram(mainClass(R"(line 3 push null call Linker.load)", R"(source "Main.java")"));
    // The report goes to standard output, and standard error gets only a line end.
    EXPECT_EQ(result.out,
              "Exception in thread \"main\" java.lang.NullPointerException filename\n\tat Main.main(Main.java:3)\n");
    EXPECT_EQ(result.err, "\r\n");
    EXPECT_EQ(runMain("create StringBuffer athrow").out,
              "Exception in thread \"main\" Uncaught exception of type java.lang.StringBuffer\n");
    EXPECT_EQ(runMain("push 3 newarray int athrow").out,
              "Exception in thread \"main\" Uncaught exception of type java.lang.Object\n");
    // ThreadDeath ends the program without a word.
    EXPECT_EQ(outputOf(runMain("create ThreadDeath athrow")), "");
}

}  // namespace
}  // namespace test
