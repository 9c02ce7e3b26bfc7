// Posting, sending, getting and dispatching messages.
#include "manager/queue.h"

#include "manager/input.h"

namespace wisp {
namespace {

// Carries messages between threads. A post joins the target's queue, while a send runs the
// procedure at once if the window belongs to the calling thread, and otherwise leaves a `Call`
// with the owning thread and waits for its answer. `nextMessage` serves such calls before it takes
// any message, and `awaitAnswer` serves them while it waits. State is read under the lock and
// procedures run without it. This pointer is null in a thread before `createQueue` and after
// `destroyQueue`.
thread_local ThreadQueue* threadQueue = nullptr;

std::optional<Message> takePosted(ThreadQueue& queue) {
    while (!queue.posted.empty()) {
        const Message message = queue.posted.front();
        queue.posted.pop_front();
        // The window may have been destroyed after the post, and such messages are dropped. Those
        // posted to the queue itself name no window and pass.
        if (!message.window || findNode(message.window)) return message;
    }
    return std::nullopt;
}

std::optional<Message> takePaintMessage(ThreadQueue& queue) {
    const Node* node = queue.mayPaint ? takePaint(queue) : nullptr;
    // Once the search finds nothing, later calls skip it until the flag is set again.
    queue.mayPaint = node != nullptr;
    return node ? std::optional(Message{node->handle, msg::kPaint}) : std::nullopt;
}

// The sources are asked in their order, except that now and then one of the later ones goes first: a flood of posts
// must not freeze the windows.
std::optional<Message> takeMessage(ThreadQueue& queue) {
    constexpr std::optional<Message> (*kSources[])(ThreadQueue&) = {takePosted, takeInput, takePaintMessage, takeTimer};
    constexpr uint32_t kCount = std::size(kSources);
    constexpr uint32_t kLongestRun = 64;

    const bool favour = queue.taken != 0 && queue.taken % kLongestRun == 0;
    // After 64 messages without a pause 64 / 64 % 4 = 1 puts input first, after 128 painting,
    // after 192 timers. At 256 the result is 0, the usual order.
    const uint32_t first = favour ? queue.taken / kLongestRun % kCount : 0;
    if (auto message = first != 0 ? kSources[first](queue) : std::nullopt) return ++queue.taken, message;
    // Also reached when the favoured source had nothing, so its turn costs no message.
    for (auto source : kSources) {
        if (auto message = source(queue)) return ++queue.taken, message;
    }
    // An empty queue ends the run, so the favoured turns come only under unbroken load.
    queue.taken = 0;
    return std::nullopt;
}

bool post(ThreadQueue* queue, const Message& message) {
    // The capacity binds other threads only. With a capacity of 10 and 10 posts waiting, another
    // thread is refused but the owner's own post still goes in.
    if (!queue || (queue != threadQueue && queue->posted.size() >= queue->capacity)) return false;
    queue->posted.push_back(message);
    wake(*queue);
    return true;
}

// Needs the lock until `ring` has returned. The call lies on the sender's stack, and the sender
// reads the answer under the same lock, so it cannot return and take the call away before then.
void answer(Call& call, Result result) {
    call.answer = result;
    call.sender->ring();
}

// Without the lock.
void serve(Call& call) {
    // If the window has died since the call was queued, this gives 0, and the sender still gets
    // its answer.
    const Result result = dispatchMessage(call.message);
    Guard guard;
    answer(call, result);
}

Call* takeCall(ThreadQueue* queue) {
    if (!queue || queue->calls.empty()) return nullptr;
    Call* call = queue->calls.front();
    queue->calls.pop_front();
    return call;
}

// Serves calls to this thread meanwhile, or two threads that send to each other would wait for ever.
Result awaitAnswer(Call& call) {
    for (;;) {
        Call* incoming;
        uint32_t rings;
        {
            Guard guard;
            if (call.answer) return *call.answer;
            incoming = takeCall(threadQueue);
            // Read under the same lock as the answer. If the count is 5 here and the answer
            // arrives before the wait begins, the count is already 6 and `await(5)` returns at
            // once.
            rings = call.sender->rings();
        }
        incoming ? serve(*incoming) : call.sender->await(rings);
    }
}

Result callOtherThread(const Message& message) {
    Bell ownBell;
    // With a queue, its own bell is used, so that one wait covers both the answer and calls that
    // come in for this thread. A thread without a queue lends a bell from its stack.
    Call call{message, threadQueue ? &threadQueue->bell : &ownBell};
    const bool queued = change(message.window, [&](Node& node) {
        node.queue->calls.push_back(&call);
        wake(*node.queue);
    });
    // The window can vanish between the look in `dispatchMessage` and this one. Then nothing was
    // queued, and waiting would never end.
    return queued ? awaitAnswer(call) : 0;
}

enum class Patience { kPoll, kWait };

std::optional<Message> nextMessage(Patience patience) {
    // The pointer is read again on each pass, because a served call may run a procedure that
    // destroys this queue.
    while (ThreadQueue* queue = threadQueue) {
        Call* call;
        uint32_t rings;
        Clock::time_point deadline;
        {
            Guard guard;
            queue->idle = false;
            call = takeCall(queue);
            if (!call) {
                auto message = takeMessage(*queue);
                // Even a poll gets here only when no calls are left, so it serves them all before
                // it answers.
                if (message || patience == Patience::kPoll) return message;
                queue->idle = true;
            }
            // Taken before the lock is released, so news that comes between here and the wait ends
            // the wait at once.
            rings = queue->bell.rings();
            deadline = nextTimerDue(*queue);
        }
        call ? serve(*call) : queue->bell.await(rings, deadline);
    }
    return std::nullopt;
}

Window anyWindowOf(const ThreadQueue& queue) {
    Guard guard;
    Window found;
    tree().nodes.forEach([&](const Node& node) {
        // The roots have no queue, so their null parent is never followed. Climbing from any
        // window of this queue reaches one whose parent has a different queue or none, so a null
        // result means that no window is left.
        if (node.queue == &queue && node.parent->queue != &queue) found = node.handle;
    });
    return found;
}

}  // namespace

ThreadQueue* ownQueue() { return threadQueue; }

Queue currentQueue() { return threadQueue ? threadQueue->handle : Queue{}; }

Queue createQueue(uint32_t capacity) {
    // A thread has one queue at most. A second call gives a null handle and leaves the first queue
    // alone.
    if (threadQueue) return {};
    Guard guard;
    const Queue handle = queues().add(std::make_unique<ThreadQueue>());
    threadQueue = queues().find(handle);
    threadQueue->handle = handle;
    threadQueue->capacity = capacity;
    return handle;
}

bool destroyQueue() {
    if (!threadQueue) return false;
    while (const Window window = anyWindowOf(*threadQueue)) destroyWindow(window);
    // The windows go first, while the queue they point to still exists. The calls still waiting
    // are then answered with 0, or their senders would wait for ever.
    Guard guard;
    while (Call* call = takeCall(threadQueue)) answer(*call, 0);
    // The thread's pointer is cleared before the queue is freed, since the argument is worked out
    // before `remove` runs.
    queues().remove(std::exchange(threadQueue, nullptr)->handle);
    // Input that waited for this thread must find another way.
    queues().forEach(wake);
    return true;
}

bool getMessage(Message& message) {
    // A thread without a queue gets a quit message too, so a loop on `getMessage` ends instead of
    // spinning.
    message = nextMessage(Patience::kWait).value_or(Message{.code = msg::kQuit});
    return message.code != msg::kQuit;
}

std::optional<Message> pollMessage() { return nextMessage(Patience::kPoll); }

Result dispatchMessage(const Message& message) {
    WindowProc procedure = nullptr;
    {
        Guard guard;
        Node* node = findCreated(message.window);
        // A window that has heard its destroy message gets nothing more.
        if (!node || node->life == Life::kHeardDestroy) return 0;
        if (node->queue == threadQueue) {
            procedure = node->procedure;
            // Marked before the procedure runs, so messages sent to the window from within its
            // destroy handling are already dropped.
            if (message.code == msg::kDestroy && node->life == Life::kDoomed) node->life = Life::kHeardDestroy;
        }
    }
    // The procedure was copied under the lock and runs without it. It stays null when the window
    // belongs to another thread.
    return procedure ? procedure(message) : callOtherThread(message);
}

Result sendMessage(Window window, uint32_t code, Param mp1, Param mp2) {
    return dispatchMessage({window, code, mp1, mp2});
}

bool postMessage(Window window, uint32_t code, Param mp1, Param mp2) {
    // The two roots are found here but have no queue, and `post` answers false for them.
    return query(window, [&](Node& node) { return post(node.queue, {window, code, mp1, mp2}); });
}

bool postMessage(Queue queue, uint32_t code, Param mp1, Param mp2) {
    Guard guard;
    return post(queues().find(queue), {{}, code, mp1, mp2});
}

}  // namespace wisp
