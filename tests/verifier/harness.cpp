// Defines and links classes the way that a class loader would.
#include "harness.h"

#include "interpreter.h"
#include "support/files.h"
#include "verifier/verify.h"

namespace test {

Handle* newLoader() {
    [[maybe_unused]] static const ClassClass* const root = [] {
        setVariable("CLASSPATH", classesDir().c_str());
        return FindClassFromClass(nullptr, "java/lang/Object", true, nullptr);
    }();
    return static_cast<Handle*>(java_malloc(sizeof(Handle)));
}

ClassClass* define(Handle* loader, std::span<const uint8_t> image) {
    ClassClass* cb = allocateClass();
    cb->loader = loader;
    if (!createInternalClass(image.data(), image.data() + image.size(), cb)) {
        FreeClass(cb);
        return nullptr;
    }
    AddBinClass(cb);
    return cb;
}

bool linkAndVerify(ClassClass* cb) {
    const char* detail = nullptr;
    return cb && !ResolveClass(cb, &detail) && VerifyClass(cb);
}

}  // namespace test
