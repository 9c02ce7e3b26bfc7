// What the launchers share: they hold no code of the virtual machine, and bind it at run time, by name. They need no
// library of ours to start, so that each can say why it cannot load one.
#pragma once

#include <cstddef>

#include "koda/module_files.h"

using VmMain = int(int argc, char** argv);

constexpr const char* kVmModule = "vmcore" KODA_MODULE_SUFFIX;

// The exit status of a launcher that cannot hand over to the library.
constexpr int kCannotStart = 8;

// Loads the library and finds its entry, or says why not and exits.
VmMain* bindVmMain();

// Zeroed memory that is never freed: threads may use it until the process has gone. Says that there is no memory,
// and exits, when there is none.
void* allocateKept(size_t bytes);

// A vector of this many words and a null one, all null, from allocateKept.
char** allocateVector(size_t words);
