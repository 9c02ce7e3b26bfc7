// Control ids. A control's notification carries its id, by which a container tells the kind of its sender.
#pragma once

#include <cstdint>

namespace awt {

enum class IDType : uint8_t { kNone = 0, kList = 1, kToggle = 2, kOptionMenu = 3, kButton = 4 };

// An id that no other control holds. When there is none, that is reported and the answer is 0, an id like any other.
uint16_t allocIDType(IDType type);
IDType queryIDType(uint16_t id);
void freeIDType(uint16_t id);

}  // namespace awt
