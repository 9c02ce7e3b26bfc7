// The last steps of linking, which need the heap and the interpreter. They run inside the class's monitor.
#include <cstdio>
#include <string_view>

#include "alloc.h"
#include "classes/linker.h"
#include "exceptions.h"
#include "objects.h"
#include "options.h"
#include "panic.h"
#include "strid.h"

namespace {

// The class has no finalizer yet, so none will ever run on its prototype.
bool ResolvePrototype(ClassClass* cb) {
    if (cb->prototype) return true;
    Handle* prototype = ObjAlloc(cb, 0);
    if (!prototype) return false;
    std::memset(prototype->obj, 0, cb->instance_size);
    if (const ClassClass* super = superclassOf(cb))
        std::memcpy(prototype->obj, super->prototype->obj, super->instance_size);
    cb->prototype = prototype;
    return true;
}

void InitializeMethodBlock(ClassClass* cb) {
    for (methodblock& mb : methodsOf(cb)) {
        sysAssert(mb.fb.u.offset < cb->methodtable_size);
        cb->methodtable->methods[mb.fb.u.offset] = &mb;
    }
}

bool identify(fieldblock& member) {
    member.ID = NameAndTypeToHash(member.name, member.signature);
    return member.ID != 0;
}

// False when the table of member names is full.
bool InitializeID(ClassClass* cb) {
    static const uint32_t finalizerID = NameAndTypeToHash("finalize", "()V");
    cb->finalizer = cb->superclass ? superclassOf(cb)->finalizer : nullptr;
    for (methodblock& mb : methodsOf(cb)) {
        if (!identify(mb.fb)) return false;
        if (mb.fb.ID == finalizerID) cb->finalizer = &mb;
    }
    for (fieldblock& fb : fieldsOf(cb))
        if (!identify(fb)) return false;
    return true;
}

// A String that cannot be made leaves its field null.
void makeConstantStrings(ClassClass* cb, ExecEnv* ee) {
    for (fieldblock& fb : fieldsOf(cb)) {
        if (!(fb.access & ACC_VALKNOWN) || !isReference(&fb)) continue;
        if (ResolveClassStringConstant(cb, fb.constant_index, ee))
            fb.u.static_value.h = cb->constantpool[fb.constant_index].str;
    }
}

methodblock* findStaticInitializer(const ClassClass* cb) {
    methodblock* last = nullptr;
    for (methodblock& mb : methodsOf(cb))
        if (std::string_view(mb.fb.name) == "<clinit>" && std::string_view(mb.fb.signature) == "()V") last = &mb;
    return last;
}

// An exception is described, and the class is ready all the same. A full heap is no fault of the initializer, and
// whatever needed the class would run out of memory next: that exception goes on to it, to be handled there or
// described once, as ThreadDeath goes on undescribed.
void RunStaticInitializers(ClassClass* cb, ExecEnv* ee) {
    methodblock* initializer = findStaticInitializer(cb);
    if (!initializer) return;
    if (verbose) std::fprintf(stderr, "[Running static initializer for %s]\n", cb->name);
    PreservedException preserved(ee);
    do_execute_java_method(ee, cb, nullptr, nullptr, initializer, true);
    if (exceptionOccurred(ee) && !isSystemInstance(ee->exception.exc, "java/lang/OutOfMemoryException")) {
        exceptionDescribe(ee);
    }
}

}  // namespace

const char* RuntimeInitClass(ExecEnv*, ClassClass* cb) {
    if (awaitsVerification(cb) && !verifyOrReject(cb)) return kUnloadableClass;
    if (!ResolvePrototype(cb)) return kOutOfMemory;
    InitializeMethodBlock(cb);
    InitializeInvoker(cb);
    if (!InitializeID(cb)) {
        std::fprintf(stderr, "%s: The table of member names is full\n", cb->name);
        return kOutOfMemory;
    }
    setFlag(cb, CCF_IsRunnable);
    makeConstantStrings(cb, EE());
    RunStaticInitializers(cb, EE());
    return nullptr;
}

void ResolveInit() {}
