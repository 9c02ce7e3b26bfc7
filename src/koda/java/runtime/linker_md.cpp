// Native libraries: loading them, and finding stubs in them.
#include "linker_md.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <span>

#include "dll_main.h"
#include "interpreter.h"
#include "koda/modules.h"
#include "koda/paths.h"
#include "memory/marker.h"
#include "options.h"
#include "stubs.h"
#include "sys_api.h"

namespace {

constexpr int kMostLibraries = 25;
constexpr std::string_view kExtension = ".dll";

using DllEntry = decltype(DllMain);

// Held across a library's DllMain, which may load another library, so that no thread is told "loaded" of a library
// that is not ready. Lookups need no lock: an entry is written before it is counted.
std::recursive_mutex loadLock;
koda::ModuleHandle dllArray[kMostLibraries];
std::atomic<int> dllLoadedCount;

std::span<const koda::ModuleHandle> loadedLibraries() { return {dllArray, static_cast<size_t>(dllLoadedCount)}; }

std::unique_lock<std::recursive_mutex> lockLoading() {
    BlockingRegion blocking;
    return std::unique_lock(loadLock);
}

void attach(koda::ModuleHandle module, const char* name) {
    if (auto* entry = koda::findFunction<DllEntry>(module, "DllMain")) {
        const bool ready = entry(module, kAttach);
        if (diag) std::printf("DLL '%s' initialize %s\n", name, ready ? "OK" : "failed");
    } else if (diag) {
        std::printf("No Init Proc '%s' [rc=%d]\n", "DllMain", koda::kProcNotFound);
    }
}

void detach(koda::ModuleHandle module) {
    if (auto* entry = koda::findFunction<DllEntry>(module, "DllMain")) {
        const bool done = entry(module, kDetach);
        if (diag) std::printf("DLL '%s' terminate %s\n", koda::moduleFileName(module).c_str(), done ? "OK" : "failed");
    }
}

bool loadLibrary(const char* name) {
    const auto lock = lockLoading();
    if (dllLoadedCount == kMostLibraries) {
        std::printf("Unable to load dll '%s' because Java limit exceeded\n", name);
        return false;
    }
    if (diag) std::printf("Trying to load dll '%s'\n", name);

    koda::ModuleHandle module;
    char failed[129] = "";
    if (const koda::Status status = koda::loadModule(name, module, failed); status != koda::kOk) {
        if (diag) std::printf("Unable to load DLL '%s' [rc=%d]\n  Error string: '%s'\n", name, status, failed);
        return false;
    }
    if (std::ranges::count(loadedLibraries(), module)) {
        if (diag) std::printf("DLL '%s' already loaded [H=%d]\n", name, module);
        return true;
    }
    if (diag) std::printf("Loaded new DLL '%s' [H=%d, rc=%d]\n", koda::moduleFileName(module).c_str(), module, 0);

    attach(module, name);
    rememberMappings();                                  // with what its DllMain has mapped
    if (dllLoadedCount == kMostLibraries) return false;  // DllMain has loaded the last one itself
    dllArray[dllLoadedCount] = module;
    ++dllLoadedCount;
    return true;
}

}  // namespace

NativeStub sysDynamicLink(const char* name) {
    if (NativeStub stub = findBuiltInStub(name)) return stub;
    for (koda::ModuleHandle module : loadedLibraries()) {
        if (NativeStub stub = koda::findFunction<std::remove_pointer_t<NativeStub>>(module, name)) return stub;
    }
    if (diag) std::printf("Unable to dynolink '%s'\n", name);
    return nullptr;
}

const char* sysInitializeLinker() {
    constexpr char kAssignment[] = "LD_LIBRARY_PATH=";
    const char* value = java_getenv("LD_LIBRARY_PATH");
    if (!value) return "LD_LIBRARY_PATH=";
    auto* text = static_cast<char*>(java_malloc(sizeof kAssignment + std::strlen(value)));
    if (text) std::strcat(std::strcpy(text, kAssignment), value);
    return text;
}

void sysSaveLDPath(const char* assignment) {
    if (assignment) java_putenv(assignment);
}

std::string sysBuildLibName(std::string_view directory, std::string_view name) {
    std::string file(directory);
    if (!directory.empty() && !directory.ends_with('\\')) file += '\\';
    return file.append(name).append(kExtension);
}

bool sysAddDLSegment(const char* name) {
    const size_t length = std::strlen(name);
    if (length <= kExtension.size() || length >= koda::kPathBufferSize - 1) return false;
    return loadLibrary((std::string(name, length - kExtension.size()) + KODA_MODULE_SUFFIX).c_str());
}

// The modules go with the process, which is about to end. Until then daemon threads and a library's own threads may be
// running in them, and may still bind their natives.
void sysFreeDLSegments() {
    const auto libraries = loadedLibraries();
    std::for_each(libraries.rbegin(), libraries.rend(), detach);
}
