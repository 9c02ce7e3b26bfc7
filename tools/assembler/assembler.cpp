// Lays out class files, and reads and writes the files on either side.
#include "assembler.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "body.h"

namespace kasm {
namespace {

namespace fs = std::filesystem;

// Turns parsed class declarations into class-file bytes, and does the file reading before that
// step and the file writing after it. assemble declares all sources together, then lays out the
// classes one by one, each with a pool of its own. Writing a member or an attribute also adds to
// that pool, so what follows the pool in the file goes into a separate buffer first and is
// appended last. A path given to the readers may be one file or a directory, and a file that
// cannot be read or written throws Error.
void writeMember(Bytes& out, const MemberDecl& member, Pool& pool) {
    out.u2(member.access).u2(pool.utf8(member.name)).u2(pool.utf8(pool.scope().signature(member, pool.decl())));
    std::vector<Attribute> attributes = member.attributes;
    // readConstant moves the cursor it reads from, so it gets a copy and the declaration stays
    // unchanged.
    if (std::optional<Cursor> value = member.value) {
        attributes.push_back({"ConstantValue", Bytes().u2(pool.readConstant(*value)).data});
    }
    if (member.body) attributes.push_back({"Code", Body(member, pool).assemble()});
    pool.writeAttributes(out, attributes);
}

// Fields and methods are two lists in the file, each led by its count, so the count and the loop
// must pick members by the same test.
void writeMembers(Bytes& out, Pool& pool, bool methods) {
    out.u2(std::ranges::count(pool.decl().members, methods, &MemberDecl::isMethod));
    for (const MemberDecl& member : pool.decl().members) {
        if (member.isMethod == methods) writeMember(out, member, pool);
    }
}

ClassFile assembleClass(const ClassDecl& decl, const Scope& scope) {
    Pool pool(decl, scope);
    const auto entry = [&](const TypeName& type) { return pool.classEntry(scope.className(type, decl)); };

    Bytes rest;  // all that follows the pool, which is complete only afterwards
    rest.u2(decl.access).u2(pool.classEntry(decl.name)).u2(decl.superclass ? entry(*decl.superclass) : 0);
    rest.u2(decl.interfaces.size());
    for (const TypeName& interface : decl.interfaces) rest.u2(entry(interface));
    writeMembers(rest, pool, false);
    writeMembers(rest, pool, true);
    std::vector<Attribute> attributes = decl.attributes;
    if (decl.sourceFile) attributes.push_back({"SourceFile", Bytes().u2(pool.utf8(*decl.sourceFile)).data});
    pool.writeAttributes(rest, attributes);

    Bytes file;
    // The header goes in before the pool is written, and the pool is final here because no later
    // step adds an entry.
    pool.write(file.u4(kMagic).u2(decl.minorVersion).u2(decl.majorVersion));
    return {decl.name, file.append(rest.data).data};
}

Source readSource(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Error("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return {path, text.str()};
}

// The files below a directory that have one of these extensions, in the order of their paths.
std::vector<std::string> filesBelow(const std::string& directory, std::initializer_list<std::string_view> extensions) {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
        const bool wanted = std::ranges::find(extensions, entry.path().extension()) != extensions.end();
        if (wanted && entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes the order of the classes repeatable.
    std::ranges::sort(files);
    return files;
}

}  // namespace

std::vector<ClassFile> assemble(const std::vector<Source>& sources, const Library& library) {
    const Library classes = declare(sources);
    const Scope scope(classes, library);
    std::vector<ClassFile> files;
    for (const auto& decl : classes) files.push_back(assembleClass(*decl, scope));
    return files;
}

std::vector<Source> readSources(const std::string& path) {
    if (!fs::is_directory(path)) return {readSource(path)};
    std::vector<Source> sources;
    for (const std::string& file : filesBelow(path, {".kasm"})) sources.push_back(readSource(file));
    return sources;
}

Library readLibrary(const std::string& path) {
    Library classes;
    const auto add = [&](const std::string& file) {
        if (fs::path(file).extension() == ".class") {
            classes.push_back(std::make_shared<ClassDecl>(readClassFile(file)));
        } else {
            // One text may declare several classes, so all of them are moved over.
            std::ranges::move(declare({readSource(file)}), std::back_inserter(classes));
        }
    };
    if (!fs::is_directory(path)) {
        add(path);
    } else {
        for (const std::string& file : filesBelow(path, {".kasm", ".class"})) add(file);
    }
    return classes;
}

void writeClassFile(const std::string& directory, const ClassFile& file) {
    // A slash in the class name becomes a directory: a/b/C goes to a/b/C.class below the given
    // one.
    const fs::path path = directory + '/' + file.name + ".class";
    std::error_code ignored;  // the write below reports it
    fs::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.bytes.data()), std::ssize(file.bytes));
    // Buffered bytes may fail only when flushed, and a file that did not open is caught here too.
    if (!out.flush()) throw Error("cannot write " + path.string());
}

}  // namespace kasm
