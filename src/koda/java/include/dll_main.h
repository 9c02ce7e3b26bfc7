// The entry that a native library may export, to learn of its loading and of the end of the program.
#pragma once

#include "export.h"
#include "koda/modules.h"

enum DllReason : uint32_t { kDetach = 0, kAttach = 1 };

// Non-zero for success. The library stays loaded whatever it answers.
VM_EXPORT int DllMain(koda::ModuleHandle hmod, uint32_t reason);
