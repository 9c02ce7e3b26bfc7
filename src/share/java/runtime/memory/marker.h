// Marking. It keeps its own stack, so the length of a chain of objects does not matter.
#pragma once

#include <vector>

#include "memory/heap.h"

// Notes what the process has mapped above the low region (the program, its libraries, the C heap), for
// markNativeWords. Called once the heap exists and after each library that is loaded.
void rememberMappings();

class Marker {
  public:
    // Clears all marks.
    Marker();

    // A word that should be a reference. It need not be: a body may be uninitialised, and code may be unverified.
    void markReference(uint32_t word) { markChild(word, kReached); }
    void markReference(const Handle* handle) { markReference(koda::toWord(handle)); }
    // For an object that lies outside the heap.
    void markFieldsOf(const Handle& object);
    // Words of any meaning. Those that point into bodies take effect with pinBodies.
    void markConservatively(const void* begin, const void* end);
    // The same for a native stack or saved registers, but for the 64-bit addresses of what the process has mapped above
    // the low region, such as code and the C heap, whose low halves are no references.
    void markNativeWords(const void* begin, const void* end);
    void pinBodies();

    // Marks all that the marked objects reach; last, and only softly, what they reach only through soft references.
    void trace();

    // In ascending order.
    std::span<Block* const> pinned() const { return pinned_; }

  private:
    void markChild(uint32_t word, Mark mark);
    void markChildren(const Handle& handle, Mark mark);
    void markFields(const Handle& object, Mark mark);
    void drain(Mark mark);
    // Whether the 64 bits of a native word are an address of what the process has mapped above the low region.
    bool isMappedAddress(uint64_t word);

    std::vector<const Handle*> pending_;  // marked, but their children not yet
    std::vector<uint32_t> referents_;     // of the soft references met so far
    std::vector<uint32_t> poolWords_;
    std::vector<Block*> pinned_;
    bool lookedAgain_ = false;  // at the mappings, in this collection
};

inline void Marker::markChild(uint32_t word, Mark mark) {
    if (!heap.isHandle(word)) return;
    const Handle* handle = koda::fromWord<Handle>(word);
    if (heap.markOf(handle) != kUnreached) return;
    heap.mark(handle, mark);
    pending_.push_back(handle);
}
