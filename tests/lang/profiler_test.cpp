// The call profiler and its file.
#include <algorithm>
#include <filesystem>

#include "fixtures.h"

namespace test {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::StartsWith;

const std::string kWork = "static void leaf() {}  static void work(int n) { for i 0 n { call leaf } }";

class Profiler : public testing::Test {
  protected:
    Result run(const std::string& text, const Strings& options = {"-prof"}) {
        return runProgram(text, {.options = options, .directory = dir.path()});
    }
    std::string profile() const { return dir.read("java.prof"); }

    const ScratchDir dir;
};

TEST_F(Profiler, WritesCallsAndTheHeapAtTheEnd) {
    const Result result =
        run(mainClass(R"(push 3 call work  push 4 call work  push 1.0 call Math.sqrt pop2  call System.gc
                                           push 30 call Thread.sleep  create Kept put kept)",
                      kWork + "static Kept kept") +
            "class Kept { long a }");
    EXPECT_EQ(outputOf(result), "");
    const std::string main = "Main.main([Ljava/lang/String;)V ";
    EXPECT_THAT(profile(), StartsWith("# count callee caller time\n"));
    for (const std::string& line : Strings{
             "\n7 Main.leaf()V Main.work(I)V ", "\n2 Main.work(I)V " + main, "\n1 " + main + "?.? ",
             "\n1 java/lang/Math.sqrt(D)D " + main, "\n1 java/lang/System.gc()V " + main,
             "\n# handles-used, handles-free heap-used heap-free\n",
             "\nLKept; 2 16\n",  // with the prototype
         }) {
        EXPECT_THAT(profile(), HasSubstr(line));
    }
    EXPECT_THAT(profile(), ContainsRegex("\n1 Main.main[^ ]* [0-9]+\n"));  // the call of System.gc itself
    EXPECT_THAT(profile(), ContainsRegex("\n1 java/lang/Thread.sleep[^ ]* [^ ]* [0-9]{2,}\n"));
}

TEST_F(Profiler, CountsEveryCallOfSeveralThreadsAndSurvivesExit) {
    const Result result = run(mainClass(R"(
        push 4 anewarray Thread astore all
        for i 0 4 { load all load i create Worker dup call Thread.start aastore }
        for i 0 4 { load all load i aaload call Thread.join }
        create Spinner call Thread.start
        push 7 call System.exit)",
                                        kWork) +
                              R"(
        class Worker extends Thread { public void run() { push 20000 call Main.work } }
        class Spinner extends Thread { public void run() { again: create Object pop goto again } })");
    EXPECT_EQ(outputOf(result), "[status 7]\n");
    EXPECT_THAT(profile(), HasSubstr("\n80000 Main.leaf()V Main.work(I)V "));
    EXPECT_THAT(profile(), HasSubstr("\n# type count bytes\n"));
}

TEST_F(Profiler, IsSwitchedAndDumpedByTheProgram) {
    const std::string keep = newFile("java.prof") + newFile("never.prof") + "call File.renameTo pop";
    const Result result = run(mainClass("push 1 call work call System.dumpProfile" + keep + R"(
        push true call System.profile  push 10 call work
        push true call System.profile  push 5 call work
        push false call System.profile  push 100 call work
        push null call System.dumpMon)",
                                        kWork),
                              {});
    EXPECT_EQ(outputOf(result), "");
    EXPECT_THAT(dir.read("never.prof"), StartsWith("# count callee caller time\n# handles-used"));
    EXPECT_THAT(profile(), HasSubstr("\n5 Main.leaf()V Main.work(I)V "));
}

TEST_F(Profiler, SaysWhenItCannotWrite) {
    std::filesystem::create_directory(dir / "java.prof");
    EXPECT_EQ(outputOf(run(mainClass(""))), "[err]\nCan't write to java.prof\n");
}

TEST_F(Profiler, EndsTheProcessWhenItsTableOverflows) {
    // 101 callers of 101 callees, in two threads.
    std::string callees, callers, callEachCallee, callEachCaller;
    for (int i = 0; i <= 100; ++i) {
        callees += " static void f" + std::to_string(i) + "() {}";
        callEachCallee += " call Callees.f" + std::to_string(i);
    }
    for (int i = 0; i <= 100; ++i) {
        callers += " static void g" + std::to_string(i) + "() {" + callEachCallee + " }";
        callEachCaller += " call g" + std::to_string(i);
    }
    const Result result =
        run(mainClass("create Callers dup call Thread.start call Callers.run") + "class Callees {" + callees + "}" +
            "class Callers extends Thread { public void run() {" + callEachCaller + " }" + callers + "}");
    EXPECT_EQ(outputOf(result), "[status 1]\n[err]\nprofile table overflow");
    const std::string calls = profile().substr(0, profile().find("# handles-used"));
    EXPECT_EQ(std::ranges::count(calls, '\n'), 1 + 10000);
    EXPECT_NE(calls, profile());
}

}  // namespace
}  // namespace test
