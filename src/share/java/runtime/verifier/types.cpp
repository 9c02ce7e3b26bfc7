// Types from signatures, assignability, and merging.
#include "verifier/types.h"

#include <algorithm>

#include "classes.h"
#include "classes/namespaces.h"
#include "signature.h"
#include "verifier/check_code.h"

namespace verifier {
namespace {

// Turns class names and signatures into small type values, and decides what comes of two types
// that meet. Class names are numbered from 1 in classes_ and return addresses from 0 in
// addresses_, and a type carries just the number. Both assignment and merging go through
// merge_fullinfo_types, which hands arrays and classes to their own helpers. Those look a class up
// through find only when the names alone do not decide. A failed lookup is reported against the
// current method, so beginMethod must come before it.
Item primitiveItem(char letter, bool inArray) {
    switch (letter) {
        case SIGNATURE_BOOLEAN:
        case SIGNATURE_BYTE: return inArray ? Item::kByte : Item::kInt;
        case SIGNATURE_CHAR: return inArray ? Item::kChar : Item::kInt;
        case SIGNATURE_SHORT: return inArray ? Item::kShort : Item::kInt;
        case SIGNATURE_INT: return Item::kInt;
        case SIGNATURE_FLOAT: return Item::kFloat;
        case SIGNATURE_LONG: return Item::kLong;
        case SIGNATURE_DOUBLE: return Item::kDouble;
        default: return Item::kVoid;
    }
}

Type innermost(Type type) { return {type.item, 0, type.extra}; }

bool isInterface(const ClassClass* cb) { return cb->access & ACC_INTERFACE; }

}  // namespace

Types::Types(ClassClass* cb) : cb_(cb) {
    // The order matters: kObject and kString in the header have the numbers 1 and 2 built in.
    intern("java/lang/Object");
    intern("java/lang/String");
    currentClass_ = intern(cb->name);
    classes_[currentClass_.extra - 1].record = cb;
}

void Types::beginMethod(const methodblock& mb) {
    mb_ = &mb;
    addresses_.clear();
    addressNumbers_.clear();
    // A name that failed is tried again in the next method, while the records already found are
    // kept.
    for (NamedClass& named : classes_) named.missing = false;
}

Type Types::intern(std::string_view name) {
    // The number is one more than the index in classes_, which leaves 0 free for kNull.
    const auto [entry, isNew] = classNumbers_.try_emplace(std::string(name), classes_.size() + 1);
    if (isNew) classes_.push_back({entry->first});
    return {Item::kObject, 0, entry->second};
}

Type Types::readType(const char*& signature) {
    const size_t depth = std::strspn(signature, "[");
    const char* element = signature + depth;
    signature = skipType(signature);
    // A boolean or a byte is an int by itself but kByte in an array, so "B" gives kInt while "[B"
    // and "[Z" give the same array type. A class name is cut out between its L and its semicolon.
    Type type =
        *element == SIGNATURE_CLASS ? intern({element + 1, signature - 1}) : Type{primitiveItem(*element, depth)};
    type.depth = static_cast<uint16_t>(depth);
    return type;
}

Type Types::ofClass(const char* name) { return *name == SIGNATURE_ARRAY ? readType(name) : intern(name); }

MethodType Types::ofMethod(const char* signature) {
    MethodType method;
    // Steps over the opening parenthesis, and readType then moves the pointer past each argument:
    // (I[J)V gives an int and an array of long, then void.
    for (++signature; *signature != SIGNATURE_ENDFUNC;) method.arguments.push_back(readType(signature));
    method.result = readType(++signature);
    return method;
}

Type Types::ofReturnAddress(const ReturnAddress& address) {
    const auto [entry, isNew] = addressNumbers_.try_emplace(address, addresses_.size());
    if (isNew) addresses_.push_back(address);
    return {Item::kReturnAddress, 0, entry->second};
}

// Each name gets one answer for a whole method, so that types only ever widen and the dataflow ends.
ClassClass* Types::find(Type type) {
    NamedClass& named = classes_[type.extra - 1];
    if (named.record || named.missing) return named.record;
    named.record = FindClassFromClass(nullptr, named.name.c_str(), false, cb_);
    named.missing = !named.record;
    if (named.missing) report(*mb_, "Cannot find class " + named.name);
    return named.record;
}

bool Types::needsConstructor(Type made) {
    const ClassClass* start = made == kUninitializedThis ? superclassOf(cb_) : find(made);
    // No start means a class that cannot be found, which needs a constructor, or
    // kUninitializedThis in a class without a superclass, which does not.
    if (!start) return made != kUninitializedThis;
    const ClassClass* nearest = firstWithConstructor(start);
    return nearest && nearest != classobject;
}

// A class without constructors of its own has nothing to skip, so its objects get the nearest ancestor's.
bool Types::isConstructorFor(Type made, Type owner) {
    if (owner == (made == kUninitializedThis ? currentClass_ : made)) return true;
    if (!owner.is(Item::kObject)) return false;
    const ClassClass* start = made == kUninitializedThis ? superclassOf(cb_) : find(made);
    const ClassClass* nearest = start ? firstWithConstructor(start) : nullptr;
    return nearest && find(owner) == nearest;
}

Type Types::merge(Type incoming, Type recorded) {
    if (incoming.is(Item::kReturnAddress) && recorded.is(Item::kReturnAddress)) {
        const ReturnAddress &first = returnAddress(incoming), &second = returnAddress(recorded);
        if (first.subroutine != second.subroutine) return kBogus;
        // Written registers 1 and 2 merge to both. The union is computed before ofReturnAddress
        // may grow addresses_, which would leave first and second dangling.
        return ofReturnAddress({first.subroutine, first.written | second.written});
    }
    // The order of the two counts: a String merged into a recorded Runnable leaves Runnable, but a
    // Runnable merged into a recorded String gives Object.
    return is_assignable_to(incoming, recorded) ? recorded : merge_fullinfo_types(incoming, recorded, false);
}

// For an assignment, the answer is the target exactly when the value may be assigned to it.
Type Types::merge_fullinfo_types(Type value, Type target, bool for_assignment) {
    if (value == target) return target;
    if (!value.isReference() || !target.isReference()) return kBogus;
    if (value == kNull || target == kObject) return target;
    if (target == kNull) return value;
    if (value == kObject) {
        if (!for_assignment || target.isArray()) return kObject;
        const ClassClass* targetClass = find(target);
        if (!targetClass) return kBogus;
        return isInterface(targetClass) ? target : kObject;
    }
    if (value.isArray() || target.isArray()) return mergeArrays(value, target, for_assignment);
    return mergeClasses(value, target, for_assignment);
}

Type Types::mergeArrays(Type value, Type target, bool for_assignment) {
    if (value.depth != target.depth) {
        const Type shallower = target.depth < value.depth ? target : value;
        // String[][] and Object[] meet in Object[], since an array is an Object too; int[][] and
        // String[] have nothing in common.
        return innermost(shallower) == kObject ? shallower : kBogus;
    }
    Type merged = merge_fullinfo_types(innermost(value), innermost(target), for_assignment);
    // kBogus must keep depth 0, or it would no longer compare equal to kBogus.
    if (merged != kBogus) merged.depth = target.depth;
    return merged;
}

Type Types::mergeClasses(Type value, Type target, bool for_assignment) {
    const ClassClass* targetClass = find(target);
    ClassClass* valueClass = targetClass ? find(value) : nullptr;
    if (!valueClass) return kBogus;
    if (isInterface(targetClass)) return for_assignment ? target : kObject;
    if (isInterface(valueClass)) return kObject;
    // Here kObject means refusal: the target is some other class, so the comparison in
    // is_assignable_to fails.
    if (for_assignment) return descendsFrom(valueClass, targetClass) ? target : kObject;
    return commonSuperclass(valueClass, targetClass);
}

// An ancestor whose name means another class to this loader cannot be named here, and is passed over.
Type Types::commonSuperclass(ClassClass* first, const ClassClass* second) {
    for (ClassClass* ancestor = first; ancestor; ancestor = superclassOf(ancestor)) {
        if (!descendsFrom(second, ancestor) || !bindName(cb_->loader, ancestor)) continue;
        const Type type = intern(ancestor->name);
        classes_[type.extra - 1].record = ancestor;
        return type;
    }
    return kObject;
}

}  // namespace verifier
