// The play list's operations.
#include "player.h"

#include <algorithm>

#include "koda/ptr32.h"
#include "koda/semaphores.h"

namespace sonix {

// Copying and stepping alternate, and an entry runs only when no bytes are left to copy. With 500
// bytes unplayed and a buffer of 512, it copies 500, steps to the next data entry and copies 12 of
// that.
size_t Player::read(std::span<uint8_t> buffer) {
    size_t filled = 0;
    while (filled < buffer.size() && !result_) {
        const size_t count = std::min(unplayed_.size(), buffer.size() - filled);
        std::copy_n(unplayed_.begin(), count, buffer.begin() + filled);
        unplayed_ = unplayed_.subspan(count);
        filled += count;
        // The loop leaves room in the buffer, so a count of 0 means that unplayed_ is empty.
        if (count == 0) step();
    }
    return filled;
}

void Player::step() {
    if (next_ >= playList_.size()) {
        result_ = kInvalidPlayList;
        return;
    }
    // next_ moves on before the entry runs, so that a branch can overwrite it. A branch past the
    // end is caught by the next step.
    const PlayListEntry entry = playList_[next_++];
    switch (entry.operation) {
        case kData:
            unplayed_ = {koda::fromWord<const uint8_t>(entry.one), entry.two};
            // Passing over more than there is leaves nothing: of 100 bytes, 30 passed over leave
            // 70, and 150 leave none.
            unplayed_ = unplayed_.subspan(std::min(entry.three, entry.two));
            break;
        case kBranch: next_ = entry.two; break;
        case kExit: result_ = kOk; break;
        case kNop: break;
        case kSemaphoreWait:
            koda::fromWord<koda::Event>(entry.one)->wait();
            koda::fromWord<koda::Event>(entry.one)->reset();
            break;
        case kSemaphorePost: koda::fromWord<koda::Event>(entry.one)->post(); break;
        default: result_ = kInvalidPlayList;
    }
}

}  // namespace sonix
