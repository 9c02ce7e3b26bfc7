// The C runtime's calls on paths.
#include "koda/files.h"

#include <dirent.h>

#include "host.h"
#include "koda/paths.h"

namespace koda {
namespace {

// Paths are turned into host paths and handed to the host's calls, with results in the host's
// manner: -1 or null, and the reason in errno. Around those calls stand Koda's own rules: a
// read-only file refuses writing, a directory does not open as a file, and a rename does not
// replace its target. Descriptors opened here are kept off the numbers of the standard streams.
int fail(int error) {
    errno = error;
    return -1;
}

// On Koda read-only is an attribute of the file, which binds the host's superuser too.
bool isReadOnly(const std::string& hostPath) {
    struct stat status;
    // Mode 0444 is read-only and 0644 is not. A missing path or a directory is not either, so the
    // host's own call decides there.
    return stat(hostPath.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           !(status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

// "r+" gives O_RDWR, "w" gives O_WRONLY, O_CREAT and O_TRUNC, and "a+" gives O_RDWR, O_CREAT and
// O_APPEND.
int openFlagsOf(std::string_view mode) {
    bool update = mode.find('+') != mode.npos;
    if (mode.starts_with('r')) return update ? O_RDWR : O_RDONLY;
    return (update ? O_RDWR : O_WRONLY) | O_CREAT | (mode.starts_with('a') ? O_APPEND : O_TRUNC);
}

}  // namespace

int openFile(std::string_view path, int flags, int permissions) {
    std::string hostPath = toHostPath(path);
    if ((flags & O_ACCMODE) != O_RDONLY && isReadOnly(hostPath)) return fail(EACCES);
    Descriptor file(aboveStandardStreams(open(hostPath.c_str(), flags | O_CLOEXEC, permissions)));
    struct stat status;
    // The host opens a directory for reading without complaint, so it is turned away here; the
    // Descriptor closes it and keeps errno.
    if (file && fstat(file.get(), &status) == 0 && S_ISDIR(status.st_mode)) return fail(EISDIR);
    return file.release();
}

FILE* openStream(std::string_view path, const char* mode) {
    Descriptor file(openFile(path, openFlagsOf(mode)));
    FILE* stream = file ? fdopen(file.get(), mode) : nullptr;
    // From here fclose closes the descriptor. If fdopen fails, the Descriptor still owns it and
    // closes it.
    if (stream) file.release();
    return stream;
}

int accessFile(std::string_view path, int mode) {
    std::string hostPath = toHostPath(path);
    return (mode & W_OK) && isReadOnly(hostPath) ? fail(EACCES) : access(hostPath.c_str(), mode);
}

int statFile(std::string_view path, struct stat* status) { return stat(toHostPath(path).c_str(), status); }

int makeDirectory(std::string_view path) { return mkdir(toHostPath(path).c_str(), 0777); }

int renameFile(std::string_view from, std::string_view to) {
    std::string source = toHostPath(from), target = toHostPath(to);
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // Not every file system can refuse to replace.
    struct stat status;
    // lstat does not follow links, so a link that leads nowhere also counts as an existing target.
    return lstat(target.c_str(), &status) == 0 ? fail(EEXIST) : rename(source.c_str(), target.c_str());
}

int removeFile(std::string_view path) { return unlink(toHostPath(path).c_str()); }

int aboveStandardStreams(int descriptor) {
    if (!isStandardStream(descriptor)) return descriptor;
    // Closes the low number on return, even when the duplication fails, so the caller must use
    // only the result. Descriptor 1, for example, comes back as 3 or the next free number above.
    const Descriptor original(descriptor);
    return fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
}

void openStandardStreams() {
    // Goes upwards because open takes the lowest free number: with those below filled, the null
    // device lands right on this one.
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) putNullDeviceOn(descriptor);
    }
}

DirectorySearch::DirectorySearch(std::string_view directory) : stream_(opendir(toHostPath(directory).c_str())) {}

DirectorySearch::~DirectorySearch() {
    if (stream_) closedir(static_cast<DIR*>(stream_));
}

// A directory that could not be opened gives no entries, just like an empty one.
std::optional<DirectorySearch::Entry> DirectorySearch::next() {
    auto* stream = static_cast<DIR*>(stream_);
    while (const dirent* entry = stream ? readdir(stream) : nullptr) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        mode_t mode = DTTOIF(entry->d_type);
        struct stat status;
        // Flags of 0 follow a link, so it counts as what it leads to; a broken one keeps its link
        // mode and is skipped.
        if ((S_ISLNK(mode) || entry->d_type == DT_UNKNOWN) && fstatat(dirfd(stream), entry->d_name, &status, 0) == 0) {
            mode = status.st_mode;
        }
        if (S_ISREG(mode) || S_ISDIR(mode)) return Entry{std::string(name), S_ISDIR(mode)};
    }
    return std::nullopt;
}

}  // namespace koda
