// Runs a bytecode program that uses the toolkit, without a display. It may use the classes of Probe.kasm and
// Recorder.kasm.
#pragma once

#include "support/programs.h"

namespace test {

std::string withTestClasses(const std::string& text);
Strings probeEnvironment();

Result runWithProbe(const std::string& text, VmOptions options = {});

// The output of a main method that has this body and finds the Scene open. `classes` may declare further classes, and
// `members` further members of Main.
std::string runInScene(const std::string& body, const std::string& classes = "", const std::string& members = "");

// The trace of such a run, with all groups enabled.
std::string traceOfScene(const std::string& body, const std::string& classes = "");

}  // namespace test
