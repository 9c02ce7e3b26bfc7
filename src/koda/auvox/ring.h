// The ring of sound buffers, and the play list that takes the device round it.
//
// A slot belongs to the writer from the post of its `semplayed` to the post of its `semfilled`, and to the device
// for the rest of the time. The play list holds addresses as words, so a ring must lie in the low region.
#pragma once

#include <array>

#include "koda/semaphores.h"
#include "sonix/sonix.h"

class Ring {
  public:
    static constexpr size_t kSlots = 24;
    static constexpr size_t kSlotBytes = 3410;

    Ring();

    std::span<const sonix::PlayListEntry> playList() const { return plsPlayList; }

    // The writer's calls, all about the next slot to fill.
    bool waitUntilPlayed(uint32_t milliseconds);
    std::span<uint8_t> buffer() { return slots[nextfill].buffer; }
    // Hands the first bytes of the buffer to the device, and moves on.
    void submit(size_t bytes);
    // Makes the device stop at this slot.
    void submitEnd();

  private:
    struct Slot {
        koda::Event semfilled;
        koda::Event semplayed{true};
        std::array<uint8_t, kSlotBytes> buffer;
    };

    // After a leading no-operation each slot has a wait, its data and a post. A branch closes the ring.
    static constexpr size_t kEntriesPerSlot = 3;
    static constexpr size_t dataEntryOf(size_t slot) { return 2 + kEntriesPerSlot * slot; }

    void handOver(sonix::PlayListEntry entry);

    std::array<sonix::PlayListEntry, 1 + kEntriesPerSlot * kSlots + 1> plsPlayList;
    std::array<Slot, kSlots> slots;
    size_t nextfill = 0;
};
