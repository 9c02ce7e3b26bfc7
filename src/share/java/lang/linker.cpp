// The natives of java.util.Linker, through which Java code loads native libraries.
#include <cstring>

#include "linker_md.h"
#include "natives.h"
#include "support.h"

namespace {

// Checks names and hands them to the sys calls that deal with native libraries, turning refusals
// into Java exceptions. initialize and load refuse a class that has a class loader, while
// buildLibName does not ask.
constexpr size_t kMaxDirectory = 1023;
constexpr size_t kMaxLibraryName = 127;

Raised failToLink(const Hjava_lang_String* name) {
    // The name may be one that wholeCString refused, so it is cut here to serve as the message.
    return fail("java/lang/UnsatisfiedLinkException", cutCString(name, kMaxLibraryName).c_str());
}

}  // namespace

Hjava_lang_String* java_util_Linker_initialize(Handle*) {
    if (currentClassHasClassLoader()) return fail(kIOException, kPermissionError);
    const char* assignment = sysInitializeLinker();
    if (!assignment) return fail(kOutOfMemory);
    sysSaveLDPath(assignment);
    // The assignment must hold an equals sign. The result is what follows the first one: A=/x:/y
    // gives /x:/y.
    return toJavaString(std::strchr(assignment, '=') + 1);
}

Hjava_lang_String* java_util_Linker_buildLibName(Handle*, Hjava_lang_String* path, Hjava_lang_String* filename) {
    if (!path || !filename) return fail(kNullPointer);
    auto directory = wholeCString(path, kMaxDirectory);
    auto name = wholeCString(filename, kMaxLibraryName);
    if (!directory || !name) return failToLink(filename);
    return toJavaString(sysBuildLibName(*directory, *name));
}

void java_util_Linker_load(Handle*, Hjava_lang_String* filename) {
    if (!filename) return SignalError(nullptr, kNullPointer, "filename");
    if (currentClassHasClassLoader()) return SignalError(nullptr, kIOException, kPermissionError);
    auto name = wholeCString(filename, kMaxLibraryName);
    if (!name || !sysAddDLSegment(name->c_str())) failToLink(filename);
}
