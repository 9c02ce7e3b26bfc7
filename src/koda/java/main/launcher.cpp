// Binding the virtual machine's library.
#include "launcher.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Loads the virtual machine's library and looks up its entry, and hands out zeroed memory that
// lasts until the process ends. A failure in either is reported on standard error and ends the
// process with kCannotStart, so callers need not test for null.
[[noreturn]] void exitOutOfMemory() {
    std::fputs("Out of memory for Java", stderr);
    std::exit(kCannotStart);
}

}  // namespace

VmMain* bindVmMain() {
    char failedModule[128];
    void* library = nullptr;
    std::string file;
    if (koda::Status status = koda::openModuleFile(kVmModule, library, file, failedModule)) {
        std::fprintf(stderr, "Unable to load DLL '%s' [rc=%d]\n", kVmModule, status);
        std::fprintf(stderr, "Ensure the directory with the DLL is on your LIBPATH\n");
        std::fprintf(stderr, "Errstring: '%s'\n", failedModule);
        std::exit(kCannotStart);
    }
    auto* entry = koda::findOwnFunction<VmMain>(library, "main");
    if (!entry) {
        std::fprintf(stderr, "Unable to find 'main' in DLL '%s'\n", kVmModule);
        std::exit(kCannotStart);
    }
    return entry;
}

void* allocateKept(size_t bytes) {
    // Reachable from here, so that a leak checker does not count them as lost.
    static auto* kept = new std::vector<void*>;
    void* block = std::calloc(bytes, 1);
    if (!block) exitOutOfMemory();
    kept->push_back(block);
    return block;
}

// calloc leaves the extra word null, which marks the end: 3 words take 4 pointers, 32 bytes where
// a pointer has 8.
char** allocateVector(size_t words) { return static_cast<char**>(allocateKept((words + 1) * sizeof(char*))); }
