// Calling Java from native code. The arguments go into a transition frame, whose program is an invoke and a return;
// so the call is resolved, dispatched, traced and unwound like any other.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "classes.h"
#include "exceptions.h"
#include "interpreter.h"
#include "interpreter/frames.h"
#include "interpreter/trace.h"
#include "koda/threads.h"
#include "objects.h"
#include "signature.h"
#include "strid.h"

namespace {

// What must be left of the native stack for a call to begin: enough to load a class, collect and raise.
constexpr ptrdiff_t kNativeStackReserve = 96 * 1024;

// pushArguments refuses a further argument once more than 255 words are in use. At 255 words a
// long may still follow, which makes 257.
constexpr uint32_t kMostWords = UINT8_MAX + 2;

// Entries start at 1 because element 0 of the pool holds the pointer to the type table.
enum PoolEntry : uint8_t { kMethodEntry = 1, kClassEntry, kNameAndTypeEntry, kPoolSize };

// Lies on the Java stack, just below its frame.
struct Transition {
    // A private pool that serves one call. The frame's constant_pool points here, so the
    // transition must stay in place as long as the frame does.
    cp_item_type pool[kPoolSize];
    uint8_t types[kPoolSize];
    // The longest program is a five-byte invokeinterface and the return, six bytes in all.
    uint8_t program[8];
    // Kept here because a transition frame has no method whose maxstack could give its limit;
    // operandLimit reads it.
    uint32_t words;  // of the frame's operand stack

    void set(PoolEntry entry, int type, cp_item_type value) {
        pool[entry] = value;
        types[entry] = static_cast<uint8_t>(type);
    }
};

// Valid only for a frame without a method; below any other frame there is no transition.
Transition* transitionOf(JavaFrame* frame) { return reinterpret_cast<Transition*>(frame) - 1; }

JavaFrame* frameAfterTransitionAt(stack_item* word) { return frameAt(word + sizeof(Transition) / sizeof(stack_item)); }

// Measures the distance from this native frame down to the limit of the stack, which is looked up
// once for each thread.
bool nativeStackIsLow() {
    thread_local const char* limit = koda::currentStack().limit;
    return static_cast<const char*>(__builtin_frame_address(0)) - limit < kNativeStackReserve;
}

// Makes a transition frame the current one. It starts above the whole operand area of the previous
// frame, not just above its top, and moves to the next chunk when it would not fit.
JavaFrame* pushTransitionFrame(ExecEnv* ee, uint32_t words) {
    JavaFrame* previous = ee->current_frame;
    // An environment that was not set up by InitializeExecEnv gets its first chunk here, at its
    // first call.
    if (!ee->initial_stack) ee->initial_stack = CreateNewJavaStack(ee, nullptr);
    JavaStack* chunk = previous ? previous->javastack.get() : ee->initial_stack;
    JavaFrame* frame = frameAfterTransitionAt(previous ? operandLimit(previous) : chunk->data);
    if (frame->ostack + words > chunk->end_data) {
        chunk = nextChunk(ee, chunk);
        frame = frameAfterTransitionAt(chunk->data);
    }

    Transition* transition = transitionOf(frame);
    *transition = {.pool = {{.types = transition->types}}, .types = {CONSTANT_POOL_ENTRY_RESOLVED}, .words = words};
    // Clearing leaves current_method null, which is how operandLimit and the driver recognise a
    // transition frame.
    std::memset(frame, 0, sizeof *frame + words * sizeof(stack_item));
    frame->optop = frame->ostack;
    frame->prev = previous;
    frame->javastack = chunk;
    frame->constant_pool = transition->pool;
    // The frame becomes current last, when its links and its top are in place.
    return ee->current_frame = frame;
}

// False when the signature is malformed.
bool pushArguments(JavaFrame* frame, const char* signature, va_list args) {
    // The frame's optop is stored only on success, so a malformed signature leaves the top where
    // it was.
    stack_item* top = frame->optop;
    if (*signature != SIGNATURE_FUNC) return false;
    for (const char* type = signature + 1; *type != SIGNATURE_ENDFUNC; type = skipType(type)) {
        // Checked before each argument, so the area can be overrun by no more than the two words
        // that kMostWords allows for.
        if (top - frame->ostack > UINT8_MAX) return false;
        switch (*type) {
            case SIGNATURE_BOOLEAN:
            case SIGNATURE_BYTE:
            case SIGNATURE_CHAR:
            case SIGNATURE_SHORT:
            case SIGNATURE_INT: top++->i = va_arg(args, int); break;
            // A float passed through an ellipsis arrives as a double, and the small integer types
            // arrive as int.
            case SIGNATURE_FLOAT: top++->f = static_cast<float>(va_arg(args, double)); break;
            case SIGNATURE_CLASS:
            case SIGNATURE_ARRAY: top++->h = va_arg(args, Handle*); break;
            case SIGNATURE_LONG: storeWide(std::exchange(top, top + 2), va_arg(args, int64_t)); break;
            case SIGNATURE_DOUBLE: storeWide(std::exchange(top, top + 2), va_arg(args, double)); break;
            // The terminating zero also ends up here, so a signature without a closing parenthesis
            // is refused rather than read past its end.
            default: return false;
        }
    }
    frame->optop = top;
    return true;
}

// The return after the invoke is where the driver stops, once the call has come back to the
// transition frame.
void writeProgram(Transition* transition, std::initializer_list<uint8_t> invoke) {
    *std::ranges::copy(invoke, transition->program).out = opc_return;
}

// The method is already known, so a quick instruction and a resolved entry name it directly. The
// two operand bytes, 0 and 1, form the index of kMethodEntry.
void programForMethod(Transition* transition, methodblock* mb, bool isStatic) {
    transition->set(kMethodEntry, CONSTANT_Methodref | CONSTANT_POOL_ENTRY_RESOLVED, {.mb = mb});
    writeProgram(transition, {isStatic ? opc_invokestatic_quick : opc_invokenonvirtual_quick, 0, kMethodEntry});
}

// The method entry stays unresolved, so running the invoke looks the method up. Its cell packs two
// indexes, 2 << 16 | 3, from which firstIndex gives 2, the class, and secondIndex gives 3, the
// name and type.
void programForName(Transition* transition, ClassClass* cb, uint32_t memberId, Opcode invoke, uint8_t words) {
    const bool dispatched = invoke == opc_invokeinterface;
    transition->set(kMethodEntry, dispatched ? CONSTANT_InterfaceMethodref : CONSTANT_Methodref,
                    {.i = kClassEntry << 16 | kNameAndTypeEntry});
    transition->set(kClassEntry, CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED, {.clazz = cb});
    transition->set(kNameAndTypeEntry, CONSTANT_NameAndType | CONSTANT_POOL_ENTRY_RESOLVED,
                    {.i = static_cast<int32_t>(memberId)});
    // This form has two more operand bytes: the count of argument words, receiver included, and a
    // zero.
    if (dispatched) return writeProgram(transition, {invoke, 0, kMethodEntry, words, 0});
    writeProgram(transition, {invoke, 0, kMethodEntry});
}

// Here object is a class for a static call and a receiver otherwise. An ordinary method is called
// through invokeinterface, which searches by the receiver at run time; a constructor must not be
// dispatched, so it goes through invokenonvirtual. For a null receiver classobject stands in.
void prepareCallByName(JavaFrame* frame, void* object, const char* name, const char* signature, bool isStatic) {
    auto* receiver = static_cast<Handle*>(object);
    ClassClass* cb = isStatic ? static_cast<ClassClass*>(object) : receiver ? classOf(receiver) : classobject;
    const Opcode invoke = isStatic                             ? opc_invokestatic
                          : name == std::string_view("<init>") ? opc_invokenonvirtual
                                                               : opc_invokeinterface;
    // The caller's texts need not outlive the call, so the table keeps copies.
    const uint32_t memberId = NameAndTypeToHash(name, signature, true);
    // With an exception pending, the driver runs nothing of the program, which is still empty.
    if (!memberId) return OutOfMemoryException();
    programForName(transitionOf(frame), cb, memberId, invoke, static_cast<uint8_t>(frame->optop - frame->ostack));
}

}  // namespace

// The end of the frame's operand area, where the next frame may begin.
stack_item* operandLimit(JavaFrame* frame) {
    return frame->ostack + (frame->current_method ? frame->current_method->maxstack : transitionOf(frame)->words);
}

// Returns the top word of the result, or 0 for a void method, a malformed signature or an
// exception. A caller that must tell these apart has to look at the pending exception. When mb is
// given, its signature replaces the one passed.
int32_t do_execute_java_method_vararg(ExecEnv* ee, void* object, const char* name, const char* signature,
                                      methodblock* mb, bool isStatic, va_list args) {
    if (!ee) ee = EE();
    if (mb) signature = mb->fb.signature;

    // A character of the signature stands for at most two words; the parentheses make room for receiver and result.
    JavaFrame* frame = pushTransitionFrame(ee, std::min<uint32_t>(2 * std::strlen(signature), kMostWords));
    if (!isStatic) {
        // The receiver lies below the arguments, as the invoke expects.
        frame->ostack[0].h = static_cast<Handle*>(object);
        frame->optop = frame->ostack + 1;
    }

    int32_t result = 0;
    if (!pushArguments(frame, signature, args)) {
        std::fprintf(stderr, "Invalid method signature '%s'\n", signature);
    } else if (!nativeStackIsLow() || !raiseStackOverflow(ee)) {
        // A thread low on native stack gets here only while it is already raising the overflow, so
        // that building the exception can use the reserve. An older exception is dropped, since
        // the driver would not start with one pending.
        exceptionClear(ee);
        if (mb) {
            programForMethod(transitionOf(frame), mb, isStatic);
        } else {
            prepareCallByName(frame, object, name, signature, isStatic);
        }
        if (ExecuteJava(transitionOf(frame)->program, ee) && *resultType(signature) != SIGNATURE_VOID) {
            // After a completed call the transition frame is current again, with the result on its
            // operand stack.
            result = frame->optop.get()[-1].i;
        }
    }
    // Reached on each path, so the frame is popped even when no call was made.
    ee->current_frame = frame->prev;
    return result;
}

int32_t do_execute_java_method(ExecEnv* ee, void* object, const char* name, const char* signature, methodblock* mb,
                               int isStatic, ...) {
    va_list args;
    va_start(args, isStatic);
    const int32_t result = do_execute_java_method_vararg(ee, object, name, signature, mb, isStatic, args);
    va_end(args);
    return result;
}

int32_t execute_java_dynamic_method(ExecEnv* ee, Handle* object, const char* name, const char* signature, ...) {
    va_list args;
    va_start(args, signature);
    const int32_t result = do_execute_java_method_vararg(ee, object, name, signature, nullptr, false, args);
    va_end(args);
    return result;
}

int32_t execute_java_static_method(ExecEnv* ee, ClassClass* cb, const char* name, const char* signature, ...) {
    va_list args;
    va_start(args, signature);
    const int32_t result = do_execute_java_method_vararg(ee, cb, name, signature, nullptr, true, args);
    va_end(args);
    return result;
}

// The class name is used only when cb is null. Returns null when the class or the object can't be
// had; an exception from the constructor does not change the result, so callers check for it
// separately.
Handle* execute_java_constructor(ExecEnv* ee, const char* classname, ClassClass* cb, const char* signature, ...) {
    if (!cb) cb = FindClass(ee, classname, true);
    if (!cb) return nullptr;
    if (!ee) ee = EE();
    Handle* object = newobject(cb, nullptr, ee);
    if (!object) return nullptr;
    if (tracing()) traceConstruction(cb->name, object);

    va_list args;
    va_start(args, signature);
    // The signature comes without a result type: "([C)" becomes "([C)V". The temporary text lives
    // until the call has returned.
    do_execute_java_method_vararg(ee, object, "<init>", (std::string(signature) + "V").c_str(), nullptr, false, args);
    va_end(args);
    return object;
}
