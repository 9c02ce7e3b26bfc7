// The natives of System and Linker.
#include <algorithm>
#include <filesystem>

#include "fixtures.h"

namespace test {
namespace {

TEST(ArrayCopy, MovesOverlappingElementsOfEachType) {
    struct Type {
        std::string name, prefix, fromInt, toInt;
    };
    std::vector<Step> steps;
    for (const auto& [name, prefix, fromInt, toInt] : std::vector<Type>{{"boolean", "b"},
                                                                        {"byte", "b"},
                                                                        {"short", "s"},
                                                                        {"char", "c"},
                                                                        {"int", "i"},
                                                                        {"long", "l", "i2l", "l2i"},
                                                                        {"float", "f", "i2f", "f2i"},
                                                                        {"double", "d", "i2d", "d2i"}}) {
        steps.push_back({"push 6 newarray " + name + " astore a  for i 0 6 { load a load i dup " + fromInt + " " +
                             prefix + "astore }" + " load a push 1 load a push 2 push 3 call System." + name +
                             "_arraycopy" + " for i 0 6 { load a load i " + prefix + "aload " + toInt +
                             " println int }",
                         "0|1|1|2|3|5"});
    }
    expectSteps(steps);
}

TEST(ArrayCopy, ChecksRangesAndTypes) {
    auto copy = [](const std::string& type, const std::string& source, int from, const std::string& target, int to,
                   int length) {
        return source + " push " + std::to_string(from) + " " + target + " push " + std::to_string(to) + " push " +
               std::to_string(length) + " call System." + type + "_arraycopy";
    };
    const std::string ints = "push 3 newarray int", strings = "push 3 anewarray String";
    const std::string outside = "ArrayIndexOutOfBoundsException", incompatible = "IncompatibleTypeException";
    expectSteps(
        {
            {copy("int", ints, 3, ints, 3, 0), ""},
            {copy("int", ints, 4, ints, 0, 0), outside},
            {copy("int", ints, 0, ints, 1, 3), outside},
            {copy("int", ints, -1, ints, 0, 1), outside},
            {copy("int", ints, 0, ints, 0, -1), outside},
            {copy("int", ints, INT32_MAX, ints, 0, 1), outside},
            {copy("object", strings, 0, strings, INT32_MAX, 1), outside},
            {copy("int", "push null", 0, ints, 0, 0), "NullPointerException"},
            {copy("object", strings, 0, "push null", 0, 0), "NullPointerException"},
            {copy("int", ints, 0, "push 3 newarray float", 0, 3), ""},
            {copy("long", ints, 0, ints, 0, 3), incompatible},
            {copy("int", ints, 0, strings, 0, 3), incompatible},
            {copy("object", ints, 0, strings, 0, 3), incompatible},
            {copy("byte", "create Object", 0, ints, 0, 1), incompatible},
            {copy("object", strings, 0, "call Probe.classlessArray", 0, 1),
             incompatible + ": array has no element class"},
            {"call mixed astore a " + copy("object", "load a", 0, "load a", 1, 2) + " load a call printAll",
             "text|text|null"},
            {"call mixed astore a " + copy("object", "load a", 1, "load a", 0, 2) + " load a call printAll",
             "null|[]|[]"},
            {strings + R"( dup astore a push 1 push "old" aastore try { )" +
                 copy("object", "call mixed", 0, "load a", 0, 3) +
                 " } catch IncompatibleTypeException { pop load a call printAll }",
             "text|null|null"},
        },
        {.members = kPrintAll + R"(
            static Object[] mixed() { push 3 anewarray Object dup push 0 push "text" aastore dup push 2 create Object aastore areturn })",
         .classes = kProbe});
}

TEST(System, AnswersAboutItsEnvironment) {
    const ScratchDir dir;
    std::string kodaDir = "C:" + std::filesystem::canonical(dir.path()).string();
    std::ranges::replace(kodaDir, '/', '\\');
    const std::string longName(255, 'V');
    auto variable = [](const std::string& name) { return pushText(name) + "call System.getenv println Object"; };
    expectSteps(
        {
            {"call System.getOSName println String call System.getCWD println String", "Koda|" + kodaDir},
            {variable("PAS") + variable("NOT_SET") + variable(longName), "three|null|long"},
            {variable(longName + "X") + variable(std::string("PAS\0X", 5)), "null|null"},
            {variable("ByPass"), "IllegalAccessException: permission error"},
            {"push null call System.getenv pop", "NullPointerException"},
        },
        {.vm = {.environment = {"PAS=three", "NOT_SET", "ByPass=secret", longName + "=long"},
                .directory = dir.path()}});
}

TEST(System, ReportsTimeAndReclaimsMemory) {
    expectSteps(
        {
            {"call System.nowMillis push 30 call Thread.sleep call System.nowMillis swap isub push 25 call atLeast",
             "true"},
            {"call System.totalMemory call System.freeMemory call atLeast  call System.totalMemory push 1000000 call "
             "atLeast",
             "true|true"},
            {R"(push 100 anewarray Object astore held  for i 0 100 { load held load i push 1000 newarray byte aastore }
                for i 0 100 { load held load i push null aastore }  call System.freeMemory call System.gc call System.freeMemory
                swap isub push 90000 call atLeast)",
             "true"},
            {R"(for i 0 100 { create Mortal pop }  call System.gc call System.runFinalization
                again: call Thread.yield call Mortal.count push 90 if_icmplt again)",
             ""},
        },
        {.members = "static void atLeast(int a, int b) { load a i2l load b i2l lcmp push -1 ixor push 31 iushr println "
                    "boolean }",
         .classes = R"(class Mortal {
             static int dead
             static synchronized int count() { get dead ireturn }
             static synchronized void died() { get dead push 1 iadd put dead }
             void finalize() { call died } })",
         .vm = {.options = {"-noasyncgc"}}});
}

TEST(System, ExitsWhileAnotherThreadRuns) {
    const Result result = runProgram(
        mainClass(R"(create Spinner call Thread.start println "bye" push 42 call System.exit println "no")") +
        "class Spinner extends Thread { public void run() { again: create Object pop goto again } }");
    EXPECT_EQ(outputOf(result), "bye\n[status 42]\n");
}

// Loaded code closes standard output, and the trusted program then opens a file through a library, which takes the
// lowest free number: what the virtual machine itself prints for loaded code must not reach that file.
TEST(System, KeepsAClosedStandardStreamOnTheNullDevice) {
    const ScratchDir dir;
    const Result result = runLoaded(R"(
        public class Loaded {
            public <init>() {
                load this call Object.<init>
                get System.out call PrintStream.close
                call Trusted.open
                new Exception dup push "for the file" call Exception.<init>(String) call Exception.printStackTrace
                try { get System.out push 'x' call OutputStream.write }
                catch IOException { get System.err swap call PrintStream.println(Object) }
            }
        })",
                                    kProbe + R"(public class Trusted {
                                                    public static void open() { push "opened" call Probe.openPlainly pop }
                                                })",
                                    {.directory = dir.path()});
    EXPECT_EQ(dir.read("opened"), "");
    EXPECT_EQ(outputOf(result), "[err]\njava.lang.IOException: write error\n");
}

// A standard stream that the parent left closed is taken before the program can open anything.
TEST(System, OpensTheStandardStreamsThatTheParentClosed) {
    const struct {
        std::string redirection, out, err;
    } cases[] = {{"<&-", "out\n-1\n", "err\n"}, {">&-", "", "err\n"}, {"2>&-", "out\n-1\n", ""}};
    for (const auto& closed : cases) {
        const ScratchDir dir;
        Command command = vmCommand(mainClass(R"(push "opened" call Probe.openPlainly pop
            println "out"  get System.err push "err" call PrintStream.println(String)
            get System.in call InputStream.read println int)") +
                                        kProbe,
                                    {.directory = dir.path()});
        command.arguments.insert(command.arguments.begin(), {"sh", "-c", "exec \"$@\" " + closed.redirection, "sh"});
        const Result result = run(command).plain();
        EXPECT_EQ(dir.read("opened"), "") << closed.redirection;
        EXPECT_EQ(result.status, 0) << closed.redirection;
        EXPECT_EQ(result.out, closed.out) << closed.redirection;
        EXPECT_EQ(result.err, closed.err) << closed.redirection;
    }
}

TEST(System, SwitchesTheTraceOnAndOff) {
    const Result result = runMain(R"(push true call System.traceMethodCalls push false call System.traceMethodCalls
        push 1 i2d pop2  push true call System.traceInstructions  push 1 i2f pop  push false call System.traceInstructions  push 1 i2l pop2)");
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.out, testing::HasSubstr("i2f"));
    EXPECT_THAT(result.out, testing::Not(testing::ContainsRegex("i2d|i2l")));
}

TEST(System, Exec0OpensAFile) {
    const ScratchDir dir;
    for (const char* name : {"in", "kept", "emptied"}) dir.write(name, "A");
    auto exec = [](const std::string& name, int mode) {
        return pushText(name) + "push " + std::to_string(mode) + " call System.exec0 ";
    };
    expectSteps(
        {
            {"new FileInputStream dup" + exec("in", 1) +
                 "call FileInputStream.<init>(int) call InputStream.read println int",
             "65"},
            {"new FileOutputStream dup" + exec("out", 0) +
                 "call FileOutputStream.<init>(int) push 'B' call OutputStream.write",
             ""},
            {exec("emptied", -1) + "println int", "0"},
            {exec("missing", 1) + "pop", "FileNotFoundException: missing"},
            {exec(std::string("kept\0x", 6), -1) + "pop", "FileNotFoundException: kept"},
            {"push null push 1 call System.exec0 pop", "NullPointerException"},
        },
        {.vm = {.directory = dir.path()}});
    EXPECT_EQ(dir.read("out") + "," + dir.read("emptied") + "," + dir.read("kept"), "B,,A");
}

TEST(Linker, NamesAndLoadsLibraries) {
    auto name = [](const std::string& directory, const std::string& file) {
        return pushText(directory) + pushText(file) + "call Linker.buildLibName println String";
    };
    const std::string overlong(127, 'x');
    expectSteps(
        {
            {R"(call Linker.libraryPath print String println "." push "LD_LIBRARY_PATH" call System.getenv call String.length println int)",
             ".|0"},
            {name("C:\\lib", "a") + name("C:\\lib\\", "a") + name("", "a"), "C:\\lib\\a.dll|C:\\lib\\a.dll|a.dll"},
            {name("", overlong + "y"), "UnsatisfiedLinkException: " + overlong},
            {R"(push null push "a" call Linker.buildLibName pop)", "NullPointerException"},
            {R"(push "probe.dll" dup call Linker.loadFile call Linker.loadFile)", ""},
            {R"(push "absent.dll" call Linker.loadFile)", "UnsatisfiedLinkException: absent.dll"},
            {R"(push "probe.dll\0x" call Linker.loadFile)", "UnsatisfiedLinkException: probe.dll"},
            {"push null call Linker.loadFile", "NullPointerException: filename"},
        },
        {.vm = {.environment = {"LD_LIBRARY_PATH"}}});
    expectSteps({{"call Linker.libraryPath println String", "/no/such=dir"}},
                {.vm = {.environment = {"LD_LIBRARY_PATH=/no/such=dir"}}});
}

}  // namespace
}  // namespace test
