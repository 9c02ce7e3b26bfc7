// The trace library through its exported calls. Viewers are shell commands, in processes of their own.
#include "vixtrace.h"

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <latch>
#include <thread>

#include "koda/ipc.h"
#include "koda/threads.h"
#include "support/files.h"
#include "support/process.h"

namespace {

using test::Strings;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// A line opens with a time such as "12:34:56.78 ", twelve characters, and goes on with the thread
// and record numbers, "0001 000002 ", twelve more. Tests that check the numbers skip only the
// time.
constexpr size_t kTimeWidth = 12;
constexpr size_t kHeaderWidth = 24;

// The lines of a trace, each without its first characters.
Strings linesOf(const std::string& text, size_t skipped = kHeaderWidth) {
    Strings lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line.substr(skipped));
    return lines;
}

// Boxes are written here with '|' for their upright lines.
std::string boxed(std::string text) {
    std::ranges::replace(text, '|', '\xB3');
    return text;
}

// The joints are the left, inner and right corner pieces; the fourth element is the literal's
// terminator. The widths are those of the dump's columns: 8 for the address, 35 for four groups of
// eight digits with three spaces between, 16 for the characters.
std::string dumpRule(const char (&joints)[4]) {
    auto across = [](size_t count) { return std::string(count, '\xC4'); };
    return joints[0] + across(8) + joints[1] + across(35) + joints[1] + across(16) + joints[2];
}

// Hands back the library's own result. A 1 does not prove that anything was written: calls made
// while the trace is off return it too, so tests that need to know ask VIXTRACEON or read the
// file.
int record(VixType type, const char* text, const char* detail = nullptr, const char* file = nullptr) {
    return VIXTRACE32(type, 1, text, detail, file);
}

// Each test runs inside a scratch directory that serves as both current and runtime directory, so
// the trace file and the control block land there. The trace itself belongs to the process, which
// is why start() resets the environment and the destructor stops whatever a test left running.
class Trace : public testing::Test {
  protected:
    Trace() {
        std::filesystem::current_path(scratch.path());
        char name[32];
        // The process id is padded to five digits: process 42 traces to vix00042.trc.
        std::snprintf(name, sizeof name, "vix%05d.trc", getpid());
        fileName = name;
    }
    ~Trace() override {
        // Stopping comes first, while the directory is still current, so that no running trace
        // reaches the next test. The process then steps out of the directory before the scratch
        // member is destroyed, which happens after this body.
        record(kVixStop, "test");
        std::filesystem::current_path("/");
    }

    int start(std::initializer_list<std::pair<std::string, const char*>> settings = {}) {
        setenv("XDG_RUNTIME_DIR", scratch.path().c_str(), 1);
        setenv("VIXTRACE", "", 1);
        // Settings of an earlier start stay in the environment of the process, so all are cleared
        // before this call's own are set. Callers give names without the prefix: "GROUPS" becomes
        // VIXTRACE_GROUPS.
        for (std::string name : {"DESTINATION", "GROUPS", "THREADS", "OPTIONS", "SPY_NAME", "SPY_SERVER"}) {
            unsetenv(("VIXTRACE_" + name).c_str());
        }
        for (auto [name, value] : settings) setenv(("VIXTRACE_" + name).c_str(), value, 1);
        return record(kVixStart, "test");
    }

    // What the file holds after the start record.
    Strings records() {
        // The start record must already be in the file, because begin() + 1 needs at least one
        // line. A test of a trace that is still buffered has to read the file itself.
        Strings lines = linesOf(scratch.read(fileName));
        return {lines.begin() + 1, lines.end()};
    }

    std::string controlBlock() const { return scratch / ("koda/sharemem." + fileName); }

    // Overwrites the block at byte 4 * word and nothing beyond the bytes given: word 1 with "\1"
    // changes byte 4 alone, turning 2 0 0 0 into 1 0 0 0. Without notrunc, dd would cut the file
    // off at that offset.
    void viewerWrites(int word, const std::string& bytes) {
        ASSERT_EQ(test::run({.arguments = {"dd", "of=" + controlBlock(), "bs=4", "seek=" + std::to_string(word),
                                           "conv=notrunc"},
                             .input = bytes})
                      .status,
                  0);
    }

    // A viewer that serves the pipe "spy" until it has shown so many lines.
    test::Command pipeViewer(int lines) const {
        // Opening the pipe for both reading and writing keeps the shell from blocking until a
        // writer comes. It also means that head never sees the end of the input, so the line count
        // must be exact or the viewer goes on waiting. "ready" goes to stderr to keep stdout for
        // the trace lines. Start the viewer before the trace, since mkdir fails if koda exists.
        return {.arguments = {"sh", "-c",
                              "mkdir -m 700 koda && mkfifo koda/pipe.spy && exec 3<>koda/pipe.spy && echo ready >&2 && "
                              "exec head -n " +
                                  std::to_string(lines) + " <&3"},
                .directory = scratch.path()};
    }

    test::ScratchDir scratch;
    std::string fileName;
};

TEST_F(Trace, DoesNothingUnlessAskedFor) {
    // An earlier test in the same process may have left the variable set.
    unsetenv("VIXTRACE");
    for (VixType type : {kVixStart, kVixMessage, kVixDump, kVixStop}) EXPECT_EQ(record(type, "text"), 1);
    EXPECT_EQ(VIXTRACEON, 0);
    EXPECT_EQ(VIXENABLED32(~0u), 0);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

TEST_F(Trace, WritesNumberedIndentedRecordsFromStartToStop) {
    ASSERT_EQ(start(), 1);
    // A second start while the trace runs returns 1 and adds no record; the next number in the
    // file is 2.
    EXPECT_EQ(record(kVixStart, "again"), 1);
    // An exit without an entry leaves the depth at zero, so "outer" below is not shifted.
    record(kVixExit, "unmatched");
    record(kVixEntry, "outer", "a=1", "C:\\src\\frame.cpp");
    record(kVixMessage, "two\nlines");
    record(kVixEntry, nullptr, nullptr, "plain.cpp");
    // An unknown type returns 1 but uses up no number: the records around it are 5 and 6.
    EXPECT_EQ(record(VixType(6), "unknown"), 1);
    record(kVixExit, nullptr);
    record(kVixExit, "outer", "rsn=1", "/src/frame.cpp");
    // Checked while the trace runs, because the stop removes the control block.
    for (const std::string& file : {scratch / fileName, controlBlock()}) {
        EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0600));
    }
    EXPECT_EQ(record(kVixStop, "the test"), 0);
    EXPECT_EQ(VIXTRACEON, 0);
    EXPECT_FALSE(test::fileExists(controlBlock()));

    EXPECT_THAT(scratch.read(fileName), testing::ContainsRegex("^[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\.[0-9][0-9] "));
    // An entry is written at the old depth and then indents what follows by two; an exit goes back
    // first, so it lines up with its entry. Of a file's path only the last part is kept, after
    // either kind of slash, and a line break within a text becomes a dot. A null text leaves its
    // place empty.
    EXPECT_THAT(linesOf(scratch.read(fileName), kTimeWidth),
                ElementsAre("0001 000001 Trace initialised by test", "0001 000002 <unmatched>",
                            "0001 000003 outer [frame.cpp] (a=1)", "0001 000004   two.lines",
                            "0001 000005    [plain.cpp]", "0001 000006   <>", "0001 000007 <outer> [frame.cpp] (rsn=1)",
                            "0001 000008 Trace terminated by the test"));
    // A new start replaces the old file's contents and counts from 1 again.
    ASSERT_EQ(start(), 1);
    EXPECT_THAT(linesOf(scratch.read(fileName), kTimeWidth), ElementsAre("0001 000001 Trace initialised by test"));
}

TEST_F(Trace, LeavesOutWhatDoesNotFit) {
    start();
    // With its header the longest text fills 253 characters, so it holds 229. It then leaves no
    // room for the file and detail, yet an exit still gets its two brackets. One character more
    // and the text is dropped whole, not cut, while shorter parts after it are still written.
    const std::string longest(253 - kHeaderWidth, 'x'), tooLong = longest + 'x';
    record(kVixMessage, longest.c_str(), "d", "f");
    record(kVixExit, longest.c_str());
    record(kVixMessage, tooLong.c_str(), "d", "f");
    record(kVixExit, tooLong.c_str(), "d", tooLong.c_str());
    EXPECT_THAT(records(), ElementsAre(longest, '<' + longest + '>', " [f] (d)", " (d)"));
    // Two spaces a level would put the fortieth entry at 78; the indent stops at 64, which is 32
    // levels.
    for (int i = 0; i < 40; ++i) record(kVixEntry, "deep");
    EXPECT_EQ(records().back(), std::string(64, ' ') + "deep");
}

TEST_F(Trace, DumpsRowsAndCountsRepeatedOnes) {
    start();
    VixText page(VIXFMT32("........\x01\x1F Az~\xFE\xFF"));
    auto row = [&](uint32_t offset, const std::string& rest) {
        return boxed(VixText(VIXFMT32("|%08x|%s", koda::toWord(page.get()) + offset, rest.c_str())).get());
    };
    // The dump starts 8 bytes into a row, so the first row's left half stays blank. The 108 bytes
    // end at offset 0x74: 8 in the first row, six full rows from 0x10 to 0x60, and 4 in the last.
    // Of the six equal rows the first is shown and five are counted. A length of zero gives the
    // box and title without rows.
    for (uint32_t length : {108, 0}) EXPECT_EQ(VIXTRACE32(kVixDump, 1, page.get() + 8, &length, nullptr), 1);

    const std::string top = dumpRule("\xDA\xC2\xBF"), rule = dumpRule("\xC3\xC5\xB4"),
                      bottom = dumpRule("\xC0\xC1\xD9");
    const std::string title = boxed("|hex dump|0 1 2 3  4 5 6 7  8 9 A B  C D E F |      ASCII     |");
    EXPECT_THAT(records(), ElementsAreArray(Strings{
                               top, title, rule, row(0x00, "                  011f2041 7a7efeff|        .. Az~\xFE.|"),
                               row(0x10, "00000000 00000000 00000000 00000000|................|"),
                               boxed("|        |        5 line(s) suppressed       |                |"),
                               row(0x70, "00000000                           |....            |"), bottom, top, title,
                               rule, bottom}));
    // All lines of a dump share one number: start, first dump, second dump.
    EXPECT_THAT(linesOf(scratch.read(fileName), kTimeWidth).back(), testing::StartsWith("0001 000003 "));
}

TEST_F(Trace, ReadsMasksInThreeBases) {
    // The prefix picks the base, so "010" is octal 8. A text without digits to read gives an empty
    // mask, which enables no group, not all of them.
    for (auto [text, mask] : {std::pair{"0x10", 16u},
                              {"0X80000000", 1u << 31},
                              {"010", 8u},
                              {"10", 10u},
                              {"-1", ~0u},
                              {"0", 0u},
                              {"0x", 0u},
                              {"all", 0u}}) {
        start({{"GROUPS", text}});
        for (int bit = 0; bit < 32; ++bit) EXPECT_EQ(VIXENABLED32(1u << bit), int(mask >> bit & 1)) << text;
        record(kVixStop, "test");
    }
}

TEST_F(Trace, FollowsAViewersChangesToTheControlBlock) {
    start({{"OPTIONS", "BUFFER"}, {"THREADS", "2"}});
    // The block is three words with the low byte first: groups, threads, options. Groups default
    // to all ones. Threads is a mask as well, so 2 selects thread 2 and leaves out this one,
    // thread 1.
    EXPECT_EQ(test::readFile(controlBlock()), std::string("\xFF\xFF\xFF\xFF\2\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(VIXENABLED32(1), 0);
    viewerWrites(1, "\1");
    EXPECT_EQ(VIXENABLED32(1), 1);
    viewerWrites(0, "\2");
    EXPECT_EQ(VIXENABLED32(1), 0);

    // Both messages are recorded although VIXENABLED32(1) has just answered 0 for the groups:
    // asking first is up to the caller.
    record(kVixMessage, "buffered");
    EXPECT_EQ(scratch.read(fileName), "");
    // Setting the option word writes nothing by itself. The next record notices it and brings the
    // earlier one along, in order.
    viewerWrites(2, "\1");
    record(kVixMessage, "flushed");
    EXPECT_THAT(records(), ElementsAre("buffered", "flushed"));
}

TEST_F(Trace, KeepsThe32FirstThreadsApartAndSkipsTheRest) {
    constexpr int kThreads = 40, kRecords = 50;
    start();
    // An id is free for reuse once its thread ends. Holding every thread here until all 40 have
    // one ensures that ids above 32 are really given out.
    std::latch allHaveIds(kThreads);
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            EXPECT_EQ(VIXENABLED32(1), koda::currentThreadId() <= 32);
            allHaveIds.arrive_and_wait();
            for (int n = 0; n < kRecords; ++n) EXPECT_EQ(record(kVixMessage, "text"), 1);
        });
    }
    // Joins the threads, so that all records are made before the file is read.
    threads.clear();
    std::map<int, int> counts;
    for (const std::string& line : linesOf(scratch.read(fileName), kTimeWidth)) {
        // Each thread numbers its own records from 1 without gaps, however the lines of different
        // threads mix.
        ASSERT_EQ(std::stoi(line.substr(5)), ++counts[std::stoi(line)]) << line;
    }
    // The main thread counts among the 32 through its start record.
    EXPECT_EQ(counts.size(), 32u);
    EXPECT_EQ(counts[32], kRecords);
}

// Each round's threads take the ids of the last round's, which have just ended.
TEST_F(Trace, TakesRecordsFromHostThreadsThatComeAndGo) {
    // 120 threads run in all, far more than 32, yet none of the 360 records may be lost, which
    // works only if the ids of ended threads serve again.
    constexpr int kRounds = 40, kThreads = 3, kRecords = 3;
    start();
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([] {
                for (int n = 0; n < kRecords; ++n) EXPECT_EQ(record(kVixMessage, "text"), 1);
            });
        }
    }
    EXPECT_EQ(records().size(), size_t{kRounds * kThreads * kRecords});
}

TEST_F(Trace, MayStopWhileOtherThreadsTrace) {
    std::jthread tracer([](std::stop_token stop) {
        while (!stop.stop_requested()) {
            // The trace may stop between the question and the record, and that gap is what this
            // test exercises. The jthread's destructor ends the loop and joins it before the
            // fixture goes.
            if (VIXENABLED32(1)) record(kVixMessage, "text");
        }
    });
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(start() && !record(kVixStop, "test"));
}

TEST_F(Trace, GivesEveryDestinationTheSameLines) {
    // Seven lines: start, message, the four of an empty dump, and stop.
    test::Child viewer(pipeViewer(7));
    ASSERT_TRUE(viewer.waitForError("ready"));
    CaptureStdout();
    CaptureStderr();
    // Destinations are found by name anywhere in the text, whether a comma, a space or nothing
    // parts them.
    start({{"DESTINATION", "stderr,pipe stdoutfile"}, {"SPY_NAME", "spy"}});
    const uint32_t length = 0;
    record(kVixMessage, "text");
    VIXTRACE32(kVixDump, 1, &length, &length, nullptr);
    record(kVixStop, "test");
    const Strings copies = {GetCapturedStdout(), GetCapturedStderr(), viewer.wait().out};
    EXPECT_EQ(records().size(), 6u);
    EXPECT_THAT(copies, testing::Each(scratch.read(fileName)));
}

TEST_F(Trace, GoesOnWithoutAViewerThatHasLeft) {
    test::Child viewer(pipeViewer(1));
    ASSERT_TRUE(viewer.waitForError("ready"));
    start({{"DESTINATION", "file pipe"}, {"SPY_NAME", "spy"}});
    // The viewer leaves after the start record. Waiting for its end makes sure that "one" meets a
    // pipe without a reader; the single error line shows that "two" no longer tries it.
    viewer.wait();
    CaptureStdout();
    for (const char* text : {"one", "two"}) EXPECT_EQ(record(kVixMessage, text), 1);
    EXPECT_EQ(GetCapturedStdout(), "Error writing to pipe\n");
    EXPECT_THAT(records(), ElementsAre("one", "two"));
}

TEST_F(Trace, StaysOffWithoutItsPipeAndCanStartLater) {
    CaptureStdout();
    // A missing pipe leaves the trace off, but the result is still 1, unlike the 0 for a file that
    // cannot be opened.
    EXPECT_EQ(start({{"DESTINATION", "pipe"}}), 1);
    EXPECT_EQ(start({{"DESTINATION", "pipe"}, {"SPY_NAME", "spy"}}), 1);
    EXPECT_EQ(start({{"DESTINATION", "pipe"}, {"SPY_NAME", "spy"}, {"SPY_SERVER", "far.invalid"}}), 1);
    EXPECT_EQ(GetCapturedStdout(),
              "\nVIXTRACE_SPY_NAME not specified\n\nUnable to connect to pipe '\\PIPE\\spy', rc=3\n"
              "\nUnable to connect to pipe '\\\\far.invalid\\PIPE\\spy', rc=53\n");
    EXPECT_EQ(VIXTRACEON, 0);
    EXPECT_EQ(start({{"DESTINATION", "STDOUT"}}), 1);
    EXPECT_TRUE(test::fileExists(scratch / fileName));
}

TEST_F(Trace, EndsWhenItsFileFails) {
    // A directory under the file's name keeps it from being opened, and that turns off the stderr
    // copy too.
    std::filesystem::create_directory(fileName);
    EXPECT_EQ(start({{"DESTINATION", "file stderr"}}), 0);
    EXPECT_EQ(VIXTRACEON, 0);
    std::filesystem::remove(fileName);

    ASSERT_EQ(start(), 1);
    rlimit usual;
    getrlimit(RLIMIT_FSIZE, &usual);
    // Only the soft limit drops to zero, so it can be raised again. Writing past it sends SIGXFSZ,
    // which would end the process unless ignored; then the write simply fails.
    const rlimit full = {0, usual.rlim_max};
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &full);
    // The result is kept and the limit restored before anything is checked, since the test's own
    // output may go to a file as well.
    const int result = record(kVixMessage, "no room");
    setrlimit(RLIMIT_FSIZE, &usual);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(VIXTRACEON, 0);
    EXPECT_FALSE(test::fileExists(controlBlock()));
}

TEST_F(Trace, NeverWritesThroughALinkInItsFilesPlace) {
    std::filesystem::create_symlink(scratch.write("precious", "kept"), fileName);
    EXPECT_EQ(start(), 1);
    EXPECT_EQ(scratch.read("precious"), "kept");
}

TEST_F(Trace, ReportsABadPointerBeforeTheProcessEnds) {
    // Runs in the child process of EXPECT_DEATH, so the trace it starts never exists in this one.
    // Stderr is the destination because that is the stream the matcher reads; the start record
    // precedes the box there, hence HasSubstr.
    auto crash = [&] {
        start({{"DESTINATION", "stderr"}});
        void* gone = koda::allocatePages(1);
        koda::releasePages(gone);
        const uint32_t length = 1;
        VIXTRACE32(kVixDump, 1, gone, &length, nullptr);
    };
    const std::string across(48, '\xC4');
    EXPECT_DEATH(crash(), testing::HasSubstr(boxed("\n\xDA" + across +
                                                   "\xBF\n"
                                                   "| * * * Exception detected in VIXTRACE.DLL * * * |\n"
                                                   "\xC3" +
                                                   across +
                                                   "\xB4\n"
                                                   "|An exception was detected in the VIXTRACE dll by|\n"
                                                   "|the system. The exception may be due to VIXTRACE|\n"
                                                   "|being called with incorrect parameters.         |\n"
                                                   "\xC0" +
                                                   across + "\xD9\n")));
}

TEST_F(Trace, ATextThatReachesItsPagesGuardEndsTheProcess) {
    // A page of 4096 bytes holds 4086 characters, their terminator, and the guard word with its
    // own terminator from 4087 on. One character more puts the text's terminator onto the guard.
    VixText text(VIXFMT32("%4086d", 7));
    EXPECT_EQ(std::strlen(text.get()), 4086u);
    EXPECT_STREQ(text.get() + 4087, "DEADBEEF");
    for (int width : {4087, 100'000}) {
        // The message goes to stdout, while EXPECT_EXIT reads stderr, so the child joins the two
        // first.
        EXPECT_EXIT((dup2(2, 1), VIXFMT32("%*d", width, 7)), testing::ExitedWithCode(99),
                    "VIX: Trace stack buffer overwrite - exiting\n");
    }
}

TEST_F(Trace, TakesSixteenBitPointers) {
    start();
    VixText text(VIXFMT32("far text"));
    const uint32_t flat = koda::toWord(text.get());
    // The upper half of the address must fit the 13 bits that the shift by three leaves in a
    // 16-bit selector.
    ASSERT_LT(flat, 1u << 29);
    // The selector goes in the high half and the offset in the low: flat 0x00012345 becomes
    // 0x000F2345. Adding 4 moves only the offset, so far + 4 points at "text".
    const uint32_t far = (flat >> 16 << 3 | 7) << 16 | (flat & 0xFFFF);
    EXPECT_EQ(VIXENABLED16(1), 1);
    EXPECT_EQ(VIXTRACE16(kVixMessage, 1, far, far + 4, 0), 1);
    EXPECT_THAT(records(), ElementsAre("far text (text)"));
}

}  // namespace
