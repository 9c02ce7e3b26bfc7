// Queues, shared memory and pipes, and the life of their names.
#include "koda/ipc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "support/files.h"
#include "worker.h"

namespace {

using namespace koda;

// Claims names for queues, shared memory and pipes and checks who can use them, for how long, and
// what remains when the owner closes them, exits or is killed. Every test of the fixture has its
// own directory for names. Where a second owner is needed, a forked process claims the name and
// stays stopped until its object is destroyed, so the parent can look at the name both during and
// after that life.
constexpr auto kQueue = "\\QUEUES\\TEST";
constexpr auto kMemory = "\\SHAREMEM\\test";

// A second process, which runs the function and then waits to be killed.
class OtherProcess {
  public:
    explicit OtherProcess(const std::function<void()>& body) : pid_(fork()) {
        if (pid_ == 0) {
            body();
            // Stopping tells the parent that the body is done, and keeps the process alive with
            // all it has claimed.
            raise(SIGSTOP);
            _exit(0);
        }
        // WUNTRACED makes the call return when the child stops, not only when it ends, so the body
        // has finished once the constructor returns.
        waitpid(pid_, nullptr, WUNTRACED);
    }
    ~OtherProcess() {
        // SIGKILL also ends a stopped process and lets no exit handler or destructor run, so the
        // child cannot tidy up its names. The wait that follows reaps it.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

  private:
    pid_t pid_;
};

class Names : public testing::Test {
  protected:
    // This has to be set before a test first uses a name, so that names never come from the user's
    // own runtime directory.
    Names() { setenv("XDG_RUNTIME_DIR", scratch.path().c_str(), 1); }

    test::ScratchDir scratch;
    QueueHandle queue = 0;
    void* memory = nullptr;
};

TEST_F(Names, AQueueDeliversInOrderUntilItIsClosed) {
    QueueHandle opened;
    // The prefix has to match the kind of object: a shared memory name is no queue name.
    EXPECT_EQ(createQueue("\\SHAREMEM\\TEST", queue), kInvalidName);
    EXPECT_EQ(openQueue(kQueue, opened), kQueueNotFound);
    ASSERT_EQ(createQueue(kQueue, queue), kOk);
    EXPECT_EQ(createQueue(kQueue, opened), kQueueNameInUse);
    ASSERT_EQ(openQueue(kQueue, opened), kOk);

    std::atomic<uint32_t> received = 0;
    Worker reader([&] {
        // The loop ends when closing the queue makes a read fail. The number received so far is
        // also the code expected next, which checks the order.
        for (QueueElement element; readQueue(queue, element) == kOk; ++received) {
            EXPECT_TRUE(element.code == received && element.data == this && element.length == 7);
        }
    });
    for (uint32_t code = 0; code < 1000; ++code) writeQueue(opened, {code, this, 7});
    // Closing an opened handle leaves the queue working for its creator, and the reader goes on.
    EXPECT_EQ(closeQueue(opened), kOk);
    // Closing the creator's handle ends the reader's loop, so all 1000 elements have to be read
    // before that.
    waitUntil([&] { return received == 1000; });
    EXPECT_EQ(closeQueue(queue), kOk);
    reader.join();
    EXPECT_EQ(writeQueue(queue, {}), kInvalidHandle);
    EXPECT_EQ(createQueue(kQueue, queue), kOk);
    closeQueue(queue);
}

TEST_F(Names, DieWithTheirProcess) {
    {
        // The body runs in the child, so it changes the child's copies of queue and memory and not
        // those of the parent.
        OtherProcess owner([&] {
            createQueue(kQueue, queue);
            allocateSharedMemory(kMemory, 12, memory);
            std::strcpy(static_cast<char*>(memory), "theirs");
        });
        EXPECT_EQ(createQueue(kQueue, queue), kQueueNameInUse);
        EXPECT_EQ(allocateSharedMemory(kMemory, 12, memory), kAlreadyExists);
        ASSERT_EQ(openSharedMemory(kMemory, memory), kOk);
        EXPECT_STREQ(static_cast<char*>(memory), "theirs");
        EXPECT_EQ(releaseSharedMemory(memory), kOk);
        // The parent's release gives up only its own use; the file stays while the owner lives.
        EXPECT_TRUE(test::fileExists(namesDirectory() + "/sharemem.test"));
    }
    EXPECT_EQ(openSharedMemory(kMemory, memory), kFileNotFound);
    EXPECT_EQ(createQueue(kQueue, queue), kOk);
    // The killed owner could not remove its file, yet the file is gone after the calls above.
    EXPECT_FALSE(test::fileExists(namesDirectory() + "/sharemem.test"));
    closeQueue(queue);
}

TEST_F(Names, LeaveNoFileAfterAnExit) {
    // The exit code is the sum of both results, so 0 also shows that both claims succeeded. Unlike
    // a kill, exit() runs the exit handlers.
    auto claimAndExit = [&] { std::exit(createQueue(kQueue, queue) + allocateSharedMemory(kMemory, 12, memory)); };
    EXPECT_EXIT(claimAndExit(), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(std::filesystem::is_empty(namesDirectory()));
}

TEST_F(Names, SharedMemoryShowsAnotherProcessesWrites) {
    ASSERT_EQ(allocateSharedMemory(kMemory, 12, memory), kOk);
    OtherProcess writer([] {
        void* opened;
        if (openSharedMemory(kMemory, opened) == kOk) std::strcpy(static_cast<char*>(opened), "changed");
    });
    EXPECT_STREQ(static_cast<char*>(memory), "changed");
    EXPECT_EQ(releaseSharedMemory(memory), kOk);
    // The block has been released already, and its name went with it because this process had
    // allocated it.
    EXPECT_EQ(releaseSharedMemory(memory), kInvalidParameter);
    EXPECT_EQ(openSharedMemory(kMemory, memory), kFileNotFound);
}

TEST_F(Names, AreNotKeptInADirectoryThatOthersCanEnter) {
    chmod(namesDirectory().c_str(), 0777);
    EXPECT_EQ(allocateSharedMemory(kMemory, 12, memory), kAccessDenied);
}

TEST_F(Names, APipeNeedsItsServer) {
    const std::string fifo = namesDirectory() + "/pipe.spy";
    PipeHandle pipe, second;
    EXPECT_EQ(openPipe("\\PIPE\\spy", pipe), kPathNotFound);
    mkfifo(fifo.c_str(), 0600);
    // A fifo without a reader is no better than none, since the server is what holds the reading
    // end open.
    EXPECT_EQ(openPipe("\\PIPE\\spy", pipe), kPathNotFound);

    // Without O_NONBLOCK this open would wait for a writer, which this same thread opens only
    // later.
    const int server = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_EQ(openPipe("\\\\far.invalid\\PIPE\\spy", pipe), kNetworkPathNotFound);
    ASSERT_EQ(openPipe("\\\\localhost\\PIPE\\spy", pipe), kOk);
    // The pipe takes one client at a time.
    EXPECT_EQ(openPipe("\\PIPE\\spy", second), kPipeBusy);
    size_t written;
    EXPECT_EQ(writePipe(pipe, "hello", written), kOk);
    char text[8] = {};
    EXPECT_EQ(read(server, text, sizeof text), ssize_t(written));
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(flushPipe(pipe), kOk);

    writePipe(pipe, "unread", written);
    close(server);
    // The unread text can no longer be taken, so the flush reports the break and does not wait for
    // it.
    EXPECT_EQ(flushPipe(pipe), kBrokenPipe);
    EXPECT_EQ(writePipe(pipe, "lost", written), kBrokenPipe);
    EXPECT_EQ(closePipe(pipe), kOk);
}

}  // namespace
