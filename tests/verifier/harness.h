// The reader, the linker and the verifier in this process, without the interpreter.
#pragma once

#include <span>

#include "classes.h"

namespace test {

// Stands for a new class loader, which leaves all that it has not defined to the class library.
Handle* newLoader();

// Null when the reader refuses the image.
ClassClass* define(Handle* loader, std::span<const uint8_t> image);

// False for null.
bool linkAndVerify(ClassClass* cb);

}  // namespace test
