// Layout: the offsets of instance fields, and the slots of methods. Native code is compiled against these rules.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "classes/linker.h"
#include "classes/record.h"
#include "panic.h"

namespace {

// A quick instruction names a field's word, or a slot, in one byte.
constexpr unsigned kMaxFieldOffset = UINT8_MAX * sizeof(stack_item);
constexpr unsigned kMaxSlot = UINT8_MAX;
// Real slots start at 1, which leaves 0 free to mean that no ancestor has the method.
constexpr unsigned kNoSlot = 0;

constexpr uint32_t kSmallestTotalHash = 64;
// Aligned tables have zeros in the low bits of their address, where the methods word of an array
// holds its element type.
constexpr size_t kMethodTableAlignment = 1 << kArrayTypeBits;

const char* overLimit(const fieldblock& member, const char* what) {
    std::fprintf(stderr, "%s.%s: Number of %s > 256 for this class (internal error)\n", member.clazz->name, member.name,
                 what);
    return kFileFormat;
}

// Order matters, and the sum wraps at 32 bits: from 0, "ab" gives 97 * 7 + 98 = 777.
uint32_t fold(uint32_t hash, const char* text) {
    for (; *text; text++) hash = hash * 7 + static_cast<uint8_t>(*text);
    return hash;
}

// Covers the class's own fields that are neither static nor transient, in file order. Renaming,
// retyping or reordering them changes the hash.
void hashFields(ClassClass* cb) {
    uint32_t hash = 0;
    for (const fieldblock& fb : fieldsOf(cb))
        if (!(fb.access & (ACC_STATIC | ACC_TRANSIENT))) hash = fold(fold(hash, fb.name), fb.signature);
    cb->thishash = hash;
    // The subtraction may wrap, which is harmless for unsigned values. The superclass must have
    // been through here first.
    cb->totalhash = cb->superclass ? hash - superclassOf(cb)->totalhash : hash;
    // Totals below 64 are moved up out of that range: 5 becomes 69.
    if (cb->totalhash < kSmallestTotalHash) cb->totalhash += kSmallestTotalHash;
}

// The search does not stop at the first match, so the most distant ancestor that declares the
// method decides. Ancestors must already have their slots.
unsigned inheritedSlot(const fieldblock& method) {
    unsigned slot = kNoSlot;
    for (const ClassClass* cb = superclassOf(method.clazz); cb; cb = superclassOf(cb))
        for (const methodblock& mb : methodsOf(cb))
            if (std::strcmp(mb.fb.name, method.name) == 0 && std::strcmp(mb.fb.signature, method.signature) == 0)
                slot = mb.fb.u.offset;
    return slot;
}

methodtable* allocateMethodTable(ClassClass* cb) {
    const size_t size = sizeof(methodtable) + cb->methodtable_size * sizeof(methodblock*);
    // Spare bytes let std::align move the start up to the next boundary wherever the block begins.
    size_t room = size + kMethodTableAlignment - 1;
    void* memory = allocateForClass(cb, room);
    return memory ? static_cast<methodtable*>(std::align(kMethodTableAlignment, size, memory, room)) : nullptr;
}

// Stores the fields of the class's ancestors, and then its own.
fieldblock** fillSlots(const ClassClass* cb, fieldblock** slot) {
    // Ancestors come first, so a field has the same index in the tables of the class and of its
    // subclasses.
    if (cb->superclass) slot = fillSlots(superclassOf(cb), slot);
    for (fieldblock& fb : fieldsOf(cb)) *slot++ = &fb;
    return slot;
}

}  // namespace

// The offset is where the class's first own instance field goes. If fields start at word 2, a long
// there fills words 2 and 3, and the next field gets word 4.
const char* ResolveFields(ClassClass* cb, unsigned offset) {
    for (fieldblock& fb : fieldsOf(cb)) {
        if (fb.access & ACC_STATIC) continue;
        if (offset > kMaxFieldOffset) return overLimit(fb, "instance variables");
        fb.u.offset = offset;
        offset += (isWide(&fb) ? 2 : 1) * sizeof(stack_item);
    }
    cb->instance_size = static_cast<uint16_t>(offset);
    hashFields(cb);
    return nullptr;
}

const char* ResolveMethods(ClassClass* cb) {
    const ClassClass* super = superclassOf(cb);
    // The size counts the unused slot 0, so it is also the next free slot. If the superclass has
    // size 12, an override of slot 5 keeps 5, two new methods get 12 and 13, and the size becomes
    // 14.
    unsigned nextSlot = super ? super->methodtable_size : kNoSlot + 1;
    for (methodblock& mb : methodsOf(cb)) {
        mb.CompiledCode = CallInterpreted;
        unsigned slot = inheritedSlot(mb.fb);
        if (slot == kNoSlot) slot = nextSlot++;
        // Checked before the slot is stored, so the size set below is at most 256 unless the
        // superclass's was larger.
        if (slot > kMaxSlot) return overLimit(mb.fb, "methods");
        mb.fb.u.offset = slot;
    }
    cb->methodtable_size = static_cast<uint16_t>(nextSlot);

    methodtable* table = allocateMethodTable(cb);
    if (!table) return kOutOfMemory;
    table->classdescriptor = cb;
    // Inherited slots keep their numbers, so the superclass's entries are copied to the same
    // positions. Its table must therefore exist by now.
    if (super) std::copy_n(super->methodtable->methods, super->methodtable_size, table->methods);
    // Set only after the copy, because classObjectMethods takes a table that is not null as ready
    // for use.
    cb->methodtable = table;
    return nullptr;
}

void makeslottable(ClassClass* cb) {
    ClassLock lock;
    // Checked under the lock, so threads that arrive together build one table.
    if (cb->slottable) return;
    size_t count = 0;
    // Static fields count too, because fillSlots stores every field block. The allocation has at
    // least one entry, even for a class without fields.
    for (const ClassClass* each = cb; each; each = superclassOf(each)) count += each->fields_count;
    // Not among the record's own blocks, to which a thread that resolves the class adds without this lock.
    cb->slottable = static_cast<fieldblock**>(java_malloc(std::max<size_t>(count, 1) * sizeof(fieldblock*)));
    if (!cb->slottable) out_of_memory();
    fillSlots(cb, cb->slottable);
    // The recorded size stops at 65535, the most its type can hold, though the table itself has
    // all the entries.
    cb->slottbl_size = static_cast<uint16_t>(std::min<size_t>(count, UINT16_MAX));
}
