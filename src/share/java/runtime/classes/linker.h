// What the files of the linker share.
#pragma once

#include "classes.h"
#include "interpreter.h"

// The failures of linking: exception classes of java/lang. They are compared by address.
inline constexpr char kNoClassDefFound[] = "NoClassDefFoundException";
inline constexpr char kFileFormat[] = "FileFormatException";
inline constexpr char kOutOfMemory[] = "OutOfMemoryException";
inline constexpr char kUnloadableClass[] = "UnloadableClassException";

void raiseFailure(ExecEnv* ee, const char* failure, const char* detail);

// Whether the thread is being stopped. The linker lets that exception pass wherever it would drop or replace another.
bool threadDeathPending(const ExecEnv* ee);

// A scope in which this thread works for a class, which need not be on its stack: the names come from that class's
// file, also when a trusted loader passes them on.
class OnBehalfOf {
  public:
    explicit OnBehalfOf(const ClassClass* cb) : outer_(loaded_) { loaded_ = outer_ || (cb && cb->loader); }
    OnBehalfOf(const OnBehalfOf&) = delete;
    ~OnBehalfOf() { loaded_ = outer_; }

    // Whether any open scope is for a class with a loader.
    static bool loadedClass() { return loaded_; }

  private:
    static inline thread_local bool loaded_;
    bool outer_;
};

// The class whose method is running; null in a transition frame, and without a frame or an environment.
inline ClassClass* runningClass(const ExecEnv* ee) {
    const methodblock* mb = ee && ee->current_frame ? ee->current_frame->current_method.get() : nullptr;
    return mb ? mb->fb.clazz : nullptr;
}

// The entry of the table, in whatever state it is.
ClassClass* findInTable(const char* name, const Handle* loader);
// The class of this name that has no loader, read from the class path if need be.
ClassClass* findOrImport(const char* name);
// Whether this thread is inside a loader, which it has asked for the class's name.
bool isBeingLookedUp(const ClassClass* cb);
// Makes forEachClass visit the class. False when it does so already.
bool listClass(ClassClass* cb);

// Lay out the instances and the method table of a class whose superclass has them.
const char* ResolveFields(ClassClass* cb, unsigned offset);
const char* ResolveMethods(ClassClass* cb);

// Gives the Class objects that were made before java/lang/Class had a method table that table.
void completeClassObjects();

// Whether the class may not run, nor have its constants resolved, until the verifier has seen it.
bool awaitsVerification(const ClassClass* cb);
// Runs the verifier, and rejects the class for good if it fails.
bool verifyOrReject(ClassClass* cb);
