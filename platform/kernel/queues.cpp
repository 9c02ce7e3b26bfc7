// Named queues. The elements stay in the creating process; other processes see only that the name is in use.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "koda/ipc.h"
#include "names.h"

namespace koda {
namespace {

// Keeps first-in, first-out queues in one table under one lock, with a single condition variable
// for all readers. createQueue claims the name's file so that other processes find the name taken,
// and openQueue hands out the same handle again and counts it. Each open needs its own closeQueue;
// the last one drops the name and the elements still waiting.
struct Queue {
    std::string name;
    std::string file;
    // Holds no claim when the file could not be claimed for a reason other than a rival.
    Descriptor claim;
    uint32_t opens = 1;
    std::deque<QueueElement> elements;
};

struct QueueTable {
    Queue* find(QueueHandle handle) {
        auto found = queues.find(handle);
        return found == queues.end() ? nullptr : &found->second;
    }

    // 0 when there is none.
    QueueHandle handleOf(std::string_view name) const {
        auto found = std::ranges::find_if(queues, [&](const auto& entry) { return entry.second.name == name; });
        return found == queues.end() ? 0 : found->first;
    }

    std::mutex lock;
    std::condition_variable changed;
    std::map<QueueHandle, Queue> queues;  // Guarded by lock.
    // Counted up before use, so handles start at 1 and 0 is free to mean none.
    QueueHandle lastHandle = 0;           // Guarded by lock.
};

QueueTable& table() { return theOnly<QueueTable>(); }

}  // namespace

Status createQueue(std::string_view name, QueueHandle& handle) {
    std::scoped_lock guard(table().lock);
    Queue queue{std::string(name)};
    Status status = hostFileOf(name, "QUEUES", queue.file);
    if (status == kOk) status = claimName(queue.file, queue.claim);
    // The table is asked as well, because an earlier queue of this process may have no claim on
    // its file.
    if (status == kAlreadyExists || table().handleOf(name)) return kQueueNameInUse;
    // After any other failure the queue still serves this process, which is all that most queues are for.
    if (status == kInvalidName) return status;
    handle = ++table().lastHandle;
    table().queues.emplace(handle, std::move(queue));
    return kOk;
}

Status openQueue(std::string_view name, QueueHandle& handle) {
    std::scoped_lock guard(table().lock);
    QueueHandle found = table().handleOf(name);
    if (!found) return kQueueNotFound;
    ++table().find(found)->opens;
    handle = found;
    return kOk;
}

Status writeQueue(QueueHandle handle, const QueueElement& element) {
    {
        std::scoped_lock guard(table().lock);
        Queue* queue = table().find(handle);
        if (!queue) return kInvalidHandle;
        queue->elements.push_back(element);
    }
    // Readers of all queues share the condition, so waking just one might wake a reader of another
    // queue and leave the right one asleep.
    table().changed.notify_all();
    return kOk;
}

Status readQueue(QueueHandle handle, QueueElement& element) {
    std::unique_lock guard(table().lock);
    // Looked up again after each wait, which gives up the lock: the queue may have been closed
    // meanwhile, and an old pointer would dangle.
    while (Queue* queue = table().find(handle)) {
        if (!queue->elements.empty()) {
            element = queue->elements.front();
            queue->elements.pop_front();
            return kOk;
        }
        table().changed.wait(guard);
    }
    return kInvalidHandle;
}

Status closeQueue(QueueHandle handle) {
    std::scoped_lock guard(table().lock);
    Queue* queue = table().find(handle);
    if (!queue) return kInvalidHandle;
    if (--queue->opens == 0) {
        surrenderName(queue->file, std::move(queue->claim));
        table().queues.erase(handle);
        // Wakes readers still blocked on this queue, who then find it gone and return
        // kInvalidHandle.
        table().changed.notify_all();
    }
    return kOk;
}

}  // namespace koda
