// From an address in the code to its method, its line and its text. An address may be any word at all, since Java code
// can write backtraces: it is compared, and never followed.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "classes.h"
#include "exceptions.h"
#include "utf.h"

namespace {

constexpr int kClassNameSize = 128;

// Very large when pc lies before the code.
uint32_t offsetIn(const methodblock* mb, const uint8_t* pc) {
    return static_cast<uint32_t>(pc - static_cast<const uint8_t*>(mb->code));
}

// Keeps only the part after the last slash: "java/lang/Thread.java" gives "Thread.java". A class
// without a source name gives an empty text, so its positions end in "()" or ":42)".
const char* sourceFileOf(const ClassClass* cb) {
    if (!cb->source_name) return "";
    const char* slash = std::strrchr(cb->source_name, '/');
    return slash ? slash + 1 : cb->source_name;
}

char* append(const char* text, char* buf, char* limit) { return addstr(text, buf, limit, '\0'); }

char* appendPosition(const uint8_t* pc, const methodblock* mb, char* buf, char* limit) {
    char className[kClassNameSize];
    buf = append(classname2string(mb->fb.clazz->name, className, sizeof className), buf, limit);
    buf = append(".", buf, limit);
    buf = addstr(mb->fb.name, buf, limit, '(');
    buf = append("(", buf, limit);
    buf = append(sourceFileOf(mb->fb.clazz), buf, limit);
    if (int line = pc2lineno(mb, offsetIn(mb, pc)); line >= 0) buf = adddec(line, append(":", buf, limit), limit);
    return append(")", buf, limit);
}

}  // namespace

methodblock* pc2method(const uint8_t* pc) {
    for (ClassClass* cb = newestClass(); cb; cb = cb->older) {
        for (methodblock& mb : methodsOf(cb)) {
            // One unsigned comparison tests both ends: a pc one byte before the code wraps to
            // 0xFFFFFFFF and fails, as does a pc at code + code_length.
            if (!(mb.fb.access & ACC_NATIVE) && offsetIn(&mb, pc) < mb.code_length) return &mb;
        }
    }
    return nullptr;
}

int pc2lineno(const methodblock* mb, unsigned offset) {
    for (int i = mb->line_number_table_length - 1; i >= 0; --i) {
        if (mb->line_number_table[i].pc <= offset) return mb->line_number_table[i].line_number;
    }
    return -1;
}

// Returns the position of the terminating zero, so that a caller can append there. The text gets
// limit - 1, which keeps a byte for that zero. An address in no method gives an empty string; a
// buffer without room is left untouched.
char* pc2string(const uint8_t* pc, const methodblock* mb, char* buf, char* limit) {
    if (buf >= limit) return buf;
    if (!mb) mb = pc2method(pc);
    if (mb) buf = appendPosition(pc, mb, buf, limit - 1);
    *buf = '\0';
    return buf;
}

char* addhex(uint32_t value, char* buf, char* limit) {
    char digits[sizeof "FFFFFFFF"];
    std::snprintf(digits, sizeof digits, "%08X", value);
    return append(digits, buf, limit);
}

char* adddec(int32_t value, char* buf, char* limit) {
    char digits[sizeof "-2147483648"];
    std::snprintf(digits, sizeof digits, "%d", value);
    return append(digits, buf, limit);
}
