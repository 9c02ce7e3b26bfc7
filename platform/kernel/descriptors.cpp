// The counts of the calls under way on the descriptors, kept without a lock: a call on one descriptor touches nothing
// that a call on another touches.
//
// Each number has a word: the count of the calls under way on it, and kClosing once a close of it has begun. A use
// reads the field, counts itself on the word and reads the field again; a close swaps -1 into the field, then counts
// itself and marks the word. Of a use and a close, then, either the close finds the use counted, or the use finds the
// field changed or the mark, and gives its count back. Whoever gives back the last count under the mark owns the close:
// it clears the word, and only then gives the number back to the system, so that the next descriptor with that number
// finds its word clear.
#include "koda/descriptors.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include "host.h"
#include "koda/files.h"

namespace koda {
namespace {

// How long a wait polls before it looks again whether the descriptor is being closed: as long as a poll of the socket
// layer, so that each of its polls is one of ours. A socket's wait ends at once, since the close shuts it down.
constexpr int kWaitSlice = 127;  // milliseconds

constexpr uint32_t kClosing = uint32_t{1} << 31;

// A line of its own, so that calls on neighbouring numbers do not contend for it.
struct alignas(64) Slot {
    uint32_t bits;  // the count of calls, and kClosing

    std::atomic_ref<uint32_t> word() { return std::atomic_ref(bits); }
};

// The slots come in chunks. The first, of the numbers that nearly every process keeps to, is there from the start; each
// other is made at the first use of a number in its range and kept for the life of the process, so that a number of
// any size costs one chunk. The pages of a chunk are the system's until a number of theirs is used.
constexpr int kChunkBits = 14;
constexpr unsigned kChunkSlots = 1u << kChunkBits;
constexpr size_t kChunkBytes = kChunkSlots * sizeof(Slot);
Slot firstChunk[kChunkSlots];
std::atomic<Slot*> chunks[(unsigned(INT_MAX) >> kChunkBits) + 1];  // the first unused

// Out of the way of the calls, which find their chunk made.
[[gnu::noinline]] Slot* makeChunk(std::atomic<Slot*>& chunk) {
    void* pages = mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return chunk.load();  // another thread's, if any
    auto* made = static_cast<Slot*>(pages);
    Slot* found = nullptr;
    if (chunk.compare_exchange_strong(found, made)) return made;
    munmap(pages, kChunkBytes);
    return found;
}

// Null when the number has none, and `make` is false or no memory is left: then no call can count itself on it.
Slot* slotOf(int descriptor, bool make) {
    if (unsigned(descriptor) < kChunkSlots) return &firstChunk[descriptor];
    std::atomic<Slot*>& chunk = chunks[unsigned(descriptor) >> kChunkBits];
    Slot* slots = chunk.load();
    if (!slots && make) slots = makeChunk(chunk);
    return slots ? &slots[unsigned(descriptor) % kChunkSlots] : nullptr;
}

bool closeHasBegun(int descriptor) {
    Slot* slot = slotOf(descriptor, false);
    return slot && slot->word().load() & kClosing;
}

// Gives back a count: a call's, one that a use took back, or a close's own. The last once the close has begun closes
// the number. A use that counts itself meanwhile finds the mark and gives its count back, and may own the close then.
int giveBack(Slot& slot, int descriptor) {
    if (slot.word().fetch_sub(1) != (kClosing | 1)) return 0;
    uint32_t closed = kClosing;
    return slot.word().compare_exchange_strong(closed, 0) ? closeDescriptor(descriptor) : 0;
}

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
    const int descriptor = __atomic_load_n(field, __ATOMIC_SEQ_CST);
    if (descriptor < 0) return;
    Slot* slot = slotOf(descriptor, true);
    if (!slot) return;
    const uint32_t before = slot->word().fetch_add(1);
    if (!(before & kClosing) && __atomic_load_n(field, __ATOMIC_SEQ_CST) == descriptor) {
        descriptor_ = descriptor;
        return;
    }
    const int error = errno;
    giveBack(*slot, descriptor);
    errno = error;
}

DescriptorUse::~DescriptorUse() {
    if (descriptor_ < 0) return;
    const int error = errno;  // the call's, which its caller may still read
    giveBack(*slotOf(descriptor_, false), descriptor_);
    errno = error;
}

int DescriptorUse::wait(short events, int milliseconds) const {
    return descriptor_ < 0 ? POLLNVAL : waitForDescriptor(descriptor_, events, milliseconds);
}

bool DescriptorUse::isClosing() const { return descriptor_ >= 0 && closeHasBegun(descriptor_); }

int closeField(int32_t* field) {
    const int descriptor = __atomic_exchange_n(field, -1, __ATOMIC_SEQ_CST);
    if (descriptor < 0) return 0;
    Slot* slot = slotOf(descriptor, true);
    if (!slot) return closeDescriptor(descriptor);
    // Counted, so that the number stays open while a socket under a call is shut down.
    slot->word().fetch_add(1);
    const uint32_t before = slot->word().fetch_or(kClosing);
    if (!(before & kClosing) && before > 1 && !isStandardStream(descriptor)) {
        // A call inside the system on a socket returns, and the peer learns of the end now.
        const int error = errno;
        shutdown(descriptor, SHUT_RDWR);
        errno = error;
    }
    return giveBack(*slot, descriptor);
}

int waitForDescriptor(int descriptor, short events, int milliseconds) {
    if (descriptor < 0) return POLLNVAL;
    for (int left = milliseconds;;) {
        if (closeHasBegun(descriptor)) return POLLNVAL;
        const int slice = left < 0 ? kWaitSlice : std::min(left, kWaitSlice);
        pollfd request{descriptor, events, 0};
        const int ready = poll(&request, 1, slice);
        if (ready < 0) return -1;
        if (ready > 0) return closeHasBegun(descriptor) ? POLLNVAL : request.revents;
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
