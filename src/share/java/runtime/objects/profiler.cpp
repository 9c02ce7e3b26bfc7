// The table of calls, and the profile file.
//
// No other lock is taken, and no safe point is passed, while the table's lock is held.
#include "profiler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "alloc.h"
#include "koda/files.h"
#include "panic.h"

namespace {

constexpr uint32_t kTableSize = 10001;

struct javamon_entry {
    uint32_t caller;
    uint32_t callee;  // 0 in an empty entry
    uint32_t count;
    uint32_t time;
};

constinit std::mutex tableLock;
javamon_entry javamon_table[kTableSize];  // Guarded by tableLock. One entry always stays empty.
uint32_t javamon_table_count;             // Guarded by tableLock.

constexpr uint32_t kCollectorWord = UINT32_MAX;

// False when the pair is new and the table is full.
bool record(uint32_t caller, uint32_t callee, int32_t milliseconds) {
    std::lock_guard lock(tableLock);
    uint32_t slot = ((caller ^ callee) >> 2) % kTableSize;
    while (javamon_table[slot].callee &&
           (javamon_table[slot].caller != caller || javamon_table[slot].callee != callee)) {
        slot = (slot ? slot : kTableSize) - 1;
    }
    javamon_entry& entry = javamon_table[slot];
    if (!entry.callee) {
        if (javamon_table_count + 1 == kTableSize) return false;
        ++javamon_table_count;
        entry = {caller, callee};
    }
    ++entry.count;
    entry.time += milliseconds;
    return true;
}

void writeMethod(FILE* file, const methodblock* mb) {
    std::fprintf(file, "%s.%s%s ", mb->fb.clazz->name, mb->fb.name, mb->fb.signature);
}

// Its name stands for the collector in the file.
bool isSystemGc(const methodblock* mb) {
    return std::strcmp(mb->fb.name, "gc") == 0 && std::strcmp(mb->fb.clazz->name, "java/lang/System") == 0;
}

void writeEntry(FILE* file, const javamon_entry& entry) {
    std::fprintf(file, "%d ", static_cast<int32_t>(entry.count));
    if (entry.callee == kCollectorWord) {
        std::fputs("java/lang/System.gc()V ", file);
    } else if (const auto* callee = koda::fromWord<methodblock>(entry.callee); !isSystemGc(callee)) {
        writeMethod(file, callee);
    }
    if (entry.caller) {
        writeMethod(file, koda::fromWord<methodblock>(entry.caller));
    } else {
        std::fputs("?.? ", file);
    }
    std::fprintf(file, "%d\n", static_cast<int32_t>(entry.time));
}

bool writeProfileFile(const char* path, const char* text, size_t size) {
    std::lock_guard lock(tableLock);
    FILE* file = koda::openStream(path, "w");
    if (!file) return false;
    bool written = std::fwrite(text, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

void javamon(int on) {
    std::lock_guard lock(tableLock);
    if (on) {
        std::ranges::fill(javamon_table, javamon_entry{});
        javamon_table_count = 0;
    }
    java_monitor = on;
}

void java_mon(methodblock* caller, methodblock* callee, int32_t milliseconds) {
    uint32_t calleeWord = callee == collectorMethod() ? kCollectorWord : koda::toWord(callee);
    if (record(koda::toWord(caller), calleeWord, milliseconds)) return;
    // The exit handlers and the other threads go on recording while the process ends.
    if (!claimExit()) return;
    std::fputs("profile table overflow", stderr);
    std::exit(1);
}

void java_mon_dump_to_file(FILE* file) {
    std::lock_guard lock(tableLock);
    std::fputs("# count callee caller time\n", file);
    for (int slot = kTableSize - 1; slot >= 0; --slot) {
        if (javamon_table[slot].callee) writeEntry(file, javamon_table[slot]);
    }
}

// The heap section needs a collection, which cannot run under the lock. So the text is made in memory first, and
// threads that dump at the same time each write a whole file.
void java_mon_dump() { java_mon_dump(kProfileFile); }

void java_mon_dump(const char* path) {
    char* text = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&text, &size);
    if (!memory) out_of_memory();
    java_mon_dump_to_file(memory);
    prof_heap(memory);
    if (std::fclose(memory) != 0 || !writeProfileFile(path, text, size))
        std::fputs("Can't write to java.prof\n", stderr);
    std::free(text);
}
