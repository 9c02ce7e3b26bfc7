// Splits a method's code into instructions, and checks what can be checked of each by itself. That covers the
// instructions that are never reached, too.
#include "verifier/check_code.h"

#include <cstdio>

#include "classes.h"
#include "classes/accepted_tags.h"
#include "verifier/verify.h"

namespace verifier {
namespace {

// Takes each method of a class that has code through decoding and then the dataflow, with one
// Types shared by the whole class. A Decoder fills the Method in three passes: it finds where
// instructions begin, checks their operands, and translates the exception table. The first pass
// must be complete before the others, which turn code offsets into instruction numbers. A Fault
// ends the method it arises in, except that those of single operands are gathered first, and the
// remaining methods are still checked.
constexpr int kMaxSwitchSpan = 1000;
constexpr int kShortForms = 4;  // iload_0 to iload_3, and so on
constexpr int kNoInstruction = -1;

// 0 when there is no such instruction. The length may reach past the end of the code.
int instruction_length(const methodblock& mb, int offset) {
    const uint8_t opcode = mb.code[offset];
    if (opcode >= kOpcodeCount) return 0;
    if (kOpcodes[opcode].operands != Operands::Switch) return fixedLength(opcode);

    const int table = switchTableOffset(offset);
    const int entries = table + (opcode == opc_tableswitch ? 12 : 8);
    // Too little code is left for the fixed words of the table, so they must not be read. The
    // length returned reaches past the end, and split() then reports that the code stops in the
    // middle.
    if (entries > mb.code_length) return entries - offset;
    // The number of pairs in a lookupswitch, the lowest key in a tableswitch.
    const int64_t second = readS4(mb.code + table + 4);
    if (opcode == opc_lookupswitch) return second >= 0 && second < kMaxSwitchSpan ? entries + 8 * second - offset : 0;
    // In 64 bits, as the highest key less the lowest may not fit in 32. Keys 1 to 3 give a span of
    // 2 and so three entries, which is why one is added below.
    const int64_t span = readS4(mb.code + table + 8) - second;
    return span >= 0 && span <= kMaxSwitchSpan ? entries + 4 * (span + 1) - offset : 0;
}

Type newArrayType(int code) {
    switch (code) {
        case T_ARRAY: return kObject.array();
        case T_CHAR: return {Item::kChar, 1};
        case T_FLOAT: return kFloat.array();
        case T_DOUBLE: return kDouble.array();
        case T_BYTE: return {Item::kByte, 1};
        case T_SHORT: return {Item::kShort, 1};
        case T_INT: return kInt.array();
        case T_LONG: return kLong.array();
        default: throw Fault{"Bad type passed to opc_newarray"};
    }
}

// Turns iload_2 into iload 2, and so on. False for any other instruction.
bool lengthen(DecodedInstruction& instruction) {
    for (const auto& [shortForm, longForm] : {std::pair(opc_iload_0, opc_iload), std::pair(opc_istore_0, opc_istore)}) {
        // Both the short and the long forms run through int, long, float, double and reference in
        // the same order. For aload_1 the rank is 43 - 26 = 17; 17 / 4 = 4 leads from iload to
        // aload, and 17 % 4 = 1 is the register.
        const int rank = instruction.opcode - shortForm;
        if (rank < 0 || rank > opc_aload_3 - opc_iload_0) continue;
        instruction.opcode = longForm + rank / kShortForms;
        instruction.operand = rank % kShortForms;
        return true;
    }
    return false;
}

class Decoder {
  public:
    // The members are initialized in the order of their declaration, so mb_ has to stay declared
    // ahead of code_data_, which takes its size from it.
    explicit Decoder(Method& method) : method_(method), mb_(method.mb), code_data_(mb_.code_length, kNoInstruction) {}

    void decode() {
        split();
        bool legal = true;
        for (DecodedInstruction& instruction : method_.instructions) {
            // Caught for each instruction, so that one run reports every bad operand of the
            // method.
            try {
                verify_opcode_operands(instruction);
            } catch (const Fault& fault) {
                report(mb_, fault.message);
                report(mb_, "Illegal operand found in instruction at offset " + std::to_string(instruction.offset));
                legal = false;
            }
        }
        // The faults have been reported by now, so this one carries no message and merely ends the
        // method.
        require(legal, "");
        verify_exception_table();
    }

  private:
    void split() {
        for (int offset = 0; offset < mb_.code_length;) {
            const int length = instruction_length(mb_, offset);
            if (length == 0) throw Fault{"Illegal instruction found at offset " + std::to_string(offset)};
            if (offset + length > mb_.code_length) {
                throw Fault{"Code stops in the middle of instruction  starting at offset " + std::to_string(offset)};
            }
            // The number is taken before the instruction is added. With iload_0 at 0 and sipush at
            // 1, the entries from 0 on are 0, 1, -1, -1, and the next instruction, at 4, gets
            // number 2.
            code_data_[offset] = static_cast<int>(method_.instructions.size());
            method_.instructions.push_back({offset, mb_.code[offset]});
            offset += length;
        }
        require(!method_.instructions.empty(), "Empty code");
    }

    // The number of the instruction that begins there.
    int verify_target(int64_t offset, const char* complaint) const {
        // The bounds are tested before the lookup. An offset inside an instruction, such as that
        // of an operand byte, finds kNoInstruction and is refused as well.
        require(offset >= 0 && offset < mb_.code_length && code_data_[offset] != kNoInstruction, complaint);
        return code_data_[offset];
    }

    void verify_constant_pool_type(unsigned index, unsigned mask) const {
        const ClassClass* cb = mb_.fb.clazz;
        require(index >= 1 && index < cb->constantpool_count, "Illegal constant pool index");
        // Bit n of the mask stands for tag n. The index has to be checked first, because the tag
        // is read from the pool with it.
        require(mask >> constantTag(cb->constantpool, index) & 1, "Illegal type in constant pool");
    }

    // The index must already have been shown to be that of a class constant.
    Type classAt(unsigned index) {
        return method_.types.ofClass(GetClassConstantClassName(mb_.fb.clazz->constantpool, index));
    }

    void verify_opcode_operands(DecodedInstruction& instruction) {
        require(instruction.opcode < kFirstQuickOpcode, "Quick instructions shouldn't appear yet.");
        // A short form holds its register in the opcode, so no operand byte may be read for it.
        if (lengthen(instruction)) return checkRegister(instruction);
        const uint8_t* operands = mb_.code + instruction.offset + 1;
        switch (kOpcodes[instruction.opcode].operands) {
            case Operands::Local:
            case Operands::Increment: instruction.operand = operands[0]; return checkRegister(instruction);
            case Operands::ArrayType: instruction.type = newArrayType(operands[0]); return;
            case Operands::Pool1: return checkConstant(instruction, operands[0]);
            case Operands::Dimensions:
            // The byte after the two of the pool index. It is set before checkConstant() runs,
            // which compares it with the depth of the array for a multianewarray.
            case Operands::Interface: instruction.operand2 = operands[2]; [[fallthrough]];
            case Operands::Pool2: return checkConstant(instruction, readU2(operands));
            case Operands::Branch:
                // The distance counts from the branch's own opcode: a goto at 10 with -4 leads to
                // offset 6. What is kept is the number of the instruction there.
                instruction.operand =
                    verify_target(instruction.offset + readS2(operands), "Illegal target of jump or branch");
                instruction.targets = {instruction.operand};
                return;
            case Operands::Switch: return checkSwitch(instruction);
            default: return;
        }
    }

    void checkRegister(const DecodedInstruction& instruction) const {
        const OpcodeInfo& info = kOpcodes[instruction.opcode];
        // A long or double takes two registers, which shows in the two words its load or store
        // moves on the stack. So lload 3 needs at least five registers.
        const int words = info.pops == 2 || info.pushes == 2 ? 2 : 1;
        require(instruction.operand + words <= mb_.nlocals, "Illegal local variable number");
    }

    void checkConstant(DecodedInstruction& instruction, unsigned index) {
        const unsigned mask = acceptedTags(instruction.opcode);
        verify_constant_pool_type(index, mask);
        instruction.operand = static_cast<int>(index);
        // Only an instruction that accepts nothing but a class constant has a type to work out;
        // for the rest the index is enough.
        if (mask != tagMask(CONSTANT_Class)) return;

        const Type type = classAt(index);
        const int dimensions = instruction.operand2;
        // With an empty message, decode() still reports the offset of the instruction.
        if (instruction.opcode == opc_new) require(!type.isArray(), "");
        if (instruction.opcode == opc_multianewarray) require(dimensions >= 1 && dimensions <= type.depth, "");
        // An anewarray names the element, so what it makes is one dimension deeper. A
        // multianewarray names the array itself.
        instruction.type = instruction.opcode == opc_anewarray ? type.array() : type;
    }

    void checkSwitch(DecodedInstruction& instruction) {
        // split() has already shown that the whole table lies within the code, so the reads below
        // stay inside it.
        const int table = switchTableOffset(instruction.offset);
        const int end = instruction.offset + instruction_length(mb_, instruction.offset);
        // Added in 64 bits, so that an extreme distance cannot wrap round to a legal offset before
        // verify_target() sees it.
        const auto target = [&](int at) { return int64_t{instruction.offset} + readS4(mb_.code + at); };
        const int otherwise = verify_target(target(table), "Illegal default target in switch");
        // In both kinds of table the first offset is the fourth word.
        for (int at = table + 12; at < end; at += instruction.opcode == opc_tableswitch ? 4 : 8) {
            instruction.targets.push_back(verify_target(target(at), "Illegal branch in opc_tableswitch"));
        }
        // Added even when there are no cases, so the list is never empty and front() below has
        // something to return; it is then the default.
        instruction.targets.push_back(otherwise);
        instruction.operand = instruction.targets.front();
    }

    void verify_exception_table() {
        constexpr const char* kBadRange = "Illegal exception table range";
        constexpr const char* kBadHandler = "Illegal exception table handler";
        for (const CatchFrame& entry : std::span(mb_.exception_table, mb_.exception_table_length)) {
            require(entry.start_pc <= entry.end_pc, kBadRange);
            Handler handler{verify_target(entry.start_pc, kBadRange), verify_target(entry.end_pc, kBadRange),
                            verify_target(entry.handler_pc, kBadHandler), kObject};
            require(handler.handler > 0, kBadHandler);
            // Catch type 0 stands for any exception, and the handler then keeps kObject as the
            // type of what it catches.
            if (entry.catchType != 0) {
                verify_constant_pool_type(entry.catchType, tagMask(CONSTANT_Class));
                handler.caught = classAt(entry.catchType);
            }
            // The order of the table is kept, and the dataflow refers to the entries by their
            // index in it.
            method_.handlers.push_back(handler);
        }
    }

    Method& method_;
    const methodblock& mb_;
    std::vector<int> code_data_;  // for each byte of the code, the instruction that begins there
};

bool verify_code(Types& types, const methodblock& mb) {
    if (verify_verbose) {
        std::printf("Looking at %s.%s%s 0x%x\n", mb.fb.clazz->name, mb.fb.name, mb.fb.signature, koda::toWord(&mb));
    }
    types.beginMethod(mb);
    bool sound = true;
    try {
        Method method{mb, types, {}};
        Decoder(method).decode();
        method.type = types.ofMethod(mb.fb.signature);
        // A static method with this name has no object to construct, so it is treated as an
        // ordinary one.
        method.isConstructor = mb.fb.name == std::string_view("<init>") && !(mb.fb.access & ACC_STATIC);
        // Where the class needs no constructor call, the object counts as initialized from the
        // first instruction.
        method.thisStartsUninitialized = method.isConstructor && types.needsConstructor(kUninitializedThis);
        run_dataflow(method);
    } catch (const Fault& fault) {
        // Faults from the decoder, the signature and the dataflow all end up here, so none leaves
        // the method.
        report(mb, fault.message);
        sound = false;
    }
    if (verify_verbose) std::puts(sound ? "Okay" : "Failure");
    return sound;
}

}  // namespace

void report(const methodblock& mb, const std::string& message) {
    // An empty message means that the fault was reported where it arose, or that there is nothing
    // to add.
    if (message.empty()) return;
    std::fprintf(stderr, "VERIFIER ERROR %s.%s%s:\n%s\n", mb.fb.clazz->name, mb.fb.name, mb.fb.signature,
                 message.c_str());
}

bool verify_class_codes(ClassClass* cb) {
    Types types(cb);
    bool sound = true;
    for (const methodblock& mb : methodsOf(cb)) {
        // Native and abstract methods have no code to check. As &= evaluates its right side even
        // once sound is false, a bad method does not hide the faults of later ones.
        if (!(mb.fb.access & (ACC_NATIVE | ACC_ABSTRACT))) sound &= verify_code(types, mb);
    }
    return sound;
}

}  // namespace verifier
