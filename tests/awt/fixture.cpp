// Puts a test's program together with the probe.
#include "fixture.h"

#include <gtest/gtest.h>

namespace test {
namespace {

// Scene.open runs before the body, so a body finds the scene ready. The space after it keeps the
// body's first word apart from the method name.
std::string sceneProgram(const std::string& body, const std::string& classes, const std::string& members = "") {
    return mainClass("call Scene.open " + body, members) + classes;
}

}  // namespace

std::string withTestClasses(const std::string& text) {
    const std::string folder = sourceDir() + "/tests/awt/";
    return text + '\n' + readFile(folder + "Probe.kasm") + readFile(folder + "Recorder.kasm");
}

Strings probeEnvironment() { return {"WISP_DISPLAY=headless", "LIBPATH=" + buildDir() + "/test-lib"}; }

Result runWithProbe(const std::string& text, VmOptions options) {
    // The options are a copy, so adding the probe's settings leaves the caller's own untouched.
    // They go after those the caller gave, such as the tracing ones below.
    for (const std::string& setting : probeEnvironment()) options.environment.push_back(setting);
    return runProgram(withTestClasses(text), options);
}

std::string runInScene(const std::string& body, const std::string& classes, const std::string& members) {
    return outputOf(runWithProbe(sceneProgram(body, classes, members)));
}

std::string traceOfScene(const std::string& body, const std::string& classes) {
    const Strings tracing{"VIXTRACE=1", "VIXTRACE_DESTINATION=stderr"};
    const Result result = runWithProbe(sceneProgram(body, classes), {.environment = tracing});
    // The trace goes to stderr, which leaves stdout to explain a failed run. This check does not
    // stop the function, so a partial trace is still returned.
    EXPECT_EQ(result.status, 0) << result.out;
    return withoutCarriageReturns(result.err);
}

}  // namespace test
