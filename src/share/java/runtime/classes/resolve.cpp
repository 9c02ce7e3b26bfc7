// Resolving a class, once, whichever threads ask for it.
//
// The superclass comes first, with nothing held, so that its static initialiser may use the subclass. Then the thread
// enters the class's monitor, and stays until the class is ready. A thread that comes back to a class which it is
// resolving goes on without waiting, and so does one whose wait would close a circle of waiting threads; both see the
// class as its static initialiser has left it so far. Neither may have a class that is not yet runnable.
#include <cstdio>

#include "classes/linker.h"
#include "exceptions.h"
#include "monitor.h"
#include "options.h"
#include "verifier/verify.h"

// A thread, as the others see it.
struct Resolver {
    ClassClass* awaited;  // Guarded by the class lock.
};

namespace {

constexpr uint16_t kSizeUnknown = 0xFFFF;

thread_local Resolver self;
thread_local int verificationsRunning;

// Holds the monitor of a class, unless waiting for it would never end.
class Turn {
  public:
    explicit Turn(ClassClass* cb) : cb_(announceWait(cb) ? cb : nullptr) {
        if (!cb_) return;
        monitorEnter(cb_);
        ClassLock lock;
        self.awaited = nullptr;
        cb_->resolver = &self;
    }
    Turn(const Turn&) = delete;
    ~Turn() {
        if (!cb_) return;
        lock_classes();
        cb_->resolver = nullptr;
        unlock_classes();
        monitorExit(cb_);
    }

    bool granted() const { return cb_; }

  private:
    static bool announceWait(ClassClass* cb) {
        ClassLock lock;
        for (const ClassClass* each = cb; each && each->resolver; each = each->resolver->awaited)
            if (each->resolver == &self) return false;
        self.awaited = cb;
        return true;
    }

    ClassClass* cb_;
};

const char* earlierFailure(const ClassClass* cb) {
    return hasFlag(cb, CCF_IsRejected) ? kUnloadableClass : kNoClassDefFound;
}

void inheritFailure(ClassClass* cb, const ClassClass* super) {
    if (hasFlag(super, CCF_IsRejected)) setFlag(cb, CCF_IsRejected);
    if (hasFlag(super, CCF_IsError)) setFlag(cb, CCF_IsError);
}

const char* layOut(ClassClass* cb) {
    cb->instance_size = kSizeUnknown;
    if (verbose) std::fprintf(stderr, "[Resolving %s]\n", cb->name);
    setFlag(cb, CCF_IsResolved);
    if (const char* failure = ResolveFields(cb, cb->superclass ? superclassOf(cb)->instance_size : 0)) return failure;
    if (const char* failure = ResolveMethods(cb)) return failure;
    if (cb == classclass) completeClassObjects();
    return nullptr;
}

const char* Locked_ResolveClass(ClassClass* cb) {
    if (hasFlag(cb, CCF_IsError)) return earlierFailure(cb);
    if (hasFlag(cb, CCF_IsReady)) return nullptr;

    const char* failure = cb->methodtable ? nullptr : layOut(cb);
    if (!failure) failure = RuntimeInitClass(nullptr, cb);
    // There may be memory when the class is next asked for.
    if (failure != kOutOfMemory) setFlag(cb, failure ? CCF_IsError : CCF_IsReady);
    return failure;
}

const char* resolveInTurn(ClassClass* cb) {
    const Turn turn(cb);
    if (turn.granted()) return Locked_ResolveClass(cb);
    if (hasFlag(cb, CCF_IsRunnable)) return nullptr;
    std::fprintf(stderr, "%s: Can't resolve class because of interdependant static initializers\n", cb->name);
    return kNoClassDefFound;
}

}  // namespace

const char* ResolveClass(ClassClass* cb, const char** detail) {
    if (hasFlag(cb, CCF_IsReady)) return nullptr;
    if (const char* failure = InitializeClass(cb, detail)) return failure;
    ClassClass* super = superclassOf(cb);
    if (const char* failure = super ? ResolveClass(super, detail) : nullptr) {
        inheritFailure(cb, super);
        return failure;
    }
    const char* failure = resolveInTurn(cb);
    if (failure) *detail = cb->name;
    return failure;
}

const char* ResolveClassForLoader(ClassClass* cb, const char** detail) {
    return verificationsRunning > 0 || isBeingLookedUp(cb) ? InitializeClass(cb, detail) : ResolveClass(cb, detail);
}

bool awaitsVerification(const ClassClass* cb) {
    const bool subject = verifyclasses == kVerifyAll || (verifyclasses == kVerifyLoaded && cb->loader);
    return subject && !isArrayClass(cb) && !hasFlag(cb, CCF_IsVerified);
}

bool verifyOrReject(ClassClass* cb) {
    ExecEnv* ee = EE();
    PreservedException preserved(ee);
    OnBehalfOf asker(cb);
    verificationsRunning++;
    const bool sound = VerifyClass(cb);
    verificationsRunning--;
    // What its lookups have raised is in its report.
    if (!threadDeathPending(ee)) exceptionClear(ee);
    if (!sound) setFlag(cb, CCF_IsRejected);
    return sound;
}
