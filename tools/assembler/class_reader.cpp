// Declarations read back from class files: a library that comes as classes needs no text to be referred to.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "pool.h"

namespace kasm {
namespace {

namespace fs = std::filesystem;

class ClassReader {
  public:
    ClassReader(const std::string& path, std::vector<uint8_t> bytes)
        : path_(path), bytes_(std::move(bytes)), place_(std::make_shared<TokenFile>(TokenFile{path, {Token{}}})) {}

    ClassDecl read() {
        if (u4() != kMagic) fail("is no class file");
        ClassDecl decl{place_};
        decl.minorVersion = u2();
        decl.majorVersion = u2();
        readPool();
        decl.access = u2();
        decl.name = className(u2());
        if (const uint16_t superclass = u2()) decl.superclass = type(className(superclass));
        for (uint16_t count = u2(); count > 0; --count) decl.interfaces.push_back(type(className(u2())));
        for (const bool isMethod : {false, true}) {
            for (uint16_t count = u2(); count > 0; --count) decl.members.push_back(readMember(isMethod));
        }
        return decl;
    }

  private:
    [[noreturn]] void fail(const std::string& why) const { throw Error(path_ + ": " + why); }

    const uint8_t* take(size_t count) {
        if (bytes_.size() - next_ < count) fail("is cut short");
        return &bytes_[std::exchange(next_, next_ + count)];
    }
    uint16_t u2() {
        const uint8_t* bytes = take(2);
        return uint16_t(bytes[0] << 8 | bytes[1]);
    }
    uint32_t u4() { return uint32_t{u2()} << 16 | u2(); }

    // Keeps the texts and the classes' name indexes; the rest is skipped.
    void readPool() {
        const uint16_t count = u2();
        texts_.assign(count, std::nullopt);
        classNames_.assign(count, 0);
        for (uint16_t index = 1; index < count; ++index) {
            switch (Tag{*take(1)}) {
                case Tag::kUtf8: {
                    const uint16_t length = u2();
                    const uint8_t* text = take(length);
                    texts_[index] = std::string(text, text + length);
                    break;
                }
                case Tag::kClass: classNames_[index] = u2(); break;
                case Tag::kString: take(2); break;
                case Tag::kInteger:
                case Tag::kFloat:
                case Tag::kFieldref:
                case Tag::kMethodref:
                case Tag::kInterfaceMethodref:
                case Tag::kNameAndType: take(4); break;
                case Tag::kLong:
                case Tag::kDouble: take(8), ++index; break;
                default: fail("has a constant of an unknown kind");
            }
        }
    }

    const std::string& text(uint16_t index) const {
        if (index >= texts_.size() || !texts_[index]) fail("names a text that it does not hold");
        return *texts_[index];
    }
    const std::string& className(uint16_t index) const {
        return text(index < classNames_.size() ? classNames_[index] : 0);
    }

    // As written in quotes: the name or signature stands as it is.
    TypeName type(const std::string& text) const { return {text, true, place_}; }

    MemberDecl readMember(bool isMethod) {
        const uint16_t access = u2();
        const std::string& name = text(u2());
        MemberDecl member{access, type(text(u2())), name, isMethod};
        for (uint16_t count = u2(); count > 0; --count) skipAttribute();
        return member;
    }

    void skipAttribute() {
        u2();  // its name
        take(u4());
    }

    std::string path_;
    std::vector<uint8_t> bytes_;
    size_t next_ = 0;
    Cursor place_;
    std::vector<std::optional<std::string>> texts_;
    std::vector<uint16_t> classNames_;
};

ClassDecl readClassFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Error("cannot read " + path.string());
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return ClassReader(path.string(), std::move(bytes)).read();
}

}  // namespace

Library readClassFiles(const std::string& path) {
    Library classes;
    const auto add = [&](const fs::path& file) { classes.push_back(std::make_shared<ClassDecl>(readClassFile(file))); };
    if (!fs::is_directory(path)) {
        add(path);
        return classes;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
        if (entry.path().extension() == ".class") add(entry.path());
    }
    return classes;
}

}  // namespace kasm
