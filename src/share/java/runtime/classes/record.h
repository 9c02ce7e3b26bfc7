// The parts of a class record: the memory that it owns, and its constant pool.
#pragma once

#include <string_view>

#include "classes.h"

// Zeroed, 8-aligned memory in the low region that lives as long as the record. Null when there is none.
void* allocateForClass(ClassClass* cb, size_t bytes);
char* copyForClass(ClassClass* cb, std::string_view text);

// Gives the class a pool of empty entries.
bool allocateConstantPool(ClassClass* cb, uint16_t count);

// A type byte is published after its cell.
inline void CONSTANT_POOL_TYPE_TABLE_PUT(uint8_t* types, uint16_t index, uint8_t type) {
    __atomic_store_n(&types[index], type, __ATOMIC_RELEASE);
}
inline void CONSTANT_POOL_TYPE_TABLE_SET_RESOLVED(uint8_t* types, uint16_t index) {
    __atomic_fetch_or(&types[index], CONSTANT_POOL_ENTRY_RESOLVED, __ATOMIC_RELEASE);
}

constexpr uint8_t resolved(ConstantTag tag) { return tag | CONSTANT_POOL_ENTRY_RESOLVED; }

// The two indexes in an unresolved member reference or NameAndType entry.
inline unsigned firstIndex(cp_item_type cell) { return static_cast<uint32_t>(cell.i) >> 16; }
inline unsigned secondIndex(cp_item_type cell) { return cell.i & UINT16_MAX; }

// The text of an entry; null when it is of another kind.
inline const char* constantText(const cp_item_type* pool, unsigned index) {
    return constantTag(pool, index) == CONSTANT_Utf8 ? pool[index].cp.get() : nullptr;
}
