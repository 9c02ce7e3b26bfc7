// The constant pool of the class being assembled, and the operands that become its entries.
#pragma once

#include "scope.h"

namespace kasm {

// Big-endian output.
struct Bytes {
    std::vector<uint8_t> data;

    Bytes& u1(uint64_t value) {
        data.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    Bytes& u2(uint64_t value) { return u1(value >> 8).u1(value); }
    Bytes& u4(uint64_t value) { return u2(value >> 16).u2(value); }
    Bytes& append(const std::vector<uint8_t>& bytes) {
        for (uint8_t byte : bytes) data.push_back(byte);
        return *this;
    }
};

constexpr uint32_t kMagic = 0xCAFEBABE;

enum class Tag : uint8_t {
    kUtf8 = 1,
    kInteger = 3,
    kFloat,
    kLong,
    kDouble,
    kClass,
    kString,
    kFieldref,
    kMethodref,
    kInterfaceMethodref,
    kNameAndType,
};

class Pool {
  public:
    // Enters the class's named constants.
    Pool(const ClassDecl& decl, const Scope& scope);

    const ClassDecl& decl() const { return decl_; }
    const Scope& scope() const { return scope_; }

    // Each gives an entry's index. Equal entries are shared.
    int utf8(const std::string& text);
    int classEntry(const std::string& name);
    int literal(const Literal& literal, const Cursor& place);
    int member(Tag tag, const Member& member);

    // Operands, any of which may also be `#12` or `#name`.
    int readRawIndex(Cursor& in);
    int readConstant(Cursor& in);
    int readClass(Cursor& in);

    Member readMember(Cursor& in, bool isMethod) const;
    std::string memberSignature(int index) const;  // empty unless the entry is a member

    void writeAttributes(Bytes& out, const std::vector<Attribute>& attributes);
    void write(Bytes& out) const { out.u2(count_).append(entries_.data); }

  private:
    int readEntry(Cursor& in);
    int share(const Bytes& entry);
    int append(const std::vector<uint8_t>& entry);

    const ClassDecl& decl_;
    const Scope& scope_;
    Bytes entries_;
    int count_ = 1;
    std::map<std::string, int> indexes_;  // by the entry's bytes
    std::map<std::string, int> named_;
    std::map<int, std::string> memberSignatures_;
};

}  // namespace kasm
