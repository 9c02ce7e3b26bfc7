// Generated files reach their place by being renamed, which either happens or does not.
#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "koda/files.h"
#include "koda/paths.h"

namespace fs = std::filesystem;

namespace {

// Writes the content to a temporary file first, and replaces the target only if that holds
// something else. writeOutputFile owns the temporary file, renameIfDiff compares, and replace
// moves the file into place, or fills a second one beside the target when the first move fails. A
// failure that ends the work goes through complain, whose false the callers return as their own.
bool complain(const char* action, const std::string& path) {
    std::fprintf(stderr, "Unable to %s '%s'\n", action, path.c_str());
    return false;
}

bool isDirectory(const std::string& path) {
    struct stat status;
    return koda::statFile(path, &status) == 0 && S_ISDIR(status.st_mode);
}

std::string defaultTemporaryDirectory() {
    if (isDirectory("temp")) return "temp";
    std::error_code error;
    const fs::path hosts = fs::temp_directory_path(error);
    return koda::fromHostPath(error ? P_tmpdir : hosts.native());
}

// A new file, under a name that nobody can foresee. It is removed again unless it has been moved.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& directory)
        : name_(directory + "\\hdrgenXXXXXX"), hostPath_(koda::toHostPath(name_)), fd_(mkstemp(hostPath_.data())) {
        exists_ = fd_ >= 0;
        // mkstemp has written the name it chose into hostPath_, so name_ takes it from there. On
        // failure name_ keeps the X's, for the message.
        if (exists_) name_ = directory + "\\" + std::string(koda::fileNameOf(hostPath_));
    }
    TemporaryFile(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0) close(fd_);
        if (exists_) unlink(hostPath_.c_str());
    }

    const std::string& name() const { return name_; }
    bool exists() const { return exists_; }

    // Writes all of it, and closes the file.
    bool fill(std::string_view content) {
        // write may take fewer bytes than it is offered, so the rest is offered again. Empty
        // content leaves an empty file.
        while (!content.empty()) {
            const ssize_t written = write(fd_, content.data(), content.size());
            if (written <= 0) return false;
            content.remove_prefix(written);
        }
        // fd_ is cleared before the close, so that the destructor does not close the same number
        // again.
        return close(std::exchange(fd_, -1)) == 0;
    }

    bool moveTo(const fs::path& target, mode_t permissions) {
        // The permissions come first, because mkstemp makes a file that only its owner can use,
        // and the target must not appear like that. If either step fails, the file is still there
        // for the destructor to remove.
        exists_ = chmod(hostPath_.c_str(), permissions) != 0 || rename(hostPath_.c_str(), target.c_str()) != 0;
        return !exists_;
    }

  private:
    std::string name_;
    std::string hostPath_;
    int fd_;
    bool exists_;
};

bool holds(const std::string& path, const std::string& content) {
    std::error_code error;
    const fs::path hostPath = koda::toHostPath(path);
    // For a missing file, file_size gives the largest value there is, which matches no content.
    if (fs::file_size(hostPath, error) != content.size()) return false;
    std::ifstream file(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {}) == content;
}

// Those that the file has, or that a new one would get. None when it may not be written.
std::optional<mode_t> permissionsFor(const std::string& path) {
    struct stat status;
    if (koda::statFile(path, &status) != 0) {
        // The mask can be read only by setting it, so it is put back at once. With a mask of 022,
        // 0666 becomes 0644.
        const mode_t mask = umask(0);
        umask(mask);
        return DEFFILEMODE & ~mask;
    }
    // A rename asks for rights on the directory alone and would replace a read-only file, so the
    // file's own rights are tested here.
    if (!S_ISREG(status.st_mode) || koda::accessFile(path, W_OK) != 0) return std::nullopt;
    return status.st_mode & ACCESSPERMS;
}

bool replace(const std::string& target, TemporaryFile& temporary, const std::string& content) {
    std::error_code error;
    // Links are resolved, so that the file behind a link is replaced and not the link itself.
    const fs::path place = fs::weakly_canonical(fs::absolute(koda::toHostPath(target), error), error);
    const std::optional<mode_t> permissions = permissionsFor(target);
    if (error || !permissions) return complain("open", target);
    if (temporary.moveTo(place, *permissions)) return true;

    // No file can be renamed onto another volume.
    TemporaryFile neighbour(koda::fromHostPath(place.parent_path().native()));
    if (!neighbour.exists()) return complain("open", target);
    return (neighbour.fill(content) && neighbour.moveTo(place, *permissions)) || complain("write", target);
}

bool renameIfDiff(TemporaryFile& temporary, const std::string& target, const OutputPlaces& places,
                  const std::string& content) {
    if (holds(target, content)) {
        if (places.verbose) std::fputs("  (no change)\n", stderr);
        return true;
    }
    // EEXIST is let through, as another process may have made the directory since the test.
    if (!isDirectory(places.dir) && koda::makeDirectory(places.dir) != 0 && errno != EEXIST)
        return complain("open", places.dir);
    if (!replace(target, temporary, content)) return false;
    if (places.verbose) std::fprintf(stderr, "  %s => %s\n", temporary.name().c_str(), target.c_str());
    return true;
}

}  // namespace

bool writeOutputFile(const OutputPlaces& places, const std::string& name, const std::string& content) {
    TemporaryFile temporary(places.tempdir ? *places.tempdir : defaultTemporaryDirectory());
    if (!temporary.exists()) return complain("open", temporary.name());
    if (places.verbose) std::fprintf(stderr, "=> %s\n", temporary.name().c_str());
    if (!temporary.fill(content)) return complain("write", temporary.name());
    return renameIfDiff(temporary, places.dir + "\\" + name, places, content);
}
