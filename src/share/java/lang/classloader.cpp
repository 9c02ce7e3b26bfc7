// The natives of java.lang.ClassLoader, and the way back from the class lookup into a loader.
#include <span>
#include <vector>

#include "natives.h"
#include "support.h"

namespace {

// Turns bytes into classes for a loader, and lets the class lookup call back into a loader's Java
// code. The init native registers class_loader as the callback, which runs loadClass and returns
// the record of its answer. In the other direction, defineClass reads the bytes, adds the class
// and initializes it; resolveClass is a separate, later step.
constexpr const char* kUnloadable = "java/lang/UnloadableClassException";

ClassClass* class_loader(Handle* loader, const char* name, bool resolve) {
    ExecEnv* ee = EE();
    PreservedException pending(ee);
    Handle* dotted = toJavaString(dottedName(name));
    if (!dotted) return nullptr;
    auto* answer = resultHandle<Hjava_lang_Class>(execute_java_dynamic_method(
        ee, loader, "loadClass", "(Ljava/lang/String;Z)Ljava/lang/Class;", dotted, int{resolve}));
    return answer ? requireRecord(answer) : nullptr;
}

// Null after raising.
ClassClass* readClass(std::span<const int8_t> bytes, Handle* loader) {
    ClassClass* cb = allocateClass();
    if (!cb) return fail(kOutOfMemory);
    // Set before the bytes are read, so the record already names its loader while the class is
    // built.
    cb->loader = loader;
    const auto* image = reinterpret_cast<const uint8_t*>(bytes.data());
    if (createInternalClass(image, image + bytes.size(), cb)) return cb;
    FreeClass(cb);
    return fail("java/lang/FileFormatException");
}

}  // namespace

Hjava_lang_Class* java_lang_ClassLoader_defineClass(Handle* self, HArrayOfByte* data, int32_t offset, int32_t length) {
    auto bytes = requireByteRange(data, offset, length);
    if (!bytes) return nullptr;
    // An empty range at the very end, such as offset 10 in 10 bytes, passes the range check but
    // holds no class.
    if (offset == obj_length(data)) return fail(kOutOfBounds);
    ClassClass* cb = readClass(*bytes, self);
    if (!cb) return nullptr;
    AddBinClass(cb);
    const char* detail = nullptr;
    if (InitializeClass(cb, &detail)) return fail(kUnloadable, detail);
    return cb->HandleToSelf;
}

void java_lang_ClassLoader_resolveClass(Handle* self, Hjava_lang_Class* c) {
    // A null self is passed on as a null class, so one check raises for both.
    ClassClass* cb = requireRecord(self ? c : nullptr);
    const char* detail = nullptr;
    if (cb && ResolveClassForLoader(cb, &detail)) fail(kUnloadable, detail);
}

HArrayOfObject* java_lang_ClassLoader_getClassContext(Handle*) {
    if (!requireTrustedStack()) return nullptr;
    std::vector<Handle*> classes;  // their records keep them alive
    for (const JavaFrame* frame = EE()->current_frame; frame; frame = frame->prev) {
        // Frames without a method are skipped; the innermost caller comes first.
        if (frame->current_method) classes.push_back(frame->current_method->fb.clazz->HandleToSelf);
    }
    HArrayOfObject* context = MakeObjectArray(classobject, static_cast<int32_t>(classes.size()));
    if (!context) return fail(kOutOfMemory);
    std::copy(classes.begin(), classes.end(), unhand(context));
    return context;
}

void java_lang_ClassLoader_init(Handle*) {
    if (requireTrustedStack()) setClassLoaderCallback(class_loader);
}
