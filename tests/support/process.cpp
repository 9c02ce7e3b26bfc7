// Child processes on three pipes, all served by one poll so that none can fill up and stall the child.
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ostream>
#include <system_error>
#include <utility>

namespace test {
namespace {

constexpr int kCannotRun = 127;
constexpr int kSignalStatus = 128;
constexpr int kPollSlice = 20;  // milliseconds; the end of a child whose pipes live on is noticed this late

[[noreturn]] void fail(const char* call) { throw std::system_error(errno, std::generic_category(), call); }

// Close-on-exec keeps these descriptors out of every program that is started. The copies that dup2
// makes lose the flag, so a child keeps just its three standard streams. An inherited write end
// would hold a pipe open and hide the end of its data.
struct Pipe {
    Pipe() {
        if (pipe2(ends, O_CLOEXEC) != 0) fail("pipe2");
    }

    // Closes the child's end and returns ours.
    int keep(int end) const {
        // For standard input, keep(1) closes the read end and returns the write end. Were our copy
        // of an output pipe's write end left open, reading would never reach the end.
        close(ends[1 - end]);
        fcntl(ends[end], F_SETFL, O_NONBLOCK);
        return ends[end];
    }

    int ends[2];
};

void closeOnce(int& descriptor) {
    if (descriptor >= 0) close(std::exchange(descriptor, -1));
}

// Reads until the pipe is empty for now, which the non-blocking descriptor reports as a negative
// count, or until its end, where the descriptor is closed and becomes -1, which ends the loop.
void drain(int& descriptor, std::string& text) {
    char buffer[65536];
    while (descriptor >= 0) {
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count < 0) return;
        if (count == 0) closeOnce(descriptor);
        text.append(buffer, static_cast<size_t>(count));
    }
}

Strings environmentWith(Strings changes) {
    Strings variables;
    for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
    // First in the list, so that the inherited value goes but a command's own "CLASSPATH=x" is
    // still added after it.
    changes.insert(changes.begin(), "CLASSPATH");
    for (const std::string& change : changes) {
        const size_t equals = change.find('=');
        // For a bare name, equals is npos and substr takes the whole of it. The '=' at the end
        // keeps a change to PATH from also removing a variable such as PATH_INFO.
        const std::string prefix = change.substr(0, equals) + '=';
        std::erase_if(variables, [&](const std::string& variable) { return variable.starts_with(prefix); });
        if (equals != std::string::npos) variables.push_back(change);
    }
    return variables;
}

// The pointers borrow from the strings, which must stay alive and unchanged until exec. The null
// at the end is how exec finds the length.
std::vector<char*> pointersTo(const Strings& strings) {
    std::vector<char*> pointers;
    for (const std::string& string : strings) pointers.push_back(const_cast<char*>(string.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// The child must not depend on how the test run was started: a background job ignores some signals.
void resetChildState() {
    // The kernel kills the child when the thread that started it ends, and the setting survives
    // exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (int number : {SIGPIPE, SIGINT, SIGQUIT}) std::signal(number, SIG_DFL);
    const rlimit noCoreFiles{};
    setrlimit(RLIMIT_CORE, &noCoreFiles);
}

// A program that collects at every step, as under the stress run, takes many times as long.
std::chrono::milliseconds stretched(std::chrono::milliseconds timeout) {
    constexpr int kStressFactor = 10;
    return std::getenv("KODA_GC_STRESS") ? timeout * kStressFactor : timeout;
}

}  // namespace

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

Result Result::plain() const { return {status, withoutCarriageReturns(out), withoutCarriageReturns(err), timedOut}; }

std::ostream& operator<<(std::ostream& stream, const Result& result) {
    return stream << "status " << result.status << (result.timedOut ? " (timed out)" : "") << "\n--- out\n"
                  << result.out << "--- err\n"
                  << result.err;
}

Result run(const Command& command) { return Child(command).wait(); }

Child::Child(const Command& command) : unsent_(command.input), timeout_(stretched(command.timeout)) {
    // Writing to a child that has closed its input would otherwise end the test process. Ignored,
    // the signal becomes an EPIPE error, which pump handles. An ignored signal stays ignored
    // across exec, hence the reset in the child.
    std::signal(SIGPIPE, SIG_IGN);
    const Strings environment = environmentWith(command.environment);
    const std::vector<char*> argv = pointersTo(command.arguments);
    const std::vector<char*> envp = pointersTo(environment);
    const Pipe in, out, err;
    pid_ = fork();
    if (pid_ < 0) fail("fork");
    if (pid_ == 0) {
        resetChildState();
        dup2(in.ends[0], STDIN_FILENO);
        dup2(out.ends[1], STDOUT_FILENO);
        dup2(err.ends[1], STDERR_FILENO);
        if (command.directory.empty() || chdir(command.directory.c_str()) == 0) {
            // Returns only on failure. A failed chdir arrives at the same place, so both give a
            // message on the child's standard error and status 127.
            execvpe(argv[0], argv.data(), envp.data());
        }
        perror(argv[0]);
        // Unlike exit, this runs no exit handlers and flushes no stdio buffers that were copied
        // from the parent.
        _exit(kCannotRun);
    }
    in_ = in.keep(1);
    out_ = out.keep(0);
    err_ = err.keep(0);
    pump(0);
}

Child::~Child() {
    signal(SIGKILL);
    if (!reaped_) waitpid(pid_, nullptr, 0);
    for (int* descriptor : {&in_, &out_, &err_}) closeOnce(*descriptor);
}

// Collects the status without blocking, and once only, since the pid is free for reuse afterwards.
// A child ended by SIGKILL, signal 9, gets 128 + 9 = 137.
void Child::reap() {
    int status = 0;
    if (reaped_ || waitpid(pid_, &status, WNOHANG) != pid_) return;
    reaped_ = true;
    result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : kSignalStatus + WTERMSIG(status);
}

void Child::pump(int milliseconds) {
    // poll skips negative descriptors. With nothing to send, the input is left out, as a writable
    // pipe would make every poll return at once.
    pollfd watched[] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {unsent_.empty() ? -1 : in_, POLLOUT, 0}};
    poll(watched, std::size(watched), milliseconds);
    if (!unsent_.empty()) {
        const ssize_t count = ::write(in_, unsent_.data(), unsent_.size());
        // EAGAIN means a full pipe, so the text waits for the next round. After any other error
        // the rest is dropped, or waiting for unsent_ to empty would last until the time-out.
        if (count >= 0 || errno != EAGAIN) unsent_.erase(0, count >= 0 ? static_cast<size_t>(count) : unsent_.size());
    }
    reap();  // first, so that all the output of a child that has ended is read below
    drain(out_, result_.out);
    drain(err_, result_.err);
}

template <typename Condition>
bool Child::pumpUntil(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (!done() && !reaped_ && std::chrono::steady_clock::now() < deadline) {
        // Once both outputs are closed, poll has no event to tell of the child's end, so the
        // slices shrink to a millisecond.
        pump(out_ < 0 && err_ < 0 ? 1 : kPollSlice);
    }
    // Asked again because the last pump may have both reaped the child and read the text that was
    // awaited.
    return done();
}

void Child::write(std::string_view text) {
    unsent_ += text;
    pumpUntil([this] { return unsent_.empty(); });
}

void Child::closeInput() {
    // Adds nothing, but waits for text queued earlier to go out before the pipe closes.
    write("");
    closeOnce(in_);
}

void Child::signal(int number) {
    if (!reaped_) kill(pid_, number);
}

std::optional<std::string> Child::readLine() {
    if (!pumpUntil([this] { return out().find('\n', lineStart_) != std::string::npos; })) return std::nullopt;
    const size_t end = out().find('\n', lineStart_);
    // For "ab\ncd\n" the first call returns "ab" and moves lineStart_ from 0 to 3, where the next
    // search begins.
    const size_t start = std::exchange(lineStart_, end + 1);
    return withoutCarriageReturns(out().substr(start, end - start));
}

bool Child::waitForOutput(std::string_view text) {
    return pumpUntil([&] { return out().find(text) != std::string::npos; });
}

bool Child::waitForError(std::string_view text) {
    return pumpUntil([&] { return err().find(text) != std::string::npos; });
}

Result Child::wait() {
    closeInput();
    if (!pumpUntil([this] { return reaped_; })) {
        // After the kill, pumping goes on until the child is reaped, so the result still has the
        // output written before the time-out.
        result_.timedOut = true;
        signal(SIGKILL);
        while (!reaped_) pump(1);
    }
    return result_;
}

}  // namespace test
