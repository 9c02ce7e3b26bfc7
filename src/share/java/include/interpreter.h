// Running Java code: a thread's execution environment and frames, the invokers, and calls from native code.
#pragma once

#include <cstdarg>

#include "oobj.h"

// ---- Environments, stacks and frames ----

struct javastack;
struct javaframe;
using JavaStack = javastack;
using JavaFrame = javaframe;

enum ExceptionKind : uint8_t { EXCKIND_NONE = 0, EXCKIND_THROW = 1 };

// Lives on the stack of its thread. Only that thread touches it, and the collector while the thread is stopped.
struct execenv {
    JavaStack* initial_stack;
    JavaFrame* current_frame;
    Hjava_lang_Thread* thread;
    uint8_t exceptionKind;
    union {
        Ptr32<Handle> exc;
        Ptr32<uint8_t> addr;
    } exception;
};

struct CallerState;

// A run of the interpreter, from the frame of ExecuteJava, which it lives in. Where the interpreter calls a native
// method or waits at a safe point, its own native frames hold no reference that its Java frames do not hold too, so the
// collector reads the registers that the interpreter's caller had in their place, and skips them.
struct InterpreterActivation {
    const CallerState* entry = nullptr;  // of the code that called the interpreter
    const void* native = nullptr;        // while it runs a native method: the lowest of its own frames
    bool waiting = false;                // while it waits at a safe point
    InterpreterActivation* outer = nullptr;
};

constexpr int kJavaStackWords = 2000;
constexpr uint32_t JavaStackSize = 409600;  // bytes of words that one thread may use

// One chunk of a thread's Java stack.
struct javastack {
    union {
        ExecEnv* execenv;
        JavaStack* next_free;
    };
    JavaStack* prev;
    JavaStack* next;
    stack_item* end_data;
    uint32_t stack_so_far;
    stack_item data[kJavaStackWords];
};

// A frame follows its locals, which begin at the caller's first argument word. A transition frame, through which
// native code calls Java, has no method and no locals.
struct javaframe {
    Ptr32<stack_item> optop;  // while the frame calls out: the first argument word
    Ptr32<JavaFrame> prev;
    Ptr32<JavaStack> javastack;
    Ptr32<uint8_t> lastpc;    // the instruction that called out or raised
    Ptr32<uint8_t> returnpc;  // where the frame goes on
    Ptr32<methodblock> current_method;
    Ptr32<cp_item_type> constant_pool;
    Ptr32<Handle> monitor;  // held by a synchronized method; tagged in a constructor (frames.h)
    int32_t mon_starttime;
    Ptr32<stack_item> vars;
    __extension__ stack_item ostack[];
};
static_assert(sizeof(JavaFrame) == 40);

// The end of the words that a frame's operand stack may use, for either kind of frame.
VM_EXPORT stack_item* operandLimit(JavaFrame* frame);

VM_EXPORT void InitializeExecEnv(ExecEnv* ee, Hjava_lang_Thread* thread);
VM_EXPORT void DeleteExecEnv(ExecEnv* ee, Hjava_lang_Thread* thread);
// The calling thread's environment. A thread that made none gets one without frames, in which nothing can be raised.
VM_EXPORT ExecEnv* EE();

JavaStack* CreateNewJavaStack(ExecEnv* ee, JavaStack* previous);
void FreeJavaStackMemory();
void InitializeInterpreter();
int32_t now();

inline bool exceptionOccurred(const ExecEnv* ee) { return ee->exceptionKind != EXCKIND_NONE; }
inline void exceptionClear(ExecEnv* ee) { ee->exceptionKind = EXCKIND_NONE; }
inline void exceptionThrow(ExecEnv* ee, Handle* exception) {
    ee->exceptionKind = EXCKIND_THROW;
    ee->exception.exc = exception;
}

// ---- Invokers and native libraries ----

// Gives each method of the class its invoker.
void InitializeInvoker(ClassClass* cb);

bool invokeJavaMethod(Handle* object, methodblock* mb, int args_size, ExecEnv* ee);
bool invokeSynchronizedJavaMethod(Handle* object, methodblock* mb, int args_size, ExecEnv* ee);
bool invokeNativeMethod(Handle* object, methodblock* mb, int args_size, ExecEnv* ee);
bool invokeSynchronizedNativeMethod(Handle* object, methodblock* mb, int args_size, ExecEnv* ee);
bool invokeLazyNativeMethod(Handle* object, methodblock* mb, int args_size, ExecEnv* ee);
bool invokeAbstractMethod(Handle* object, methodblock* mb, int args_size, ExecEnv* ee);

// Runs the current frame, a transition frame, from pc to its end. False when an exception is pending.
bool ExecuteJava(uint8_t* pc, ExecEnv* ee);

// ---- Calling Java from native code ----
//
// Each call clears a pending exception first and may leave a new one. `ee` may be null. Arguments follow the
// signature: ints, doubles (for floats too), int64_t, and plain pointers to handles. The result is the word on top of
// the stack, or 0 after an exception; resultHandle reads it as a reference.

VM_EXPORT int32_t execute_java_dynamic_method(ExecEnv* ee, Handle* object, const char* name, const char* signature,
                                              ...);
VM_EXPORT int32_t execute_java_static_method(ExecEnv* ee, ClassClass* cb, const char* name, const char* signature, ...);
// The signature has no result type: "([C)". The class is found by name when `cb` is null.
VM_EXPORT Handle* execute_java_constructor(ExecEnv* ee, const char* classname, ClassClass* cb, const char* signature,
                                           ...);
// `object` is the class record for a static method. With `mb`, name and signature are not used.
int32_t do_execute_java_method(ExecEnv* ee, void* object, const char* name, const char* signature, methodblock* mb,
                               int isStatic, ...);
int32_t do_execute_java_method_vararg(ExecEnv* ee, void* object, const char* name, const char* signature,
                                      methodblock* mb, bool isStatic, va_list args);

template <class H = Handle>
H* resultHandle(int32_t word) {
    return koda::fromWord<H>(static_cast<uint32_t>(word));
}

// Every method's CompiledCode.
int32_t CallInterpreted(methodblock* mb, void* object, ...);

// ---- The library's own heap and environment ----

VM_EXPORT void* java_malloc(size_t size);
VM_EXPORT void java_free(void* block);
VM_EXPORT const char* java_getenv(const char* name);
// The text must stay allocated.
VM_EXPORT int java_putenv(const char* assignment);
// The same, with a copy of the texts.
void setVariable(const char* name, const char* value);
