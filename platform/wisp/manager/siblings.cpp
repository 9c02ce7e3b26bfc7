// The children of a window in square cells of its area. A child is in every cell that its box meets, or, when that
// would be many, in a list of its own that every search reads.
#include "manager/siblings.h"

#include "manager/tree.h"

namespace wisp {
namespace {

// Sorts a window's children into a hash map of grid cells, each holding a stack ordered topmost
// first, and finds those near a box by merging the stacks of the cells it meets. `add` records the
// box it used, and `remove` works out the same cells from that record. The stacking is the key in
// every stack, so it must not change between the two calls.
constexpr int kCellShift = 6;  // cells of 64 pixels square
constexpr int64_t kMostCellsOfAChild = 16;
constexpr int64_t kMostCellsOfASearch = 64;

struct Cells {
    int32_t x1, y1, x2, y2;  // all inclusive

    // The right and bottom edges are exclusive, hence the - 1: x from 60 to 128 gives cells 0 to
    // 1, and to 130 gives 0 to 2. The shift rounds down, so -1 falls in cell -1 and not in 0.
    explicit Cells(const Box& box)
        : x1(box.x1 >> kCellShift),
          y1(box.y1 >> kCellShift),
          x2((box.x2 - 1) >> kCellShift),
          y2((box.y2 - 1) >> kCellShift) {}

    int64_t count() const { return isEmpty() ? 0 : (int64_t{x2} - x1 + 1) * (int64_t{y2} - y1 + 1); }
    bool isEmpty() const { return x2 < x1 || y2 < y1; }

    template <class Visit>
    void forEach(Visit visit) const {
        // The key holds x in the upper half and y in the lower. Both go through 32 unsigned bits
        // first, or the sign of a negative y would spill over x.
        for (int32_t y = y1; y <= y2 && !isEmpty(); ++y) {
            for (int32_t x = x1; x <= x2; ++x)
                visit(uint64_t{static_cast<uint32_t>(x)} << 32 | static_cast<uint32_t>(y));
        }
    }
};

}  // namespace

void SiblingIndex::add(Node& child) {
    child.indexedBox = child.boxInParent();
    child.indexed = true;
    const Cells cells(child.indexedBox);
    // A box of 200 by 200 at the origin covers 4 × 4 = 16 cells and is still filed by cell. At 257
    // by 200 it covers 5 × 4 = 20 and goes to the large ones.
    if (cells.count() > kMostCellsOfAChild) {
        large_.emplace(child.stacking, &child);
        return;
    }
    cells.forEach([&](uint64_t key) { cells_[key].emplace(child.stacking, &child); });
}

void SiblingIndex::remove(Node& child) {
    // A child that is not in the index is left alone, so removing twice does no harm.
    if (!std::exchange(child.indexed, false)) return;
    const Cells cells(child.indexedBox);
    if (cells.count() > kMostCellsOfAChild) {
        large_.erase(child.stacking);
        return;
    }
    cells.forEach([&](uint64_t key) {
        const auto cell = cells_.find(key);
        if (cell == cells_.end()) return;
        cell->second.erase(child.stacking);
        // Empty cells are dropped, or the map would keep one for every place a child has been.
        if (cell->second.empty()) cells_.erase(cell);
    });
}

bool SiblingIndex::gather(const Box& box, std::vector<Range>& ranges) const {
    // Tested on the box itself, since an empty box inside a cell, such as x from 70 to 70, would
    // still round to that cell.
    if (isEmpty(box)) return true;
    const Cells cells(box);
    if (cells.count() > kMostCellsOfASearch) return false;
    cells.forEach([&](uint64_t key) {
        if (const auto cell = cells_.find(key); cell != cells_.end())
            ranges.push_back({cell->second.begin(), cell->second.end()});
    });
    if (!large_.empty()) ranges.push_back({large_.begin(), large_.end()});
    return true;
}

Node* SiblingIndex::next(std::vector<Range>& ranges) {
    const Range* top = nullptr;
    for (const Range& range : ranges) {
        if (range.at != range.end && (!top || range.at->first > top->at->first)) top = &range;
    }
    if (!top) return nullptr;
    // Copied out, because the loop below moves the very iterator that `top` points to.
    const auto [stacking, child] = *top->at;
    for (Range& range : ranges) {
        // With heads 9, 7 and 9, 5 both ranges step past 9, and the next calls give 7 and then 5.
        if (range.at != range.end && range.at->first == stacking) ++range.at;
    }
    return child;
}

}  // namespace wisp
