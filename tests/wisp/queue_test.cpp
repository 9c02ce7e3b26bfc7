// Message order, timers, and traffic between threads.
#include <atomic>
#include <future>
#include <thread>

#include "probe.h"

namespace wisp {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Queues = ProbeTest;

// Checks the order in which a queue hands out its messages, its timers and limit, and the traffic
// between threads. Tests either read messages one by one with getMessage or let runUntilQuit
// dispatch them, while intercept plays the part of the program. A thread needs a queue of its own
// before it makes windows, and its windows are served by that thread alone.
constexpr uint32_t kUser = msg::kFirstUserMessage;

void runUntilQuit() {
    // getMessage returns false for kQuit, which ends the loop.
    for (Message message; getMessage(message);) dispatchMessage(message);
}

TEST_F(Queues, GivePostsThenInputThenPaintingThenTimers) {
    startTimer(client, 7, 1);
    // The timer must be due before the first read, or its place in the order would prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    invalidate(client);
    feedText("a");
    postMessage(client, kUser);
    postMessage(currentQueue(), kUser + 1);
    for (uint32_t code : std::array<uint32_t, 5>{kUser, kUser + 1, msg::kKey, msg::kPaint, msg::kTimer}) {
        Message message;
        ASSERT_TRUE(getMessage(message));
        EXPECT_EQ(message.code, code);
        // Dispatching lets the probe paint. Left invalid, the client would be offered kPaint again
        // ahead of the timer.
        dispatchMessage(message);
    }
}

TEST_F(Queues, AFloodOfPostsStarvesNothing) {
    std::set<uint32_t> awaited{msg::kKey, msg::kPaint, msg::kTimer};
    intercept = [&](const Message& message) {
        awaited.erase(message.code);
        // Each post brings the next, so the queue holds a post until key, paint and timer have all
        // been seen. Were one of them starved, the loop would not end.
        if (message.code == kUser) postMessage(client, awaited.empty() ? msg::kQuit : kUser);
        return 0;
    };
    startTimer(client, 1, 1);
    invalidate(client);
    feedText("a");
    postMessage(client, kUser);
    runUntilQuit();
    EXPECT_THAT(awaited, IsEmpty());
}

TEST_F(Queues, TimersRepeatUntilStoppedOrTheirWindowGoes) {
    const Window doomed = makeProbe("doomed", client, {});
    startTimer(doomed, 1, 1);
    destroyWindow(doomed);
    startTimer(client, 2, 1);
    EXPECT_TRUE(stopTimer(client, 2));
    EXPECT_FALSE(stopTimer(client, 2));
    settle();

    // Without a window the queue picks the id. The three ticks must all be its own, so neither of
    // the earlier timers may still run.
    const uint32_t id = startTimer({}, 0, 3);
    ASSERT_NE(id, 0u);
    for (int tick = 0; tick < 3; ++tick) {
        Message message;
        getMessage(message);
        EXPECT_TRUE(message.code == msg::kTimer && !message.window && message.mp1.as<uint32_t>() == id);
    }
}

TEST_F(Queues, AFullQueueRefusesOnlyOtherThreads) {
    int accepted = 0;
    std::jthread([&] {
        while (accepted < 100 && postMessage(client, kUser)) ++accepted;
    }).join();
    // The join comes first, so the count can be a plain int. The bound of 100 ends the loop if
    // nothing is refused.
    EXPECT_EQ(accepted, 25);
    EXPECT_TRUE(postMessage(client, kUser));
}

TEST_F(Queues, EveryWaitGoesThroughTheHookWithWispUnlocked) {
    // The hook captures nothing and reaches the client through this static.
    static Window target;
    target = client;
    setWaitHook([](void (*wait)(void*), void* context) {
        // The join waits for the post. If a lock were held around the hook, the post could not
        // finish and this would hang.
        std::jthread([] { postMessage(target, msg::kQuit); }).join();
        wait(context);
    });
    Message message;
    EXPECT_FALSE(getMessage(message));
    // Otherwise later waits would get a quit as well.
    setWaitHook(nullptr);
}

TEST_F(Queues, ThreadsMaySendToEachOtherAndEachGetsItsOwnInput) {
    const auto mainThread = std::this_thread::get_id();
    intercept = [&](const Message& message) -> std::optional<Result> {
        // Each window must be handled on the thread that made it.
        EXPECT_EQ(std::this_thread::get_id() == mainThread, message.window == client);
        if (message.code != kUser) return std::nullopt;
        // The main thread is still waiting for its own send when this one comes back to its
        // client, and must answer it: 20 + 1 = 21.
        return message.window == client ? 20 : sendMessage(client, kUser) + 1;
    };
    std::promise<Window> made;
    std::jthread other([&] {
        createQueue();
        made.set_value(makeProbe("theirs", kDesktop, {500, 500, 510, 510}));
        runUntilQuit();
        destroyQueue();
    });
    const Window theirs = made.get_future().get();
    EXPECT_EQ(sendMessage(theirs, kUser), 21);
    for (Window window : {theirs, client, theirs}) feedClick(window, {1, 1});
    EXPECT_EQ(heard({msg::kButtonUp}).size(), 3u);
    postMessage(theirs, msg::kQuit);
    // The thread destroys its queue before it ends, so its window is surely gone at the check
    // below.
    other.join();
    EXPECT_FALSE(isWindow(theirs));
}

TEST_F(Queues, ManyThreadsPostAndDrawWhileWindowsComeAndGo) {
    constexpr int kThreads = 8, kPosts = 300;
    std::atomic<Window> canvas{makeProbe("canvas", client, {0, 0, 50, 50})};
    std::array<int, kThreads> next{};
    int received = 0;
    intercept = [&](const Message& message) -> std::optional<Result> {
        if (message.code != kUser) return std::nullopt;
        // Posts of different threads may mix, but each thread's own must arrive in order. Only the
        // main thread touches next.
        EXPECT_EQ(message.mp2.as<int>(), next[message.mp1.as<size_t>()]++);
        // The new canvas is in place before the old one goes, though a thread may still be drawing
        // on the old one.
        destroyWindow(canvas.exchange(makeProbe("canvas", client, {0, 0, 50, 50})));
        sizeWindow(frame, 100 + received % 50, 100);
        if (++received == kThreads * kPosts) postMessage(client, msg::kQuit);
        return 0;
    };
    // Declared last, so destroyed and joined first, while the variables that the threads use still
    // exist.
    std::vector<std::jthread> threads;
    for (size_t thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            for (int post = 0; post < kPosts; ++post) {
                const WindowSpace space(canvas);
                drawText(space, {0, 10}, "text");
                drawLine(space, {0, 0}, {99, 99});
                while (!postMessage(client, kUser, Param::of(thread), Param::of(post))) std::this_thread::yield();
            }
        });
    }
    // Has to run while the threads post: a full queue refuses them and they retry until there is
    // room.
    runUntilQuit();
}

}  // namespace
}  // namespace wisp
