// Turns assembly text into class files. README.md describes the text.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kasm {

struct Source {
    std::string name;  // for error messages
    std::string text;
};

struct ClassFile {
    std::string name;  // with '/' between packages
    std::vector<uint8_t> bytes;
};

// A fault in the text, as "file:line: message", or a file that cannot be read or written.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ClassDecl;

// Classes that the text may refer to by short names. Of those that share a name, the first counts.
using Library = std::vector<std::shared_ptr<const ClassDecl>>;

// A file, or every .kasm file below a directory.
std::vector<Source> readSources(const std::string& path);

Library declare(const std::vector<Source>& sources);

// The declarations of a library: a class file (.class), a text (any other file), or every class file and .kasm file
// below a directory, in the order of their paths.
Library readLibrary(const std::string& path);

// The classes of these sources, in the order of the text.
std::vector<ClassFile> assemble(const std::vector<Source>& sources, const Library& library = {});

// Writes directory/package/Name.class, making the directories.
void writeClassFile(const std::string& directory, const ClassFile& file);

}  // namespace kasm
