// Text: the UTF-8 form of class files, copies between narrow and wide characters, and printing.
//
// That form encodes one 16-bit character in one to three bytes. NUL takes two, so a zero byte always ends a text.
#pragma once

#include <cstdint>

#include "oobj.h"

// ---- UTF-8 ----

// Encodes the characters that fit, and a terminating zero. Given no buffer and a size of 0, it makes one of the right
// size, which the caller gives to java_free.
VM_EXPORT char* unicode2utf(const unicode* unistring, int length, char* buffer, int buflength);
// The bytes that unicode2utf needs, with the terminating zero.
VM_EXPORT int unicode2utfstrlen(const unicode* unistring, int unilength);

// Decodes one character and steps over it. What is malformed gives 0x80.
VM_EXPORT unicode next_utf2unicode(const char** utfstring_ptr);
// The number of characters.
VM_EXPORT int utfstrlen(const char* utfstring);
// Stores at most max_length characters; *lengthp is the length of the whole text.
VM_EXPORT void utf2unicode(const char* utfstring, unicode* unistring, int max_length, int* lengthp);
// Whether no byte is above 0x80.
bool is_simple_utf(const char* utfstring);

// ---- Narrow and wide ----

// Widens the bytes of str into exactly len characters, padded with zeros.
unicode* str2unicode(const char* str, unicode* ustr, int len);
// The low byte of each character, and a terminating zero: dst has room for len + 1.
void unicode2str(const unicode* src, char* dst, int len);

// Appends s up to its end, to the byte term, or to limit. Returns the new end and does not terminate it.
char* addstr(const char* s, char* buf, char* limit, char term);
char* int642CString(int64_t number, char* buf, int buflen);
// The dotted form of a class name, cut to size - 1 bytes.
VM_EXPORT char* classname2string(const char* src, char* dst, int size);

// ---- Printing ----

void prints(const char* s);
// Writes straight to standard output, with a carriage return before each line feed.
void printus(const unicode* str, int len);
// The first characters, quoted and escaped. The text lasts until this thread's next call.
const char* unicode2rd(const unicode* s, int len);
