// Scans names and signatures.
#include "verifier/legal.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "signature.h"
#include "utf.h"

namespace verifier {
namespace {

// From here on every character counts as a letter, without a look at Unicode's classes; between z
// and this value none does.
constexpr unicode kFirstWideLetter = 0xC0;

bool isLetter(unicode c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' || c >= kFirstWideLetter;
}

// The scanners give the position after what they recognise, or null.
const char* skip_over_fieldname(const char* name, bool slash_okay) {
    const char* end = name;
    // Reading a character moves next, and end follows only once it has been accepted. A break thus
    // leaves end at the first character that doesn't belong.
    for (const char* next = end; *end; end = next) {
        const unicode c = next_utf2unicode(&next);
        const bool isDigit = c >= '0' && c <= '9';
        // A digit may not come first: "a1" passes, while "1a" stops at once and gives null.
        if (!isLetter(c) && !(isDigit && end != name) && !(c == '/' && slash_okay)) break;
    }
    return end == name ? nullptr : end;
}

const char* skip_over_field_signature(const char* name, bool void_okay) {
    // Tested before the array brackets are skipped, so "[V" is refused even where void is allowed.
    if (*name == SIGNATURE_VOID) return void_okay ? name + 1 : nullptr;
    while (*name == SIGNATURE_ARRAY) ++name;
    // strchr also finds the terminating zero, so without the first test a lone "[" would pass and
    // the scan would step beyond the end.
    if (*name != SIGNATURE_CLASS) return *name && std::strchr("BCDFIJSZ", *name) ? name + 1 : nullptr;
    const char* end = skip_over_fieldname(name + 1, true);
    return end && *end == SIGNATURE_ENDCLASS ? end + 1 : nullptr;
}

const char* skipOverMethodSignature(const char* signature) {
    // An empty signature fails here, before the moved pointer is read.
    if (*signature++ != SIGNATURE_FUNC) return nullptr;
    while (const char* next = skip_over_field_signature(signature, false)) signature = next;
    return *signature == SIGNATURE_ENDFUNC ? skip_over_field_signature(signature + 1, true) : nullptr;
}

// The scanners accept a good beginning, so "I;" needs this test to be refused.
bool endsText(const char* position) { return position && !*position; }

bool isLegalName(const char* name, NameKind kind) {
    const std::string_view text = name;
    // Only these two names may begin with the bracket, and only for methods.
    if (text.starts_with('<')) return kind == NameKind::kMethod && (text == "<init>" || text == "<clinit>");
    if (kind != NameKind::kClass) return endsText(skip_over_fieldname(name, false));
    // An array class goes by its signature, such as "[I", any other class by its name with
    // slashes.
    return endsText(*name == SIGNATURE_ARRAY ? skip_over_field_signature(name, false)
                                             : skip_over_fieldname(name, true));
}

}  // namespace

bool CCerror(const ClassClass* cb, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Holding the stream keeps the three writes together when other threads print too.
    flockfile(stderr);
    std::fprintf(stderr, "VERIFIER CLASS ERROR %s:\n", cb->name);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    funlockfile(stderr);
    va_end(arguments);
    return false;
}

bool is_legal_fieldname(const ClassClass* cb, const char* name, NameKind kind) {
    // In the order of NameKind, whose value is the index.
    constexpr const char* kKinds[] = {"Class", "Field", "Method"};
    return isLegalName(name, kind) || CCerror(cb, "Illegal %s name \"%s\"", kKinds[static_cast<int>(kind)], name);
}

bool is_legal_field_signature(const ClassClass* cb, const char* fieldname, const char* signature) {
    return endsText(skip_over_field_signature(signature, false)) ||
           CCerror(cb, "Field \"%s\" has illegal signature \"%s\"", fieldname, signature);
}

bool is_legal_method_signature(const ClassClass* cb, const char* methodname, const char* signature) {
    return endsText(skipOverMethodSignature(signature)) ||
           CCerror(cb, "Method \"%s\" has illegal signature \"%s\"", methodname, signature);
}

}  // namespace verifier
