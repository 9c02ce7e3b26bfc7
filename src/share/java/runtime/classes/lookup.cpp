// Finding a class by name: through a class loader, in the table, or on the class path.
#include <atomic>
#include <string>
#include <string_view>
#include <utility>

#include "classes/linker.h"
#include "classes/namespaces.h"
#include "exceptions.h"
#include "signature.h"

namespace {

std::atomic<ClassLoaderCallback> class_loader_func;

// The name that this thread is asking a loader for, if any.
thread_local const char* nameInQuestion;

ClassClass* callLoader(Handle* loader, const char* name, bool resolve) {
    const ClassLoaderCallback callback = class_loader_func;
    const char* outer = std::exchange(nameInQuestion, name);
    ClassClass* cb = callback ? callback(loader, name, resolve) : nullptr;
    nameInQuestion = outer;
    return cb;
}

// Brings a class as far as a lookup asks. Null when that fails, and raises.
ClassClass* linked(ExecEnv* ee, ClassClass* cb, bool resolve) {
    if (!cb) return nullptr;
    const char* detail = nullptr;
    const char* failure = resolve ? ResolveClass(cb, &detail) : InitializeClass(cb, &detail);
    if (failure) raiseFailure(ee, failure, detail);
    return failure ? nullptr : cb;
}

// An array class belongs to the loader of its innermost elements. Null when they have none.
ClassClass* FindClassLoaderArrayClass(ExecEnv* ee, const char* name, ClassClass* from) {
    const char* element = name + std::strspn(name, "[");
    if (*element != SIGNATURE_CLASS) return nullptr;
    std::string elementName;
    copyclassname(element, elementName);
    const ClassClass* elementClass = FindClassFromClass(ee, elementName.c_str(), false, from);
    // A class that cannot be linked just now has the name all the same: its namesake's array is no answer.
    if (!elementClass) elementClass = boundClass(from->loader, elementName.c_str());
    if (!elementClass || !elementClass->loader) return nullptr;

    ClassLock lock;
    if (ClassClass* cb = findInTable(name, elementClass->loader)) return cb;
    ClassClass* cb = createFakeArrayClass(name);
    if (!cb) return nullptr;
    cb->loader = elementClass->loader;
    AddBinClass(cb);
    return cb;
}

// A loader is asked only for a name that has no meaning yet. A class of another name is no answer, and neither is a
// second definition, which its own loader does not know by that name.
ClassClass* askLoader(ExecEnv* ee, const char* name, bool resolve, ClassClass* from) {
    if (!from || !from->loader) return nullptr;
    if (ClassClass* cb = boundClass(from->loader, name)) return cb;
    if (name[0] == SIGNATURE_ARRAY) return FindClassLoaderArrayClass(ee, name, from);
    ClassClass* cb = callLoader(from->loader, name, resolve);
    return cb && std::string_view(cb->name) == name && bindName(cb->loader, cb) ? cb : nullptr;
}

// The name may have been given a meaning while the loader ran. An array's follows from that of its elements.
ClassClass* settled(ClassClass* cb, const ClassClass* from) {
    if (!cb || !from || !from->loader || isArrayClass(cb) || bindName(from->loader, cb)) return cb;
    return boundClass(from->loader, cb->name);
}

}  // namespace

ClassClass* findOrImport(const char* name) {
    ClassLock lock;
    if (ClassClass* cb = findInTable(name, nullptr)) return cb;
    DoImport(name, nullptr);
    return findInTable(name, nullptr);
}

bool isBeingLookedUp(const ClassClass* cb) { return nameInQuestion && std::string_view(cb->name) == nameInQuestion; }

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
    return linked(ee ? ee : own, settled(cb, from), resolve);
}

ClassClass* FindClass(ExecEnv* ee, const char* name, bool resolve) {
    return FindClassFromClass(ee, name, resolve, runningClass(ee));
}

bool resolveOrRaise(ClassClass* cb, ExecEnv* ee) { return linked(ee, cb, true); }

void raiseFailure(ExecEnv* ee, const char* failure, const char* detail) {
    if (!threadDeathPending(ee ? ee : EE())) SignalError(ee, (std::string("java/lang/") + failure).c_str(), detail);
}

bool threadDeathPending(const ExecEnv* ee) { return exceptionOccurred(ee) && isThreadDeath(ee->exception.exc); }
