// The invokers, through which every method is entered, and the binding of native methods.
#include <algorithm>
#include <string>

#include "exceptions.h"
#include "interpreter.h"
#include "interpreter/frames.h"
#include "interpreter/trace.h"
#include "linker_md.h"
#include "monitor.h"
#include "panic.h"
#include "profiler.h"
#include "sys_api.h"
#include "threads/queue.h"

namespace {

constexpr size_t kLongestStubName = 258;

// Null after a stack overflow.
JavaFrame* enterMethod(methodblock* mb, int args_size, ExecEnv* ee) {
    JavaFrame* caller = ee->current_frame;
    JavaStack* chunk = caller->javastack;
    stack_item* vars = caller->optop;
    if (tracing()) tracePosition("Entering", mb->code, mb);

    if (!frameFits(mb, vars, chunk)) [[unlikely]] {
        if (chunk->stack_so_far >= JavaStackSize && raiseStackOverflow(ee)) return nullptr;
        // Making a chunk may stop the thread, and the arguments are in no frame yet.
        caller->optop = vars + args_size;
        chunk = nextChunk(ee, chunk);
        caller->optop = vars;
        std::copy_n(vars, args_size, chunk->data);
        vars = chunk->data;
    }
    return pushFrame(mb, vars, chunk, caller, ee);
}

// A native method's arguments begin at the caller's top. They stay below it, and so roots, while the method runs,
// for it may read them after it has allocated. Gives the first of them.
stack_item* coverArguments(JavaFrame* frame, int args_size) {
    stack_item* args = frame->optop;
    frame->optop = args + args_size;
    return args;
}

// Through a call that leaves the interpreter's registers behind, and marks where the interpreter's frames end.
stack_item* callStub(NativeStub stub, stack_item* args, ExecEnv* ee) {
    sys_thread_t* self = currentThreadRecord;
    InterpreterActivation* interpreter = self ? self->interpreter : nullptr;
    if (!interpreter) return stub(args, ee);
    void* top = koda_call_native(reinterpret_cast<NativeEntry>(stub), args, ee, &interpreter->native);
    interpreter->native = nullptr;
    return static_cast<stack_item*>(top);
}

bool dynoLink(methodblock* mb) {
    // A stub's name holds no signature, so a class from a loader could name itself into any stub with forged
    // arguments.
    if (mb->fb.clazz->loader) return false;

    std::string name = mb->fb.clazz->name;
    std::ranges::replace(name, '/', '_');
    const std::string_view method = mb->fb.name;
    name.append("_").append(method.substr(0, method.find('('))).append("_stub");

    const NativeStub stub = name.size() <= kLongestStubName ? sysDynamicLink(name.c_str()) : nullptr;
    if (stub) __atomic_store_n(&mb->stub, stub, __ATOMIC_RELEASE);
    return stub;
}

Invoker invokerFor(uint16_t access) {
    if (access & ACC_ABSTRACT) return invokeAbstractMethod;
    if (access & ACC_NATIVE) return invokeLazyNativeMethod;
    return access & ACC_SYNCHRONIZED ? invokeSynchronizedJavaMethod : invokeJavaMethod;
}

}  // namespace

void InitializeInvoker(ClassClass* cb) {
    for (methodblock& mb : methodsOf(cb)) {
        sysAssert(mb.fb.u.offset < cb->methodtable_size);
        mb.invoker = invokerFor(mb.fb.access);
    }
}

bool invokeJavaMethod(Handle*, methodblock* mb, int args_size, ExecEnv* ee) {
    JavaFrame* frame = enterMethod(mb, args_size, ee);
    if (frame && profiling()) frame->mon_starttime = now();
    return frame;
}

bool invokeSynchronizedJavaMethod(Handle* object, methodblock* mb, int args_size, ExecEnv* ee) {
    JavaFrame* frame = enterMethod(mb, args_size, ee);
    if (!frame) return false;
    frame->monitor = object;
    monitorEnter(object);
    if (profiling()) frame->mon_starttime = now();
    return true;
}

bool invokeNativeMethod(Handle*, methodblock* mb, int args_size, ExecEnv* ee) {
    JavaFrame* frame = ee->current_frame;
    const bool timed = profiling();
    const uint32_t start = timed ? now() : 0;
    stack_item* args = coverArguments(frame, args_size);
    frame->optop = callStub(__atomic_load_n(&mb->stub, __ATOMIC_ACQUIRE), args, ee);
    if (timed && profiling()) java_mon(frame->current_method, mb, now() - start);
    return !exceptionOccurred(ee);
}

bool invokeSynchronizedNativeMethod(Handle* object, methodblock* mb, int args_size, ExecEnv* ee) {
    JavaFrame* frame = ee->current_frame;
    stack_item* args = coverArguments(frame, args_size);  // while it waits for the monitor, too
    monitorEnter(object);
    frame->optop = args;
    invokeNativeMethod(object, mb, args_size, ee);
    monitorExit(object);
    return !exceptionOccurred(ee);
}

bool invokeLazyNativeMethod(Handle* object, methodblock* mb, int args_size, ExecEnv* ee) {
    if (!dynoLink(mb)) {
        SignalError(ee, "java/lang/UnsatisfiedLinkException", mb->fb.name);
        return false;
    }
    const Invoker bound = mb->fb.access & ACC_SYNCHRONIZED ? invokeSynchronizedNativeMethod : invokeNativeMethod;
    __atomic_store_n(&mb->invoker, bound, __ATOMIC_RELEASE);
    return bound(object, mb, args_size, ee);
}

bool invokeAbstractMethod(Handle*, methodblock* mb, int, ExecEnv* ee) {
    SignalError(ee, "java/lang/AbstractMethodException", mb->fb.name);
    return false;
}
