// Arithmetic, conversions and branches at the boundaries of each type, in every shape that has a handler of its own.
#include "cases.h"

namespace {

// Operands are literals in assembler syntax, suffix included, while the expected text is what one
// evaluation prints.
struct Operation {
    std::string left, opcode, right, expected;
};

// The count must be at least 1, since it is decremented before it is tested. repeated("3", 3)
// gives "3 3 3".
std::string repeated(const std::string& value, int count) {
    std::string text = value;
    while (--count) text += " " + value;
    return text;
}

// The operands come from constants, from locals and from the stack; `use` consumes the result.
std::string inEveryShape(const Operation& o, char leftType, char rightType, const std::string& use) {
    const std::string a = "push " + o.left, b = " push " + o.right, rest = " " + o.opcode + " " + use + " ";
    // Both operands are stored in locals once, ahead of all the shapes, so the shapes that load
    // them find the same values. The type letters pick the store instruction, as in "istore a".
    std::string code = a + " " + leftType + "store a" + b + " " + rightType + "store b ";
    int shape = 0;
    // The shapes are constant with constant, local with constant, constant with local, and local
    // with local. The trailing nop of the last one separates the pushes from the operation, which
    // then finds its operands on the stack.
    for (const std::string& operands :
         {a + b, "load a" + b, a + " load b", std::string("load a load b"), a + b + " nop"}) {
        std::string text = operands + rest;
        // All shapes end up in one method, so their labels must differ: "taken@" becomes "taken0"
        // in the first shape and "taken4" in the last.
        for (size_t at; (at = text.find('@')) != text.npos;) text.replace(at, 1, std::to_string(shape));
        code += text;
        ++shape;
    }
    return code;
}

// This must match the number of operand lists in inEveryShape, because the expected output is
// repeated that many times.
constexpr int kShapes = 5;

void expectOperations(char type, const std::vector<Operation>& operations) {
    std::vector<Case> cases;
    for (const Operation& o : operations) {
        // A shift takes an int count even when it shifts a long, so its right operand needs an int
        // store. A comparison is an opcode with "cmp" right after its type letter, such as lcmp or
        // dcmpg, and leaves an int whatever it compares.
        const bool shift = o.opcode.find("sh") != std::string::npos, comparison = o.opcode.find("cmp") == 1;
        const std::string result(1, comparison ? 'i' : type);
        // An exception ends the program at the first shape, so its text appears once instead of
        // five times.
        const std::string expected = o.expected.starts_with("java") ? o.expected : repeated(o.expected, kShapes);
        // The result is used in two ways: passed straight to the printing method, and stored in a
        // local first and loaded again.
        for (const std::string& use : {"call " + result, result + "store r load r call " + result}) {
            cases.push_back({inEveryShape(o, type, shift ? 'i' : type, use), expected});
        }
    }
    expectCases(cases);
}

const std::string kByZero = "java.lang.ArithmeticException: / by zero";
const std::string kMinInt = "-2147483648", kMaxInt = "2147483647";
// The long limits carry no L because they also serve as printed output; operands append it.
const std::string kMinLong = "-9223372036854775808", kMaxLong = "9223372036854775807";

TEST(Arithmetic, Int) {
    // Results wrap to 32 bits: 65536 * 65537 is 2^32 + 65536, which leaves 65536. Division
    // truncates toward zero and the remainder takes the sign of the dividend. Shift counts use
    // their low five bits, so 33 shifts by 1, -1 by 31 and 32 not at all.
    expectOperations('i', {{kMaxInt, "iadd", "1", kMinInt},
                           {kMinInt, "isub", "1", kMaxInt},
                           {"65536", "imul", "65537", "65536"},
                           {"-7", "idiv", "2", "-3"},
                           {kMinInt, "idiv", "-1", kMinInt},
                           {"1", "idiv", "0", kByZero},
                           {"-7", "imod", "2", "-1"},
                           {kMinInt, "imod", "-1", "0"},
                           {"1", "imod", "0", kByZero},
                           {"1", "ishl", "33", "2"},
                           {"1", "ishl", "-1", kMinInt},
                           {"-8", "ishr", "40", "-1"},
                           {"-1", "iushr", "32", "-1"},
                           {"-1", "iushr", "1", kMaxInt},
                           {"12", "iand", "10", "8"},
                           {"12", "ior", "10", "14"},
                           {"12", "ixor", "10", "6"}});
}

TEST(Arithmetic, Long) {
    // The values reach across the two 32-bit halves, so work on one half alone gives a wrong
    // answer: 1 is less than 0x100000000 although its low half is greater. Shift counts use six
    // bits here, so 65 shifts by 1 and -1 by 63.
    expectOperations('l', {{kMaxLong + "L", "ladd", "1L", kMinLong},
                           {"4294967296L", "lsub", "1L", "4294967295"},
                           {"4294967297L", "lmul", "4294967296L", "4294967296"},
                           {"-7L", "ldiv", "2L", "-3"},
                           {kMinLong + "L", "ldiv", "-1L", kMinLong},
                           {"1L", "ldiv", "0L", kByZero},
                           {"7L", "lmod", "-2L", "1"},
                           {kMinLong + "L", "lmod", "-1L", "0"},
                           {"1L", "lmod", "0L", kByZero},
                           {"5L", "lshl", "65", "10"},
                           {"1L", "lshl", "-1", kMinLong},
                           {kMinLong + "L", "lshr", "32", kMinInt},
                           {"-1L", "lushr", "33", kMaxInt},
                           {"0x300000003L", "land", "0x100000006L", "4294967298"},
                           {"0x100000000L", "lor", "1L", "4294967297"},
                           {"-1L", "lxor", "0xFFFFFFFFL", "-4294967296"},
                           {kMaxLong + "L", "lcmp", "-1L", "1"},
                           {"1L", "lcmp", "0x100000000L", "-1"},
                           {"5L", "lcmp", "5L", "0"}});
}

TEST(Arithmetic, FloatAndDouble) {
    // The finite operands and results are exact in both types, so one table serves float and
    // double. When an operand is NaN, cmpl gives -1 and cmpg gives 1. Dividing by zero yields an
    // infinity and raises nothing.
    const std::vector<Operation> operations = {
        {"1.5", "add", "2.25", "3.75"},  {"1.5", "sub", "2.25", "-0.75"}, {"1.5", "mul", "-4.0", "-6"},
        {"1.0", "div", "4.0", "0.25"},   {"-1.0", "div", "0.0", "-inf"},  {"-7.5", "mod", "2.0", "-1.5"},
        {"3.0", "mod", "Infinity", "3"}, {"1.0", "cmpl", "2.0", "-1"},    {"2.0", "cmpg", "1.0", "1"},
        {"0.0", "cmpl", "-0.0", "0"},    {"NaN", "cmpl", "1.0", "-1"},    {"1.0", "cmpg", "NaN", "1"}};
    for (const std::string type : {"f", "d"}) {
        std::vector<Operation> typed;
        // The suffix also goes on the special values, which makes NaNf and Infinityf.
        const std::string suffix = type == "f" ? "f" : "";
        for (const Operation& o : operations)
            typed.push_back({o.left + suffix, type + o.opcode, o.right + suffix, o.expected});
        expectOperations(type[0], typed);
    }
}

TEST(Arithmetic, ConstantsNegationsAndConversions) {
    // Conversions to int and long turn NaN into 0 and clamp what is out of range, so 3e9f becomes
    // the largest int. Narrowing an integer keeps the low bits instead: 0x1FF as a byte is -1.
    // 16777217 needs 25 bits and loses its last one in a float. The remainders of 5 by 0 and of
    // infinity are NaN, which shows when they are compared with themselves.
    expectCases({
        {"iconst_m1 call i iconst_0 call i iconst_1 call i iconst_2 call i iconst_3 call i iconst_4 call i iconst_5 "
         "call i",
         "-1 0 1 2 3 4 5"},
        {"lconst_0 call l lconst_1 call l fconst_0 call f fconst_1 call f fconst_2 call f dconst_0 call d dconst_1 "
         "call d",
         "0 1 0 1 2 0 1"},
        {"bipush -128 call i sipush -32768 call i ldc1 7 call i ldc2 2.5f call f ldc2w -5L call l ldc2 \"x\" call s",
         "-128 -32768 7 2.5 -5 x"},
        {"push " + kMinInt + " ineg call i push 5L lneg call l push 0.0f fneg call f push 2.5 dneg call d",
         kMinInt + " -5 -0 -2.5"},
        {"push " + kMaxInt + " istore n iinc n 1 load n call i iinc n -128 load n call i", kMinInt + " 2147483520"},
        {"push -1 i2l call l push 16777217 i2f f2i call i push " + kMinInt + " i2d d2l call l",
         "-1 16777216 " + kMinInt},
        {"push 0x180000001L l2i call i push " + kMinLong + "L l2f call f push 9007199254740993L l2d d2l call l",
         "-2147483647 -9.22337e+18 9007199254740992"},
        {"push -3.9f f2i call i push NaNf f2i call i push 3e9f f2i call i push -1e19f f2i call i",
         "-3 0 " + kMaxInt + " " + kMinInt},
        {"push 3.9 d2i call i push NaN d2i call i push 2147483648.0 d2i call i push -Infinity d2i call i",
         "3 0 " + kMaxInt + " " + kMinInt},
        {"push NaNf f2l call l push 1e19f f2l call l push NaN d2l call l push -1e19 d2l call l",
         "0 " + kMaxLong + " 0 " + kMinLong},
        {"push 0.5f f2d call d push 1e300 d2f call f", "0.5 inf"},
        {"push 0x1FF int2byte call i push -1 int2char call i push 0x18000 int2short call i", "-1 65535 -32768"},
        {"push 5.0f push 0.0f fmod dup fcmpg call i push Infinity push 2.0 dmod dup2 dcmpl call i", "1 -1"},
        // A product is rounded before it is added.
        {"push 0.1 dstore x push -1.0 load x push 10.0 dmul dadd call d", "0"},
    });
}

TEST(Branches, EveryConditionInEveryShape) {
    // The three digits say whether the branch is taken when the left value is -1, 0 and 1 against
    // 0. For "lt" that is "100".
    const std::pair<std::string, std::string> conditions[] = {{"eq", "010"}, {"ne", "101"}, {"lt", "100"},
                                                              {"ge", "011"}, {"gt", "001"}, {"le", "110"}};
    // The text begins with the branch target because it directly follows the opcode. It prints 1
    // if the branch was taken and 0 if not.
    const std::string show = "taken@ push 0 call i goto end@ taken@: push 1 call i end@:";
    std::vector<Case> cases;
    for (const auto& [name, outcomes] : conditions) {
        for (int order = 0; order < 3; ++order) {
            const std::string left = std::to_string(order - 1), expected = repeated(outcomes.substr(order, 1), kShapes);
            cases.push_back({inEveryShape({left, "if_icmp" + name, "0"}, 'i', 'i', show), expected});
            // These branches test one value, which is the right operand here. The 9 remains
            // underneath, and both paths have to pop it, which also shows that the branch consumed
            // just one word.
            cases.push_back({inEveryShape({"9", "if" + name, left}, 'i', 'i',
                                          "taken@ pop push 0 call i goto end@ taken@: pop push 1 call i end@:"),
                             expected});
            cases.push_back({inEveryShape({left + "L", "lcmp if" + name, "0L"}, 'l', 'l', show), expected});
            cases.push_back({inEveryShape({left + ".0", "dcmpl if" + name, "0.0"}, 'd', 'd', show), expected});
            cases.push_back({inEveryShape({left + ".0f", "fcmpg if" + name, "0.0f"}, 'f', 'f', show), expected});
        }
    }
    // With NaN, dcmpl leaves -1, so ifge falls through, while dcmpg leaves 1 and the branch is
    // taken.
    cases.push_back({inEveryShape({"NaN", "dcmpl ifge", "0.0"}, 'd', 'd', show), repeated("0", kShapes)});
    cases.push_back({inEveryShape({"NaN", "dcmpg ifge", "0.0"}, 'd', 'd', show), repeated("1", kShapes)});
    // Equal string literals must push the same object, since if_acmpeq compares references.
    cases.push_back({inEveryShape({"\"a\"", "if_acmpeq", "\"a\""}, 'a', 'a', show), repeated("1", kShapes)});
    cases.push_back({inEveryShape({"\"a\"", "if_acmpne", "null"}, 'a', 'a', show), repeated("1", kShapes)});
    expectCases(cases);
}

}  // namespace
