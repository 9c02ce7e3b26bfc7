// Named pipes: the writing end of a FIFO whose reading end the server holds.
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <climits>

#include "koda/ipc.h"
#include "names.h"

namespace koda {
namespace {

// Gives a client the writing end of a server's FIFO and reports a vanished reader as a status
// instead of a signal. openPipe reduces a name on this machine to its host file, makes sure that a
// server is reading and locks the FIFO, so that a second client finds it busy. The handle is a
// plain descriptor, which the caller must hand to closePipe.
constexpr std::string_view kServerMark = "\\\\";
constexpr int kDrainPollMilliseconds = 2;

bool isThisMachine(const std::string& server) {
    // The zeroed extra byte ends the string even when the host's name fills the buffer.
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, HOST_NAME_MAX);
    return server == "." || strcasecmp(server.c_str(), "localhost") == 0 || strcasecmp(server.c_str(), name) == 0;
}

// A write to a pipe without a reader must fail, where the host would end the process.
ssize_t writeWithoutSignal(int descriptor, std::string_view bytes) {
    sigset_t brokenPipe, earlier;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, &earlier);
    ssize_t written = TEMP_FAILURE_RETRY(write(descriptor, bytes.data(), bytes.size()));
    const int error = errno;
    const timespec atOnce = {};
    // A short write can leave the signal pending too, if the reader went away midway. It must be
    // taken before the mask is restored, or it would be delivered then.
    if (written != ssize_t(bytes.size())) sigtimedwait(&brokenPipe, nullptr, &atOnce);
    pthread_sigmask(SIG_SETMASK, &earlier, nullptr);
    errno = error;
    return written;
}

}  // namespace

Status openPipe(std::string_view name, PipeHandle& pipe) {
    if (name.starts_with(kServerMark)) {
        name.remove_prefix(kServerMark.size());
        const std::string server(name.substr(0, name.find('\\')));
        if (!isThisMachine(server)) return kNetworkPathNotFound;
        // The rest keeps its leading backslash: "\\.\PIPE\x" becomes "\PIPE\x".
        name.remove_prefix(server.size());
    }
    std::string file;
    if (Status status = hostFileOf(name, "PIPE", file)) return status;

    // Without O_NONBLOCK the host would wait for a server.
    Descriptor opened(open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!opened) return errno == ENOENT || errno == ENXIO ? kPathNotFound : statusOf(errno);
    struct stat status;
    if (fstat(opened.get(), &status) != 0 || !S_ISFIFO(status.st_mode)) return kPathNotFound;
    if (flock(opened.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return kPipeBusy;
    // Only the opening was not to wait. From here on a write to a full pipe blocks.
    fcntl(opened.get(), F_SETFL, 0);
    pipe = opened.release();
    return kOk;
}

Status writePipe(PipeHandle pipe, std::string_view bytes, size_t& written) {
    ssize_t result = writeWithoutSignal(pipe, bytes);
    written = result < 0 ? 0 : size_t(result);
    return result < 0 ? statusOf(errno) : kOk;
}

Status flushPipe(PipeHandle pipe) {
    for (int unread; ioctl(pipe, FIONREAD, &unread) == 0;) {
        if (unread == 0) return kOk;
        // With no events asked for, poll still reports an error once the last reader is gone.
        // Otherwise it serves as the pause before the next count.
        pollfd broken = {pipe, 0, 0};
        if (poll(&broken, 1, kDrainPollMilliseconds) > 0) return kBrokenPipe;
    }
    return statusOf(errno);
}

Status closePipe(PipeHandle pipe) { return close(pipe) == 0 ? kOk : statusOf(errno); }

}  // namespace koda
