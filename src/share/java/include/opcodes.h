// The instruction set. The interpreter, the verifier, the disassembler and the assembler all derive from this table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// What follows an opcode byte. Numbers are big-endian.
enum class Operands : uint8_t {
    None,
    Byte,        // s1 value
    Short,       // s2 value
    Local,       // u1 index of a local
    Increment,   // u1 index of a local, s1 amount
    ArrayType,   // u1 element type
    Pool1,       // u1 pool index
    Pool2,       // u2 pool index
    Slot,        // u1 word or method-table slot, u1 argument words
    Branch,      // s2 offset from the opcode
    Dimensions,  // u2 pool index, u1 dimensions
    Interface,   // u2 pool index, u1 argument words, u1 cached slot
    Switch,      // padding to a multiple of 4, then a table of s4 words
};

// A count of stack words that depends on the operands.
constexpr int8_t kVaries = -1;

// X(value, name, operands, words popped, words pushed, what the verifier pops, what it pushes)
//
// The verifier's two lists have a symbol for each value, the deepest first. A long or a double is one value, of two
// words, except to the digits.
//   I F L D   int, float, long, double        A   a reference: popped, any; pushed, what the instruction says
//   O         an object that is no array      a   an int or a reference
//   [I] ...   a one-dimensional array of I, L, F, D, B (bytes), C (chars) or S (shorts)
//   [A]       an array of references          [?] any array
//   *         the type that the instruction names, or makes
//   R         the return address of a jsr
//   1 2 3 4   any one word, pushed as it was popped; the two words of a long or double only where a + joins digits
//   ?         the instruction decides (the verifier never meets the quick forms)
// clang-format off
#define KODA_OPCODES(X) \
    X(0, nop, None, 0, 0, "", "") \
    X(1, aconst_null, None, 0, 1, "", "A") \
    X(2, iconst_m1, None, 0, 1, "", "I") \
    X(3, iconst_0, None, 0, 1, "", "I") \
    X(4, iconst_1, None, 0, 1, "", "I") \
    X(5, iconst_2, None, 0, 1, "", "I") \
    X(6, iconst_3, None, 0, 1, "", "I") \
    X(7, iconst_4, None, 0, 1, "", "I") \
    X(8, iconst_5, None, 0, 1, "", "I") \
    X(9, lconst_0, None, 0, 2, "", "L") \
    X(10, lconst_1, None, 0, 2, "", "L") \
    X(11, fconst_0, None, 0, 1, "", "F") \
    X(12, fconst_1, None, 0, 1, "", "F") \
    X(13, fconst_2, None, 0, 1, "", "F") \
    X(14, dconst_0, None, 0, 2, "", "D") \
    X(15, dconst_1, None, 0, 2, "", "D") \
    X(16, bipush, Byte, 0, 1, "", "I") \
    X(17, sipush, Short, 0, 1, "", "I") \
    X(18, ldc1, Pool1, 0, 1, "", "?") \
    X(19, ldc2, Pool2, 0, 1, "", "?") \
    X(20, ldc2w, Pool2, 0, 2, "", "?") \
    X(21, iload, Local, 0, 1, "", "I") \
    X(22, lload, Local, 0, 2, "", "L") \
    X(23, fload, Local, 0, 1, "", "F") \
    X(24, dload, Local, 0, 2, "", "D") \
    X(25, aload, Local, 0, 1, "", "A") \
    X(26, iload_0, None, 0, 1, "", "I") \
    X(27, iload_1, None, 0, 1, "", "I") \
    X(28, iload_2, None, 0, 1, "", "I") \
    X(29, iload_3, None, 0, 1, "", "I") \
    X(30, lload_0, None, 0, 2, "", "L") \
    X(31, lload_1, None, 0, 2, "", "L") \
    X(32, lload_2, None, 0, 2, "", "L") \
    X(33, lload_3, None, 0, 2, "", "L") \
    X(34, fload_0, None, 0, 1, "", "F") \
    X(35, fload_1, None, 0, 1, "", "F") \
    X(36, fload_2, None, 0, 1, "", "F") \
    X(37, fload_3, None, 0, 1, "", "F") \
    X(38, dload_0, None, 0, 2, "", "D") \
    X(39, dload_1, None, 0, 2, "", "D") \
    X(40, dload_2, None, 0, 2, "", "D") \
    X(41, dload_3, None, 0, 2, "", "D") \
    X(42, aload_0, None, 0, 1, "", "A") \
    X(43, aload_1, None, 0, 1, "", "A") \
    X(44, aload_2, None, 0, 1, "", "A") \
    X(45, aload_3, None, 0, 1, "", "A") \
    X(46, iaload, None, 2, 1, "[I]I", "I") \
    X(47, laload, None, 2, 2, "[L]I", "L") \
    X(48, faload, None, 2, 1, "[F]I", "F") \
    X(49, daload, None, 2, 2, "[D]I", "D") \
    X(50, aaload, None, 2, 1, "[A]I", "A") \
    X(51, baload, None, 2, 1, "[B]I", "I") \
    X(52, caload, None, 2, 1, "[C]I", "I") \
    X(53, saload, None, 2, 1, "[S]I", "I") \
    X(54, istore, Local, 1, 0, "I", "") \
    X(55, lstore, Local, 2, 0, "L", "") \
    X(56, fstore, Local, 1, 0, "F", "") \
    X(57, dstore, Local, 2, 0, "D", "") \
    X(58, astore, Local, 1, 0, "A", "") \
    X(59, istore_0, None, 1, 0, "I", "") \
    X(60, istore_1, None, 1, 0, "I", "") \
    X(61, istore_2, None, 1, 0, "I", "") \
    X(62, istore_3, None, 1, 0, "I", "") \
    X(63, lstore_0, None, 2, 0, "L", "") \
    X(64, lstore_1, None, 2, 0, "L", "") \
    X(65, lstore_2, None, 2, 0, "L", "") \
    X(66, lstore_3, None, 2, 0, "L", "") \
    X(67, fstore_0, None, 1, 0, "F", "") \
    X(68, fstore_1, None, 1, 0, "F", "") \
    X(69, fstore_2, None, 1, 0, "F", "") \
    X(70, fstore_3, None, 1, 0, "F", "") \
    X(71, dstore_0, None, 2, 0, "D", "") \
    X(72, dstore_1, None, 2, 0, "D", "") \
    X(73, dstore_2, None, 2, 0, "D", "") \
    X(74, dstore_3, None, 2, 0, "D", "") \
    X(75, astore_0, None, 1, 0, "A", "") \
    X(76, astore_1, None, 1, 0, "A", "") \
    X(77, astore_2, None, 1, 0, "A", "") \
    X(78, astore_3, None, 1, 0, "A", "") \
    X(79, iastore, None, 3, 0, "[I]II", "") \
    X(80, lastore, None, 4, 0, "[L]IL", "") \
    X(81, fastore, None, 3, 0, "[F]IF", "") \
    X(82, dastore, None, 4, 0, "[D]ID", "") \
    X(83, aastore, None, 3, 0, "[A]IA", "") \
    X(84, bastore, None, 3, 0, "[B]II", "") \
    X(85, castore, None, 3, 0, "[C]II", "") \
    X(86, sastore, None, 3, 0, "[S]II", "") \
    X(87, pop, None, 1, 0, "1", "") \
    X(88, pop2, None, 2, 0, "2+1", "") \
    X(89, dup, None, 1, 2, "1", "11") \
    X(90, dup_x1, None, 2, 3, "21", "121") \
    X(91, dup_x2, None, 3, 4, "3+21", "1321") \
    X(92, dup2, None, 2, 4, "2+1", "2121") \
    X(93, dup2_x1, None, 3, 5, "32+1", "21321") \
    X(94, dup2_x2, None, 4, 6, "4+32+1", "214321") \
    X(95, swap, None, 2, 2, "21", "12") \
    X(96, iadd, None, 2, 1, "II", "I") \
    X(97, ladd, None, 4, 2, "LL", "L") \
    X(98, fadd, None, 2, 1, "FF", "F") \
    X(99, dadd, None, 4, 2, "DD", "D") \
    X(100, isub, None, 2, 1, "II", "I") \
    X(101, lsub, None, 4, 2, "LL", "L") \
    X(102, fsub, None, 2, 1, "FF", "F") \
    X(103, dsub, None, 4, 2, "DD", "D") \
    X(104, imul, None, 2, 1, "II", "I") \
    X(105, lmul, None, 4, 2, "LL", "L") \
    X(106, fmul, None, 2, 1, "FF", "F") \
    X(107, dmul, None, 4, 2, "DD", "D") \
    X(108, idiv, None, 2, 1, "II", "I") \
    X(109, ldiv, None, 4, 2, "LL", "L") \
    X(110, fdiv, None, 2, 1, "FF", "F") \
    X(111, ddiv, None, 4, 2, "DD", "D") \
    X(112, imod, None, 2, 1, "II", "I") \
    X(113, lmod, None, 4, 2, "LL", "L") \
    X(114, fmod, None, 2, 1, "FF", "F") \
    X(115, dmod, None, 4, 2, "DD", "D") \
    X(116, ineg, None, 1, 1, "I", "I") \
    X(117, lneg, None, 2, 2, "L", "L") \
    X(118, fneg, None, 1, 1, "F", "F") \
    X(119, dneg, None, 2, 2, "D", "D") \
    X(120, ishl, None, 2, 1, "II", "I") \
    X(121, lshl, None, 3, 2, "LI", "L") \
    X(122, ishr, None, 2, 1, "II", "I") \
    X(123, lshr, None, 3, 2, "LI", "L") \
    X(124, iushr, None, 2, 1, "II", "I") \
    X(125, lushr, None, 3, 2, "LI", "L") \
    X(126, iand, None, 2, 1, "II", "I") \
    X(127, land, None, 4, 2, "LL", "L") \
    X(128, ior, None, 2, 1, "II", "I") \
    X(129, lor, None, 4, 2, "LL", "L") \
    X(130, ixor, None, 2, 1, "II", "I") \
    X(131, lxor, None, 4, 2, "LL", "L") \
    X(132, iinc, Increment, 0, 0, "", "") \
    X(133, i2l, None, 1, 2, "I", "L") \
    X(134, i2f, None, 1, 1, "I", "F") \
    X(135, i2d, None, 1, 2, "I", "D") \
    X(136, l2i, None, 2, 1, "L", "I") \
    X(137, l2f, None, 2, 1, "L", "F") \
    X(138, l2d, None, 2, 2, "L", "D") \
    X(139, f2i, None, 1, 1, "F", "I") \
    X(140, f2l, None, 1, 2, "F", "L") \
    X(141, f2d, None, 1, 2, "F", "D") \
    X(142, d2i, None, 2, 1, "D", "I") \
    X(143, d2l, None, 2, 2, "D", "L") \
    X(144, d2f, None, 2, 1, "D", "F") \
    X(145, int2byte, None, 1, 1, "I", "I") \
    X(146, int2char, None, 1, 1, "I", "I") \
    X(147, int2short, None, 1, 1, "I", "I") \
    X(148, lcmp, None, 4, 1, "LL", "I") \
    X(149, fcmpl, None, 2, 1, "FF", "I") \
    X(150, fcmpg, None, 2, 1, "FF", "I") \
    X(151, dcmpl, None, 4, 1, "DD", "I") \
    X(152, dcmpg, None, 4, 1, "DD", "I") \
    X(153, ifeq, Branch, 1, 0, "a", "") \
    X(154, ifne, Branch, 1, 0, "a", "") \
    X(155, iflt, Branch, 1, 0, "I", "") \
    X(156, ifge, Branch, 1, 0, "I", "") \
    X(157, ifgt, Branch, 1, 0, "I", "") \
    X(158, ifle, Branch, 1, 0, "I", "") \
    X(159, if_icmpeq, Branch, 2, 0, "II", "") \
    X(160, if_icmpne, Branch, 2, 0, "II", "") \
    X(161, if_icmplt, Branch, 2, 0, "II", "") \
    X(162, if_icmpge, Branch, 2, 0, "II", "") \
    X(163, if_icmpgt, Branch, 2, 0, "II", "") \
    X(164, if_icmple, Branch, 2, 0, "II", "") \
    X(165, if_acmpeq, Branch, 2, 0, "AA", "") \
    X(166, if_acmpne, Branch, 2, 0, "AA", "") \
    X(167, goto, Branch, 0, 0, "", "") \
    X(168, jsr, Branch, 0, 1, "", "R") \
    X(169, ret, Local, 0, 0, "", "") \
    X(170, tableswitch, Switch, 1, 0, "I", "") \
    X(171, lookupswitch, Switch, 1, 0, "I", "") \
    X(172, ireturn, None, 1, 0, "I", "") \
    X(173, lreturn, None, 2, 0, "L", "") \
    X(174, freturn, None, 1, 0, "F", "") \
    X(175, dreturn, None, 2, 0, "D", "") \
    X(176, areturn, None, 1, 0, "A", "") \
    X(177, return, None, 0, 0, "", "") \
    X(178, getstatic, Pool2, 0, kVaries, "", "?") \
    X(179, putstatic, Pool2, kVaries, 0, "?", "") \
    X(180, getfield, Pool2, 1, kVaries, "A", "?") \
    X(181, putfield, Pool2, kVaries, 0, "?", "") \
    X(182, invokevirtual, Pool2, kVaries, kVaries, "?", "?") \
    X(183, invokenonvirtual, Pool2, kVaries, kVaries, "?", "?") \
    X(184, invokestatic, Pool2, kVaries, kVaries, "?", "?") \
    X(185, invokeinterface, Interface, kVaries, kVaries, "?", "?") \
    X(186, newfromname, None, 1, 1, "O", "A") \
    X(187, new, Pool2, 0, 1, "", "*") \
    X(188, newarray, ArrayType, 1, 1, "I", "*") \
    X(189, anewarray, Pool2, 1, 1, "I", "*") \
    X(190, arraylength, None, 1, 1, "[?]", "I") \
    X(191, athrow, None, 1, 0, "O", "") \
    X(192, checkcast, Pool2, 1, 1, "O", "*") \
    X(193, instanceof, Pool2, 1, 1, "O", "I") \
    X(194, monitorenter, None, 1, 0, "O", "") \
    X(195, monitorexit, None, 1, 0, "O", "") \
    X(196, verifystack, None, kVaries, 0, "?", "") \
    X(197, multianewarray, Dimensions, kVaries, 1, "?", "*") \
    X(198, breakpoint, None, 0, 0, "", "") \
    X(199, ldc1_quick, Pool1, 0, 1, "?", "?") \
    X(200, ldc2_quick, Pool2, 0, 1, "?", "?") \
    X(201, ldc2w_quick, Pool2, 0, 2, "?", "?") \
    X(202, getfield_quick, Slot, 1, 1, "?", "?") \
    X(203, putfield_quick, Slot, 2, 0, "?", "?") \
    X(204, getfield2_quick, Slot, 1, 2, "?", "?") \
    X(205, putfield2_quick, Slot, 3, 0, "?", "?") \
    X(206, getstatic_quick, Pool2, 0, 1, "?", "?") \
    X(207, putstatic_quick, Pool2, 1, 0, "?", "?") \
    X(208, getstatic2_quick, Pool2, 0, 2, "?", "?") \
    X(209, putstatic2_quick, Pool2, 2, 0, "?", "?") \
    X(210, invokevirtual_quick, Slot, kVaries, kVaries, "?", "?") \
    X(211, invokenonvirtual_quick, Pool2, kVaries, kVaries, "?", "?") \
    X(212, invokestatic_quick, Pool2, kVaries, kVaries, "?", "?") \
    X(213, invokeinterface_quick, Interface, kVaries, kVaries, "?", "?") \
    X(214, invokevirtualobject_quick, Slot, kVaries, kVaries, "?", "?") \
    X(215, new_quick, Pool2, 0, 1, "?", "?") \
    X(216, anewarray_quick, Pool2, 1, 1, "?", "?") \
    X(217, multianewarray_quick, Dimensions, kVaries, 1, "?", "?") \
    X(218, checkcast_quick, Pool2, 1, 1, "?", "?") \
    X(219, instanceof_quick, Pool2, 1, 1, "?", "?")
// clang-format on

enum Opcode : uint8_t {
#define X(value, name, operands, pops, pushes, popped, pushed) opc_##name = value,
    KODA_OPCODES(X)
#undef X
};

constexpr int kFirstQuickOpcode = opc_ldc1_quick;  // from here on, only the interpreter writes them
constexpr int kOpcodeCount = opc_instanceof_quick + 1;

struct OpcodeInfo {
    const char* name = "??";
    Operands operands = Operands::None;
    int8_t pops = 0;
    int8_t pushes = 0;
    std::string_view popped = "?";
    std::string_view pushed = "?";
};

inline constexpr std::array<OpcodeInfo, 256> kOpcodes = {{
#define X(value, name, operands, pops, pushes, popped, pushed) \
    {#name, Operands::operands, pops, pushes, popped, pushed},
    KODA_OPCODES(X)
#undef X
}};

// The words of a list of the verifier's symbols; kVaries for one that the instruction decides.
constexpr int symbolWords(std::string_view symbols) {
    int words = 0;
    for (size_t i = 0; i < symbols.size(); ++i) {
        switch (symbols[i]) {
            case '?': return kVaries;
            case '+': break;
            case 'L':
            case 'D': words += 2; break;
            case '[': i = symbols.find(']', i); [[fallthrough]];
            default: ++words;
        }
    }
    return words;
}

static_assert([] {
    for (const OpcodeInfo& info : kOpcodes) {
        const int popped = symbolWords(info.popped), pushed = symbolWords(info.pushed);
        if ((popped != kVaries && popped != info.pops) || (pushed != kVaries && pushed != info.pushes)) return false;
    }
    return true;
}());

inline constexpr std::array<const char*, 256> opnames = [] {
    std::array<const char*, 256> names{};
    for (int opcode = 0; opcode < 256; ++opcode) names[opcode] = kOpcodes[opcode].name;
    return names;
}();

// Bytes with the opcode; 0 for a switch, whose table decides. An undefined opcode counts as one byte.
constexpr int fixedLength(uint8_t opcode) {
    using enum Operands;
    switch (kOpcodes[opcode].operands) {
        case None: return 1;
        case Byte:
        case Local:
        case ArrayType:
        case Pool1: return 2;
        case Dimensions: return 4;
        case Interface: return 5;
        case Switch: return 0;
        default: return 3;
    }
}

constexpr uint16_t readU2(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }
constexpr int16_t readS2(const uint8_t* bytes) { return static_cast<int16_t>(readU2(bytes)); }
constexpr int32_t readS4(const uint8_t* bytes) {
    return static_cast<int32_t>(uint32_t{readU2(bytes)} << 16 | readU2(bytes + 2));
}

// Where the table of the switch at this offset begins.
constexpr int switchTableOffset(int offset) { return (offset + 4) & ~3; }

// Bytes of the instruction at this offset; 0 when it is cut off by the end of the code or its table is impossible.
constexpr int instructionLength(const uint8_t* code, int codeLength, int offset) {
    int64_t end = offset + fixedLength(code[offset]);
    if (end == offset) {
        const bool dense = code[offset] == opc_tableswitch;
        const int table = switchTableOffset(offset);
        end = table + (dense ? 12 : 8);
        if (end > codeLength) return 0;
        const int64_t second = readS4(code + table + 4);
        const int64_t entries = dense ? readS4(code + table + 8) - second + 1 : second;
        if (entries < (dense ? 1 : 0)) return 0;
        end += entries * (dense ? 4 : 8);
    }
    return end <= codeLength ? static_cast<int>(end - offset) : 0;
}
