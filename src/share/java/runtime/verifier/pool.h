// The verifier's view of a constant pool, which it sees as the reader left it.
#pragma once

#include "oobj.h"

namespace verifier {

// Checks that the entries fit together and that their names and signatures are legal. Reports the first fault.
bool verify_constant_pool(const ClassClass* cb);

struct MemberReference {
    const char* className;
    const char* name;
    const char* signature;
};

// Of a field or method entry in a pool that has passed.
MemberReference memberReference(const ClassClass* cb, unsigned index);

}  // namespace verifier
