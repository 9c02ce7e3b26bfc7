// The records of the descriptors on which calls are under way. The lock is held for the bookkeeping alone, never
// across a call that may block.
#include "koda/descriptors.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "host.h"
#include "koda/files.h"

namespace koda {
namespace {

// How long a wait looks before it looks again whether the descriptor is being closed. A socket's wait ends at once,
// since the close shuts the socket down.
constexpr int kWaitSlice = 100;  // milliseconds

struct Record {
    uint32_t uses = 0;
    bool closing = false;
};

// Only the descriptors on which a call is under way have a record, whatever their numbers.
class Table {
  public:
    std::mutex lock;
    std::unordered_map<int, Record> records;  // Guarded by lock.

    bool isClosing(int descriptor) {
        const std::lock_guard hold(lock);
        const auto found = records.find(descriptor);
        return found != records.end() && found->second.closing;
    }
};

Table& table() { return theOnly<Table>(); }

// One kept for good above the standard streams, so that putting the null device on one of them needs no free number.
int spareNullDevice() {
    static const int spare = [] {
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        return isStandardStream(null) ? aboveStandardStreams(null) : null;
    }();
    return spare;
}

}  // namespace

DescriptorUse::DescriptorUse(const int32_t* field) : descriptor_(-1) {
    if (!field) return;
    const std::lock_guard hold(table().lock);
    const int descriptor = __atomic_load_n(field, __ATOMIC_RELAXED);
    if (descriptor < 0) return;
    Record& record = table().records[descriptor];
    if (record.closing) return;
    ++record.uses;
    descriptor_ = descriptor;
}

DescriptorUse::~DescriptorUse() {
    if (descriptor_ < 0) return;
    const int error = errno;  // the call's, which its caller may still read
    bool closing;
    {
        const std::lock_guard hold(table().lock);
        const auto found = table().records.find(descriptor_);
        if (--found->second.uses > 0) return;
        closing = found->second.closing;
        table().records.erase(found);
    }
    // Nothing can take the number before it is closed, and whatever takes it then finds no record.
    if (closing) closeDescriptor(descriptor_);
    errno = error;
}

int DescriptorUse::wait(short events, int milliseconds) const {
    return descriptor_ < 0 ? POLLNVAL : waitForDescriptor(descriptor_, events, milliseconds);
}

int closeField(int32_t* field) {
    int descriptor;
    {
        const std::lock_guard hold(table().lock);
        descriptor = __atomic_exchange_n(field, -1, __ATOMIC_RELAXED);
        if (descriptor < 0) return 0;
        const auto found = table().records.find(descriptor);
        if (found != table().records.end() && found->second.uses > 0) {
            if (!std::exchange(found->second.closing, true) && descriptor > STDERR_FILENO) {
                // A call inside the system on a socket returns, and the peer learns of the end now.
                const int error = errno;
                shutdown(descriptor, SHUT_RDWR);
                errno = error;
            }
            return 0;
        }
    }
    return closeDescriptor(descriptor);
}

int waitForDescriptor(int descriptor, short events, int milliseconds) {
    if (descriptor < 0) return POLLNVAL;
    for (int left = milliseconds;;) {
        if (table().isClosing(descriptor)) return POLLNVAL;
        const int slice = left < 0 ? kWaitSlice : std::min(left, kWaitSlice);
        pollfd request{descriptor, events, 0};
        const int ready = poll(&request, 1, slice);
        if (ready < 0) return -1;
        if (ready > 0) return table().isClosing(descriptor) ? POLLNVAL : request.revents;
        if (left >= 0 && (left -= slice) <= 0) return 0;
    }
}

void keepStandardStreams() {
    openStandardStreams();
    spareNullDevice();  // now, while a number is free for it
}

int closeDescriptor(int descriptor) {
    if (!isStandardStream(descriptor)) return close(descriptor);
    const int spare = spareNullDevice();
    return spare >= 0 ? (dup2(spare, descriptor) < 0 ? -1 : 0) : putNullDeviceOn(descriptor);
}

}  // namespace koda
