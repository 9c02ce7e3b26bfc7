// The records of the descriptors on which calls are under way. The lock is held for the bookkeeping alone, never
// across a call that may block.
#include "koda/descriptors.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "host.h"
#include "koda/files.h"

namespace koda {
namespace {

struct Record {
    uint32_t uses = 0;
    bool closing = false;
    int wake = -1;  // a counter that the close posts, made for the first call that waits
};

class Table {
  public:
    std::mutex lock;

    // Guarded by lock, as are the records.
    Record& operator[](int descriptor) {
        const auto index = static_cast<size_t>(descriptor);
        if (index >= records_.size()) records_.resize(std::max(index + 1, 2 * records_.size()));
        return records_[index];
    }
    Record* find(int descriptor) {
        const auto index = static_cast<size_t>(descriptor);
        return index < records_.size() ? &records_[index] : nullptr;
    }

  private:
    std::vector<Record> records_;  // by number
};

Table& table() { return theOnly<Table>(); }

void wakeCalls(int descriptor, Record& record) {
    const int error = errno;
    record.closing = true;
    const uint64_t once = 1;
    if (record.wake >= 0) [[maybe_unused]]
        ssize_t posted = write(record.wake, &once, sizeof once);
    // A call inside the system on a socket returns, and the peer learns of the end now.
    if (descriptor > STDERR_FILENO) shutdown(descriptor, SHUT_RDWR);
    errno = error;
}

}  // namespace

DescriptorUse::DescriptorUse(const int32_t* field) : descriptor_(-1) {
    if (!field) return;
    const std::lock_guard hold(table().lock);
    const int descriptor = __atomic_load_n(field, __ATOMIC_RELAXED);
    if (descriptor < 0) return;
    Record& record = table()[descriptor];
    if (record.closing) return;
    ++record.uses;
    descriptor_ = descriptor;
}

DescriptorUse::~DescriptorUse() {
    if (descriptor_ < 0) return;
    const int error = errno;  // the call's, which its caller may still read
    Descriptor wake;
    bool wasClosed;
    {
        const std::lock_guard hold(table().lock);
        Record& record = table()[descriptor_];
        if (--record.uses > 0) return;
        wake = Descriptor(std::exchange(record.wake, -1));
        wasClosed = std::exchange(record.closing, false);
    }
    // Nothing can take the number before it is closed, and the record is fresh for whatever takes it then.
    if (wasClosed) closeDescriptor(descriptor_);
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
        Record* record = table().find(descriptor);
        if (record && record->uses > 0) {
            if (!record->closing) wakeCalls(descriptor, *record);
            return 0;
        }
    }
    return closeDescriptor(descriptor);
}

int waitForDescriptor(int descriptor, short events, int milliseconds) {
    if (descriptor < 0) return POLLNVAL;
    int wake = -1;
    {
        const std::lock_guard hold(table().lock);
        Record* record = table().find(descriptor);
        if (record && record->closing) return POLLNVAL;
        // Where no counter can be made, the caller's next wait sees the close.
        if (record && record->uses > 0 && record->wake < 0) record->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (record && record->uses > 0) wake = record->wake;
    }
    pollfd requests[] = {{descriptor, events, 0}, {wake, POLLIN, 0}};
    const int ready = poll(requests, wake >= 0 ? 2 : 1, milliseconds);
    if (ready < 0) return -1;
    return requests[1].revents ? POLLNVAL : requests[0].revents;
}

}  // namespace koda
