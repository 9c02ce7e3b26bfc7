// Files as the natives see them.
#include "io_md.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "koda/descriptors.h"
#include "koda/files.h"
#include "koda/paths.h"

namespace {

// Calls the action with the converted path, or fails when that is too long.
int withConvertedPath(const char* path, auto action) {
    char converted[koda::kPathBufferSize];
    if (sysConvertPath(converted, path)) return action(std::string_view(converted));
    errno = ENAMETOOLONG;
    return -1;
}

// Repeats a call that was interrupted, and waits for an inherited descriptor that does not block by itself; a close
// of the descriptor ends the wait.
int transferOnce(int fd, short event, auto transfer) {
    for (;;) {
        const int count = int(TEMP_FAILURE_RETRY(transfer()));
        if (count >= 0 || errno != EAGAIN) return count;
        if (const int ready = koda::waitForDescriptor(fd, event, -1); ready > 0 && ready & POLLNVAL) {
            errno = EBADF;
            return -1;
        }
    }
}

int writeOnce(int fd, const void* bytes, size_t count) {
    return transferOnce(fd, POLLOUT, [&] { return write(fd, bytes, count); });
}

// As much of a console text as one write takes, with its carriage returns added.
class ConsoleChunk {
  public:
    // Takes the bytes from `start` on, while they fit.
    ConsoleChunk(std::string_view text, size_t start) : text_(text), start_(start) {
        for (size_t i = start; i < text.size() && length_ + 2 <= bytes_.size(); ++i) {
            if (needsReturn(i)) bytes_[length_++] = '\r';
            bytes_[length_++] = text[i];
        }
    }

    // False when a write took nothing or failed; `result` is then that write's.
    bool writeTo(int fd, int& result) {
        for (; written_ < length_; written_ += result) {
            result = writeOnce(fd, &bytes_[written_], length_ - written_);
            if (result <= 0) return false;
        }
        return true;
    }

    // The index of the first byte of the text that has not been written.
    size_t end() const {
        size_t index = start_;
        for (size_t used = 0; index < text_.size() && (used += 1 + needsReturn(index)) <= written_;) ++index;
        return index;
    }

  private:
    bool needsReturn(size_t index) const { return text_[index] == '\n' && (index == 0 || text_[index - 1] != '\r'); }

    std::string_view text_;
    size_t start_;
    std::array<char, 4096> bytes_;
    size_t length_ = 0;
    size_t written_ = 0;
};

int writeConsole(int fd, std::string_view text) {
    // The virtual machine's own messages go through the stream, and must keep their place among the program's.
    if (fd == STDOUT_FILENO) std::fflush(stdout);
    size_t done = 0;
    for (bool more = true; more && done < text.size();) {
        ConsoleChunk chunk(text, done);
        int result = 0;
        more = chunk.writeTo(fd, result);
        if (result < 0) return result;
        done = chunk.end();
    }
    return int(done);
}

}  // namespace

bool sysConvertPath(std::span<char> dst, const char* src) {
    const size_t size = std::strlen(src) + 1;
    if (size > dst.size()) {
        if (!dst.empty()) dst[0] = '\0';
        return false;
    }
    std::replace_copy(src, src + size, dst.begin(), '/', '\\');
    return true;
}

std::string_view withoutSlashBeforeDrive(std::string_view path) {
    auto isSeparator = [&](size_t i) { return koda::kSeparators.find(path[i]) != path.npos; };
    return path.size() >= 4 && isSeparator(0) && path[2] == ':' && isSeparator(3) ? path.substr(1) : path;
}

int sysOpen(const char* path, int flags, int mode) {
    return withConvertedPath(path, [&](std::string_view converted) {
        return koda::openFile(withoutSlashBeforeDrive(converted), flags, mode);
    });
}

int sysRead(int fd, void* buf, int n) {
    return transferOnce(fd, POLLIN, [&] { return read(fd, buf, std::max(n, 0)); });
}

int sysWrite(int fd, const void* buf, int n) {
    const size_t count = std::max(n, 0);
    if (fd != STDOUT_FILENO && fd != STDERR_FILENO) return writeOnce(fd, buf, count);
    return writeConsole(fd, {static_cast<const char*>(buf), count});
}

int sysClose(int fd) { return koda::closeDescriptor(fd); }

int sysAccess(const char* path, int mode) {
    return withConvertedPath(path, [&](std::string_view converted) { return koda::accessFile(converted, mode); });
}

int sysStat(const char* path, struct stat* status) {
    return withConvertedPath(path, [&](std::string_view converted) { return koda::statFile(converted, status); });
}

int sysMkdir(const char* path, int /*mode*/) { return withConvertedPath(path, koda::makeDirectory); }

int sysRename(const char* from, const char* to) {
    return withConvertedPath(from, [&](std::string_view source) {
        return withConvertedPath(to, [&](std::string_view target) { return koda::renameFile(source, target); });
    });
}
