// A thread cannot release the stack on which it ends, and the host keeps its own record of the thread there too.
// So an ending thread retires its stack, and others release it once the host no longer knows the thread.
#include "stacks.h"

#include <sys/mman.h>

#include <mutex>
#include <vector>

#include "futex.h"
#include "host.h"
#include "koda/memory.h"

namespace koda {
namespace {

// Wider than any one frame, so that none can step over it.
constexpr size_t kGuardSize = 64 * kKilobyte;

// Koda's sizes allow neither for 64-bit frames nor for the host's libraries. The sanitizers need more still.
constexpr size_t kExtraRoom = (kAddressSanitizer || kThreadSanitizer ? 2048 : 512) * kKilobyte;

class RetiredStacks {
  public:
    void add(StackBounds stack) {
        std::scoped_lock guard(lock_);
        stacks_.push_back({gettid(), stack});
    }

    // A host id that has been given out again only delays the release.
    void releaseUnused() {
        std::scoped_lock guard(lock_);
        std::erase_if(stacks_, [](const Retired& retired) {
            if (tgkill(getpid(), retired.hostThread, 0) == 0 || errno != ESRCH) return false;
            releaseStack(retired.stack);
            return true;
        });
    }

  private:
    struct Retired {
        pid_t hostThread;
        StackBounds stack;
    };

    WordLock lock_;
    std::vector<Retired> stacks_;  // Guarded by lock_.
};

}  // namespace

std::optional<StackBounds> allocateStack(size_t wanted) {
    theOnly<RetiredStacks>().releaseUnused();
    if (wanted > INT32_MAX) return std::nullopt;
    size_t size = roundUp(wanted, kPageSize) + kExtraRoom;
    auto* pages = static_cast<char*>(allocatePages(kGuardSize + size));
    if (!pages) return std::nullopt;
    if (mprotect(pages, kGuardSize, PROT_NONE) != 0) {
        releasePages(pages);
        return std::nullopt;
    }
    return StackBounds{pages + kGuardSize, pages + kGuardSize + size};
}

void releaseStack(StackBounds stack) { releasePages(stack.limit - kGuardSize); }

void retireStack(StackBounds stack) {
    theOnly<RetiredStacks>().releaseUnused();
    theOnly<RetiredStacks>().add(stack);
}

}  // namespace koda
