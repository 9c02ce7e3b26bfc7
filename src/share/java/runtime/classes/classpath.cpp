// The class path: finding the file of a class, and reading it into the table. All of it runs under the class lock.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>

#include "classes/linker.h"
#include "file_acl.h"
#include "koda/files.h"
#include "koda/paths.h"
#include "koda/process.h"
#include "options.h"

namespace {

constexpr int kCannotOpen = -2;

int OpenCode(const char* fn, struct stat* st) {
    const int fd = koda::openFile(fn, O_RDONLY);
    if (fd < 0) return kCannotOpen;
    if (fstat(fd, st) == 0) return fd;
    close(fd);
    return kCannotOpen;
}

// Where a system with compiled classes would attach them.
ClassClass* ClassDefHook(ClassClass* cb) { return cb; }

// Null when the file cannot be read, or is no class file.
ClassClass* readClassFile(const char* fn, struct stat* st) {
    const int fd = OpenCode(fn, st);
    if (fd == kCannotOpen) return nullptr;
    const std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[st->st_size]);
    const bool complete = image && read(fd, image.get(), st->st_size) == st->st_size;
    close(fd);

    ClassClass* cb = complete ? allocateClass() : nullptr;
    if (!cb) return nullptr;
    if (createInternalClass(image.get(), image.get() + st->st_size, cb)) return ClassDefHook(cb);
    FreeClass(cb);
    return nullptr;
}

bool hasNewerSource(const ClassClass* cb, const struct stat& classFile) {
    struct stat source;
    return cb->source_name && koda::statFile(cb->source_name, &source) == 0 && source.st_mtime > classFile.st_mtime;
}

// Loaded code may only ask for classes. It could otherwise have a file that it has written run as trusted.
bool askedByLoadedCode() { return OnBehalfOf::loadedClass() || classLoadersInStack(); }

// A file may define another class than the one asked for, and any number of names and paths reach one file. None of
// them has a class in use read again: its methods, statics and monitor would be another's for every later lookup.
bool mayEnter(const ClassClass* cb, std::string_view askedFor) {
    if (findInTable(cb->name, nullptr)) return false;
    return cb->name == askedFor || !askedByLoadedCode();
}

bool LoadFile(const char* fn, std::string_view name) {
    static auto& LoadedFiles = *new std::unordered_set<std::string>;
    if (LoadedFiles.contains(fn)) return true;
    struct stat st;
    ClassClass* cb = readClassFile(fn, &st);
    if (cb && !SkipSourceChecks && hasNewerSource(cb, st)) {
        FreeClass(cb);
        cb = readClassFile(fn, &st);
    }
    if (!cb) return false;
    if (!mayEnter(cb, name)) {
        FreeClass(cb);
        return false;
    }

    AddBinClass(cb);
    LoadedFiles.insert(fn);
    if (verbose) std::fprintf(stderr, "[Loaded %s]\n", fn);
    return true;
}

// Whether the name could lead out of the directory that it is appended to.
bool leavesDirectory(std::string_view name) {
    return name.find_first_of("\\:") != name.npos || ('/' + std::string(name) + '/').find("/../") != name.npos;
}

bool import_md(const char* name) {
    if (leavesDirectory(name)) return false;
    if (name[0] == '/') return !askedByLoadedCode() && LoadFile(name, name);

    for (const char* const* directory = CLASSPATH(); *directory; directory++) {
        std::string path = std::string(*directory) + sysGetFileSeparator() + name + ".class";
        std::ranges::replace(path, '/', sysGetFileSeparator());
        if (path.size() < koda::kPathBufferSize && LoadFile(path.c_str(), name)) return true;
    }
    return false;
}

std::string variableOr(const char* name, const char* fallback) {
    const char* value = java_getenv(name);
    return value ? value : fallback;
}

std::vector<const char*> splitClassPath(char* rest) {
    std::vector<const char*> directories{"."};
    constexpr char kSeparator[] = {sysGetPathSeparator(), '\0'};
    while (const char* entry = strsep(&rest, kSeparator))
        if (*entry && std::string_view(entry) != ".") directories.push_back(entry);
    directories.push_back(nullptr);
    return directories;
}

}  // namespace

void set_default_class_path() {
    const std::string programs(koda::directoryOf(koda::programPath()));
    setVariable("CLASSPATH", (variableOr("CLASSPATH", ".") + ";" + programs + "\\..\\classes").c_str());
}

const char* const* CLASSPATH() {
    // Never destroyed: daemon threads go on while the process ends.
    static auto& text = *new std::string(variableOr("CLASSPATH", "classes"));
    static const auto& directories = *new std::vector(splitClassPath(text.data()));
    return directories.data();
}

bool DoImport(const char* name, const char* /*SourceHint*/) {
    if (name[0] != '[') return import_md(name);
    ClassClass* cb = createFakeArrayClass(name);
    if (cb) AddBinClass(cb);
    return cb;
}
