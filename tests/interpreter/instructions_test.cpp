// Locals, the stack, arrays, fields, calls and exceptions, with each exception that an instruction can raise.
#include <csignal>

#include "cases.h"

namespace {

// The report adds a colon and the detail only if the exception has one, so a constant without a
// colon also demands that there is no detail.
const std::string kNull = "java.lang.NullPointerException";
const std::string kBounds = "java.lang.ArrayIndexOutOfBoundsException";
const std::string kNegative = "java.lang.NegativeArraySizeException";
const std::string kChanged = "java.lang.IncompatibleClassChangeException: ";
const std::string kUndefined = "java.lang.InternalException: undefined opcode";

TEST(Instructions, Locals) {
    // The letter selects the opcode and show the printing method. They differ for references,
    // which are stored with "a" and printed as strings.
    struct Type {
        std::string letter, literal, show;
    };
    std::vector<Case> cases;
    for (const Type& t :
         {Type{"i", "7", "i"}, {"l", "7L", "l"}, {"f", "7.0f", "f"}, {"d", "7.0", "d"}, {"a", "\"7\"", "s"}}) {
        // Stores a value with one instruction form and loads it with another; both must mean the
        // same slot.
        const auto through = [&](const std::string& store, const std::string& load) {
            cases.push_back(
                {"push " + t.literal + " " + t.letter + store + " " + t.letter + load + " call " + t.show, "7"});
        };
        // Each slot that has its own short opcode is paired with the indexed form in both
        // directions, such as istore_2 with iload 2 and istore 2 with iload_2.
        for (const std::string n : {"0", "1", "2", "3"}) {
            through("store_" + n, "load " + n);
            through("store " + n, "load_" + n);
        }
        through("store 250", "load 250");
    }
    expectCases(cases);
}

TEST(Instructions, Stack) {
    // The value 1 is on top before the shuffle, and the calls then pop and print from the top
    // down. Every other character of the expected text is a digit, so "2 3 4" makes three calls;
    // values with two digits would break this count.
    const auto shuffle = [](const std::string& opcode, const std::string& topFirst) {
        std::string code = "push 4 push 3 push 2 push 1 " + opcode;
        for (size_t i = 0; i < topFirst.size(); i += 2) code += " call i";
        return Case{code, topFirst};
    };
    // The last case fixes the order of the halves of a long: the high one is on top. So
    // 0x200000001L prints as 2 and then 1 when taken as two ints, and pushing 1 and then 2 makes
    // 8589934593.
    expectCases({shuffle("nop", "1 2 3 4"),
                 shuffle("pop", "2 3 4"),
                 shuffle("pop2", "3 4"),
                 shuffle("dup", "1 1 2 3 4"),
                 shuffle("dup_x1", "1 2 1 3 4"),
                 shuffle("dup_x2", "1 2 3 1 4"),
                 shuffle("dup2", "1 2 1 2 3 4"),
                 shuffle("dup2_x1", "1 2 3 1 2 4"),
                 shuffle("dup2_x2", "1 2 3 4 1 2"),
                 shuffle("swap", "2 1 3 4"),
                 {"push 0x200000001L call i call i push 1 push 2 call l", "2 1 8589934593"}});
}

TEST(Instructions, Arrays) {
    // The expected text holds the default element first, then the stored value as it reads back.
    // Narrow elements keep the low bits, so 0x1FF in a byte array returns as -1.
    struct Kind {
        std::string create, letter, value, show, expected;
    };
    std::vector<Case> cases;
    for (const Kind& k : {Kind{"newarray int", "i", "-5", "i", "0 -5"},
                          {"newarray long", "l", "0x100000001L", "l", "0 4294967297"},
                          {"newarray float", "f", "1.5f", "f", "0 1.5"},
                          {"newarray double", "d", "-2.5", "d", "0 -2.5"},
                          {"newarray byte", "b", "0x1FF", "i", "0 -1"},
                          {"newarray char", "c", "-1", "i", "0 65535"},
                          {"newarray short", "s", "0x18000", "i", "0 -32768"},
                          {"anewarray String", "a", "\"x\"", "s", "null x"}}) {
        const std::string array = "push 3 " + k.create, load = " " + k.letter + "aload call " + k.show;
        const std::string store = " push " + k.value + " " + k.letter + "astore";
        // Index 2 is written, and index 1 is read first to show that its neighbour still has the
        // default value. The length 3 comes last.
        cases.push_back({array + " astore a push 2 istore n load a load n" + store + " load a push 1" + load +
                             " load a load n" + load + " load a arraylength call i",
                         k.expected + " 3"});
        // The bad index is pushed in front of the access, so loads and stores share these cases.
        // Index 3 is the first one past the end of an array of 3.
        for (const std::string& access : {load, store}) {
            cases.push_back({array + " push 3" + access, kBounds});
            cases.push_back({array + " push -1" + access, kBounds});
            cases.push_back({"push null push 0" + access, kNull});
        }
        cases.push_back({"push -1 " + k.create + " pop", kNegative});
        cases.push_back({"push 0x7FFFFFFF " + k.create + " pop", "java.lang.OutOfMemoryException"});
    }
    // A reference store checks the element class but lets null through. With two counts for
    // String[][][], the innermost arrays are not created and read as null. A negative inner count
    // is refused even when the outer count is 0. The 9999 rows of 9999 ints are small one by one
    // but need about 400 MB together.
    cases.insert(
        cases.end(),
        {
            {"push null arraylength pop", kNull},
            {"push 1 anewarray Integer push 0 push \"x\" aastore", "java.lang.IncompatibleTypeException"},
            {"push 1 anewarray Integer push 0 push null aastore push 1 anewarray Runnable push 0 create Thread aastore",
             ""},
            {"push 1 newarray 1 dup push 0 push 4 newarray int aastore push 0 aaload arraylength call i", "4"},
            {"push 2 push 3 multianewarray long[][] 2 dup arraylength call i push 1 aaload push 2 laload call l",
             "2 0"},
            {"push 2 push 3 multianewarray String[][][] 2 push 1 aaload push 2 aaload call s", "null"},
            {"push 0 push -1 multianewarray int[][] 2 pop", kNegative},
            {"push 9999 push 9999 multianewarray int[][] 2 pop", "java.lang.OutOfMemoryException"},
        });
    expectCases(cases);
}

// The classes give size() several forms: Shape returns 1, Blob inherits that, and Square calls it
// without dispatch and adds 10, which makes 11. Line declares two other methods before its own
// size(). Frozen has a static size() and does not implement Sized, so it can stand in for a class
// that has changed.
const std::string kShapes = R"(
    interface Sized { int size() }
    abstract class Shape implements Sized {
        int x
        long wide
        static int count
        static double total
        abstract int corners()
        public int size() { push 1 ireturn }
        static int twice(int n) { load n load n iadd ireturn }
        synchronized long sum(long a, int b) { load a load b i2l ladd lreturn }
    }
    class Square extends Shape {
        <init>() { load this push 6 put x }
        int corners() { push 4 ireturn }
        public int size() { load this invokenonvirtual Shape.size push 10 iadd ireturn }
    }
    class Blob extends Shape {}
    class Line implements Sized { void pad() {} void more() {} public int size() { push 2 ireturn } }
    class Frozen { static int size() { push 3 ireturn } }
    class Fragile { <init>() { throw IOException "fragile" } }
)";

TEST(Instructions, Fields) {
    // The forms with a type, such as getfield, fix the instruction whatever the field is, which is
    // how static and instance access get mixed up. Their lookup stays in the named class: Square.x
    // is not found although Square inherits x from Shape. The second case reads x after writing
    // the long field wide, so a write that spills over would change the 6.
    expectCases(
        {
            {"create Square astore o load o get Shape.x call i load o push -9 put Shape.x load o get Shape.x call i",
             "6 -9"},
            {"create Square dup push 0x100000002L put Shape.wide dup get Shape.wide call l get Shape.x call i",
             "4294967298 6"},
            {"push 3 put Shape.count push 2.5 put Shape.total get Shape.count call i get Shape.total call d", "3 2.5"},
            {"push null get Shape.x pop", kNull},
            {"push null get Shape.wide pop2", kNull},
            {"push null push 1 put Shape.x", kNull},
            {"push null push 1L put Shape.wide", kNull},
            {"create Square getfield Shape.count:int pop", kChanged + "Shape: field count used to be dynamic"},
            {"push 1 putstatic Shape.x:int", kChanged + "Shape: field x used to be static"},
            {"create Square getfield Square.x:int pop", kChanged + "Square: field x not found"},
            {"getstatic \"a/Gone\".x:int pop", "java.lang.NoClassDefFoundException: a/Gone"},
        },
        "", kShapes);
}

TEST(Instructions, Calls) {
    // The call inside measure is one instruction that meets Square, Line, Blob and Line in turn,
    // so a method remembered for one receiver must not be used for the next. In the Frozen case
    // the 11 is printed before the exception and stays on the same line. Blob lacks corners(),
    // which is noticed when it is called, not when the object is created.
    expectCases(
        {
            {"create Square call Shape.corners call i push 21 call Shape.twice call i", "4 42"},
            {"create Blob push 0x100000000L push 1 call Shape.sum call l", "4294967297"},
            {"create Square call measure create Line call measure create Blob call measure create Line call measure",
             "11 2 1 2"},
            {"call aFloat call f call aDouble call d call aString call s", "1.5 2.5 text"},
            {"push 2 newarray int call Object.toString call s", "int[2]"},
            {"push 2 newarray int invokeinterface Sized.toString():String call s", "int[2]"},
            {"push null call Shape.corners pop", kNull},
            {"push null call Object.hashCode pop", kNull},
            {"push null invokenonvirtual Shape.size pop", kNull},
            {"push null call measure", kNull},
            {"create Blob call Shape.corners pop", "java.lang.AbstractMethodException: corners"},
            {"call unbound", "java.lang.UnsatisfiedLinkException: unbound"},
            {"invokestatic Shape.size():int pop", kChanged + "Shape: method size()I used to be static"},
            {"create Blob push 1 invokevirtual Shape.twice(int):int pop",
             kChanged + "Shape: method twice(I)I used to be dynamic"},
            {"create Square call measure create Frozen call measure",
             "11 " + kChanged + "Frozen: method size()I used to be dynamic"},
            {"push \"x\" call measure", kChanged + "java.lang.String: dynamic method size()I not found"},
        },
        R"(
        static void measure(Sized o) { load o call Sized.size call i }
        static float aFloat() { push 1.5f freturn }
        static double aDouble() { push 2.5 dreturn }
        static String aString() { push "text" areturn }
        static native void unbound()
    )",
        kShapes);
}

TEST(Instructions, Objects) {
    // Null passes both tests here: instanceof gives 1 and checkcast raises nothing. Monitor
    // instructions accept null as well. newfromname takes names with dots, while the exceptions
    // show them with slashes, and an exception from the constructor comes through unchanged, as
    // Fragile shows. An object of a class that is not public in another package cannot be created.
    expectCases(
        {
            {"create Square dup instanceof Shape call i dup instanceof Sized call i instanceof Blob call i", "1 1 0"},
            {"push null instanceof Blob call i push null checkcast Blob pop create Square checkcast Sized pop", "1"},
            {"create Square checkcast Blob pop", "java.lang.ClassCastException: Square"},
            {"push 1 newarray int checkcast byte[] pop", "java.lang.ClassCastException: java.lang.Object"},
            {"new Shape pop", "java.lang.IncompatibleTypeException: Shape"},
            {"new other/Hidden pop", "java.lang.IllegalAccessException: other/Hidden"},
            {"push \"Square\" newfromname get Shape.x call i push \"java.lang.Object\" newfromname pop", "6"},
            {"push null newfromname pop", kNull},
            {"push \"a.Gone\" newfromname pop", "java.lang.NoClassDefFoundException: a/Gone"},
            {"push \"Sized\" newfromname pop", "java.lang.IncompatibleTypeException: Sized"},
            {"push \"other.Hidden\" newfromname pop", "java.lang.IllegalAccessException: other/Hidden"},
            {"push \"Fragile\" newfromname pop", "java.lang.IOException: fragile"},
            {"push null monitorenter push null monitorexit create Blob dup dup monitorenter call Object.notify "
             "monitorexit",
             ""},
            {"create Blob monitorexit", "java.lang.InternalException: monitorExit(): current thread not owner"},
        },
        "", kShapes + "class other/Hidden {}");
}

TEST(Instructions, SwitchesAndSubroutines) {
    // The final brace closes the for loop that each case opens before its switch.
    const std::string targets = " a: push 1 call i goto end b: push 2 call i goto end other: push 0 call i end: }";
    std::vector<Case> cases;
    // Switch operands are aligned to four bytes, so zero to three nops in front put the switch at
    // each possible offset.
    for (std::string padding; padding.size() < 16; padding += "nop ") {
        // The loop excludes its upper bound, so k runs from -2 to 1: one value below the table,
        // its two entries and one value above.
        cases.push_back(
            {padding + "for k -2 2 { load k tableswitch { -1: a 0: b default: other }" + targets, "0 1 2 0"});
        // The keys 3 and 1 are written out of order, and the values 0 and 2 lie below and between
        // them.
        cases.push_back(
            {padding + "for k 0 4 { load k lookupswitch { 3: a 1: b default: other }" + targets, "0 2 0 1"});
    }
    // In the first case, key minus low bound wraps to 2 in 32 bits, just past the entries 0 and 1.
    // In the second, outer and inner keep their return addresses in different locals, because
    // outer calls inner before it returns. The fused case enters at the second load with 1 on the
    // stack and prints 1 + 5 = 6, then runs from the first load and prints 5 + 5 = 10.
    cases.insert(
        cases.end(),
        {
            {"for k 0 1 { push -2147483648 tableswitch { 2147483646: a 2147483647: b default: other }" + targets, "0"},
            {"jsr outer push 3 call i jsr inner return outer: astore 0 jsr inner push 2 call i ret 0 "
             "inner: astore 1 push 1 call i ret 1",
             "1 2 3 1"},
            // Into the middle of a fused sequence.
            {"push 5 istore a push 1 goto middle again: load a middle: load a iadd dup call i push 10 if_icmplt again",
             "6 10"},
            {"breakpoint", kUndefined},
            {"bytes 220", kUndefined},
            {"goto 4 sipush 0", kUndefined},
            {"exact nop", kUndefined},
        });
    expectCases(cases);
}

TEST(Exceptions, UnwindToTheFirstMatchingHandler) {
    // The throw in the second case happens with two extra values on the stack, and the handler
    // must find nothing but the exception. The end of a handler range is exclusive, so the athrow
    // at "to" is not covered and its exception escapes. The recursion has to reach a depth from
    // 7000 to 13999 for the quotient to be 1. The sum up to 5000 is 5000 * 5001 / 2 = 12502500.
    expectCases(
        {
            {"push null athrow", kNull},
            {"try { push 1 push 2 create Main call outer pop2 } catch ArithmeticException { pop push 1 call i } "
             "catch IOException { pop push 2 call i } catch any { pop push 3 call i }",
             "2"},
            // The synchronized method has given up its monitor on the way.
            {"create Main astore o try { load o call outer } catch any { pop } load o monitorexit",
             "java.lang.InternalException: monitorExit(): current thread not owner"},
            {"try { push \"any object\" athrow } catch String { call s }", "any object"},
            {"from: push null to: athrow caught: pop handler any from to caught", kNull},
            {"try { push 0 call descend pop } catch StackOverflowException { pop get depth push 7000 idiv call i }",
             "1"},
            {"push 5000 call sum call l", "12502500"},
        },
        R"(
        static int depth
        synchronized void outer() { try { call inner } catch NullPointerException { pop } }
        static void inner() { throw IOException }
        static int descend(int n) { load n put depth load n push 1 iadd call descend ireturn }
        static long sum(int n) { load n ifne more push 0L lreturn more: load n i2l load n push 1 isub call sum ladd lreturn }
    )");
}

TEST(Instructions, VerifystackReportsAndEmpties) {
    // The first verifystack finds two values, reports them and clears the stack. The second one
    // finds it empty and prints nothing, so a single message is expected.
    const test::Result result = test::runProgram(R"(public class Main {
        source "Main.java"
        public static void main(String[] args) { line 7 push 1 push 2 verifystack verifystack }
    })");
    // Both sides go through outputOf, so the expected text gets the same formatting as the real
    // one.
    EXPECT_EQ(test::outputOf({.err = result.err}),
              test::outputOf({.err = "Stack has height 2 at Main.main(Main.java:7).  Should be 0\n"}));
    EXPECT_EQ(result.status, 0);
}

#ifndef NDEBUG
// This relies on a check that builds with NDEBUG do not make, so the test exists in the other
// builds only.
TEST(Instructions, TheDebugBuildCatchesAnOverrunOperandStack) {
    // The method declares room for one word, so the second push overruns it.
    const test::Result result = test::runMain("stack 1 push 1 push 2 pop2");
    // A process killed by a signal is reported as 128 plus the signal number.
    EXPECT_EQ(result.status, 128 + SIGABRT);
    EXPECT_THAT(result.err, testing::HasSubstr("Full thread dump:"));
    EXPECT_THAT(result.out, testing::HasSubstr("assertion failure"));
}
#endif

// Handlers jump to one another; one that called instead would use up the native stack here.
TEST(Instructions, SlowPathsDoNotGrowTheNativeStack) {
    // Each line of the loop leaves the operand stack as it found it, so the native stack is the
    // one that could grow. Even 100 bytes left behind per round would add up to 10 MB after 100000
    // rounds. The calls cover interface dispatch, a synchronized method, monitors, a checked array
    // store and a floating-point remainder.
    EXPECT_EQ(test::outputOf(test::runProgram(test::mainClass(R"(
        create Square astore a create Line astore b push 1 anewarray Sized astore list
        for k 0 100000 {
            load a call Sized.size load b call Sized.size pop2
            load a push 1L push 1 call Shape.sum pop2
            load a call Object.hashCode pop
            load a monitorenter load a monitorexit
            load list push 0 load b checkcast Sized aastore
            push 1.0 push 3.0 dmod pop2 load a instanceof Line pop
        }
        println "done"
    )") + kShapes)),
              "done\n");
}

}  // namespace
