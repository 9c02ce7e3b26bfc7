// Control ids. A control's notification carries its id, by which a container tells the kind of its sender.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace awt {

// Which of the 65536 ids are taken. The first free one from a given id is found in a few steps, however many are taken.
class IdSpace {
  public:
    void take(uint16_t id);
    void free(uint16_t id);
    bool isTaken(uint16_t id) const;
    // At or after `from`.
    std::optional<uint16_t> firstFree(uint32_t from = 0) const;

  private:
    static constexpr uint32_t kBits = 64;
    static constexpr uint32_t kWords = (UINT16_MAX + 1) / kBits;

    std::array<uint64_t, kWords> taken_{};
    std::array<uint64_t, kWords / kBits> full_{};  // a bit for each word of `taken_` that has no free id
};

enum class IDType : uint8_t { kNone = 0, kList = 1, kToggle = 2, kOptionMenu = 3, kButton = 4 };

// An id that no other control holds. When there is none, that is reported and the answer is 0, an id like any other.
uint16_t allocIDType(IDType type);
IDType queryIDType(uint16_t id);
void freeIDType(uint16_t id);

}  // namespace awt
