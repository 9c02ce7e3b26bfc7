// The texts from which a native library is built: a header and stubs for a resolved class.
#pragma once

#include <optional>
#include <string>

#include "oobj.h"

// The compiler that a header is written for.
enum class DataModel {
    kKoda,  // long and pointers are one word
    kLP64,  // they are two, so neither can stand for a word
};

// The class name with '_' for '/'.
std::string mangledName(std::string name);

std::string DumpClassHeader(ClassClass* cb, DataModel model);
// None when a stub cannot be written; the reason is then on standard error.
std::optional<std::string> DumpClassStub(const ClassClass* cb);
