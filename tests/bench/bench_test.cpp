// The benchmarks still run. Their speed is bench/run's concern.
#include <gmock/gmock.h>

#include "support/programs.h"

namespace {

// Files that they write go to a scratch folder.
test::Result runBenchmark(const std::string& name) {
    // The folder is a local object, destroyed only after the return expression has been evaluated,
    // so TMP names a live folder for the whole run.
    const test::ScratchDir scratch;
    return test::run({.arguments = {test::programPath("vmrun"), name, "quick"},
                      .environment = {"CLASSPATH=" + test::buildDir() + "/bench/classes", "WISP_DISPLAY=headless",
                                      "TMP=" + scratch.path()}});
}

TEST(Benchmarks, GiveTheAnswersOfTheirLuaTwins) {
    const std::pair<std::string, std::string> answers[] = {{"Calls", "9227465"},
                                                           {"Floats", "189414"},
                                                           {"Sieve", "2877600"},
                                                           {"Trees", "4126767"},
                                                           {"Virtuals", "20000000"}};
    // The whole output has to be the answer and one newline, so a stray line beside it fails here
    // too.
    for (const auto& [name, answer] : answers) EXPECT_EQ(test::outputOf(runBenchmark(name)), answer + "\n") << name;
}

TEST(Benchmarks, PrintTheirFigures) {
    for (const char* name : {"Monitors", "Parallel", "Collections", "Requests", "Descriptors", "Controls"}) {
        // These have no fixed answer to compare with, so an exit status of 0 and one digit
        // somewhere in the output are enough.
        const test::Result result = runBenchmark(name);
        EXPECT_EQ(result.status, 0) << result;
        EXPECT_THAT(result.out, testing::ContainsRegex("[0-9]")) << name;
    }
}

}  // namespace
