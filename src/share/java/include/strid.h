// String identifiers: tables that give each distinct text a 16-bit number. Any thread may use any table.
#pragma once

#include <cstdint>

// A table is a pointer to its first block, and starts as null.
struct StrIDhash;

// Never issued: what Str2ID answers for a new text when the table has no number left.
constexpr uint16_t kNoStringID = 0;

// Finds or enters a text. Without CopyNeeded, the table keeps the pointer itself. `param`, if given, receives the
// address of a cell, null at first, in which the caller may keep something about that text.
uint16_t Str2ID(StrIDhash** idhroot, const char* s, void*** param, bool CopyNeeded);
const char* ID2Str(StrIDhash* h, uint16_t ID, void*** param);
void Str2IDFree(StrIDhash** hash_ptr);

// The names and signatures of all members.
extern StrIDhash* interfaceHash;

// A member's identifier, or 0, which no member has, when the table is full.
uint32_t NameAndTypeToHash(const char* name, const char* signature, bool CopyNeeded = false);
const char* memberName(uint32_t ID);
const char* memberSignature(uint32_t ID);
