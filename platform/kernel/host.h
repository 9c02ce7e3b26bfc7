// Small helpers over the host that several services share.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <utility>

#include "koda/status.h"

namespace koda {

#ifdef __SANITIZE_ADDRESS__
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

#ifdef __SANITIZE_THREAD__
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

constexpr size_t kKilobyte = 1024;

constexpr size_t roundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

// The process's one T, made at its first use and never destroyed: other threads still run while the process exits.
template <class T>
T& theOnly() {
    static T* instance = new T;
    return *instance;
}

// Owns a host descriptor.
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : descriptor_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }
    ~Descriptor() {
        int error = errno;
        if (descriptor_ >= 0) close(descriptor_);
        errno = error;
    }

    explicit operator bool() const { return descriptor_ >= 0; }
    int get() const { return descriptor_; }
    int release() { return std::exchange(descriptor_, -1); }

  private:
    int descriptor_ = -1;
};

inline bool isStandardStream(int descriptor) { return descriptor >= STDIN_FILENO && descriptor <= STDERR_FILENO; }

// Opens the null device on a descriptor. In one step when the number is taken, so that it is never free for another
// open to take.
inline int putNullDeviceOn(int descriptor) {
    Descriptor null(open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!null) return -1;
    if (null.get() == descriptor) return fcntl(null.release(), F_SETFD, 0);
    return dup2(null.get(), descriptor) < 0 ? -1 : 0;
}

inline Status statusOf(int hostError) {
    switch (hostError) {
        case ENOENT: return kFileNotFound;
        case ENOTDIR: return kPathNotFound;
        case EBADF: return kInvalidHandle;
        case EACCES:
        case EPERM:
        case EROFS: return kAccessDenied;
        case ENAMETOOLONG: return kInvalidName;
        case EPIPE: return kBrokenPipe;
        case EINVAL: return kInvalidParameter;
        default: return kNoMemory;
    }
}

// Starts a thread of the kernel's own, which has no id.
inline bool startServiceThread(pthread_t& thread, void* (*routine)(void*), void* argument) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * kKilobyte);
    bool started = pthread_create(&thread, &attributes, routine, argument) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}

}  // namespace koda
