// The ring's play list, and the passing of its slots.
#include "ring.h"

#include "koda/ptr32.h"

using koda::toWord;

Ring::Ring() {
    plsPlayList.front() = {sonix::kNop};
    for (size_t i = 0; i < kSlots; ++i) {
        // Slot 0 takes entries 1 to 3 and slot 23 entries 70 to 72, which leaves entry 73 for the
        // branch.
        plsPlayList[dataEntryOf(i) - 1] = {sonix::kSemaphoreWait, toWord(&slots[i].semfilled)};
        plsPlayList[dataEntryOf(i)] = {sonix::kExit};
        plsPlayList[dataEntryOf(i) + 1] = {sonix::kSemaphorePost, toWord(&slots[i].semplayed)};
    }
    plsPlayList.back() = {sonix::kBranch};
}

bool Ring::waitUntilPlayed(uint32_t milliseconds) { return slots[nextfill].semplayed.wait(milliseconds) == koda::kOk; }

void Ring::submit(size_t bytes) { handOver({sonix::kData, toWord(buffer().data()), uint32_t(bytes)}); }

void Ring::submitEnd() { handOver({sonix::kExit}); }

void Ring::handOver(sonix::PlayListEntry entry) {
    // The reset comes before the post: once `semfilled` is posted the device may play the slot and
    // post `semplayed`, and a later reset would wipe that out.
    slots[nextfill].semplayed.reset();
    plsPlayList[dataEntryOf(nextfill)] = entry;
    slots[nextfill].semfilled.post();
    nextfill = (nextfill + 1) % kSlots;
}
