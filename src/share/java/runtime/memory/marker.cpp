// Marking.
#include "memory/marker.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <string_view>

#include "alloc.h"
#include "classes.h"
#include "koda/memory.h"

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

// The mappings of the process above the low region: the program and its libraries, the C heap, the host's own stacks.
// In the order of their addresses. A snapshot never changes once it is published, so the collector reads one without
// a lock, even while a thread that it has stopped is loading a library.
struct Mappings {
    static constexpr int kMost = 1024;
    int count = 0;
    struct {
        uint64_t begin, end;
    } ranges[kMost];
};

constexpr int kMostSnapshots = 16;  // beyond that, only the collector's own snapshot shows what is mapped later
// The sanitizers reserve terabytes for their shadows, in which every small number would lie.
constexpr uint64_t kLargestMapping = uint64_t{1} << 30;
constexpr size_t kMapsTextBytes = 1 << 18;

constinit Mappings snapshots[kMostSnapshots];
constinit std::mutex snapshotLock;
int snapshotsTaken = 0;         // Guarded by snapshotLock.
char mapsText[kMapsTextBytes];  // Guarded by snapshotLock.
std::atomic<const Mappings*> mappings = nullptr;

// The collector's own snapshot, for what was mapped after the last of those: the C library maps the heaps of threads
// and large blocks as it goes, the sanitizers their records of threads. Taken again by a collection that meets a word
// whose low half would keep an object, and whose 64 bits lie in something mapped that it knows nothing of; so a word
// that lies in nothing mapped, such as a count of nanoseconds, costs no new snapshot. Collections take turns under the
// heap lock, and only they use it.
Mappings collectorsSnapshot, collectorsPassedOver;
char collectorsText[kMapsTextBytes];
// The C heap's first address, and its end when the current collection began: no guess beyond, for the other half of a
// word of the native stack might be a reference.
std::atomic<uint64_t> cHeapStart = UINT64_MAX;
uint64_t cHeapBreak = 0;  // Written by the collector only.

// The text of /proc/self/maps, as much of it as fits.
std::string_view readMaps(char (&into)[kMapsTextBytes]) {
    const int file = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (file < 0) return {};
    size_t length = 0;
    for (ssize_t count; length < sizeof into && (count = ::read(file, into + length, sizeof into - length));) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) break;
        length += static_cast<size_t>(count);
    }
    ::close(file);
    // A line that was cut off is dropped.
    const std::string_view text(into, length);
    return text.substr(0, text.rfind('\n') + 1);
}

void add(Mappings& into, uint64_t begin, uint64_t end) {
    if (into.count < Mappings::kMost) into.ranges[into.count++] = {begin, end};
}

// "begin-end perms ..." in hexadecimal. Reserved ranges that cannot be read are left out, and so are the largest; the
// collector's own snapshot keeps those apart in `passedOver`.
void addMapping(Mappings& into, Mappings* passedOver, std::string_view line) {
    uint64_t begin = 0, end = 0;
    const char* next = line.data();
    const char* const last = line.data() + line.size();
    next = std::from_chars(next, last, begin, 16).ptr;
    if (next == last || *next++ != '-') return;
    next = std::from_chars(next, last, end, 16).ptr;
    if (next == last || *next++ != ' ' || next == last || begin >> 32 == 0 || end <= begin) return;
    if (*next != 'r' || end - begin > kLargestMapping) {
        if (passedOver) add(*passedOver, begin, end);
        return;
    }
    // The C heap grows from there into what is not mapped yet, as far as the break that each collection reads.
    if (line.ends_with(" [heap]")) cHeapStart.store(begin, std::memory_order_relaxed);
    add(into, begin, end);
}

void sort(Mappings& mapped) {
    std::sort(mapped.ranges, mapped.ranges + mapped.count,
              [](const auto& a, const auto& b) { return a.begin < b.begin; });
}

// All that is mapped now, in the order of the addresses.
void takeSnapshot(Mappings& mapped, Mappings* passedOver, char (&text)[kMapsTextBytes]) {
    mapped.count = 0;
    if (passedOver) passedOver->count = 0;
    std::string_view lines = readMaps(text);
    for (size_t end; (end = lines.find('\n')) != std::string_view::npos; lines.remove_prefix(end + 1)) {
        addMapping(mapped, passedOver, lines.substr(0, end));
    }
    sort(mapped);
    if (passedOver) sort(*passedOver);
}

// A cheap look that tells whether anything is mapped there, though not how large or readable it is.
bool anythingMappedAt(uint64_t address) {
    unsigned char resident;
    void* page = reinterpret_cast<void*>(address & ~uint64_t{koda::kPageSize - 1});
    return ::mincore(page, 1, &resident) == 0 || errno != ENOMEM;
}

bool isIn(const Mappings& mapped, uint64_t word) {
    const auto* after = std::upper_bound(mapped.ranges, mapped.ranges + mapped.count, word,
                                         [](uint64_t value, const auto& range) { return value < range.begin; });
    return after != mapped.ranges && word < after[-1].end;
}

}  // namespace

void rememberMappings() {
    std::scoped_lock guard(snapshotLock);
    if (snapshotsTaken == kMostSnapshots) return;
    Mappings& mapped = snapshots[snapshotsTaken++];
    takeSnapshot(mapped, nullptr, mapsText);
    mappings.store(&mapped, std::memory_order_release);
}

// A word of the low region never is: it may be a reference.
bool Marker::isMappedAddress(uint64_t word) {
    if (word >> 32 == 0) return false;
    if (word >= cHeapStart.load(std::memory_order_relaxed) && word < cHeapBreak) return true;
    const Mappings* mapped = mappings.load(std::memory_order_acquire);
    if (mapped && isIn(*mapped, word)) return true;
    // Else the word is read as two, and only its low half could keep anything.
    const auto low = static_cast<uint32_t>(word);
    if (!heap.inPool(low) && !heap.inHandles(low)) return false;
    if (isIn(collectorsSnapshot, word)) return true;
    if (isIn(collectorsPassedOver, word) || lookedAgain_ || !anythingMappedAt(word)) return false;
    lookedAgain_ = true;
    takeSnapshot(collectorsSnapshot, &collectorsPassedOver, collectorsText);
    return isIn(collectorsSnapshot, word);
}

Marker::Marker() {
    std::memset(heap.markbits, 0, heap.marksize);
    cHeapBreak = reinterpret_cast<uintptr_t>(::sbrk(0));
}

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
        if (!isMappedAddress(readUnchecked(reinterpret_cast<const volatile uint64_t*>(address)))) {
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
