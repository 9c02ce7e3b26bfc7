// vmrun, vmrunw, kcomp and kprof: what they hand to the library, and how they fail.
#include <gtest/gtest.h>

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
