// Files, the console and directories as the natives see them, and the POSIX calls.
#include "io_md.h"

#include <gtest/gtest.h>

#include <set>

#include "dirent_md.h"
#include "posix.h"
#include "support/files.h"

namespace {

// Runs the file, console, directory and time calls of the natives and checks their results, and
// their output where they print. This helper captures what an action writes to standard output, so
// the console tests can compare exact bytes and the directory tests can compare messages. Tests
// that need real files make them in a scratch directory.
std::string printedBy(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// The count returned must be that of the caller's bytes, without the carriage returns that the
// console adds.
void writeAll(int fd, std::string_view text) { EXPECT_EQ(sysWrite(fd, text.data(), int(text.size())), text.size()); }

TEST(Console, LineFeedsGetTheirCarriageReturns) {
    EXPECT_EQ(printedBy([] { writeAll(1, "\na\nb\r\n\n"); }), "\r\na\r\nb\r\n\r\n");
    // Only a carriage return in the same write spares a line feed its own, so a pair split over
    // two writes gets a second one.
    EXPECT_EQ(printedBy([] { writeAll(1, "a\r"), writeAll(1, "\nb"); }), "a\r\r\nb");
    // The text from printf is still in the stdio buffer and has to be flushed before the direct
    // write, or "second" would come first.
    EXPECT_EQ(printedBy([] { std::printf("first "), writeAll(1, "second"); }), "first second");

    std::string text, expected;
    for (int i = 0; i < 20'000; ++i) text += "x\r\n\ny", expected += "x\r\n\r\ny";
    // 100,000 bytes grow to 120,000. Comparing inside EXPECT_TRUE keeps a failure from printing
    // both texts.
    EXPECT_TRUE(printedBy([&] { writeAll(1, text); }) == expected);
}

TEST(SysFiles, AreBinaryAndMayNameTheirDriveAfterASlash) {
    test::ScratchDir scratch;
    const int fd = sysOpen(("/C:" + scratch / "f").c_str(), O_WRONLY | O_CREAT, 0644);
    writeAll(fd, "a\nb");
    EXPECT_EQ(sysClose(fd), 0);
    EXPECT_EQ(scratch.read("f"), "a\nb");
}

TEST(SysFiles, APathThatIsTooLongNamesNothing) {
    test::ScratchDir scratch;
    scratch.write("f", "");
    // The host takes a run of slashes as one, so the padding makes the path 259 characters long
    // and it still names f. One more character is too many.
    const std::string longest = scratch.path() + std::string(258 - scratch.path().size(), '/') + "f";
    const std::string tooLong = longest + "x";
    struct stat status;
    EXPECT_EQ(sysStat(longest.c_str(), &status), 0);
    EXPECT_EQ(sysStat(tooLong.c_str(), &status), -1);
    EXPECT_EQ(sysAccess(tooLong.c_str(), 0), -1);
    EXPECT_EQ(sysMkdir(tooLong.c_str(), 0), -1);
    EXPECT_EQ(sysRename(longest.c_str(), tooLong.c_str()), -1);
    EXPECT_EQ(sysOpen(tooLong.c_str(), O_RDWR | O_CREAT, 0644), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(Directories, ListOrdinaryFilesWhateverOtherSearchesDo) {
    test::ScratchDir scratch;
    for (const char* name : {"f", "g", "d/inner"}) scratch.write(name, "");
    md::DIR* search = md::opendir(scratch.path().c_str());
    // Opening and closing another search of the same directory must not disturb the one in
    // progress.
    md::closedir(md::opendir(scratch.path().c_str()));
    std::set<std::string> names;
    while (md::dirent* entry = md::readdir(search)) names.insert(entry->d_name);
    md::closedir(search);
    // The subdirectory d is not listed, since only ordinary files are.
    EXPECT_EQ(names, (std::set<std::string>{"f", "g"}));
}

TEST(Directories, MisuseIsReported) {
    EXPECT_EQ(printedBy([] {
                  EXPECT_FALSE(md::opendir("/no/such"));
                  EXPECT_FALSE(md::opendir("/dev/null"));
                  EXPECT_FALSE(md::readdir(nullptr));
                  md::closedir(nullptr);
              }),
              "opendir: invalid path (/no/such)\nopendir: file (/dev/null) is not a directory\n"
              "unable to readdir without doing an opendir\nmust use opendir before trying to closedir\n");
}

TEST(Posix, ATimeThatCannotBeConvertedLeavesTheResult) {
    const std::time_t leapDay = 951'782'400, tooLate = INT64_MAX;
    std::tm result{};
    md::gmtime_r(&leapDay, &result);
    EXPECT_EQ(md::gmtime_r(&tooLate, &result), &result);
    // The first call stored 29 February 2000, with years counted from 1900 and months from 0. The
    // year of INT64_MAX seconds does not fit in a tm, so the second call returns the pointer and
    // leaves those fields alone.
    EXPECT_EQ(std::tuple(result.tm_year, result.tm_mon, result.tm_mday), std::tuple(100, 1, 29));
}

}  // namespace
