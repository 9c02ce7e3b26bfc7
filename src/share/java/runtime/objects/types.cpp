// The type tests behind instanceof, checkcast and array stores, and those that natives make of their arguments.
#include <algorithm>
#include <cstring>
#include <vector>

#include "classes.h"
#include "exceptions.h"
#include "objects.h"

namespace {

// kFailed means that a class could not be resolved and an exception was raised. It is kept apart
// from kNo so that a search ends there; the public tests turn both into false, so their callers
// must look for a pending exception.
enum class Answer { kNo, kYes, kFailed };

// Needs no class to be loaded.
bool namesInterface(const ClassClass* cb, const ClassClass* interface) {
    const cp_item_type* pool = cb->constantpool;
    // Looks only at the interfaces that the class names itself. A resolved entry can match by
    // identity; otherwise the names are compared, which works on unresolved entries too.
    for (uint16_t index : std::span(cb->implements, cb->implements_count)) {
        if (isResolved(pool, index) && pool[index].clazz == interface) return true;
        if (std::strcmp(GetClassConstantClassName(pool, index), interface->name) == 0) return true;
    }
    return false;
}

// Null after raising.
ClassClass* classConstant(ClassClass* cb, uint16_t index, ExecEnv* ee) {
    bool resolved =
        isResolved(cb->constantpool, index) || ResolveClassConstantFromClass(cb, index, ee, tagMask(CONSTANT_Class));
    return resolved ? cb->constantpool[index].clazz.get() : nullptr;
}

// Class files may chain interfaces to any depth, and in circles: each is searched once, and without recursion.
Answer searchInterfaces(ClassClass* cb, const ClassClass* interface, ExecEnv* ee) {
    if (namesInterface(cb, interface)) return Answer::kYes;
    std::vector<ClassClass*> extending;  // those met so far that have superinterfaces
    // Breadth first: the vector is both the queue and the record of what was met. It is read by
    // index because push_back may move its elements.
    for (size_t next = 0;; cb = extending[next++]) {
        for (uint16_t index : std::span(cb->implements, cb->implements_count)) {
            ClassClass* direct = classConstant(cb, index, ee);
            if (!direct) return Answer::kFailed;
            // Its name was among those already compared when cb was passed to namesInterface, and
            // it leads no further.
            if (direct->implements_count == 0) continue;
            if (namesInterface(direct, interface)) return Answer::kYes;
            // This ends circles. If C implements A, A extends B and B extends A, the queue becomes
            // A, B; A is found again and not added, and the search ends with kNo.
            if (std::ranges::find(extending, direct) == extending.end()) extending.push_back(direct);
        }
        if (next == extending.size()) return Answer::kNo;
    }
}

// Tries the class, then its superclasses. A failure stops the walk as a match does, but returns
// false, so no superclass is searched with an exception pending.
[[gnu::noinline]] bool inheritsInterface(ClassClass* cb, const ClassClass* interface, ExecEnv* ee) {
    for (; cb; cb = superclassOf(cb)) {
        if (cb->implements_count == 0) continue;
        Answer answer = searchInterfaces(cb, interface, ee);
        if (answer != Answer::kNo) return answer == Answer::kYes;
    }
    return false;
}

// Boolean arrays count as bytes too, so the natives that call requireBytes accept both kinds.
bool hasByteElements(const Handle* handle) { return obj_flags(handle) == T_BYTE || obj_flags(handle) == T_BOOLEAN; }

// Raises unless the handle is there and passes the test.
template <class Test>
bool require(const Handle* handle, Test isSuitable) {
    // The null test comes first, so the test itself is never given a null handle.
    if (handle && isSuitable(handle)) return true;
    SignalError(nullptr, handle ? "java/lang/IncompatibleTypeException" : "java/lang/NullPointerException", nullptr);
    return false;
}

}  // namespace

bool is_instance_of(const Handle* handle, ClassClass* cb, ExecEnv* ee) {
    // Null passes, as checkcast and array stores need. For instanceof, where null must give false,
    // the caller has to test for it beforehand.
    if (!handle) return true;
    if (!isArray(handle)) return is_subclass_of(obj_classblock(handle), cb, ee);
    return isArrayClass(cb) ? array_is_instance_of_array_type(handle, cb, ee) : cb == classobject;
}

bool is_subclass_of(ClassClass* cb, ClassClass* target, ExecEnv* ee) {
    // Identity comes first, which also lets an interface pass as a subclass of itself without any
    // search.
    if (cb == target) return true;
    if (target->access & ACC_INTERFACE) return inheritsInterface(cb, target, ee);
    return descendsFrom(cb, target);
}

// Covers the interfaces of cb and their superinterfaces, but not those of its superclasses;
// is_subclass_of covers these as well. False may also mean that resolving failed.
bool ImplementsInterface(ClassClass* cb, ClassClass* interface, ExecEnv* ee) {
    return searchInterfaces(cb, interface, ee) == Answer::kYes;
}

bool array_is_instance_of_array_type(const Handle* array, ClassClass* arrayClass, ExecEnv* ee) {
    int depth = 1;
    int type = obj_flags(array);
    ClassClass* element = type == T_CLASS ? elementClassOf(array).get() : nullptr;
    // An array of arrays has T_CLASS in its header, and the class of its elements records the
    // remaining depth and the innermost type. For int[][] the element class is int[], with depth 1
    // and T_INT, which makes depth 2 and T_INT here.
    bool nested = element && isArrayClass(element);
    if (nested) {
        depth += element->constantpool[kArrayDepthIndex].i;
        type = element->constantpool[kArrayTypeIndex].i;
    }
    const cp_item_type* wanted = arrayClass->constantpool;
    if (depth != wanted[kArrayDepthIndex].i || type != wanted[kArrayTypeIndex].i) return false;
    if (type != T_CLASS) return true;

    // In a one-dimensional array the element class is already the innermost. If resolving it
    // fails, the target is not resolved either, and the result is false with the exception
    // pending.
    if (nested) element = innermostClassOf(element, ee);
    ClassClass* target = element ? innermostClassOf(arrayClass, ee) : nullptr;
    return target && is_subclass_of(element, target, ee);
}

// Null has two meanings: the innermost elements are primitive, and nothing was raised, or their
// class could not be resolved, and an exception was.
ClassClass* innermostClassOf(ClassClass* arrayClass, ExecEnv* ee) {
    if (arrayClass->constantpool[kArrayTypeIndex].i != T_CLASS) return nullptr;
    return classConstant(arrayClass, kArrayClassIndex, ee);
}

ClassClass* classOf(const Handle* handle) { return isArray(handle) ? classobject : obj_classblock(handle); }

const ArrayInfo& arrayInfoOf(const Handle* array) {
    const ArrayInfo* row = std::ranges::find(arrayinfo, obj_flags(array), &ArrayInfo::index);
    // An unknown type code gets the first row, so the reference is valid for any handle.
    return row != std::end(arrayinfo) ? *row : arrayinfo[0];
}

bool isSystemInstance(const Handle* handle, const char* className) {
    if (!handle || isArray(handle)) return false;
    for (const ClassClass* cb = obj_classblock(handle); cb; cb = superclassOf(cb)) {
        // Only a class without a loader counts, so one of the same name that a class loader
        // defined does not pass. Interfaces are not looked at.
        if (!cb->loader && std::strcmp(cb->name, className) == 0) return true;
    }
    return false;
}

bool requireInstance(const Handle* handle, const char* className) {
    return require(handle, [&](const Handle* object) { return isSystemInstance(object, className); });
}

// No value means that an exception was raised. An empty array is no failure: it gives an empty
// span.
std::optional<std::span<int8_t>> requireBytes(const HArrayOfByte* data) {
    if (!require(data, hasByteElements)) return std::nullopt;
    return elementsOf(data);
}

std::optional<std::span<int8_t>> requireByteRange(const HArrayOfByte* data, int32_t offset, int32_t length) {
    auto bytes = requireBytes(data);
    if (!bytes) return std::nullopt;
    // The range must be tested before subspan, which does not check its arguments.
    if (isRangeOf(data, offset, length)) return bytes->subspan(offset, length);
    SignalError(nullptr, "java/lang/ArrayIndexOutOfBoundsException", nullptr);
    return std::nullopt;
}
