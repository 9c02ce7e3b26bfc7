// Assembles a test's text against the class library and runs it in vmrun. A fault in the text throws.
// A test program that runs classes says `NEEDS vmrun vmcore java_classes`.
#pragma once

#include "assembler.h"
#include "support/files.h"
#include "support/process.h"

namespace test {

std::vector<kasm::ClassFile> assemble(const std::string& text);
std::vector<uint8_t> assembleClass(const std::string& text);  // the bytes of the first class
void assembleInto(const std::string& directory, const std::string& text);

// The text of a class Main with these members and a main(String[] args) with this body.
std::string mainClass(const std::string& body, const std::string& members = "");

struct VmOptions {
    Strings options{};    // before the class name
    Strings arguments{};  // after it
    Strings environment{};
    std::string input{};
    std::string directory{};  // where the classes go and the program runs; a scratch directory when empty
    std::string className = "Main";
    std::chrono::milliseconds timeout = kTimeout;
};

// Assembles the text into options.directory and returns the command that runs it there, for a Child.
Command vmCommand(const std::string& text, const VmOptions& options);

Result runProgram(const std::string& text, const VmOptions& options = {});

inline Result runMain(const std::string& body, const VmOptions& options = {}) {
    return runProgram(mainClass(body), options);
}

// The text of a class loader, `Loader`, that defines the class a.B from the file loaded/a/B.class and leaves all
// others to the class path. `Loader.find(String)` gives the resolved class.
extern const char kLoaderText[];

// Puts the classes of the text where only that loader finds them, and makes an instance of their class Loaded: its
// constructor is the program. `trusted` holds further classes for the class path.
Result runLoaded(const std::string& text, const std::string& trusted = "", const VmOptions& options = {});

// The standard output without carriage returns. A failure status or any standard error is appended, so that one
// comparison checks all three.
std::string outputOf(const Result& result);

}  // namespace test
