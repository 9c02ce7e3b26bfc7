// Calls on the descriptors that objects keep in a field, which any thread may close while another uses it.
//
// Invariant: a descriptor stays open while a call on it is under way, so that its number is never given to another
// file or connection under that call. A use that begins while the field holds the descriptor counts on it; one that
// begins once a close of it has begun does not, whichever field it reads the number from. A close swaps -1 into the
// field, marks the descriptor closing and wakes the calls that wait on it (a socket's at once, by shutting it down; any
// other's wait looks again with each poll of 127 ms), and the last use to end gives the number back to the system.
// Calls on different descriptors take no lock and share nothing.
#pragma once

#include <cstdint>

#include "koda/status.h"

namespace koda {

// One call on the descriptor of a field, from its start to its end.
class KODA_API DescriptorUse {
  public:
    // The field is read atomically, since other threads write it too; a null field holds no descriptor.
    explicit DescriptorUse(const int32_t* field);
    ~DescriptorUse();
    DescriptorUse(const DescriptorUse&) = delete;
    DescriptorUse& operator=(const DescriptorUse&) = delete;

    // -1 when the field held none, or its descriptor was already being closed.
    int get() const { return descriptor_; }

    // Waits until the descriptor is ready for `events` or a close of it begins, at most `milliseconds` (-1: without
    // limit). poll's events of the descriptor, 0 at the limit, POLLNVAL once closed, or -1 with errno.
    int wait(short events, int milliseconds) const;

    // Whether a close of the descriptor has begun: a call on it that fails then fails for that.
    bool isClosing() const;

  private:
    int descriptor_;
};

// Swaps -1 into the field and closes the descriptor that it held: at once, or when the last call that is under way on
// it ends. A standard stream stays open, on the null device. 0 or -1 with errno, as close answers.
KODA_API int closeField(int32_t* field);

// As DescriptorUse::wait, for a descriptor that the caller uses; one that no use counts is polled alone.
KODA_API int waitForDescriptor(int descriptor, short events, int milliseconds);

// Closes a descriptor; a standard stream stays open, on the null device. 0 or -1, with errno.
KODA_API int closeDescriptor(int descriptor);

// As openStandardStreams, and keeps a spare null device above the standard streams for closeDescriptor, so that it
// needs no free number: one for the process. Called first thing at the virtual machine's start, while numbers are free.
KODA_API void keepStandardStreams();

}  // namespace koda
