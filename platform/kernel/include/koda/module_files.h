// Modules' files on the host's loader, without the handles of modules.h. A launcher carries this in itself: it must
// load the virtual machine, or say why it cannot, before any library of ours is loaded.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "koda/status.h"

namespace koda {

// Opens the file of module `name`, found as loadModule finds it, and gives the host's handle and the file's full
// path. Fails as loadModule does, and with the same text in `failedModule`.
KODA_API Status openModuleFile(std::string_view name, void*& host, std::string& file, std::span<char> failedModule);

// Only the module's own exports count, not those of the modules that it needs. Null when there is none.
KODA_API void* findOwnExport(void* host, const char* name);

template <class Function>
Function* findOwnFunction(void* host, const char* name) {
    return reinterpret_cast<Function*>(findOwnExport(host, name));
}

}  // namespace koda
