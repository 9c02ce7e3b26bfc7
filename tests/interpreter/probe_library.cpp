// A native library for the tests of binding and of calls into Java. It is built under several names.
#include <algorithm>
#include <array>
#include <cstdio>

#include "classes.h"
#include "compiled.h"
#include "javastring.h"
#include "koda/memory.h"
#include "objects.h"
#include "stubs.h"

// Prints a line at each attach and detach, and supplies the bodies of Main's native methods. The
// stubs defined at the end make these functions available to the virtual machine under their Java
// names. Some return a plain value, while others call back into Java by method name and signature,
// or use the entry points meant for compiled code. PROBE_NAME is set by the build, so that two
// copies can be told apart.
VM_EXPORT int DllMain(uint32_t, uint32_t reason) {
    std::printf("%s %s\n", PROBE_NAME, reason ? "attached" : "detached");
    return 1;
}

namespace {

// The size counts the closing zero, so for "probeB" it is 7 and index 5 gives the last letter, B.
int32_t Main_name(Handle*) { return PROBE_NAME[sizeof PROBE_NAME - 2]; }

// The built-in stub of this name must win.
int32_t java_lang_Object_hashCode(Handle*) { return 0; }

double Main_mix(Handle*, int32_t a, int64_t b, float c, double d) { return a + b + c + d; }

int32_t Main_callBack(Handle* self) {
    // The variable arguments carry no types of their own, so they must match the signature one by
    // one; the long has to be passed as 64 bits. Its value, 7 << 32, has an empty low half, so a
    // lost or swapped half would show.
    return execute_java_dynamic_method(nullptr, self, "take", "(ZBCSIFJDLjava/lang/Object;[C)J", 1, -2, 'c', -4, 5,
                                       6.5f, int64_t{7} << 32, 8.25, self, MakeString("nine", 4));
}

void Main_misuse(Handle* self) {
    ExecEnv* ee = EE();
    // Prints the result with the class of the pending exception, or "-" if there is none. The
    // second attempt prints "-" although the first one failed, so an old exception does not linger
    // into the next call.
    const auto attempt = [&](int32_t result) {
        std::printf("%d %s\n", result, exceptionOccurred(ee) ? classOf(ee->exception.exc)->name : "-");
    };
    attempt(execute_java_dynamic_method(ee, self, "gone", "()I"));
    attempt(execute_java_static_method(ee, classOf(self), "own", "(I)I", 41));
    attempt(execute_java_static_method(ee, classOf(self), "own", "(Q)I", 41));
    attempt(execute_java_static_method(ee, classOf(self), "inherited", "()I"));
    attempt(execute_java_dynamic_method(ee, nullptr, "hashCode", "()I"));
    // Without this the NullPointerException of the last attempt would still be pending on return
    // to Java.
    exceptionClear(ee);
}

void Main_bounce(Handle* self) { execute_java_dynamic_method(nullptr, self, "bounce", "()V"); }

// Differs from the Java body, n + 1, so that the result tells which of the two ran.
int32_t compiledOwn(methodblock*, int32_t n) { return 2 * n; }

// Does what compiled code would, and ends with a cast that fails.
void Main_actCompiled(Handle* self) {
    ClassClass* cb = classOf(self);
    const auto own = std::ranges::find(methodsOf(cb), std::string_view("own"), [](auto& mb) { return mb.fb.name; });
    // The copy must be taken before the method is changed below: it keeps the interpreted code,
    // which is then entered through CompiledCode while the original goes to compiledOwn.
    auto* interpreted = koda::create<methodblock>(*own);
    own->code = reinterpret_cast<uint8_t*>(compiledOwn);
    own->invoker = CallCompiled;
    std::printf("%d %d\n", interpreted->CompiledCode(interpreted, cb, 7),
                execute_java_static_method(nullptr, cb, "own", "(I)I", 7));

    auto* characters = koda::create<std::array<unicode, 2>>(std::array<unicode, 2>{'h', 'i'});
    auto* longs = static_cast<HArrayOfLong*>(NewPrimTypeArray(T_LONG, 3));
    Handle* base = New(superclassOf(cb));
    // A Main is a Base, which gives 1, but a plain Base is not a Main, which gives 0.
    std::printf("%s %d %d %d\n", makeCString(StringObject(characters->data(), 2)), obj_length(longs),
                InstanceOf(self, classOf(base)), InstanceOf(base, cb));
    CheckCast(base, cb);
}

}  // namespace

// The kind has to agree with the Java declaration: name and mix are static there, the others are
// not.
DEFINE_STUB(Main_name, kStatic)
DEFINE_STUB(java_lang_Object_hashCode, kInstance)
DEFINE_STUB(Main_mix, kStatic)
DEFINE_STUB(Main_callBack, kInstance)
DEFINE_STUB(Main_misuse, kInstance)
DEFINE_STUB(Main_bounce, kInstance)
DEFINE_STUB(Main_actCompiled, kInstance)
