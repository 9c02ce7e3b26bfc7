// Files for tests: scratch directories, and where the build keeps its products. Failures throw.
#pragma once

#include <string>
#include <string_view>

namespace test {

std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view content);  // makes the directories above it
bool fileExists(const std::string& path);

// A fresh directory, removed with all that it holds.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + '/' + name; }

    std::string write(const std::string& name, std::string_view content) const;  // returns the file's path
    std::string read(const std::string& name) const { return readFile(*this / name); }

  private:
    std::string path_;
};

// Absolute paths, without a trailing '/'.
std::string sourceDir();
std::string buildDir();
inline std::string binDir() { return buildDir() + "/bin"; }
inline std::string libDir() { return buildDir() + "/lib"; }
inline std::string classesDir() { return buildDir() + "/classes"; }
inline std::string examplesDir() { return buildDir() + "/examples"; }
inline std::string programPath(const std::string& name) { return binDir() + '/' + name; }

}  // namespace test
