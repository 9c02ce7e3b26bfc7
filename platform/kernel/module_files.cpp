// Finding a module's file, and what the host's loader says when it cannot load one.
#include "koda/module_files.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "koda/files.h"
#include "koda/paths.h"
#include "koda/process.h"

namespace koda {
namespace {

constexpr std::string_view kPrefix = "lib";
constexpr std::string_view kExtension = ".so";

std::vector<std::string> directoriesToSearch(std::string_view name) {
    if (fileNameOf(name) != name) return {std::string(directoryOf(name))};
    std::vector<std::string> directories;
    const char* libraryPath = std::getenv("LIBPATH");
    for (std::string_view rest = libraryPath ? libraryPath : ""; !rest.empty();) {
        std::string_view directory = rest.substr(0, rest.find(';'));
        if (!directory.empty()) directories.emplace_back(directory);
        rest.remove_prefix(std::min(directory.size() + 1, rest.size()));
    }
    directories.push_back(std::string(directoryOf(directoryOf(programPath()))) + "\\lib");
    return directories;
}

std::optional<std::string> findModuleFile(std::string_view name) {
    for (std::string& file : directoriesToSearch(name)) {
        file.append("\\").append(kPrefix).append(fileNameOf(name)).append(kExtension);
        if (accessFile(file, F_OK) == 0) return file;
    }
    return std::nullopt;
}

// The host's complaint begins with the file that it is about, and a colon.
std::string_view moduleBlamedBy(std::string_view complaint) {
    std::string_view file = fileNameOf(complaint.substr(0, complaint.find(": ")));
    if (file.starts_with(kPrefix)) file.remove_prefix(kPrefix.size());
    return file.substr(0, file.rfind(kExtension));
}

// ".name" when the complaint is about an import that nobody exports.
std::string missingImportIn(std::string_view complaint) {
    constexpr std::string_view kMark = "undefined symbol: ";
    const size_t mark = complaint.find(kMark);
    return mark == complaint.npos ? "" : '.' + std::string(complaint.substr(mark + kMark.size()));
}

Status blame(std::string_view name, std::span<char> failedModule, Status status) {
    if (!failedModule.empty()) failedModule[name.copy(failedModule.data(), failedModule.size() - 1)] = '\0';
    return status;
}

bool belongsTo(void* address, void* host) {
    Dl_info information;
    void* holder = nullptr;
    link_map* module = nullptr;
    return dladdr1(address, &information, &holder, RTLD_DL_LINKMAP) && dlinfo(host, RTLD_DI_LINKMAP, &module) == 0 &&
           holder == module;
}

}  // namespace

Status openModuleFile(std::string_view name, void*& host, std::string& file, std::span<char> failedModule) {
    std::optional<std::string> found = findModuleFile(name);
    if (!found) return blame(fileNameOf(name), failedModule, kFileNotFound);
    host = dlopen(toHostPath(*found).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!host) {
        const std::string_view complaint = dlerror();
        const std::string culprit(moduleBlamedBy(complaint));
        const Status status = culprit == fileNameOf(name) ? kBadModule : kFileNotFound;
        return blame(culprit + missingImportIn(complaint), failedModule, status);
    }
    file = fullPath(*found).value_or(*found);
    return kOk;
}

void* findOwnExport(void* host, const char* name) {
    void* address = dlsym(host, name);
    return address && belongsTo(address, host) ? address : nullptr;
}

}  // namespace koda
