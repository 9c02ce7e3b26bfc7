// Whole-file reading and writing, and scratch directories.
#include "support/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The path is made absolute before its parent is taken, because a bare name such as "a.txt" has an
// empty parent path, which names no directory to create.
void writeFile(const std::string& path, std::string_view content) {
    fs::create_directories(fs::absolute(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    // The flush pushes the buffered bytes out while the stream can still be tested. Left to the
    // destructor, a write that fails, as on a full disk, would go unnoticed.
    if (!(file << content << std::flush)) throw std::runtime_error("cannot write " + path);
}

bool fileExists(const std::string& path) { return fs::exists(path); }

// mkdtemp overwrites the six X's in place, so path_ itself becomes the unique name.
ScratchDir::ScratchDir() : path_(fs::canonical(fs::temp_directory_path()) / "koda-XXXXXX") {
    if (!mkdtemp(path_.data())) throw std::runtime_error("cannot make " + path_);
}

ScratchDir::~ScratchDir() {
    // With an error code remove_all reports a failure instead of throwing, which in a destructor
    // would end the process.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string ScratchDir::write(const std::string& name, std::string_view content) const {
    writeFile(*this / name, content);
    return *this / name;
}

}  // namespace test
