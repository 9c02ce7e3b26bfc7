// Initializing a class: linking it to its superclass, and making its Class object.
//
// Both may run Java code, so no lock is held meanwhile and no thread waits for another. Threads that meet here each do
// the work, and the first to finish publishes its results.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "alloc.h"
#include "classes/linker.h"
#include "objects.h"
#include "options.h"

ClassClass* classobject;
ClassClass* classclass;

namespace {

constexpr int kMaxFields = 2000;
// Linking recurses through the ancestors, on the native stack.
constexpr int kMaxAncestors = 200;

// Until java/lang/Class has a method table, a Class object passes for an array of one byte.
constexpr uint32_t kProvisionalMethods = 1 << kArrayTypeBits | T_BYTE;

// A loader's class of the same name has none of the privileges.
bool isSystemClass(const ClassClass* cb, std::string_view name) { return !cb->loader && cb->name == name; }

// A class whose superclass this thread is looking for.
class Descendant {
  public:
    explicit Descendant(const ClassClass* cb) : cb_(cb), outer_(innermost_), depth_(count() + 1) { innermost_ = this; }
    Descendant(const Descendant&) = delete;
    ~Descendant() { innermost_ = outer_; }

    static int count() { return innermost_ ? innermost_->depth_ : 0; }

    // By name, because a loader may define the class anew each time that it is asked.
    static bool includes(const ClassClass* cb) {
        for (const Descendant* each = innermost_; each; each = each->outer_)
            if (each->cb_->loader == cb->loader && std::string_view(each->cb_->name) == cb->name) return true;
        return false;
    }

  private:
    static inline thread_local Descendant* innermost_;
    const ClassClass* cb_;
    Descendant* outer_;
    int depth_;
};

ClassClass* findSuperclass(ClassClass* cb) {
    Descendant descendant(cb);
    return FindClassFromClass(nullptr, cb->super_name, false, cb);
}

int generationsFrom(const ClassClass* cb) { return cb ? 1 + generationsFrom(superclassOf(cb)) : 0; }

uint32_t classObjectMethods() {
    return classclass && classclass->methodtable ? koda::toWord(classclass->methodtable) : kProvisionalMethods;
}

bool makeClassObject(ClassClass* cb) {
    HArrayOfChar* name = MakeString(cb->name, static_cast<int>(std::strlen(cb->name)));
    Handle* self = AllocHandle(classObjectMethods(), cb);
    ClassLock lock;
    if (!cb->classname_array) cb->classname_array = name;
    if (!cb->HandleToSelf) cb->HandleToSelf = static_cast<Hjava_lang_Class*>(self);
    return cb->HandleToSelf;
}

// Without the superclass that it names, a class has failed for good.
void linkSuperclass(ClassClass* cb, const ClassClass* super) {
    ClassLock lock;
    if (hasFlag(cb, CCF_IsInitialized)) return;
    if (super) cb->superclass = super->HandleToSelf;
    if (!super && cb->super_name) setFlag(cb, CCF_IsError);
    if (isSystemClass(cb, "java/lang/Ref") || (super && hasFlag(super, CCF_IsSoftRef))) setFlag(cb, CCF_IsSoftRef);
    setFlag(cb, CCF_IsInitialized);
}

// Every Class object needs java/lang/Class, which needs java/lang/Object. So the first class to be looked up brings
// it in, once that class and its ancestors are initialized. There is only one thread at that time.
void requireClassClass() {
    static bool required;
    if (required || Descendant::count() > 0) return;
    required = true;
    if (FindClassFromClass(nullptr, "java/lang/Class", true, nullptr)) return;
    std::fputs("class Class missing -- internal error\n", stderr);
    std::exit(1);
}

const char* initialize(ClassClass* cb) {
    if (listClass(cb) && verbose) std::fprintf(stderr, "[Initializing %s]\n", cb->name);
    // The line of ancestors is a circle, or has no end in sight.
    if (Descendant::includes(cb) || Descendant::count() > kMaxAncestors) return kNoClassDefFound;
    if (cb->fields_count > kMaxFields) return kFileFormat;
    if (!cb->super_name && !isSystemClass(cb, "java/lang/Object")) return kFileFormat;

    if (!classobject && isSystemClass(cb, "java/lang/Object")) classobject = cb;
    if (!classclass && isSystemClass(cb, "java/lang/Class")) classclass = cb;
    if (!makeClassObject(cb)) return kOutOfMemory;
    const ClassClass* super = cb->super_name ? findSuperclass(cb) : nullptr;
    if (generationsFrom(super) > kMaxAncestors) return kFileFormat;
    linkSuperclass(cb, super);
    requireClassClass();
    return nullptr;
}

std::atomic<uint64_t> searchedForConstructor;

bool knowsConstructorOwner(const ClassClass* cb) {
    return __atomic_load_n(&cb->constructorOwner.known, __ATOMIC_ACQUIRE);
}

}  // namespace

// Until a class is initialized its superclass may still change, and an answer that went through it is not kept. Once
// kept, an answer never changes, so threads that race here store the same one.
const ClassClass* firstWithConstructor(const ClassClass* cb) {
    if (!cb) return nullptr;
    ConstructorOwner& cache = cb->constructorOwner;
    if (knowsConstructorOwner(cb)) return __atomic_load_n(&cache.owner, __ATOMIC_RELAXED);
    searchedForConstructor.fetch_add(1, std::memory_order_relaxed);
    const ClassClass* super = superclassOf(cb);
    const ClassClass* owner = declaresConstructor(cb) ? cb : firstWithConstructor(super);
    if (hasFlag(cb, CCF_IsInitialized) && (owner == cb || !super || knowsConstructorOwner(super))) {
        __atomic_store_n(&cache.owner, owner, __ATOMIC_RELAXED);
        __atomic_store_n(&cache.known, true, __ATOMIC_RELEASE);
    }
    return owner;
}

uint64_t constructorSearches() { return searchedForConstructor.load(std::memory_order_relaxed); }

const char* InitializeClass(ClassClass* cb, const char** detail) {
    if (const char* failure = hasFlag(cb, CCF_IsInitialized) ? nullptr : initialize(cb)) {
        *detail = cb->name;
        return failure;
    }
    if (cb->superclass || !cb->super_name) return nullptr;
    *detail = cb->super_name;
    return kNoClassDefFound;
}

void completeClassObjects() {
    forEachClass([](ClassClass* cb) {
        if (cb->HandleToSelf) cb->HandleToSelf->methods = classObjectMethods();
    });
}
