// From a test's assembly text to a finished run of vmrun.
#include "support/programs.h"

namespace test {

std::vector<kasm::ClassFile> assemble(const std::string& text) {
    static const kasm::Library library = kasm::declare(kasm::readSources(sourceDir() + "/platform/classes"));
    return kasm::assemble({{"test.kasm", text}}, library);
}

std::vector<uint8_t> assembleClass(const std::string& text) { return assemble(text).at(0).bytes; }

void assembleInto(const std::string& directory, const std::string& text) {
    for (const kasm::ClassFile& file : assemble(text)) kasm::writeClassFile(directory, file);
}

std::string mainClass(const std::string& body, const std::string& members) {
    return "public class Main { public static void main(String[] args) { " + body + "\n}\n" + members + "\n}\n";
}

Command vmCommand(const std::string& text, const VmOptions& options) {
    assembleInto(options.directory, text);
    Strings arguments{programPath("vmrun")};
    arguments.insert(arguments.end(), options.options.begin(), options.options.end());
    arguments.push_back(options.className);
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    return {arguments, options.environment, options.input, options.directory, options.timeout};
}

Result runProgram(const std::string& text, const VmOptions& options) {
    const ScratchDir scratch;
    VmOptions placed = options;
    if (placed.directory.empty()) placed.directory = scratch.path();
    return run(vmCommand(text, placed));
}

std::string outputOf(const Result& result) {
    std::string text = result.out;
    if (result.status != 0) text += "[status " + std::to_string(result.status) + "]\n";
    if (!result.err.empty()) text += "[err]\n" + result.err;
    return withoutCarriageReturns(text);
}

}  // namespace test
