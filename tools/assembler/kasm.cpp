// The assembler's command line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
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

// A library is text, class files, or a directory of either.
void addLibrary(std::vector<kasm::Source>& sources, kasm::Library& classes, const char* path) {
    const bool directory = std::filesystem::is_directory(path);
    const bool classFile = std::string_view(path).ends_with(".class");
    if (directory || !classFile) addSources(sources, path);
    if (directory || classFile) std::ranges::move(kasm::readClassFiles(path), std::back_inserter(classes));
}

}  // namespace

int main(int argc, char** argv) try {
    std::string directory = ".";
    std::vector<kasm::Source> sources, librarySources;
    kasm::Library libraryClasses;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!argument.starts_with('-')) {
            addSources(sources, argv[i]);
        } else if (argument == "-d" && i + 1 < argc) {
            directory = argv[++i];
        } else if (argument == "-I" && i + 1 < argc) {
            addLibrary(librarySources, libraryClasses, argv[++i]);
        } else {
            return usage();
        }
    }
    if (sources.empty()) return usage();
    kasm::Library library = declare(librarySources);
    std::ranges::move(libraryClasses, std::back_inserter(library));
    for (const kasm::ClassFile& file : assemble(sources, library)) writeClassFile(directory, file);
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
}
