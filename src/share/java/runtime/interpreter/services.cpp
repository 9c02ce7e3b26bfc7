// The longer instructions: making objects and arrays, type checks, and the search of an interface call.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "alloc.h"
#include "classes.h"
#include "classes/namespaces.h"
#include "exceptions.h"
#include "interpreter/quicken.h"
#include "interpreter/slow_paths.h"
#include "interpreter/trace.h"
#include "javastring.h"
#include "objects.h"
#include "strid.h"
#include "utf.h"

namespace {

// Does the work of instructions too long for a handler, and raises whatever goes wrong in it.
// Failure is reported twice: as a pending exception in the ExecEnv and as a null or false result,
// so that a handler needs to test only the result. This function returns nullptr so that raising
// and answering null fit in one statement. Access checks take the current frame's method as the
// caller, so the frame must be up to date before a call.
std::nullptr_t raise(ExecEnv* ee, const char* exception, const char* detail = nullptr) {
    SignalError(ee, exception, detail);
    return nullptr;
}

// The last constructor without arguments in the method table, which holds the inherited ones too.
methodblock* defaultConstructor(const ClassClass* cb) {
    for (int slot = cb->methodtable_size - 1; slot >= 0; --slot) {
        methodblock* mb = cb->methodtable->methods[slot];
        if (mb && !(mb->fb.access & ACC_STATIC) && mb->fb.name == std::string_view("<init>") &&
            std::string_view(mb->fb.signature).starts_with("()")) {
            return mb;
        }
    }
    return nullptr;
}

// Loaded code gets no object of a class whose own constructors were all passed over for an ancestor's.
bool skipsConstructors(const ClassClass* cb, const methodblock* constructor, const ClassClass* current) {
    // Applies only when the calling class has a loader; a caller without one may use an inherited
    // constructor.
    return current->loader && constructor->fb.clazz != firstWithConstructor(cb);
}

}  // namespace

Handle* newArray(int type, int32_t count, ClassClass* elementClass, ExecEnv* ee) {
    // Tested before allocating, so that a negative count is not reported as a lack of memory. A
    // count of 0 is valid.
    if (count < 0) return raise(ee, "java/lang/NegativeArraySizeException");
    Handle* array = ArrayAlloc(type, count);
    if (!array) return raise(ee, "java/lang/OutOfMemoryException");
    // Gives all elements their Java default, zero or null.
    std::memset(array->obj, 0, sizearray(type, count));
    // Only arrays of references record an element class; for other types the argument is not used.
    if (type == T_ARRAY || type == T_CLASS) elementClassOf(array) = elementClass;
    return array;
}

Handle* newMultiArray(ClassClass* arrayClass, int dimensions, stack_item* counts, ExecEnv* ee) {
    if (!ResolveClassConstantFromClass(arrayClass, kArrayClassIndex, ee, tagMask(CONSTANT_Class))) return nullptr;
    // All counts are looked at before anything is allocated: 3 and -1 raise at once, without
    // making the outer array.
    if (std::any_of(counts, counts + dimensions, [](stack_item count) { return count.i < 0; })) {
        return raise(ee, "java/lang/NegativeArraySizeException");
    }
    Handle* array = MultiArrayAlloc(dimensions, arrayClass, counts);
    return array ? array : raise(ee, "java/lang/OutOfMemoryException");
}

Handle* newFromName(Hjava_lang_String* nameString, ExecEnv* ee) {
    if (!nameString) return raise(ee, "java/lang/NullPointerException");
    char name[200];
    javaString2CString(nameString, name, sizeof name);
    // Classes are looked up by their internal names: "java.util.Vector" becomes
    // "java/util/Vector".
    std::replace(name, name + std::strlen(name), '.', '/');

    ClassClass* cb = FindClass(ee, name, true);
    if (!cb) return raise(ee, "java/lang/NoClassDefFoundException", name);
    // A class may be returned although an exception is pending, so both are tested.
    if (exceptionOccurred(ee) || !checkInstantiable(ee, cb, name)) return nullptr;

    // The constructor is found first, so that no object is made (and finalized) that none has been called on.
    const ClassClass* current = ee->current_frame->current_method->fb.clazz;
    methodblock* constructor = defaultConstructor(cb);
    if (!constructor || skipsConstructors(cb, constructor, current)) {
        return raise(ee, "java/lang/NoSuchMethodException");
    }
    if (!VerifyFieldAccess(current, constructor->fb.clazz, constructor->fb.access, true)) {
        return raise(ee, "java/lang/IllegalAccessException", name);
    }

    Handle* object = newobject(cb, ee->current_frame->lastpc, ee);
    if (!object) return raise(ee, "java/lang/OutOfMemoryException");
    if (tracing()) traceNewFromName(ee, cb, object);
    do_execute_java_method(ee, object, nullptr, nullptr, constructor, false);
    // An object whose constructor threw is not given out.
    return exceptionOccurred(ee) ? nullptr : object;
}

bool checkElement(Handle* value, ClassClass* elementClass, ExecEnv* ee) {
    // The type test can itself raise, for instance when it has to load a class. That exception is
    // kept, and the answer depends on whether one is pending, not on the test. None may be pending
    // on entry, or the check fails for a value that fits.
    if (!is_instance_of(value, elementClass, ee) && !exceptionOccurred(ee)) {
        raise(ee, "java/lang/IncompatibleTypeException");
    }
    return !exceptionOccurred(ee);
}

bool checkCast(Handle* object, ClassClass* cb, ExecEnv* ee) {
    // Works as checkElement does. An array has no method table of its own, so methodTableFor names
    // it by the class whose table it shares.
    if (!is_instance_of(object, cb, ee) && !exceptionOccurred(ee)) {
        char name[128];
        raise(ee, "java/lang/ClassCastException",
              classname2string(methodTableFor(object)->classdescriptor->name, name, sizeof name));
    }
    return !exceptionOccurred(ee);
}

// An interface call finds its method by name alone, so resolution has checked nothing about it.
static bool mayLink(const ClassClass* caller, const methodblock* mb, ExecEnv* ee) {
    const fieldblock& method = mb->fb;
    // Within one loader a name stands for one class, so the signature means the same to both
    // sides.
    if (caller->loader == method.clazz->loader) return true;
    if (!VerifyFieldAccess(caller, method.clazz, method.access, true)) {
        raise(ee, "java/lang/IllegalAccessException", method.name);
        return false;
    }
    // Two loaders may give one name to different classes. The call is linked only if the names in
    // the signature mean the same classes to caller and method; otherwise an argument could arrive
    // as an object of another type.
    if (shareNames(caller, method.clazz, method.signature)) return true;
    raiseClassChange(ee, method.clazz, ": method %s%s names other classes", method.name, method.signature);
    return false;
}

methodblock* findInterfaceMethod(const Cell* ip, Handle* receiver, ExecEnv* ee) {
    const methodtable* table = methodTableFor(receiver);
    const ClassClass* cb = table->classdescriptor;
    // One number stands for name and signature together, so one comparison per slot is enough.
    const uint32_t key = ip->call.selector;

    // Slot 0 is never tried, which leaves 0 free to mean that nothing is cached.
    for (int slot = 1; slot < cb->methodtable_size; ++slot) {
        methodblock* mb = table->methods[slot];
        if (!mb || mb->fb.ID != key) continue;
        if (mb->fb.access & ACC_STATIC) {
            raiseClassChange(ee, cb, ": method %s%s used to be dynamic", mb->fb.name, mb->fb.signature);
            return nullptr;
        }
        const methodblock* caller = ee->current_frame->current_method;
        // A frame without a method calls on behalf of classobject, and has no instruction in which
        // to remember the slot.
        if (!mayLink(caller ? caller->fb.clazz : classobject, mb, ee)) return nullptr;
        // Only a hint for the next call: a receiver of another class may have a different method
        // there, and only the low byte fits, so that slot 300 is kept as 44. A single byte cannot
        // be seen half written, hence no lock.
        if (caller) __atomic_store_n(ip->pc + kCachedSlotByte, slot, __ATOMIC_RELAXED);
        return mb;
    }
    raiseClassChange(ee, cb, ": dynamic method %s%s not found", memberName(key), memberSignature(key));
    return nullptr;
}

void reportStackHeight(JavaFrame* frame) {
    // Counted in words, so a long or double left behind adds 2.
    const int height = frame->optop - frame->ostack;
    if (height == 0) return;
    std::fprintf(stderr, "Stack has height %d at %s.  Should be 0\n", height,
                 positionText(frame->lastpc, frame->current_method).c_str());
}
