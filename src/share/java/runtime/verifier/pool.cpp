// Checks a constant pool.
#include "verifier/pool.h"

#include "classes/record.h"
#include "verifier/legal.h"

namespace verifier {
namespace {

// constantType() keeps this bit while isEntry() compares the bare tag, so a resolved text entry
// still matches CONSTANT_Utf8.
constexpr uint8_t kResolved = CONSTANT_POOL_ENTRY_RESOLVED;

// Entry 0 is never a valid target, and the count is one past the last: with a count of 5, indexes
// 1 to 4 are good.
bool isIndex(const ClassClass* cb, unsigned index) { return index >= 1 && index < cb->constantpool_count; }

bool isEntry(const ClassClass* cb, unsigned index, ConstantTag tag) {
    // The range test must come first, as it guards the read of the pool.
    return isIndex(cb, index) && constantTag(cb->constantpool, index) == tag;
}

// Looks only at the entry's state and at the tags of the entries it points to. It follows no link
// further, so it can run on a pool about which nothing is known yet.
bool checkLinks(const ClassClass* cb, unsigned index) {
    const cp_item_type cell = cb->constantpool[index];
    const auto badIndex = [&] { return CCerror(cb, "Bad index in constant pool #%d", index); };
    switch (constantType(cb->constantpool, index)) {
        case CONSTANT_Class:
        case CONSTANT_String: return isEntry(cb, cell.i, CONSTANT_Utf8) || badIndex();
        case CONSTANT_Fieldref:
        case CONSTANT_Methodref:
        case CONSTANT_InterfaceMethodref:
            return (isEntry(cb, firstIndex(cell), CONSTANT_Class) &&
                    isEntry(cb, secondIndex(cell), CONSTANT_NameAndType)) ||
                   badIndex();
        case CONSTANT_NameAndType:
            // An index out of range is reported with the entry's number; one in range that leads
            // to the wrong kind of entry gets the message below.
            if (!isIndex(cb, firstIndex(cell)) || !isIndex(cb, secondIndex(cell))) return badIndex();
            return (isEntry(cb, firstIndex(cell), CONSTANT_Utf8) && isEntry(cb, secondIndex(cell), CONSTANT_Utf8)) ||
                   CCerror(cb, "Bad index in constant pool.");
        case CONSTANT_Class | kResolved:
            // The one class that may be resolved at this point is the class being checked. Any
            // other falls through to the complaint.
            if (cell.clazz.get() == cb) return true;
            [[fallthrough]];
        case CONSTANT_Fieldref | kResolved:
        case CONSTANT_Methodref | kResolved:
        case CONSTANT_InterfaceMethodref | kResolved:
        case CONSTANT_NameAndType | kResolved: return CCerror(cb, "Improperly resolved constant pool #%d", index);
        // These entries hold their own value, so they must already be marked as resolved.
        case CONSTANT_Utf8:
        case CONSTANT_Integer:
        case CONSTANT_Float:
        case CONSTANT_Long:
        case CONSTANT_Double: return CCerror(cb, "Improperly unresolved constant pool #%d", index);
        // Resolved text, numbers and strings end here.
        default: return true;
    }
}

// Follows links without testing them, so checkLinks() must have passed for the whole pool.
bool checkNames(const ClassClass* cb, unsigned index) {
    switch (constantType(cb->constantpool, index)) {
        case CONSTANT_Class:
            return is_legal_fieldname(cb, GetClassConstantClassName(cb->constantpool, index), NameKind::kClass);
        case CONSTANT_Fieldref: {
            const MemberReference field = memberReference(cb, index);
            return is_legal_fieldname(cb, field.name, NameKind::kField) &&
                   is_legal_field_signature(cb, field.name, field.signature);
        }
        case CONSTANT_Methodref:
        case CONSTANT_InterfaceMethodref: {
            const MemberReference method = memberReference(cb, index);
            return is_legal_fieldname(cb, method.name, NameKind::kMethod) &&
                   is_legal_method_signature(cb, method.name, method.signature);
        }
        // A NameAndType isn't judged by itself, because only the entry that uses it tells whether
        // a field or a method is meant.
        default: return true;
    }
}

}  // namespace

bool verify_constant_pool(const ClassClass* cb) {
    // Two full passes and not one, since an entry may point to a later one whose links must be
    // known to be good before its name is read.
    for (const auto check : {checkLinks, checkNames}) {
        for (unsigned index = 1; index < cb->constantpool_count; ++index) {
            if (!check(cb, index)) return false;
        }
    }
    return true;
}

// Goes from the entry to its class and its NameAndType, and from there to the two texts. No index
// is tested, and the name and signature are the pool's own pointers, good only as long as the pool
// is.
MemberReference memberReference(const ClassClass* cb, unsigned index) {
    const cp_item_type* pool = cb->constantpool;
    const cp_item_type nameAndType = pool[secondIndex(pool[index])];
    return {GetClassConstantClassName(pool, firstIndex(pool[index])), pool[firstIndex(nameAndType)].cp,
            pool[secondIndex(nameAndType)].cp};
}

}  // namespace verifier
