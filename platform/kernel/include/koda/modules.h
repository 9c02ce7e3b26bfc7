// Modules. Module `name` is the host's file libname.so: in the directory that the name gives or, when it gives
// none, in the directories of LIBPATH and then in ..\lib beside the program.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "koda/status.h"

namespace koda {

// A small number, never 0. Loading a module again gives the same handle.
using ModuleHandle = uint32_t;

// On failure `failedModule` receives, cut to fit and terminated, the name of the module that could not be loaded:
// this one, or one that it needs. A dot and a name follow when it has an import that nobody exports.
KODA_API Status loadModule(std::string_view name, ModuleHandle& module, std::span<char> failedModule);

// Only the module's own exports count, not those of the modules that it needs. Null when there is none.
KODA_API void* findExport(ModuleHandle module, const char* name);

template <class Function>
Function* findFunction(ModuleHandle module, const char* name) {
    return reinterpret_cast<Function*>(findExport(module, name));
}

// The full path of the module's file; empty for a bad handle.
KODA_API std::string moduleFileName(ModuleHandle module);

// Undoes one load. After the last the handle is invalid, but the code stays mapped: threads may still be in it.
KODA_API Status freeModule(ModuleHandle module);

}  // namespace koda
