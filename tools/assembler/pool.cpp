// Builds the constant pool.
#include "pool.h"

namespace kasm {
namespace {

Bytes entryOf(Tag tag) { return Bytes().u1(static_cast<uint8_t>(tag)); }

}  // namespace

Pool::Pool(const ClassDecl& decl, const Scope& scope) : decl_(decl), scope_(scope) {
    for (Cursor in : decl.constants) {
        const std::string name = in.name();
        in.expect("=");
        if (!named_.emplace(name, readEntry(in)).second) in.fail("constant " + name + " is defined twice");
    }
}

int Pool::readEntry(Cursor& in) {
    if (in.accept("bytes")) return append(in.bytes());
    if (in.accept("utf8")) return utf8(in.string());
    if (in.accept("class")) return readClass(in);
    if (in.accept("field")) return member(Tag::kFieldref, readMember(in, false));
    if (in.accept("method")) return member(Tag::kMethodref, readMember(in, true));
    if (in.accept("imethod")) return member(Tag::kInterfaceMethodref, readMember(in, true));
    return readConstant(in);
}

int Pool::append(const std::vector<uint8_t>& entry) {
    const int index = count_;
    const bool wide = !entry.empty() && (Tag{entry[0]} == Tag::kLong || Tag{entry[0]} == Tag::kDouble);
    count_ += wide ? 2 : 1;
    if (count_ > UINT16_MAX) decl_.place.failHere("too many constants");
    entries_.append(entry);
    return index;
}

int Pool::share(const Bytes& entry) {
    int& index = indexes_[std::string(entry.data.begin(), entry.data.end())];
    if (!index) index = append(entry.data);
    return index;
}

int Pool::utf8(const std::string& text) {
    if (text.size() > UINT16_MAX) decl_.place.failHere("a text is too long");
    return share(entryOf(Tag::kUtf8).u2(text.size()).append({text.begin(), text.end()}));
}

int Pool::classEntry(const std::string& name) { return share(entryOf(Tag::kClass).u2(utf8(name))); }

int Pool::literal(const Literal& literal, const Cursor& place) {
    switch (literal.kind) {
        case Literal::kInt: return share(entryOf(Tag::kInteger).u4(literal.bits));
        case Literal::kFloat: return share(entryOf(Tag::kFloat).u4(literal.bits));
        case Literal::kLong: return share(entryOf(Tag::kLong).u4(literal.bits >> 32).u4(literal.bits));
        case Literal::kDouble: return share(entryOf(Tag::kDouble).u4(literal.bits >> 32).u4(literal.bits));
        case Literal::kString: return share(entryOf(Tag::kString).u2(utf8(literal.text)));
        default: place.fail("null is not a constant");
    }
}

int Pool::member(Tag tag, const Member& member) {
    const int owner = classEntry(member.owner);
    const int name = utf8(member.name);
    const int nameAndType = share(entryOf(Tag::kNameAndType).u2(name).u2(utf8(member.signature)));
    const int index = share(entryOf(tag).u2(owner).u2(nameAndType));
    memberSignatures_[index] = member.signature;
    return index;
}

std::string Pool::memberSignature(int index) const {
    const auto found = memberSignatures_.find(index);
    return found == memberSignatures_.end() ? "" : found->second;
}

int Pool::readRawIndex(Cursor& in) {
    in.expect("#");
    if (in.at(Token::kNumber)) return in.integer(0, UINT16_MAX);
    const std::string& name = in.name();
    if (!named_.contains(name)) in.fail("unknown constant " + name);
    return named_[name];
}

int Pool::readConstant(Cursor& in) { return in.at("#") ? readRawIndex(in) : literal(readLiteral(in), in); }

int Pool::readClass(Cursor& in) {
    return in.at("#") ? readRawIndex(in) : classEntry(scope_.className(readTypeName(in), decl_));
}

Member Pool::readMember(Cursor& in, bool isMethod) const {
    return scope_.member(readMemberName(in), isMethod, decl_, in);
}

void Pool::writeAttributes(Bytes& out, const std::vector<Attribute>& attributes) {
    out.u2(attributes.size());
    for (const auto& [name, bytes] : attributes) out.u2(utf8(name)).u4(bytes.size()).append(bytes);
}

}  // namespace kasm
