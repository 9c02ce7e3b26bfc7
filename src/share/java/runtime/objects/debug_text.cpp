// Any handle as text, for traces and for a debugger.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "alloc.h"
#include "classes.h"
#include "objects.h"
#include "options.h"
#include "utf.h"

namespace {

// Describes a handle in one short line, chosen by what it refers to: null, an implausible body
// address, a plain object, characters or another array. Object2CString cuts that text to a buffer
// of the calling thread, and PrintObject writes it for all but plain objects, which go to the
// program's own println.
constexpr int kTextSize = 100;
constexpr int kCharactersShown = 90;

// Signed, so that addresses near the top of the range count as small too: 0xFFFFFFFF is -1, and
// bogus. A handle cleared by freeSweep shows as BOGUS-PTR[0].
int32_t bodyAddress(const Handle* handle) { return static_cast<int32_t>(handle->obj.bits()); }
bool isBogus(const Handle* handle) { return bodyAddress(handle) > -1000 && bodyAddress(handle) < 1000; }

std::string textOf(const Handle* handle) {
    if (!handle) return "NULL";
    if (isBogus(handle)) return "BOGUS-PTR[" + std::to_string(bodyAddress(handle)) + "]";
    if (!isArray(handle)) {
        char addresses[20];
        // At most 18 characters and the terminator, as each number has up to 8 digits.
        std::snprintf(addresses, sizeof addresses, "@%X/%X", koda::toWord(handle), handle->obj.bits());
        return dottedName(obj_classblock(handle)->name) + addresses;
    }
    if (obj_flags(handle) == T_CHAR) {
        const unicode* characters = handle->obj.as<unicode>();
        // Each character keeps only its low byte, so 0x0141 shows as A.
        return '"' + std::string(characters, characters + std::min(obj_length(handle), kCharactersShown)) + '"';
    }
    std::string name = arrayInfoOf(handle).name;
    if (obj_flags(handle) == T_CLASS) {
        name = elementClassOf(handle) ? dottedName(elementClassOf(handle)->name) : "*MissingClassName*";
    }
    return name + '[' + std::to_string(obj_length(handle)) + ']';
}

void printThroughSystemOut(Handle* object, ExecEnv* ee) {
    ClassClass* system = FindClassFromClass(ee, "java/lang/System", true, nullptr);
    if (!system) {
        std::fputs("Unable to find System class\n", stderr);
        return;
    }
    for (const fieldblock& field : fieldsOf(system)) {
        if (std::strcmp(field.name, "out") != 0 || !(field.access & ACC_STATIC) || !isReference(&field)) continue;
        Handle* out = field.u.static_value.h;
        if (out) execute_java_dynamic_method(ee, out, "println", "(Ljava/lang/Object;)V", object);
    }
}

}  // namespace

std::string dottedName(std::string name) {
    std::ranges::replace(name, '/', '.');
    return name;
}

const char* Object2CString(const Handle* handle) {
    thread_local char text[kTextSize];
    // copy adds no terminator but returns the count, at most 99, which is where it goes. The text
    // holds until this thread's next call.
    text[textOf(handle).copy(text, sizeof text - 1)] = '\0';
    return text;
}

void PrintObject(Handle* handle) {
    if (!handle || isBogus(handle) || isArray(handle)) {
        std::puts(Object2CString(handle));
        std::fflush(stdout);
        return;
    }
    // Keeps the raises inside println from being traced in the middle of the output.
    int traced = trace.exchange(0);
    if (EE()->initial_stack) {
        printThroughSystemOut(handle, EE());
    } else {
        // A thread without a Java stack gets an environment just for this call.
        ExecEnv temporary;
        InitializeExecEnv(&temporary, nullptr);
        printThroughSystemOut(handle, &temporary);
        DeleteExecEnv(&temporary, nullptr);
    }
    trace = traced;
}
