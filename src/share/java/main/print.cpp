// Printing texts of bytes and of 16-bit characters.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "utf.h"

namespace {

// printus writes once it has gathered this many bytes.
constexpr size_t kChunkSize = 90;
// unicode2rd shows no further character once it has this many bytes.
constexpr size_t kShownBytes = 30;

// write may take only part of the bytes, so the loop goes on with what is left. An interrupted
// call is repeated; after another error the rest is dropped.
void writeToStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written > 0)
            bytes.remove_prefix(written);
        else if (written == 0 || errno != EINTR)
            return;
    }
}

std::string hexadecimal(unicode c) {
    // Four digits and the NUL hold the largest 16-bit value. Nothing is padded: 10 gives "A".
    char digits[sizeof "FFFF"];
    std::snprintf(digits, sizeof digits, "%X", c);
    return digits;
}

std::string escaped(unicode c) {
    switch (c) {
        case '\b': return "\\b";
        case '\t': return "\\t";
        case '\n': return "\\n";
        case '\f': return "\\f";
        case '\r': return "\\r";
        default: return c >= ' ' && c <= '~' ? std::string(1, static_cast<char>(c)) : '\\' + hexadecimal(c);
    }
}

}  // namespace

void prints(const char* s) {
    if (s) std::fputs(s, stdout);
}

void printus(const unicode* str, int len) {
    if (!str) return;
    std::fflush(stdout);  // what was printed earlier comes out earlier
    std::string chunk;
    for (int i = 0; i < len; i++) {
        const unicode c = str[i];
        if (c == '\n' && !chunk.ends_with('\r')) chunk += '\r';
        if (c <= UINT8_MAX)
            chunk += static_cast<char>(c);
        else
            chunk.append("\\<").append(hexadecimal(c)).append(">");
        // The last character forces the write, or a tail shorter than kChunkSize would be lost.
        if (chunk.size() >= kChunkSize || i == len - 1) {
            writeToStandardOutput(chunk);
            chunk.clear();
        }
    }
}

// The result stays valid until the same thread calls this again, so one printf can't show two of
// them.
const char* unicode2rd(const unicode* s, int len) {
    if (!s) return "NULL";
    std::string text = "\"";
    int shown = 0;
    auto pending = [&] { return shown < len && s[shown] != 0; };
    while (pending() && text.size() < kShownBytes) text += escaped(s[shown++]);
    text += pending() ? "\"..." : "\"";

    // The longest text fits: 29 bytes, then an escape of 5 such as \FFFF, then the closing quote
    // and three dots make 38, and the NUL 39.
    thread_local char buffer[40];
    buffer[text.copy(buffer, sizeof buffer - 1)] = '\0';
    return buffer;
}
