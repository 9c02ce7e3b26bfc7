// What the verifier accepts, and each of its complaints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <random>
#include <regex>
#include <thread>

#include "harness.h"
#include "support/programs.h"
#include "verifier/coverage.h"
#include "verifier/verify.h"

namespace {

using testing::EndsWith;

struct Case {
    const char* text;
    const char* complaints;  // one a line
};

// Defines all the classes with one loader, and gives the first.
ClassClass* defineAll(const std::string& text) {
    Handle* loader = test::newLoader();
    std::vector<ClassClass*> classes;
    for (const kasm::ClassFile& file : test::assemble(text)) classes.push_back(test::define(loader, file.bytes));
    return classes.front();
}

std::string reportOn(ClassClass* cb) {
    testing::internal::CaptureStderr();
    const bool sound = test::linkAndVerify(cb);
    return testing::internal::GetCapturedStderr() + (sound ? "passes" : "fails");
}

std::string expectedReport(const std::string& heading, const std::string& complaints) {
    std::string report;
    std::istringstream lines(complaints);
    for (std::string line; std::getline(lines, line);) report += heading + ":\n" + line + '\n';
    return report + (complaints.empty() ? "passes" : "fails");
}

void checkClasses(std::initializer_list<Case> cases) {
    for (const auto& [text, complaints] : cases) {
        EXPECT_EQ(reportOn(defineAll(text)), expectedReport("VERIFIER CLASS ERROR T", complaints)) << text;
    }
}

// Each text is the body of a method whose one argument, n, is an int.
void checkBodies(std::initializer_list<Case> cases) {
    const std::string others = R"(
        static String text  static long wide  static Left[] lefts  static Face face  int[] numbers }
        class Parent { int inherited  static void take(Parent) {}  static void takeAll(Object[]) {} }
        class Left extends Parent { int own  void act() {} }  class Right extends Parent {}
        interface Face { void show(long) })";
    for (const auto& [body, complaints] : cases) {
        EXPECT_EQ(reportOn(defineAll("class T { static void f(int n) {" + std::string(body) + "}" + others)),
                  expectedReport("VERIFIER ERROR T.f(I)V", complaints))
            << body;
    }
}

#define AT(offset) "Illegal operand found in instruction at offset " #offset

TEST(ClassVerifier, ChecksThePool) {
    checkClasses({
        {"class T { const a = 1  const b = bytes 8 0 1 }", "Bad index in constant pool #2"},
        {"class T { const a = bytes 7 0 0 }", "Bad index in constant pool #1"},
        {"class T { const a = class T  const b = bytes 9 0 2 0 1 }", "Bad index in constant pool #3"},
        {"class T { const a = bytes 12 0 0 0 2 }", "Bad index in constant pool #1"},
        {"class T { const a = 1L  const b = bytes 12 0 2 0 4 }", "Bad index in constant pool."},
        {R"(class T { const a = class "a.b" })", R"(Illegal Class name "a.b")"},
        {R"(class T { const a = class "[V" })", R"(Illegal Class name "[V")"},
        {R"(class T { const a = field T."1x":int })", R"(Illegal Field name "1x")"},
        {R"(class T { const a = field T.x:"II" })", R"(Field "x" has illegal signature "II")"},
        {R"(class T { const a = imethod T."<new>"():void })", R"(Illegal Method name "<new>")"},
        {R"t(class T { const a = method T.m:"(I)" })t", R"t(Method "m" has illegal signature "(I)")t"},
    });
}

TEST(ClassVerifier, RefusesAPoolThatIsNotAsItWasRead) {
    const auto withType = [](uint8_t type) {
        ClassClass* cb = defineAll("class T { const a = 5 }");
        cb->constantpool[0].types.get()[1] = type;
        cb->constantpool[1].clazz = classobject;
        return reportOn(cb);
    };
    EXPECT_THAT(withType(0x87), EndsWith("\nImproperly resolved constant pool #1\nfails"));
    EXPECT_THAT(withType(0x8A), EndsWith("\nImproperly resolved constant pool #1\nfails"));
    EXPECT_THAT(withType(0x03), EndsWith("\nImproperly unresolved constant pool #1\nfails"));
}

TEST(ClassVerifier, ChecksMembersAndAncestors) {
    checkClasses({
        {R"(class T { int $x, _1, "\u00e9t\u00e9"  int[][] a  native void m(int)  abstract T n() })", ""},
        {R"(class T { int "<init>", "a/b", ""  "[V" v  "LT" t  native "(V)V" m })",
         "Method \"m\" has illegal signature \"(V)V\"\nIllegal Field name \"<init>\"\nIllegal Field name \"a/b\"\n"
         "Illegal Field name \"\"\nField \"v\" has illegal signature \"[V\"\nField \"t\" has illegal signature \"LT\""},
        {"class T extends String { void unchecked() { pop } }", "Class T is subclass of final class java/lang/String"},
        {"class T extends Thread { void notify() {} }", "Class T overrides final method notify.()V"},
        {"class T { static native int hashCode() }", "Class T mixes static and dynamic method hashCode.()I"},
        {"class T extends Thread { void yield() {} }", "Class T mixes static and dynamic method yield.()V"},
        {"0x200 class T extends Thread {}", "Interface T has superclass java/lang/Thread"},
    });

    // The linker refuses such a class before the verifier could.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(VerifyClass(defineAll("class T extends none {}")));
    EXPECT_THAT(testing::internal::GetCapturedStderr(), EndsWith("\nClass T does not have superclass\n"));
}

TEST(CodeVerifier, ChecksEachInstructionEvenIfItIsNeverReached) {
    checkBodies({
        {"exact", "Empty code"},
        {"nop bytes 220", "Illegal instruction found at offset 1"},
        {"exact nop bytes 17 0", "Code stops in the middle of instruction  starting at offset 1"},
        {"bytes 170 0 0 0 0 0", "Code stops in the middle of instruction  starting at offset 0"},
        {"load n tableswitch { 0: a 1000: a default: a } a:", ""},
        {"load n tableswitch { 0: a 1001: a default: a } a:", "Illegal instruction found at offset 1"},
        {"bytes 170 0 0 0  0 0 0 0  127 255 255 255  128 0 0 0", "Illegal instruction found at offset 0"},
        {"bytes 171 0 0 0  0 0 0 0  255 255 255 255", "Illegal instruction found at offset 0"},
        {"load n tableswitch { 0: a default: 1 } a:", "Illegal default target in switch\n" AT(1)},
        {"load n lookupswitch { 0: a 1: 999 default: a } a:", "Illegal branch in opc_tableswitch\n" AT(1)},
        {"goto 1 goto -4", "Illegal target of jump or branch\n" AT(0) "\nIllegal target of jump or branch\n" AT(3)},
        {"return locals 5 iload 5", "Illegal local variable number\n" AT(1)},
        {"return locals 4 dstore_3", "Illegal local variable number\n" AT(1)},
        {"locals 1 iinc 1 1", "Illegal local variable number\n" AT(0)},
        {"ldc1 5L", "Illegal type in constant pool\n" AT(0)},
        {"getstatic #1", "Illegal type in constant pool\n" AT(0)},
        {"ldc2 #999", "Illegal constant pool index\n" AT(0)},
        {"new #0", "Illegal constant pool index\n" AT(0)},
        {"new int[]", AT(0)},
        {"multianewarray int[][] 3", AT(0)},
        {"multianewarray int[][] 0", AT(0)},
        {"newarray boolean", "Bad type passed to opc_newarray\n" AT(0)},
        {"return getfield_quick 200 0", "Quick instructions shouldn't appear yet.\n" AT(1)},
        {"nop return handler any 0 2 1", "Illegal exception table range"},
        {"nop nop handler any 1 0 1", "Illegal exception table range"},
        {"nop handler any 0 1 0", "Illegal exception table handler"},
        {"nop handler #999 0 1 1", "Illegal constant pool index"},
        {"nop handler #1 0 1 1", "Illegal type in constant pool"},
    });
}

TEST(CodeVerifier, ChecksTheStack) {
    checkBodies({
        {"load n iadd", "Unable to pop operand off an empty stack"},
        {"load n dup_x1", "Unable to pop operand off an empty stack"},
        {"stack 1 push 1L", "Stack size too large"},
        {"stack 0 try { nop } catch any { pop }", "Stack size too large"},
        {"exact nop", "Falling off the end of the code"},
        {"load n load n ifeq join load n join:", "Inconsistent stack height 2 != 1"},
        {"load n verifystack", "opc_verifystack called when stack non-zero"},
        {"push null ineg", "Expecting to find integer on stack"},
        {"load n fneg", "Expecting to find float on stack"},
        {"push 1L dneg", "Expecting to find double on stack"},
        {"load n load n l2i", "Expecting to find long on stack"},
        {"load n astore x", "Expecting to find object/array on stack"},
        {"get lefts checkcast Object", "Expecting to find object on stack"},
        {"push 1f ifeq a a:", "Expecting to find object, array, or int on stack"},
        {"get text arraylength", "Expecting to find array on stack"},
        {"push null load n iaload", "Expecting to find array of ints on stack"},
        {"load n newarray int load n laload", "Expecting to find array of longs on stack"},
        {"get lefts load n push 1f fastore", "Expecting to find array of floats on stack"},
        {"load n anewarray double[] load n daload", "Expecting to find array of doubles on stack"},
        {"load n newarray char load n baload", "Expecting to find array of bytes on stack"},
        {"load n newarray short load n load n castore", "Expecting to find array of chars on stack"},
        {"load n newarray byte load n saload", "Expecting to find array of shorts on stack"},
        {"load n newarray int load n aaload", "Expecting to find array of objects or arrays on stack"},
        {"push 1.0 dup2 dadd push 1L dup2_x2 pop2 pop2 load n dup_x2 pop lneg dup2_x1 pop2 ineg", ""},
        {"push 1.0 dup", "Attempt to split long or double on the stack"},
        {"load n push 1L swap", "Attempt to split long or double on the stack"},
        {"push 1L load n pop2", "Attempt to split long or double on the stack"},
        {"push 1L load n dup_x1", "Attempt to split long or double on the stack"},
        {"push 1L load n load n dup_x2", "Attempt to split long or double on the stack"},
        {"load n ifeq a push 1L goto b a: get text get text b: lneg", "Expecting to find long on stack"},
    });
}

TEST(CodeVerifier, ChecksTheRegisters) {
    checkBodies({
        {"locals 0", "Arguments can't fit into locals"},
        {"iload_1", "Accessing value from uninitialized register 1"},
        {"load n ifeq a get text astore_1 a: aload_1", "Accessing value from uninitialized register 1"},
        {"lload_0", "Accessing value from uninitialized register pair 0/1"},
        {"load n istore_3 aload_3", "Register 3 contains wrong type"},
        {"load n istore_3 iload_2", "Register 2 contains wrong type"},
        {"push 1L lstore_1 get text astore_2 lload_1", "Register pair 1/2 contains wrong type"},
        {"push 1L lstore_1 dload_1", "Register pair 1/2 contains wrong type"},
        {"get text astore_1 load n istore_2 top: aload_1 pop load n istore_1 goto top",
         "Register 1 contains wrong type"},
        {"load n istore x try { get text astore x } catch any { aload x }",
         "Accessing value from uninitialized register 1"},
        {"get text astore x try { push 5 istore x } catch any { aload x }",
         "Accessing value from uninitialized register 1"},
        {"load n istore x get text from: astore x to: return caught: aload x handler any from to caught",
         "Accessing value from uninitialized register 1"},
        // The int reaches the range only on the second pass.
        {"get text astore x  top: load n ifeq out  from: nop  to: load n istore x goto top  out: return"
         "  caught: aload x handler any from to caught",
         "Accessing value from uninitialized register 1"},
        {"get text astore x  a: load n istore x  b: nop  c: return  late: pop return  early: aload x"
         "  handler any b c late  handler any a b early",
         "Accessing value from uninitialized register 1"},
    });
}

TEST(CodeVerifier, ChecksClassesOfValues) {
    checkBodies({
        {"load n ireturn", "Wrong return type in function"},
        {"load n ifeq a new Left goto b a: new Right b: get Parent.inherited", ""},
        {"load n ifeq a new Left goto b a: new Right b: get Left.own",
         "Incompatible type for getting or setting field"},
        {"load n ifeq a push null goto b a: new Left b: get Left.own", ""},
        {"new Left astore x top: load x get Parent.inherited pop new Right astore x goto top", ""},
        {"new Parent load n put Left.own", "Incompatible type for getting or setting field"},
        {"new Left put text", "Incompatible value for setting field"},
        {"new T load n newarray byte put numbers", "Incompatible value for setting field"},
        {"load n anewarray Parent put lefts", "Incompatible value for setting field"},
        {"load n put wide", "Expecting to find long on stack"},
        {"new Right call Left.act", "Incompatible object argument for function call"},
        {"get face call Parent.take", "Incompatible argument to function"},
        {"new Left call Parent.take  get lefts call Parent.takeAll  load n anewarray int[] call Parent.takeAll", ""},
        {"load n newarray int call Parent.takeAll", "Incompatible argument to function"},
        {"new Object put face  new Left push 1L call Face.show", ""},
        {"get face push 1L invokeinterface Face.show 2", "Wrong argument count for opc_invokeinterface"},
        {"get lefts load n get text aastore  load n newarray 1 load n get lefts aastore", ""},
        {"load n anewarray int[] load n load n newarray byte aastore",
         "Incompatible types for storing into array of arrays or objects"},
        {"new Left newfromname", "String required"},
        {"try { nop } catch Left { get Left.own pop }", ""},
        {"try { nop } catch any { get Left.own pop }", "Incompatible type for getting or setting field"},
        {R"(new "Gone" call Parent.take)", "Cannot find class Gone\nUse of uninitialized object"},
    });
}

// A Guarded must get a constructor before any other use; a Plain needs none, as only Object has one above it.
const std::string kGuarded = R"(
    class Guarded { int secret  <init>() {}  <init>(int) {}  void use() {}  static void take(Guarded) {} }
    class Heir extends Guarded {}  class Plain {})";

TEST(CodeVerifier, LetsNothingUseAnObjectBeforeItsConstructor) {
    const std::string others = "static Guarded kept }" + kGuarded;
    constexpr const char* kUse = "Use of uninitialized object";
    for (const auto& [body, complaints] : std::initializer_list<Case>{
             {"new Guarded get Guarded.secret", kUse},
             {"new Guarded push 1 put Guarded.secret", kUse},
             {"new Guarded call Guarded.use", kUse},
             {"new Guarded call Guarded.take", kUse},
             {"new Guarded put kept", kUse},
             {"new Guarded areturn", kUse},
             {"new Guarded athrow", kUse},
             {"push 1 anewarray Object push 0 new Guarded aastore", kUse},
             {"new Guarded monitorenter", kUse},
             {"new Guarded checkcast Guarded", kUse},
             {"new Guarded instanceof Guarded", kUse},
             {"new Guarded dup if_acmpeq a a:", kUse},
             {"new Guarded ifeq a a:", kUse},
             {"new Guarded new Guarded dup call Guarded.<init>() pop call Guarded.use", kUse},
             {"new Guarded dup call Object.<init>", "Call to wrong <init>"},
             {"new Heir dup call Object.<init>", "Call to wrong <init>"},
             {"new Guarded dup invokevirtual Guarded.<init>()", "Illegal call to <init>"},
             {"new Guarded dup dup call Guarded.<init>() call Guarded.<init>()",
              "Call to <init> on an initialized object"},
             {"get kept call Guarded.<init>()", "Call to <init> on an initialized object"},
             {"top: new Guarded load n ifeq top pop", "Uninitialized object on backward branch"},
             {"new Guarded astore x top: load n ifne top", "Uninitialized object on backward branch"},
             {"goto on  caught: pop return  on: new Guarded astore x from: nop to: return  handler any from to caught",
              "Uninitialized object in register 1 within the range of an earlier handler"},
             {"new Guarded jsr s pop return  s: astore r ret r", "Uninitialized object at jsr or ret"},
             {"new Guarded dup astore x load x swap pop call Guarded.<init>() load x call Guarded.use  create Plain "
              "call Object.hashCode pop",
              ""},
             {"new Heir dup invokenonvirtual Guarded.<init>() call Guarded.use  get kept call Object.<init>", ""},
             {"new Guarded astore x try { load x call Guarded.<init>() } catch any { pop }  new Plain call "
              "Object.hashCode",
              ""},
             {"top: new Plain astore x load x call Object.hashCode pop load n ifne top", ""},
         }) {
        EXPECT_EQ(reportOn(defineAll("class T { static void f(int n) {" + std::string(body) + "}" + others)),
                  expectedReport("VERIFIER ERROR T.f(I)V", complaints))
            << body;
    }
}

TEST(CodeVerifier, MakesAConstructorInitializeItsObjectFirst) {
    constexpr const char* kUse = "Use of uninitialized object";
    constexpr const char* kReturns = "Constructor returns before calling <init> on this";
    const auto check = [](const std::string& superclass, std::initializer_list<Case> cases) {
        for (const auto& [body, complaints] : cases) {
            const std::string text = "class T extends " + superclass + " { static T kept  <init>(int n) {" + body +
                                     "}  <init>() { load this call " + superclass + ".<init>() } }" + kGuarded;
            EXPECT_EQ(reportOn(defineAll(text)), expectedReport("VERIFIER ERROR T.<init>(I)V", complaints)) << body;
        }
    };
    check("Guarded", {
                         {"", kReturns},
                         {"load this call Guarded.<init>()  load this call Guarded.use", ""},
                         {"load this call <init>()", ""},
                         {"load this call Object.<init>", "Call to wrong <init>"},
                         {"load this call Guarded.use  load this call Guarded.<init>()", kUse},
                         {"load this push 1 put Guarded.secret  load this call Guarded.<init>()", kUse},
                         {"load this put kept  load this call Guarded.<init>()", kUse},
                         {"load this athrow", kUse},
                         {"load this call Guarded.<init>() load this call Guarded.<init>()",
                          "Call to <init> on an initialized object"},
                         {"load n ifeq a load this call Guarded.<init>() a:", kReturns},
                         {"try { load this call Guarded.<init>() } catch any { pop }", kReturns},
                         {"try { load this call Guarded.<init>() } catch any { athrow }", ""},
                     });
    // Nothing above it but Object has a constructor to skip.
    check("Plain", {
                       {"load this call Object.hashCode pop", ""},
                       {"load this call Object.<init>  load this call <init>()  get kept call <init>()", ""},
                       {"load this call Guarded.<init>()", "Call to <init> on an initialized object"},
                   });
}

// A method that keeps objects of the deepest class of a line below Object in registers, then runs nops within the
// range of each handler entry, and the line itself. The line declares no constructor, so the objects count as
// initialized wherever that matters.
std::string keeper(const std::string& name, int objects, int depth, int nops, int handlers = 1) {
    std::string text = "class " + name + " { static void f() {";
    for (int i = 0; i < objects; ++i) text += " push null astore o" + std::to_string(i);
    text += " from:";
    for (int i = 0; i < objects; ++i) text += " new D" + std::to_string(depth) + " astore o" + std::to_string(i);
    for (int i = 0; i < nops; ++i) text += " nop";
    text += " to: return";
    const char* caught[] = {"any", "Exception", "IOException"};
    for (int i = 0; i < handlers; ++i) text += " caught" + std::to_string(i) + ": pop return";
    for (int i = 0; i < handlers; ++i)
        text += std::string(" handler ") + caught[i] + " from to caught" + std::to_string(i);
    return text + " } }\n";
}

std::string line(int depth) {
    std::string text = "class D1 {}";
    for (int i = 2; i <= depth; ++i)
        text += " class D" + std::to_string(i) + " extends D" + std::to_string(i - 1) + " {}";
    return text;
}

// Verifies each class, and gives what it cost by the count.
std::vector<uint64_t> costsToVerify(const std::string& text, uint64_t (*count)()) {
    Handle* loader = test::newLoader();
    std::vector<ClassClass*> classes;
    for (const kasm::ClassFile& file : test::assemble(text)) classes.push_back(test::define(loader, file.bytes));
    std::vector<uint64_t> costs;
    for (ClassClass* cb : classes) {
        if (std::string_view(cb->name).starts_with("D")) continue;
        const uint64_t before = count();
        EXPECT_EQ(reportOn(cb), "passes") << cb->name;
        costs.push_back(count() - before);
    }
    return costs;
}

// Whether a class needs a constructor is asked at every merge of a word that a new instruction made: here, of every
// register at every instruction in a handler's range. The answer belongs to the class, so each class of a deep line is
// searched once however long the code is, and not again for the next class that asks.
TEST(CodeVerifier, SearchesEachAncestorForAConstructorOnce) {
    constexpr int kDepth = 60, kObjects = 40;
    const std::vector<uint64_t> searches =
        costsToVerify(keeper("Short", kObjects, kDepth, 10) + keeper("Long", kObjects, kDepth, 400) + line(kDepth),
                      constructorSearches);
    EXPECT_LE(searches[0], kDepth + 1);  // with java/lang/Object, unless it was searched already
    EXPECT_EQ(searches[1], 0u);
}

// A register that holds such an object differs from the handler's record, where it has its class, at every
// instruction of the range; the instructions that change no register bring each handler nothing new.
TEST(CodeVerifier, JoinsTheRegistersOfAHandlersRangeOnceWhateverItsLength) {
    constexpr int kDepth = 20, kObjects = 40;
    for (int handlers : {1, 3}) {
        const std::vector<uint64_t> joins =
            costsToVerify(keeper("Short", kObjects, kDepth, 10, handlers) +
                              keeper("Long", kObjects, kDepth, 400, handlers) + line(kDepth),
                          verifierJoinedWords);
        EXPECT_EQ(joins[1], joins[0]) << handlers << " handlers";
    }
}

// Each handler entry remembers what it has brought to its handler, so as not to merge it again; that takes no more for
// a method that sets every register than for one that sets a single register.
TEST(CodeVerifier, KeepsForAHandlerEntryWhatDoesNotGrowWithTheRegisters) {
    const auto covered = [](const std::string& name, int registers) {
        std::string text = "class " + name + " { static void f() {";
        for (int i = 0; i < registers; ++i) text += " push null astore o" + std::to_string(i);
        text += " from: nop nop to: return  caught: pop return";
        for (int i = 0; i < 1000; ++i) text += " handler any from to caught";
        return text + " } }\n";
    };
    const std::vector<uint64_t> bytes =
        costsToVerify(covered("One", 1) + covered("All", UINT8_MAX), verifierHandlerBytes);
    EXPECT_GT(bytes[0], 0u);
    EXPECT_EQ(bytes[1], bytes[0]);
}

// A handler's record holds only the registers set before its entry's range begins, so a store to any other brings the
// handler nothing new, and the entry does not merge it; a store to one that the record holds still reaches it.
TEST(CodeVerifier, MergesIntoAHandlerOnlyWhatChangesTheRegistersItsRecordHolds) {
    const auto storing = [](const std::string& name, const std::string& stored, int count) {
        std::string text = "class " + name + " { static void f() { push null astore held  from:";
        for (int i = 0; i < count; ++i) {
            const std::string target = stored.empty() ? "o" + std::to_string(i % 20) : stored;
            text += " push 1 istore " + target + " push null astore " + target;
        }
        return text + " to: return  caught: aload held pop return  handler any from to caught } }\n";
    };
    const std::vector<uint64_t> merges =
        costsToVerify(storing("Few", "", 10) + storing("Many", "", 400), verifierHandlerMerges);
    EXPECT_GT(merges[0], 0u);
    EXPECT_EQ(merges[1], merges[0]);
    EXPECT_EQ(reportOn(defineAll(storing("Held", "held", 1))),
              expectedReport("VERIFIER ERROR Held.f()V", "Accessing value from uninitialized register 0"));
}

// The entries that cover an instruction, asked in any order, are those whose ranges hold it. A move along the code
// passes no more starts and ends of ranges than lie between the two instructions, and a move back no more than there
// are entries, however far back it goes.
TEST(HandlerCoverage, FollowsTheCodeBackNoDearerThanForwards) {
    constexpr int kLength = 60;
    std::mt19937 random(7);
    const auto below = [&](int bound) { return static_cast<int>(random() % bound); };
    for (int table = 0; table < 40; ++table) {
        std::vector<verifier::Handler> handlers(1 + below(150));
        for (verifier::Handler& handler : handlers) {
            const int one = below(kLength), other = below(kLength);
            handler = {std::min(one, other), std::max(one, other), kLength, verifier::kObject};
        }
        verifier::Coverage coverage(handlers);
        for (int ask = 0, at = -1; ask < 200; ++ask) {
            const int number = ask % 3 ? below(kLength) : std::max(at - 1, 0);
            const auto between = [&](int bound) {
                return std::min(at, number) < bound && bound <= std::max(at, number);
            };
            uint64_t lying = 0;
            for (const verifier::Handler& handler : handlers) lying += between(handler.start) + between(handler.end);
            std::vector<size_t> found, holding;
            const uint64_t passes = coverage.passes();
            coverage.forEach(number, [&](size_t entry) { found.push_back(entry); });
            for (size_t entry = 0; entry < handlers.size(); ++entry) {
                if (handlers[entry].start <= number && number < handlers[entry].end) holding.push_back(entry);
            }
            ASSERT_EQ(found, holding) << "table " << table << ", instruction " << number;
            const uint64_t bound = number < at ? std::min<uint64_t>(lying, handlers.size()) : lying;
            EXPECT_LE(coverage.passes() - passes, bound) << "from " << at << " to " << number;
            at = number;
        }
    }
}

// Classes are verified on several threads, which may all ask about the same line at once.
TEST(CodeVerifier, ThreadsAgreeOnTheConstructorOfADeepClass) {
    constexpr int kDepth = 100, kThreads = 4;
    std::string text = "class D1 { <init>() {} }";
    for (int i = 2; i <= kDepth; ++i)
        text += " class D" + std::to_string(i) + " extends D" + std::to_string(i - 1) + " {}";
    Handle* loader = test::newLoader();
    std::vector<ClassClass*> classes;
    for (const kasm::ClassFile& file : test::assemble(text)) classes.push_back(test::define(loader, file.bytes));
    ASSERT_TRUE(test::linkAndVerify(classes.back()));
    const uint64_t before = constructorSearches();
    std::latch start(kThreads);
    std::vector<const ClassClass*> found(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                found[i] = firstWithConstructor(classes.back());
            });
        }
    }
    EXPECT_THAT(found, testing::Each(classes.front()));
    EXPECT_LE(constructorSearches() - before, uint64_t{kThreads * kDepth});
    const uint64_t after = constructorSearches();
    EXPECT_EQ(firstWithConstructor(classes[kDepth / 2]), classes.front());
    EXPECT_EQ(constructorSearches(), after);  // every record along the line keeps its answer
}

TEST(CodeVerifier, FollowsSubroutinesBackToEachCaller) {
    checkBodies({
        {"jsr s pop return  s: astore r ret r", "Unable to pop operand off an empty stack"},
        {"exact goto a  s: astore r ret r  a: jsr s", "Falling off the end of the code"},
        {"ret n", "Register 0 contains wrong type"},
        {"jsr s return  s: astore r iinc r 1 ret r", "Register 1 contains wrong type"},
        {"jsr s return  s: istore r iload r istore r ret r", "Register 1 contains wrong type"},
        {"jsr s return  s: astore r aload r athrow", "Expecting to find object on stack"},
        {"load n ifeq b jsr s return  b: jsr t return  s: nop t: astore r", "Expecting to find object/array on stack"},
        // Each caller keeps the registers that the subroutine leaves alone, and only those.
        {"get text astore x jsr s aload x pop  load n istore x jsr s iload x return  s: astore r ret r", ""},
        {"get text astore x jsr s aload x return  s: astore r load n istore x ret r", "Register 1 contains wrong type"},
        {"get text astore x jsr s aload x return  s: astore r load n ifeq a load n istore x a: ret r",
         "Register 1 contains wrong type"},
        {"get text astore x jsr s aload x return  s: load n istore x astore r ret r", "Register 1 contains wrong type"},
        {"get text astore x jsr s aload x return  s: astore r jsr t ret r  t: astore q load n istore x ret q",
         "Register 1 contains wrong type"},
        // An address that was kept from an earlier call knows of what has been written since.
        {"get text astore x jsr s aload x pop  load n istore x jsr t return  s: astore r ret r  t: pop ret r",
         "Register 1 contains wrong type"},
    });
}

TEST(Verifier, PassesSoundClassesOnceAndForAll) {
    ClassClass* cb = defineAll(test::readFile(test::sourceDir() + "/tests/verifier/subject.kasm"));
    ASSERT_EQ(reportOn(cb), "passes");
    cb->methods[0].code[0] = 255;
    EXPECT_EQ(reportOn(cb), "passes");
}

TEST(Verifier, PassesTheClassLibraryTheExamplesAndTheTestPrograms) {
    const test::ScratchDir programs;
    std::string texts;  // which may name each other's classes
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceDir() + "/tests")) {
        if (entry.path().extension() == ".kasm") texts += test::readFile(entry.path()) + '\n';
    }
    test::assembleInto(programs.path(), texts);
    for (const std::string& root : {test::classesDir(), test::examplesDir(), programs.path()}) {
        test::Command command{{test::programPath("clsdump"), "-verify"}, {}, "", root};
        std::string verdicts;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".class") continue;
            command.arguments.push_back(entry.path().lexically_relative(root).replace_extension());
            verdicts += "Class " + command.arguments.back() + " succeeds\n";
        }
        EXPECT_EQ(test::outputOf(test::run(command)), verdicts);
    }
}

TEST(Verifier, TracesTheDataflow) {
    const auto traced = [](int level) {
        ClassClass* cb = defineAll(R"(class T { static long n  static void f(T[] all) {
            top: try { get n lstore_1 } catch any { athrow } aload_0 ifne top } })");
        verify_verbose = level;
        testing::internal::CaptureStdout();
        test::linkAndVerify(cb);
        verify_verbose = 0;
        return std::regex_replace(testing::internal::GetCapturedStdout(), std::regex("0x[0-9a-f]+"), "0x");
    };
    EXPECT_EQ(traced(1),
              "Looking at T.f([LT;)V 0x\n"
              "  Instruction 0: (){[A]}  getstatic(10)  <T.n J>  [1! 3*! ]  (L){[A]}\n"
              "  Instruction 1: (L){[A]}  lstore(1)  [2! 3*! ]  (){[A]Ll}\n"
              "  Instruction 2: (){[A]Ll}  goto(4)  [4! ]  (){[A]Ll}\n"
              "  Instruction 3: (A){[A]}  athrow(0)  []  (){[A]}\n"
              "  Instruction 4: (){[A]Ll}  aload(0)  [5! ]  ([A]){[A]Ll}\n"
              "  Instruction 5: ([A]){[A]Ll}  ifne(0)  [6! 0 ]  (){[A]Ll}\n"
              "  Instruction 6: (){[A]Ll}  return(0)  []  (){[A]Ll}\n"
              "Okay\n");
    EXPECT_THAT(traced(2), testing::HasSubstr("  Instruction 3: (/java/lang/Object/){[/T/]}  athrow(0)"));
}

}  // namespace
