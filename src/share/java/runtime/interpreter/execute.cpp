// The driver: it starts handlers, and takes over when they return, after an exception or at the end of a call.
//
// While it is in charge, the whole state is in the current frame: `optop`, and `returnpc` to go on or `lastpc` to
// search for a handler. Handlers never test the trace and profile switches. Whoever sets one alerts every thread,
// and from then on the driver hands the handlers an attention word that never clears.
//
// Wherever a collection can happen, every frame's `optop` is its exact top, and the words above it are no roots. So
// a handler stores the top before anything that may allocate, stop or run other code, and a slow path keeps what it
// still needs below the top.
#include <algorithm>

#include "alloc.h"
#include "exceptions.h"
#include "interpreter/frames.h"
#include "interpreter/slow_paths.h"
#include "interpreter/trace.h"
#include "monitor.h"
#include "panic.h"
#include "profiler.h"
#include "sys_api.h"
#include "threads.h"
#include "threads/queue.h"
#include "threads/suspension.h"

namespace {

const Attention kAlwaysAlert = 1;
const Attention kNeverAlert = 0;  // before the first thread has its record

bool observed() { return tracing() || profiling(); }

const Attention* ownAttention() {
    const sys_thread_t* self = sysThreadSelf();
    return self ? &self->attention : &kNeverAlert;
}

// Before the thread may stop for a collection, the dead stack below goes, so that no frame of the calls on the way
// shows the collector an old reference. While it waits, the collector skips the interpreter's own frames.
void poll(ExecEnv* ee) {
    if (!ownAttention()->load(std::memory_order_relaxed)) return;
    scrubDeadStack();
    sys_thread_t* self = currentThreadRecord;
    threadPoll(ee, self ? self->interpreter : nullptr);
}

// Runs the current frame, which has a method, until a handler returns.
[[gnu::always_inline]] inline void run(ExecEnv* ee, const Attention* attention) {
    JavaFrame* frame = ee->current_frame;
    ensureTranslated(frame->current_method);
    const Cell* ip = cellAt(frame->current_method, frame->returnpc);
    // A handler that returns leaves its frame behind, and the next one's need not overwrite all of it.
    if constexpr (!kHandlersJump) scrubDeadStack();
    handlerOf(ip)(ip, frame->optop, frame->vars, frame, ee, attention);
}

// Ends a slow path: back into the handlers when nothing needs the driver.
[[gnu::always_inline]] inline void proceed(ExecEnv* ee, const Attention* attention) {
    if (!kHandlersJump || attention == &kAlwaysAlert || observed()) return;
    if (!exceptionOccurred(ee) && ee->current_frame->current_method) run(ee, attention);
}

// Runs one instruction straight from the code bytes.
void step(ExecEnv* ee, const Attention* attention) {
    JavaFrame* frame = ee->current_frame;
    methodblock* mb = frame->current_method;
    uint8_t* pc = frame->returnpc;
    if (mb) {
        ensureTranslated(mb);
        pc = cellAt(mb, pc)->pc;
    }

    Cell cells[2] = {decode(pc, frame->constant_pool, mb), {.handler = stopHandler}};
    if (cells[0].op != kUndefined) cells[1].pc = pc + fixedLength(opcodeAt(pc));

    const InstructionTrace line(ee, cells[0]);
    if constexpr (!kHandlersJump) scrubDeadStack();
    selectHandler({cells, 1})(cells, frame->optop, frame->vars, frame, ee, attention);
    line.finish();
}

// Leaves the current frame, which has a method: by a return, or else by an exception.
[[gnu::always_inline]] inline void popFrame(ExecEnv* ee, bool returned) {
    JavaFrame* frame = ee->current_frame;
    if (Handle* object = objectOfFrame(frame)) [[unlikely]] {
        // The frame keeps the object until it is registered.
        if (returned && isConstructing(frame)) objectConstructed(object);
        if (frame->current_method->fb.access & ACC_SYNCHRONIZED) monitorExit(object);
    }
    if (profiling()) {
        // A frame that is older than the profile has no start time.
        const uint32_t start = frame->mon_starttime;
        java_mon(frame->prev->current_method, frame->current_method, start ? now() - start : 0);
    }
    if (tracing()) tracePosition("Leaving", frame->lastpc, frame->current_method);
    ee->current_frame = frame->prev;
}

// Calls the method's invoker. False when an exception is pending.
bool enter(methodblock* mb, stack_item* args, ExecEnv* ee) {
    Handle* object = mb->fb.access & ACC_STATIC ? mb->fb.clazz->HandleToSelf : args->h.get();
    assert(object);
    if (tracing()) traceCall(ee, mb);
    return __atomic_load_n(&mb->invoker, __ATOMIC_ACQUIRE)(object, mb, mb->args_size, ee);
}

// Pops frames until one catches the pending exception. False when it reaches the transition frame.
//
// A handler may cover what raises, and so loop with neither a branch nor a call: reaching it is a safe point, as a
// taken branch is. What the safe point posts is raised at the handler, and dispatched in turn.
bool catchException(ExecEnv* ee) {
    for (JavaFrame* frame; (frame = ee->current_frame)->current_method;) {
        // Caught or not, the frame's operands are gone; and the search may load classes.
        frame->optop = frame->ostack;
        uint8_t* handler = ProcedureFindThrowTag(frame, ee->exception.exc, frame->lastpc);
        if (!handler) {
            popFrame(ee, false);
            continue;
        }
        frame->ostack[0].h = ee->exception.exc;
        frame->optop = frame->ostack + 1;
        frame->lastpc = frame->returnpc = handler;
        exceptionClear(ee);
        if (tracing()) tracePosition("Catch at", handler, frame->current_method);
        scrubDeadStack();  // where the frames that are gone left what they held
        poll(ee);
        if (!exceptionOccurred(ee)) return true;
    }
    return false;
}

bool execute(uint8_t* pc, ExecEnv* ee) {
    JavaFrame* const entry = ee->current_frame;
    sysAssert(!entry->current_method);
    entry->lastpc = entry->returnpc = pc;
    if (tracing()) tracePosition("Entering", pc, nullptr);

    const Attention* const own = ownAttention();
    while (!exceptionOccurred(ee) || catchException(ee)) {
        JavaFrame* frame = ee->current_frame;
#ifndef NDEBUG
        sysAssert(frame->optop >= frame->ostack && frame->optop <= operandLimit(frame));
#endif
        if (frame == entry && *frame->returnpc == opc_return) {
            frame->lastpc = frame->returnpc;
            if (tracing()) traceLine(ee, "\treturn\n");
            break;
        }
        const Attention* attention = observed() ? &kAlwaysAlert : own;
        if (frame == entry || tracing()) {
            step(ee, attention);
        } else {
            run(ee, attention);
        }
    }

    if (tracing()) tracePosition("Leaving", entry->lastpc, nullptr);
    return !exceptionOccurred(ee);
}

uintptr_t executeFrom(const CallerState* caller, uintptr_t pc, uintptr_t ee) {
    sys_thread_t* self = currentThreadRecord;
    if (!self) return execute(reinterpret_cast<uint8_t*>(pc), reinterpret_cast<ExecEnv*>(ee));
    InterpreterActivation activation{.entry = caller, .outer = self->interpreter};
    self->interpreter = &activation;
    const bool completed = execute(reinterpret_cast<uint8_t*>(pc), reinterpret_cast<ExecEnv*>(ee));
    self->interpreter = activation.outer;
    return completed;
}

}  // namespace

bool ExecuteJava(uint8_t* pc, ExecEnv* ee) {
    return koda_with_caller_state(executeFrom, reinterpret_cast<uintptr_t>(pc), reinterpret_cast<uintptr_t>(ee));
}

void raiseAt(const Cell* ip, const char* exception, const char* detail, JavaFrame* frame, ExecEnv* ee) {
    frame->lastpc = ip->pc;
    SignalError(ee, exception, detail);
}

void pollAt(const Cell* target, stack_item* optop, JavaFrame* frame, ExecEnv* ee) {
    frame->optop = optop;
    frame->lastpc = frame->returnpc = target->pc;
    poll(ee);
}

void callInvoker(methodblock* mb, stack_item* args, ExecEnv* ee, const Attention* attention) {
    const bool entered = enter(mb, args, ee);
    if (entered && attention->load(std::memory_order_relaxed)) poll(ee);
    proceed(ee, attention);
}

void callConstructor(methodblock* mb, stack_item* args, ExecEnv* ee, const Attention* attention) {
    JavaFrame* caller = ee->current_frame;
    Handle* object = args->h;
    const bool entered = enter(mb, args, ee);
    if (entered && ee->current_frame != caller) {
        tagConstructing(ee->current_frame, object);
    } else if (entered) {
        // A native constructor has returned. Its object stays a root while it is registered.
        args->h = object;
        caller->optop = args + 1;
        objectConstructed(object);
        caller->optop = args;
    }
    if (entered && attention->load(std::memory_order_relaxed)) poll(ee);
    proceed(ee, attention);
}

void searchAndInvoke(const Cell* ip, stack_item* args, ExecEnv* ee, const Attention* attention) {
    JavaFrame* frame = ee->current_frame;
    // The search may load classes, and the arguments are still to be passed.
    frame->optop = args + ip->call.words;
    frame->lastpc = ip->pc;
    frame->returnpc = ip[1].pc;
    methodblock* mb = findInterfaceMethod(ip, args->h, ee);
    frame->optop = args;
    if (mb) callInvoker(mb, args, ee, attention);
}

void returnSlowly(const Cell* ip, stack_item* optop, ExecEnv* ee, const Attention* attention) {
    // Leaving a monitor may stop the thread, and the result is still to be copied.
    ee->current_frame->optop = optop;
    ee->current_frame->lastpc = ip->pc;
    // The result may overwrite the frame's header, so it is copied last.
    popFrame(ee, true);
    JavaFrame* caller = ee->current_frame;
    stack_item* top = caller->optop;
    if (ip->op == opc_lreturn) *top++ = optop[-2];
    if (ip->op != opc_return) *top++ = optop[-1];
    caller->optop = top;
    proceed(ee, attention);
}
