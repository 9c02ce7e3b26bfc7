// Placing frames on a Java stack.
#pragma once

#include "interpreter.h"

inline JavaFrame* frameAt(stack_item* word) { return reinterpret_cast<JavaFrame*>(word); }

// Whether the method's frame fits into the chunk when its locals begin at `vars`.
inline bool frameFits(const methodblock* mb, stack_item* vars, const JavaStack* chunk) {
    return frameAt(vars + mb->nlocals)->ostack + mb->maxstack <= chunk->end_data;
}

[[gnu::always_inline]] inline JavaFrame* pushFrame(methodblock* mb, stack_item* vars, JavaStack* chunk,
                                                   JavaFrame* caller, ExecEnv* ee) {
    JavaFrame* frame = frameAt(vars + mb->nlocals);
    uint8_t* code = mb->code;
    frame->optop = frame->ostack;
    frame->prev = caller;
    frame->javastack = chunk;
    frame->lastpc = code;
    frame->returnpc = code;
    frame->current_method = mb;
    frame->constant_pool = mb->fb.clazz->constantpool;
    frame->monitor = nullptr;
    frame->mon_starttime = 0;
    frame->vars = vars;
    ee->current_frame = frame;
    return frame;
}

// A constructor whose object has a finalizer tags the frame's monitor word with the object: it is registered when the
// frame returns normally, and not when an exception unwinds it. Until then the word keeps the object alive, whatever
// the constructor does with its locals. A synchronized constructor holds the monitor of that same object.
constexpr uint32_t kConstructing = 1;

inline Handle* objectOfFrame(const JavaFrame* frame) {
    return koda::fromWord<Handle>(frame->monitor.bits() & ~kConstructing);
}
inline bool isConstructing(const JavaFrame* frame) { return frame->monitor.bits() & kConstructing; }
inline void tagConstructing(JavaFrame* frame, Handle* object) {
    frame->monitor = Ptr32<Handle>::fromBits(koda::toWord(object) | kConstructing);
}

// The chunk after this one, made when there is none yet.
JavaStack* nextChunk(ExecEnv* ee, JavaStack* chunk);

// Raises StackOverflowException and answers true; or answers false while that very exception is being made, which
// may load its class and so needs a little room beyond the limit.
bool raiseStackOverflow(ExecEnv* ee);
