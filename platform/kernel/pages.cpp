// The low region and its pages. The region is reserved whole and inaccessible; only allocated pages can be touched.
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "futex.h"
#include "host.h"
#include "koda/memory.h"

namespace koda {
namespace {

constexpr uint32_t kRegionStart = 0x10000000;
constexpr uint32_t kRegionEnd = 0x7FF00000;  // AddressSanitizer's shadow begins just below 2 GiB
constexpr size_t kSmallestRegion = 16 * kKilobyte * kKilobyte;

// Maps the range afresh: inaccessible, zero-filled and without memory behind it.
bool reserve(char* start, size_t bytes, int placement) {
    return mmap(start, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | placement, -1, 0) == start;
}

class Region {
  public:
    // A process whose address space is limited gets a smaller region.
    Region() {
        char* start = fromWord<char>(kRegionStart);
        for (size_t bytes = kRegionEnd - kRegionStart; bytes >= kSmallestRegion;
             bytes = roundUp(bytes / 2, kPageSize)) {
            if (!reserve(start, bytes, MAP_FIXED_NOREPLACE)) continue;
            free_.emplace(start, bytes);
#ifdef __SANITIZE_ADDRESS__
            __lsan_register_root_region(start, bytes);
#endif
            return;
        }
    }

    // The lowest free run that is long enough.
    char* take(size_t bytes) {
        std::scoped_lock guard(lock_);
        auto run = std::ranges::find_if(free_, [&](const auto& candidate) { return candidate.second >= bytes; });
        if (run == free_.end()) return nullptr;
        auto [start, length] = *run;
        if (mprotect(start, bytes, PROT_READ | PROT_WRITE) != 0) return nullptr;
        free_.erase(run);
        if (length > bytes) free_.emplace(start + bytes, length - bytes);
        taken_.emplace(start, bytes);
        return start;
    }

    Status giveBack(char* start) {
        std::scoped_lock guard(lock_);
        auto taken = taken_.find(start);
        if (taken == taken_.end()) return kInvalidParameter;
        if (!reserve(start, taken->second, MAP_FIXED)) return kNoMemory;
        ASAN_UNPOISON_MEMORY_REGION(start, taken->second);
        auto run = free_.insert(taken_.extract(taken)).position;
        joinWithNext(run);
        if (run != free_.begin()) joinWithNext(std::prev(run));
        return kOk;
    }

  private:
    using Runs = std::map<char*, size_t>;  // start and length

    void joinWithNext(Runs::iterator run) {
        auto next = std::next(run);
        if (next == free_.end() || run->first + run->second != next->first) return;
        run->second += next->second;
        free_.erase(next);
    }

    WordLock lock_;
    Runs free_;   // Guarded by lock_. No two of them touch.
    Runs taken_;  // Guarded by lock_.
};

}  // namespace

void* allocatePages(size_t bytes) {
    if (bytes == 0 || bytes > kRegionEnd) return nullptr;
    return theOnly<Region>().take(roundUp(bytes, kPageSize));
}

Status releasePages(void* pages) { return theOnly<Region>().giveBack(static_cast<char*>(pages)); }

}  // namespace koda
