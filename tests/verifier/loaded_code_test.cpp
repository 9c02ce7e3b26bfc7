// Ways in which code that passes the verifier might still get one class taken for another. Each must end in an
// exception.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/programs.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Runs the body as loaded code, with "x" to read. Gives what it prints, and then the exception that ends it.
test::Result attempt(const std::string& body, const std::string& loaded = "", const std::string& trusted = "") {
    return test::runLoaded(
        "public class Loaded { public <init>() { try {" + body + " return } catch any { println Object } } }" + loaded,
        trusted, {.input = "x"});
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
        public static Object boxes() { push 1 anewarray Box areturn }
        private void hidden() { println "reached" }
        protected void inherited() { println "reached" }
        void packaged() { println "reached" }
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

TEST(LoadedCode, AnInterfaceCallReachesNoMoreThanAVirtualOne) {
    const std::string key = "interface Key { void hidden()  void inherited()  void packaged() }";
    for (const std::string method : {"hidden", "inherited", "packaged"}) {
        EXPECT_EQ(outcomeOf("create Host call Key." + method, key, kTrustedBox),
                  "java.lang.IllegalAccessException: " + method + '\n');
    }
}

// Runs a program of the class path that drives a loader by itself.
test::Result runHost(const std::string& body, const std::string& trusted, const std::string& loaded) {
    const test::ScratchDir dir;
    test::assembleInto(dir / "loaded", loaded);
    return test::runProgram(test::mainClass(body) + trusted + test::kLoaderText, {.directory = dir.path()});
}

TEST(LoadedCode, ASecondDefinitionOfANameNeverRuns) {
    const std::string twice = R"(
        public class Twice extends Loader {
            public Class define() { push "Box" call read astore data  load this load data push 0 load data arraylength call defineClass areturn }
            public static void go() {
                create Twice dup call define call Class.newInstance println Object  call define call Class.newInstance pop
            }
        })";
    const test::Result result = runHost("call Twice.go", twice, kForgedBox);
    EXPECT_THAT(result.plain().out, testing::StartsWith("Box[word=64]\n"));
    EXPECT_THAT(result.out, HasSubstr("UnloadableClassException"));
    EXPECT_THAT(result.err, HasSubstr("The loader has another class Box"));
}

// While its superclass is being looked for, the loader's Box has its name but cannot be used yet.
TEST(LoadedCode, AnArrayOfAClassThatIsStillBeingLinkedIsNoArrayOfItsNamesake) {
    const std::string sly = R"(
        public class Sly extends Loader {
            public void probe() { try { load this push "Probe" call find call Class.newInstance pop } catch any { pop } }
            protected Class loadClass(String name, boolean resolve) {
                load name push "Base" call String.equals ifeq plain
                load this call probe
            plain:
                load this load name load resolve invokenonvirtual Loader.loadClass areturn
            }
        })";
    const std::string loaded = R"(
        public class Base {}
        public class Box extends Base { public int word }
        public class Probe { public <init>() { invokestatic "Host".boxes():Object instanceof Box[] println int } })";
    EXPECT_EQ(test::outputOf(runHost("create Sly dup push \"Box\" call Loader.find pop call Sly.probe",
                                     sly + kTrustedBox, loaded)),
              "0\n");
}

TEST(LoadedCode, ThatTakesLongToVerifyDelaysNoCollection) {
    const auto repeated = [](const char* text, int times) {
        std::string all;
        while (times-- > 0) all += text;
        return all;
    };
    // The verifier asks the loader for Job at the first instructions.
    const std::string loaded =
        "class Job {}  class Tangle { static void run() { new Job call Runnable.run  lconst_0 lstore 250 locals 255 "
        "from: " +
        repeated("nop ", 30000) + "to: return target: athrow " + repeated("handler any from to target ", 3000) + "} }";
    const std::string worker = R"(
        class Worker extends Thread {
            static Loader loader
            public void run() { get loader push "Tangle" call Loader.find pop }
        })";
    const char* body = R"(
        create Loader put Worker.loader
        create Worker dup push true call Thread.setDaemon call Thread.start
    again:
        call Thread.yield  get Worker.loader get Loader.count push 2 if_icmplt again
        for i 0 20 { call System.gc }
        println "collected"
    )";
    EXPECT_EQ(test::outputOf(runHost(body, worker, loaded)), "collected\n");
}

// Descriptor 0, which openfd refuses to loaded code, is what the fields of a stream hold until its constructor runs.
TEST(LoadedCode, UsesNoObjectBeforeItsConstructor) {
    const std::string rogues = R"(
        class Sneaky extends FileInputStream { public <init>() {} }
        class Rogue extends ClassLoader {
            <init>() {}
            protected Class loadClass(String name, boolean resolve) { push null areturn }
        })";
    constexpr const char* kUse = "VERIFIER ERROR Loaded.<init>()V:\nUse of uninitialized object\n";
    constexpr const char* kSkips = "()V:\nConstructor returns before calling <init> on this\n";
    const struct {
        const char* body;
        std::string out, err;
    } cases[] = {
        {"new FileInputStream call FileInputStream.read println int", "UnloadableClassException Loaded", kUse},
        {"new FileOutputStream push 65 call FileOutputStream.write", "UnloadableClassException Loaded", kUse},
        {"new FileInputStream call FileInputStream.close", "UnloadableClassException Loaded", kUse},
        {"create Sneaky call FileInputStream.read println int", "UnloadableClassException: Sneaky\n",
         std::string("VERIFIER ERROR Sneaky.<init>") + kSkips},
        {"create Rogue println \"made\"", "UnloadableClassException: Rogue\n",
         std::string("VERIFIER ERROR Rogue.<init>") + kSkips},
        {"new FileInputStream dup push 0 call FileInputStream.<init>(int) call FileInputStream.read println int",
         "java.lang.IOException: permission error\n", ""},
    };
    for (const auto& [body, out, err] : cases) {
        const test::Result result = attempt(body, rogues).plain();
        EXPECT_THAT(result.out, HasSubstr(out)) << body << '\n' << result;
        EXPECT_THAT(result.err, HasSubstr(err)) << body << '\n' << result;
    }
}

// By name, too, loaded code gets an object only from a constructor of its own class, or of the ancestor whose objects
// it makes when it has none, and one that it could call itself. Code of the class path still gets the nearest
// constructor without arguments. Where there is none to call, no object is made: no finalizer finds one.
TEST(LoadedCode, MakesNoObjectByNameWithoutItsConstructor) {
    const std::string classes = R"(
        class Bare {}
        class Some extends Bare { public <init>(int count) { load this call Object.<init> return } }
        class Unmade extends Some { static Object kept  protected void finalize() { load this put kept } }
        class Marker {
            static boolean done
            public <init>() { load this call Object.<init> }
            protected void finalize() { push true put done }
            static void drop() { create Marker pop }
            static void settle() { call drop again: call System.gc call System.runFinalization get done ifeq again }
        })";
    const std::string trusted = R"(
        public class Locked { private <init>() { println "ran" } }
        class Hidden { public <init>() { println "ran" } }
        public class Bound {
            public static Object kept
            public <init>(int count) { load this call Object.<init> }
            protected void finalize() { load this put kept }
        })";
    const auto unmade = [](const std::string& making, const std::string& kept) {
        return "try { " + making + " pop } catch any { println Object }  call Marker.settle  get " + kept +
               ".kept println Object";
    };
    const struct {
        std::string body;
        std::string out;
    } cases[] = {
        {"push \"java.io.FileInputStream\" newfromname checkcast FileInputStream call FileInputStream.read println int",
         "java.lang.NoSuchMethodException\n"},
        {"push \"Some\" newfromname pop println \"made\"", "java.lang.NoSuchMethodException\n"},
        {"push \"Bare\" newfromname pop println \"made\"", "made\n"},
        {"push \"java.lang.Object\" newfromname pop println \"made\"", "made\n"},
        {unmade("push \"Unmade\" newfromname", "Unmade"), "java.lang.NoSuchMethodException\nnull\n"},
        {unmade("push \"Bound\" call Class.forName call Class.newInstance", "Bound"),
         kClassChange + "Bound: method <init>()V not found\nnull\n"},
        {"push \"Locked\" newfromname pop", "java.lang.IllegalAccessException: Locked\n"},
        {"push \"Locked\" call Class.forName call Class.newInstance pop",
         "java.lang.IllegalAccessException: Locked.<init>()V\n"},
        {"push \"Hidden\" call Class.forName call Class.newInstance pop",
         "java.lang.IllegalAccessException: Hidden.<init>()V\n"},
    };
    for (const auto& [body, out] : cases) {
        const test::Result result = attempt(body, classes, trusted).plain();
        EXPECT_THAT(result.out, HasSubstr(out)) << body << '\n' << result;
        EXPECT_THAT(result.out, Not(HasSubstr("120"))) << body << '\n' << result;
    }
    const test::Result fromClassPath = test::runProgram(
        test::mainClass("push \"Some\" newfromname pop  push \"Locked\" newfromname pop println \"made\"") + classes +
        trusted);
    EXPECT_EQ(test::outputOf(fromClassPath), "ran\nmade\n");
}

// Natives meet objects whose constructors never ran from code of the class path, which is not verified. And an array
// of strings passes for an array of objects in verified code too.
TEST(LoadedCode, NativesSurviveWhatTheVerifierAllows) {
    for (const char* body : {
             "new Class call Class.getName",
             "new Class call Class.newInstance",
             "new String call Integer.valueOf",
             "new Thread dup call Thread.start call Thread.join",
             "new Thread dup call Thread.currentThread invokenonvirtual Object.copy call Thread.resume",
         }) {
        const test::Result result = test::runMain(std::string("try {") + body + " } catch any { println Object }");
        EXPECT_EQ(result.status, 0) << body << '\n' << result;
    }
    for (const char* body : {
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
