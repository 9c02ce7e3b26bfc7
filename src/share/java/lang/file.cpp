// The natives of java.io.File. A query about a path that is bad, or that the access lists refuse, answers as for a file
// that does not exist.
#include <memory>
#include <vector>

#include "dirent_md.h"
#include "io_md.h"
#include "natives.h"
#include "support.h"
#include "sys_api.h"

namespace {

// Answers questions about a named file, and makes, renames and lists files. A File's path is first
// turned into a C string and put to an access check, and the string that the check gives back is
// the one the system call gets. An empty result stops the work before any system call. Java
// strings are read before a blocking region opens, and a list of names becomes a Java array only
// after it closes.
constexpr const char* kFileClass = "java/io/File";
// Full rights for owner and group, search alone for others.
constexpr int kDirectoryPermissions = 0771;

using Path = std::optional<std::string>;
using AccessCheck = Path (*)(const char* path);

// An AccessCheck returns a path of its own, so callers must use the result and not the name they
// passed in.
Path checkedPath(const Hjava_lang_String* name, AccessCheck check) {
    Path path = wholeCString(name, kMaxFileName);
    return path ? check(path->c_str()) : std::nullopt;
}

Path pathOf(const Hjava_io_File* file, AccessCheck check) {
    if (!requireInstance(file, kFileClass)) return std::nullopt;
    // The class test has to come first, because this reads the body as a Classjava_io_File.
    if (const Hjava_lang_String* name = unhand(file)->path) return checkedPath(name, check);
    fail(kNullPointer);
    return std::nullopt;
}

bool isAccessible(const Hjava_io_File* file, AccessCheck check, int mode) {
    Path path = pathOf(file, check);
    BlockingRegion blocking;
    return path && sysAccess(path->c_str(), mode) == 0;
}

// All zero when there is no such file.
struct stat statusOf(const Hjava_io_File* file) {
    Path path = pathOf(file, checkForReadAccess);
    BlockingRegion blocking;
    struct stat status;
    // A mode of zero is neither S_ISREG nor S_ISDIR and the time is 0, so the callers need no test
    // for failure.
    if (!path || sysStat(path->c_str(), &status) != 0) return {};
    return status;
}

std::optional<std::vector<std::string>> namesIn(const std::string& directory) {
    BlockingRegion blocking;
    // Declared after the region, so the directory is closed while the region still holds. A null
    // pointer is not passed to closedir.
    std::unique_ptr<md::DIR, int (*)(md::DIR*)> search(md::opendir(directory.c_str()), md::closedir);
    if (!search) return std::nullopt;
    // The names are copied, since a later readdir may reuse the entry.
    std::vector<std::string> names;
    while (const md::dirent* entry = md::readdir(search.get())) names.emplace_back(entry->d_name);
    return names;
}

}  // namespace

Hjava_lang_String* java_io_File_getSeparator(Hjava_io_File*) {
    return toJavaString(std::string{sysGetFileSeparator()});
}

Hjava_lang_String* java_io_File_getPathSeparator(Hjava_io_File*) {
    return toJavaString(std::string{sysGetPathSeparator()});
}

bool java_io_File_exists(Hjava_io_File* self) { return isAccessible(self, checkForReadAccess, F_OK); }
bool java_io_File_canWrite(Hjava_io_File* self) { return isAccessible(self, checkForWriteAccess, W_OK); }
bool java_io_File_canRead(Hjava_io_File* self) { return isAccessible(self, checkForReadAccess, R_OK); }

bool java_io_File_isFile(Hjava_io_File* self) { return S_ISREG(statusOf(self).st_mode); }
bool java_io_File_isDirectory(Hjava_io_File* self) { return S_ISDIR(statusOf(self).st_mode); }
int32_t java_io_File_lastModified(Hjava_io_File* self) { return static_cast<int32_t>(statusOf(self).st_mtime); }

bool java_io_File_mkdir(Hjava_io_File* self) {
    Path path = pathOf(self, checkForWriteAccess);
    BlockingRegion blocking;
    return path && sysMkdir(path->c_str(), kDirectoryPermissions) == 0;
}

bool java_io_File_renameTo(Hjava_io_File* self, Hjava_io_File* dest) {
    if (!requireInstance(dest, kFileClass)) return false;
    Path from = pathOf(self, checkForMoveAccess);
    if (!from) return false;
    // Reached only when the source has passed its own check, so a refused source leaves the
    // destination unchecked.
    Path to = checkedPath(unhand(dest)->path, checkForWriteAccess);
    BlockingRegion blocking;
    return to && sysRename(from->c_str(), to->c_str()) == 0;
}

HArrayOfObject* java_io_File_list(Hjava_io_File* self) {
    Path path = pathOf(self, checkForReadAccess);
    if (!path) return nullptr;
    auto names = namesIn(*path);
    // A directory without names is an empty vector here, which is not the same as the missing one
    // of a directory that did not open.
    return names ? makeStringArray(*names, path->c_str()) : nullptr;
}

void java_io_File_setReadACL(Hjava_io_File*, Hjava_lang_String* text) { initReadACL(text); }
void java_io_File_setWriteACL(Hjava_io_File*, Hjava_lang_String* text) { initWriteACL(text); }
void java_io_File_setExecACL(Hjava_io_File*, Hjava_lang_String* text) { initExecACL(text); }
Hjava_lang_String* java_io_File_getReadACL(Hjava_io_File*) { return toJavaString(getReadACL()); }
Hjava_lang_String* java_io_File_getWriteACL(Hjava_io_File*) { return toJavaString(getWriteACL()); }
void java_io_File_setAccessErrorHandler(Hjava_io_File*, Handle* handler) { setAccessErrorHandler(handler); }
