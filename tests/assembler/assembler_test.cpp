// The bytes that the assembler writes, and its complaints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "classes.h"
#include "support/programs.h"

namespace {

using testing::EndsWith;
using testing::HasSubstr;

// Checks the assembler at two levels: the bytes or complaints that it gives for a text in memory,
// and the behavior of the kasm program on files in a scratch directory. The first tests turn a
// class image into hex digits and compare it with digits written out by hand. The later ones run
// kasm, where empty output means success, or read a library class directly through
// kasm::readLibrary. Damaged library classes are also given to the virtual machine's own reader,
// so that the two can be held to the same verdict.
std::string hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t byte : bytes) text += {"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 15]};
    return text;
}

std::string hexOfClass(const std::string& text) { return hex(test::assembleClass(text)); }

// Lets the expected digits be written in groups, one for each item of the class file.
std::string packed(std::string text) {
    std::erase(text, ' ');
    return text;
}

// The program runs inside the scratch directory, so its arguments and its complaints can use short
// relative paths.
std::string kasmOutput(const test::ScratchDir& dir, const test::Strings& arguments) {
    test::Strings command = {test::programPath("kasm")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return test::outputOf(test::run({command, {}, "", dir.path()}));
}

// A text without a fault gives "accepted", so that a missing complaint shows up as an ordinary
// difference between strings.
std::string complaintAbout(const std::string& text) {
    try {
        test::assemble(text);
    } catch (const kasm::Error& error) {
        return error.what();
    }
    return "accepted";
}

TEST(Assembler, WritesAWholeClassFile) {
    // The pool count 0x10 is one more than the last of 15 numbers. The long at 9 also takes 10, so
    // ConstantValue gets 0x0b. Names are numbered as the members need them, with those of the
    // source line last, although it comes first in the text.
    EXPECT_EQ(hexOfClass(R"(public class A extends "B" implements "C" {
                                source "S"  static final long n = 2L  native void f(int, A[]) })"),
              packed("cafebabe 0003 002d 0010"
                     "01 0001 41  07 0001  01 0001 42  07 0003  01 0001 43  07 0005"
                     "01 0001 6e  01 0001 4a  05 00000000 00000002  01 000d 436f6e7374616e7456616c7565"
                     "01 0001 66  01 0008 28495b4c413b2956  01 0001 53  01 000a 536f7572636546696c65"
                     "0001 0002 0004  0001 0006"
                     "0001 0018 0007 0008 0001 000b 00000002 0009"
                     "0001 0100 000c 000d 0000"
                     "0001 000f 00000002 000e"));
}

// The parameter n is register 0, so even an empty body has one local, and a return is added unless
// the body says exact. In the tableswitch case the instruction is at 1, two bytes of padding bring
// its operands to 4, and a and b are at 28 and 29: the offsets 0x1b and 0x1c count from the
// instruction. The value 2, which has no case of its own, gets the default's offset. In the try
// case the handler starts with the exception on the stack, so dup makes the depth 2.
TEST(Assembler, EncodesCodeAndComputesItsSizes) {
    // Stack, locals, code length, code, handlers.
    const std::pair<const char*, const char*> cases[] = {
        {"", "00 01 0001 b1 0000"},
        {"exact nop", "00 01 0001 00 0000"},
        {"push -1 push 6 push -129 push 1L push 2f push null", "07 01 000a 02 1006 11ff7f 0a 0d 01 b1 0000"},
        {"iload 0 iload n lconst_0 lstore wide load wide dload_3", "06 05 0008 1500 1a 09 40 1f 29 b1 0000"},
        {"local double a, b load b iinc n -2", "02 05 0005 29 8400fe b1 0000"},
        {"top: iload n ifne top goto end nop end:", "01 01 0009 1a 9affff a70004 00 b1 0000"},
        {"jsr sub return sub: astore r ret r", "01 02 0007 a80004 b1 4c a901 0000"},
        {"iload n tableswitch { 3: a 1: a default: b } a: nop b:",
         "01 01 001e 1a aa 0000 0000001c 00000001 00000003 0000001b 0000001c 0000001b 00 b1 0000"},
        {"nop nop iload n lookupswitch { -1: a, default: a } a:",
         "01 01 0015 00 00 1a ab 00000011 00000001 ffffffff 00000011 b1 0000"},
        {"for i 0 n { nop }", "02 02 000f 03 3c a70007 00 840101 1b 1a a1fffa b1 0000"},
        {"try { nop } catch any { dup pop2 }", "02 01 0007 00 a70005 59 58 b1 0001 0000 0001 0004 0000"},
        {"stack 9 locals 0 bytes 0xff -1 goto -7 handler any 1 2 3", "09 00 0005 ffff a7fff9 0001 0001 0002 0003 0000"},
        {"invokeinterface #7 3 4 getfield_quick 1 2 newarray long", "00 01 000b b900070304 ca0102 bc0b b1 0000"},
    };
    for (const auto& [body, expected] : cases) {
        // The two zero counts added here are the attributes of the code and those of the class,
        // which end the file.
        EXPECT_THAT(hexOfClass(std::string("class A { static void f(int n) {") + body + "} }"),
                    EndsWith(packed(expected) + "0000" + "0000"))
            << body;
    }
}

TEST(Assembler, ReadsLiterals) {
    const std::pair<const char*, const char*> cases[] = {
        {"-2147483648", "03 80000000"},
        {"0xFFFFFFFF", "03 ffffffff"},
        {"'\\n'", "03 0000000a"},
        {"'\\u263a'", "03 0000263a"},
        {"-9223372036854775808L", "05 8000000000000000"},
        {"-0.0f", "04 80000000"},
        {"Infinityf", "04 7f800000"},
        {"1e-1", "06 3fb999999999999a"},
        {"NaN", "06 7ff8000000000000"},
        {R"("a\0\u0100\xff")", "01 0006 61 c080 c480 ff 08 0001"},
    };
    // Magic number, two version halves and pool count are 4 + 2 + 2 + 2 = 10 bytes, at two digits
    // each.
    constexpr size_t kHeaderDigits = 20;
    for (const auto& [literal, expected] : cases) {
        EXPECT_THAT(hexOfClass(std::string("class A { const k = ") + literal + " }").substr(kHeaderDigits),
                    testing::StartsWith(packed(expected)))
            << literal;
    }
}

// A name without a class is looked for in p/A first and then above it. Plain f finds the f(int) of
// p/A, but f() fits only the one in p/Base. The private method is called with invokenonvirtual,
// and its String is p/String, since that class of the same package comes before the one in
// java/lang. Creating a Base calls Object's constructor because Base declares none.
TEST(Assembler, ShortReferencesNameTheDeclaringClass) {
    const std::pair<const char*, const char*> cases[] = {
        {"get count", "getstatic p/Base.count:long"},
        {"call hashCode", "invokevirtual java/lang/Object.hashCode():int"},
        {"call f", "invokevirtual p/A.f(int):void"},
        {"call f()", "invokevirtual p/Base.f():void"},
        {"call Base.f", "invokevirtual p/Base.f():void"},
        {"call secret", "invokenonvirtual p/A.secret:\"()Lp/String;\""},
        {"call run", "invokeinterface java/lang/Runnable.run():void 1"},
        {"create Base", "new p/Base dup invokenonvirtual java/lang/Object.<init>():void"},
    };
    // Both spellings are put into the same surroundings, so the whole files must agree, pool
    // included.
    const auto with = [](const std::string& body) {
        return hexOfClass(
            "class p/A extends Base implements Runnable { private native String secret()"
            "    void f(int) {" +
            body +
            "} }"
            "class p/Base { static long count  void f() {}  void f(long) {} }  class p/String {}");
    };
    for (const auto& [brief, full] : cases) EXPECT_EQ(with(brief), with(full)) << brief;
}

TEST(Assembler, ReportsFaultsWithTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"iad", "unknown instruction iad"},
        {"goto nowhere", "unknown label nowhere"},
        {"a: a:", "label a is defined twice"},
        {"iload x", "unknown local x"},
        {"bipush 128", "expected a number from -128 to 127"},
        {"push 2147483648", "bad number 2147483648"},
        {"push \"open", "unterminated string"},
        {"new Strng", "unknown class Strng"},
        {"get String.size", "unknown field java/lang/String.size"},
        {"call Math.pow(int)", "java/lang/Math.pow(I) must be one of (DD)D"},
        {"ldc1 #k", "unknown constant k"},
        {"tableswitch { 1: a } a:", "the switch has no default"},
        {"try { } nop", "expected 'catch', not 'nop'"},
    };
    for (const auto& [body, complaint] : cases) {
        EXPECT_EQ(complaintAbout(std::string("class A { /* two\nlines */ void f() { // and one\n") + body + "\n} }"),
                  std::string("test.kasm:3: ") + complaint);
    }
    // Of the two open braces, the inner one is named.
    EXPECT_EQ(complaintAbout("class A {\nvoid f() {\n"), "test.kasm:2: this '{' is never closed");
    // The second definition gets the complaint, not the first.
    EXPECT_EQ(complaintAbout("class A {}\nclass A {}"), "test.kasm:2: A is defined twice");
}

// The library file is in lib/deep although its class is lib/Base, so a library directory is
// searched at any depth and the class's name comes from the text. Good can then extend it by its
// short name.
TEST(Kasm, WritesOnlyTheClassesOfItsSourcesAndNothingAfterAFault) {
    const test::ScratchDir dir;
    dir.write("lib/deep/Base.kasm", "class lib/Base {}");
    dir.write("good.kasm", "class a/b/Good extends Base {}");
    dir.write("bad.kasm", "\nclass Bad extends Nothing {}");
    const std::string kasm = test::programPath("kasm");

    const test::Result failed =
        test::run({{kasm, "-d", "out", "-I", "lib", "good.kasm", "bad.kasm"}, {}, "", dir.path()});
    EXPECT_EQ(test::outputOf(failed), "[status 1]\n[err]\nbad.kasm:2: unknown class Nothing\n");
    // good.kasm comes first and has no fault, yet not even the output directory is made: nothing
    // may be written until all the sources have passed.
    EXPECT_FALSE(test::fileExists(dir / "out"));

    EXPECT_EQ(test::outputOf(test::run({{kasm, "-d", "out", "-I", "lib", "good.kasm"}, {}, "", dir.path()})), "");
    EXPECT_THAT(dir.read("out/a/b/Good.class"), HasSubstr("lib/Base"));
    // Base was read for its declarations only.
    EXPECT_FALSE(test::fileExists(dir / "out/lib"));
}

TEST(Kasm, ShowsItsUsageAndEndsWith1OnAWrongCommandLine) {
    // In turn: no arguments, an unknown option, an option without its value, and no source files.
    const test::Strings cases[] = {{}, {"-x"}, {"-d"}, {"-d", "out"}};
    for (test::Strings arguments : cases) {
        arguments.insert(arguments.begin(), test::programPath("kasm"));
        EXPECT_EQ(test::outputOf(test::run({arguments})),
                  "[status 1]\n[err]\nusage: kasm [-d output-directory] [-I library]... file.kasm...\n")
            << arguments.size();
    }
}

// The library's classes declare what its text does, so what is assembled against either is the same.
TEST(Kasm, TakesALibraryFromItsClassFiles) {
    const test::ScratchDir dir;
    test::Strings examples;
    for (const auto& entry : std::filesystem::directory_iterator(test::sourceDir() + "/examples")) {
        if (entry.path().extension() == ".kasm") examples.push_back(entry.path());
    }
    // The same examples are assembled twice, against the library's text and against its class
    // files, into directories named after the form used.
    for (const auto& [output, library] :
         {std::pair{"text", test::sourceDir() + "/platform/classes"}, {"classes", test::classesDir()}}) {
        test::Strings arguments = {test::programPath("kasm"), "-d", dir / output, "-I", library};
        arguments.insert(arguments.end(), examples.begin(), examples.end());
        ASSERT_EQ(test::outputOf(test::run({arguments})), "");
    }
    size_t compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "text")) {
        const std::string name = entry.path().filename();
        EXPECT_EQ(dir.read("classes/" + name), dir.read("text/" + name)) << name;
        ++compared;
    }
    // Guards against a loop that compared nothing. There are more class files than sources because
    // some source declares several classes.
    EXPECT_GT(compared, examples.size());

    // The length is given because the bytes contain zeros, which would end a plain string. The
    // pool promises entries up to 15, but the file stops after the first tag.
    dir.write("cut.class", std::string_view("\xCA\xFE\xBA\xBE\0\3\0\x2D\0\x10\1", 11));
    dir.write("Mine.kasm", "class Mine {}");
    EXPECT_EQ(
        test::outputOf(test::run({{test::programPath("kasm"), "-I", "cut.class", "Mine.kasm"}, {}, "", dir.path()})),
        "[status 1]\n[err]\ncut.class: is cut short\n");
}

// A library class, with an instance of each attribute that the machine checks.
const char* const kLibraryClass = R"(
    public class lib/All extends Thread implements Runnable {
        const i = 7  const f = 1.5f  const l = 2L  const d = 0.25  const s = "text"
        source "All.kasm"
        static final int I = #i  static final float F = #f  static final long L = #l  static final double D = #d
        static final String S = #s
        int plain with "ConstantValue" 1 2 3
        long sum(int a, long b) with "Other" 9 {
            variables
            from: line 10 iconst_0 pop to: lconst_1 lreturn
            caught: athrow
            handler any from to caught
        }
        static native void outside(int[][] a, double b)
    })";

// Goes through a file, since readLibrary takes a path; its complaints therefore begin with that
// path.
std::string kasmVerdict(const test::ScratchDir& dir, const std::vector<uint8_t>& image) {
    const std::string path = dir.write("Mutant.class", {reinterpret_cast<const char*>(image.data()), image.size()});
    try {
        kasm::readLibrary(path);
        return "accepted";
    } catch (const kasm::Error& error) {
        return error.what();
    }
}

// The class record is needed before the image is read, and is freed whatever the outcome.
std::string machineVerdict(const std::vector<uint8_t>& image) {
    ClassClass* cb = allocateClass();
    const char* reason = nullptr;
    const bool accepted = createInternalClass(image.data(), image.data() + image.size(), cb, &reason);
    FreeClass(cb);
    return accepted ? "accepted" : reason;
}

// Whatever byte is wrong, a library class is refused where the machine's reader refuses it, and only there: a class
// that could never be loaded declares nothing. Bytes after the end, which the machine ignores, are refused too.
TEST(Kasm, RefusesALibraryClassExactlyWhereTheMachineDoes) {
    const test::ScratchDir dir;
    const std::vector<uint8_t> good = test::assembleClass(kLibraryClass);
    std::vector<std::vector<uint8_t>> mutants;
    // Every length from nothing to the whole file; the last of these is the undamaged class.
    for (size_t length = 0; length <= good.size(); ++length) mutants.emplace_back(good.begin(), good.begin() + length);
    for (size_t at = 0; at < good.size(); ++at) {
        // Adding or subtracting 1 wraps around at 255 and 0. Some of the values equal the byte
        // they replace, which only adds further undamaged copies.
        for (const uint8_t value : {uint8_t{0}, uint8_t{0xFF}, uint8_t(good[at] + 1), uint8_t(good[at] - 1)}) {
            mutants.push_back(good);
            mutants.back()[at] = value;
        }
    }
    size_t refused = 0;
    for (const std::vector<uint8_t>& mutant : mutants) {
        const std::string kasm = kasmVerdict(dir, mutant);
        const std::string machine = machineVerdict(mutant);
        refused += kasm != "accepted";
        // The one difference allowed. For instance, a class attribute count lowered from 1 to 0
        // leaves the SourceFile attribute behind as extra bytes.
        if (kasm == dir / "Mutant.class: has bytes after its end" && machine == "accepted") continue;
        ASSERT_EQ(kasm == "accepted", machine == "accepted") << kasm << " / " << machine << " / " << hex(mutant);
    }
    // Agreement would mean little if nearly all mutants were accepted, so more than half must have
    // been refused.
    EXPECT_GT(refused, mutants.size() / 2);
    EXPECT_EQ(kasmVerdict(dir, good), "accepted");
}

// The assembler writes these classes as asked, and the fault shows only when one is read as a
// library. Nine zero bytes are one too many for an empty Code: one each for stack and locals, and
// two each for the code length, the handlers and the attributes make eight. The 128 longs take 256
// argument words, over the limit of 255.
TEST(Kasm, SaysWhatIsWrongWithALibraryClass) {
    struct Case {
        // The image is assembled from the text, then loses cut bytes at its end, then gains the
        // extra ones.
        std::string text;
        size_t cut = 0;
        std::string_view extra = "";
        std::string complaint;
    };
    const std::string good = "class L { int f() { line 1 push 1 ireturn } source \"L.kasm\" }";
    const Case cases[] = {
        {good, 1, "", "is cut short"},
        {good, 2, "", "is cut short"},
        {good, 0, {"\0", 1}, "has bytes after its end"},
        {"class L { version 46 3 }", 0, "", "has major version 46, not 45"},
        {"class L extends L {}", 0, "", "names itself as its superclass"},
        {"class L { attribute \"SourceFile\" }", 0, "", "the SourceFile attribute of the class is 0 bytes long, not 2"},
        {"class L { static int x with \"ConstantValue\" }", 0, "",
         "the ConstantValue attribute of field x:I is 0 bytes long, not 2"},
        {"class L { const k = 1  static long x = #k }", 0, "", "field x:J has a constant of another type"},
        {"class L { void f() with \"Code\" }", 0, "", "the Code attribute of method f()V is shorter than its contents"},
        {"class L { void f() with \"Code\" 0 0 0 0 0 0 0 0 0 }", 0, "",
         "the Code attribute of method f()V is longer than its contents"},
        {"class L { void f() { attribute \"LineNumberTable\" 0 1 } }", 0, "",
         "the LineNumberTable attribute of the Code of method f()V is shorter than its contents"},
        {"class L { void f() { attribute \"LocalVariableTable\" 0 0 0 } }", 0, "",
         "the LocalVariableTable attribute of the Code of method f()V is longer than its contents"},
        {"class L { static native \"(I\" f }", 0, "", "method f has the illegal signature (I"},
        {"class L { static native \"(" + std::string(128, 'J') + ")V\" f }", 0, "",
         "method f has the illegal signature (" + std::string(128, 'J') + ")V"},
    };
    const test::ScratchDir dir;
    dir.write("Mine.kasm", "class Mine extends \"java/lang/Object\" {}");
    for (const Case& fault : cases) {
        std::vector<uint8_t> image = test::assembleClass(fault.text);
        image.resize(image.size() - fault.cut);
        image.insert(image.end(), fault.extra.begin(), fault.extra.end());
        dir.write("L.class", {reinterpret_cast<const char*>(image.data()), image.size()});
        EXPECT_EQ(kasmOutput(dir, {"-I", "L.class", "Mine.kasm"}),
                  "[status 1]\n[err]\nL.class: " + fault.complaint + "\n")
            << fault.text;
    }
}

// Of several libraries that declare a class, the first on the command line counts, whether text or class files.
TEST(Kasm, TakesAClassFromTheFirstLibraryThatDeclaresIt) {
    const test::ScratchDir dir;
    // Both libraries declare lib/Shared, but with a field of a different name. Usesfirst can be
    // assembled only if the first library's class was taken, and Usessecond only with the
    // second's.
    for (const std::string kept : {"first", "second"}) {
        const std::string text = "class lib/Shared { static int " + kept + " }";
        dir.write(kept + ".kasm", text);
        test::assembleInto(dir / kept, text);
        dir.write("Uses" + kept + ".kasm", "class Uses" + kept + " { static void f() { get Shared." + kept + " } }");
    }
    const std::pair<std::string, std::string> cases[] = {
        {".kasm", "/lib/Shared.class"},
        {"/lib/Shared.class", ".kasm"},
        {".kasm", ".kasm"},
        {"", ""},  // directories of class files
    };
    // Each pair of forms runs in both orders on the command line, so a preference for text or for
    // class files would fail one of them.
    for (const auto& [firstForm, secondForm] : cases) {
        EXPECT_EQ(kasmOutput(dir, {"-I", "first" + firstForm, "-I", "second" + secondForm, "Usesfirst.kasm"}), "")
            << firstForm << " before " << secondForm;
        EXPECT_EQ(kasmOutput(dir, {"-I", "second" + secondForm, "-I", "first" + firstForm, "Usessecond.kasm"}), "")
            << secondForm << " before " << firstForm;
    }
}

}  // namespace
