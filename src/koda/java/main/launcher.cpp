// Binding the virtual machine's library.
#include "launcher.h"

#include <cstdio>
#include <cstdlib>

#include "koda/memory.h"
#include "koda/modules.h"

VmMain* bindVmMain() {
    char failedModule[128];
    koda::ModuleHandle library;
    if (koda::Status status = koda::loadModule(kVmModule, library, failedModule)) {
        std::fprintf(stderr, "Unable to load DLL '%s' [rc=%d]\n", kVmModule, status);
        std::fprintf(stderr, "Ensure the directory with the DLL is on your LIBPATH\n");
        std::fprintf(stderr, "Errstring: '%s'\n", failedModule);
        std::exit(kCannotStart);
    }
    auto* entry = koda::findFunction<VmMain>(library, "main");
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
    auto* vector = static_cast<char**>(koda::allocateZeroed((words + 1) * sizeof(char*)));
    if (!vector) exitOutOfMemory();
    return vector;
}
