// Copies between arrays: System's nine, and the steps that Object.copy shares with them.
#include <cstring>

#include "alloc.h"
#include "natives.h"
#include "support.h"

namespace {

// Raises when it is false.
bool checkCopy(const Handle* src, int32_t srcpos, const Handle* dst, int32_t dstpos, int32_t length,
               bool (*isSuitable)(const Handle*)) {
    if (!src || !dst) return fail(kNullPointer);
    if (!isSuitable(src) || !isSuitable(dst)) return fail(kIncompatibleType);
    if (!isRangeOf(src, srcpos, length) || !isRangeOf(dst, dstpos, length)) return fail(kOutOfBounds);
    return true;
}

// The caller picks the native by type. A wrong pick is refused only where it would leave an array or touch references.
template <size_t elementSize>
void copyPrimitives(const Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos, int32_t length) {
    auto isSuitable = [](const Handle* array) {
        return isArray(array) && !holdsReferences(array) && sizearray(obj_flags(array), 1) >= elementSize;
    };
    if (!checkCopy(src, srcpos, dst, dstpos, length, isSuitable)) return;
    std::memmove(dst->obj.as<char>() + dstpos * elementSize, src->obj.as<char>() + srcpos * elementSize,
                 length * elementSize);
}

stack_item* wordsOf(const Handle* array) { return array->obj.as<stack_item>(); }

void moveWord(stack_item* to, const stack_item* from) {
    __atomic_store_n(&to->i, __atomic_load_n(&from->i, __ATOMIC_RELAXED), __ATOMIC_RELAXED);
}

}  // namespace

void moveWords(stack_item* to, const stack_item* from, int32_t count) {
    if (to < from) {
        for (int32_t i = 0; i < count; ++i) moveWord(to + i, from + i);
    } else {
        for (int32_t i = count - 1; i >= 0; --i) moveWord(to + i, from + i);
    }
}

void copyCheckedReferences(const Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos, int32_t length) {
    ClassClass* wanted = elementClassOf(dst);
    if (wanted == elementClassOf(src) || wanted == classobject) {
        return moveWords(wordsOf(dst) + dstpos, wordsOf(src) + srcpos, length);
    }
    if (!wanted) return SignalError(nullptr, kIncompatibleType, kNoElementClass);

    ExecEnv* ee = EE();
    for (int32_t i = 0; i < length; ++i) {
        stack_item element;
        moveWord(&element, wordsOf(src) + srcpos + i);
        if (!is_instance_of(element.h, wanted, ee)) {
            if (!exceptionOccurred(ee)) fail(kIncompatibleType);
            return;
        }
        moveWord(wordsOf(dst) + dstpos + i, &element);
    }
}

#define PRIMITIVE_ARRAYCOPY(type, elementSize)                                                                  \
    void java_lang_System_##type##_arraycopy(Handle*, Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos, \
                                             int32_t length) {                                                  \
        copyPrimitives<elementSize>(src, srcpos, dst, dstpos, length);                                          \
    }

PRIMITIVE_ARRAYCOPY(boolean, 1)
PRIMITIVE_ARRAYCOPY(byte, 1)
PRIMITIVE_ARRAYCOPY(short, 2)
PRIMITIVE_ARRAYCOPY(char, 2)
PRIMITIVE_ARRAYCOPY(int, 4)
PRIMITIVE_ARRAYCOPY(long, 8)
PRIMITIVE_ARRAYCOPY(float, 4)
PRIMITIVE_ARRAYCOPY(double, 8)

void java_lang_System_object_arraycopy(Handle*, Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos,
                                       int32_t length) {
    if (checkCopy(src, srcpos, dst, dstpos, length, holdsReferences))
        copyCheckedReferences(src, srcpos, dst, dstpos, length);
}
