// The natives of ClassLoader, and what the classes of a loader are refused.
#include "fixtures.h"

namespace test {
namespace {

TEST(ClassLoader, DefinesResolvesAndRunsClasses) {
    const ScratchDir dir;
    assembleInto(dir / "loaded", R"(
        public class Plugin implements Job {
            static { println "initialised" }
            public <init>() { load this call Object.<init> new Helper dup call Helper.<init> pop }
        }
        interface Job {}
        class Helper { <init>() { load this call Object.<init> println "helped" } }
        public class Orphan extends "Gone" {}
        public class Unsound { public <init>() { println "ran" push 1 arraylength pop } })");
    const auto arrayClass = assembleClass(R"(public class "[I" {})");
    dir.write("loaded/Array.class", std::string(arrayClass.begin(), arrayClass.end()));
    auto define = [](const std::string& bytes, int offset, int length) {
        return "get loader " + bytes + " push " + std::to_string(offset) + " push " + std::to_string(length) +
               " call ClassLoader.defineClass pop";
    };
    auto unresolved = [](const std::string& name) {
        return "get loader" + pushText(name) + "push false call Loader.loadClass ";
    };
    expectSteps(
        {
            {"create Loader put loader " + unresolved("Plugin") +
                 "dup println Object call Class.getClassLoader get loader call Object.equals println boolean",
             "Plugin|true"},
            {unresolved("Plugin") + "call Class.newInstance pop", "initialised|helped"},
            {unresolved("Plugin") + "call Class.getInterfaces call printAll", "Job"},
            {R"(push "Plugin" call Class.forName pop)", "NoClassDefFoundException: Plugin"},
            {unresolved("Orphan") + "pop", "UnloadableClassException: Gone"},
            {unresolved("Array") + "pop", "FileFormatException"},
            {define("push null", 0, 0), "NullPointerException"},
            {define("push 10 newarray byte", 0, 0), "FileFormatException"},
            {define("push 0 newarray byte", 0, 0), "ArrayIndexOutOfBoundsException"},
            {define("push 10 newarray byte", 1, INT32_MAX), "ArrayIndexOutOfBoundsException"},
            {define("push 10 anewarray Object", 0, 10), "IncompatibleTypeException"},
            {"get loader push null call ClassLoader.resolveClass", "NullPointerException"},
            {"call ClassLoader.getClassContext call printAll  call Asker.ask", "Main|Main|Asker|Main|Main"},
        },
        {.members = kPrintAll + "static Loader loader",
         .classes =
             kLoaderText +
             std::string(
                 "class Asker { static { call ClassLoader.getClassContext call Main.printAll } static void ask() {} }"),
         .vm = {.directory = dir.path()}});

    const Result result = runProgram(
        mainClass("create Loader push \"Unsound\" push false call Loader.loadClass call Class.newInstance pop") +
            kLoaderText,
        {.directory = dir.path()});
    EXPECT_THAT(result.out, testing::HasSubstr("java.lang.UnloadableClassException"));
    EXPECT_THAT(result.out, testing::Not(testing::HasSubstr("ran\r")));
}

TEST(ClassLoader, CannotPassOffOneClassAsAnother) {
    const ScratchDir dir;
    const std::string user =
        R"(public class Loaded { public <init>() { load this call Object.<init> push 1 anewarray "Wanted" println Object } })";
    assembleInto(dir / "loaded", user + "public class Other {}");
    dir.write("loaded/Wanted.class", dir.read("loaded/Other.class"));
    EXPECT_THAT(runLoaded(user, "", {.directory = dir.path()}).out,
                testing::HasSubstr("NoClassDefFoundException Wanted"));
}

TEST(LoadedCode, IsRefusedLibrariesDescriptorsAndInspection) {
    const std::string io = "IOException: permission error", access = "IllegalAccessException: permission error";
    expectLoadedSteps(
        {
            {R"(push "probe" call Linker.loadLibrary)", io},
            {"call Linker.libraryPath pop", io},
            {"push null call Linker.loadFile", "NullPointerException: filename"},
            {"new FileInputStream push 0 call FileInputStream.<init>(int)", io},
            {"new FileOutputStream push 1 call FileOutputStream.<init>(int)", io},
            {"create Twin call Twin.twin pop", io},
            {R"(push "made" push 0 call System.exec0 pop)", "IOException: exec permission error"},
            {R"(push "" call ObjectScope.getFields pop)", access},
            {R"(push "" call ObjectScope.getMethods pop)", access},
            {R"(push "" call ObjectScope.getValues pop)", access},
            {R"(push "" push 0 call ObjectScope.getObject pop)", access},
            {"call ClassLoader.getClassContext pop", access},
            {"create Loader pop", access},
            {R"(push "trusted classes may load theirs" call Probe.copy println String)",
             "trusted classes may load theirs"},
        },
        {.classes = R"(class Twin extends FileInputStream {
                           <init>() { load this push "NUL:" call FileInputStream.<init>(String) }
                           Object twin() { load this call clone areturn } })",
         .trusted = kProbe});
}

// A clone of the loader that defined it would be a loader of its own, whose constructor never ran.
TEST(LoadedCode, ClonesItsOwnObjectsButNoClassLoader) {
    const std::string access = "IllegalAccessException: permission error";
    const std::string loader = "create Honest call Object.getClass call Class.getClassLoader ";
    expectLoadedSteps(
        {
            {loader + "call Object.clone pop", access},
            {loader + "dup call Object.copy", access},
            {"create Honest dup push 7 put Honest.n call Object.clone checkcast Honest get Honest.n println int", "7"},
            {R"(push 3 newarray int dup push 1 push 5 iastore
                call Object.clone checkcast int[] push 1 iaload println int)",
             "5"},
            {R"(new Ref dup push "kept" push 1 call Ref.<init>(Object, int)
                call Object.clone checkcast Ref call Ref.check println Object)",
             "kept"},
        },
        {.classes = "class Honest { int n  <init>() { load this call Object.<init> } }"});
}

// A loader whose constructor was refused does not come back through its finalizer.
TEST(LoadedCode, GetsNoLoaderWhoseConstructorWasRefused) {
    EXPECT_EQ(outputOf(runLoaded(R"(
        public class Loaded {
            public <init>() {
                load this call Object.<init>
                try { create Rogue pop } catch IllegalAccessException { println Object }
                for i 0 3 { call System.gc call System.runFinalization }
                get Rogue.kept ifeq refused
                get Rogue.kept push 0 newarray byte push 0 push 0 call Rogue.define
            refused:
                get Rogue.kept println Object
            }
        }
        class Rogue extends ClassLoader {
            static Rogue kept
            <init>() { load this call ClassLoader.<init> }
            protected Class loadClass(String name, boolean resolve) { push null areturn }
            void define(byte[] data, int offset, int length) {
                load this load data load offset load length call defineClass pop
            }
            protected void finalize() { load this put kept }
        })")),
              "java.lang.IllegalAccessException: permission error\nnull\n");
}

// With a library whose natives are public, no trusted method stands between the loaded code and the native.
TEST(LoadedCode, IsRefusedAlsoWhenItCallsTheNativeItself) {
    const ScratchDir dir;
    assembleInto(dir.path(), "public class java/util/Linker { public static native void load(String file) }");
    const Result result = runLoaded(
        R"(public class Loaded { public <init>() { load this call Object.<init> push "probe.dll" call Linker.load } })",
        "", {.directory = dir.path()});
    EXPECT_THAT(result.out, testing::HasSubstr("java.lang.IOException permission error"));
}

}  // namespace
}  // namespace test
