// Longs as text, and the random-number generator.
#include "int64_md.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "options.h"

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
constexpr size_t kLongestLenientText = 8;

constexpr uint32_t kMultiplier = 1103515245;
constexpr uint32_t kIncrement = 12345;
constexpr int kRandomValues = 32768;

std::atomic<uint32_t> seed = 1;

std::string_view trimmed(std::string_view text) {
    text = text.substr(0, text.find_last_not_of(kWhiteSpace) + 1);
    return text.empty() ? text : text.substr(text.find_first_not_of(kWhiteSpace));
}

}  // namespace

int ll2string(Int64 a, char* buf, int len) {
    if (len < 1) return 1;
    auto [end, error] = std::to_chars(buf, buf + len - 1, a);
    *end = '\0';
    return error == std::errc() ? 0 : 1;
}

Int64 string2ll(const char* text) {
    std::string_view digits = trimmed(text);
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+')) digits = trimmed(digits.substr(1));
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(digits.begin(), digits.end(), magnitude);
    if (error != std::errc() || end != digits.end() || magnitude > uint64_t(ll_max_plus)) return ll_bad_const;
    return negative ? -Int64(magnitude) : Int64(magnitude);
}

int _rand() {
    uint32_t old = seed.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = old * kMultiplier + kIncrement;
    } while (!seed.compare_exchange_weak(old, next, std::memory_order_relaxed));
    return int(next >> 16) % kRandomValues;
}

void _srand(uint32_t x) { seed.store(x, std::memory_order_relaxed); }

namespace md {

Int64 atoll(const char* text) {
    Int64 value = std::string_view(text).size() <= kLongestLenientText ? std::atol(text) : string2ll(text);
    if (diag) std::printf("atoll: '%s' -> %08x%08x\n", text, uint32_t(value >> 32), uint32_t(value));
    return value;
}

double drand48() { return _rand() / double(kRandomValues); }

void srand48(int32_t x) { _srand(uint32_t(x)); }

double rint(double x) { return std::nearbyint(x); }

}  // namespace md
