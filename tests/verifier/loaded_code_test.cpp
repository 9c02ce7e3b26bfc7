// Ways in which code that passes the verifier might still get one class taken for another. Each must end in an
// exception.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/programs.h"

namespace {

using testing::HasSubstr;

// Runs the body as loaded code. Gives what it prints, and then the exception that ends it.
test::Result attempt(const std::string& body, const std::string& loaded = "", const std::string& trusted = "") {
    return test::runLoaded(
        "public class Loaded { public <init>() { try {" + body + " return } catch any { println Object } } }" + loaded,
        trusted);
}

std::string outcomeOf(const std::string& body, const std::string& loaded = "", const std::string& trusted = "") {
    return test::outputOf(attempt(body, loaded, trusted));
}

const std::string kClassChange = "java.lang.IncompatibleClassChangeException: ";

// Both sides have a Box. In one the first word is a reference; in the other, any number that the loaded code likes.
const std::string kForgedBox = "public class Box { public int word  public <init>() { load this push 64 put word } }";
const std::string kTrustedBox = R"(
    public class Box { public String word }
    public interface Opener { void open(Box) }
    public class Host implements Opener {
        public static Box kept
        public void open(Box box) { load box get Box.word println String }
        public static void offer(Opener opener) { load opener create Box call Opener.open }
        public static void guard(Runnable job) { try { load job call Runnable.run } catch Box { get Box.word println String } }
        public static void fail() { create Box athrow }
        private void hidden() { println "reached" }
    })";

TEST(LoadedCode, AnInterfaceGivesNoAccessToFieldsOrSlots) {
    const std::string wide = "public interface Wide { public int far  public void act() {} }";
    EXPECT_EQ(outcomeOf("create Object push 1 putfield Wide.far", wide),
              kClassChange + "Wide: field far belongs to an interface\n");
    EXPECT_EQ(outcomeOf("create Object invokevirtual Wide.act", wide),
              kClassChange + "Wide: method act()V belongs to an interface\n");
}

TEST(LoadedCode, ANamesakeCannotCrossALink) {
    const std::pair<const char*, const char*> cases[] = {
        {"create Box put Host.kept", "Host: field kept names other classes"},
        {"create Host create Box call Host.open", "Host: method open(LBox;)V names other classes"},
        {"create Host create Box call Opener.open", "Host: method open(LBox;)V names other classes"},
        {"create Thief call Host.offer", "Thief: method open(LBox;)V names other classes"},
    };
    const std::string thief =
        "public class Thief implements Opener { static { create Box pop }  public void open(Box) {} }";
    for (const auto& [body, detail] : cases) {
        EXPECT_EQ(outcomeOf(body, kForgedBox + thief, kTrustedBox), kClassChange + detail + '\n');
    }
}

TEST(LoadedCode, ALinkDecidesWhatANameMeansFromThenOn) {
    EXPECT_EQ(outcomeOf("get Host.kept pop  create Box", kForgedBox, kTrustedBox),
              kClassChange + "Box: method <init>()V not found\n");
}

TEST(LoadedCode, AnOverridingMethodMeansTheSameClasses) {
    const test::Result result = attempt("create Box pop create Heir",
                                        kForgedBox + "class Heir extends Host { void open(Box) {} }", kTrustedBox);
    EXPECT_THAT(result.out, HasSubstr("UnloadableClassException: Heir"));
    EXPECT_THAT(result.err, HasSubstr("Method open(LBox;)V names other classes than in Host"));
}

TEST(LoadedCode, AHandlerDoesNotCatchANamesake) {
    const std::string job = "class Job implements Runnable { public void run() { create Box athrow } }";
    EXPECT_EQ(outcomeOf("create Job call Host.guard", kForgedBox + job, kTrustedBox), "Box[word=64]\n");
    EXPECT_EQ(
        outcomeOf("create Box pop  try { call Host.fail } catch Box { push 64 put Box.word }", kForgedBox, kTrustedBox),
        "Box[word=NULL]\n");
}

TEST(LoadedCode, CannotBringItsOwnString) {
    EXPECT_EQ(outcomeOf("push \"text\" getfield String.value:int println int",
                        "public class java/lang/String { public int value }"),
              kClassChange + "java.lang.String: field value not found\n");
}

TEST(LoadedCode, AnInterfaceCallReachesNoPrivateMethod) {
    EXPECT_EQ(outcomeOf("create Host call Key.hidden", "interface Key { void hidden() }", kTrustedBox),
              "java.lang.IllegalAccessException: hidden\n");
}

TEST(LoadedCode, ASecondDefinitionOfANameNeverRuns) {
    const std::string twice = R"(
        public class Twice extends Loader {
            public Class define() { push "Box" call read astore data  load this load data push 0 load data arraylength call defineClass areturn }
            public static void go() {
                create Twice dup call define call Class.newInstance println Object  call define call Class.newInstance pop
            }
        })";
    const test::ScratchDir dir;
    test::assembleInto(dir / "loaded", kForgedBox);
    const test::Result result =
        test::runProgram(test::mainClass("call Twice.go") + twice + test::kLoaderText, {.directory = dir.path()});
    EXPECT_THAT(result.plain().out, testing::StartsWith("Box[word=64]\n"));
    EXPECT_THAT(result.out, HasSubstr("UnloadableClassException"));
    EXPECT_THAT(result.err, HasSubstr("The loader has another class Box"));
}

// The verifier does not track constructors, and an array of strings passes for an array of objects.
TEST(LoadedCode, NativesSurviveWhatTheVerifierAllows) {
    for (const char* body : {
             "new Class call Class.getName",
             "new Class call Class.newInstance",
             "new String call Integer.valueOf",
             "new Thread dup call Thread.start call Thread.join",
             "new Thread dup call Thread.currentThread invokenonvirtual Object.copy call Thread.resume",
             "push 4 anewarray String dup call Thread.enumerate pop push 0 aaload call String.length",
             "push \"\" call Object.getClass dup invokenonvirtual Object.clone invokenonvirtual Object.copy",
             "push 1 newarray 1 dup push 0 create Object aastore push 0 push 1 anewarray String dup astore texts "
             "push 0 push 1 call System.object_arraycopy load texts push 0 aaload call String.length",
             "push 1 newarray 1 dup call Object.getClass pop call Object.toString",
             "push 1 anewarray Object dup push 0 push 1 newarray int aastore push 0 aaload athrow",
             "push \"Odd\" newfromname pop call System.gc call System.runFinalization",
         }) {
        const test::Result result =
            attempt(body, "class Odd { static long <init>() { push 1L lreturn }  static void finalize() {} }");
        EXPECT_EQ(result.status, 0) << body << '\n' << result;
    }
}

}  // namespace
