// Binding the virtual machine's library.
#include "launcher.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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

void exitOutOfMemory() {
    std::fputs("Out of memory for Java", stderr);
    std::exit(kCannotStart);
}

char** allocateVector(size_t words) {
    auto* vector = static_cast<char**>(std::calloc(words + 1, sizeof(char*)));
    if (!vector) exitOutOfMemory();
    return vector;
}
