// Raising, catching and reporting exceptions.
//
// Raising loads a class, allocates and runs the String constructor, and each of these can fail and raise in turn. Such
// an inner raise does less, so that the nesting ends, and the outer exception then takes its place.
#include "exceptions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "alloc.h"
#include "classes.h"
#include "classes/namespaces.h"
#include "javastring.h"
#include "koda/memory.h"
#include "objects.h"
#include "options.h"
#include "panic.h"
#include "threads.h"

namespace {

constexpr const char* internalExceptionClasses[] = {nullptr, "java/lang/NoClassDefFoundException",
                                                    "java/lang/OutOfMemoryException"};
std::atomic<Handle*> internalExceptions[std::size(internalExceptionClasses)];

constexpr int kMaxNesting = 4;
constexpr int kPositionSize = 256;

thread_local int nesting;             // calls of SignalError in progress
thread_local Handle* lastRaisedHere;  // only ever compared

struct Raising {
    Raising() { ++nesting; }
    ~Raising() { --nesting; }
};

void raise(ExecEnv* ee, Handle* exception) {
    lastRaisedHere = exception;
    exceptionThrow(ee, exception);
}

// Without the object, the class library is too broken, or the heap too small, for any program.
void raiseInternal(ExecEnv* ee, InternalException which) {
    Handle* exception = exceptionInternalObject(which);
    if (exception) return raise(ee, exception);
    if (which == IEXC_OutOfMemory) out_of_memory();
    panic("Class missing: %s", internalExceptionClasses[which]);
}

ClassClass* findExceptionClass(ExecEnv* ee, const char* name) {
    if (nesting > kMaxNesting) return nullptr;
    ClassClass* cb = FindClassFromClass(ee, name, true, nullptr);
    return cb ? cb : FindClassFromClass(ee, "java/lang/UnknownException", true, nullptr);
}

void reportMissingClass(const JavaFrame* frame, const char* name) {
    char position[kPositionSize] = "";
    if (frame) pc2string(frame->lastpc, frame->current_method, position, std::end(position));
    std::fprintf(stderr, "Class missing for error: %s at %s\n", name, position);
}

void reportMissingContext(const char* name) {
    std::fprintf(stderr, "Exception: %s (can't backtrace because of a missing context)\n", name);
}

void traceRaise(const JavaFrame* frame, const char* name) {
    std::printf("%6X %8X\tERROR %s\n", koda::toWord(threadSelf()), frame->lastpc.bits(), name);
    std::fflush(stdout);
}

// With no room for the message, in the heap or on the stack, the exception goes without it. False when another thread
// stopped this one while the constructor ran: that exception must not be replaced.
bool attachDetail(Hjava_lang_Exception* exception, const char* detail, ExecEnv* ee) {
    exceptionClear(ee);
    Hjava_lang_String* message = toJavaString(detail);
    unhand(exception)->detailMessage = message;
    return !exceptionOccurred(ee) || ee->exception.exc == lastRaisedHere;
}

// By name, but a namesake of the class that the handler means would be taken for that class, fields and all.
bool catches(const ClassClass* catcher, const char* name, const Handle* object) {
    for (ClassClass* cb = classOf(object); cb; cb = superclassOf(cb)) {
        if (std::strcmp(cb->name, name) == 0 && answersToName(catcher, cb)) return true;
    }
    return false;
}

Handle* makeOutsideHeap(const ClassClass* cb) {
    void* body = koda::allocateZeroed(std::max<size_t>(cb->instance_size, sizeof(Classjava_lang_Exception)));
    Handle* handle = koda::create<Handle>();
    if (!body || !handle) out_of_memory();
    std::memcpy(body, cb->prototype->obj, cb->instance_size);
    *handle = {body, koda::toWord(cb->methodtable)};
    return handle;
}

}  // namespace

void SignalError(ExecEnv* ee, const char* name, const char* detail) {
    if (!ee) ee = EE();
    // A thread without a Java stack is unknown to the collector, and must stay away from the heap.
    if (!ee->initial_stack) return reportMissingContext(name);

    Raising raising;
    ClassClass* cb = findExceptionClass(ee, name);
    if (!cb) {
        reportMissingClass(ee->current_frame, name);
        return raiseInternal(ee, IEXC_NoClassDefFound);
    }
    auto* exception = static_cast<Hjava_lang_Exception*>(ObjAlloc(cb, 0));
    if (!exception) return raiseInternal(ee, IEXC_OutOfMemory);
    std::memcpy(exception->obj, cb->prototype->obj, cb->instance_size);
    if (!ee->current_frame) return reportMissingContext(name);

    if (trace) traceRaise(ee->current_frame, name);
    sysAssert(cb->instance_size >= sizeof(Classjava_lang_Exception));
    _fillInStackTrace(unhand(exception)->backtrace, ee);
    if (detail && nesting < kMaxNesting && !attachDetail(exception, detail, ee)) return;
    objectConstructed(exception);
    raise(ee, exception);
}

void OutOfMemoryException() { SignalError(nullptr, "java/lang/OutOfMemoryException", nullptr); }
void IOException() { SignalError(nullptr, "java/lang/IOException", nullptr); }

void _fillInStackTrace(Ptr32<uint8_t>* words, ExecEnv* ee) {
    int filled = 0;
    for (const JavaFrame* frame = ee->current_frame; frame && filled < kBacktraceWords; frame = frame->prev) {
        if (frame->current_method) words[filled++] = frame->lastpc;
    }
    std::fill(words + filled, words + kBacktraceWords, nullptr);
}

bool hasBacktrace(const Handle* object) {
    return isSystemInstance(object, "java/lang/Exception") &&
           obj_classblock(object)->instance_size >= sizeof(Classjava_lang_Exception);
}

void exceptionInit() {
    for (int index : {IEXC_NoClassDefFound, IEXC_OutOfMemory}) {
        ClassClass* cb = FindClassFromClass(nullptr, internalExceptionClasses[index], true, nullptr);
        if (cb) internalExceptions[index] = makeOutsideHeap(cb);
    }
}

Handle* exceptionInternalObject(int index) {
    return index == IEXC_NoClassDefFound || index == IEXC_OutOfMemory ? internalExceptions[index].load() : nullptr;
}

uint8_t* ProcedureFindThrowTag(JavaFrame* frame, Handle* exception, uint8_t* pc) {
    const methodblock* mb = frame->current_method;
    if (!mb) return nullptr;
    ptrdiff_t offset = pc - mb->code;
    for (const CatchFrame& entry : std::span(mb->exception_table, mb->exception_table_length)) {
        if (offset < entry.start_pc || offset >= entry.end_pc) continue;
        if (entry.catchType == 0) return mb->code + entry.handler_pc;
        const char* name = GetClassConstantClassName(frame->constant_pool, entry.catchType);
        if (name && catches(mb->fb.clazz, name, exception)) return mb->code + entry.handler_pc;
    }
    return nullptr;
}

bool isThreadDeath(const Handle* exception) { return isSystemInstance(exception, "java/lang/ThreadDeath"); }

void exceptionDescribe(ExecEnv* ee) {
    Handle* exception = ee->exception.exc;
    if (!exception || isThreadDeath(exception)) return;

    std::fputs("\r\n", stderr);
    std::fflush(nullptr);
    std::fputs("Exception ", stdout);
    if (Hjava_lang_Thread* thread = threadSelf()) std::printf("in thread %s ", Object2CString(unhand(thread)->name));
    if (hasBacktrace(exception)) {
        std::fflush(stdout);
        execute_java_dynamic_method(ee, exception, "printStackTrace", "()V");
    } else {
        std::printf("Uncaught exception of type %s\n", dottedName(classOf(exception)->name).c_str());
    }
    std::fflush(stdout);
}
