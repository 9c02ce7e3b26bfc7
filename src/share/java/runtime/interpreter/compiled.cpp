// What classes compiled to machine code would call. The list of such classes is empty.
#include "compiled.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "alloc.h"
#include "classes.h"
#include "exceptions.h"
#include "objects.h"
#include "signature.h"

namespace {

// The recursion in callWithWords stops at this count, and CallCompiled turns away anything larger.
constexpr int kMostCompiledWords = 6;

// Turns an index into a parameter type, so that a pack of indexes spells out a parameter list.
template <size_t>
using Word = int32_t;

// Calls the method's code with as many words as it takes.
template <size_t... index>
int32_t callWithWords(methodblock* mb, int words, [[maybe_unused]] const stack_item* args,
                      std::index_sequence<index...>) {
    // Adds one index at a time until the pack is as long as the argument list. For two words it
    // goes through packs of 0, 1 and 2, then calls a function that takes the method and two
    // int32_t. The constexpr test ends the instantiation.
    if constexpr (sizeof...(index) < kMostCompiledWords) {
        if (words > int{sizeof...(index)}) {
            return callWithWords(mb, words, args, std::make_index_sequence<sizeof...(index) + 1>());
        }
    }
    return reinterpret_cast<int32_t (*)(methodblock*, Word<index>...)>(mb->code)(mb, args[index].i...);
}

[[noreturn]] void fail(const char* message) {
    std::fputs(message, stderr);
    std::exit(1);
}

}  // namespace

void InstallCompiledClasses() {}

int InstallCompiledStrings(int value) { return value; }

// The method is passed as static, so object is not pushed; name and signature may be null because
// the method supplies its own.
int32_t CallInterpreted(methodblock* mb, void* object, ...) {
    va_list args;
    va_start(args, object);
    const int32_t result = do_execute_java_method_vararg(nullptr, object, nullptr, nullptr, mb, true, args);
    va_end(args);
    return result;
}

// The arguments start at the caller's optop, not below it. A result overwrites the first of them
// and the top moves up by one word; a void method leaves the top alone.
bool CallCompiled(Handle*, methodblock* mb, int args_size, ExecEnv* ee) {
    if (args_size > kMostCompiledWords) {
        std::fprintf(stderr, "Can't handle %d args\n", args_size);
        std::exit(1);
    }
    stack_item* args = ee->current_frame->optop;
    const int32_t result = callWithWords(mb, args_size, args, std::index_sequence<>());
    if (*resultType(mb->fb.signature) != SIGNATURE_VOID) {
        args->i = result;
        ee->current_frame->optop = args + 1;
    }
    return true;
}

Handle* New(ClassClass* cb) { return newobject(cb, nullptr, nullptr); }

// A negative count and a failed allocation both give null with an exception raised. A count of
// zero is allowed.
Handle* NewPrimTypeArray(int type, int32_t count) {
    Handle* array = count < 0 ? nullptr : ArrayAlloc(type, count);
    if (array) {
        // The elements are cleared here, so the caller gets zeros whatever the memory held.
        std::memset(array->obj, 0, sizearray(type, count));
    } else {
        SignalError(nullptr, count < 0 ? "NegativeArraySizeException" : "OutOfMemoryException", nullptr);
    }
    return array;
}

// A null reference gives 1, which is what lets CheckCast pass null through. Otherwise the object's
// class and its superclasses are compared with cb in turn.
int InstanceOf(Handle* object, ClassClass* cb) {
    if (!object) return 1;
    ClassClass* ancestor = classOf(object);
    while (ancestor && ancestor != cb) ancestor = superclassOf(ancestor);
    return ancestor != nullptr;
}

// A failed cast ends the process; no Java exception is raised.
Handle* CheckCast(Handle* object, ClassClass* cb) {
    if (!InstanceOf(object, cb)) fail("Cast check failed\n");
    return object;
}

Hjava_lang_String* StringObject(unicode* characters, int32_t length) {
    // One word describes the array, with the length above the type bits.
    Handle* array = AllocHandle(length << kArrayTypeBits | T_CHAR, characters);
    if (!array) return nullptr;
    return static_cast<Hjava_lang_String*>(
        execute_java_constructor(nullptr, "java/lang/String", nullptr, "([C)", array));
}

void Throw(Handle*) { fail("Throw called\n"); }

void ThrowArrayLengthException() { fail("ThrowArrayLengthException called\n"); }
