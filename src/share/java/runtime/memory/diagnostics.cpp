// Printing and checking the heap, for a debugger.
#include <algorithm>
#include <vector>

#include "alloc.h"
#include "classes.h"
#include "memory/gc.h"
#include "panic.h"

namespace {

constexpr int kBlocksPerLine = 7;

// A size of 0 would keep a walk on the same block for ever, and one larger than the heap would
// carry it out of the pool.
bool hasSaneSize(const Block* block) { return block->size() > 0 && block->size() <= heap.TotalMemoryCtr; }
char pinLetter(const void* body) { return heap.markOf(body) != kUnreached ? 'P' : ' '; }

// Sorting the handles' bodies allows a binary search for each block. Without `report` the walk
// still asserts sizes and free patterns, but returns 0.
int countOrphanedBlocks(bool report) {
    std::vector<const void*> bodies;
    for (const Handle& handle : heap.handles()) bodies.push_back(handle.obj);
    std::ranges::sort(bodies);

    int errors = 0;
    for (const Block* block = heap.pool; block < heap.poollimit; block = block->next()) {
        sysAssert(hasSaneSize(block));
        sysAssert(!block->isFree() || block->body[0] == kFreePattern);
        const void* body = block->body;
        if (!report || block->isFree() || std::ranges::binary_search(bodies, body)) continue;
        std::fprintf(stderr, "@%X -- alloced object with no handle\n", koda::toWord(body));
        ++errors;
    }
    return errors;
}

// By comparison, since a bad word may point anywhere.
bool isMethodTable(uint32_t word) {
    // The walk over the classes goes on after a match, so `found` has to be kept. A zero word is
    // refused, or it would match a class without a method table.
    bool found = false;
    forEachClass([&](const ClassClass* cb) { found = found || (word && koda::toWord(cb->methodtable) == word); });
    return found;
}

// The format of the complaint, or null.
const char* faultOf(const Handle& handle) {
    // A body may lie outside the pool, and then there is no block header in front of it to read.
    if (heap.hasBlock(handle) && Block::ofBody(handle.obj)->isFree()) return "@%X/%X -- Handle points to free block\n";
    // Arrays come first because their word holds a length and a type, not a method table.
    if (isArray(&handle) || isMethodTable(handle.methods)) return nullptr;
    return handle.methods ? "2 @%X/%X -- Invalid method table\n" : "1 @%X/%X -- Invalid method table\n";
}

int countBadHandles() {
    int errors = 0;
    for (const Handle& handle : heap.handles()) {
        const char* fault = handle.obj ? faultOf(handle) : nullptr;
        if (!fault) continue;
        std::fprintf(stderr, fault, koda::toWord(&handle), handle.obj.bits());
        ++errors;
    }
    return errors;
}

}  // namespace

void printPool(const char* title) {
    ExclusiveHeap exclusive;
    if (!exclusive) return;
    if (title) std::printf("\f%s\n", title);
    int printed = 0;
    for (const Block* block = heap.pool; block < heap.poollimit; block = block->next()) {
        // A free block of size 64 where the next search starts prints as "64*F", followed by P if
        // its body is marked.
        std::printf("%u%c%c%c\t", block->size(), block == heap.allochand ? '*' : ' ', block->isFree() ? 'F' : ' ',
                    pinLetter(block->body));
        // The size is printed before the check, so the bad one can be seen. The walk must stop
        // there, since next() depends on it.
        if (!hasSaneSize(block)) {
            std::fputs("Bogus length", stdout);
            break;
        }
        if (++printed % kBlocksPerLine == 0) std::fputs("\n", stdout);
    }
    std::fputs("\n", stdout);
}

// The star here marks a body outside the pool, unlike in printPool. Empty slots are skipped.
void printHandles(const char* title) {
    ExclusiveHeap exclusive;
    if (!exclusive) return;
    std::printf("\n\n%s\n", title);
    for (const Handle& handle : heap.handles()) {
        if (!handle.obj) continue;
        std::printf("%X %X%c\n", koda::toWord(&handle), handle.obj.bits(),
                    heap.hasBlock(handle) ? pinLetter(handle.obj) : '*');
    }
    std::fputs("\n", stdout);
}

// A true `flag` silences the search for orphans, though its assertions still run. Handles are
// checked either way.
void validatePool(bool flag) {
    ExclusiveHeap exclusive;
    if (!exclusive) return;
    int errors = countOrphanedBlocks(!flag);
    errors += countBadHandles();
    if (errors > 0) {
        std::fprintf(stderr, "***%d errors in the memory pool***\n", errors);
    } else {
        std::fputs("OK memory pool\n", stderr);
    }
}
