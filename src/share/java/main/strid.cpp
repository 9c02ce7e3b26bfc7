// String-identifier tables: chains of small hash tables that never grow, so that a text keeps its slot and with it
// its number.
#include "strid.h"

#include <bitset>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "panic.h"

namespace {

constexpr int kSlots = 107;  // a prime, so that every step visits every slot
constexpr int kMaxUsed = kSlots * 8 / 10;

// Guards every table. Nothing waits or reaches a safe point while holding it.
std::mutex tableLock;

}  // namespace

struct StrIDhash {
    StrIDhash* next;
    int16_t used;
    uint16_t baseid;  // the identifier of slot 0
    const char* hash[kSlots];
    std::bitset<kSlots> is_malloced;
    std::unique_ptr<void*[]> param;
    uint32_t raw_hash[kSlots];  // spares comparing the texts that a search passes over
};

StrIDhash* interfaceHash;

namespace {

uint32_t hashOf(const char* s) {
    uint32_t hash = 0;
    for (; *s; s++) hash = hash * 37 + static_cast<uint8_t>(*s);
    return hash;
}

// The slot that holds the text, or else the empty one at which the search ends.
int probe(const StrIDhash& block, const char* s, uint32_t rawHash) {
    const int step = (rawHash & 7) + 1;
    int slot = rawHash % kSlots;
    while (block.hash[slot] && (block.raw_hash[slot] != rawHash || std::strcmp(block.hash[slot], s) != 0)) {
        slot -= step;
        if (slot < 0) slot += kSlots;
    }
    return slot;
}

void store(StrIDhash& block, int slot, const char* s, uint32_t rawHash, bool copy) {
    block.hash[slot] = copy ? strdup(s) : s;
    if (!block.hash[slot]) out_of_memory();
    block.is_malloced[slot] = copy;
    block.raw_hash[slot] = rawHash;
    block.used++;
}

void** parameterCell(StrIDhash& block, int slot) {
    if (!block.param) block.param = std::make_unique<void*[]>(kSlots);
    return &block.param[slot];
}

}  // namespace

uint16_t Str2ID(StrIDhash** idhroot, const char* s, void*** param, bool CopyNeeded) {
    const uint32_t rawHash = hashOf(s);
    std::lock_guard lock(tableLock);
    StrIDhash** link = idhroot;
    for (int baseid = 1; baseid + kSlots - 1 <= UINT16_MAX; baseid += kSlots, link = &(*link)->next) {
        if (!*link) *link = new StrIDhash{.baseid = static_cast<uint16_t>(baseid)};
        StrIDhash& block = **link;
        const int slot = probe(block, s, rawHash);
        if (!block.hash[slot]) {
            if (block.used == kMaxUsed) continue;  // only the last block has room
            store(block, slot, s, rawHash, CopyNeeded);
        }
        if (param) *param = parameterCell(block, slot);
        return static_cast<uint16_t>(baseid + slot);
    }
    return kNoStringID;
}

const char* ID2Str(StrIDhash* h, uint16_t ID, void*** param) {
    std::lock_guard lock(tableLock);
    while (ID - h->baseid >= kSlots) h = h->next;
    const int slot = ID - h->baseid;
    if (param) *param = parameterCell(*h, slot);
    return h->hash[slot];
}

void Str2IDFree(StrIDhash** hash_ptr) {
    for (StrIDhash* block = std::exchange(*hash_ptr, nullptr); block;) {
        for (int slot = 0; slot < kSlots; slot++)
            if (block->is_malloced[slot]) std::free(const_cast<char*>(block->hash[slot]));
        delete std::exchange(block, block->next);
    }
}

uint32_t NameAndTypeToHash(const char* name, const char* signature, bool CopyNeeded) {
    const uint32_t nameID = Str2ID(&interfaceHash, name, nullptr, CopyNeeded);
    const uint32_t signatureID = Str2ID(&interfaceHash, signature, nullptr, CopyNeeded);
    return nameID == kNoStringID || signatureID == kNoStringID ? 0 : nameID << 16 | signatureID;
}

const char* memberName(uint32_t ID) { return ID2Str(interfaceHash, ID >> 16, nullptr); }
const char* memberSignature(uint32_t ID) { return ID2Str(interfaceHash, ID & UINT16_MAX, nullptr); }
