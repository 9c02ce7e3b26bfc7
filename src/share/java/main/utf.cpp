// Conversions between UTF-8, 16-bit characters and bytes.
#include "utf.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "koda/memory.h"
#include "panic.h"

namespace {

// Stands in for a sequence that does not decode; callers cannot tell it from a real character
// 0x80.
constexpr unicode kMalformed = 0x80;

// Zero takes two bytes, 0xC0 0x80, so encoded text never contains the byte that ends a string.
// Surrogates are sized one by one, three bytes each.
int encodedSize(unicode c) { return c != 0 && c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

char* encode(unicode c, char* out) {
    static constexpr uint8_t kLead[] = {0x00, 0xC0, 0xE0};
    // For 0xE9 there is one continuation: the lead is 0xC0 | 3 = 0xC3, and the next byte is 0x80 |
    // 0x29 = 0xA9.
    int continuations = encodedSize(c) - 1;
    *out++ = static_cast<char>(kLead[continuations] | c >> 6 * continuations);
    while (continuations-- > 0) *out++ = static_cast<char>(0x80 | (c >> 6 * continuations & 0x3F));
    return out;
}

}  // namespace

// A null buffer with length 0 asks for a new one of the exact size, which passes to the caller.
char* unicode2utf(const unicode* unistring, int length, char* buffer, int buflength) {
    if (!buffer && buflength == 0) {
        buflength = unicode2utfstrlen(unistring, length);
        buffer = static_cast<char*>(koda::allocate(buflength));
        if (!buffer) out_of_memory();
    }
    if (buflength <= 0) return buffer;
    char* out = buffer;
    const char* terminator = buffer + buflength - 1;
    // A character that does not fit whole ends the copy. With 4 bytes, the second of two 2-byte
    // characters is dropped, as only 1 byte is left before the terminator.
    for (int i = 0; i < length && encodedSize(unistring[i]) <= terminator - out; i++) out = encode(unistring[i], out);
    *out = '\0';
    return buffer;
}

int unicode2utfstrlen(const unicode* unistring, int unilength) {
    int bytes = 1;
    for (int i = 0; i < unilength; i++) bytes += encodedSize(unistring[i]);
    return bytes;
}

// Must not be called at the terminator, which it would step over like any character.
unicode next_utf2unicode(const char** utfstring_ptr) {
    const char*& at = *utfstring_ptr;
    const uint8_t lead = *at++;
    if (lead < 0x80) return lead;
    if (lead < 0xC0 || lead >= 0xF0) return kMalformed;

    int continuations = lead < 0xE0 ? 1 : 2;
    unsigned c = lead & (lead < 0xE0 ? 0x1F : 0x0F);
    while (continuations-- > 0) {
        // The unexpected byte is left unread, since it may be the terminator or begin the next
        // character.
        if ((*at & 0xC0) != 0x80) return kMalformed;
        c = c << 6 | (*at++ & 0x3F);
    }
    return static_cast<unicode>(c);
}

int utfstrlen(const char* utfstring) {
    int length = 0;
    for (; *utfstring; length++) next_utf2unicode(&utfstring);
    return length;
}

// Stores at most max_length characters, but *lengthp receives the length of the whole string, so a
// caller can detect truncation.
void utf2unicode(const char* utfstring, unicode* unistring, int max_length, int* lengthp) {
    int stored = 0;
    while (stored < max_length && *utfstring) unistring[stored++] = next_utf2unicode(&utfstring);
    *lengthp = stored + utfstrlen(utfstring);
}

bool is_simple_utf(const char* utfstring) {
    for (; *utfstring; utfstring++)
        if (static_cast<uint8_t>(*utfstring) > 0x80) return false;
    return true;
}

unicode* str2unicode(const char* str, unicode* ustr, int len) {
    // Once str ends, its pointer stays on the terminator and the rest of ustr is zeroed.
    for (int i = 0; i < len; i++) ustr[i] = *str ? static_cast<uint8_t>(*str++) : 0;
    return ustr;
}

// Keeps the low byte of each character, and needs room for len + 1 bytes.
void unicode2str(const unicode* src, char* dst, int len) {
    for (int i = 0; i < len; i++) *dst++ = static_cast<char>(src[i]);
    *dst = '\0';
}

// Writes no terminator; the result is where the caller puts one or appends more.
char* addstr(const char* s, char* buf, char* limit, char term) {
    while (*s && *s != term && buf < limit) *buf++ = *s++;
    return buf;
}

char* int642CString(int64_t number, char* buf, int buflen) {
    if (buflen > 0) std::snprintf(buf, buflen, "%" PRId64, number);
    return buf;
}

char* classname2string(const char* src, char* dst, int size) {
    if (size <= 0) return dst;
    // The limit is the last byte, kept for the terminator: with size 7, "java/lang/Ref" becomes
    // "java.l".
    char* end = addstr(src, dst, dst + size - 1, '\0');
    *end = '\0';
    std::replace(dst, end, '/', '.');
    return dst;
}
