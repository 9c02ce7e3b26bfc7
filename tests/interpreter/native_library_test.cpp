// Loading native libraries, binding their stubs, and their calls back into Java.
#include <gmock/gmock.h>

#include <filesystem>

#include "support/programs.h"

namespace {

using testing::HasSubstr;

// Each test hands a few Java instructions to runWithProbes, which makes them the end of a fixed
// class Main whose native methods are bound to stubs in the probe libraries. The probes print when
// they are attached and detached, so the order of loading and unloading shows in the output. Most
// checks compare printed text, which comes from both sides: from the Java methods that the stubs
// call back, and from the stubs themselves.
const std::string kProbes = test::buildDir() + "/test-lib";

// The body is pasted inside main, so it can use main's locals and call the natives directly. The
// signature of take covers the argument types that callBack passes, and its prints come in the
// same order.
test::Result runWithProbes(const std::string& body, test::VmOptions options = {}) {
    // The directory of the test comes after the probes, so that libraries a test puts there are
    // found too.
    options.environment.push_back("LIBPATH=" + kProbes + ";" + options.directory);
    return test::runProgram(R"(
        class Base { static int inherited() { push 1 ireturn } }
        public class Main extends Base {
            static native char name()
            static native double mix(int, long, float, double)
            synchronized native int callBack()
            native void misuse()
            native void bounce()
            native void actCompiled()
            static void use(String file) { load file call Linker.load }
            private static int own(int n) { load n push 1 iadd ireturn }
            long take(boolean z, byte b, char c, short s, int i, float f, long j, double d, Object o, char[] a) {
                load z print int load b print int load c print char load s print int load i println int
                load f println float load j println long load d println double
                load o call Object.notify load a arraylength println int
                push 0x900000002L lreturn
            }
            public static void main(String[] args) {)" +
                                body + "}}",
                            options)
        .plain();
}

// The first call of name comes before any load and must fail. The second load of probeB prints
// nothing, as the library is already in. Both libraries have a stub for name, and the result B
// shows that the one loaded first wins.
TEST(NativeLibraries, BindInLoadOrderAndDetachInReverse) {
    EXPECT_EQ(test::outputOf(runWithProbes(R"(
        try { call name pop } catch UnsatisfiedLinkException { pop println "unbound" }
        push "probeB.dll" call use push "probeA.dll" call use push "probeB.dll" call use
        call name println char
        create Main call Object.hashCode ifne builtIn println "overridden" builtIn:
    )")),
              "unbound\nprobeB attached\nprobeA attached\nB\nprobeA detached\nprobeB detached\n");
}

// The sum is 1 + 20 + 0.5 + 300.25 = 321.75. As callBack is synchronized, it holds the monitor
// that take needs to notify the same object. The long 0x900000002 that take returns reaches the
// native as 9, its high half. System.exit ends the run without a detached line.
TEST(NativeLibraries, PassEveryTypeBothWays) {
    EXPECT_EQ(test::outputOf(runWithProbes(R"(
        push "probeA.dll" call use
        push 1 push 20L push 0.5f push 300.25 call mix println double
        create Main call callBack println int
        push 0 call System.exit
    )")),
              "probeA attached\n321.75\n1-2c-45\n6.5\n30064771072\n8.25\n4\n9\n");
}

// The 42 is own(41), found although it is private. The static method inherited from Base is not
// found through Main, so it fails like a missing one. The bad signature raises no exception and is
// reported on the error stream instead.
TEST(NativeLibraries, FailedCallsGiveZero) {
    const test::Result result = runWithProbes("push \"probeA.dll\" call use create Main call misuse");
    EXPECT_THAT(result.out,
                HasSubstr("0 java/lang/IncompatibleClassChangeException\n42 -\n0 -\n"
                          "0 java/lang/IncompatibleClassChangeException\n0 java/lang/NullPointerException\n"));
    EXPECT_EQ(result.err, "Invalid method signature '(Q)I'\n");
}

// Two rounds show that the thread can overflow and recover again after the first time.
TEST(NativeLibraries, RecursionThroughNativeCodeOverflowsCleanly) {
    EXPECT_THAT(test::outputOf(runWithProbes(R"(
        push "probeA.dll" call use
        for i 0 2 { try { create Main call bounce } catch StackOverflowException { pop println "overflow" } }
    )")),
                "probeA attached\noverflow\noverflow\nprobeA detached\n");
}

TEST(NativeLibraries, CanUseTheEntryPointsForCompiledCode) {
    const test::Result result = runWithProbes("push \"probeA.dll\" call use create Main call actCompiled");
    EXPECT_EQ(result.out, "probeA attached\n8 14\nhi 3 1 0\n");
    EXPECT_EQ(result.err, "Cast check failed\n");
    EXPECT_EQ(result.status, 1);
}

// The failed load of gone.dll takes none of the 25 places, since copy25 still gets in. The refusal
// of copy26 is not caught and gives status 1, yet copy1 is still terminated in order.
TEST(NativeLibraries, TheTwentySixthIsRefusedAndDiagTellsWhy) {
    const test::ScratchDir scratch;
    std::string body = "try { push \"gone.dll\" call use } catch UnsatisfiedLinkException { pop }\n";
    for (int i = 1; i <= 26; ++i) {
        const std::string name = "copy" + std::to_string(i);
        // A name that is already loaded would not count again, so each load needs a file of its
        // own.
        std::filesystem::copy_file(kProbes + "/libprobeA" KODA_MODULE_SUFFIX ".so",
                                   scratch / ("lib" + name + KODA_MODULE_SUFFIX ".so"));
        body += "push \"" + name + ".dll\" call use\n";
    }
    const test::Result result = runWithProbes(body, {.options = {"-diag"}, .directory = scratch.path()});
    EXPECT_EQ(result.status, 1);
    for (const char* line : {"Unable to load DLL 'gone" KODA_MODULE_SUFFIX "' [rc=2]\n  Error string: 'gone",
                             "DLL 'copy25" KODA_MODULE_SUFFIX "' initialize OK\n",
                             "Unable to load dll 'copy26" KODA_MODULE_SUFFIX "' because Java limit exceeded\n",
                             "libcopy1" KODA_MODULE_SUFFIX ".so' terminate OK\n"}) {
        EXPECT_THAT(result.out, HasSubstr(line));
    }
}

}  // namespace
