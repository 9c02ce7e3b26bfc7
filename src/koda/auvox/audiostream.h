// The process's one sound stream. Any thread may make these calls; a Java thread counts as stopped while they wait.
#pragma once

#include <cstdint>

enum OpenResult : int32_t { kCannotPlay = -1, kBusy = 0, kOpened = 1 };

// Whether this platform can play sound at all. When it cannot, every open fails and a write under way ends.
void setPlatformSuitable(bool suitable);

OpenResult opendevice();

// Queues `count` bytes of mu-law sound, or of silence when `data` is null. The data must not lie in the Java heap.
// False when the device went away.
bool writebytes(const uint8_t* data, int64_t count);

// Returns when all that was queued has been played.
void closedevice();
