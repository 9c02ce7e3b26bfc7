// The table of attached records.
#include "awt_record.h"

#include <mutex>
#include <unordered_map>

namespace awt::records {
namespace {

using Table = std::unordered_map<const void*, Ref<Record>>;

// A leaf lock, never held across a safe point. It also guards the `pData` of every peer.
std::mutex tableLock;
Table& table = neverDestroyed<Table>();

}  // namespace

void attach(Ref<Record> record, Ptr32<void>& pData) {
    std::scoped_lock lock(tableLock);
    pData = record.get();
    table[pData] = std::move(record);
}

void detach(const Record& record, Ptr32<void>& pData) {
    Table::node_type entry;  // outlives the lock: the record's destructor may do anything
    std::scoped_lock lock(tableLock);
    entry = table.extract(&record);
    // A peer that was created again has gone on to another record.
    if (pData == &record) pData = nullptr;
}

Ref<Record> find(const Ptr32<void>& pData) {
    std::scoped_lock lock(tableLock);
    const auto entry = table.find(pData);
    return entry == table.end() ? nullptr : entry->second;
}

}  // namespace awt::records
