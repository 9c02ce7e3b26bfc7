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
// sorted once by where their ranges start and where they end, come in and go out as it moves on, and only a move back
// starts again from the top.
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

    size_t bytes() const {
        return (byStart_.capacity() + byEnd_.capacity()) * sizeof(uint32_t) + holding_.capacity() * sizeof(uint64_t);
    }

  private:
    static constexpr size_t kBits = 64;

    static size_t words(size_t entries) { return (entries + kBits - 1) / kBits; }

    // An entry comes in once its start is passed and goes out once its end is, both by the time it is asked about.
    void moveTo(int number) {
        if (number < at_) {
            std::ranges::fill(holding_, 0);
            started_ = ended_ = 0;
        }
        at_ = number;
        for (; started_ < byStart_.size() && handlers_[byStart_[started_]].start <= number; ++started_)
            holding_[byStart_[started_] / kBits] |= uint64_t{1} << byStart_[started_] % kBits;
        for (; ended_ < byEnd_.size() && handlers_[byEnd_[ended_]].end <= number; ++ended_)
            holding_[byEnd_[ended_] / kBits] &= ~(uint64_t{1} << byEnd_[ended_] % kBits);
    }

    std::span<const Handler> handlers_;
    std::vector<uint32_t> byStart_, byEnd_;  // entries
    std::vector<uint64_t> holding_;          // a bit for each entry whose range holds instruction at_
    size_t started_ = 0, ended_ = 0;         // how many of byStart_ and byEnd_ have been passed
    int at_ = 0;
};

}  // namespace verifier
