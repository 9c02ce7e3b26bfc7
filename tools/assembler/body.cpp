// The instructions and directives of a method body.
#include "body.h"

#include <algorithm>

namespace kasm {
namespace {

// Assembles a method body in one pass: statements are read from in_ and their bytes go straight to
// code_, while the entries they need are added to the pool. A statement is tried as a label, then
// as shorthand, then as a directive, then as an instruction, whose operand kind decides how the
// rest is read. Names of locals turn into slot numbers on the way, and localsUsed_ keeps the
// highest slot count seen. assemble starts the pass and afterwards adds what depends on the
// finished code: the implied return, the sizes and the tables.
constexpr std::pair<std::string_view, int> kArrayTypes[] = {
    {"boolean", 4}, {"char", 5}, {"float", 6}, {"double", 7}, {"byte", 8}, {"short", 9}, {"int", 10}, {"long", 11},
};

// Loads and stores come in the order int, long, float, double, reference; the short ones in runs of four.
constexpr const char* kLocalSignatures[] = {"I", "J", "F", "D", "Ljava/lang/Object;"};
constexpr int kShortLocals = 4;

bool isBetween(int opcode, int first, int last) { return opcode >= first && opcode <= last; }

std::optional<int> opcodeNamed(const std::string& name) {
    for (int opcode = 0; opcode < kOpcodeCount; ++opcode) {
        if (name == opnames[opcode]) return opcode;
    }
    return std::nullopt;
}

// The locals that a one-byte load or store needs; 0 for any other instruction.
int impliedLocals(int opcode) {
    for (int first : {opc_iload_0, opc_istore_0}) {
        const int rank = opcode - first;
        if (isBetween(rank, 0, opc_aload_3 - opc_iload_0)) {
            // Rank 5 of the loads is lload_1: 5 % 4 gives slot 1, 5 / 4 gives long, and 1 + 2
            // words makes 3 locals. The stores repeat the same layout.
            return rank % kShortLocals + valueWords(kLocalSignatures[rank / kShortLocals]);
        }
    }
    return 0;
}

int memberStackChange(int opcode, const std::string& signature) {
    switch (opcode) {
        case opc_getstatic: return valueWords(signature);
        case opc_putstatic: return -valueWords(signature);
        case opc_getfield: return valueWords(signature) - 1;
        case opc_putfield: return -valueWords(signature) - 1;
        case opc_invokestatic:
        case opc_invokestatic_quick: return resultWords(signature) - argumentWords(signature);
        default: return resultWords(signature) - argumentWords(signature) - 1;
    }
}

}  // namespace

Body::Body(const MemberDecl& method, Pool& pool) : method_(method), pool_(pool), in_(*method.body) {
    if (!(method.access & kStatic)) declareLocal("this", 'L' + pool.decl().name + ';');
    if (!method.parameters) {
        // Without parameter names the arguments get slots but no entries in locals_, so findLocal
        // does not know them. For (IJ)V in an instance method, nextLocal_ goes from 1 to 4.
        localsUsed_ = nextLocal_ += argumentWords(method.type.text);
        return;
    }
    for (const auto& [type, name] : *method.parameters) declareLocal(name, pool.scope().signature(type, pool.decl()));
}

std::vector<uint8_t> Body::assemble() {
    block();
    const bool isVoid = resultWords(pool_.scope().signature(method_, pool_.decl())) == 0;
    // An open end of a void method gets its return here; the exact directive turns that off and
    // leaves the code as written.
    if (isVoid && code_.isOpen() && !exact_) code_.emit(opc_return);

    // A size given by the stack or locals directive wins over the measured one, even if it is
    // smaller.
    const int stack = declaredStack_.value_or(code_.maxStack());
    const int locals = declaredLocals_.value_or(localsUsed_);
    if (stack > UINT8_MAX || locals > UINT8_MAX || code_.size() > UINT16_MAX) in_.fail(method_.name + " is too large");
    if (!lines_.data.empty()) {
        attributes_.push_back({"LineNumberTable", Bytes().u2(lines_.data.size() / 4).append(lines_.data).data});
    }
    if (listVariables_) attributes_.push_back(variableTable());

    Bytes out;
    code_.write(out.u1(stack).u1(locals));
    pool_.writeAttributes(out, attributes_);
    return out.data;
}

Attribute Body::variableTable() {
    Bytes table;
    table.u2(locals_.size());
    for (const auto& [name, signature, index] : locals_) {
        // Each variable is listed as live from 0 to the end of the code, which is why the table is
        // built after the body.
        table.u2(0).u2(code_.size()).u2(pool_.utf8(name)).u2(pool_.utf8(signature)).u2(index);
    }
    return {"LocalVariableTable", table.data};
}

void Body::block() {
    in_.expect("{");
    while (!in_.accept("}")) statement();
}

void Body::statement() {
    const std::string& word = in_.word("an instruction");
    // Tested first, so a word followed by a colon is a label even when an instruction has the same
    // name.
    if (in_.accept(":")) return code_.defineLabel(word, in_);
    if (shorthand(word) || directive(word)) return;
    const std::optional<int> opcode = opcodeNamed(word);
    if (!opcode) in_.fail("unknown instruction " + word);
    instruction(*opcode);
}

bool Body::directive(const std::string& word) {
    if (word == "local") {
        const std::string signature = pool_.scope().signature(readTypeName(in_), pool_.decl());
        do {
            declareLocal(in_.word("a name"), signature);
        } while (in_.accept(","));
    } else if (word == "handler") {
        const int type = readCatchType();
        // Separate declarators are evaluated in order; as arguments of one call the reads could
        // happen in any order and swap the targets.
        const Target from = readTarget(), to = readTarget(), entry = readTarget();
        code_.addHandler(from, to, entry, type);
    } else if (word == "bytes") {
        // Each byte is emitted as a nop and then overwritten, so it enters the code without being
        // treated as the instruction it may encode.
        for (uint8_t byte : in_.bytes()) code_.emit(opc_nop).data.back() = byte;
    } else if (word == "line") {
        lines_.u2(code_.size()).u2(in_.integer(0, UINT16_MAX));
    } else if (word == "stack") {
        declaredStack_ = in_.integer(0, UINT8_MAX);
    } else if (word == "locals") {
        declaredLocals_ = in_.integer(0, UINT8_MAX);
    } else if (word == "attribute") {
        attributes_.push_back(readAttribute(in_));
    } else if (word == "exact") {
        exact_ = true;
    } else if (word == "variables") {
        listVariables_ = true;
    } else {
        return false;
    }
    return true;
}

void Body::instruction(int opcode) {
    switch (kOpcodes[opcode].operands) {
        case Operands::None:
            localsUsed_ = std::max(localsUsed_, impliedLocals(opcode));
            code_.emit(opcode, opcode == opc_verifystack ? 0 : kOpcodes[opcode].pushes - kOpcodes[opcode].pops);
            break;
        case Operands::Byte: code_.emit(opcode).u1(in_.integer(INT8_MIN, INT8_MAX)); break;
        case Operands::Short: code_.emit(opcode).u2(in_.integer(INT16_MIN, INT16_MAX)); break;
        case Operands::Slot: code_.emit(opcode).u1(in_.integer(0, UINT8_MAX)).u1(in_.integer(0, UINT8_MAX)); break;
        case Operands::Local: return localInstruction(opcode);
        case Operands::Increment: return increment();
        case Operands::ArrayType: return newArray();
        case Operands::Pool1:
        case Operands::Pool2: return poolInstruction(opcode);
        case Operands::Branch: return code_.emitJump(opcode, readTarget());
        case Operands::Interface: return interfaceCall(opcode);
        case Operands::Switch: return switchInstruction(opcode);
        case Operands::Dimensions: {
            const int index = pool_.readClass(in_);
            const int dimensions = in_.integer(0, UINT8_MAX);
            // Pops one size per dimension and pushes the array: 3 dimensions change the stack by
            // -2.
            code_.emit(opcode, 1 - dimensions).u2(index).u1(dimensions);
        }
    }
}

void Body::localInstruction(int opcode) {
    const bool isStore = isBetween(opcode, opc_istore, opc_astore);
    const char* signature = opcode == opc_ret ? "I" : kLocalSignatures[opcode - (isStore ? opc_istore : opc_iload)];
    const int words = valueWords(signature);
    // A number keeps the long form as written, while a name may be shortened below. ret has no
    // short form and takes this path for both.
    if (in_.at(Token::kNumber) || opcode == opc_ret) {
        code_.emit(opcode).u1(readLocalIndex(words));
        return;
    }
    const Local local = readLocal(isStore ? signature : nullptr);
    // The instruction may be wider than the local's declaration: lstore on an int local in slot 3
    // touches slots 3 and 4, so 5 are needed.
    localsUsed_ = std::max(localsUsed_, local.index + words);
    emitLocal(opcode, local.index);
}

void Body::increment() { code_.emit(opc_iinc).u1(readLocalIndex(1)).u1(in_.integer(INT8_MIN, INT8_MAX)); }

void Body::newArray() {
    Bytes& operands = code_.emit(opc_newarray);
    for (const auto& [name, type] : kArrayTypes) {
        if (in_.accept(name)) return void(operands.u1(type));
    }
    if (!in_.at(Token::kNumber)) in_.failExpecting("a primitive type");
    operands.u1(in_.integer(0, UINT8_MAX));
}

void Body::poolInstruction(int opcode) {
    if (isBetween(opcode, opc_ldc1, opc_ldc2w) || isBetween(opcode, opc_ldc1_quick, opc_ldc2w_quick)) {
        const int index = pool_.readConstant(in_);
        if (kOpcodes[opcode].operands == Operands::Pool2) return void(code_.emit(opcode).u2(index));
        if (index > UINT8_MAX) in_.fail("the constant is out of the reach of ldc1");
        code_.emit(opcode).u1(index);
    } else if (isBetween(opcode, opc_getstatic, opc_putfield)) {
        emitMember(opcode, readMemberEntry(Tag::kFieldref));
    } else if (isBetween(opcode, opc_getstatic_quick, opc_putstatic2_quick)) {
        code_.emit(opcode).u2(readMemberEntry(Tag::kFieldref));
    } else if (kOpcodes[opcode].pops == kVaries) {
        emitMember(opcode, readMemberEntry(Tag::kMethodref));
    } else {
        code_.emit(opcode).u2(pool_.readClass(in_));
    }
}

int Body::readMemberEntry(Tag tag) {
    return in_.at("#") ? pool_.readRawIndex(in_) : pool_.member(tag, pool_.readMember(in_, tag != Tag::kFieldref));
}

void Body::emitMember(int opcode, int index) {
    code_.emit(opcode, memberStackChange(opcode, pool_.memberSignature(index))).u2(index);
}

void Body::interfaceCall(int opcode) {
    const int index = readMemberEntry(Tag::kInterfaceMethodref);
    // With no number the count comes from the signature; a first number replaces it, and a second
    // one sets the last byte, otherwise 0.
    if (!in_.at(Token::kNumber)) return emitInterfaceCall(opcode, index);
    const int count = in_.integer(0, UINT8_MAX);
    emitInterfaceCall(opcode, index, count, in_.at(Token::kNumber) ? in_.integer(0, UINT8_MAX) : 0);
}

void Body::emitInterfaceCall(int opcode, int index, std::optional<int> count, int cache) {
    const std::string signature = pool_.memberSignature(index);
    // The receiver counts as one word: (IJ)V gives 3 + 1 = 4. A given count alters this operand
    // only, not the stack change.
    const int words = count.value_or(argumentWords(signature) + 1);
    code_.emit(opcode, memberStackChange(opcode, signature)).u2(index).u1(words).u1(cache);
}

void Body::switchInstruction(int opcode) {
    std::vector<std::pair<int, Target>> cases;
    std::optional<Target> otherwise;
    for (in_.expect("{"); !in_.accept("}"); in_.accept(",")) {
        const bool isDefault = in_.accept("default");
        const int key = isDefault ? 0 : in_.integer(INT32_MIN, INT32_MAX);
        in_.expect(":");
        if (isDefault) {
            otherwise = readTarget();
        } else {
            cases.emplace_back(key, readTarget());
        }
    }
    if (!otherwise) in_.fail("the switch has no default");

    Bytes& operands = code_.emit(opcode);
    // The opcode is at size() - 1, and zero bytes pad up to the table, which starts at a multiple
    // of four: an opcode at 5 gets two, for a table at 8.
    operands.data.resize(switchTableOffset(code_.size() - 1));
    code_.appendOffset(*otherwise, 4);
    if (opcode == opc_lookupswitch) {
        operands.u4(cases.size());
        for (const auto& [key, target] : cases) {
            operands.u4(key);
            code_.appendOffset(target, 4);
        }
        return;
    }
    const std::map<int64_t, Target> table(cases.begin(), cases.end());
    if (table.empty()) in_.fail("the table has no keys");
    const int64_t low = table.begin()->first, high = table.rbegin()->first;
    // Keys are 64-bit here so that this difference and the loop's last increment cannot overflow.
    // The limit stops keys far apart from filling memory before assemble checks the code size.
    if (high - low > UINT16_MAX) in_.fail("the table is too large");
    operands.u4(low).u4(high);
    // Gaps go to the default: keys 1 and 4 give four offsets, with 2 and 3 taking the default's.
    for (int64_t key = low; key <= high; ++key) code_.appendOffset(table.contains(key) ? table.at(key) : *otherwise, 4);
}

Target Body::readTarget() {
    // Half the int range leaves room to add a code position without overflow.
    if (in_.at(Token::kNumber)) return {"", in_.integer(INT32_MIN / 2, INT32_MAX / 2), in_};
    return targetAt(in_.word("a label"));
}

int Body::readCatchType() { return in_.accept("any") ? 0 : pool_.readClass(in_); }

const Body::Local* Body::findLocal(const std::string& name) const {
    const auto found = std::ranges::find(locals_, name, &Local::name);
    return found == locals_.end() ? nullptr : &*found;
}

Body::Local Body::declareLocal(const std::string& name, const std::string& signature) {
    if (findLocal(name)) in_.fail("local " + name + " is defined twice");
    const Local local{name, signature, nextLocal_};
    // An unnamed parameter still takes its slots but is not listed, so several may go unnamed.
    if (!name.empty()) locals_.push_back(local);
    nextLocal_ += valueWords(signature);
    localsUsed_ = std::max(localsUsed_, nextLocal_);
    return local;
}

Body::Local Body::readLocal(const char* signatureIfNew) {
    const std::string& name = in_.word("a local");
    if (const Local* local = findLocal(name)) return *local;
    if (!signatureIfNew) in_.fail("unknown local " + name);
    return declareLocal(name, signatureIfNew);
}

int Body::readLocalIndex(int words) {
    const int index = in_.at(Token::kNumber) ? in_.integer(0, UINT8_MAX) : readLocal().index;
    localsUsed_ = std::max(localsUsed_, index + words);
    return index;
}

// The shortest form of a load or store.
void Body::emitLocal(int opcode, int index) {
    if (index >= kShortLocals) return void(code_.emit(opcode).u1(index));
    const bool isStore = opcode >= opc_istore;
    const int type = opcode - (isStore ? opc_istore : opc_iload);
    // For lstore to slot 2, type 1 gives 1 * 4 + 2 = 6, and istore_0 + 6 is lstore_2.
    code_.emit((isStore ? opc_istore_0 : opc_iload_0) + type * kShortLocals + index);
}

}  // namespace kasm
