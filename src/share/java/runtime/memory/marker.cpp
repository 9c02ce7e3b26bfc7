// Marking.
#include "memory/marker.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "alloc.h"
#include "classes.h"

namespace {

constexpr uint32_t kBitsPerMapWord = 64;

// Which words of an instance hold references. A soft reference's referent is not among them.
[[gnu::noinline]] void mapReferences(ClassClass* cb) {
    for (const ClassClass* declaring = cb; declaring; declaring = superclassOf(declaring)) {
        for (const fieldblock& fb : fieldsOf(declaring)) {
            if ((fb.access & ACC_STATIC) || !isReference(&fb)) continue;
            const uint32_t index = fb.u.offset / sizeof(stack_item);
            if (index == 0 && hasFlag(cb, CCF_IsSoftRef)) {
                cb->references.hasReferent = true;
            } else {
                cb->references.words[index / kBitsPerMapWord] |= uint64_t{1} << index % kBitsPerMapWord;
            }
        }
    }
    cb->references.known = true;
}

// A stack holds the sanitizers' red zones, and a thread in a BlockingRegion goes on using its own.
[[gnu::no_sanitize("address", "thread")]] uint32_t readUnchecked(const volatile uint32_t* word) { return *word; }

}  // namespace

Marker::Marker() { std::memset(heap.markbits, 0, heap.marksize); }

void Marker::markConservatively(const void* begin, const void* end) {
    for (const auto* address = static_cast<const uint32_t*>(begin); address < end; ++address) {
        const uint32_t word = readUnchecked(address);
        if (heap.inPool(word)) {
            poolWords_.push_back(word);
        } else {
            markReference(word & -kAlignment);
        }
    }
}

void Marker::pinBodies() {
    std::ranges::sort(poolWords_);
    Block* block = heap.pool;
    for (const uint32_t word : poolWords_) {
        while (koda::toWord(block->next()) <= word) block = block->next();
        if (block->isFree() || word < koda::toWord(block->body) || heap.markOf(block->body) != kUnreached) continue;
        heap.mark(block->body, kReached);
        pinned_.push_back(block);
    }
}

[[gnu::always_inline]] inline void Marker::markFields(const Handle& object, Mark mark) {
    ClassClass* cb = obj_classblock(&object);
    if (!cb->references.known) mapReferences(cb);
    const uint32_t* fields = object.obj.as<uint32_t>();
    if (cb->references.hasReferent) referents_.push_back(fields[0]);

    const uint32_t count = cb->instance_size / sizeof(stack_item);
    for (uint32_t first = 0; first < count; first += kBitsPerMapWord) {
        for (uint64_t bits = cb->references.words[first / kBitsPerMapWord]; bits; bits &= bits - 1) {
            markChild(fields[first + std::countr_zero(bits)], mark);
        }
    }
}

void Marker::markFieldsOf(const Handle& object) { markFields(object, kReached); }

inline void Marker::markChildren(const Handle& handle, Mark mark) {
    if (!heap.hasBlock(handle)) return;
    if (!isArray(&handle)) {
        markFields(handle, mark);
    } else if (holdsReferences(obj_flags(&handle))) {
        for (const uint32_t element : std::span(handle.obj.as<uint32_t>(), obj_length(&handle)))
            markChild(element, mark);
    }
}

void Marker::drain(Mark mark) {
    while (!pending_.empty()) {
        const Handle* handle = pending_.back();
        pending_.pop_back();
        markChildren(*handle, mark);
    }
}

void Marker::trace() {
    drain(kReached);
    while (!referents_.empty()) {
        markChild(referents_.back(), kSoftlyReached);
        referents_.pop_back();
        drain(kSoftlyReached);
    }
}
