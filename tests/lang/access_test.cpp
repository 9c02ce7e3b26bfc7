// The file access lists, as code from a class loader meets them.
#include <filesystem>

#include "fixtures.h"

namespace test {
namespace {

// Differs from the message for a file that is merely absent, which is the path itself, so a step
// can tell a refusal from a failed open.
const std::string kRefused = "IOException: permission error";

// Prints only the first byte. Each file of the fixture holds one letter, so the output also tells
// which file was reached.
Step reads(const std::string& path, const std::string& expected) {
    return {openInput(path) + "call InputStream.read println char", expected};
}

Step writes(const std::string& path, const std::string& expected) {
    return {openOutput(path) + "push 'W' call OutputStream.write", expected};
}

// The list's name is spliced into the method names: "Read" gives File.setReadACL and then
// File.getReadACL. The value is code that pushes the argument, not the text itself.
Step sets(const std::string& list, const std::string& value, const std::string& expected) {
    return {value + " call File.set" + list + "ACL call File.get" + list + "ACL println String", expected};
}

// The loader's own directory is in the read list, since it reads there on behalf of loaded code.
class AccessLists : public testing::Test {
  protected:
    // P marks what the tests list as pub, and S what must stay out of reach. Two of the S files
    // are near misses: public/a begins with the letters of pub, and TMP/a differs from tmp/a only
    // in case, so a comparison by bare prefix or without regard to case would let them through.
    AccessLists() {
        dir.write("pub/a", "P");
        dir.write("public/a", "S");
        dir.write("secret/a", "S");
        dir.write("home/public_html/a", "H");
        dir.write("tmp/a", "T");
        dir.write("TMP/a", "S");
    }

    void expect(const std::string& readList, std::vector<Step> steps, const std::string& trusted = "") {
        // This step goes first, so the lists are already set when the caller's steps run. For the
        // argument "pub" the read list becomes "pub;loaded", while null gives the write list its
        // default.
        steps.insert(steps.begin(),
                     {pushText(readList + ";loaded") + "call File.setReadACL push null call File.setWriteACL", ""});
        expectLoadedSteps(steps, {.classes = R"(class Lenient implements AccessErrorHandler {
                                      <init>() { load this call Object.<init> }
                                      public int readException(String path) { push 1 ireturn }
                                      public int writeException(String path) { push 1 ireturn } })",
                                  .trusted = trusted,
                                  .vm = {.environment = {"HOME=" + dir / "home", "TMP=" + dir / "tmp", "LUMEN_HOME"},
                                         .directory = dir.path()}});
    }

    // The target is stored as given, and a relative one counts from the directory that holds the
    // link: "../secret" in pub/out leads to secret beside pub.
    void link(const std::string& name, const std::string& target) {
        std::filesystem::create_symlink(target, dir / name);
    }

    const ScratchDir dir;
};

TEST_F(AccessLists, ConfineReadingHoweverThePathIsSpelled) {
    link("pub/out", "../secret");
    link("pub/file", dir / "secret/a");
    // A link to itself has no end to resolve to; the read must be refused and not go round
    // forever.
    link("pub/loop", "loop");
    // To the host a backslash is an ordinary character in a link's target, so this is not the same
    // as ../secret/a. The read is refused all the same.
    link("pub/slanted", "..\\secret\\a");
    link("alias", "pub");
    // The leading + keeps the standard entries, which is why home/public_html/a can be read, and
    // the empty entry between the semicolons must not match everything. The character U+012E has
    // the low byte 0x2E, a dot, so a path narrowed to bytes after the check would turn into
    // pub/../secret/a. Queries on a refused path answer as if nothing were there, so loaded code
    // cannot learn that secret/a exists.
    expect("+;;pub", {
                         reads("pub/a", "P"),
                         reads("C:" + dir / "secret\\..\\pub\\.\\a", "P"),
                         reads("/C:" + dir / "pub/a", "P"),
                         reads("alias/a", "P"),
                         reads("home/public_html/a", "H"),
                         reads("tmp/a", "T"),
                         reads("pub/missing", "IOException: pub/missing"),
                         reads("secret/a", kRefused),
                         reads("Main.class", kRefused),
                         reads("public/a", kRefused),
                         reads("pub/../secret/a", kRefused),
                         reads("/C:" + dir / "secret/a", kRefused),
                         reads("pub/out/a", kRefused),
                         reads("pub/out/../public/a", kRefused),
                         reads("pub/missing/../out/a", kRefused),
                         reads("pub/file", kRefused),
                         reads("pub/loop", kRefused),
                         reads("pub/slanted", kRefused),
                         reads("TMP/a", kRefused),
                         {R"(new FileInputStream push "pub/\u012E\u012E/secret/a" call FileInputStream.<init>(String))",
                          kRefused},
                         {openRandom("secret/a", false) + "pop", kRefused},
                         {newFile("pub") + "call File.isDirectory println boolean" + newFile("secret") +
                              "call File.isDirectory println boolean",
                          "true|false"},
                         {newFile("secret/a") + "dup call File.exists println int dup call File.canRead println int "
                                                "dup call File.isFile println int call File.lastModified println int",
                          "0|0|0|0"},
                         {newFile("secret") + "call File.list println Object", "null"},
                     });
}

TEST_F(AccessLists, ConfineWriting) {
    // The target does not exist yet, and opening the link for writing would create it. The check
    // must therefore follow a link even when it leads to nothing.
    link("tmp/dangling", "../secret/new");
    // The write list is the default one, which covers tmp here: pub/a may be read but not written,
    // and tmp2 shares only its first letters. A rename needs both names in the list, so moving
    // secret/a in and moving tmp/a out both fail, and only tmp/a to tmp/b succeeds.
    expect("pub",
           {
               writes("tmp/new", ""),
               writes("pub/a", kRefused),
               writes("tmp/../secret/a", kRefused),
               writes("tmp/dangling", kRefused),
               writes("TMP/a", kRefused),
               writes("tmp2", kRefused),
               {openRandom("pub/a", true) + "pop", kRefused},
               {newFile("pub/a") + "call File.canWrite println boolean" + newFile("pub/d") +
                    "call File.mkdir println boolean",
                "false|false"},
               {newFile("secret/a") + newFile("tmp/b") + "call File.renameTo println boolean", "false"},
               {newFile("tmp/a") + newFile("pub/b") + "call File.renameTo println boolean", "false"},
               {newFile("tmp/a") + newFile("tmp/b") + "call File.renameTo println boolean", "true"},
               {R"(push "tmp/x" call Probe.mayWrite println boolean push "pub/x" call Probe.mayWrite println boolean)",
                "true|false"},
           },
           kProbe);
    // In order: the new file was written, and the three refused ones still hold their first
    // letter.
    EXPECT_EQ(dir.read("tmp/new") + dir.read("pub/a") + dir.read("secret/a") + dir.read("TMP/a"), "WPSS");
    EXPECT_FALSE(fileExists(dir / "secret/new"));
}

// Else one thread could turn the checked path tmp/to/inner/out/a into secret/a before another opens it.
TEST_F(AccessLists, KeepSymbolicLinksWhereTheyAre) {
    dir.write("tmp/plain/inner/a", "");
    dir.write("tmp/linked/inner/a", "");
    // The target is absolute, so the link would still lead to secret after its directory had
    // moved.
    link("tmp/linked/inner/out", dir / "secret");
    auto renames = [](const std::string& from, const std::string& expected) {
        return Step{newFile(from) + newFile("tmp/to") + "call File.renameTo println boolean", expected};
    };
    // The rename that succeeds comes last: once tmp/plain has taken the name tmp/to, the others
    // could fail for that reason alone.
    expect("pub",
           {renames("tmp/linked", "false"), renames("tmp/linked/inner/out", "false"), renames("tmp/plain", "true")});
}

TEST_F(AccessLists, CannotBeWidenedByLoadedCode) {
    // The lists were set by the first step, so each further set is refused. The exec list was not,
    // so its first set passes and only the second is refused. Lenient would allow everything, but
    // it is a loaded class and is not accepted as handler, so secret/a stays closed.
    expect("pub",
           {
               {R"(push "/" call File.setReadACL)", kRefused},
               {R"(push "+;/" call File.setWriteACL)", kRefused},
               {"push null call File.setExecACL println \"first\" push null call File.setExecACL", "first|" + kRefused},
               {"create Lenient call File.setAccessErrorHandler", kRefused},
               {"call File.getReadACL println String", "pub;loaded"},
               reads("secret/a", kRefused),
           });
}

TEST_F(AccessLists, LeaveOtherPathsToTheHandler) {
    auto answering = [](int answer, Step step) {
        return Step{"push " + std::to_string(answer) + " put Handler.answer" + step.code, step.expected};
    };
    // The answers mean: 2 refuses, 1 allows this once, 0 allows and adds the path to the list, and
    // a negative one stands for a handler that throws. After the 0, secret/a is read without a
    // question even though the answer is 2 again, while secret/ab still asks, since an added file
    // matches only its whole name. Writing secret/a asks too, as the two lists are separate. The
    // collections in the first step check that the handler stays alive with no reference from the
    // program.
    expect("pub",
           {
               {"create Handler call File.setAccessErrorHandler for i 0 3 { call System.gc push 1000 anewarray Object "
                "pop }",
                ""},
               answering(2, reads("secret/a", "read secret/a|" + kRefused)),
               answering(1, reads("secret/a", "read secret/a|S")),
               answering(-1, reads("secret/a", "read secret/a|ArithmeticException: undecided")),
               answering(0, reads("secret/a", "read secret/a|added secret/a to list|S")),
               answering(2, reads("pub/../secret/a", "S")),
               answering(2, reads("secret/ab", "read secret/ab|" + kRefused)),
               answering(-1, writes("secret/a", "write secret/a|ArithmeticException: undecided")),
               answering(0, writes("made", "write made|added made to list")),
               answering(2, writes("made", "")),
               {"create Handler call File.setAccessErrorHandler", kRefused},
           },
           R"(public class Handler implements AccessErrorHandler {
                public static int answer
                public int readException(String path) { print "read " load path call decide ireturn }
                public int writeException(String path) { print "write " load path call decide ireturn }
                static int decide(String path) {
                    load path println String  get answer iflt undecided  get answer ireturn
                undecided:
                    throw ArithmeticException "undecided"
                } })");
    EXPECT_EQ(dir.read("secret/a"), "S");
}

TEST_F(AccessLists, ConfineTheProfile) {
    expect("pub", {
                      {"push 1 call System.profile", kRefused},
                      {"push 0 call System.profile", kRefused},
                      {"call System.dumpProfile", kRefused},
                      {"push null call System.dumpMon", kRefused},
                  });
    EXPECT_FALSE(fileExists(dir / "java.prof"));

    // Permissive allows each write once and adds nothing to the list, so turning the profile on
    // and dumping it each ask about java.prof.
    expect("pub",
           {{"create Permissive call File.setAccessErrorHandler push 1 call System.profile call System.dumpProfile",
             "write java.prof|write java.prof"}},
           R"(public class Permissive implements AccessErrorHandler {
                public <init>() { load this call Object.<init> }
                public int readException(String path) { push 2 ireturn }
                public int writeException(String path) { print "write " load path println String push 1 ireturn } })");
    EXPECT_THAT(dir.read("java.prof"), testing::StartsWith("# count callee caller time\n"));
}

TEST_F(AccessLists, DoNotBindUntilTheyAreSetNorBindTrustedCode) {
    const VmOptions here{.directory = dir.path()};
    expectLoadedSteps({reads("secret/a", "S"), writes("secret/b", "")}, {.vm = here});
    // These steps are trusted code, so secret/a stays readable although the list they have just
    // set names only pub.
    expectSteps({sets("Read", R"(push "pub")", "pub"), reads("secret/a", "S")}, {.vm = here});
}

TEST(AccessListText, FollowsTheValueAndTheEnvironment) {
    const std::string standard = "C:\\L\\;~\\public_html\\";
    // Trusted code may set a list again and again, so every step starts from a new value. The text
    // "+;D:\data" extends the standard list, but in "+D:\data" the part after the + is dropped, as
    // no semicolon parts them. Before the first set both lists read back as empty.
    expectSteps(
        {
            {"call File.getReadACL call String.length println int call File.getWriteACL call String.length println int",
             "0|0"},
            sets("Read", "push null", standard),
            sets("Read", pushText("+;D:\\data"), standard + ";D:\\data"),
            sets("Read", pushText("+D:\\data"), standard),
            sets("Read", pushText("a;b"), "a;b"),
            sets("Read", pushText("*"), "*"),
            sets("Write", "push null", "\\tmp\\"),
            sets("Write", pushText("D:\\x"), "C:\\T"),
            sets("Write", pushText("+D:\\x"), "\\tmp\\;+D:\\x"),
        },
        {.vm = {.environment = {"LUMEN_HOME=C:\\L", "TMP=C:\\T"}}});
}

}  // namespace
}  // namespace test
