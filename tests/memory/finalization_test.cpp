// Finalizers and soft references.
#include "../threads/inspector.h"

namespace {

using test::inspect;
using test::outputOf;
using testing::ContainsRegex;
using testing::HasSubstr;

// A class Work, whose thread runs this code.
std::string work(const std::string& code) { return "class Work extends Thread { public void run() { " + code + " } }"; }

const std::string kDoWork = " create Work call Threads.runToEnd ";

TEST(Finalization, RunsOnceAndFindsAllThatTheObjectRefersTo) {
    EXPECT_EQ(outputOf(kDoWork + R"(
        get Mortal.gate monitorenter
        for i 0 3 { push "compact" call Inspector.run for j 0 3000 { push 250 newarray int pop } }
        get Mortal.gate monitorexit
        get Mortal.ended push 100 call Count.await
        push null put Mortal.revived
        for i 0 2 { call System.gc call System.runFinalization push 10 call Thread.sleep }
        get Mortal.ended call Count.read println int
        get Mortal.sum println int)",
                       R"(
        class Mortal {
            static Count ended
            static Object gate
            static Mortal revived
            static int sum
            static { create Count put ended create Object put gate }
            int[] data
            void finalize() {
                get gate dup monitorenter monitorexit
                load this get data push 0 iaload get sum iadd put sum
                load this put revived
                get ended call Count.add
                load this get data push 0 iaload push 50 if_icmpne done
                throw IOException "goes nowhere"
            done:
            }
        })" + work("for i 0 100 { create Mortal push 1 newarray int dup push 0 load i iastore put Mortal.data }")),
              "100\n4950\n");
}

// The heap is full of garbage that only finalization can free, many times over.
TEST(Finalization, MakesRoomForThreadsThatNeverSeeItsExceptions) {
    const test::Result result = inspect(R"(
        push 4 anewarray Thread astore threads
        for i 0 4 { load threads load i create Work aastore }
        load threads call Threads.runAll)",
                                        R"(
        class Heavy {
            byte[] ballast
            void finalize() { throw IOException "must not surface" }
        })" + work(R"(for i 0 1000 { create Heavy push 4000 newarray byte put Heavy.ballast } push 77 println int)"),
                                        {.options = {"-ms1m", "-verbosegc"}});
    EXPECT_EQ(test::occurrences(result.out, "77"), 4) << result;
    EXPECT_THAT(result.err, HasSubstr("<GC: synchronously running pending finalizers>\n"));
    EXPECT_THAT(result.out + result.err, testing::Not(HasSubstr("surface")));
}

// The allocating thread gives up instead, and runFinalization does not wait at all.
TEST(Finalization, AFinalizerThatWaitsForTheAllocatorIsNoDeadlock) {
    const test::Result result = inspect("get Waiting.gate monitorenter" + kDoWork + R"(
        call System.gc
        get Waiting.begun push 1 call Count.await
        call System.runFinalization
        push "DumpHasFinalizerQ" call Inspector.run
        push "DumpFinalizeMeQ" call Inspector.run
        try { push 500000 newarray long pop } catch OutOfMemoryException { pop println "gave up" }
        get Waiting.gate monitorexit
        get Waiting.begun push 2 call Count.await)",
                                        R"(
        class Waiting {
            static Count begun
            static Object gate, living
            static { create Count put begun create Object put gate }
            void finalize() { get begun call Count.add get gate dup monitorenter monitorexit }
        })" + work("create Waiting pop create Waiting pop create Waiting put Waiting.living"));
    EXPECT_EQ(result.out, "gave up\n");
    const std::string object = "Waiting[^ ]* .handle 0x[0-9a-f]+.\n";
    EXPECT_THAT(result.err,
                ContainsRegex("^\nLiving objects with finalization methods:\n    Has finalizer: " + object));
    EXPECT_THAT(result.err,
                ContainsRegex("\nDead objects pending finalization:\n    To be finalized: " + object + "$"));
}

// A finalizer that runs makes progress, however long it takes on a loaded machine: only one that is blocked may be
// waiting for the allocator itself.
TEST(Finalization, AnAllocationWaitsForAFinalizerThatRunsLong) {
    const test::Result result = inspect(kDoWork + R"(
        call System.gc
        get Busy.begun push 1 call Count.await
        push 700000 newarray byte pop
        println "made room")",
                                        R"(
        class Busy {
            static Count begun
            static { create Count put begun }
            byte[] ballast
            void finalize() {
                get begun call Count.add
                call System.nowMillis istore began
            busy:
                call System.nowMillis load began isub push 3000 if_icmplt busy
            }
        })" + work("create Busy push 700000 newarray byte put Busy.ballast"),
                                        {.options = {"-ms1m"}});
    EXPECT_EQ(result.out, "made room\n") << result;
}

// Each way of making an object registers it once: by a constructor that returns, also a nested one and one that native
// code calls, and by clone, which runs none.
TEST(Finalization, RegistersEachObjectOnceWhenItsFirstConstructorReturns) {
    EXPECT_EQ(outputOf(kDoWork + R"(
    again:
        call System.gc call System.runFinalization
        get Twin.ended call Count.read push 4 if_icmplt again
        for i 0 3 { call System.gc call System.runFinalization }
        get Twin.ended call Count.read println int)",
                       R"(
        class Twin {
            static Count ended
            static { create Count put ended }
            public <init>() { load this call Object.<init> }
            Object twin() { load this call Object.clone areturn }
            void finalize() { get ended call Count.add }
        })" + work(R"(create Twin call Twin.twin pop  push "Twin" call Class.forName call Class.newInstance pop
                      push "Twin" newfromname pop  push 1 newarray int call Object.<init>)")),
              "4\n");
}

// A stack overflow at the call of a constructor runs none of it, and on the way back from one, loaded code makes a
// socket at every depth. One whose constructor never ran has descriptor 0, which its trusted close() would close.
TEST(Finalization, PassesOverObjectsOnWhichNoConstructorReturned) {
    const test::Result result = test::runLoaded(R"(
        public class Loaded {
            public <init>() {
                load this call Object.<init>
                call down
                // One finalizer runs at a time, and runFinalization leaves alone what the finalizer thread has begun.
            again:
                call System.gc call System.runFinalization
                get Made.finalized get Made.constructed if_icmplt again
                for i 0 3 { call System.gc call System.runFinalization }
                get Made.finalized ifeq none  println "finalized made ones"
            none:
                get Made.unmade println int
                get System.in call InputStream.read println int
            }
            static void down() {
                locals 250
                try { call down } catch StackOverflowException { pop }
                create Made pop
            }
        }
        class Made extends Socket {
            static int finalized, unmade, constructed
            boolean made
            <init>() {
                locals 255  // so that it overflows where a call of down just did
                load this call Socket.<init>() load this push true put made
                get constructed push 1 iadd put constructed
            }
            protected void finalize() {
                get finalized push 1 iadd put finalized
                load this get made ifne made  get unmade push 1 iadd put unmade
            made:
                load this call Socket.close
            }
        })",
                                                "", {.input = "x"});
    EXPECT_EQ(outputOf(result), "finalized made ones\n0\n120\n");
}

// An allocation that finds no room may run the pending finalizers itself. What such a finalizer does runs in frames
// below the allocation's, and any collection that it causes reads the stack from where the finalizer is, not from
// where the allocation entered the collector. Each route runs once the finalizer is on the main thread, plain and
// under stress, where every allocation of a handle collects.
struct FinalizerRoute {
    const char* name;
    std::string code;  // in the finalizer
    test::Strings options = {};
    std::string output = "on main\n";
    int status = 0;
};

const std::string kFinalizedOnMain = R"(
    class Dying {
        static Thread main
        static boolean ranOnMain
        byte[] ballast
        void finalize() {
            call Thread.currentThread get main if_acmpne done
            get ranOnMain ifne done
            push true put ranOnMain
            call Route.run
        done:
        }
    }
    class Fresh {
        static Object made
        static { push 3000 newarray int put made }
    }
    class Copied {
        int[] data
        <init>() { load this call Object.<init> load this push 10 newarray int put data }
        Object twin() { load this call Object.clone areturn }
        protected void copy(Object source) { load this push 10 newarray int put data }
    }
    class Idle extends Thread { public void run() { } })";

// Until a finalizer has run on the main thread: the finalizer thread may take each of them first. System is initialized
// first, since a finalizer that is its first user may find no room for its streams.
const std::string kRunOnMain = R"(
    get System.out pop
    call Thread.currentThread put Dying.main
    push 6 anewarray Dying astore dying
    for round 0 5000 {
        get Dying.ranOnMain ifne done
        for i 0 6 { load dying load i create Dying dup push 100000 newarray byte put Dying.ballast aastore }
        push null astore dying
        push 500000 newarray byte pop
        push 6 anewarray Dying astore dying
    }
done:
    get Dying.ranOnMain ifeq never
    println "on main"
    return
never:
    println "never on main")";

TEST(Finalization, ACollectionInAFinalizerThatAnAllocationRunsReadsTheStackFromTheFinalizer) {
    const std::vector<FinalizerRoute> routes = {
        {"dumpProfile", "call System.dumpProfile"},
        {"dumpMon", "push null call System.dumpMon"},
        {"forName", "push \"Fresh\" call Class.forName pop"},
        {"a class loader", "create Loader push \"Defined\" call Loader.find pop"},
        {"exit under -prof", "push 7 call System.exit", {"-prof"}, "", 7},
        {"gc", "call System.gc"},
        {"runFinalization", "call System.runFinalization"},
        {"a thread", "create Idle call Threads.runToEnd"},
        {"clone", "create Copied call Copied.twin pop"},
        {"a static initializer", "get Fresh.made pop"},
        {"a soft reference", "new Ref dup push 2000 newarray byte push 1 call Ref.<init>(Object, int) pop"},
    };
    for (const bool stressed : {false, true}) {
        for (const FinalizerRoute& route : routes) {
            const test::ScratchDir directory;
            test::assembleInto(directory.path() + "/loaded", "class Defined { static int[] made }");
            test::VmOptions options{.options = route.options, .directory = directory.path()};
            options.options.push_back("-ms1m");
            if (stressed) options.environment.push_back("KODA_GC_STRESS=1");
            const test::Result result = inspect(
                kRunOnMain,
                kFinalizedOnMain + test::kLoaderText + "class Route { static void run() { " + route.code + " } }",
                options);
            EXPECT_EQ(result.status, route.status) << route.name << (stressed ? ", under stress\n" : "\n") << result;
            EXPECT_EQ(result.out, route.output) << route.name << (stressed ? ", under stress" : "");
        }
    }
}

// `count` references with 2000 bytes each, of priorities in no order. Each referent refers to itself.
std::string softCache(int count) {
    const std::string n = std::to_string(count);
    return R"(
        class Cache {
            static Ref[] refs  // by priority
            static Object strong
            static void printKept() {
                get refs arraylength istore count
                for i 0 count {
                    get refs load i aaload call Ref.check ifeq cleared
                    print "1" goto next
                cleared:
                    print "0"
                next:
                }
                println ""
            }
        })" +
           work("push " + n + " anewarray Ref put Cache.refs for i 0 " + n + " { load i push 7 imul push " + n +
                R"( imod
            istore priority
            push 500 anewarray Object astore thing
            load thing push 0 load thing aastore
            get Cache.refs load priority new Ref dup load thing load priority call Ref.<init>(Object, int) aastore
        })");
}

// Looking at a referent could leave a word on the stack that keeps it, so that comes last, or on another thread.
const std::string kHoldFirst = R"(
    class Holder extends Thread {
        public void run() { get Cache.refs push 0 aaload call Ref.check put Cache.strong }
    })";

TEST(SoftReferences, OutliveCollectionsUntilMemoryIsShort) {
    EXPECT_EQ(
        outputOf(kDoWork + "call System.gc push \"asyncGC\" call Inspector.run call Cache.printKept", softCache(8)),
        "11111111\n");
}

TEST(SoftReferences, TheLowerHalfByPriorityIsCleared) {
    const test::Result result = inspect(kDoWork + "push 400000 newarray byte pop call Cache.printKept", softCache(300),
                                        {.options = {"-ms1m", "-verbosegc"}});
    EXPECT_EQ(result.out, "<GC: out of heap space>\n<GC: tried to free ref pointers>\n" + std::string(150, '0') +
                              std::string(150, '1') + "\n");
    EXPECT_THAT(result.err, ContainsRegex("<GC: Zeroed 150 of 300 soft refs, which freed 30[0-9]{4} bytes>\n"));
}

TEST(SoftReferences, AFewAreAllClearedButNotOneThatIsHeld) {
    EXPECT_EQ(outputOf(kDoWork + R"(
        create Holder call Threads.runToEnd
        try { push 500000 newarray long pop } catch OutOfMemoryException { pop }
        call Cache.printKept)",
                       softCache(8) + kHoldFirst),
              "10000000\n");
}

TEST(SoftReferences, TheBackgroundCollectorClearsThemInAFullHeapWithoutGarbage) {
    const test::Result result = inspect(kDoWork + R"(for i 0 4 { push "asyncGC" call Inspector.run })", softCache(360),
                                        {.options = {"-ms1m", "-verbosegc"}});
    EXPECT_THAT(result.err,
                ContainsRegex("<GC.async.: 0 objects, 0 bytes, [0-9]+ msec, 1[0-9]% free>\n"
                              "<GC: Asynchronously zeroed 180 of 360 soft refs\n<GC.async.: 18[0-9] objects"));
    EXPECT_EQ(test::occurrences(result.err, "zeroed"), 1);
}

// clone runs the class's own `copy`, which loaded code may override to copy nothing: the clone of a socket would then
// have descriptor 0, so that its trusted close() closed standard input. So loaded code clones no socket at all.
TEST(Finalization, ACloneOfLoadedCodeIsNoSocketOnDescriptorZero) {
    for (const std::string copy : {"", "protected void copy(Object source) { }"}) {
        const test::Result result = test::runLoaded(R"(
            public class Loaded {
                public <init>() {
                    load this call Object.<init>
                    try {
                        create Made call Made.twin call Socket.close
                    } catch IOException {
                        call Object.toString println String
                    }
                    get System.in call InputStream.read println int
                }
            }
            class Made extends Socket {
                <init>() { load this call Socket.<init>() }
                Made twin() { load this call Object.clone checkcast Made areturn }
                )" + copy + "}",
                                                    "", {.input = "x"});
        EXPECT_EQ(outputOf(result), "java.lang.IOException: permission error\n120\n") << copy;
    }
}

}  // namespace
