// Choosing the soft references to clear.
#include <algorithm>
#include <vector>

#include "memory/gc.h"

namespace {

constexpr size_t kMostCleared = 200;
constexpr size_t kFewEnoughForAll = 10;

// How the instances of java/lang/Ref begin.
struct SoftReference {
    Ptr32<Handle> thing;
    int32_t priority;
};

// Null unless the object is a soft reference whose referent is reached in no other way.
SoftReference* asCandidate(const Handle& handle) {
    if (!heap.hasBlock(handle) || isArray(&handle)) return nullptr;
    const ClassClass* cb = obj_classblock(&handle);
    if (!cb->references.hasReferent || cb->instance_size < sizeof(SoftReference)) return nullptr;
    auto* reference = handle.obj.as<SoftReference>();
    const bool soft = heap.isHandle(reference->thing.bits()) && heap.markOf(reference->thing) == kSoftlyReached;
    return soft ? reference : nullptr;
}

size_t howManyToClear(size_t candidates) {
    return candidates <= kFewEnoughForAll ? candidates : std::min((candidates + 1) / 2, kMostCleared);
}

}  // namespace

int32_t clearRefPointers(int32_t* candidates) {
    std::vector<SoftReference*> found;
    for (const Handle& handle : heap.handles()) {
        if (SoftReference* reference = asCandidate(handle)) found.push_back(reference);
    }
    std::ranges::stable_sort(found, {}, &SoftReference::priority);
    const size_t cleared = howManyToClear(found.size());
    for (SoftReference* reference : std::span(found).first(cleared)) reference->thing = nullptr;
    *candidates = static_cast<int32_t>(found.size());
    return static_cast<int32_t>(cleared);
}
