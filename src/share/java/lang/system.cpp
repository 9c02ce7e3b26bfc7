// The natives of java.lang.System, but for the array copies.
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "io_md.h"
#include "koda/files.h"
#include "natives.h"
#include "panic.h"
#include "profiler.h"
#include "support.h"
#include "sys_api.h"
#include "threads.h"

namespace {

constexpr size_t kMaxVariableName = 255;
constexpr size_t kMaxDirectoryName = 255;

int openForExec(const std::string& path, bool reading) {
    BlockingRegion blocking;
    return koda::openFile(path, reading ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC);
}

// Code from a loader works the profiler only where the access lists let it write the profile's file. None after
// raising.
std::optional<std::string> permittedProfile() { return permitted(checkForWriteAccess(kProfileFile)); }

}  // namespace

int32_t java_lang_System_nowMillis(Handle*) { return sysGetMilliTicks(); }
int32_t java_lang_System_currentTime(Handle*) { return static_cast<int32_t>(sysTime(nullptr)); }

int32_t java_lang_System_freeMemory(Handle*) { return static_cast<int32_t>(FreeMemory()); }
int32_t java_lang_System_totalMemory(Handle*) { return static_cast<int32_t>(TotalMemory()); }
void java_lang_System_gc(Handle*) { gc(0, 1); }
void java_lang_System_runFinalization(Handle*) { runFinalization(); }

void java_lang_System_exit(Handle*, int32_t status) {
    if (claimExit()) std::exit(status);
    BlockingRegion blocking;
    for (;;) pause();
}

// Starts no program: it opens the file, for reading when mode is positive.
int32_t java_lang_System_exec0(Handle*, Hjava_lang_String* name, int32_t mode) {
    if (!name) return fail(kNullPointer);
    if (classLoadersInStack()) return fail(kIOException, "exec permission error");
    auto path = wholeCString(name, SIZE_MAX);
    int fd = path ? openForExec(*path, mode > 0) : -1;
    if (fd < 0) return fail("java/lang/FileNotFoundException", cutCString(name, javaStringLength(name)).c_str());
    if (mode >= 0) return fd;
    sysClose(fd);
    return 0;
}

Hjava_lang_String* java_lang_System_getenv(Handle*, Hjava_lang_String* name) {
    if (!name) return fail(kNullPointer);
    std::string text = cutCString(name, kMaxVariableName);
    if (strcasestr(text.c_str(), "PASS")) return fail(kIllegalAccess, kPermissionError);
    bool isWhole = text.size() == charactersOf(name).size();
    const char* value = isWhole ? java_getenv(text.c_str()) : nullptr;
    return value ? toJavaString(value) : nullptr;
}

// Empty when the directory is gone, or when its name is too long: a part of the name would be another directory.
Hjava_lang_String* java_lang_System_getCWD(Handle*) {
    std::string directory = koda::currentDirectory().value_or("");
    return toJavaString(directory.size() <= kMaxDirectoryName ? directory : "");
}

Hjava_lang_String* java_lang_System_getOSName(Handle*) { return toJavaString("Koda"); }

void java_lang_System_traceInstructions(Handle*, int32_t on) { TraceInstructions(on); }
void java_lang_System_traceMethodCalls(Handle*, int32_t on) { TraceMethodCalls(on); }

void java_lang_System_profile(Handle*, int32_t on) {
    if (permittedProfile()) javamon(on);
}
void java_lang_System_dumpProfile(Handle*) {
    if (auto path = permittedProfile()) java_mon_dump(path->c_str());
}
void java_lang_System_dumpMon(Handle* self, Handle*) { java_lang_System_dumpProfile(self); }
