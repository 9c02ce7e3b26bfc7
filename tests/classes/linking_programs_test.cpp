// Linking as programs see it: static initialisers, constants, access, loaders and threads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/programs.h"

namespace {

using test::mainClass;
using test::outputOf;
using test::runLoaded;
using test::runProgram;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// Runs the code, and prints the class and the message of what it raises.
std::string attempt(const std::string& code) {
    // On success this prints ok, otherwise one line such as java.lang.NoClassDefFoundException:
    // Gone. The code has to clear up its stack, hence the pop that callers add. What is not an
    // Exception goes through uncaught.
    return "try { " + code + R"( println "ok" } catch Exception {
        dup call Object.getClass call Class.getName print String print ": " call Exception.getMessage println String
    })" + "\n";
}

TEST(StaticInitializers, RunOnceAtFirstUseAncestorsFirst) {
    const std::string classes = R"(
        class Base { static { println "Base" } }
        class Derived extends Base { static int x = 5  static { get x print "Derived " println int push 6 put x } })";
    // Reading Derived.x is the first use, after main has printed. Base goes first; then the
    // constant 5 is already in place when the block of Derived reads it, and the block leaves 6.
    // The later new prints nothing, since the class is done.
    EXPECT_EQ(outputOf(runProgram(mainClass(R"(println "main" get Derived.x println int new Derived pop)") + classes)),
              "main\nBase\nDerived 5\n6\n");
}

TEST(StaticInitializers, ASuperclassMayUseTheSubclassThatIsWaitingForIt) {
    const std::string classes = R"(
        class Shape { static Shape unit  static { create Square put unit println "Shape" }  int sides() { push 0 ireturn } }
        class Square extends Shape { static { println "Square" }  int sides() { push 4 ireturn } })";
    // The new Square begins with Shape, whose block creates a Square while that class still waits.
    // Square has to run its block there and then, so it prints first, and the instance made this
    // early already answers 4.
    EXPECT_EQ(outputOf(runProgram(mainClass("new Square pop get Shape.unit call Shape.sides println int") + classes)),
              "Square\nShape\n4\n");
}

TEST(StaticInitializers, AnExceptionIsDescribedAndTheClassIsUsed) {
    const test::Result result =
        runProgram(mainClass("get Faulty.x println int") +
                   "class Faulty { static int x  static { push 1 put x throw IOException \"why\" } }");
    // The exception ends the block but not the program. The 1 stored before the throw is what main
    // reads.
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_THAT(result.plain().out, AllOf(HasSubstr("java.lang.IOException why"), testing::EndsWith("\n1\n")));
}

TEST(StaticInitializers, ThreadDeathPassesThrough) {
    // Unlike the IOException above, this one reaches the code that touched the class, so the
    // handler runs and x is not printed.
    const std::string main =
        mainClass(R"(try { get Fatal.x println int } catch ThreadDeath { pop println "stopped" })");
    EXPECT_EQ(outputOf(runProgram(main + "class Fatal { static int x  static { new ThreadDeath athrow } }")),
              "stopped\n");
}

TEST(Constants, AStringIsMadeOncePerClassAndOutlivesCollections) {
    const std::string other = R"(
        class Other { static final String TEXT = "caf\u00E9"  static String text() { push "caf\u00E9" areturn } })";
    // The collections run between two uses of the constant, so it has to stay reachable through
    // its class. Character 3 is U+00E9, which prints as 233. Either comparison jumps to end when
    // it goes the wrong way, and so leaves out its line.
    const std::string body = R"(
        get Other.TEXT pop call System.gc call System.gc
        get Other.TEXT push 3 call String.charAt println int
        get Other.TEXT call Other.text if_acmpne end println "same in one class"
        get Other.TEXT push "caf\u00E9" if_acmpeq end println "distinct in two"
    end:)";
    EXPECT_EQ(outputOf(runProgram(mainClass(body) + other)), "233\nsame in one class\ndistinct in two\n");
}

TEST(Constants, TheFirstClassesMayHaveConstantStrings) {
    const test::ScratchDir scratch;
    std::string library;
    for (const std::string name : {"Object", "String", "Thread"})
        library += test::readFile(test::sourceDir() + "/platform/classes/java/lang/" + name + ".kasm");
    std::string body;
    for (const std::string name : {"Object", "Class", "String", "Thread"}) {
        // Three files are read but four classes changed, so the text of Class has to stand in one
        // of them. The blank after the name keeps a longer name from matching, and the constant
        // goes right behind the opening brace.
        const size_t members = library.find('{', library.find("class java/lang/" + name + " ")) + 1;
        library.insert(members, " static final String NAME = \"" + name + "\" ");
        body += "getstatic java/lang/" + name + ".NAME:String println String\n";
    }
    EXPECT_EQ(outputOf(runProgram(library + mainClass(body))), "Object\nClass\nString\nThread\n");
}

TEST(Constants, EachFailureRaisesAndIsTriedAgain) {
    // The loop runs the same new twice, which accounts for the first two lines; the array gives
    // the third. Base has an x, but a private one, so Heir does not have it; reading it from Base
    // directly succeeds, as this code from the class path is not held to private. The entry
    // crossed is a field reference whose two indexes both lead to the integer n.
    const std::string body = "for i 0 2 {" + attempt(R"(new "Gone" pop)") + "}" +  //
                             attempt(R"(push 1 push 1 multianewarray "[[LGone;" 2 pop)") +
                             attempt("getstatic p/Heir.x:int pop") + attempt("invokestatic p/Heir.f(int):void") +
                             attempt("getstatic #crossed pop stack 9") + attempt("get p/Base.x pop");
    const std::string classes = "class p/Base { private static int x }  class p/Heir extends Base {}";
    EXPECT_EQ(outputOf(runProgram(mainClass(body, "const n = 1  const crossed = bytes 9 0 1 0 1") + classes)),
              "java.lang.NoClassDefFoundException: Gone\n"
              "java.lang.NoClassDefFoundException: Gone\n"
              "java.lang.NoClassDefFoundException: Gone\n"
              "java.lang.IncompatibleClassChangeException: p.Heir: field x not found\n"
              "java.lang.IncompatibleClassChangeException: p.Heir: method f(I)V not found\n"
              "java.lang.FileFormatException: Main\n"
              "ok\n");
}

TEST(Constants, AFailureIsRaisedAlsoWhileAnotherIsBeingRaised) {
    // The program brings its own exception class, whose block fails on Gone while the first error
    // is being raised. That inner failure is caught and printed first, and the outer one still
    // arrives with its message.
    const std::string exception = "public class java/lang/IncompatibleClassChangeException extends Exception {" +
                                  ("static {" + attempt(R"(new "Gone" pop)") + "} }");
    EXPECT_EQ(outputOf(runProgram(mainClass(attempt("getstatic Main.x:int pop")) + exception)),
              "java.lang.NoClassDefFoundException: Gone\n"
              "java.lang.IncompatibleClassChangeException: Main: field x not found\n");
}

TEST(Access, LoadedCodeIsHeldToTheRules) {
    const std::string trusted = R"(
        public class Trusted { public static int open  static int friendly  protected static int guarded
                               private static void secret(int) {} }
        public class Parent { protected static int guarded }
        class Hidden {})";
    // The attempts stand in the order of the expected lines: four allowed, then six refused.
    // Trusted and Hidden share the unnamed package with Loaded but not its loader, so they are
    // closed to it where Sibling.friendly is open. Parent.guarded is allowed because Loaded
    // extends Parent.
    const std::string loaded =
        "public class Loaded extends Parent { public <init>() {" + attempt("get Trusted.open pop") +
        attempt("get Parent.guarded pop") + attempt("get Sibling.friendly pop") +
        attempt("push 1 push 1 multianewarray Sibling[][] 2 pop") + attempt("get Trusted.friendly pop") +
        attempt("get Trusted.guarded pop") + attempt("push 1 call Trusted.secret") + attempt("get Sibling.own pop") +
        attempt("get p/Stranger.friendly pop") + attempt("new Hidden pop") + R"(} }
        class Sibling { static int friendly  private static int own }
        public class p/Stranger { static int friendly })";
    std::string expected = "ok\nok\nok\nok\n";
    for (const std::string refused :
         {"Trusted.friendly", "Trusted.guarded", "Trusted.secret(I)V", "Sibling.own", "p.Stranger.friendly", "Hidden"})
        expected += "java.lang.IllegalAccessException: " + refused + "\n";
    EXPECT_EQ(outputOf(runLoaded(loaded, trusted)), expected);
}

TEST(Loaders, LoadedCodeCannotNameAFile) {
    const test::ScratchDir scratch;
    test::assembleInto(scratch / "drop", "public class Planted {}");
    test::writeFile(scratch / "drop/file", scratch.read("drop/Planted.class"));
    // The second attempt is the one that counts: Planted would be known by now if the first had
    // read the file.
    const std::string body = attempt("push \"" + scratch / "drop/file" + "\" call Class.forName pop") +
                             attempt("push \"Planted\" call Class.forName pop");
    EXPECT_THAT(outputOf(runLoaded("public class Loaded { public <init>() {" + body + "} }")),
                HasSubstr("NoClassDefFoundException: Planted\n"));
}

TEST(Loaders, APathToAnotherFileOfAClassInUseReplacesNothing) {
    auto helper = [](const std::string& name) {
        return "public class Helper { public <init>() { load this call Object.<init> }"
               "  public String toString() { push \"" +
               name + "\" areturn } }";
    };
    const test::ScratchDir scratch;
    test::assembleInto(scratch / "x", helper("impostor"));
    test::writeFile(scratch / "x/Helper", scratch.read("x/Helper.class"));
    // Class.forName takes dotted names, so the slashes of the path are written as dots. The
    // message shows them turned back.
    std::string dotted = scratch / "x/Helper";
    std::ranges::replace(dotted, '/', '.');

    const std::string body = "create Helper println Object " +
                             attempt("push \"" + dotted + "\" call Class.forName pop") +
                             R"(push "Helper" call Class.forName call Class.newInstance println Object)";
    EXPECT_EQ(outputOf(runProgram(mainClass(body) + helper("genuine"))),
              "genuine\njava.lang.NoClassDefFoundException: " + scratch / "x/Helper" + "\ngenuine\n");
}

TEST(Loaders, AClassThatFailsVerificationNeverRuns) {
    const std::string body = attempt("call Bad.f") + attempt("call Bad.f") + attempt("new Heir pop");
    // The method f takes the length of an integer, which the verifier refuses. The class is
    // refused as a whole, so its static block prints nothing either, a second use fails in the
    // same way, and Heir is reported under its own name.
    const test::Result result = runLoaded("public class Loaded { public <init>() {" + body + R"(} }
        class Bad { static { println "ran" }  static void f() { println "ran" push 4096 arraylength pop } }
        class Heir extends Bad { static { println "ran" } })");
    EXPECT_EQ(result.plain().out,
              "java.lang.UnloadableClassException: Bad\n"
              "java.lang.UnloadableClassException: Bad\n"
              "java.lang.UnloadableClassException: Heir\n");
    EXPECT_THAT(result.err, HasSubstr("VERIFIER"));
}

TEST(Loaders, AClassThatIsItsOwnAncestorIsRefused) {
    const test::Result result = runLoaded("public class Loaded { public <init>() {" + attempt("new Hen pop") +
                                          R"(} }  class Hen extends "Egg" {}  class Egg extends "Hen" {})");
    EXPECT_EQ(outputOf(result), "java.lang.NoClassDefFoundException: Hen\n");
}

// A loader that resolves whatever it is asked for, and throws instead of answering null.
const char* const kEagerLoader = R"(
    class Eager extends Loader {
        protected Class loadClass(String name, boolean resolve) {
            load this load name push true invokenonvirtual Loader.loadClass dup ifne found
            throw IOException "not mine"
        found:
            areturn
        }
    })";

TEST(Loaders, AnEagerLoaderServesTheVerifierAndTheClassPathServesTheRest) {
    const test::ScratchDir scratch;
    // The two branches of pick meet with a Circle or a Square on the stack, so the verifier has to
    // find what both have in common and needs their classes for it. That must not initialise
    // Square, whose block would print. Round 1 takes the Circle.
    test::assembleInto(scratch / "loaded", R"(
        public class Shape implements Runnable {
            public <init>() {}
            static Shape pick(int round) { load round ifeq square create Circle goto done square: create Square done: areturn }
            public void run() { push 1 call pick call Object.getClass call Class.getName println String }
        }
        class Circle extends Shape { static { println "linked" } }
        class Square extends Shape { static { println "never used" } })");
    // The call goes past Eager's own method with resolve false. Runnable and Object are not in the
    // loader's folder, so where Eager itself is asked for such a name it throws, and the class
    // path has to serve it all the same.
    const std::string body = R"(
        create Eager push "Shape" push false invokenonvirtual Loader.loadClass
        dup call Class.getInterfaces arraylength println int
        call Class.newInstance call Runnable.run)";
    EXPECT_EQ(outputOf(runProgram(mainClass(body) + test::kLoaderText + kEagerLoader, {.directory = scratch.path()})),
              "1\nlinked\nCircle\n");
}

// Starts one thread for each of these classes, and waits for them all.
std::string inParallel(const std::vector<std::string>& classes) {
    // All the starts come before the first join. Joining in between would run the threads one
    // after the other.
    std::string start, join;
    for (size_t i = 0; i < classes.size(); i++) {
        start += "create " + classes[i] + " dup astore t" + std::to_string(i) + " call Thread.start\n";
        join += "load t" + std::to_string(i) + " call Thread.join\n";
    }
    return start + join;
}

TEST(Threads, WaitForAStaticInitializerThatAnotherIsRunning) {
    constexpr int kClasses = 40;
    std::string classes, uses;
    for (int i = 0; i < kClasses; i++) {
        // The yield and the sleep hold each block open so that other threads can arrive meanwhile.
        // Each class adds 1 for x and 1 for the length of S, so 40 classes give 80. A thread that
        // did not wait could read x as 0 and fall short.
        const std::string name = "C" + std::to_string(i);
        classes += "class " + name + R"( { static final String S = "s"  static int x
                       static { call Thread.yield push 1 call Thread.sleep get x push 1 iadd put x } })";
        uses += "get " + name + ".x iadd get " + name + ".S call String.length iadd\n";
    }
    classes += "class User extends Thread { public void run() { push 0 " + uses + " call report }" +
               " static synchronized void report(int sum) { load sum println int } }";
    EXPECT_EQ(outputOf(runProgram(mainClass(inParallel({"User", "User", "User", "User"})) + classes)),
              "80\n80\n80\n80\n");
}

// Gate.meet returns once two threads have called it.
const char* const kGate = R"(
    public class Gate {
        static int arrived
        static synchronized int add(int n) { get arrived load n iadd dup put arrived ireturn }
        public static void meet() { push 1 call add pop  again: call Thread.yield push 0 call add push 2 if_icmplt again }
    })";

TEST(Threads, InitializersThatNeedEachOtherDoNotDeadlock) {
    const std::string classes = R"(
        class A { static int x  static { push 1 put x call Gate.meet get B.x get x iadd put x } }
        class B { static int x  static { push 1 put x call Gate.meet get A.x get x iadd put x } }
        class UsesA extends Thread { public void run() { get A.x pop } }
        class UsesB extends Thread { public void run() { get B.x pop } })";
    // One of them sees the other half done.
    const std::string body = inParallel({"UsesA", "UsesB"}) + "get A.x get B.x iadd println int";
    // The gate makes sure that both blocks have begun. Say B reads A.x while it is still 1: B ends
    // with 2, then A adds that to its own 1 and ends with 3, which makes 5. If both read a
    // half-done 1, the sum would be 4.
    EXPECT_EQ(outputOf(runProgram(mainClass(body) + classes + kGate)), "5\n");
}

TEST(Threads, AnInitializerDoesNotRunInsideTheLockOfItsLoader) {
    const test::ScratchDir scratch;
    // Each block waits at the gate for the other; then A needs C, whose loading takes the loader's
    // lock. If the block of B ran with that lock held, neither could go on. The 7 passes from C to
    // A and from there to B.
    test::assembleInto(scratch / "loaded", R"(
        public class Loaded {
            public <init>() {)" + inParallel({"UsesA", "UsesB"}) +
                                               R"(get B.x println int }
        }
        class A { static int x  static { invokestatic "Gate".meet():void get C.x put x } }
        class B { static int x  static { invokestatic "Gate".meet():void get A.x put x } }
        class C { static int x = 7 }
        class UsesA extends Thread { public void run() { get A.x pop } }
        class UsesB extends Thread { public void run() { get B.x pop } })");
    const std::string loader = R"(
        class Locking extends Loader {
            protected synchronized Class loadClass(String name, boolean resolve) {
                load this load name load resolve invokenonvirtual Loader.loadClass areturn
            }
        })";
    const std::string main = mainClass(R"(create Locking push "Loaded" call Loader.find call Class.newInstance pop)");
    EXPECT_EQ(outputOf(runProgram(main + test::kLoaderText + loader + kGate, {.directory = scratch.path()})), "7\n");
}

TEST(Verbose, ReportsEachStepOnceEvenWhenTheSourceIsNewer) {
    const test::ScratchDir scratch;
    const std::string text = mainClass("", "source \"Main.java\" static { }");
    const test::Command command = test::vmCommand(text, {.options = {"-v", "-cs"}, .directory = scratch.path()});
    const std::string source = scratch.write("Main.java", "");
    // An hour puts the source clearly later than the class file, however coarse file times are.
    // The source is empty, so its time alone matters.
    std::filesystem::last_write_time(source, std::filesystem::last_write_time(source) + std::chrono::hours(1));
    const std::string steps =
        "[Loaded .\\Main.class]\n[Initializing Main]\n[Resolving Main]\n[Running static initializer for Main]\n";
    const std::string log = test::run(command).plain().err;
    EXPECT_THAT(log, HasSubstr(steps));
    EXPECT_THAT(log, Not(HasSubstr("Main.class]\n[Loaded")));
}

}  // namespace
