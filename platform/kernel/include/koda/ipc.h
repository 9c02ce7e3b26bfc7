// Named queues, named shared memory and named pipes. A name is known to all processes of the user, and is free
// again as soon as its creator has gone, however that ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "koda/status.h"

namespace koda {

// The user's private host directory in which the names live: $XDG_RUNTIME_DIR/koda, else /tmp/koda-<uid>. In it,
// \SHAREMEM\x is the file sharemem.x and \PIPE\x is the FIFO pipe.x. Empty when it cannot be had.
KODA_API std::string namesDirectory();

// First-in first-out queues, named \QUEUES\x. Elements carry addresses, so only the creating process can open one.
using QueueHandle = uint32_t;  // never 0

struct QueueElement {
    uint32_t code = 0;
    void* data = nullptr;
    uint32_t length = 0;
};

// kQueueNameInUse when this or another process has a queue of that name.
KODA_API Status createQueue(std::string_view name, QueueHandle& queue);
KODA_API Status openQueue(std::string_view name, QueueHandle& queue);
KODA_API Status writeQueue(QueueHandle queue, const QueueElement& element);
// Waits for an element, or until the queue is closed (kInvalidHandle).
KODA_API Status readQueue(QueueHandle queue, QueueElement& element);
// Undoes one create or open. The last one ends the queue.
KODA_API Status closeQueue(QueueHandle queue);

// Zero-filled, writable memory named \SHAREMEM\x. It does not lie in the low region.
KODA_API Status allocateSharedMemory(std::string_view name, size_t bytes, void*& memory);
KODA_API Status openSharedMemory(std::string_view name, void*& memory);
KODA_API Status releaseSharedMemory(void* memory);

// The writing end of a pipe named \PIPE\x that somebody serves. \\server\PIPE\x reaches this machine only.
using PipeHandle = int;

KODA_API Status openPipe(std::string_view name, PipeHandle& pipe);
// Waits for room. kBrokenPipe when the server has gone.
KODA_API Status writePipe(PipeHandle pipe, std::string_view bytes, size_t& written);
// Waits until the server has read everything, or has gone.
KODA_API Status flushPipe(PipeHandle pipe);
KODA_API Status closePipe(PipeHandle pipe);

}  // namespace koda
