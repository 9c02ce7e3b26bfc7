// Marking.
#include "memory/marker.h"

#include <link.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <mutex>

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
[[gnu::no_sanitize("address", "thread")]] uint64_t readUnchecked(const volatile uint64_t* word) { return *word; }

// The loaded segments of the program and its libraries. A snapshot never changes once it is published, so the
// collector reads one without a lock, even while a thread that it has stopped is loading a library.
struct Modules {
    static constexpr int kMostSegments = 128;
    int count = 0;
    struct {
        uint64_t begin, end;
    } segments[kMostSegments];
};

constexpr int kMostSnapshots = 32;  // beyond that, the libraries loaded later are read word by word
constinit Modules snapshots[kMostSnapshots];
constinit std::mutex snapshotLock;
int snapshotsTaken = 0;  // Guarded by snapshotLock.
std::atomic<const Modules*> loadedModules = nullptr;

int addSegments(dl_phdr_info* info, size_t, void* data) {
    auto& modules = *static_cast<Modules*>(data);
    for (int i = 0; i < info->dlpi_phnum && modules.count < Modules::kMostSegments; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD) continue;
        const uint64_t begin = info->dlpi_addr + header.p_vaddr;
        modules.segments[modules.count++] = {begin, begin + header.p_memsz};
    }
    return 0;
}

// A word of the low region never is: it may be a reference.
bool isModuleAddress(uint64_t word) {
    if (word >> 32 == 0) return false;
    const Modules* modules = loadedModules.load(std::memory_order_acquire);
    if (!modules) return false;
    for (int i = 0; i < modules->count; ++i) {
        if (word >= modules->segments[i].begin && word < modules->segments[i].end) return true;
    }
    return false;
}

}  // namespace

void rememberLoadedModules() {
    std::scoped_lock guard(snapshotLock);
    if (snapshotsTaken == kMostSnapshots) return;
    Modules& modules = snapshots[snapshotsTaken++];
    dl_iterate_phdr(addSegments, &modules);
    loadedModules.store(&modules, std::memory_order_release);
}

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

void Marker::markNativeWords(const void* begin, const void* end) {
    const auto* address = static_cast<const uint32_t*>(begin);
    if (reinterpret_cast<uintptr_t>(address) % sizeof(uint64_t) != 0 && address < end) {
        markConservatively(address, address + 1);
        ++address;
    }
    for (; address + 2 <= end; address += 2) {
        if (!isModuleAddress(readUnchecked(reinterpret_cast<const volatile uint64_t*>(address)))) {
            markConservatively(address, address + 2);
        }
    }
    markConservatively(address, end);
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
