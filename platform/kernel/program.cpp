// The program's path and its command line, as Koda keeps them in the process's environment block.
#include <climits>
#include <string>
#include <vector>

#include "host.h"
#include "koda/paths.h"
#include "koda/process.h"

namespace koda {
namespace {

// The host's loader hands the program's arguments to every library's initialisers.
std::vector<std::string>* initialWords;

[[gnu::constructor]] void rememberWords(int count, char** words) {
    initialWords = new std::vector<std::string>(words, words + count);
}

struct EnvironmentBlock {
    EnvironmentBlock() {
        char file[PATH_MAX];
        ssize_t length = readlink("/proc/self/exe", file, sizeof file);
        const std::string name = initialWords->empty() ? "" : initialWords->front();
        text = length > 0 ? fromHostPath({file, size_t(length)}) : fullPath(name).value_or(name);
        text += '\0';
        commandLine = text.size();
        text += name + '\0';
        for (size_t i = 1; i < initialWords->size(); ++i) text.append(i > 1 ? " " : "").append((*initialWords)[i]);
    }

    std::string text;  // the program's path, then the command line
    size_t commandLine;
};

}  // namespace

const char* programPath() { return theOnly<EnvironmentBlock>().text.c_str(); }

const char* commandLine() { return programPath() + theOnly<EnvironmentBlock>().commandLine; }

}  // namespace koda
