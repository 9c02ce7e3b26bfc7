// Classes and members as declared. Bodies and constants are kept as places in the text and read only when the
// class is assembled, once every class that they may name is known.
#pragma once

#include <optional>

#include "lexer.h"

namespace kasm {

enum Access : uint16_t {
    kPublic = 0x0001,
    kPrivate = 0x0002,
    kProtected = 0x0004,
    kStatic = 0x0008,
    kFinal = 0x0010,
    kSynchronized = 0x0020,
    kThreadsafe = 0x0040,
    kTransient = 0x0080,
    kNative = 0x0100,
    kInterface = 0x0200,
    kAbstract = 0x0400,
};

// A type or a class as written.
struct TypeName {
    std::string text;
    bool quoted;
    Cursor place;  // just after it
};

TypeName readTypeName(Cursor& in);

struct Parameter {
    TypeName type;
    std::string name;  // may be empty
};

// From the opening parenthesis to the closing one.
std::vector<Parameter> readParameters(Cursor& in);

struct Attribute {
    std::string name;
    std::vector<uint8_t> bytes;
};

Attribute readAttribute(Cursor& in);

struct MemberDecl {
    uint16_t access = 0;
    TypeName type;  // of a method: its result, or the whole signature when there is no parameter list
    std::string name{};
    bool isMethod = false;
    std::optional<std::vector<Parameter>> parameters{};
    std::optional<Cursor> body{};   // at the opening brace
    std::optional<Cursor> value{};  // of a constant field
    std::vector<Attribute> attributes{};
};

struct ClassDecl {
    Cursor place;
    uint16_t access = 0;
    std::string name{};
    std::optional<TypeName> superclass{};
    std::vector<TypeName> interfaces{};
    std::vector<MemberDecl> members{};
    std::vector<Cursor> constants{};  // each at the name of a `const`
    std::optional<std::string> sourceFile{};
    std::vector<Attribute> attributes{};
    int majorVersion = 45;
    int minorVersion = 3;
};

// A member as an instruction names it: [owner.]name[(parameters)][:type]
struct MemberName {
    std::optional<TypeName> owner;
    std::string name;
    std::optional<std::vector<Parameter>> parameters;
    std::optional<TypeName> type;
};

MemberName readMemberName(Cursor& in);

// The declarations of a class file, which must be one that the machine loads.
ClassDecl readClassFile(const std::string& path);

}  // namespace kasm
