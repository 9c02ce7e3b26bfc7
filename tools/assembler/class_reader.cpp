// Declarations read back from class files: a library that comes as classes needs no text to be referred to.
//
// The whole file is read, and refused wherever the machine's own reader would refuse it, so that nothing is assembled
// against a class that can never be loaded. Bytes after the last attribute, which the machine ignores, are refused as
// well: they mean a damaged file.
#include <algorithm>
#include <fstream>
#include <span>
#include <utility>

#include "pool.h"

namespace kasm {
namespace {

constexpr int kLoadedMajorVersion = 45;
constexpr int kMaxArgumentWords = UINT8_MAX;
constexpr uint16_t kMaxInterfaceIndex = INT16_MAX;  // the machine keeps interfaces' indexes as signed numbers

// The words of a method's arguments as the machine counts them: none at all when a type is unknown or the list
// never ends.
int loadedArgumentWords(std::string_view signature) {
    int words = 0;
    size_t at = 1;  // past whatever opens the list
    for (; at < signature.size() && signature[at] != ')'; ++at) {
        const char kind = signature[at];
        if (kind == 'J' || kind == 'D') {
            words += 2;
        } else if (std::string_view("[BCFILSZ").find(kind) != std::string_view::npos) {
            words += 1;
        } else {
            return 0;
        }
        at = signature.find_first_not_of('[', at);
        if (at != std::string_view::npos && signature[at] == 'L') at = signature.find(';', at);
        if (at == std::string_view::npos) return 0;
    }
    return at < signature.size() ? words : 0;
}

class ClassReader {
  public:
    ClassReader(const std::string& path, std::vector<uint8_t> bytes)
        : path_(path), bytes_(std::move(bytes)), place_(std::make_shared<TokenFile>(TokenFile{path, {Token{}}})) {}

    ClassDecl read() {
        ClassDecl decl{place_};
        readHeader(decl);
        readPool();
        readIdentity(decl);
        for (const bool isMethod : {false, true}) {
            for (uint16_t count = u2(); count > 0; --count) decl.members.push_back(readMember(isMethod));
        }
        readAttributes(in_, Holder{}, [&](std::string_view name, Input& contents) {
            if (name != "SourceFile") return false;
            text(contents.fixed(2).u2());
            return true;
        });
        if (!in_.bytes.empty()) fail("has bytes after its end");
        return decl;
    }

  private:
    // What holds an attribute, spelt out only for a message.
    struct Holder {
        const std::string* name = nullptr;  // of a member; null for the class
        const std::string* signature = nullptr;
        bool isMethod = false;
        bool inCode = false;

        std::string describe() const {
            if (!name) return "the class";
            const std::string member = isMethod ? "method " + *name + *signature : "field " + *name + ':' + *signature;
            return inCode ? "the Code of " + member : member;
        }
    };

    // Big-endian bytes: the whole file, or the contents of one of its attributes.
    struct Input {
        std::span<const uint8_t> bytes;
        const std::string& path;
        std::string_view attribute{};  // empty for the whole file
        Holder holder{};

        [[noreturn]] void fail(const std::string& why) const { throw Error(path + ": " + why); }
        std::string what() const { return "the " + std::string(attribute) + " attribute of " + holder.describe(); }

        std::span<const uint8_t> take(size_t count) {
            if (bytes.size() < count) [[unlikely]]
                overrun();
            const std::span<const uint8_t> taken = bytes.first(count);
            bytes = bytes.subspan(count);
            return taken;
        }
        [[noreturn, gnu::cold]] void overrun() const {
            fail(attribute.empty() ? "is cut short" : what() + " is shorter than its contents");
        }
        uint8_t u1() { return take(1)[0]; }
        uint16_t u2() {
            const std::span<const uint8_t> pair = take(2);
            return uint16_t(pair[0] << 8 | pair[1]);
        }
        uint32_t u4() { return uint32_t{u2()} << 16 | u2(); }

        // The contents of an attribute that the machine reads only at this one length.
        Input& fixed(size_t length) {
            if (bytes.size() != length) {
                fail(what() + " is " + std::to_string(bytes.size()) + " bytes long, not " + std::to_string(length));
            }
            return *this;
        }
    };

    // An entry of the pool. Slot 0 and the second halves of longs and doubles hold none.
    struct Entry {
        std::optional<Tag> tag;
        std::string text;    // of a Utf8 entry, up to its first zero byte, as the machine reads it
        uint16_t index = 0;  // of a Class entry, its name
    };

    [[noreturn]] void fail(const std::string& why) const { in_.fail(why); }

    uint8_t u1() { return in_.u1(); }
    uint16_t u2() { return in_.u2(); }
    uint32_t u4() { return in_.u4(); }

    void readHeader(ClassDecl& decl) {
        if (in_.bytes.size() < sizeof kMagic || u4() != kMagic) fail("is no class file");
        decl.minorVersion = u2();
        decl.majorVersion = u2();
        if (decl.majorVersion != kLoadedMajorVersion) {
            fail("has major version " + std::to_string(decl.majorVersion) + ", not " +
                 std::to_string(kLoadedMajorVersion));
        }
    }

    uint16_t poolIndex(Input& in) {
        const uint16_t index = in.u2();
        if (index >= pool_.size()) fail("names constant " + std::to_string(index) + " beyond its pool");
        return index;
    }

    void readPool() {
        const uint16_t count = u2();
        if (count == 0) fail("has a pool without its slot 0");
        pool_.assign(count, Entry{});
        for (uint16_t index = 1; index < count; ++index) {
            Entry& entry = pool_[index];
            entry.tag = Tag{u1()};
            switch (*entry.tag) {
                case Tag::kUtf8: {
                    const std::span<const uint8_t> text = in_.take(u2());
                    entry.text.assign(text.begin(), std::find(text.begin(), text.end(), 0));
                    break;
                }
                case Tag::kClass: entry.index = poolIndex(in_); break;
                case Tag::kString: poolIndex(in_); break;
                case Tag::kInteger:
                case Tag::kFloat: u4(); break;
                case Tag::kFieldref:
                case Tag::kMethodref:
                case Tag::kInterfaceMethodref:
                case Tag::kNameAndType:
                    poolIndex(in_);
                    poolIndex(in_);
                    break;
                case Tag::kLong:
                case Tag::kDouble:
                    in_.take(8);
                    if (++index == count) fail("ends its pool with half of a long or double");
                    break;
                default: fail("has a constant of an unknown kind");
            }
        }
    }

    bool isEntry(uint16_t index, Tag tag) const { return index < pool_.size() && pool_[index].tag == tag; }

    const std::string& text(uint16_t index) const {
        if (!isEntry(index, Tag::kUtf8)) fail("names a text that it does not hold");
        return pool_[index].text;
    }
    const std::string& className(uint16_t index) const {
        if (!isEntry(index, Tag::kClass)) fail("names a class that it does not hold");
        return text(pool_[index].index);
    }

    // As written in quotes: the name or signature stands as it is.
    TypeName type(const std::string& text) const { return {text, true, place_}; }

    void readIdentity(ClassDecl& decl) {
        decl.access = u2();
        const uint16_t self = u2();
        decl.name = className(self);
        if (decl.name.starts_with('[')) fail("names itself as an array");
        if (const uint16_t superclass = u2()) {
            if (superclass == self) fail("names itself as its superclass");
            decl.superclass = type(className(superclass));
        }
        for (uint16_t count = u2(); count > 0; --count) {
            const uint16_t interface = u2();
            if (interface > kMaxInterfaceIndex) fail("names an interface at an index above 32767");
            decl.interfaces.push_back(type(className(interface)));
        }
    }

    MemberDecl readMember(bool isMethod) {
        const uint16_t access = u2();
        const std::string& name = text(u2());
        const std::string& signature = text(u2());
        const Holder member{&name, &signature, isMethod};
        if (isMethod) checkMethodSignature(name, signature, access);
        std::optional<uint16_t> constant;
        readAttributes(in_, member, [&](std::string_view attribute, Input& contents) {
            if (isMethod && attribute == "Code") {
                readCode(contents);
            } else if (!isMethod && (access & kStatic) && attribute == "ConstantValue") {
                constant = contents.fixed(2).u2();
            } else {
                return false;
            }
            return true;
        });
        if (constant && !isConstantFor(signature, *constant))
            fail(member.describe() + " has a constant of another type");
        return {access, type(signature), name, isMethod};
    }

    void checkMethodSignature(const std::string& name, const std::string& signature, uint16_t access) const {
        // A static initialiser is called without a receiver, whatever the file says.
        const bool receiver = !(access & kStatic) && name != "<clinit>";
        if (signature.find(')') == std::string::npos || loadedArgumentWords(signature) + receiver > kMaxArgumentWords)
            fail("method " + name + " has the illegal signature " + signature);
    }

    bool isConstantFor(std::string_view signature, uint16_t index) const {
        switch (signature.empty() ? '\0' : signature[0]) {
            case 'J': return isEntry(index, Tag::kLong);
            case 'D': return isEntry(index, Tag::kDouble);
            case 'F': return isEntry(index, Tag::kFloat);
            case '[':
            case 'L': return signature == "Ljava/lang/String;" && isEntry(index, Tag::kString);
            default: return isEntry(index, Tag::kInteger);
        }
    }

    // Its tables are checked as the machine reads them; the code is not.
    void readCode(Input& in) {
        in.take(2);  // the stack and local sizes
        in.take(in.u2());
        in.take(in.u2() * size_t{8});  // the handlers
        Holder code = in.holder;
        code.inCode = true;
        readAttributes(in, code, [&](std::string_view name, Input& contents) {
            const size_t entryBytes = name == "LineNumberTable" ? 4 : name == "LocalVariableTable" ? 10 : 0;
            if (entryBytes) contents.take(contents.u2() * entryBytes);
            return entryBytes != 0;
        });
    }

    // Gives each attribute's name and contents to `readContents`, which answers whether it has read them: if so, they
    // must have been all that it read.
    template <class ReadContents>
    void readAttributes(Input& in, const Holder& holder, ReadContents readContents) {
        for (uint16_t count = in.u2(); count > 0; --count) {
            const std::string& name = text(in.u2());
            const uint32_t length = in.u4();
            Input contents{in.take(length), path_, name, holder};
            if (readContents(name, contents) && !contents.bytes.empty()) {
                fail(contents.what() + " is longer than its contents");
            }
        }
    }

    std::string path_;
    std::vector<uint8_t> bytes_;
    Input in_{bytes_, path_};
    Cursor place_;
    std::vector<Entry> pool_;
};

}  // namespace

ClassDecl readClassFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? std::streamoff(file.tellg()) : -1;
    std::vector<uint8_t> bytes(std::max<std::streamoff>(size, 0));
    if (size < 0 || !file.seekg(0) || !file.read(reinterpret_cast<char*>(bytes.data()), size)) {
        throw Error("cannot read " + path);
    }
    return ClassReader(path, std::move(bytes)).read();
}

}  // namespace kasm
