// vmrun, vmrunw, kcomp and kprof: what they hand to the library, and how they fail.
#include <gtest/gtest.h>

#include <filesystem>

#include "fake_vmcore.h"
#include "koda/paths.h"
#include "support/programs.h"

namespace {

using namespace test;

Result launch(const std::string& program, Strings words, const std::string& fake) {
    words.insert(words.begin(), programPath(program));
    return run({.arguments = words, .environment = {libraryPathOf(fake)}});
}

TEST(Launchers, HandOverTheirVectorAndReturnTheLibrarysStatus) {
    auto full = [](const char* program) { return '[' + koda::fromHostPath(programPath(program)) + ']'; };
    struct {
        const char* program;
        Strings words;
        std::string vector;
    } cases[] = {
        {"vmrun", {}, '[' + programPath("vmrun") + ']'},
        {"vmrunw", {"-t", "two words", ""}, '[' + programPath("vmrunw") + "][-t][two words][]"},
        {"kcomp", {}, full("kcomp") + "[-ms8m][java.tools.kcomp.Main]"},
        {"kcomp", {"-g", "A.java"}, full("kcomp") + "[-ms8m][java.tools.kcomp.Main][-g][A.java]"},
        {"kprof", {"java.prof"}, full("kprof") + "[java.prof.Prof][java.prof]"},
    };
    for (const auto& [program, words, vector] : cases) {
        Result result = launch(program, words, "echoing");
        EXPECT_EQ(result.out, vector + '\n');
        EXPECT_EQ(result.status, kEchoingStatus);
    }
}

TEST(Launchers, SayWhyTheyCannotStart) {
    const std::pair<const char*, std::string> failures[] = {
        {"hollow", "Unable to find 'main' in DLL '" + kVmcore + "'\n"},
        {"needy", "Unable to load DLL '" + kVmcore +
                      "' [rc=2]\nEnsure the directory with the DLL is on your LIBPATH\nErrstring: 'lower'\n"}};
    for (const char* program : {"vmrun", "vmrunw", "kcomp", "kprof"}) {
        for (const auto& [fake, message] : failures) {
            Result result = launch(program, {"Main"}, fake);
            EXPECT_EQ(result.err, message);
            EXPECT_EQ(result.status, 8);
        }
    }
}

// Alone, a launcher finds no library of ours, and says so as it would of any library that it cannot load.
TEST(Launchers, SayWhyTheyCannotStartWhenCopiedAlone) {
    const std::string missing = "Unable to load DLL '" + kVmcore + "' [rc=2]";
    const std::string console =
        missing + "\nEnsure the directory with the DLL is on your LIBPATH\nErrstring: '" + kVmcore + "'\n";
    const struct {
        const char* program;
        std::string message;
        int status;
    } cases[] = {
        {"vmrun", console, 8},
        {"vmrunw", console, 8},
        {"kcomp", console, 8},
        {"kprof", console, 8},
        {"lumen",
         missing + ".\nEnsure the directory with the DLL is on your LIBPATH.\nErrstring was: '" + kVmcore + "'.\n", 1},
    };
    ScratchDir alone;
    for (const auto& [program, message, status] : cases) {
        std::filesystem::copy(programPath(program), alone.path());
        Result result = run({.arguments = {alone / program, "Main"},
                             .environment = {"LIBPATH", "DISPLAY", "WAYLAND_DISPLAY", "WISP_DISPLAY"}});
        EXPECT_EQ(result.err, message) << program;
        EXPECT_EQ(result.status, status) << program;
    }
}

// The standard streams, one spare null device for the process, and one number for the class file being read are enough.
TEST(Launchers, StartTheGreetingWithFiveDescriptors) {
    const Result result =
        run({.arguments = {"sh", "-c", "exec 3<&- 4<&-; ulimit -n 5; exec \"$@\"", "sh", programPath("vmrun"), "Hello"},
             .environment = {"CLASSPATH=" + examplesDir()}});
    EXPECT_EQ(result.plain().out, "Hello from Koda VM!\n") << result;
}

// An installed tree finds its libraries and classes beside its programs, wherever it has been moved.
TEST(Launchers, RunInAnInstalledTreeThatHasBeenMoved) {
    ScratchDir scratch;
    Result installed = run({.arguments = {KODA_CMAKE, "--install", buildDir(), "--prefix", scratch / "installed"}});
    ASSERT_EQ(installed.status, 0) << installed;
    std::filesystem::rename(scratch / "installed", scratch / "moved");

    const Strings environment = {"LIBPATH",
                                 "HOME=" + scratch.path(),
                                 "LUMEN_HOME=" + scratch.path(),
                                 "XDG_RUNTIME_DIR=" + scratch.path(),
                                 "DISPLAY",
                                 "WAYLAND_DISPLAY",
                                 "WISP_DISPLAY"};
    const struct {
        std::string program;
        const char* mainClass;
        Strings words;
    } cases[] = {
        {"vmrun", "Main", {"Main", "page"}},
        {"kprof", "java/prof/Prof", {"page"}},
        {"lumen", "browser/lumen", {"-nolog", "page"}},
    };
    for (const auto& [program, mainClass, words] : cases) {
        assembleInto(scratch.path(), "public class " + std::string(mainClass) +
                                         "{ public static void main(String[] args) {"
                                         "load args push 0 aaload println String } }");
        Strings arguments = words;
        arguments.insert(arguments.begin(), scratch / ("moved/bin/" + program));
        Result result = run({.arguments = arguments, .environment = environment, .directory = scratch.path()});
        EXPECT_EQ(result.plain().out, "page\n") << program << result;
        EXPECT_EQ(result.status, 0) << program;
    }
}

// What a user finds there: the programs, their libraries and classes, and the headers for natives of one's own.
TEST(Launchers, AnInstalledTreeHoldsWhatRunsAndAssemblesProgramsAgainstItsClasses) {
    ScratchDir scratch;
    const std::string tree = scratch / "installed";
    Result installed = run({.arguments = {KODA_CMAKE, "--install", buildDir(), "--prefix", tree}});
    ASSERT_EQ(installed.status, 0) << installed;
    // Headers, classes, and whatever the programs' and libraries' folders hold.
    const auto belongs = [](const std::filesystem::directory_entry& entry, const std::string& path) {
        if (entry.is_directory() || path.starts_with("bin/") || path.starts_with("lib/")) return true;
        return entry.path().extension() == (path.starts_with("include/") ? ".h" : ".class");
    };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
        const std::string path = entry.path().lexically_relative(tree);
        EXPECT_TRUE(belongs(entry, path)) << path;
        EXPECT_FALSE(path.ends_with("CMakeFiles")) << path;
    }
    EXPECT_TRUE(std::filesystem::exists(tree + "/examples/HttpServer.class"));

    scratch.write("Mine.kasm",
                  "public class Mine { public static void main(String[] args) {"
                  "create StringBuffer push \"mine: \" call StringBuffer.append(String)"
                  "push 7 call StringBuffer.append(int) println Object } }");
    Result assembled = run({{tree + "/bin/kasm", "-I", tree + "/classes", "Mine.kasm"}, {}, "", scratch.path()});
    ASSERT_EQ(outputOf(assembled), "");
    Result result = run({{tree + "/bin/vmrun", "Mine"}, {"LIBPATH"}, "", scratch.path()});
    EXPECT_EQ(outputOf(result), "mine: 7\n");
}

TEST(Launchers, WrappersRunTheirClassInTheRealMachine) {
    ScratchDir classes;
    for (auto [program, name] : {std::pair{"kcomp", "java/tools/kcomp/Main"}, {"kprof", "java/prof/Prof"}}) {
        assembleInto(classes.path(), "public class " + std::string(name) +
                                         "{ public static void main(String[] args) {"
                                         "load args push 0 aaload println String } }");
        EXPECT_EQ(outputOf(run({.arguments = {programPath(program), "-help"}, .directory = classes.path()})),
                  "-help\n");
    }
}

}  // namespace
