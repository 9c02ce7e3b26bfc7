// Runs a table of steps and compares the output of each.
#include "support/steps.h"

#include <gtest/gtest.h>

#include <sstream>

namespace test {
namespace {

// Turns a table of steps into one program, runs it once and checks each step's output against its
// own expectation. Each step becomes a static method stepN, and main calls them in order and
// prints this marker line after each, even when the step threw, so that compare can cut the one
// output stream back into steps. A step must not print this line itself.
constexpr std::string_view kEndOfStep = "-- end of step --";

std::string callsOf(const std::vector<Step>& steps) {
    std::string text;
    for (size_t i = 0; i < steps.size(); ++i) {
        text += "try { call step" + std::to_string(i) + " } catch Exception { call report }\n";
        text += pushText(kEndOfStep) + " println String\n";
    }
    return text;
}

std::string methodsOf(const std::vector<Step>& steps) {
    std::string text = R"(static void report(Exception e) { print "!" load e println Object })";
    for (size_t i = 0; i < steps.size(); ++i) {
        // The line break before the brace lets a step end in a line comment without swallowing the
        // end of its method.
        text += "\nstatic void step" + std::to_string(i) + "() { " + steps[i].code + "\n}\n";
    }
    return text;
}

std::string nextOutput(std::istream& lines) {
    std::string output;
    const char* separator = "";
    for (std::string line; std::getline(lines, line) && line != kEndOfStep; separator = "|") {
        // sizeof counts the terminating null, so it gives 11: ten characters for the package and
        // one for the mark. "!java.lang.IOException: x" becomes "IOException: x", while "!Other"
        // becomes "Other".
        if (line.starts_with('!')) line.erase(0, line.starts_with("!java.lang.") ? sizeof "java.lang." : 1);
        output += separator + line;
    }
    return output;
}

void compare(const std::vector<Step>& steps, const Result& result) {
    ASSERT_TRUE(result.status == 0 && result.err.empty()) << result;
    std::istringstream lines(withoutCarriageReturns(result.out));
    for (const Step& step : steps) {
        // Without this check, a program that ended early would let a later step that expects no
        // output pass.
        ASSERT_NE(lines.peek(), EOF) << "never ran: " << step.code;
        EXPECT_EQ(nextOutput(lines), step.expected) << step.code;
    }
}

}  // namespace

void expectSteps(const std::vector<Step>& steps, const StepContext& context) {
    compare(steps,
            runProgram(mainClass(callsOf(steps), methodsOf(steps) + context.members) + context.classes, context.vm));
}

void expectLoadedSteps(const std::vector<Step>& steps, const StepContext& context) {
    const std::string loaded = "public class Loaded { public <init>() { load this call Object.<init>\n" +
                               callsOf(steps) + "}\n" + methodsOf(steps) + context.members + "\n}\n";
    compare(steps, runLoaded(loaded + context.classes, context.trusted, context.vm));
}

std::string pushText(std::string_view text) {
    std::string code = " push \"";
    for (char c : text) {
        if (c == '\\' || c == '"' || c == '\0') code += '\\';
        code += c ? c : '0';
    }
    return code + "\" ";
}

}  // namespace test
