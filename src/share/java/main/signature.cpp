// Scanning type signatures.
#include "signature.h"

#include <cstring>

#include "panic.h"

namespace {

// Without an end mark this gives the terminating NUL, so a signature that is cut short is never
// overrun.
const char* endOfClassName(const char* name) { return strchrnul(name, SIGNATURE_ENDCLASS); }

const char* firstArgument(const char* signature) { return *signature ? signature + 1 : signature; }

}  // namespace

// Steps over one whole type: from "[[Ljava/lang/String;I" it gets to "I". At the end of the text
// it stays on the NUL, which the loops below test for.
const char* skipType(const char* signature) {
    while (*signature == SIGNATURE_ARRAY) signature++;
    if (*signature == SIGNATURE_CLASS) signature = endOfClassName(signature);
    return *signature ? signature + 1 : signature;
}

int Signature2ArgsSize(const char* signature) {
    int words = 0;
    // A signature without its closing parenthesis ends at the NUL, which falls to the default case
    // and gives 0.
    for (const char* type = firstArgument(signature); *type != SIGNATURE_ENDFUNC; type = skipType(type)) {
        switch (*type) {
            case SIGNATURE_DOUBLE:
            case SIGNATURE_LONG: words += 2; break;
            // An array is one reference whatever it holds, so "(IJ[D)V" takes 1 + 2 + 1 = 4 words.
            case SIGNATURE_ARRAY:
            case SIGNATURE_BOOLEAN:
            case SIGNATURE_BYTE:
            case SIGNATURE_CHAR:
            case SIGNATURE_CLASS:
            case SIGNATURE_FLOAT:
            case SIGNATURE_INT:
            case SIGNATURE_SHORT: words += 1; break;
            default: return 0;
        }
    }
    return words;
}

// The pointers lead into signature itself, which must outlive them, and each text runs on past its
// own type.
std::vector<const char*> argumentTypes(const char* signature) {
    std::vector<const char*> types;
    for (const char* type = firstArgument(signature); *type && *type != SIGNATURE_ENDFUNC; type = skipType(type))
        types.push_back(type);
    return types;
}

const char* resultType(const char* signature) {
    const char* type = firstArgument(signature);
    while (*type && *type != SIGNATURE_ENDFUNC) type = skipType(type);
    return *type ? type + 1 : type;
}

const char* copyclassname(const char* signature, std::string& name) {
    sysAssert(*signature == SIGNATURE_CLASS);
    const char* end = endOfClassName(signature);
    name.assign(signature + 1, end);
    // This is the end mark itself, not the character after it as with skipType.
    return end;
}
