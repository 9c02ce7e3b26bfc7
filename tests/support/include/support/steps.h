// Tables of small steps that run one after the other in one program, each with the output that it should give.
#pragma once

#include <string>
#include <vector>

#include "support/programs.h"

namespace test {

// `expected` has '|' between the lines. An exception that the step does not catch is its last line: the class's name
// without "java.lang.", then ": " and the message if there is one.
struct Step {
    std::string code;
    std::string expected;
};

struct StepContext {
    std::string members{};  // of the class that holds the steps: Main, or Loaded
    std::string classes{};  // beside that class
    std::string trusted{};  // on the class path, when the steps come from a loader
    VmOptions vm{};
};

void expectSteps(const std::vector<Step>& steps, const StepContext& context = {});
// The same, from a class that a class loader defines.
void expectLoadedSteps(const std::vector<Step>& steps, const StepContext& context = {});

// The instruction that pushes this text.
std::string pushText(std::string_view text);

}  // namespace test
