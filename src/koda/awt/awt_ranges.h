// Parts of Java's arrays, as named by offsets and lengths that nobody has checked yet.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "awt_failure.h"
#include "awt_peers.h"

namespace awt {

inline void reportOutOfBounds() {
    report("java/lang/ArrayIndexOutOfBoundsException", "Range is outside its array or bitmap");
}

// A null array has no elements, and neither has an object that is no array of this element type.
template <class Element>
std::span<Element> allOf(const HandleOf<Element>* array) {
    return hasLayout(array) ? elementsOf(array) : std::span<Element>();
}

// None after reporting that the range reaches outside the array.
template <class Element>
std::optional<std::span<Element>> rangeOf(const HandleOf<Element>* array, int64_t offset, int64_t length) {
    const std::span<Element> all = allOf(array);
    if (offset >= 0 && length >= 0 && offset + length <= std::ssize(all)) return all.subspan(offset, length);
    reportOutOfBounds();
    return std::nullopt;
}

// The low byte of each element of the range.
template <class Element>
std::optional<std::string> narrow(const HandleOf<Element>* array, int32_t offset, int32_t length) {
    const auto range = rangeOf(array, offset, length);
    if (!range) return std::nullopt;
    return std::string(range->begin(), range->end());
}

}  // namespace awt
