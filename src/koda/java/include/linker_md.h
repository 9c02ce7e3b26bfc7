// Native libraries: loading them, and finding stubs in them.
#pragma once

#include <string>
#include <string_view>

#include "oobj.h"

// The built-in stubs first, then the libraries in load order. Null when nobody has the name.
NativeStub sysDynamicLink(const char* name);

// The assignment "LD_LIBRARY_PATH=value", which stays allocated; null when there is no memory for it.
const char* sysInitializeLinker();
void sysSaveLDPath(const char* assignment);
std::string sysBuildLibName(std::string_view directory, std::string_view name);

// Loads the library of this file name. True also when it is loaded already.
bool sysAddDLSegment(const char* name);
// Detaches every library, last loaded first.
void sysFreeDLSegments();
