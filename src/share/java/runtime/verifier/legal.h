// The grammar of names and signatures.
#pragma once

#include "oobj.h"

namespace verifier {

enum class NameKind { kClass, kField, kMethod };

// Writes a complaint about a class to standard error. Always false.
[[gnu::format(printf, 2, 3)]] bool CCerror(const ClassClass* cb, const char* format, ...);

// Each reports what it refuses.
bool is_legal_fieldname(const ClassClass* cb, const char* name, NameKind kind);
bool is_legal_field_signature(const ClassClass* cb, const char* fieldname, const char* signature);
bool is_legal_method_signature(const ClassClass* cb, const char* methodname, const char* signature);

}  // namespace verifier
