// Between Java's strings and C text, and the natives of java.lang.String.
#include <algorithm>

#include "int64_md.h"
#include "natives.h"
#include "support.h"
#include "utf.h"

namespace {

constexpr const char* kStringClass = "java/lang/String";

// `text` has room for the length that was measured, which is used again in case the string has changed since.
char* narrowInto(char* text, int32_t length, const Hjava_lang_String* s) {
    // The extra byte is for the NUL. Should the string have grown since it was measured,
    // javaString2CString cuts it to this room.
    return text ? javaString2CString(s, text, length + 1) : fail(kOutOfMemory);
}

}  // namespace

Hjava_lang_String* makeJavaString(const char* str, int32_t len) {
    ExecEnv* ee = EE();
    PreservedException pending(ee);
    // A null str makes an empty string, whatever len says.
    HArrayOfChar* characters = str ? MakeString(str, len) : MakeString("", 0);
    if (!characters) return fail(kOutOfMemory);
    ClassClass* cb = systemClass(kStringClass);
    Handle* string = cb ? execute_java_constructor(ee, kStringClass, cb, "([C)", characters) : nullptr;
    // A pending exception decides the result and not the pointer, so an object whose constructor
    // raised is not handed out.
    return exceptionOccurred(ee) ? nullptr : static_cast<Hjava_lang_String*>(string);
}

std::span<const unicode> charactersOf(const Hjava_lang_String* s) {
    // A refused object reads as an empty string, so the functions built on this one need no check
    // of their own.
    if (!isSystemInstance(s, kStringClass)) return {};
    // Each field is read once: another thread may be running a constructor on this string.
    const volatile int32_t* words = s->obj.as<int32_t>();
    // The words are value, offset and count, in that order. The checks below and the span use this
    // one copy, so what was checked is what is used.
    Classjava_lang_String fields{Ptr32<HArrayOfChar>::fromBits(words[0]), words[1], words[2]};
    const HArrayOfChar* value = fields.value;
    // subspan checks nothing itself: offset 3 and count 4 need an array of at least 7 characters.
    if (!value || obj_flags(value) != T_CHAR || !isRangeOf(value, fields.offset, fields.count)) return {};
    return elementsOf(value).subspan(fields.offset, fields.count);
}

int32_t javaStringLength(const Hjava_lang_String* s) { return static_cast<int32_t>(charactersOf(s).size()); }

char* javaString2CString(const Hjava_lang_String* s, char* buf, int32_t buflen) {
    if (buflen <= 0) return buf;
    auto characters = charactersOf(s);
    // buflen counts the NUL too: with a buflen of 5, "abcdefg" gives 4 characters.
    unicode2str(characters.data(), buf, std::min(static_cast<int32_t>(characters.size()), buflen - 1));
    return buf;
}

char* makeCString(const Hjava_lang_String* s) {
    int32_t length = javaStringLength(s);
    // The text lives in a Java byte array, so it must not be passed to free, unlike the block that
    // allocCString gets from java_malloc.
    HArrayOfByte* array = MakeByteString(nullptr, length + 1);
    return narrowInto(array ? array->obj.as<char>() : nullptr, length, s);
}

char* allocCString(const Hjava_lang_String* s) {
    int32_t length = javaStringLength(s);
    return narrowInto(static_cast<char*>(java_malloc(length + 1)), length, s);
}

std::optional<std::string> wholeCString(const Hjava_lang_String* s, size_t maxLength) {
    auto characters = charactersOf(s);
    if (characters.size() > maxLength) return std::nullopt;
    std::string text(characters.begin(), characters.end());
    // The search runs on the narrowed bytes, so it refuses U+0000 and also U+0100, whose low byte
    // is 0. C code would take either for the end of the text.
    if (text.find('\0') != text.npos) return std::nullopt;
    return text;
}

unicode* javaString2unicode(const Hjava_lang_String* s, unicode* buf, int32_t len) {
    auto characters = charactersOf(s);
    int32_t count = std::min(static_cast<int32_t>(characters.size()), len);
    // The rest is filled with zeros: "abc" with a len of 5 gets two. A string of len characters or
    // more gets none, so the caller can't count on a terminator.
    std::fill_n(std::copy_n(characters.data(), count, buf), len - count, 0);
    return buf;
}

void javaStringPrint(const Hjava_lang_String* s) {
    auto characters = charactersOf(s);
    printus(characters.data(), static_cast<int>(characters.size()));
}

HArrayOfObject* makeStringArray(std::span<const std::string> texts, const char* outOfMemoryDetail) {
    HArrayOfObject* array = MakeObjectArray(systemClass(kStringClass), static_cast<int32_t>(texts.size()));
    // The detail goes only with a failure to make the array itself, not one of its strings.
    if (!array) return fail(kOutOfMemory, outOfMemoryDetail);
    for (size_t i = 0; i < texts.size(); ++i) {
        Handle* element = toJavaString(texts[i]);
        if (!element) return nullptr;
        unhand(array)[i] = element;
    }
    return array;
}

Hjava_lang_String* java_lang_String_int2String(Hjava_lang_String*, int32_t value) {
    return toJavaString(numberText("%d", value));
}

Hjava_lang_String* java_lang_String_long2String(Hjava_lang_String*, int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters and the NUL.
    char text[32];
    ll2string(value, text, sizeof text);
    return toJavaString(text);
}

Hjava_lang_String* java_lang_String_float2String(Hjava_lang_String*, float value) {
    return java_lang_String_double2String(nullptr, value);
}

Hjava_lang_String* java_lang_String_double2String(Hjava_lang_String*, double value) {
    // %g keeps six significant digits and drops trailing zeros: 1234567.0 gives "1.23457e+06" and
    // 1.0 gives "1".
    return toJavaString(numberText("%g", value));
}
