// A name is in use while its file is locked. A file that nobody locks was left by a process that was killed: it
// counts for nothing, and the next claim removes it. The lock of the directory itself orders claims and tests.
#include "names.h"

#include <strings.h>
#include <sys/file.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "koda/files.h"
#include "koda/ipc.h"
#include "koda/paths.h"

namespace koda {
namespace {

constexpr int kOpenFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;

// Another user may have taken the name first, or may have put a link there.
bool makePrivateDirectory(const std::string& directory) {
    mkdir(directory.c_str(), S_IRWXU);
    struct stat status;
    return lstat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           !(status.st_mode & (S_IRWXG | S_IRWXO));
}

bool isOwnDirectory(const char* directory) {
    struct stat status;
    return directory && stat(directory, &status) == 0 && status.st_uid == geteuid();
}

Descriptor lockDirectoryOf(const std::string& file) {
    Descriptor directory(open(std::string(directoryOf(file)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    while (directory && flock(directory.get(), LOCK_EX) != 0 && errno == EINTR) continue;
    return directory;
}

bool tryLock(const Descriptor& file) { return flock(file.get(), LOCK_EX | LOCK_NB) == 0; }

void removeAbandonedFiles(const Descriptor& directory, std::string_view path) {
    DirectorySearch search(path);
    while (auto entry = search.next()) {
        Descriptor file(openat(directory.get(), entry->name.c_str(), kOpenFlags));
        if (file && tryLock(file)) unlinkat(directory.get(), entry->name.c_str(), 0);
    }
}

// The files of the names that this process holds, which it removes when it exits.
class HeldNames {
  public:
    HeldNames() {
        std::atexit([] { theOnly<HeldNames>().removeAll(); });
    }

    void add(const std::string& file) {
        std::scoped_lock guard(lock_);
        holders_[file] = getpid();
    }

    void remove(const std::string& file) {
        std::scoped_lock guard(lock_);
        if (holders_.erase(file)) unlink(file.c_str());
    }

  private:
    void removeAll() {
        std::scoped_lock guard(lock_);
        for (const auto& [file, holder] : std::exchange(holders_, {})) {
            if (holder == getpid()) unlink(file.c_str());  // a forked child leaves its parent's alone
        }
    }

    std::mutex lock_;
    std::map<std::string, pid_t> holders_;  // Guarded by lock_.
};

}  // namespace

std::string namesDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string directory =
        isOwnDirectory(runtime) ? std::string(runtime) + "/koda" : "/tmp/koda-" + std::to_string(geteuid());
    return makePrivateDirectory(directory) ? directory : "";
}

Status hostFileOf(std::string_view name, std::string_view kind, std::string& file) {
    std::string leaf(name);
    std::ranges::replace(leaf, '/', '\\');
    const std::string prefix = '\\' + std::string(kind) + '\\';
    if (leaf.size() <= prefix.size() || strncasecmp(leaf.c_str(), prefix.c_str(), prefix.size()) != 0) {
        return kInvalidName;
    }
    const std::string directory = namesDirectory();
    if (directory.empty()) return kAccessDenied;

    leaf.erase(0, prefix.size());
    std::ranges::replace(leaf, '\\', '.');
    file = directory + '/';
    for (char letter : kind) file += static_cast<char>(std::tolower(letter));
    file += '.' + leaf;
    return kOk;
}

Status claimName(const std::string& file, Descriptor& claim) {
    Descriptor directory = lockDirectoryOf(file);
    if (!directory) return statusOf(errno);
    removeAbandonedFiles(directory, directoryOf(file));
    claim = Descriptor(open(file.c_str(), kOpenFlags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR));
    if (!claim) return errno == EEXIST ? kAlreadyExists : statusOf(errno);
    if (!tryLock(claim)) return statusOf(errno);
    theOnly<HeldNames>().add(file);
    return kOk;
}

void surrenderName(const std::string& file, Descriptor claim) {
    if (claim) theOnly<HeldNames>().remove(file);
}

Status openClaimedName(const std::string& file, Descriptor& opened) {
    Descriptor directory = lockDirectoryOf(file);
    Descriptor candidate(open(file.c_str(), kOpenFlags));
    if (!candidate) return statusOf(errno);
    if (tryLock(candidate)) return kFileNotFound;
    opened = std::move(candidate);
    return kOk;
}

}  // namespace koda
