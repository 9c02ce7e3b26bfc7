// What several of the core natives need.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "classes.h"
#include "exceptions.h"
#include "file_acl.h"
#include "javastring.h"
#include "koda/paths.h"
#include "objects.h"

// The longest name of a file that the natives take.
constexpr size_t kMaxFileName = koda::kPathBufferSize - 2;

constexpr const char* kNullPointer = "java/lang/NullPointerException";
constexpr const char* kOutOfMemory = "java/lang/OutOfMemoryException";
constexpr const char* kOutOfBounds = "java/lang/ArrayIndexOutOfBoundsException";
constexpr const char* kIncompatibleType = "java/lang/IncompatibleTypeException";
constexpr const char* kIllegalAccess = "java/lang/IllegalAccessException";
constexpr const char* kIncompatibleClassChange = "java/lang/IncompatibleClassChangeException";
constexpr const char* kIOException = "java/lang/IOException";

constexpr const char* kPermissionError = "permission error";
constexpr const char* kNoElementClass = "array has no element class";

// The meaningless result of a native that has raised: null, false or 0, as its type needs.
struct Raised {
    template <class T>
    operator T() const {
        return T{};
    }
};

inline Raised fail(const char* exception, const char* detail = nullptr) {
    SignalError(nullptr, exception, detail);
    return {};
}

// Raises when it is false.
inline bool requireTrustedStack() {
    if (!classLoadersInStack()) return true;
    return fail(kIllegalAccess, kPermissionError);
}

// The path that an access check gives, or none after raising: what the access error handler raised, or else the
// refusal.
inline std::optional<std::string> permitted(std::optional<std::string> path) {
    if (!path && !exceptionOccurred(EE())) fail(kIOException, kPermissionError);
    return path;
}

// At most maxLength characters, and none after a NUL: for a message, not for a name.
inline std::string cutCString(const Hjava_lang_String* s, size_t maxLength) {
    std::string text(maxLength, '\0');
    return javaString2CString(s, text.data(), static_cast<int32_t>(maxLength) + 1);
}

// printf's text of a number or two.
template <class... Numbers>
std::string numberText(const char* format, Numbers... numbers) {
    char text[32];
    std::snprintf(text, sizeof text, format, numbers...);
    return text;
}

// The class of this name from the class path, whatever loader the caller has. Null when it is missing.
inline ClassClass* systemClass(const char* name) { return FindClassFromClass(nullptr, name, true, nullptr); }

// Where a field of this object keeps its value; a static field too.
inline const stack_item* valueOf(const fieldblock& field, const Handle* object) {
    if (!(field.access & ACC_STATIC)) return object->obj.as<stack_item>() + field.u.offset / sizeof(stack_item);
    return isWide(&field) ? field.u.static_address.get() : &field.u.static_value;
}

// The record behind a Class object. Raises for null, and for a Class object that a program made itself.
ClassClass* requireRecord(const Hjava_lang_Class* object);

// A String[] of these texts. Null after raising.
HArrayOfObject* makeStringArray(std::span<const std::string> texts, const char* outOfMemoryDetail = nullptr);

// Copies words of the heap, which may overlap, so that no other thread ever sees half of a reference.
void moveWords(stack_item* to, const stack_item* from, int32_t count);

// Copies primitive elements of the heap, which may overlap, while other threads may read and write them: each element
// as the interpreter reads and writes it.
void moveElements(void* to, const void* from, size_t bytes, size_t elementSize);

// Copies between two arrays of references, and stops with an exception at an element that does not belong in dst.
// The ranges have been checked.
void copyCheckedReferences(const Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos, int32_t length);
