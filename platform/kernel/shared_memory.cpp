// Named shared memory: a mapping of the name's file.
#include <sys/mman.h>
#include <sys/stat.h>

#include <map>
#include <mutex>

#include "koda/ipc.h"
#include "names.h"

namespace koda {
namespace {

// Shares memory between processes by mapping the same host file in each. The creator claims the
// file, sets its size and keeps the claim in its mapping's record; an opener takes the size from
// the file. The table finds a record by the mapping's address, which is what releaseSharedMemory
// needs.
constexpr std::string_view kKind = "SHAREMEM";

struct Mapping {
    std::string file;
    Descriptor claim;  // only in the mapping that created the memory
    size_t bytes = 0;
};

struct MappingTable {
    std::mutex lock;
    std::map<void*, Mapping> byAddress;  // Guarded by lock.
};

// Takes the mapping over when it succeeds.
Status map(int descriptor, Mapping& mapping, void*& memory) {
    void* address = mmap(nullptr, mapping.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (address == MAP_FAILED) return statusOf(errno);
    auto& table = theOnly<MappingTable>();
    std::scoped_lock guard(table.lock);
    // Moved only now, after mmap has succeeded, so a caller whose mapping failed still holds the
    // claim and can surrender it.
    table.byAddress.emplace(address, std::move(mapping));
    memory = address;
    return kOk;
}

}  // namespace

Status allocateSharedMemory(std::string_view name, size_t bytes, void*& memory) {
    Mapping mapping;
    mapping.bytes = bytes;
    if (Status status = hostFileOf(name, kKind, mapping.file)) return status;
    if (Status status = claimName(mapping.file, mapping.claim)) return status;
    const int descriptor = mapping.claim.get();
    // A size of 0 passes ftruncate but fails in mmap, and the name is then surrendered below.
    Status status = ftruncate(descriptor, off_t(bytes)) == 0 ? map(descriptor, mapping, memory) : statusOf(errno);
    if (status != kOk) surrenderName(mapping.file, std::move(mapping.claim));
    return status;
}

Status openSharedMemory(std::string_view name, void*& memory) {
    Mapping mapping;
    Descriptor opened;
    if (Status status = hostFileOf(name, kKind, mapping.file)) return status;
    if (Status status = openClaimedName(mapping.file, opened)) return status;
    struct stat file;
    if (fstat(opened.get(), &file) != 0) return statusOf(errno);
    mapping.bytes = file.st_size;
    // The mapping outlasts the descriptor, so `opened` is needed only during this call.
    return map(opened.get(), mapping, memory);
}

Status releaseSharedMemory(void* memory) {
    auto& table = theOnly<MappingTable>();
    std::scoped_lock guard(table.lock);
    // The extracted node keeps the size, file and claim at hand after the entry has left the
    // table. Only the exact address handed out is found.
    auto entry = table.byAddress.extract(memory);
    if (!entry) return kInvalidParameter;
    munmap(memory, entry.mapped().bytes);
    surrenderName(entry.mapped().file, std::move(entry.mapped().claim));
    return kOk;
}

}  // namespace koda
