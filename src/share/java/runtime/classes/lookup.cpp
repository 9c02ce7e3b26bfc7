// Finding a class by name: through a class loader, in the table, or on the class path.
#include <atomic>
#include <string>
#include <string_view>
#include <utility>

#include "classes/linker.h"
#include "exceptions.h"
#include "signature.h"

namespace {

std::atomic<ClassLoaderCallback> class_loader_func;

// Brings a class as far as a lookup asks. Null when that fails, and raises.
ClassClass* linked(ExecEnv* ee, ClassClass* cb, bool resolve) {
    if (!cb) return nullptr;
    const char* detail = nullptr;
    const char* failure = resolve ? ResolveClass(cb, &detail) : InitializeClass(cb, &detail);
    if (failure) raiseFailure(ee, failure, detail);
    return failure ? nullptr : cb;
}

// An array class belongs to the loader of its innermost elements. Null when that is not the loader of `from`.
ClassClass* FindClassLoaderArrayClass(ExecEnv* ee, const char* name, ClassClass* from) {
    if (ClassClass* cb = findInTable(name, from->loader)) return cb;
    const char* element = name + std::strspn(name, "[");
    if (*element != SIGNATURE_CLASS) return nullptr;
    std::string elementName;
    copyclassname(element, elementName);
    const ClassClass* elementClass = FindClassFromClass(ee, elementName.c_str(), false, from);
    if (!elementClass || elementClass->loader != from->loader) return nullptr;

    ClassLock lock;
    if (ClassClass* cb = findInTable(name, from->loader)) return cb;
    ClassClass* cb = createFakeArrayClass(name);
    if (!cb) return nullptr;
    cb->loader = from->loader;
    AddBinClass(cb);
    return cb;
}

ClassClass* askLoader(ExecEnv* ee, const char* name, bool resolve, ClassClass* from) {
    const ClassLoaderCallback callback = class_loader_func;
    if (!from || !from->loader || !callback) return nullptr;
    if (name[0] == SIGNATURE_ARRAY) return FindClassLoaderArrayClass(ee, name, from);
    return callback(from->loader, name, resolve);
}

}  // namespace

ClassClass* findOrImport(const char* name) {
    ClassLock lock;
    if (ClassClass* cb = findInTable(name, nullptr)) return cb;
    DoImport(name, nullptr);
    return findInTable(name, nullptr);
}

void setClassLoaderCallback(ClassLoaderCallback callback) { class_loader_func = callback; }

ClassClass* FindClassFromClass(ExecEnv* ee, const char* name, bool resolve, ClassClass* from) {
    ExecEnv* own = EE();
    PreservedException preserved(own);
    OnBehalfOf asker(from);
    ClassClass* cb = askLoader(own, name, resolve, from);
    if (!cb) {
        cb = findOrImport(name);
        // The loader's complaint no longer matters.
        if (cb && !threadDeathPending(own)) exceptionClear(own);
    }
    // A loader need not have resolved the class, though it was asked to.
    return linked(ee ? ee : own, cb, resolve);
}

ClassClass* FindClass(ExecEnv* ee, const char* name, bool resolve) {
    return FindClassFromClass(ee, name, resolve, runningClass(ee));
}

bool resolveOrRaise(ClassClass* cb, ExecEnv* ee) { return linked(ee, cb, true); }

void raiseFailure(ExecEnv* ee, const char* failure, const char* detail) {
    // When the exception classes are broken themselves, raising one comes back here.
    thread_local bool raising;
    if (raising || threadDeathPending(ee ? ee : EE())) return;
    raising = true;
    SignalError(ee, (std::string("java/lang/") + failure).c_str(), detail);
    raising = false;
}

bool threadDeathPending(const ExecEnv* ee) {
    const Handle* exception = exceptionOccurred(ee) ? ee->exception.exc.get() : nullptr;
    if (!exception || isArray(exception)) return false;
    for (const ClassClass* cb = obj_classblock(exception); cb; cb = superclassOf(cb))
        if (std::string_view(cb->name) == "java/lang/ThreadDeath") return true;
    return false;
}
