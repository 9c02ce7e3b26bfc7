// Resolving the entries of a constant pool, each when it is first used.
//
// Working out an entry's value may run Java code, so it is done with no lock held, by every thread that finds the entry
// unresolved. The first to finish stores its value and then the resolved bit; after that the entry never changes.
#include <mutex>
#include <optional>
#include <string>

#include "alloc.h"
#include "classes/linker.h"
#include "classes/namespaces.h"
#include "classes/record.h"
#include "exceptions.h"
#include "panic.h"
#include "strid.h"
#include "utf.h"

namespace {

constexpr size_t kMaxDetail = 255;

// Keeps a cell and its type byte together. Nothing waits or reaches a safe point while holding it.
std::mutex cellLock;

struct Request {
    const ClassClass* accessor;  // whose rights count; null for all rights
    ClassClass* current;         // whose loader is asked
    cp_item_type* pool;
    ExecEnv* ee;  // has no exception pending, until the request fails
};

// An entry's final value; none when an exception has been raised.
using Value = std::optional<cp_item_type>;

bool resolveEntry(const Request& request, unsigned index);

std::nullopt_t fail(const Request& request, const char* failure, const std::string& detail) {
    raiseFailure(request.ee, failure, detail.substr(0, kMaxDetail).c_str());
    return std::nullopt;
}

// An entry names one of the wrong kind, which can happen in a class that was not verified.
std::nullopt_t malformed(const Request& request) {
    return fail(request, kFileFormat, request.current ? request.current->name : "");
}

bool resolvePart(const Request& request, unsigned index, ConstantTag tag) {
    if (constantTag(request.pool, index) == tag) return resolveEntry(request, index);
    malformed(request);
    return false;
}

// ---- Classes ----

// A loader that meets a class which failed verification gives no class at all.
bool wasRejected(const Request& request, const char* name) {
    const ClassClass* cb = request.current ? findInTable(name, request.current->loader) : nullptr;
    return cb && hasFlag(cb, CCF_IsRejected);
}

Value classValue(const Request& request, cp_item_type cell) {
    const char* name = constantText(request.pool, cell.i);
    if (!name) return malformed(request);
    ClassClass* cb = FindClassFromClass(request.ee, name, true, request.current);
    if (!cb) return fail(request, wasRejected(request, name) ? kUnloadableClass : kNoClassDefFound, name);
    if (exceptionOccurred(request.ee)) return std::nullopt;
    if (!VerifyClassAccess(request.accessor, cb, true)) return fail(request, "IllegalAccessException", name);

    constexpr unsigned kElementMask = tagMask(CONSTANT_Class) | tagMask(CONSTANT_Integer);
    if (isArrayClass(cb) && !ResolveClassConstantFromClass(cb, kArrayClassIndex, request.ee, kElementMask))
        return std::nullopt;
    return cp_item_type{.clazz = cb};
}

// ---- Strings ----

Value stringValue(const Request& request, cp_item_type cell) {
    constexpr const char* kString = "java/lang/String";
    const char* text = constantText(request.pool, cell.i);
    if (!text) return malformed(request);
    // No loader has a say in this: natives rely on the layout.
    ClassClass* stringClass = FindClassFromClass(request.ee, kString, true, nullptr);
    if (!stringClass) return fail(request, kNoClassDefFound, kString);

    int length = utfstrlen(text);
    auto* characters = static_cast<HArrayOfChar*>(ArrayAlloc(T_CHAR, length));
    if (!characters) {
        raiseFailure(request.ee, kOutOfMemory, nullptr);
        return std::nullopt;
    }
    utf2unicode(text, unhand(characters), length, &length);
    Handle* string = execute_java_constructor(request.ee, kString, stringClass, "([C)", characters);
    if (!string || exceptionOccurred(request.ee)) return std::nullopt;
    return cp_item_type{.str = string};
}

// ---- Members ----

Value nameAndTypeValue(const Request& request, cp_item_type cell) {
    const char* name = constantText(request.pool, firstIndex(cell));
    const char* signature = constantText(request.pool, secondIndex(cell));
    if (!name || !signature) return malformed(request);
    const uint32_t ID = NameAndTypeToHash(name, signature);
    if (ID == 0) return fail(request, kOutOfMemory, "The table of member names is full");
    return cp_item_type{.i = static_cast<int32_t>(ID)};
}

// Among the class's own members only. A method's record begins with its field block.
fieldblock* findMember(const ClassClass* cb, bool isMethod, uint32_t ID) {
    if (isMethod) {
        for (methodblock& mb : methodsOf(cb))
            if (mb.fb.ID == ID) return &mb.fb;
    } else {
        for (fieldblock& fb : fieldsOf(cb))
            if (fb.ID == ID) return &fb;
    }
    return nullptr;
}

// Why the types that the verifier went by would not hold for this member; null when they do.
const char* typeMismatch(const ClassClass* user, const fieldblock* member) {
    if (!user) return nullptr;
    // Any object passes for an interface, and so need not have the field or the slot.
    const bool ofInterface = (member->clazz->access & ACC_INTERFACE) && !(member->access & ACC_STATIC);
    if (user->loader && ofInterface) return " belongs to an interface";
    return shareNames(user, member->clazz, member->signature) ? nullptr : " names other classes";
}

Value memberValue(const Request& request, cp_item_type cell, bool isMethod) {
    if (!resolvePart(request, firstIndex(cell), CONSTANT_Class)) return std::nullopt;
    if (!resolvePart(request, secondIndex(cell), CONSTANT_NameAndType)) return std::nullopt;
    const ClassClass* cb = request.pool[firstIndex(cell)].clazz;
    const uint32_t ID = request.pool[secondIndex(cell)].i;
    fieldblock* member = findMember(cb, isMethod, ID);
    const bool accessible = member && VerifyFieldAccess(request.accessor, cb, member->access, true);
    const char* mismatch = accessible ? typeMismatch(request.current, member) : " not found";
    if (!mismatch) return cp_item_type{.fb = member};

    char dotted[kMaxDetail + 1];
    const std::string owner = classname2string(cb->name, dotted, sizeof dotted);
    const std::string name = std::string(memberName(ID)) + (isMethod ? memberSignature(ID) : "");
    if (member && !accessible) return fail(request, "IllegalAccessException", owner + "." + name);
    return fail(request, "IncompatibleClassChangeException",
                owner + (isMethod ? ": method " : ": field ") + name + mismatch);
}

// ---- Entries ----

// None when the entry is resolved.
Value unresolvedCell(const cp_item_type* pool, unsigned index) {
    if (isResolved(pool, index)) return std::nullopt;
    std::lock_guard lock(cellLock);
    return isResolved(pool, index) ? std::nullopt : Value(pool[index]);
}

bool publish(cp_item_type* pool, unsigned index, Value value) {
    if (!value) return false;
    std::lock_guard lock(cellLock);
    if (isResolved(pool, index)) return true;
    __atomic_store_n(&pool[index].i, value->i, __ATOMIC_RELEASE);
    CONSTANT_POOL_TYPE_TABLE_SET_RESOLVED(pool[0].types, index);
    return true;
}

// The thread that runs a static initialiser resolves entries that name its class. Others still have to wait.
bool awaitClassOf(const Request& request, unsigned index) {
    const cp_item_type cell = request.pool[index];
    switch (constantTag(request.pool, index)) {
        case CONSTANT_Class: return resolveOrRaise(cell.clazz, request.ee);
        case CONSTANT_Fieldref:
        case CONSTANT_Methodref: return resolveOrRaise(cell.fb->clazz, request.ee);
        default: return true;
    }
}

bool resolveEntry(const Request& request, unsigned index) {
    cp_item_type* pool = request.pool;
    const Value cell = unresolvedCell(pool, index);
    if (!cell) return awaitClassOf(request, index);
    switch (constantTag(pool, index)) {
        case CONSTANT_Class: return publish(pool, index, classValue(request, *cell));
        case CONSTANT_String: return publish(pool, index, stringValue(request, *cell));
        case CONSTANT_Fieldref: return publish(pool, index, memberValue(request, *cell, false));
        case CONSTANT_Methodref: return publish(pool, index, memberValue(request, *cell, true));
        case CONSTANT_NameAndType: return publish(pool, index, nameAndTypeValue(request, *cell));
        // The method depends on the receiver, so the entry itself stays as it is.
        case CONSTANT_InterfaceMethodref: return resolvePart(request, secondIndex(*cell), CONSTANT_NameAndType);
        default: return publish(pool, index, cell);
    }
}

bool resolveFor(ClassClass* current, cp_item_type* pool, unsigned index, ExecEnv* ee, unsigned mask) {
    sysAssert(isResolved(pool, index) || (mask >> constantTag(pool, index) & 1));
    // An array class is in no package, and may name any class for its elements.
    const Request request{current && isArrayClass(current) ? nullptr : current, current, pool, ee ? ee : EE()};
    PreservedException preserved(request.ee);
    OnBehalfOf asker(current);
    return resolveEntry(request, index);
}

}  // namespace

bool ResolveClassConstantFromClass(ClassClass* cb, unsigned index, ExecEnv* ee, unsigned mask) {
    // The verifier needs the pool as it was read.
    if (awaitsVerification(cb) && !resolveOrRaise(cb, ee)) return false;
    return resolveFor(cb, cb->constantpool, index, ee, mask);
}

bool ResolveClassConstant(cp_item_type* pool, unsigned index, ExecEnv* ee, unsigned mask) {
    return resolveFor(runningClass(ee), pool, index, ee, mask);
}

bool ResolveClassStringConstant(ClassClass* cb, unsigned index, ExecEnv* ee) {
    const Value cell = unresolvedCell(cb->constantpool, index);
    if (cell && !constantText(cb->constantpool, cell->i)) return false;
    return resolveFor(cb, cb->constantpool, index, ee, tagMask(CONSTANT_String));
}
