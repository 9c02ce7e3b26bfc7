// The natives of java.lang.Object, but for toString.
#include "alloc.h"
#include "monitor.h"
#include "natives.h"
#include "support.h"

namespace {

constexpr const char* kClassCast = "java/lang/ClassCastException";

// Its body is a class record, which has no fields to copy.
bool isClassObject(const Handle* object) { return !isArray(object) && obj_classblock(object) == classclass; }

// A copy keeps the number of a descriptor that is then closed, and so reaches whichever file or connection is opened
// next.
bool holdsDescriptor(const Handle* object) {
    for (const char* name : {kFileInputStreamClass, kFileOutputStreamClass, kRandomAccessFileClass, "net/Socket",
                             "net/SocketInputStream", "net/SocketOutputStream"}) {
        if (isSystemInstance(object, name)) return true;
    }
    return false;
}

// Loaded code copies no descriptor, and no class loader: a copy of one defines classes, though no constructor of a
// loader ran for loaded code. True after raising.
bool isRefusedACopy(const Handle* object) {
    const char* exception = holdsDescriptor(object)                             ? kIOException
                            : isSystemInstance(object, "java/lang/ClassLoader") ? kIllegalAccess
                                                                                : nullptr;
    if (!exception || !classLoadersInStack()) return false;
    SignalError(nullptr, exception, kPermissionError);
    return true;
}

void copyElements(const Handle* src, Handle* dst) {
    if (holdsReferences(dst)) return copyCheckedReferences(src, 0, dst, 0, obj_length(dst));
    moveElements(dst->obj, src->obj, sizearray(obj_flags(dst), obj_length(dst)), sizearray(obj_flags(dst), 1));
}

void copyFields(const Handle* src, Handle* dst) {
    auto copyBytes = [&](size_t begin, size_t end) {
        size_t first = begin / sizeof(stack_item);
        moveWords(dst->obj.as<stack_item>() + first, src->obj.as<stack_item>() + first,
                  static_cast<int32_t>(end / sizeof(stack_item) - first));
    };
    size_t size = obj_classblock(dst)->instance_size;
    if (!isSystemInstance(dst, "java/lang/Thread")) return copyBytes(0, size);
    // The records of a running thread belong to one Thread object. A copy of their addresses would outlive them.
    copyBytes(0, offsetof(Classjava_lang_Thread, PrivateInfo));
    copyBytes(offsetof(Classjava_lang_Thread, single_step), size);
}

Handle* cloneArray(const Handle* array) {
    int type = obj_flags(array);
    int32_t length = obj_length(array);
    Handle* clone = ArrayAlloc(type, length);
    if (!clone) return fail(kOutOfMemory);
    if (holdsReferences(array)) {
        moveWords(clone->obj.as<stack_item>(), array->obj.as<stack_item>(), length + 1);  // with the element class
    } else {
        moveElements(clone->obj, array->obj, sizearray(type, length), sizearray(type, 1));
    }
    return clone;
}

Hjava_lang_Class* classOfArray(const Handle* array) {
    std::string name = "[";
    ClassClass* element = nullptr;
    if (holdsReferences(array)) {
        element = elementClassOf(array);
        if (!element) return fail(kIncompatibleType, kNoElementClass);
        name += isArrayClass(element) ? element->name : "L" + std::string(element->name) + ";";
    } else {
        name += arrayInfoOf(array).sig;
    }
    ClassClass* cb = FindClassFromClass(nullptr, name.c_str(), false, element);
    return cb ? cb->HandleToSelf : nullptr;
}

}  // namespace

Hjava_lang_Class* java_lang_Object_getClass(Handle* self) {
    return isArray(self) ? classOfArray(self) : obj_classblock(self)->HandleToSelf;
}

int32_t java_lang_Object_hashCode(Handle* self) { return static_cast<int32_t>(koda::toWord(self)); }

void java_lang_Object_copy(Handle* self, Handle* src) {
    if (!self || !src) {
        fail(kNullPointer);
    } else if (self->methods != src->methods || isClassObject(self)) {  // the class, or the type and the length
        fail(kClassCast);
    } else if (isArray(self)) {
        copyElements(src, self);
    } else if (!isRefusedACopy(self)) {
        copyFields(src, self);
    }
}

Handle* java_lang_Object_clone(Handle* self) {
    if (isArray(self)) return cloneArray(self);
    if (isClassObject(self)) return fail(kClassCast);
    // Before the copy, which the class may override to copy nothing: a clone would then hold descriptor 0.
    if (isRefusedACopy(self)) return nullptr;
    ExecEnv* ee = EE();
    Handle* clone = newobject(obj_classblock(self), nullptr, ee);
    if (!clone) return nullptr;
    // A copy that was refused is no object of its class, and gets no finalizer.
    execute_java_dynamic_method(ee, clone, "copy", "(Ljava/lang/Object;)V", self);
    if (!exceptionOccurred(ee)) objectConstructed(clone);
    return clone;
}

void java_lang_Object_notify(Handle* self) { monitorNotify(self); }
void java_lang_Object_notifyAll(Handle* self) { monitorNotifyAll(self); }
void java_lang_Object_enterMonitor(Handle* self) { monitorEnter(self); }
void java_lang_Object_exitMonitor(Handle* self) { monitorExit(self); }

void java_lang_Object_wait(Handle* self, int32_t millis) {
    monitorWait(self, millis == 0 ? SYS_TIMEOUT_INFINITY : millis);
}
