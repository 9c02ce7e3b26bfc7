// Disassembly: instructions, their operands, and the constants that those name. The code has not been verified.
#include <cinttypes>
#include <cstdio>

#include "classes/record.h"
#include "opcodes.h"
#include "tools/decode.h"
#include "utf.h"

namespace {

// ---- Constants ----

// Stands for a name when its index leads to an entry of another kind.
const char* orUnknown(const char* text) { return text ? text : "???"; }

// Never null, so the result can go straight to a %s.
const char* textAt(const cp_item_type* pool, unsigned index) { return orUnknown(constantText(pool, index)); }

void printCharacter(unicode c) {
    switch (c) {
        case '\b': std::printf("\\b"); break;
        case '\t': std::printf("\\t"); break;
        case '\n': std::printf("\\n"); break;
        case '\f': std::printf("\\f"); break;
        case '\r': std::printf("\\r"); break;
        // Printable ASCII goes out as it is and the rest as a backslash and octal digits without
        // padding: the character 0xE9 prints as \351, and 1 as \1.
        default: std::printf(c >= ' ' && c <= '~' ? "%c" : "\\%o", c); break;
    }
}

void PrintUtfReadable(const char* text) {
    // Simple text is printed in one piece. Otherwise next_utf2unicode decodes one character at a
    // time and moves text past it, which is what ends the loop.
    if (is_simple_utf(text)) return prints(text);
    while (*text) printCharacter(next_utf2unicode(&text));
}

struct NameAndType {
    const char* name;
    const char* signature;
};

NameAndType nameAndTypeAt(const cp_item_type* pool, unsigned index) {
    // The index was read from another entry and the code is unverified, so the tag is checked
    // before this entry is split into two further indices.
    if (constantTag(pool, index) != CONSTANT_NameAndType) return {orUnknown(nullptr), orUnknown(nullptr)};
    return {textAt(pool, firstIndex(pool[index])), textAt(pool, secondIndex(pool[index]))};
}

// The entry at index must already be known for a member reference, since it is split without a
// look at its tag. The gap parts a field from its type, as in "<Field Foo.x I>", while a method's
// signature follows directly: "<Method Foo.bar(I)V>".
void printMemberReference(const cp_item_type* pool, unsigned index, const char* kind, const char* gap) {
    const char* owner = orUnknown(GetClassConstantClassName(pool, firstIndex(pool[index])));
    const auto [name, signature] = nameAndTypeAt(pool, secondIndex(pool[index]));
    std::printf("<%s %s.%s%s%s>", kind, owner, name, gap, signature);
}

void PrintConstant(const ClassClass* cb, unsigned index) {
    const cp_item_type* pool = cb->constantpool;
    // An index past the pool is turned into tag 0, which no case matches, so it ends as a bad
    // index and the pool is not read.
    switch (index < cb->constantpool_count ? constantTag(pool, index) : 0) {
        case CONSTANT_Utf8: std::printf("<\"%s\">", textAt(pool, index)); break;
        case CONSTANT_Integer: std::printf("<Integer %d>", pool[index].i); break;
        case CONSTANT_Float: std::printf("<Real %f>", pool[index].f); break;
        // Passed by address because a 64-bit constant fills this entry and the next.
        case CONSTANT_Long: std::printf("<Long %" PRId64 ">", loadWide<int64_t>(&pool[index])); break;
        case CONSTANT_Double: std::printf("<Double %f>", loadWide<double>(&pool[index])); break;
        case CONSTANT_Class: std::printf("<Class %s>", orUnknown(GetClassConstantClassName(pool, index))); break;
        case CONSTANT_String:
            std::printf("<String ");
            PrintStringConstant(cb, index);
            std::printf(">");
            break;
        case CONSTANT_Fieldref: printMemberReference(pool, index, "Field", " "); break;
        case CONSTANT_Methodref: printMemberReference(pool, index, "Method", ""); break;
        case CONSTANT_InterfaceMethodref: printMemberReference(pool, index, "InterfaceMethod", ""); break;
        case CONSTANT_NameAndType: {
            const auto [name, signature] = nameAndTypeAt(pool, index);
            std::printf("<NameAndType %s %s>", name, signature);
            break;
        }
        default: std::printf("<Bad index>"); break;
    }
}

// ---- Operands ----

// An instruction as it stands in the code, wholly inside it.
struct InstructionBytes {
    const methodblock& mb;
    int offset;

    const uint8_t* bytes() const { return mb.code + offset; }
    // Distances count from the opcode, not from the operand: -4 at offset 10 leads to 6. The sum
    // is made in 64 bits because a switch may hold any 32-bit distance.
    int64_t target(int32_t distance) const { return int64_t{offset} + distance; }
};

void printPoolOperand(const InstructionBytes& instruction, unsigned index) {
    std::printf(" #%d ", index);
    PrintConstant(instruction.mb.fb.clazz, index);
}

const char* arrayTypeName(int type) {
    switch (type) {
        case T_ARRAY: return "array";
        case T_CHAR: return "char";
        case T_FLOAT: return "float";
        case T_DOUBLE: return "double";
        case T_BYTE: return "byte";
        case T_SHORT: return "short";
        case T_INT: return "int";
        case T_LONG: return "long";
        default: return "BOGUS TYPE";
    }
}

void printSwitch(const InstructionBytes& instruction) {
    // The table is aligned within the code, so its start depends on the offset of the instruction.
    // It consists of four-byte words, and word 0 is the default distance in both kinds of switch.
    const uint8_t* table = instruction.mb.code + switchTableOffset(instruction.offset);
    auto word = [&](int64_t index) { return readS4(table + 4 * index); };
    auto printCase = [&](int64_t key, int32_t distance) {
        std::printf("\n\t%5" PRId64 ": %" PRId64, key, instruction.target(distance));
    };
    if (*instruction.bytes() == opc_tableswitch) {
        const int32_t low = word(1), high = word(2);
        std::printf(" %d to %d: default=%" PRId64, low, high, instruction.target(word(0)));
        // The distances start at word 3, one for each key: with low 5, key 5 uses word 3 and key 6
        // uses word 4. The key has 64 bits so that the loop can pass a high of INT32_MAX and end.
        for (int64_t key = low; key <= high; key++) printCase(key, word(3 + key - low));
    } else {
        const int32_t pairs = word(1);
        std::printf(" %d: default=%" PRId64, pairs, instruction.target(word(0)));
        // Key and distance alternate from word 2 on: pair 1 is words 2 and 3, pair 2 is words 4
        // and 5.
        for (int pair = 1; pair <= pairs; pair++) printCase(word(2 * pair), word(2 * pair + 1));
    }
}

void printOperands(const InstructionBytes& instruction) {
    const uint8_t* bytes = instruction.bytes();
    const uint8_t opcode = bytes[0];
    switch (kOpcodes[opcode].operands) {
        case Operands::None:
            // These opcodes name their local variable themselves, in runs of four for each type,
            // so the remainder is its number: fload_2 lies 10 after iload_0, and 10 % 4 is 2.
            if (opcode >= opc_iload_0 && opcode <= opc_aload_3) std::printf(" %d", (opcode - opc_iload_0) % 4);
            break;
        // The constant is signed, so the byte 0xFF prints as -1; the number of a local variable
        // below is unsigned and would print as 255.
        case Operands::Byte: std::printf(" %d", static_cast<int8_t>(bytes[1])); break;
        case Operands::Short: std::printf(" %d", readS2(bytes + 1)); break;
        case Operands::Local: std::printf(" %d", bytes[1]); break;
        case Operands::Increment: std::printf(" %d %d", bytes[1], static_cast<int8_t>(bytes[2])); break;
        case Operands::ArrayType: std::printf(" %s", arrayTypeName(bytes[1])); break;
        case Operands::Branch: std::printf(" %" PRId64, instruction.target(readS2(bytes + 1))); break;
        case Operands::Switch: printSwitch(instruction); break;
        case Operands::Pool1: printPoolOperand(instruction, bytes[1]); break;
        case Operands::Pool2:
            if (opcode == opc_anewarray) std::printf(" class");
            printPoolOperand(instruction, readU2(bytes + 1));
            break;
        case Operands::Interface:
            // The count is the last of the three operand bytes, though it is printed before the
            // index.
            std::printf(" (args %d)", bytes[3]);
            printPoolOperand(instruction, readU2(bytes + 1));
            break;
        case Operands::Dimensions:
            std::printf(" #%d dim #%d ", readU2(bytes + 1), bytes[3]);
            PrintConstant(instruction.mb.fb.clazz, readU2(bytes + 1));
            break;
        case Operands::Slot: break;
    }
}

}  // namespace

void PrintStringConstant(const ClassClass* cb, unsigned index) {
    std::printf("\"");
    // A String entry holds the index of its text. The entry itself is read unchecked, so the
    // caller must pass the index of a String: PrintConstant has matched the tag by then.
    PrintUtfReadable(textAt(cb->constantpool, cb->constantpool[index].i));
    std::printf("\"");
}

void PrintCodeSequence(const methodblock& mb) {
    for (int offset = 0; offset < mb.code_length;) {
        const uint8_t opcode = mb.code[offset];
        std::printf("%4d %s", offset, opnames[opcode]);
        // A quick form has no place in a file, so nothing is taken for its operands.
        const bool foreign = opcode >= kFirstQuickOpcode;
        // A quick opcode counts as one byte, and the listing goes on with the byte after it.
        const int length = foreign ? 1 : instructionLength(mb.code, mb.code_length, offset);
        // Zero means that the operands do not fit in the code. The listing has to stop, because
        // offset would not advance and the loop would not end.
        if (length == 0) return prints(" <Bad operands>\n");
        if (!foreign) printOperands({mb, offset});
        std::printf("\n");
        offset += length;
    }
}
