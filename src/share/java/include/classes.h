// Classes: reading them, finding them by name, linking them, and resolving their constants.
//
// A class is read, then initialized (it has its superclass and its Class object), then resolved: laid out, verified if
// it has a loader, and its static initialiser run.
//
// The class lock guards the table and the class path. It is never held while Java code runs, while the heap is asked
// for memory, or while a thread waits for a class. A class is resolved inside its own monitor, so other threads wait
// until its static initialiser has ended, unless that would make threads wait for each other for ever.
//
// An exception that is pending when one of these functions is called survives it, unless a new one is raised.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "oobj.h"

// ---- The state of a class ----

// `flags` is read and written by several threads, through these only.
inline bool hasFlag(const ClassClass* cb, ClassFlag flag) {
    return __atomic_load_n(&cb->flags, __ATOMIC_ACQUIRE) & flag;
}
inline void setFlag(ClassClass* cb, ClassFlag flag) { __atomic_fetch_or(&cb->flags, flag, __ATOMIC_RELEASE); }

inline bool isArrayClass(const ClassClass* cb) { return cb->name[0] == '['; }

// A class descends from itself too.
inline bool descendsFrom(const ClassClass* cb, const ClassClass* ancestor) {
    while (cb && cb != ancestor) cb = superclassOf(cb);
    return cb;
}

inline bool declaresConstructor(const ClassClass* cb) {
    return std::ranges::any_of(methodsOf(cb),
                               [](const methodblock& mb) { return mb.fb.name == std::string_view("<init>"); });
}

// The class itself or its nearest ancestor that declares a constructor. A class without constructors of its own has
// nothing of its own to skip, and its objects get that ancestor's. The answer is kept on each record along the way
// once the class is initialized, so the verifier may ask at every merge whatever the depth of the class.
const ClassClass* firstWithConstructor(const ClassClass* cb);
// How many records firstWithConstructor has searched for a constructor of their own, for tests.
uint64_t constructorSearches();

// ---- Finding classes ----

// Set once, while the first class is looked up.
extern ClassClass* classobject;  // java/lang/Object
extern ClassClass* classclass;   // java/lang/Class

// Asks a class loader for a class. Null until the first loader is made.
using ClassLoaderCallback = ClassClass* (*)(Handle* loader, const char* name, bool resolve);
void setClassLoaderCallback(ClassLoaderCallback callback);

// Asks the loader of `from`, if there is one, then the table, then the class path. A class that is missing gives null
// and raises nothing of its own; one that cannot be linked gives null and raises. `ee` and `from` may be null.
VM_EXPORT ClassClass* FindClassFromClass(ExecEnv* ee, const char* name, bool resolve, ClassClass* from);
// On behalf of the class whose method `ee` is running.
VM_EXPORT ClassClass* FindClass(ExecEnv* ee, const char* name, bool resolve);

// ---- Linking ----

// These give null, or the name of an exception class (without its package) and a detail for it. They raise nothing.
const char* InitializeClass(ClassClass* cb, const char** detail);
// Cheap once the class is ready. Call it before instantiating a class that came from a Class object.
const char* ResolveClass(ClassClass* cb, const char** detail);
// For ClassLoader.resolveClass, which is put off in two cases. The class that a lookup is asking for is resolved by
// that lookup, once the loader has let go of its own lock: the static initialiser may wait for a thread that needs the
// loader. And while this thread verifies a class, others are resolved at their first use, when that one is known sound.
const char* ResolveClassForLoader(ClassClass* cb, const char** detail);
// ResolveClass, which raises its failure.
bool resolveOrRaise(ClassClass* cb, ExecEnv* ee);

// The steps that need the heap and the interpreter. The tools replace it.
const char* RuntimeInitClass(ExecEnv* ee, ClassClass* cb);
void ResolveInit();

// Fills `slottable`, once: the fields of the class and of its ancestors, the root's first.
void makeslottable(ClassClass* cb);

// ---- Constants ----

// False when an exception has been raised; the entry then stays unresolved. After true, the class that the entry names
// is ready, or else this thread is running its static initialiser.
bool ResolveClassConstantFromClass(ClassClass* cb, unsigned index, ExecEnv* ee, unsigned mask);
// On behalf of the class whose method `ee` is running, if any.
bool ResolveClassConstant(cp_item_type* pool, unsigned index, ExecEnv* ee, unsigned mask);
bool ResolveClassStringConstant(ClassClass* cb, unsigned index, ExecEnv* ee);

// The name in a Class entry, resolved or not; null for any other entry. Needs no lock.
const char* GetClassConstantClassName(const cp_item_type* pool, unsigned index);

bool VerifyClassAccess(const ClassClass* current, const ClassClass* target, bool loader_only);
bool VerifyFieldAccess(const ClassClass* current, const ClassClass* declaring, int access, bool loader_only);
bool IsSameClassPackage(const ClassClass* a, const ClassClass* b);

// ---- Reading ----

// A zeroed record in the low region, or null.
ClassClass* allocateClass();
// Fills a zeroed record from a class file. Runs no Java code and needs no lock. After a failure, *detail is the reason
// and the record goes to FreeClass.
bool createInternalClass(const uint8_t* ptr, const uint8_t* end_ptr, ClassClass* cb, const char** detail = nullptr);
// Null when the name, which begins with '[', is no array type.
ClassClass* createFakeArrayClass(const char* name);
// Only for a record that was never initialized.
void FreeClass(ClassClass* cb);

// ---- The table of loaded classes ----

// Recursive.
void lock_classes();
void unlock_classes();

struct ClassLock {
    ClassLock() { lock_classes(); }
    ClassLock(const ClassLock&) = delete;
    ~ClassLock() { unlock_classes(); }
};

// These take the class lock themselves.
void AddBinClass(ClassClass* cb);
void DelBinClass(ClassClass* cb);
std::vector<ClassClass*> loadedClasses();

// The newest of all classes that hold, or ever held, a handle or running code.
ClassClass* newestClass();

// Visits those classes, newest first, with the ones that failed and the ones whose place in the table was taken. The
// list only grows, so this needs no lock: it serves the collector while the world is stopped, and any running thread.
// A class that is being read is not among them, and holds no handle: its strings are made when it is resolved.
template <class Visitor>
void forEachClass(Visitor visit) {
    for (ClassClass* cb = newestClass(); cb; cb = cb->older) visit(cb);
}

// For a debugger.
void PrintLoadedClasses();
void VerifyClasses();

// ---- The class path ----

// Adds the classes folder beside the program's own to the variable CLASSPATH.
void set_default_class_path();
// The directories to search, ended by null. Read from the environment once.
const char* const* CLASSPATH();
// Enters the class in the table, if the class path has it. The caller holds the class lock.
bool DoImport(const char* name, const char* SourceHint);

constexpr char sysGetFileSeparator() { return '\\'; }
constexpr char sysGetPathSeparator() { return ';'; }
