// Runs programs for tests, to their end or in conversation.
#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

using Strings = std::vector<std::string>;

// Generous, since it only ends a test that has already failed.
constexpr std::chrono::milliseconds kTimeout = std::chrono::seconds(120);

struct Command {
    Strings arguments{};      // the first is the program: a path, or a name on PATH
    Strings environment{};    // changes to ours: "NAME=value" sets, "NAME" removes. CLASSPATH is never inherited.
    std::string input{};      // standard input
    std::string directory{};  // the working directory; ours when empty
    std::chrono::milliseconds timeout = kTimeout;
};

struct Result {
    int status = 0;  // the exit status, or 128 + the signal that ended the program
    std::string out{};
    std::string err{};
    bool timedOut = false;

    // The same without the carriage returns that the console adds.
    Result plain() const;
};

std::ostream& operator<<(std::ostream& stream, const Result& result);
std::string withoutCarriageReturns(std::string text);

Result run(const Command& command);

// A running program whose standard input stays open. It is killed if it outlives this object or our process.
// Each wait gives up after the command's time-out.
class Child {
  public:
    explicit Child(const Command& command);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    int pid() const { return pid_; }
    void write(std::string_view text);
    void closeInput();
    void signal(int number);

    // The next line of standard output without its line end; nothing at the end of the output.
    std::optional<std::string> readLine();

    // Whether the text appears, anywhere since the start.
    bool waitForOutput(std::string_view text);
    bool waitForError(std::string_view text);

    // What has been read so far.
    const std::string& out() const { return result_.out; }
    const std::string& err() const { return result_.err; }

    // Closes the input and waits for the end. The result holds all the output since the start.
    Result wait();

  private:
    template <typename Condition>
    bool pumpUntil(Condition done);
    void pump(int milliseconds);
    void reap();

    int pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool reaped_ = false;
    size_t lineStart_ = 0;
    std::string unsent_;
    std::chrono::milliseconds timeout_;
    Result result_;
};

}  // namespace test
