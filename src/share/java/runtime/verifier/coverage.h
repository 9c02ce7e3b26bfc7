// Which entries of a method's exception table hold an instruction in their ranges.
#pragma once

#include <algorithm>
#include <bit>
#include <numeric>
#include <span>
#include <vector>

#include "verifier/check_code.h"

namespace verifier {

// The dataflow asks in the order of the code, pass after pass, so the answer follows it along the code: the entries,
// sorted once by where their ranges start and where they end, come in and go out as it moves on. A move back takes out
// what has come in since and brings back what has gone out, or starts again from the top, whichever passes fewer; so
// no move passes more starts and ends than lie between the two instructions, and none back more than there are entries.
class Coverage {
  public:
    explicit Coverage(std::span<const Handler> handlers)
        : handlers_(handlers), byStart_(handlers.size()), byEnd_(handlers.size()), holding_(words(handlers.size())) {
        std::iota(byStart_.begin(), byStart_.end(), 0);
        std::iota(byEnd_.begin(), byEnd_.end(), 0);
        std::ranges::sort(byStart_, {}, [handlers](uint32_t entry) { return handlers[entry].start; });
        std::ranges::sort(byEnd_, {}, [handlers](uint32_t entry) { return handlers[entry].end; });
    }

    // Calls visit with the index of each entry whose range holds the instruction, in the order of the table.
    template <typename Visit>
    void forEach(int number, Visit visit) {
        moveTo(number);
        for (size_t word = 0; word < holding_.size(); ++word) {
            for (uint64_t bits = holding_[word]; bits; bits &= bits - 1) visit(word * kBits + std::countr_zero(bits));
        }
    }

    // How many times an entry has come in or gone out so far.
    uint64_t passes() const { return passes_; }

    size_t bytes() const {
        return (byStart_.capacity() + byEnd_.capacity()) * sizeof(uint32_t) + holding_.capacity() * sizeof(uint64_t);
    }

  private:
    static constexpr size_t kBits = 64;

    static size_t words(size_t entries) { return (entries + kBits - 1) / kBits; }

    // An entry comes in once its start is passed and goes out once its end is, both by the time it is asked about.
    void moveTo(int number) {
        if (number < at_) moveBack(number);
        at_ = number;
        for (; started_ < byStart_.size() && handlers_[byStart_[started_]].start <= number; ++started_)
            enter(byStart_[started_]);
        for (; ended_ < byEnd_.size() && handlers_[byEnd_[ended_]].end <= number; ++ended_) leave(byEnd_[ended_]);
    }

    // Leaves started_ and ended_ at or before where the instruction puts them, for moveTo to walk on from.
    void moveBack(int number) {
        const size_t started = countUpTo(byStart_, &Handler::start, number);
        const size_t ended = countUpTo(byEnd_, &Handler::end, number);
        if (started_ - started + ended_ - ended > started + ended) {
            std::ranges::fill(holding_, 0);
            started_ = ended_ = 0;
            return;
        }
        // In the reverse of the order in which moveTo passed them, as an entry whose range is empty needs.
        while (ended_ > ended) enter(byEnd_[--ended_]);
        while (started_ > started) leave(byStart_[--started_]);
    }

    // How many of the sorted entries have the bound at or before the instruction.
    size_t countUpTo(const std::vector<uint32_t>& sorted, int Handler::*bound, int number) const {
        const auto at = [this, bound](uint32_t entry) { return handlers_[entry].*bound; };
        return std::ranges::upper_bound(sorted, number, {}, at) - sorted.begin();
    }

    void enter(uint32_t entry) {
        holding_[entry / kBits] |= uint64_t{1} << entry % kBits;
        ++passes_;
    }

    void leave(uint32_t entry) {
        holding_[entry / kBits] &= ~(uint64_t{1} << entry % kBits);
        ++passes_;
    }

    std::span<const Handler> handlers_;
    std::vector<uint32_t> byStart_, byEnd_;  // entries
    std::vector<uint64_t> holding_;          // a bit for each entry whose range holds instruction at_
    size_t started_ = 0, ended_ = 0;         // how many of byStart_ and byEnd_ have been passed
    int at_ = -1;                            // the instruction asked about last; none at first
    uint64_t passes_ = 0;
};

}  // namespace verifier
