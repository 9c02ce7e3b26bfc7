// Between Java's strings and C text. Widening gives the characters 0 to 255; narrowing keeps the low byte.
// A null string counts as empty, and so does one whose fields point outside its array.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "oobj.h"

// A string of exactly len characters, padded with zeros after the end of str. Runs the constructor on the calling
// thread; an exception that was pending stays so. Null on failure, which raises unless the class is missing.
VM_EXPORT Hjava_lang_String* makeJavaString(const char* str, int32_t len);

inline Hjava_lang_String* toJavaString(std::string_view text) {
    return makeJavaString(text.data(), static_cast<int32_t>(text.size()));
}

// Points into the heap: valid while it is held on the calling thread's stack.
VM_VISIBLE std::span<const unicode> charactersOf(const Hjava_lang_String* s);

VM_EXPORT int32_t javaStringLength(const Hjava_lang_String* s);
// At most buflen - 1 characters and a zero. Returns buf.
VM_EXPORT char* javaString2CString(const Hjava_lang_String* s, char* buf, int32_t buflen);
// The text lies in the heap, and lives while a pointer to it is on some thread's stack. Null after raising.
VM_EXPORT char* makeCString(const Hjava_lang_String* s);
// The caller gives the text to java_free. Null after raising.
VM_EXPORT char* allocCString(const Hjava_lang_String* s);

// The whole string, narrowed: for a name, which must not turn into another. None when it is longer than maxLength, or
// has a character that narrows to a zero.
VM_VISIBLE std::optional<std::string> wholeCString(const Hjava_lang_String* s, size_t maxLength);

// Exactly len characters, padded with zeros. Returns buf.
unicode* javaString2unicode(const Hjava_lang_String* s, unicode* buf, int32_t len);
void javaStringPrint(const Hjava_lang_String* s);
