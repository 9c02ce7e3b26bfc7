// Runs a play list, as a source of sound bytes.
#pragma once

#include <optional>

#include "sonix/sonix.h"

namespace sonix {

class Player {
  public:
    explicit Player(std::span<const PlayListEntry> playList) : playList_(playList) {}

    // Fills the buffer, waiting wherever the list says so. The count is short once the list has ended.
    size_t read(std::span<uint8_t> buffer);

    // How the list ended; none while it runs.
    std::optional<Error> result() const { return result_; }

  private:
    void step();

    std::span<const PlayListEntry> playList_;
    size_t next_ = 0;
    std::span<const uint8_t> unplayed_;  // of the current data entry
    std::optional<Error> result_;
};

}  // namespace sonix
