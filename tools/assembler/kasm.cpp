// The assembler's command line.
#include <cstdio>
#include <string_view>

#include "assembler.h"

namespace {

int usage() {
    std::fputs("usage: kasm [-d output-directory] [-I library]... file.kasm...\n", stderr);
    return 2;
}

void addSources(std::vector<kasm::Source>& sources, const char* path) {
    for (kasm::Source& source : kasm::readSources(path)) sources.push_back(std::move(source));
}

}  // namespace

int main(int argc, char** argv) try {
    std::string directory = ".";
    std::vector<kasm::Source> sources, library;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!argument.starts_with('-')) {
            addSources(sources, argv[i]);
        } else if (argument == "-d" && i + 1 < argc) {
            directory = argv[++i];
        } else if (argument == "-I" && i + 1 < argc) {
            addSources(library, argv[++i]);
        } else {
            return usage();
        }
    }
    if (sources.empty()) return usage();
    for (const kasm::ClassFile& file : assemble(sources, declare(library))) writeClassFile(directory, file);
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
}
