// Paths, and the calls that take them.
#include "koda/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "koda/paths.h"
#include "support/files.h"

namespace {

using namespace koda;
using namespace std::literals;
using Cases = std::initializer_list<std::pair<std::string_view, std::string>>;

// Checks how Koda paths map to host paths, what their full form is, and how the calls that take
// them behave. The path tests are tables of input and expected text. The file tests work in a
// scratch directory: at() turns a host path there into a Koda path for the call under test, and
// the outcome is mostly checked on the host's side.
TEST(Paths, TranslateToTheHost) {
    // An empty result marks a path that has no host form: a drive other than C, an embedded null
    // character or no text. "C:a" loses its drive and stays relative, and "C:" alone is the
    // current directory.
    for (auto [path, host] : Cases{{"C:\\tmp\\x", "/tmp/x"},
                                   {"c:/tmp\\x", "/tmp/x"},
                                   {"\\tmp", "/tmp"},
                                   {"a\\b/c", "a/b/c"},
                                   {"C:a", "a"},
                                   {"C:", "."},
                                   {"nul:", "/dev/null"},
                                   {"D:\\tmp", ""},
                                   {"a\0b"sv, ""},
                                   {"", ""}}) {
        EXPECT_EQ(toHostPath(path), host) << path;
    }
    EXPECT_EQ(fromHostPath("/usr/lib"), "C:\\usr\\lib");
    EXPECT_EQ(fromHostPath("a/b"), "a\\b");
}

TEST(Paths, HaveOneFullForm) {
    const std::string here = fromHostPath(std::filesystem::current_path().string());
    // A root such as "C:\" already ends in a backslash, and adding another would spoil the
    // expected paths.
    const std::string stem = here.ends_with('\\') ? here : here + '\\';
    EXPECT_EQ(currentDirectory(), here);
    // Surplus ".." steps stop at the root, so "\a\..\..\..\b" gives "C:\b". A trailing backslash
    // is kept, "..." is an ordinary name, and a drive letter becomes upper case even where the
    // drive has no host form.
    for (auto [path, full] : Cases{{"/a//b/./c", "C:\\a\\b\\c"},
                                   {"c:\\a\\b\\..\\c\\", "C:\\a\\c\\"},
                                   {"\\a\\..\\..\\..\\b", "C:\\b"},
                                   {"\\a\\..", "C:\\"},
                                   {"d:\\a", "D:\\a"},
                                   {"a/...", stem + "a\\..."},
                                   {"C:a", stem + "a"},
                                   {".", here}}) {
        EXPECT_EQ(fullPath(path), full) << path;
    }
}

class Files : public testing::Test {
  protected:
    std::string at(const std::string& name) const { return fromHostPath(scratch / name); }

    test::ScratchDir scratch;
};

TEST_F(Files, AreReachedByKodaPaths) {
    ASSERT_EQ(makeDirectory(at("d")), 0);
    // The second "w" empties the file and "a" appends, which leaves "wa" and not "wwa".
    for (const char* mode : {"w", "w", "a"}) {
        FILE* stream = openStream(at("d/f"), mode);
        ASSERT_TRUE(stream);
        std::fputs(mode, stream);
        std::fclose(stream);
    }
    EXPECT_EQ(scratch.read("d/f"), "wa");
    // POSIX open() would accept a directory for reading; openFile does not.
    EXPECT_EQ(openFile(at("d"), O_RDONLY), -1);
    EXPECT_EQ(openFile("D" + at("d/f").substr(1), O_RDONLY), -1);
    EXPECT_EQ(removeFile(at("d/f")), 0);
    EXPECT_EQ(accessFile(at("d/f"), F_OK), -1);
}

TEST_F(Files, RenamingNeverReplaces) {
    scratch.write("a", "A");
    scratch.write("b", "B");
    // A plain rename() on the host would silently replace b.
    EXPECT_EQ(renameFile(at("a"), at("b")), -1);
    EXPECT_EQ(renameFile(at("a"), at("c")), 0);
    EXPECT_EQ(scratch.read("b") + scratch.read("c"), "BA");
}

TEST_F(Files, ReadOnlyBindsEveryUser) {
    chmod(scratch.write("f", "kept").c_str(), 0444);
    EXPECT_EQ(accessFile(at("f"), R_OK), 0);
    EXPECT_EQ(accessFile(at("f"), W_OK), -1);
    // The refusal has to come before O_TRUNC takes effect, or the content would be lost. The host
    // lets a superuser write despite mode 0444, so its own check is not enough for every user.
    EXPECT_EQ(openFile(at("f"), O_WRONLY | O_TRUNC), -1);
    EXPECT_EQ(scratch.read("f"), "kept");
}

TEST_F(Files, ASearchFindsFilesAndDirectoriesThroughLinks) {
    scratch.write("d/f", "");
    scratch.write("f", "");
    // The link counts as a directory because its target is one. The dangling link and the fifo
    // lead to neither a file nor a directory and are left out.
    std::filesystem::create_symlink("d", scratch / "link");
    std::filesystem::create_symlink("gone", scratch / "dangling");
    mkfifo((scratch / "fifo").c_str(), 0600);
    std::map<std::string, bool> found;
    DirectorySearch search(at(""));
    while (auto entry = search.next()) found[entry->name] = entry->isDirectory;
    EXPECT_EQ(found, (std::map<std::string, bool>{{"d", true}, {"f", false}, {"link", true}}));
    EXPECT_FALSE(DirectorySearch(at("gone")).next());
}

}  // namespace
