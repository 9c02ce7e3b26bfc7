// The command line, the main method, and what the exit status says.
#include <gmock/gmock.h>

#include <csignal>

#include "support/programs.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Starts the virtual machine as a separate process and judges it from outside, by its exit status
// and by what it writes to its two streams. The tests follow a run from the command line through
// the search for the main class, the making of its arguments and the first class initialisation to
// the end of the process. Several fix the exact wording of messages, so a change to a text in the
// virtual machine has to be made here as well.
const std::string kUsage = "Usage: vmrun [-options] filename\n\nwhere options include:\n";

TEST(Startup, OptionsThatEndTheRun) {
    struct Case {
        test::Strings words;
        int status;
        // The text expected before the usage, or "*" for the case in which other output comes
        // first and the error stream is searched instead.
        std::string complaint;
    };
    // The class name follows the bad option, so the run ends because of the option and not because
    // a class is lacking.
    const auto illegal = [](const std::string& word) { return Case{{word, "Main"}, 1, word + ": illegal argument\n"}; };
    // The last two sizes lie just past a limit: 2048m is 2^31, and 4294971392 is 2^32 + 4096,
    // which would pass for 4096 if it were cut to 32 bits.
    for (Case c : {Case{{}, 1, ""},
                   {{"-v"}, 1, "*"},
                   {{"-h"}, 0, ""},
                   {{"-help"}, 0, ""},
                   {{"-?x"}, 0, ""},
                   {{"-classpath"}, 1, "-classpath requires class path specification\n"},
                   illegal("-l3"),
                   illegal("-ss1000"),
                   illegal("-msx"),
                   illegal("-ms2048m"),
                   illegal("-ms4294971392")}) {
        c.words.insert(c.words.begin(), test::programPath("vmrun"));
        const test::Result result = test::run({c.words});
        EXPECT_EQ(result.status, c.status) << result;
        // With -v the loading of classes is logged ahead of the usage, so the text cannot be
        // expected at the start.
        if (c.complaint == "*") {
            EXPECT_THAT(result.err, HasSubstr("[Resolving java/lang/Thread]\n"));
            EXPECT_THAT(result.err, HasSubstr(kUsage));
        } else {
            EXPECT_THAT(result.err, StartsWith(c.complaint + kUsage));
        }
    }
}

TEST(Startup, AProgramThatCannotRunFails) {
    // A missing superclass gives the same message as a missing class. A main without the String
    // array counts as not defined, whereas one with the right parameters but a wrong result or
    // wrong modifiers gets a complaint of its own.
    const std::pair<std::string, std::string> cases[] = {
        {"class a/Other {}", "Can't find class 'a.Main', or something it needs\n"},
        {"class a/Main extends a/Gone {}", "Can't find class 'a.Main', or something it needs\n"},
        {"class a/Main { public static void main() {} }", "In class a.Main: void main(String argv[]) is not defined\n"},
        {"class a/Main { public static int main(String[]) { push 0 ireturn } }",
         "In class a.Main: main must return void\n"},
        {"class a/Main { public void main(String[]) {} }", "In class a.Main: main must be public and static\n"},
    };
    for (const auto& [text, complaint] : cases) {
        // The class is named with a slash here, but the messages show it with a dot.
        const test::Result result = test::runProgram(text, {.className = "a/Main"});
        EXPECT_EQ(result.status, 1) << text;
        EXPECT_THAT(result.err, testing::EndsWith(complaint));
    }
}

// Thread is needed to set up the main thread, so the failure comes before the program's own class
// matters.
TEST(Startup, AClassLibraryWithoutThreadFails) {
    const test::Result result = test::runMain("", {.options = {"-classpath", "nowhere"}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Unable to initialize ExecEnv thread: 'cannot find class java/lang/Thread'\n");
}

TEST(Startup, AnUncaughtExceptionFailsButThreadDeathDoesNot) {
    const test::Result result = test::runProgram(R"(public class Main {
        source "src/Main.java"
        static void divide() { line 3 push 1 push 0 idiv pop }
        public static void main(String[] args) { line 8 nop line 9 call divide }
    })")
                                    .plain();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "Exception in thread \"main\" java.lang.ArithmeticException / by zero\n"
              "\tat Main.divide(Main.java:3)\n\tat Main.main(Main.java:9)\n");
    EXPECT_EQ(test::outputOf(test::runMain("create ThreadDeath athrow")), "");
}

TEST(Startup, ArgumentsThatDoNotFitTheHeapAreAnUncaughtException) {
    // Twice the heap in characters: in long texts, and in short ones, whose last few leave room for an exception.
    for (const auto& [count, length] : {std::pair{1000, 1000}, {12000, 40}}) {
        const test::Strings arguments(count, std::string(length, 'x'));
        const test::Result result =
            test::runMain(R"(println "ran")", {.options = {"-ms1m"}, .arguments = arguments}).plain();
        EXPECT_EQ(result.status, 1) << length;
        // The whole output is compared, so the missing "ran" proves that main was not entered.
        EXPECT_EQ(result.out, "Exception in thread \"main\" java.lang.OutOfMemoryException\n") << length;
        EXPECT_EQ(result.err, "\n") << length;
    }
}

// Near the size at which the arguments fit, the heap runs out while they are made, or just after, while the first
// classes that the program uses are initialized. Either way the program fails once, and says so once.
TEST(Startup, ArgumentsThatNearlyFitTheHeapFailOnce) {
    // The numbers 1 to 3000 make many short strings, whose total size lies close to the heap sizes
    // tried below.
    test::Strings arguments;
    for (int i = 1; i <= 3000; ++i) arguments.push_back(std::to_string(i));
    int failed = 0;
    // From 241000 to 243000 in steps of 125 there are 17 sizes. A change in what startup allocates
    // can move the boundary out of this range, and then one of the two checks on failed no longer
    // holds.
    for (int heap = 241000; heap <= 243000; heap += 125) {
        const test::Result result = test::runMain("load args arraylength println int",
                                                  {.options = {"-ms" + std::to_string(heap)}, .arguments = arguments})
                                        .plain();
        if (result.status == 0) {
            EXPECT_EQ(result.out, "3000\n") << heap;
            continue;
        }
        ++failed;
        EXPECT_EQ(result.status, 1) << heap;
        EXPECT_EQ(result.out, "Exception in thread \"main\" java.lang.OutOfMemoryException\n") << heap;
    }
    // The sizes reach from a heap that the arguments overfill to one in which the program runs.
    EXPECT_GT(failed, 0);
    // At least one of the 17 sizes must succeed, or the range would not reach a working heap.
    EXPECT_LT(failed, 17);
}

// After the class name, -t is an ordinary argument and starts no trace; the empty word and the one
// with a blank arrive unchanged. The stack size 1001 is accepted, while 1000 is refused above. The
// 8 is the total memory in whole millions of bytes, somewhat less than the 10m asked for.
TEST(Startup, WordsAfterTheClassAreTheProgramsAndOptionsTakeEffect) {
    const test::Result result =
        test::runMain(R"(
        load args arraylength istore n for i 0 n { load args load i aaload println String }
        call System.totalMemory push 1000000 idiv println int
        call Thread.activeCount println int
    )",
                      {.options = {"-ms10m", "-ss1001", "-noasyncgc", "-cs"}, .arguments = {"-t", "", "x y"}})
            .plain();
    EXPECT_EQ(result.out, "-t\n\nx y\n8\n3\n");
    EXPECT_THAT(test::runMain("", {.options = {"-diag"}}).out, StartsWith("DIAG: Arguments processed\n"));
}

// A bare name without "=" stands for a variable that is not set. The default class path is built
// from the default HOME, so both expectations use the same tree.
TEST(Startup, MissingVariablesGetDefaults) {
    std::string tree = "C:" + test::buildDir();
    std::ranges::replace(tree, '/', '\\');
    EXPECT_EQ(test::outputOf(test::runMain(R"(
        push "TMP" call System.getenv println String
        push "HOME" call System.getenv println String
        push "CLASSPATH" call System.getenv println String
    )",
                                           {.environment = {"TMP", "HOME", "CLASSPATH"}})),
              "c:\\tmp\n" + tree + "\n.;" + tree + "\\bin\\..\\classes\n");
}

// B is initialised at its first use, which is why "main " comes first. The second read of x runs
// no initialiser again, and 21 + 21 gives 42.
TEST(Startup, StaticInitialisersRunOnceAndSuperclassFirst) {
    EXPECT_EQ(test::outputOf(test::runProgram(test::mainClass("print \"main \" get B.x get B.x iadd println int") + R"(
        class A { static { print "A " } }
        class B extends A { static int x static { print "B " push 21 put x } }
    )")),
              "main A B 42\n");
}

TEST(Startup, BreakIsReportedAndPressEnterWaits) {
    // Declared before the child, so the directory outlives the process that uses it.
    const test::ScratchDir scratch;
    test::Child child(test::vmCommand(test::mainClass(""), {.options = {"-pressEnter"}, .directory = scratch.path()}));
    // The prompt shows that the virtual machine is up and will stay until Enter comes. A signal
    // sent before this could arrive before the machine is ready to report it.
    ASSERT_TRUE(child.waitForError("\n>> press Enter to continue . . . "));
    child.signal(SIGQUIT);
    ASSERT_TRUE(child.waitForOutput("+++ Java interrupted by Break +++\n"));
    child.write("\n");
    EXPECT_EQ(child.wait().status, 0);
}

// The four daemons make strings without end while main returns at once, so the process must finish
// with threads in the middle of their work. The moment differs from run to run, hence the ten
// repetitions.
TEST(Startup, TheProcessEndsCleanlyUnderRunningDaemons) {
    const std::string text =
        test::mainClass("for i 0 4 { create Busy dup push true put Thread.daemon call Thread.start }") +
        R"(class Busy extends Thread { public void run() { again: push 5 call String.int2String pop goto again } })";
    for (int run = 0; run < 10; ++run) EXPECT_EQ(test::outputOf(test::runProgram(text)), "");
}

}  // namespace
