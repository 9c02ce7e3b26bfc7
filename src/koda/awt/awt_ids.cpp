// The table of control ids.
#include "awt_ids.h"

#include <bit>
#include <mutex>
#include <optional>

#include "awt_failure.h"
#include "awt_trace.h"

namespace awt {
namespace {

std::mutex IDTypeSem;
IDType types[UINT16_MAX + 1];  // By id. Guarded by IDTypeSem.
IdSpace inUse;                 // The ids whose type is not kNone. Guarded by IDTypeSem.
uint16_t IDTypeStart;          // Guarded by IDTypeSem.

// Each search starts one further on, so that a freed id rests before it is used again. The start itself is never
// handed out.
std::optional<uint16_t> claim(IDType type) {
    std::scoped_lock lock(IDTypeSem);
    const uint16_t start = IDTypeStart++;
    std::optional<uint16_t> id = inUse.firstFree(uint32_t{start} + 1);
    if (!id) id = inUse.firstFree();
    if (!id || *id == start) return std::nullopt;
    types[*id] = type;
    inUse.take(*id);
    trace("allocated entry %p", static_cast<void*>(&types[*id]));
    return id;
}

}  // namespace

uint16_t allocIDType(IDType type) {
    TraceScope scope(__func__, kServerGroup, "type=%u", static_cast<unsigned>(type));
    const std::optional<uint16_t> id = claim(type);
    if (!id) reportExhaustion();
    scope.setResult("id=%u", id.value_or(0));
    return id.value_or(0);
}

IDType queryIDType(uint16_t id) {
    TraceScope scope(__func__, kServerGroup, "id=%u", id);
    std::scoped_lock lock(IDTypeSem);
    if (types[id] != IDType::kNone) trace("found entry %p", static_cast<void*>(&types[id]));
    scope.setResult("type=%u", static_cast<unsigned>(types[id]));
    return types[id];
}

void freeIDType(uint16_t id) {
    TraceScope scope(__func__, kServerGroup, "id=%u", id);
    std::scoped_lock lock(IDTypeSem);
    if (types[id] != IDType::kNone) trace("freeing entry %p", static_cast<void*>(&types[id]));
    types[id] = IDType::kNone;
    inUse.free(id);
}

void IdSpace::take(uint16_t id) {
    uint64_t& word = taken_[id / kBits];
    word |= uint64_t{1} << id % kBits;
    if (word == UINT64_MAX) full_[id / kBits / kBits] |= uint64_t{1} << id / kBits % kBits;
}

void IdSpace::free(uint16_t id) {
    taken_[id / kBits] &= ~(uint64_t{1} << id % kBits);
    full_[id / kBits / kBits] &= ~(uint64_t{1} << id / kBits % kBits);
}

bool IdSpace::isTaken(uint16_t id) const { return (taken_[id / kBits] >> id % kBits & 1) != 0; }

std::optional<uint16_t> IdSpace::firstFree(uint32_t from) const {
    if (from > UINT16_MAX) return std::nullopt;
    const uint32_t word = from / kBits;
    if (const uint64_t free = ~taken_[word] & UINT64_MAX << from % kBits; free != 0)
        return static_cast<uint16_t>(word * kBits + std::countr_zero(free));
    // Then the first word after it that is not full.
    for (uint32_t next = word + 1, group = next / kBits; group < full_.size(); ++group) {
        uint64_t open = ~full_[group];
        if (group == next / kBits) open &= UINT64_MAX << next % kBits;
        if (open == 0) continue;
        const uint32_t found = group * kBits + std::countr_zero(open);
        return static_cast<uint16_t>(found * kBits + std::countr_zero(~taken_[found]));
    }
    return std::nullopt;
}

}  // namespace awt
