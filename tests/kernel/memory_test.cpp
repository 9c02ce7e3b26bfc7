// The heap and the pages of the low region.
#include "koda/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <random>

#include "worker.h"

namespace {

using namespace koda;

// Tests the heap and the page allocator for alignment, zeroing, content and reuse. Blocks are
// filled with a known byte, and this helper later confirms that each byte is still there, so
// overlapping or uncleared memory shows up as a wrong value. It accepts an empty range, which the
// heap test needs since its random sizes include zero.
bool isFilledWith(const void* block, size_t bytes, char value) {
    return std::string_view(static_cast<const char*>(block), bytes).find_first_not_of(value) == std::string::npos;
}

// Blocks of all sizes pass between threads, each filled with a mark of its own.
TEST(Heap, BlocksAreLowAlignedAndNeverOverlap) {
    struct Block {
        size_t bytes;
        char mark;
    };
    // exchange() hands each block to just one thread, which checks and releases it, often after
    // another thread allocated it.
    std::array<std::atomic<Block*>, 64> pool{};
    auto check = [](Block* block) {
        if (!block) return;
        EXPECT_TRUE(isFilledWith(block + 1, block->bytes, block->mark));
        release(block);
    };
    std::list<Worker> workers;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        workers.emplace_back([&, seed] {
            std::minstd_rand random(seed);
            for (int i = 0; i < 3000; ++i) {
                // The limit is a power of two from 1 to 65536, so small sizes are frequent: an
                // exponent of 4 gives 0 to 15 bytes.
                const size_t bytes = random() % (size_t{1} << random() % 17);
                auto* block = static_cast<Block*>(allocateZeroed(sizeof(Block) + bytes));
                ASSERT_TRUE(block && fitsInWord(block) && toWord(block) % 8 == 0);
                // Marks have their lowest bit set and are never 0, so what an earlier user left in
                // a block cannot pass for cleared memory.
                ASSERT_TRUE(isFilledWith(block, sizeof(Block) + bytes, 0));
                *block = {bytes, char(random() | 1)};
                std::memset(static_cast<void*>(block + 1), block->mark, bytes);
                check(pool[random() % pool.size()].exchange(block));
            }
        });
    }
    // The threads must have ended here, because the loop below reads the slots without exchanging
    // them.
    workers.clear();
    for (Block* block : pool) check(block);
}

TEST(Heap, ReallocationKeepsTheContentAlsoWhenItFails) {
    void* block = std::memset(reallocate(nullptr, 100), 'x', 100);
    block = reallocate(block, 100'000);
    // The results are not stored in block, as a failed call leaves the old block valid and still
    // to be released.
    EXPECT_EQ(reallocate(block, SIZE_MAX), nullptr);
    EXPECT_EQ(reallocate(block, INT32_MAX), nullptr);
    EXPECT_TRUE(isFilledWith(block, 100, 'x'));
    block = reallocate(block, 10);
    EXPECT_TRUE(isFilledWith(block, 10, 'x'));
    release(block);
}

TEST(Heap, MisuseIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* block = static_cast<char*>(allocate(24));
#ifdef __SANITIZE_ADDRESS__
    EXPECT_DEATH(block[24] = 1, "use-after-poison");
    EXPECT_DEATH(block[-1] = 1, "use-after-poison");
    // A block just released is not handed out again at once, so the write still hits poisoned
    // memory.
    EXPECT_DEATH((release(block), allocate(24), block[0] = 1), "use-after-poison");
#endif
    release(block);
    EXPECT_DEATH(release(block), "is not an allocated block");
}

TEST(Pages, ComeBackZeroedAndJoinUp) {
    // Three runs take 1200 MiB of the region, after which a further 800 MiB no longer fits.
    constexpr size_t kThird = 400 << 20;
    void* runs[3];
    for (void*& run : runs) ASSERT_TRUE(run = allocatePages(kThird));
    EXPECT_EQ(toWord(runs[0]) % kPageSize, 0u);
    EXPECT_EQ(allocatePages(2 * kThird), nullptr);
    std::memset(runs[0], 1, kPageSize);
    // The middle run goes last, so it has to join with free neighbours on both sides before the
    // whole can be allocated in one piece.
    for (int i : {0, 2, 1}) EXPECT_EQ(releasePages(runs[i]), kOk);
    EXPECT_EQ(releasePages(runs[1]), kInvalidParameter);

    void* whole = allocatePages(3 * kThird);
    ASSERT_EQ(whole, runs[0]);
    EXPECT_TRUE(isFilledWith(whole, kPageSize, 0));
    releasePages(whole);
}

}  // namespace
