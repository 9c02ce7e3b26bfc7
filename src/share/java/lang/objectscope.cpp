// The natives of java.util.ObjectScope, with which trusted code looks into any object.
#include <vector>

#include "natives.h"
#include "signature.h"
#include "support.h"

namespace {

// Null after raising.
ClassClass* inspectedClass(const Handle* o) {
    // Asked first, so that a refused caller learns nothing of the object, not even whether it is
    // null.
    if (!requireTrustedStack()) return nullptr;
    if (!o) return fail(kNullPointer);
    // For an array the methods word holds the type and length, so obj_classblock must not be
    // reached with one.
    if (isArray(o)) return fail(kIncompatibleType, "array has no fields or methods");
    return obj_classblock(o);
}

std::span<fieldblock* const> slotsOf(ClassClass* cb) {
    // Has to come before slottable is read. The span points into the class's own table and owns
    // nothing.
    makeslottable(cb);
    return {cb->slottable, cb->slottbl_size};
}

template <class Describe>
HArrayOfObject* describeSlots(const Handle* o, Describe describe) {
    ClassClass* cb = inspectedClass(o);
    if (!cb) return nullptr;
    std::vector<std::string> texts;
    // One text for each slot, in slot order, with none left out. That is what makes an index into
    // the result usable as a slot.
    for (const fieldblock* field : slotsOf(cb)) texts.push_back(describe(*field));
    return makeStringArray(texts);
}

std::string valueText(const fieldblock& field, const stack_item* value) {
    switch (field.signature[0]) {
        case SIGNATURE_BYTE:
        case SIGNATURE_INT:
        case SIGNATURE_SHORT: return numberText("%d", value->i);
        // Printable ASCII is quoted and the rest is in hex: 65 gives 'A' and 10 gives 0XA.
        case SIGNATURE_CHAR: return numberText(value->i >= ' ' && value->i <= '~' ? "'%c'" : "%#X", value->i);
        case SIGNATURE_DOUBLE: return numberText("%G", loadWide<double>(value));
        case SIGNATURE_FLOAT: return numberText("%g", value->f);
        // The two words in the order they are stored, not joined to one number.
        case SIGNATURE_LONG: return numberText("long(%X,%X)", value[0].i, value[1].i);
        // Says only whether there is an object, which getObject can then fetch.
        case SIGNATURE_CLASS: return value->h ? "=>" : "null";
        case SIGNATURE_VOID: return "void";
        case SIGNATURE_BOOLEAN: return value->i ? "true" : "false";
        case SIGNATURE_ARRAY: {
            const Handle* array = value->h;
            return array ? arrayInfoOf(array).name : "null";
        }
        default: return "bogus type signature";
    }
}

}  // namespace

Handle* java_util_ObjectScope_getObject(Handle*, Handle* o, int32_t slot) {
    ClassClass* cb = inspectedClass(o);
    if (!cb) return nullptr;
    auto slots = slotsOf(cb);
    // The range is tested before the slot is read. Fields that hold arrays are refused like
    // numbers, since only SIGNATURE_CLASS passes.
    if (slot < 0 || slot >= std::ssize(slots) || slots[slot]->signature[0] != SIGNATURE_CLASS) {
        return fail("IllegalArgumentException");
    }
    // Null here may simply be the field's value, with no exception raised.
    return valueOf(*slots[slot], o)->h;
}

HArrayOfObject* java_util_ObjectScope_getFields(Handle*, Handle* o) {
    return describeSlots(o, [](const fieldblock& field) { return field.name; });
}

HArrayOfObject* java_util_ObjectScope_getValues(Handle*, Handle* o) {
    return describeSlots(o, [o](const fieldblock& field) { return valueText(field, valueOf(field, o)); });
}

HArrayOfObject* java_util_ObjectScope_getMethods(Handle*, Handle* o) {
    ClassClass* cb = inspectedClass(o);
    if (!cb) return nullptr;
    std::vector<std::string> names;
    for (const methodblock* mb : std::span(&cb->methodtable->methods[0], cb->methodtable_size)) {
        // An empty place keeps its entry, so positions in the result match those in the method
        // table.
        names.emplace_back(mb ? mb->fb.name : "<empty>");
    }
    return makeStringArray(names);
}
