// The natives of java.lang.Class.
#include <algorithm>

#include "memory/heap.h"
#include "natives.h"
#include "support.h"

namespace {

constexpr size_t kMaxClassName = 255;

// The constructor that newInstance calls: the class's own, without arguments.
const methodblock* constructorWithoutArguments(const ClassClass* cb) {
    for (const methodblock& mb : methodsOf(cb)) {
        if (mb.fb.name == std::string_view("<init>") && mb.fb.signature == std::string_view("()V")) return &mb;
    }
    return nullptr;
}

// The code that called a native runs in the frame that the native finds; none when the virtual machine calls it.
const ClassClass* callingClass() {
    const JavaFrame* frame = EE()->current_frame;
    return frame && frame->current_method ? frame->current_method->fb.clazz : nullptr;
}

}  // namespace

ClassClass* requireRecord(const Hjava_lang_Class* object) {
    // An instance that a program makes with `new` has its body in the heap.
    bool hasRecord = object && !isArray(object) && obj_classblock(object) == classclass && !heap.hasBlock(*object);
    return hasRecord ? unhand(object) : fail(kNullPointer);
}

Hjava_lang_Class* java_lang_Class_forName(Hjava_lang_Class*, Hjava_lang_String* name) {
    std::string slashed = cutCString(name, kMaxClassName);
    std::ranges::replace(slashed, '.', '/');
    bool isWhole = slashed.size() == charactersOf(name).size();
    ClassClass* cb = isWhole ? systemClass(slashed.c_str()) : nullptr;
    return cb ? cb->HandleToSelf : fail("java/lang/NoClassDefFoundException", slashed.c_str());
}

Handle* java_lang_Class_newInstance(Hjava_lang_Class* self) {
    ClassClass* cb = requireRecord(self);
    if (!cb) return nullptr;
    // Array classes are abstract too.
    if (cb->access & (ACC_INTERFACE | ACC_ABSTRACT)) return fail(kIncompatibleType);
    // No object is made without a constructor to run on it, and loaded code gets none that it may not call itself.
    const std::string name = dottedName(cb->name).substr(0, kMaxClassName);
    const methodblock* constructor = constructorWithoutArguments(cb);
    if (!constructor) return fail(kIncompatibleClassChange, (name + ": method <init>()V not found").c_str());
    const ClassClass* caller = callingClass();
    if (!VerifyClassAccess(caller, cb, true) || !VerifyFieldAccess(caller, cb, constructor->fb.access, true)) {
        return fail(kIllegalAccess, (name + ".<init>()V").c_str());
    }
    ExecEnv* ee = EE();
    return resolveOrRaise(cb, ee) ? execute_java_constructor(ee, cb->name, cb, "()") : nullptr;
}

Hjava_lang_String* java_lang_Class_getName(Hjava_lang_Class* self) {
    ClassClass* cb = requireRecord(self);
    return cb ? toJavaString(dottedName(cb->name).substr(0, kMaxClassName)) : nullptr;
}

Hjava_lang_Class* java_lang_Class_getSuperclass(Hjava_lang_Class* self) {
    ClassClass* cb = requireRecord(self);
    return cb ? cb->superclass : nullptr;
}

HArrayOfObject* java_lang_Class_getInterfaces(Hjava_lang_Class* self) {
    ClassClass* cb = requireRecord(self);
    if (!cb) return nullptr;
    HArrayOfObject* interfaces = MakeObjectArray(classobject, cb->implements_count);
    if (!interfaces) return fail(kOutOfMemory);
    for (int i = 0; i < cb->implements_count; ++i) {
        uint16_t index = cb->implements[i];
        // On behalf of the class itself: the entry stays resolved, and the caller may have another loader.
        if (!ResolveClassConstantFromClass(cb, index, EE(), tagMask(CONSTANT_Class))) return nullptr;
        unhand(interfaces)[i] = cb->constantpool[index].clazz->HandleToSelf;
    }
    return interfaces;
}

Handle* java_lang_Class_getClassLoader(Hjava_lang_Class* self) {
    ClassClass* cb = requireRecord(self);
    return cb ? cb->loader : nullptr;
}

bool java_lang_Class_isInterface(Hjava_lang_Class* self) {
    ClassClass* cb = requireRecord(self);
    return cb && cb->access & ACC_INTERFACE;
}
