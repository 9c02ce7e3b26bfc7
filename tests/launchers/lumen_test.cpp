// lumen: its vector, its environment, its log, and its failures.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "fake_vmcore.h"
#include "koda/paths.h"
#include "support/desktop.h"
#include "support/programs.h"

namespace {

using namespace test;
using testing::HasSubstr;
using testing::StartsWith;

constexpr auto kOneInstance = "Sorry, you can only run one instance of Lumen at present.\n";

// A copy of lumen in an installation of its own, without a display.
class Lumen : public testing::Test {
  protected:
    Lumen() {
        std::filesystem::create_directories(root / "bin");
        std::filesystem::create_directories(root / "home/.lumen");
        std::filesystem::copy(programPath("lumen"), root / "bin");
        std::filesystem::create_directory_symlink(libDir(), root / "lib");
        std::filesystem::create_directory_symlink(classesDir(), root / "classes");
    }

    Command command(Strings words, const Strings& changes = {}) const {
        words.insert(words.begin(), root / "bin/lumen");
        Strings environment = {libraryPathOf("echoing"),
                               "HOME=" + root / "home",
                               "LUMEN_HOME=" + root / "lumen",
                               "XDG_RUNTIME_DIR=" + root.path(),
                               "WEBLOG",
                               "DISPLAY",
                               "WAYLAND_DISPLAY",
                               "WISP_DISPLAY"};
        environment.insert(environment.end(), changes.begin(), changes.end());
        return {.arguments = words, .environment = environment, .directory = root.path()};
    }

    // What the echoing library prints for the program's path followed by these words.
    std::string vector(const std::string& words = "[-ms2m][browser.lumen]") const {
        return '[' + kodaRoot + "\\bin\\lumen]" + words + '\n';
    }

    ScratchDir root;
    const std::string kodaRoot = koda::fromHostPath(root.path());
    const std::string log = root / "home\\.lumen\\weblog";
};

TEST_F(Lumen, PutsOptionsBeforeTheClassAndOtherWordsBehindIt) {
    Result result = run(command({"-NoLog", "page", "-classpath", "dir", "-ms4m"}));
    EXPECT_EQ(result.out, vector("[-classpath][-ms4m][-ms2m][browser.lumen][page][dir]"));
    EXPECT_EQ(result.err, "Starting Lumen...\nrunning\n");
    EXPECT_EQ(result.status, kEchoingStatus);
    EXPECT_FALSE(fileExists(root / "home/.lumen/weblog"));
}

TEST_F(Lumen, SuppliesTheHomesThatAreMissing) {
    Result result = run(command({"-nolog"}, {"HOME", "LUMEN_HOME"}));
    EXPECT_EQ(result.out, "put LUMEN_HOME=" + kodaRoot + "\nput HOME=" + kodaRoot + '\n' + vector());
    EXPECT_THAT(result.err, StartsWith("Created directory '" + kodaRoot + "\\.lumen'\nStarting"));
    EXPECT_TRUE(fileExists(root / ".lumen"));

    result = run(command({"-nolog"}, {"HOME"}));
    EXPECT_EQ(result.out, "put HOME=" + root / "lumen\n" + vector());
    EXPECT_THAT(result.err, StartsWith("Created directory '" + root / "lumen'\nCreated directory '" +
                                       root / "lumen\\.lumen'\nStarting"));
}

TEST_F(Lumen, LogsAllOutputAndKeepsThePreviousLog) {
    Result result = run(command({"first", "-nolog"}));
    const std::string redirecting = "Redirecting output to " + log + "...\nStarting Lumen...\n";
    EXPECT_EQ(result.out + result.err, redirecting);
    EXPECT_EQ(root.read("home/.lumen/weblog"), vector("[-nolog][-ms2m][browser.lumen][first]") + "running\n");

    run(command({"second"}));
    EXPECT_EQ(run(command({"third"})).err, "Moving " + log + " to " + log + ".bak...\n" + redirecting);
    EXPECT_THAT(root.read("home/.lumen/weblog.bak"), HasSubstr("[second]"));
    EXPECT_THAT(root.read("home/.lumen/weblog"), HasSubstr("[third]"));
}

TEST_F(Lumen, DiscardsOutputRatherThanHarmALog) {
    chmod(root.write("readonly", "kept").c_str(), 0444);
    root.write("stuck", "kept");
    root.write("stuck.bak/inside", "");
    const std::pair<std::string, std::string> cases[] = {
        {"readonly", "Warning: Unable to open log file -- output will be discarded.\n"},
        {"stuck", "Moving stuck to stuck.bak...\nWarning: Unable to move log file -- output will be discarded.\n"}};
    for (const auto& [name, warning] : cases) {
        Result result = run(command({}, {"WEBLOG=" + name}));
        EXPECT_EQ(result.out + result.err, warning + "Starting Lumen...\n");
        EXPECT_EQ(result.status, kEchoingStatus);
        EXPECT_EQ(root.read(name), "kept");
    }
}

TEST_F(Lumen, RunsOnceAtATimeAlsoAfterBeingKilled) {
    Child first(command({"-nolog"}));
    ASSERT_TRUE(first.waitForError("running"));
    Result second = run(command({"-nolog"}));
    EXPECT_THAT(second.err, StartsWith(kOneInstance));
    EXPECT_EQ(second.status, 1);

    first.signal(SIGKILL);
    first.wait();
    EXPECT_EQ(run(command({"-nolog"})).status, kEchoingStatus);
}

TEST_F(Lumen, SaysWhyItCannotStart) {
    const std::pair<std::string, std::string> cases[] = {
        {libraryPathOf("needy"),
         "Unable to load DLL '" + kVmcore +
             "' [rc=2].\nEnsure the directory with the DLL is on your LIBPATH.\nErrstring was: 'lower'.\n"},
        {libraryPathOf("hollow"), "Unable to find exports in DLL '" + kVmcore + "'.\n"},
        {"HOME=no/%s%n",
         "Unable to create 'no/%s%n\\.lumen' directory.\nEnsure the HOME environment variable "
         "describes a valid directory on a writeable KELD disk.\n"}};
    for (const auto& [change, message] : cases) {
        Result result = run(command({}, {change}));
        EXPECT_THAT(result.err, StartsWith(message));
        EXPECT_EQ(result.status, 1);
    }
}

TEST_F(Lumen, ShowsAFailureInABoxUntilItIsDismissed) {
    VirtualDesktop desktop;
    Strings changes = desktop.environment();
    changes.push_back(libraryPathOf("hollow"));
    Child lumen(command({}, changes));
    desktop.activate("Error - Lumen cannot start");
    desktop.user({"key", "Return"});
    Result result = lumen.wait();
    EXPECT_EQ(result.status, 1) << result;
}

TEST_F(Lumen, StartsTheBrowserInTheRealMachine) {
    assembleInto(root.path(), R"(
        public class browser/lumen {
            public static void main(String[] args) {
                push "LUMEN_HOME" call System.getenv println String
                push "HOME" call System.getenv println String
                load args push 0 aaload println String
            }
        })");
    Result result = run(command({"page"}, {"LIBPATH", "HOME", "LUMEN_HOME"}));
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(root.read(".lumen/weblog"), kodaRoot + "\r\n" + kodaRoot + "\r\npage\r\n");
}

}  // namespace
