// The table of control ids.
#include "awt_ids.h"

#include <mutex>
#include <optional>

#include "awt_failure.h"
#include "awt_trace.h"

namespace awt {
namespace {

std::mutex IDTypeSem;
IDType types[UINT16_MAX + 1];  // By id. Guarded by IDTypeSem.
uint16_t IDTypeStart;          // Guarded by IDTypeSem.

// Each search starts one further on, so that a freed id rests before it is used again.
std::optional<uint16_t> claim(IDType type) {
    std::scoped_lock lock(IDTypeSem);
    const uint16_t start = IDTypeStart++;
    for (uint16_t id = start + 1; id != start; ++id) {
        if (types[id] != IDType::kNone) continue;
        types[id] = type;
        trace("allocated entry %p", static_cast<void*>(&types[id]));
        return id;
    }
    return std::nullopt;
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
}

}  // namespace awt
