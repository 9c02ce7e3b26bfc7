// Making objects and arrays, testing their types, and showing them to a debugger.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "alloc.h"
#include "interpreter.h"

// ---- Creation ----

// A copy of the prototype of a resolved class. Raises OutOfMemoryException at pc, if that is given, and answers null.
VM_EXPORT Handle* newobject(ClassClass* cb, uint8_t* pc, ExecEnv* ee);

// These answer null when the heap is exhausted, and raise nothing.

// Widens the bytes of str, and pads with zeros after its end.
VM_EXPORT HArrayOfChar* MakeString(const char* str, int32_t len);
// At most len characters of a zero-terminated text.
HArrayOfChar* MakeUniString(const unicode* str, int32_t len);
// Zeros, when bytes is null.
VM_EXPORT HArrayOfByte* MakeByteString(const char* bytes, int32_t len);
// All null.
VM_EXPORT HArrayOfObject* MakeObjectArray(ClassClass* elementClass, int32_t len);
// `sizes` holds one length for each dimension, the outermost first; none is negative.
Handle* MultiArrayAlloc(int dimensions, ClassClass* arrayClass, const stack_item* sizes);

// ---- Types ----
//
// A test may have to load an interface. When that fails, the answer is false and an exception is pending.

// True for null.
VM_EXPORT bool is_instance_of(const Handle* handle, ClassClass* cb, ExecEnv* ee);
VM_EXPORT bool is_subclass_of(ClassClass* cb, ClassClass* target, ExecEnv* ee);
bool ImplementsInterface(ClassClass* cb, ClassClass* interface, ExecEnv* ee);
bool array_is_instance_of_array_type(const Handle* array, ClassClass* arrayClass, ExecEnv* ee);

// The class of the innermost elements of an array class. Null when they are primitive, and after raising.
ClassClass* innermostClassOf(ClassClass* arrayClass, ExecEnv* ee);

// The class whose methods an object has: java/lang/Object for an array.
VM_EXPORT ClassClass* classOf(const Handle* handle);

// Whether the class of this object is the one of that name from the class path, or below it. A class loader can give
// any name to a class, so only this shows that an object has the fields that native code expects. False for null.
VM_EXPORT bool isSystemInstance(const Handle* handle, const char* className);

inline bool holdsReferences(const Handle* handle) { return holdsReferences(obj_flags(handle)); }

const ArrayInfo& arrayInfoOf(const Handle* array);

inline bool isRangeOf(const Handle* array, int32_t offset, int32_t length) {
    return offset >= 0 && length >= 0 && length <= obj_length(array) - offset;
}

// ---- The arguments of natives ----
//
// These raise NullPointerException for null, and IncompatibleTypeException for an object of another type.

VM_EXPORT bool requireInstance(const Handle* handle, const char* className);
VM_VISIBLE std::optional<std::span<int8_t>> requireBytes(const HArrayOfByte* data);
// Also raises ArrayIndexOutOfBoundsException.
VM_VISIBLE std::optional<std::span<int8_t>> requireByteRange(const HArrayOfByte* data, int32_t offset, int32_t length);

// ---- Text ----

// With '.' for each '/'.
std::string dottedName(std::string name);

// The text lasts until this thread's next call.
const char* Object2CString(const Handle* handle);
void PrintObject(Handle* handle);
