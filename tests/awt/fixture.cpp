// Puts a test's program together with the probe.
#include "fixture.h"

#include <gtest/gtest.h>

namespace test {
namespace {

std::string sceneProgram(const std::string& body, const std::string& classes, const std::string& members = "") {
    return mainClass("call Scene.open " + body, members) + classes;
}

}  // namespace

Result runWithProbe(const std::string& text, VmOptions options) {
    static const std::string probe = readFile(sourceDir() + "/tests/awt/Probe.kasm");
    options.environment.push_back("WISP_DISPLAY=headless");
    options.environment.push_back("LIBPATH=" + buildDir() + "/test-lib");
    return runProgram(text + '\n' + probe, options);
}

std::string runInScene(const std::string& body, const std::string& classes, const std::string& members) {
    return outputOf(runWithProbe(sceneProgram(body, classes, members)));
}

std::string traceOfScene(const std::string& body, const std::string& classes) {
    const Strings tracing{"VIXTRACE=1", "VIXTRACE_DESTINATION=stderr"};
    const Result result = runWithProbe(sceneProgram(body, classes), {.environment = tracing});
    EXPECT_EQ(result.status, 0) << result.out;
    return withoutCarriageReturns(result.err);
}

}  // namespace test
