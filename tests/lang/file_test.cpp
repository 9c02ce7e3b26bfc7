// The natives of File and of the file streams, for trusted code; and the word-count example.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "fixtures.h"

namespace test {
namespace {

using namespace std::string_literals;

Step query(const std::string& path, const std::string& method, bool answer) {
    return {newFile(path) + "call File." + method + " println boolean", answer ? "true" : "false"};
}

TEST(File, AnswersQueries) {
    const ScratchDir dir;
    dir.write("d/a.txt", "");
    dir.write("d/sub/b.txt", "");
    chmod(dir.write("locked", "").c_str(), 0444);
    // The access time is set to 1, so that an answer taken from the wrong field would show.
    const utimbuf times{1, 820454400};
    utime((dir / "locked").c_str(), &times);
    // The steps share one directory and build on each other: made can be created only once, and
    // d/a.txt can be moved only once, since it is gone afterwards. The suffix s keeps the zero
    // byte in the name; cut there, it would be locked, which exists, so the expected answer is
    // false.
    expectSteps(
        {
            {"call File.getSeparator println String call File.getPathSeparator println String", "\\|;"},
            query("d\\a.txt", "exists", true),
            query("missing", "exists", false),
            query("locked\0x"s, "exists", false),
            query("locked", "canRead", true),
            query("missing", "canRead", false),
            query("d/a.txt", "canWrite", true),
            query("locked", "canWrite", false),
            query("locked", "isFile", true),
            query("d", "isFile", false),
            query("d", "isDirectory", true),
            query("locked", "isDirectory", false),
            {newFile("locked") + "call File.lastModified println int" + newFile("missing") +
                 "call File.lastModified println int",
             "820454400|0"},
            {newFile("d") + "call File.list dup call printAll call Object.getClass println Object",
             "a.txt|[Ljava.lang.String;"},
            {newFile("missing") + "call File.list println Object", "opendir: invalid path (missing)|null"},
            query("made", "mkdir", true),
            query("made", "mkdir", false),
            {newFile("d/a.txt") + newFile("made/b") + "call File.renameTo println boolean", "true"},
            {newFile("d/a.txt") + newFile("made/c") + "call File.renameTo println boolean", "false"},
            {newFile("locked") + "new File call File.renameTo println boolean", "false"},
            {newFile("locked") + "push null call File.renameTo pop", "NullPointerException"},
            {"new File call File.exists pop", "NullPointerException"},
        },
        {.members = kPrintAll, .vm = {.directory = dir.path()}});
    EXPECT_TRUE(fileExists(dir / "made/b"));
}

TEST(File, ListClosesItsSearch) {
    const ScratchDir dir;
    // With at most 64 descriptors, 200 listings succeed only if each one closes its directory.
    Command command = vmCommand(
        mainClass("for i 0 200 {" + newFile(".") + "call File.list push 0 aaload ifne some println \"none\" some: }"),
        {.directory = dir.path()});
    // The argument after the script becomes $0, so "$@" is exactly the VM's own command line. The
    // limit set in the shell carries over through exec.
    command.arguments.insert(command.arguments.begin(), {"sh", "-c", "ulimit -n 64; exec \"$@\"", "sh"});
    EXPECT_EQ(outputOf(run(command)), "");
}

TEST(FileInputStream, ReadsSkipsAndCloses) {
    const ScratchDir dir;
    // The first byte must come back as 255 and not as -1, which means the end of input. The
    // literal is split because the letters b to f would otherwise count as further digits of the
    // hex escape.
    dir.write("data",
              "\xFF"
              "bcdefgh");
    auto readBytes = [](int off, int len) {
        return "get in get buffer push " + std::to_string(off) + " push " + std::to_string(len) +
               " call InputStream.readBytes println int ";
    };
    // The steps share the stream and a buffer of 12 bytes, so their order matters. Asking for 5
    // bytes at offset 10 yields 2, b and c, as only that much room is left; offset 12 is still
    // valid and gives 0, but 13 is not. Skipping d and e leaves 3 bytes, which the failed skip by
    // -99 must not change. The read at offset 1 with the largest int must return those 3, though
    // the sum of offset and length does not fit in an int.
    expectSteps(
        {
            {openInput("/C:" + dir / "data") +
                 "put in  push 12 newarray byte put buffer  get in call InputStream.read println int",
             "255"},
            {readBytes(10, 5) + "get buffer push 11 baload println char", "2|c"},
            {readBytes(12, 5) + readBytes(0, -1) + readBytes(13, 0), "0|0|ArrayIndexOutOfBoundsException"},
            {readBytes(-1, 1), "ArrayIndexOutOfBoundsException"},
            {"get in push null push 0 push 1 call InputStream.readBytes pop", "NullPointerException"},
            {"get in push 4 anewarray Object push 0 push 4 call InputStream.readBytes pop",
             "IncompatibleTypeException"},
            {"get in push 2 call FileInputStream.skip println int get in call FileInputStream.available println int",
             "2|3"},
            {"get in push -99 call FileInputStream.skip pop", "IOException"},
            {readBytes(1, INT32_MAX) + readBytes(0, 1) + "get in call InputStream.read println int", "3|-1|-1"},
            {"get in call InputStream.close get in call InputStream.close get in call InputStream.read pop",
             "IOException: read error"},
            {readBytes(0, 1), "IOException: read error"},
            {"get System.in call FileInputStream.available pop", "IOException"},
            {openInput("missing") + "pop", "IOException: missing"},
            {"new FileInputStream push null call FileInputStream.<init>(String)", "NullPointerException"},
            {"new FileInputStream push -1 call FileInputStream.<init>(int)", "IOException: invalid file descriptor"},
            // A number that no table of descriptors could hold is only one more that is not open.
            {"new FileInputStream dup push 0x7FFFFFFF call FileInputStream.<init>(int) call InputStream.read pop",
             "IOException: read error"},
        },
        {.members = "static FileInputStream in  static byte[] buffer", .vm = {.directory = dir.path()}});
}

TEST(FileOutputStream, WritesOrSaysWhyNot) {
    const ScratchDir dir;
    dir.write("out", "older and longer");
    // Cut to the longest path, the second name would be the first.
    const std::string longest = std::string(200, 'd') + "/" + std::string(57, 'f');
    dir.write(longest, "kept");
    dir.write("short", "kept");
    auto writeBytes = [](int off, int len) {
        // The text is four bytes: a, a line feed, b and c. Offset 1 with length 2 is thus the line
        // feed and b, offset 4 with length 0 is just valid, and offset 1 with length 4 runs one
        // past the end.
        return R"(get out push "a\nbc" call String.toByteArray push )" + std::to_string(off) + " push " +
               std::to_string(len) + " call OutputStream.writeBytes ";
    };
    expectSteps(
        {
            {openOutput("out") + "put out  get out push 0x178 call OutputStream.write " + writeBytes(1, 2) +
                 writeBytes(4, 0),
             ""},
            {writeBytes(1, 4), "ArrayIndexOutOfBoundsException"},
            {writeBytes(1, INT32_MAX), "ArrayIndexOutOfBoundsException"},
            {"get out push null push 0 push 0 call OutputStream.writeBytes", "NullPointerException"},
            {"get out call OutputStream.close get out push 1 call OutputStream.write", "IOException: write error"},
            {openOutput("/dev/full") + "put out " + writeBytes(0, 4), "IOException: write error"},
            {openOutput("no/such") + "pop", "IOException: no/such"},
            {openOutput("short\0x"s) + "pop", "IOException: short"},
            {openOutput(longest + "x") + "pop", "IOException: " + longest},
            {openInput(longest) + "call InputStream.read println char", "k"},
        },
        {.members = "static FileOutputStream out", .vm = {.directory = dir.path()}});
    // Only the low byte of 0x178 is written, 0x78 or x, followed by the two bytes from offset 1.
    // The older, longer content is gone, so opening has emptied the file.
    EXPECT_EQ(dir.read("out"), "x\nb");
    // The name with a zero byte was refused; cut at the zero it would have emptied this file.
    EXPECT_EQ(dir.read("short"), "kept");
}

TEST(FileOutputStream, SurvivesAClosedPipe) {
    const ScratchDir dir;
    // Prints until a write fails. The exception is reported on standard error, since standard
    // output is what broke.
    Command command = vmCommand(mainClass(R"(try { again: println "more" goto again }
        catch IOException { get System.err swap call PrintStream.println(Object) })"),
                                {.directory = dir.path()});
    // The signal for a broken pipe gets its default action, which would kill the process, so the
    // VM itself has to see to it that the write fails instead. The reader, true, exits without
    // reading anything.
    command.arguments.insert(command.arguments.begin(), {"sh", "-c", "env --default-signal=PIPE \"$@\" | true", "sh"});
    EXPECT_EQ(run(command).err, "java.lang.IOException: write error\r\n");
}

TEST(FileOutputStream, IsNoConsoleAfterStandardOutputWasClosed) {
    const ScratchDir dir;
    // Closing standard output may free descriptor 1, and the system gives a new file the lowest
    // free number. The data file must even then get a plain line feed, not the line end of a
    // console.
    runMain("get System.out call OutputStream.close" + openOutput("data") + R"(push '\n' call OutputStream.write)",
            {.directory = dir.path()});
    EXPECT_EQ(dir.read("data"), "\n");
}

// A thread writes more than a pipe holds, and waits inside the system for its reader, while another closes the stream
// and opens a file: that file must not take the number that the write still uses.
TEST(FileOutputStream, KeepsItsNumberWhileAWriteIsUnderWay) {
    constexpr size_t kWritten = 200000;  // as Writer writes
    const ScratchDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer, which starts only below. O_CLOEXEC
    // keeps the child from holding a reading end of its own.
    const int reader = open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The main thread notes the stream's number, starts the writer and then waits for a byte on
    // standard input, so the test decides when the stream is closed. The number of the file opened
    // next is compared with the noted one.
    Child child(vmCommand(mainClass(R"(
        new FileOutputStream dup push "pipe" call FileOutputStream.<init>(String) dup put out
        get FileOutputStream.fd put number
        create Writer call Thread.start
        get System.in call InputStream.read pop
        get out call OutputStream.close
        new FileOutputStream dup push "other" call FileOutputStream.<init>(String) get FileOutputStream.fd
        get number if_icmpeq reused  println "kept" return
    reused:
        println "reused")",
                                    "static FileOutputStream out  static int number") +
                              R"(class Writer extends Thread {
                                     public void run() {
                                         get Main.out push 200000 newarray byte push 0 push 200000
                                         call OutputStream.writeBytes
                                     }
                                 })",
                          {.directory = dir.path()}));
    pollfd written{reader, POLLIN};
    ASSERT_EQ(poll(&written, 1, int(kTimeout.count())), 1);  // the write has begun, and cannot end until we read
    // Lets the main thread go on to close the stream while the other is still inside its write.
    child.write("\n");
    EXPECT_EQ(child.readLine().value_or(""), "kept");
    size_t received = 0;
    // Emptying the pipe lets the blocked write continue. Each wait is bounded, so a write that
    // never ends fails the count below instead of hanging the test.
    for (char buffer[65536]; poll(&written, 1, int(kTimeout.count())) == 1;) {
        const ssize_t count = read(reader, buffer, sizeof buffer);
        if (count <= 0) break;  // the write has ended, and its descriptor was closed after it
        received += count;
    }
    // The close came in the middle of the write, and still not a byte may be missing.
    EXPECT_EQ(received, kWritten);
    EXPECT_EQ(child.wait().status, 0);
    close(reader);
}

TEST(RandomAccessFile, SeeksReadsAndWrites) {
    const ScratchDir dir;
    dir.write("data", "abcdef");
    // 5 GiB, or 5368709120 bytes, do not fit in an int. RandomAccessFile.length throws for it,
    // while FileInputStream.available stops at 2147483647.
    std::filesystem::resize_file(dir.write("huge", ""), 5LL << 30);
    auto on = [](const std::string& arguments, const std::string& method) {
        return " get file " + arguments + " call RandomAccessFile." + method + " ";
    };
    const std::string intoBuffer = "push 9 newarray byte push 0 push 9";
    // The first steps share one file. X at position 2 makes abXdef, the read then gives d, and the
    // pointer stands at 4 of 6. The next 9 bytes asked for yield 2, then 0 at the end, where a
    // FileInputStream gives -1; the read of a single byte does give -1. Opening for reading only
    // never creates a file, but opening for writing does, with length 0.
    expectSteps(
        {
            {openRandom("data", true) + "put file" + on("push 2", "seek") + on("push 'X'", "write") + on("", "read") +
                 "println char",
             "d"},
            {on("", "length") + "println int" + on("", "getFilePointer") + "println int", "6|4"},
            {on(intoBuffer, "readBytes") + "println int" + on(intoBuffer, "readBytes") + "println int" +
                 on("", "read") + "println int",
             "2|0|-1"},
            {on(R"(push "ghi" call String.toByteArray push 1 push 2)", "writeBytes") + on("push -1", "seek"),
             "IOException"},
            {on("", "close") + on("", "length") + "pop", "IOException"},
            {on("", "getFilePointer") + "pop", "IOException"},
            {openRandom("data", false) + "put file" + on("push 1", "write"), "IOException: write error"},
            {openRandom("new", false) + "pop", "IOException: new"},
            {openRandom("new", true) + "call RandomAccessFile.length println int", "0"},
            {openRandom("huge", false) + "call RandomAccessFile.length pop", "IOException"},
            {openInput("huge") + "call FileInputStream.available println int", "2147483647"},
        },
        {.members = "static RandomAccessFile file", .vm = {.directory = dir.path()}});
    // The last write put h and i, the two bytes from offset 1 of ghi, at the end of the file.
    EXPECT_EQ(dir.read("data"), "abXdefhi");
}

TEST(WordCount, CountsFilesAndStandardInput) {
    const ScratchDir dir;
    // 8 bytes up to the first line feed and 9 after it make 17, with 2 lines and 3 words; runs of
    // blanks count as one gap.
    dir.write("a", "one two\n\tthree  \n");
    // The first word takes up bytes 8190 to 8198 and so crosses 8192. A word split between two
    // reads must count once, which keeps the file at 3 words. It has no line feed, hence 0 lines,
    // and 8190 + 20 = 8210 bytes.
    dir.write("b", std::string(8190, ' ') + "straddles the buffer");
    auto count = [&](const Strings& files) {
        Command command{{programPath("vmrun"), "WordCount"}, {"CLASSPATH=" + examplesDir()}, "x y\n", dir.path()};
        command.arguments.insert(command.arguments.end(), files.begin(), files.end());
        return outputOf(run(command));
    };
    // With no file named, standard input is counted, and a dash takes the place of the name.
    EXPECT_EQ(count({}), "1\t2\t4\t-\n");
    EXPECT_EQ(count({"a"}), "2\t3\t17\ta\n");
    // The file that cannot be read is reported and makes the status 1, but the others are still
    // counted, and the total of 17 + 8210 = 8227 bytes leaves it out.
    EXPECT_EQ(count({"a", "gone", "b"}),
              "2\t3\t17\ta\n0\t3\t8210\tb\n2\t6\t8227\ttotal\n[status 1]\n[err]\nWordCount: cannot read gone\n");
}

}  // namespace
}  // namespace test
