// The assembler's command line.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "assembler.h"

namespace {

// As the other class-file tools do, it ends with 1 after its usage as after any other failure.
int usage() {
    std::fputs("usage: kasm [-d output-directory] [-I library]... file.kasm...\n", stderr);
    return 1;
}

void addSources(std::vector<kasm::Source>& sources, const char* path) {
    for (kasm::Source& source : kasm::readSources(path)) sources.push_back(std::move(source));
}

}  // namespace

int main(int argc, char** argv) try {
    std::string directory = ".";
    std::vector<kasm::Source> sources;
    kasm::Library library;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!argument.starts_with('-')) {
            addSources(sources, argv[i]);
        } else if (argument == "-d" && i + 1 < argc) {
            directory = argv[++i];
        } else if (argument == "-I" && i + 1 < argc) {
            std::ranges::move(kasm::readLibrary(argv[++i]), std::back_inserter(library));
        } else {
            return usage();
        }
    }
    if (sources.empty()) return usage();
    for (const kasm::ClassFile& file : assemble(sources, library)) writeClassFile(directory, file);
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
}
