// Making and releasing class records, those of array classes among them.
#include "classes/record.h"

#include <utility>

#include "koda/memory.h"
#include "panic.h"
#include "signature.h"

// Precedes each piece of memory that a record owns.
struct ClassBlock {
    // Links the pieces into the list that FreeClass walks. The usable memory begins right behind
    // this header.
    ClassBlock* next;
};

ClassClass* allocateClass() { return static_cast<ClassClass*>(koda::allocateZeroed(sizeof(ClassClass))); }

void* allocateForClass(ClassClass* cb, size_t bytes) {
    auto* block = static_cast<ClassBlock*>(koda::allocateZeroed(sizeof(ClassBlock) + bytes));
    if (!block) return nullptr;
    block->next = std::exchange(cb->blocks, block);
    return block + 1;
}

char* copyForClass(ClassClass* cb, std::string_view text) {
    auto* copy = static_cast<char*>(allocateForClass(cb, text.size() + 1));
    // The last byte is already zero, so no terminator has to be written.
    if (copy) text.copy(copy, text.size());
    return copy;
}

bool allocateConstantPool(ClassClass* cb, uint16_t count) {
    auto* pool = static_cast<cp_item_type*>(allocateForClass(cb, count * sizeof(cp_item_type)));
    auto* types = static_cast<uint8_t*>(allocateForClass(cb, count));
    // If only one of the two was allocated, it already hangs on the record and is released with
    // it. The record's pool and count remain untouched.
    if (!pool || !types) return false;
    pool[0].types = types;
    cb->constantpool = pool;
    cb->constantpool_count = count;
    return true;
}

void FreeClass(ClassClass* cb) {
    sysAssert(!hasFlag(cb, CCF_IsListed));
    while (cb->blocks) koda::release(std::exchange(cb->blocks, cb->blocks->next));
    // Comes last, because the head of the block list lies inside the record.
    koda::release(cb);
}

const char* GetClassConstantClassName(const cp_item_type* pool, unsigned index) {
    if (constantTag(pool, index) != CONSTANT_Class) return nullptr;
    // Another thread may be resolving the entry, so the cell must speak for itself: no record lies at an address
    // small enough to be an index.
    const cp_item_type cell{.i = __atomic_load_n(&pool[index].i, __ATOMIC_ACQUIRE)};
    // The cell was loaded once, so the test and the use see the same value. A second read might
    // find a record where an index was tested. A cell that holds 7 gives the text of entry 7.
    return cell.i <= UINT16_MAX ? constantText(pool, cell.i) : cell.clazz->name;
}

namespace {

// T_NORMAL_OBJECT when this is not exactly one type that an array can hold.
ArrayType elementTypeOf(std::string_view element) {
    // "LFoo;" is accepted, while "L;" has no name and "L[I;" wraps an array as if it were a class.
    if (element.size() > 2 && element.front() == SIGNATURE_CLASS && element.back() == SIGNATURE_ENDCLASS)
        return element[1] == SIGNATURE_ARRAY ? T_NORMAL_OBJECT : T_CLASS;
    // An element of any other length becomes a zero character and reaches the default, so "II"
    // does not pass for an int.
    switch (element.size() == 1 ? element.front() : '\0') {
        case SIGNATURE_BOOLEAN: return T_BOOLEAN;
        case SIGNATURE_BYTE: return T_BYTE;
        case SIGNATURE_CHAR: return T_CHAR;
        case SIGNATURE_DOUBLE: return T_DOUBLE;
        case SIGNATURE_FLOAT: return T_FLOAT;
        case SIGNATURE_INT: return T_INT;
        case SIGNATURE_LONG: return T_LONG;
        case SIGNATURE_SHORT: return T_SHORT;
        default: return T_NORMAL_OBJECT;
    }
}

template <class T>
T required(T allocated) {
    if (!allocated) out_of_memory();
    return allocated;
}

}  // namespace

// The record comes back without a loader and outside the class table; FindClassLoaderArrayClass
// sets the one and then enters it in the other.
ClassClass* createFakeArrayClass(const char* name) {
    sysAssert(name[0] == SIGNATURE_ARRAY);
    const int depth = static_cast<int>(std::strspn(name, "["));
    // For "[[Lfoo/Bar;" the depth is 2 and the element is "Lfoo/Bar;", which makes the type
    // T_CLASS.
    const std::string_view element = name + depth;
    const ArrayType type = elementTypeOf(element);
    // Decided before anything is allocated, so a malformed name leaves nothing to release.
    if (type == T_NORMAL_OBJECT) return nullptr;

    ClassClass* cb = required(allocateClass());
    cb->major_version = 45;
    cb->minor_version = 2;
    cb->access = ACC_PUBLIC | ACC_FINAL | ACC_ABSTRACT;
    cb->name = required(copyForClass(cb, name));
    cb->super_name = "java/lang/Object";

    required(allocateConstantPool(cb, kArrayPoolSize));
    cp_item_type* pool = cb->constantpool;
    uint8_t* types = pool[0].types;
    for (unsigned index = 1; index < kArrayPoolSize; index++) types[index] = resolved(CONSTANT_Integer);
    pool[kArrayDepthIndex].i = depth;
    pool[kArrayTypeIndex].i = type;
    if (type == T_CLASS) {
        // Left unresolved with the index of a text in its cell, as in a pool read from a file, so
        // GetClassConstantClassName can find the element's name.
        types[kArrayClassIndex] = CONSTANT_Class;
        pool[kArrayClassIndex].i = kArrayClassNameIndex;
        types[kArrayClassNameIndex] = resolved(CONSTANT_Utf8);
        // Drops the L and the semicolon: of the 9 characters in "Lfoo/Bar;", the 7 from position 1
        // give "foo/Bar".
        pool[kArrayClassNameIndex].cp = required(copyForClass(cb, element.substr(1, element.size() - 2)));
    }
    return cb;
}
