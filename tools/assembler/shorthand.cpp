// The words that stand for one or several instructions.
#include <bit>

#include "body.h"

namespace kasm {
namespace {

const std::string kString = "Ljava/lang/String;";

// The constants besides small ints that have an opcode of their own.
struct OwnOpcode {
    Literal::Kind kind;
    uint64_t bits;
    Opcode opcode;
};

constexpr OwnOpcode kOwnOpcodes[] = {
    {Literal::kNull, 0, opc_aconst_null},
    {Literal::kLong, 0, opc_lconst_0},
    {Literal::kLong, 1, opc_lconst_1},
    {Literal::kFloat, 0, opc_fconst_0},
    {Literal::kFloat, std::bit_cast<uint32_t>(1.0f), opc_fconst_1},
    {Literal::kFloat, std::bit_cast<uint32_t>(2.0f), opc_fconst_2},
    {Literal::kDouble, 0, opc_dconst_0},
    {Literal::kDouble, std::bit_cast<uint64_t>(1.0), opc_dconst_1},
};

// How far the load or store for this type lies from the one for ints.
int opcodeDistance(const std::string& signature) {
    switch (signature[0]) {
        case 'J': return opc_lload - opc_iload;
        case 'F': return opc_fload - opc_iload;
        case 'D': return opc_dload - opc_iload;
        case 'L':
        case '[': return opc_aload - opc_iload;
        default: return 0;
    }
}

// The parameter of the print method that takes this type.
std::string printedAs(const std::string& signature) {
    if (signature == "B" || signature == "S") return "I";
    return signature.size() == 1 || signature == kString || signature == "[C" ? signature : "Ljava/lang/Object;";
}

}  // namespace

bool Body::shorthand(const std::string& word) {
    if (word == "push") {
        push(readLiteral(in_));
    } else if (word == "load" || word == "store") {
        accessLocal(word == "load" ? opc_iload : opc_istore);
    } else if (word == "get") {
        accessField(opc_getfield, opc_getstatic);
    } else if (word == "put") {
        accessField(opc_putfield, opc_putstatic);
    } else if (word == "call") {
        call(pool_.readMember(in_, true));
    } else if (word == "create") {
        construct(false);
    } else if (word == "throw") {
        construct(true);
        code_.emit(opc_athrow);
    } else if (word == "print" || word == "println") {
        print(word);
    } else if (word == "for") {
        forLoop();
    } else if (word == "try") {
        tryCatch();
    } else {
        return false;
    }
    return true;
}

void Body::push(const Literal& literal) {
    for (const auto& [kind, bits, opcode] : kOwnOpcodes) {
        if (kind == literal.kind && bits == literal.bits) return void(code_.emit(opcode));
    }
    const auto value = static_cast<int32_t>(literal.bits);
    if (literal.kind == Literal::kInt && value == static_cast<int16_t>(value)) return pushInt(value);
    const int index = pool_.literal(literal, in_);
    if (literal.isWide() || index > UINT8_MAX) {
        code_.emit(literal.isWide() ? opc_ldc2w : opc_ldc2).u2(index);
    } else {
        code_.emit(opc_ldc1).u1(index);
    }
}

void Body::pushInt(int32_t value) {
    if (value >= -1 && value <= 5) {
        code_.emit(opc_iconst_0 + value);
    } else if (value == static_cast<int8_t>(value)) {
        code_.emit(opc_bipush).u1(value);
    } else {
        code_.emit(opc_sipush).u2(value);
    }
}

void Body::accessLocal(int intOpcode) {
    const Local local = readLocal();
    emitLocal(intOpcode + opcodeDistance(local.signature), local.index);
}

void Body::accessField(int instanceOpcode, int staticOpcode) {
    const Member field = pool_.readMember(in_, false);
    emitMember(field.access & kStatic ? staticOpcode : instanceOpcode, pool_.member(Tag::kFieldref, field));
}

void Body::call(const Member& method) {
    if (method.inInterface)
        return emitInterfaceCall(opc_invokeinterface, pool_.member(Tag::kInterfaceMethodref, method));
    const bool direct = method.name == "<init>" || (method.access & kPrivate);
    const int opcode = method.access & kStatic ? opc_invokestatic : direct ? opc_invokenonvirtual : opc_invokevirtual;
    emitMember(opcode, pool_.member(Tag::kMethodref, method));
}

void Body::construct(bool takesMessage) {
    MemberName constructor{readTypeName(in_), "<init>", std::vector<Parameter>{}, {}};
    code_.emit(opc_new).u2(pool_.classEntry(pool_.scope().className(*constructor.owner, pool_.decl())));
    code_.emit(opc_dup);
    if (takesMessage && in_.at(Token::kString)) {
        push(readLiteral(in_));
        constructor.parameters->push_back({{kString, true, in_}, ""});
    }
    call(pool_.scope().member(constructor, true, pool_.decl(), in_));
}

void Body::print(const std::string& method) {
    emitMember(opc_getstatic, pool_.member(Tag::kFieldref, {"java/lang/System", "out", "Ljava/io/PrintStream;"}));
    std::string type = kString;
    if (in_.at(Token::kString)) {
        push(readLiteral(in_));
    } else {
        type = printedAs(pool_.scope().signature(readTypeName(in_), pool_.decl()));
        code_.emit(valueWords(type) == 1 ? opc_swap : opc_dup_x2);
        if (valueWords(type) != 1) code_.emit(opc_pop);
    }
    call({"java/io/PrintStream", method, '(' + type + ")V"});
}

// The test comes last, so that each round takes one jump.
void Body::forLoop() {
    const auto loadBound = [this](Cursor place) {
        std::swap(in_, place);
        in_.at(Token::kNumber) ? push(readLiteral(in_)) : accessLocal(opc_iload);
        in_ = place;
    };
    const auto takeBound = [this] {
        const Cursor place = in_;
        in_.next();
        return place;
    };
    const int counter = readLocal("I").index;
    const std::string top = code_.newLabel(), test = code_.newLabel();
    loadBound(takeBound());
    const Cursor limit = takeBound();
    emitLocal(opc_istore, counter);
    code_.emitJump(opc_goto, targetAt(test));
    code_.defineLabel(top, in_);
    block();
    code_.emit(opc_iinc).u1(counter).u1(1);
    code_.defineLabel(test, in_);
    emitLocal(opc_iload, counter);
    loadBound(limit);
    code_.emitJump(opc_if_icmplt, targetAt(top));
}

void Body::tryCatch() {
    const Target from{"", code_.size(), in_};
    block();
    const Target to{"", code_.size(), in_};
    const std::string done = code_.newLabel();
    bool rejoins = false;
    if (!in_.at("catch")) in_.failExpecting("'catch'");
    while (in_.accept("catch")) {
        if (code_.isOpen()) {
            code_.emitJump(opc_goto, targetAt(done));
            rejoins = true;
        }
        const std::string entry = code_.newLabel();
        code_.defineLabel(entry, in_);
        code_.addHandler(from, to, targetAt(entry), readCatchType());
        block();
    }
    if (rejoins) code_.defineLabel(done, in_);
}

}  // namespace kasm
