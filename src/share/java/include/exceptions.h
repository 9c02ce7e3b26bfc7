// Exceptions: raising them, finding their handlers, reporting them, and the text of a position in the code.
#pragma once

#include "interpreter.h"

constexpr int kBacktraceWords = 10;

// How the instances of java/lang/Exception and of its subclasses begin.
struct Classjava_lang_Exception {
    Ptr32<uint8_t> backtrace[kBacktraceWords];  // the fields pc0 to pc9: innermost frame first, then nulls
    Ptr32<Hjava_lang_String> detailMessage;
};
HandleTo(java_lang_Exception);
static_assert(sizeof(Classjava_lang_Exception) == 44);

// ---- Raising ----

// Leaves a new exception pending, in place of any other, and returns. `ee` and `detail` may be null. It may collect
// and may run Java code above the current frame, whose lastpc must be up to date.
VM_EXPORT void SignalError(ExecEnv* ee, const char* name, const char* detail);

void OutOfMemoryException();
void IOException();

// Records where the frames of `ee` stand in ten backtrace words. Its thread is the caller, or is stopped.
void _fillInStackTrace(Ptr32<uint8_t>* words, ExecEnv* ee);

// Whether the object has the backtrace words: its class is java/lang/Exception, from the class path, or below it.
bool hasBacktrace(const Handle* object);

// Sets a pending exception aside for a call into Java, which would clear it. It is pending again at the end of the
// scope, unless a new one has been raised.
class PreservedException {
  public:
    explicit PreservedException(ExecEnv* ee)
        : ee_(ee), saved_(exceptionOccurred(ee) ? ee->exception.exc.get() : nullptr) {
        exceptionClear(ee);
    }
    PreservedException(const PreservedException&) = delete;
    ~PreservedException() {
        if (saved_ && !exceptionOccurred(ee_)) exceptionThrow(ee_, saved_);
    }

  private:
    ExecEnv* ee_;
    Handle* saved_;
};

// ---- The objects that are thrown when raising fails ----

// Their handles and bodies lie outside the heap. They hold no reference when they are raised.
enum InternalException : int { IEXC_NoClassDefFound = 1, IEXC_OutOfMemory = 2 };

void exceptionInit();
// Null before exceptionInit, and when the class is missing.
Handle* exceptionInternalObject(int index);

// ---- Catching and reporting ----

// The handler in the frame's method for an exception thrown at pc, or null. Loads nothing and allocates nothing.
uint8_t* ProcedureFindThrowTag(JavaFrame* frame, Handle* exception, uint8_t* pc);

// Reports the pending exception as uncaught. It stays pending when it is a ThreadDeath or no Exception.
VM_EXPORT void exceptionDescribe(ExecEnv* ee);
bool isThreadDeath(const Handle* exception);

// ---- Positions ----

// Null for an address that lies in no method's code.
methodblock* pc2method(const uint8_t* pc);
// -1 when the line is not known.
int pc2lineno(const methodblock* mb, unsigned offset);
// Writes "class.method(file:line)" and a zero, which lies before limit, and returns its position. `mb` may be null.
char* pc2string(const uint8_t* pc, const methodblock* mb, char* buf, char* limit);

// These append what fits before limit, without a terminating zero, and return the new end.
char* addhex(uint32_t value, char* buf, char* limit);
char* adddec(int32_t value, char* buf, char* limit);
