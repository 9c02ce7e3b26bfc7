// Making objects and arrays. The allocator leaves a body as it found it, so each is filled before the next safe point.
#include <algorithm>
#include <cstring>

#include "alloc.h"
#include "classes.h"
#include "exceptions.h"
#include "objects.h"
#include "panic.h"
#include "utf.h"

namespace {

// Makes objects, strings and arrays: each gets its handle from ObjAlloc or ArrayAlloc, and its
// body is then filled from the class's prototype, with zeros or with the caller's characters. When
// the allocator returns null, so do these functions, and only newobject raises the exception
// itself. MultiArrayAlloc finds the class for each level first, then MultiArrayAlloc2 builds the
// arrays from the outermost inwards.
constexpr int kMaxDimensions = 255;
constexpr int kClassDetailSize = 128;

// The backtrace takes its positions from each frame's lastpc, so pc has to be stored there before
// SignalError runs.
[[gnu::cold, gnu::noinline]] void raiseNoRoomFor(const ClassClass* cb, uint8_t* pc, ExecEnv* ee) {
    if (pc && ee && ee->current_frame) ee->current_frame->lastpc = pc;
    char name[kClassDetailSize];
    SignalError(ee, "java/lang/OutOfMemoryException", classname2string(cb->name, name, sizeof name));
}

template <class Array>
Array* zeroedArray(int type, int32_t length) {
    Handle* array = ArrayAlloc(type, length);
    if (array) std::memset(array->obj, 0, sizearray(type, length));
    return static_cast<Array*>(array);
}

// classes[i] is the class of the elements i levels further in, or null where they are primitive.
Handle* MultiArrayAlloc2(int dimensions, ClassClass* const* classes, const stack_item* sizes, int elementType) {
    // For an int[2][3], the outer call makes 2 elements of class [I, and each inner call finds a
    // null class and makes 3 zeroed ints. A size of 0 means no inner calls.
    int32_t count = sizes[0].i;
    if (!classes[0]) {
        sysAssert(dimensions == 1);
        return zeroedArray<Handle>(elementType, count);
    }
    HArrayOfObject* array = MakeObjectArray(classes[0], count);
    if (!array || dimensions == 1) return array;
    for (int32_t i = 0; i < count; ++i) {
        Handle* element = MultiArrayAlloc2(dimensions - 1, classes + 1, sizes + 1, elementType);
        if (!element) return nullptr;
        unhand(array)[i] = element;
    }
    return array;
}

}  // namespace

Handle* newobject(ClassClass* cb, uint8_t* pc, ExecEnv* ee) {
    Handle* object = ObjAlloc(cb, 0);
    if (!object) [[unlikely]] {
        raiseNoRoomFor(cb, pc, ee);
        return nullptr;
    }
    std::memcpy(object->obj, cb->prototype->obj, cb->instance_size);
    return object;
}

HArrayOfChar* MakeString(const char* str, int32_t len) {
    sysAssert(str);
    auto* array = static_cast<HArrayOfChar*>(ArrayAlloc(T_CHAR, len));
    if (array) str2unicode(str, unhand(array), len);
    return array;
}

HArrayOfChar* MakeUniString(const unicode* str, int32_t len) {
    sysAssert(str);
    // Stops at the first zero, so the array can be shorter than len: a, b, 0, c with len 4 gives 2
    // characters.
    int32_t count = 0;
    while (count < len && str[count]) ++count;
    auto* array = static_cast<HArrayOfChar*>(ArrayAlloc(T_CHAR, count));
    if (array) std::copy_n(str, count, unhand(array));
    return array;
}

HArrayOfByte* MakeByteString(const char* bytes, int32_t len) {
    auto* array = zeroedArray<HArrayOfByte>(T_BYTE, len);
    // Without bytes the array stays zeroed; otherwise all len of them must be readable.
    if (array && bytes) std::memcpy(unhand(array), bytes, len);
    return array;
}

HArrayOfObject* MakeObjectArray(ClassClass* elementClass, int32_t len) {
    auto* array = zeroedArray<HArrayOfObject>(T_CLASS, len);
    if (array) elementClassOf(array) = elementClass;
    return array;
}

Handle* MultiArrayAlloc(int dimensions, ClassClass* arrayClass, const stack_item* sizes) {
    sysAssert(isArrayClass(arrayClass));
    int depth = arrayClass->constantpool[kArrayDepthIndex].i;
    int elementType = arrayClass->constantpool[kArrayTypeIndex].i;
    sysAssert(dimensions >= 1 && dimensions <= std::min(depth, kMaxDimensions));

    ClassClass* classes[kMaxDimensions];
    for (int level = 1; level <= dimensions; ++level) {
        ClassClass*& elements = classes[level - 1];
        elements = level < depth ? FindClassFromClass(nullptr, arrayClass->name + level, false, arrayClass)
                                 : innermostClassOf(arrayClass, nullptr);
        // Null is a valid answer only for a primitive innermost type, where MultiArrayAlloc2 goes
        // by elementType instead.
        if (!elements && (level < depth || elementType == T_CLASS)) return nullptr;
    }
    return MultiArrayAlloc2(dimensions, classes, sizes, elementType);
}
