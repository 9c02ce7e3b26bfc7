// The class path: finding the file of a class, and reading it into the table. All of it runs under the class lock.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "classes.h"
#include "file_acl.h"
#include "interpreter.h"
#include "koda/files.h"
#include "koda/paths.h"
#include "koda/process.h"
#include "options.h"
#include "panic.h"

namespace {

constexpr int kCannotOpen = -2;

enum FileState { kSeen = 0, kLoaded = 1 };

// The state that the path had, which is then raised to the one given.
FileState SeenFile(const char* fn, FileState state) {
    static auto& LoadedFiles = *new std::unordered_map<std::string, FileState>;
    FileState& recorded = LoadedFiles.try_emplace(fn, kSeen).first->second;
    return std::exchange(recorded, std::max(recorded, state));
}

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

bool LoadFile(const char* fn) {
    if (SeenFile(fn, kSeen) == kLoaded) return true;
    struct stat st;
    ClassClass* cb = readClassFile(fn, &st);
    if (cb && !SkipSourceChecks && hasNewerSource(cb, st)) {
        FreeClass(cb);
        cb = readClassFile(fn, &st);
    }
    if (!cb) return false;

    AddBinClass(cb);
    SeenFile(fn, kLoaded);
    if (verbose) std::fprintf(stderr, "[Loaded %s]\n", fn);
    return true;
}

// Whether the name could lead out of the directory that it is appended to.
bool leavesDirectory(std::string_view name) {
    return name.find_first_of("\\:") != name.npos || ('/' + std::string(name) + '/').find("/../") != name.npos;
}

bool import_md(const char* name) {
    if (leavesDirectory(name)) return false;
    // Loaded code that could name a file which it has written would have it run as trusted.
    if (name[0] == '/') return !classLoadersInStack() && LoadFile(name);

    for (const char* const* directory = CLASSPATH(); *directory; directory++) {
        std::string path = std::string(*directory) + sysGetFileSeparator() + name + ".class";
        std::ranges::replace(path, '/', sysGetFileSeparator());
        if (path.size() < koda::kPathBufferSize && LoadFile(path.c_str())) return true;
    }
    return false;
}

char* permanentCopy(const std::string& text) {
    void* copy = java_malloc(text.size() + 1);
    if (!copy) out_of_memory();
    return std::strcpy(static_cast<char*>(copy), text.c_str());
}

std::vector<const char*> splitClassPath(const char* value) {
    char* rest = permanentCopy(value);
    std::vector<const char*> directories{"."};
    constexpr char kSeparator[] = {sysGetPathSeparator(), '\0'};
    while (const char* entry = strsep(&rest, kSeparator))
        if (*entry && std::string_view(entry) != ".") directories.push_back(entry);
    directories.push_back(nullptr);
    return directories;
}

}  // namespace

void setClassPath(std::string_view directories) { java_putenv(permanentCopy("CLASSPATH=" + std::string(directories))); }

void set_default_class_path() {
    const char* inherited = java_getenv("CLASSPATH");
    const std::string programs(koda::directoryOf(koda::programPath()));
    setClassPath(std::string(inherited ? inherited : ".") + ";" + programs + "\\..\\classes");
}

const char* const* CLASSPATH() {
    static const auto& directories = *[] {
        const char* value = java_getenv("CLASSPATH");
        return new std::vector(splitClassPath(value ? value : "classes"));
    }();
    return directories.data();
}

bool DoImport(const char* name, const char* /*SourceHint*/) {
    if (name[0] != '[') return import_md(name);
    ClassClass* cb = createFakeArrayClass(name);
    if (cb) AddBinClass(cb);
    return cb;
}
