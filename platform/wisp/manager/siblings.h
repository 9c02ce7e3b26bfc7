// A window's children by where they lie, so that those over a small area are found without looking at the others.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <ranges>
#include <unordered_map>
#include <vector>

#include "graphics/area.h"

namespace wisp {

struct Node;

class SiblingIndex {
  public:
    // The stacking of a child that goes on top of the others, or beneath them.
    int64_t above() { return ++highest_; }
    int64_t below() { return --lowest_; }

    // By the child's stacking and its box in the parent, which stay as they are until it is removed.
    void add(Node& child);
    void remove(Node& child);

    // Calls `visit(child)` for every child whose box may meet `box`, in the parent's coordinates, the topmost first,
    // until it answers false. An area too large for the index is visited through `all`, the children bottom first.
    template <class Visit>
    void visitOver(const Box& box, const std::list<Node*>& all, Visit visit) const {
        std::vector<Range> ranges;
        if (!gather(box, ranges)) {
            for (Node* child : all | std::views::reverse) {
                if (!visit(child)) return;
            }
            return;
        }
        while (Node* child = next(ranges)) {
            if (!visit(child)) return;
        }
    }

  private:
    using Stack = std::map<int64_t, Node*, std::greater<>>;  // by stacking, the topmost first
    struct Range {
        Stack::const_iterator at, end;
    };

    // False when the box covers too many cells.
    bool gather(const Box& box, std::vector<Range>& ranges) const;
    // The topmost of all that the ranges have left; a child that lies in several of them comes once.
    static Node* next(std::vector<Range>& ranges);

    std::unordered_map<uint64_t, Stack> cells_;
    Stack large_;  // the children that cover too many cells
    int64_t highest_ = 0;
    int64_t lowest_ = 0;
};

}  // namespace wisp
