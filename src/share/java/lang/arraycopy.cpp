// Copies between arrays: System's nine, and the steps that Object.copy shares with them.
#include "alloc.h"
#include "natives.h"
#include "support.h"

namespace {

// Raises when it is false.
bool checkCopy(const Handle* src, int32_t srcpos, const Handle* dst, int32_t dstpos, int32_t length,
               bool (*isSuitable)(const Handle*)) {
    // The null test comes first because the later ones read the arrays, and the range test last
    // because only a suitable array has a length to compare.
    if (!src || !dst) return fail(kNullPointer);
    if (!isSuitable(src) || !isSuitable(dst)) return fail(kIncompatibleType);
    if (!isRangeOf(src, srcpos, length) || !isRangeOf(dst, dstpos, length)) return fail(kOutOfBounds);
    return true;
}

// The caller picks the native by type. A wrong pick is refused only where it would leave an array or touch references.
template <size_t elementSize>
void copyPrimitives(const Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos, int32_t length) {
    // isArray must come first, since the other two tests read the flags as those of an array. An
    // int copy on a byte[8] is refused, as 1 < 4: position 7 would lie at byte 28. A byte copy on
    // an int[8] passes and stays within its first 8 bytes.
    auto isSuitable = [](const Handle* array) {
        return isArray(array) && !holdsReferences(array) && sizearray(obj_flags(array), 1) >= elementSize;
    };
    if (!checkCopy(src, srcpos, dst, dstpos, length, isSuitable)) return;
    moveElements(dst->obj.as<char>() + dstpos * elementSize, src->obj.as<char>() + srcpos * elementSize,
                 length * elementSize, elementSize);
}

stack_item* wordsOf(const Handle* array) { return array->obj.as<stack_item>(); }

void moveWord(stack_item* to, const stack_item* from) { storeShared(&to->i, loadShared<int32_t>(&from->i)); }

// Copes with overlap by its direction. Moving 1, 2, 3 up by one place stores 3 first, then 2, then
// 1; the other direction would store 1 three times. The byte count must be a multiple of the unit,
// as a remainder is dropped.
template <class Unit>
void moveUnits(void* to, const void* from, size_t bytes) {
    auto* target = static_cast<Unit*>(to);
    const auto* source = static_cast<const Unit*>(from);
    const size_t count = bytes / sizeof(Unit);
    if (target < source) {
        for (size_t i = 0; i < count; ++i) storeShared(target + i, loadShared<Unit>(source + i));
    } else {
        for (size_t i = count; i-- > 0;) storeShared(target + i, loadShared<Unit>(source + i));
    }
}

}  // namespace

void moveElements(void* to, const void* from, size_t bytes, size_t elementSize) {
    // A word holds whole elements, or half of a long or a double, as the interpreter moves them.
    if ((koda::toWord(to) | koda::toWord(from) | bytes) % sizeof(uint32_t) == 0) {
        return moveUnits<uint32_t>(to, from, bytes);
    }
    // Reached when an address or the size is not a multiple of 4, say three chars, which take 6
    // bytes. Moving them as halves keeps a char from being seen half written.
    if (elementSize == sizeof(uint16_t)) return moveUnits<uint16_t>(to, from, bytes);
    moveUnits<uint8_t>(to, from, bytes);
}

void moveWords(stack_item* to, const stack_item* from, int32_t count) {
    moveUnits<uint32_t>(to, from, count * sizeof(stack_item));
}

// The caller has checked both ranges and that both arrays hold references. The tests here concern
// the element classes alone.
void copyCheckedReferences(const Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos, int32_t length) {
    ClassClass* wanted = elementClassOf(dst);
    if (wanted == elementClassOf(src) || wanted == classobject) {
        return moveWords(wordsOf(dst) + dstpos, wordsOf(src) + srcpos, length);
    }
    if (!wanted) return SignalError(nullptr, kIncompatibleType, kNoElementClass);

    ExecEnv* ee = EE();
    // Going upwards is enough: an array copied onto itself has equal element classes and was moved
    // above. When element 2 is refused, elements 0 and 1 stay copied.
    for (int32_t i = 0; i < length; ++i) {
        stack_item element;
        // The local copy is what is tested and then stored, so a change to the source by another
        // thread cannot slip in between.
        moveWord(&element, wordsOf(src) + srcpos + i);
        if (!is_instance_of(element.h, wanted, ee)) {
            // The test itself can raise, and that exception is kept.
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
