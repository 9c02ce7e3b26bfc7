// The roots of a collection.
#include "memory/roots.h"

#include <mutex>

#include "alloc.h"
#include "classes.h"
#include "exceptions.h"
#include "interpreter/frames.h"
#include "panic.h"
#include "threads/suspension.h"
#include "threads/thin_lock.h"

// The roots that hold a handle. The lock is never held across a safe point.
class GlobalRoots {
  public:
    static void assign(GlobalRoot& root, Handle* handle) {
        std::scoped_lock guard(lock_);
        if (root.get() && !handle) unlink(root);
        if (!root.get() && handle) link(root);
        root.handle_.store(handle, std::memory_order_release);
    }

    static void mark(Marker& marker) {
        std::scoped_lock guard(lock_);
        for (const GlobalRoot* root = first_; root; root = root->next_) marker.markReference(root->get());
    }

  private:
    static void link(GlobalRoot& root) {
        root.previous_ = nullptr;
        root.next_ = first_;
        if (first_) first_->previous_ = &root;
        first_ = &root;
    }

    static void unlink(GlobalRoot& root) {
        (root.previous_ ? root.previous_->next_ : first_) = root.next_;
        if (root.next_) root.next_->previous_ = root.previous_;
    }

    static inline constinit koda::Mutex lock_;
    static inline GlobalRoot* first_;  // Guarded by lock_.
};

void GlobalRoot::reset(Handle* handle) {
    if (handle != get()) GlobalRoots::assign(*this, handle);
}

namespace {

void markRegisters(Marker& marker, const CallerState& state) {
    marker.markNativeWords(std::begin(state.registers), std::end(state.registers));
}

// From the frame where the thread entered the collector or a BlockingRegion: what lies below is the collector's, or the
// blocking calls', and holds nothing of the thread's. Nor do the interpreter's own frames, where it waits at a safe
// point or has called a native method; but where it has called other code of the runtime, that code may keep references
// in locals, so its frames and the interpreter's are read together.
void scanStack(Marker& marker, const CallerState& stop, const void* base, const InterpreterActivation* innermost) {
    const void* low = stop.stack_pointer;
    sysAssert(low < base);
    // The thread stopped in its newest frames: no run of the interpreter has begun below them.
    sysAssert(!innermost || low < innermost->entry->stack_pointer);
    if (!innermost || !innermost->waiting) markRegisters(marker, stop);
    for (const InterpreterActivation* run = innermost; run; run = run->outer) {
        const void* interpreterFrom = run->waiting ? low : run->native;
        if (!interpreterFrom) continue;
        sysAssert(low <= interpreterFrom && interpreterFrom < run->entry->stack_pointer);
        marker.markNativeWords(low, interpreterFrom);
        markRegisters(marker, *run->entry);
        low = run->entry->stack_pointer;
    }
    marker.markNativeWords(low, base);
}

bool referencesOffStack(const sys_thread_t* thread) { return thread && thread->references_off_stack > 0; }

// Every frame's top is exact wherever a collection can happen, the current one's too, and a native method's
// arguments lie below it: a word above the top is one that the program has dropped.
void scanExecEnv(Marker& marker, const ExecEnv* ee) {
    if (exceptionOccurred(ee)) marker.markReference(ee->exception.exc);
    for (JavaFrame* frame = ee->current_frame; frame; frame = frame->prev) {
        marker.markConservatively(frame->ostack, frame->optop);
        if (frame->current_method) marker.markConservatively(frame->vars, frame);
        if (isConstructing(frame)) marker.markReference(objectOfFrame(frame));
    }
}

void scanThread(Marker& marker, sys_thread_t& thread) {
    marker.markReference(thread.cookie);
    marker.markReference(thread.posted_exception);
    if (&thread == currentThreadRecord || !thread.stackp.base) return;
    sysThreadStackPointer(&thread);
    if (!referencesOffStack(&thread)) {
        scanStack(marker, thread.context, sysThreadStackBase(&thread), thread.interpreter);
    }
    if (const ExecEnv* ee = thread.cookie ? unhand(thread.cookie)->eetop.get() : nullptr) scanExecEnv(marker, ee);
}

void scanClass(Marker& marker, const ClassClass* cb) {
    for (unsigned index = 1; index < cb->constantpool_count; ++index) {
        marker.markReference(cb->constantpool[index].p.bits());
    }
    for (const fieldblock& fb : fieldsOf(cb)) {
        if ((fb.access & ACC_STATIC) && isReference(&fb)) marker.markReference(fb.u.static_value.h.bits());
    }
    marker.markReference(cb->HandleToSelf);
    marker.markReference(cb->classname_array);
    marker.markReference(cb->prototype);
    marker.markReference(cb->loader);
}

}  // namespace

const void* ownStackBase() {
    return currentThreadRecord ? sysThreadStackBase(currentThreadRecord) : koda::currentStack().top;
}

void scanThreads(Marker& marker, const CallerState& own) {
    if (!referencesOffStack(currentThreadRecord)) {
        scanStack(marker, own, ownStackBase(), currentThreadRecord ? currentThreadRecord->interpreter : nullptr);
    }
    scanExecEnv(marker, EE());
    forEachThread([&](sys_thread_t& thread) { scanThread(marker, thread); });
}

void scanClasses(Marker& marker) {
    forEachClass([&](const ClassClass* cb) { scanClass(marker, cb); });
}

void scanNativeRoots(Marker& marker) {
    GlobalRoots::mark(marker);
    // They lie outside the heap, but a program that catches one can store a reference in it.
    for (const int index : {IEXC_NoClassDefFound, IEXC_OutOfMemory}) {
        if (const Handle* exception = exceptionInternalObject(index)) marker.markFieldsOf(*exception);
    }
    // Or else the next object to get the handle would be born locked.
    for (const ThinLock& lock : thinLocks.locks.first(heap.handles().size())) {
        if (lock.owner.load(std::memory_order_relaxed)) marker.markReference(thinLocks.handleOf(lock));
    }
}

void scanHandles(Marker& marker) {
    marker.pinBodies();
    size_t left = marker.pinned().size();
    for (const Handle& handle : heap.handles()) {
        if (left == 0) return;
        if (!heap.hasBlock(handle) || heap.markOf(handle.obj) == kUnreached) continue;
        marker.markReference(&handle);
        --left;
    }
}
