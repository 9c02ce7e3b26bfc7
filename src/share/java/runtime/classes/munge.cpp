// Translating the package prefixes of old class files.
#include "classes/munge.h"

#include <cstring>
#include <string_view>

#include "signature.h"

namespace {

// Replaces an outdated package prefix at the start of a class name, whether the name stands alone
// or inside the signature of a field or method. Text that matches no pair comes back unchanged.
struct translation_struct {
    std::string_view from, to;
};

constexpr translation_struct kTranslations[] = {{"qiv/", "java/"}, {"quillmoor/", "browser/"}};

// Translates the class name that begins at this position.
void translate(std::string& text, size_t position) {
    for (const auto& [from, to] : kTranslations) {
        if (text.compare(position, from.size(), from) != 0) continue;
        text.replace(position, from.size(), to);
        return;
    }
}

}  // namespace

std::string MungeClassname(const char* name) {
    std::string text = name;
    translate(text, std::strspn(name, "["));
    return text;
}

std::string MungeSignature(const char* signature) {
    std::string text = signature;
    if (signature[0] == SIGNATURE_FUNC) {
        // The search for the next name resumes where this one ends, so an L inside a class name is
        // not taken for a new start. When no end is found, both searches give npos and the loop
        // stops.
        for (size_t at = text.find(SIGNATURE_CLASS); at != text.npos;) {
            translate(text, at + 1);
            at = text.find(SIGNATURE_CLASS, text.find(SIGNATURE_ENDCLASS, at));
        }
    } else if (const size_t at = std::strspn(signature, "["); signature[at] == SIGNATURE_CLASS) {
        translate(text, at + 1);
    }
    return text;
}
