// Parses the declarations of a text, skipping the bodies.
#include "declarations.h"

namespace kasm {
namespace {

constexpr std::pair<std::string_view, Access> kModifiers[] = {
    {"public", kPublic}, {"private", kPrivate},           {"protected", kProtected},   {"static", kStatic},
    {"final", kFinal},   {"synchronized", kSynchronized}, {"threadsafe", kThreadsafe}, {"transient", kTransient},
    {"native", kNative}, {"abstract", kAbstract},
};

std::optional<int> readModifier(Cursor& in) {
    if (in.at(Token::kNumber)) return in.integer(0, UINT16_MAX);
    for (const auto& [name, bit] : kModifiers) {
        if (in.accept(name)) return bit;
    }
    return std::nullopt;
}

uint16_t readModifiers(Cursor& in) {
    int access = 0;
    while (const std::optional<int> bits = readModifier(in)) access |= *bits;
    return static_cast<uint16_t>(access);
}

void skipBlock(Cursor& in) {
    const Cursor start = in;
    int depth = 0;
    do {
        if (in.at(Token::kEnd)) start.failHere("this '{' is never closed");
        depth += in.at("{") - in.at("}");
        in.next();
    } while (depth > 0);
}

void skipValue(Cursor& in) {
    in.accept("#");
    in.next();
}

void skipConstant(Cursor& in) {
    in.word("a name");
    in.expect("=");
    if (in.accept("bytes")) {
        in.bytes();
    } else if (in.accept("field") || in.accept("method") || in.accept("imethod")) {
        readMemberName(in);
    } else if (in.accept("class") || in.accept("utf8")) {
        in.name();
    } else {
        readLiteral(in);
    }
}

// What follows a member's name.
void readMemberTail(Cursor& in, MemberDecl& member) {
    if (in.at("(")) member.parameters = readParameters(in);
    if (in.accept("=")) {
        member.value = in;
        skipValue(in);
    }
    while (in.accept("with")) member.attributes.push_back(readAttribute(in));
    if (in.at("{")) {
        member.body = in;
        skipBlock(in);
    }
    member.isMethod = member.parameters || member.body || member.type.text.starts_with('(');
}

void readMembers(Cursor& in, ClassDecl& decl) {
    const uint16_t access = readModifiers(in);
    const bool untyped = in.at("{") || in.at("<init>");
    const TypeName type = untyped ? TypeName{"void", false, in} : readTypeName(in);
    do {
        MemberDecl member{access, type};
        if (untyped && in.at("{")) {
            member.name = "<clinit>";
            member.parameters.emplace();
        } else {
            member.name = in.name();
        }
        readMemberTail(in, member);
        if ((decl.access & kInterface) && member.isMethod && !member.body) member.access |= kPublic | kAbstract;
        decl.members.push_back(std::move(member));
    } while (in.accept(","));
}

void readClassItem(Cursor& in, ClassDecl& decl) {
    if (in.accept("source")) {
        decl.sourceFile = in.string();
    } else if (in.accept("version")) {
        decl.majorVersion = in.integer(0, UINT16_MAX);
        decl.minorVersion = in.integer(0, UINT16_MAX);
    } else if (in.accept("attribute")) {
        decl.attributes.push_back(readAttribute(in));
    } else if (in.accept("const")) {
        decl.constants.push_back(in);
        skipConstant(in);
    } else {
        readMembers(in, decl);
    }
}

std::vector<TypeName> readTypeNames(Cursor& in) {
    std::vector<TypeName> names;
    do {
        names.push_back(readTypeName(in));
    } while (in.accept(","));
    return names;
}

void readAncestors(Cursor& in, ClassDecl& decl, bool isInterface) {
    if (decl.name != "java/lang/Object") decl.superclass = TypeName{"java/lang/Object", false, in};
    if (in.accept("extends")) {
        if (in.accept("none")) {
            decl.superclass.reset();
        } else if (isInterface) {
            decl.interfaces = readTypeNames(in);
        } else {
            decl.superclass = readTypeName(in);
        }
    }
    if (in.accept("implements")) decl.interfaces = readTypeNames(in);
}

ClassDecl readClass(Cursor& in) {
    ClassDecl decl{in};
    decl.access = readModifiers(in);
    const bool isInterface = in.accept("interface");
    if (isInterface) {
        decl.access |= kInterface;
    } else {
        in.expect("class");
    }
    decl.name = in.name();
    readAncestors(in, decl, isInterface);
    in.expect("{");
    while (!in.accept("}")) readClassItem(in, decl);
    return decl;
}

}  // namespace

TypeName readTypeName(Cursor& in) {
    const bool quoted = in.at(Token::kString);
    std::string text = quoted ? in.string() : in.word("a type");
    return {std::move(text), quoted, in};
}

std::vector<Parameter> readParameters(Cursor& in) {
    std::vector<Parameter> parameters;
    in.expect("(");
    while (!in.accept(")")) {
        if (!parameters.empty()) in.expect(",");
        parameters.push_back({readTypeName(in), ""});
        if (in.at(Token::kWord)) parameters.back().name = in.name();
    }
    return parameters;
}

Attribute readAttribute(Cursor& in) { return {in.string(), in.bytes()}; }

MemberName readMemberName(Cursor& in) {
    MemberName member;
    const bool quoted = in.at(Token::kString);
    member.name = in.name();
    if (quoted && in.at(Token::kWord) && in.peek().text.starts_with('.')) {
        member.owner = TypeName{member.name, true, in};
        member.name = in.name().substr(1);
    } else if (const size_t dot = member.name.rfind('.'); !quoted && dot != std::string::npos) {
        member.owner = TypeName{member.name.substr(0, dot), false, in};
        member.name.erase(0, dot + 1);
    }
    if (member.owner && member.name.empty()) member.name = in.string();
    if (in.at("(")) member.parameters = readParameters(in);
    if (in.accept(":")) member.type = readTypeName(in);
    return member;
}

Library declare(const std::vector<Source>& sources) {
    Library classes;
    for (const Source& source : sources) {
        Cursor in(std::make_shared<TokenFile>(tokenize(source)));
        while (!in.at(Token::kEnd)) classes.push_back(std::make_shared<ClassDecl>(readClass(in)));
    }
    return classes;
}

}  // namespace kasm
