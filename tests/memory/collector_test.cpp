// Allocation and collection: what survives, what moves, and what happens when the heap is full.
#include <regex>

#include "../threads/inspector.h"

namespace {

using test::inspect;
using test::outputOf;
using testing::ContainsRegex;
using testing::HasSubstr;

const test::VmOptions kOneMegabyte = {.options = {"-ms1m"}};

// Lists whose every node can be checked: its value, and both ends of an array of varying length.
const std::string kNodes = R"(
    class Node {
        int value
        Node next
        int[] payload

        static Node build(int length, int seed) {
            push null astore head
            for i 0 length {
                new Node astore node
                load seed load i iadd istore value
                load node load value put value
                load node load head put next
                load value push 127 iand push 1 iadd newarray int astore words
                load words push 0 load value iastore
                load words load value push 127 iand load value iastore
                load node load words put payload
                load node store head
            }
            load head areturn
        }

        static void check(Node node, int length, int seed) {
            for i 0 length {
                load seed load length iadd load i isub push 1 isub istore value
                load node get value load value if_icmpne wrong
                load node get payload push 0 iaload load value if_icmpne wrong
                load node get payload load value push 127 iand iaload load value if_icmpne wrong
                load node get next store node
            }
            return
        wrong:
            throw InternalException "wrong value"
        }
    }

    class Builder extends Thread {
        static int rounds
        public void run() {
            get rounds istore count
            push 50 push 7 call Node.build astore lasting
            for round 0 count { push 100 load round call Node.build push 100 load round call Node.check }
            load lasting push 50 push 7 call Node.check
        }

        static void runSeveral(int count, int each) {
            load each put rounds
            load count anewarray Thread astore threads
            for i 0 count { load threads load i create Builder aastore }
            load threads call Threads.runAll
        }
    })";

// Overwrites all that a collection has freed, after moving all that can move.
const std::string kChurn = R"(
    push "compact" call Inspector.run
    for churn 0 3000 { push 250 newarray int pop }
    push "compact" call Inspector.run
)";

TEST(Collector, EightThreadsAllocateBesideThreadsThatNeverDo) {
    const std::string program = test::kInspectorClasses + kNodes + R"(
        class Spinner extends Thread { public void run() { forever: goto forever } }
        class Sleeper extends Thread { public void run() { push 1000000 call Thread.sleep } }
        class Reader extends Thread { public void run() { get System.in call InputStream.read println int } }
    )" + test::mainClass(R"(
        create Spinner call Threads.startDaemon pop
        create Spinner call Threads.startDaemon call Thread.suspend
        create Sleeper call Threads.startDaemon pop
        create Reader call Thread.start
        push 8 push 1000 call Builder.runSeveral
        push "validatePool" call Inspector.run
        println "built")");
    const test::ScratchDir directory;
    test::Child child(
        test::vmCommand(program, test::withInspector({.options = {"-ms1m"}, .directory = directory.path()})));
    ASSERT_EQ(child.readLine(), "built") << child.err();
    child.write("A");
    const test::Result result = child.wait().plain();
    EXPECT_EQ(result.out, "built\n65\n");
    EXPECT_EQ(result.err, "OK memory pool\n");
}

TEST(Collector, ProgramsSurviveACollectionAtEveryAllocation) {
    const test::Result result = inspect(R"(
        push 3 push 1 call Builder.runSeveral
        try { push 1 push 0 idiv pop } catch ArithmeticException { call Object.toString println String }
        create StringBuffer push "x = " call StringBuffer.append(String) push 15 call StringBuffer.append(int)
        println Object
        push 3 push 2 multianewarray int[][] 2 push 2 aaload arraylength println int)",
                                        kNodes, {.options = {"-verbosegc"}, .environment = {"KODA_GC_STRESS=1"}});
    EXPECT_THAT(result.out, testing::MatchesRegex("java.lang.ArithmeticException[^\n]*\nx = 15\n2\n"));
    EXPECT_GT(test::occurrences(result.err, "<GC: "), 900);
    EXPECT_EQ(test::occurrences(result.err, "<GC: "), test::occurrences(result.err, "\n")) << result.err;
}

TEST(Collector, ALongListSurvivesAndIsCompacted) {
    EXPECT_EQ(outputOf(R"(
        push null astore head
        for i 0 500000 {
            push 1 newarray int pop
            new Link dup load i put Link.value dup load head put Link.next store head
        }
        load head call Inspector.placeOf istore before
        call System.gc
        push "compact" call Inspector.run
        load head get Link.next call Inspector.placeOf load before isub push 1000000 idiv ifeq stayed
        println "moved"
    stayed:
        for i 0 500000 {
            load head get Link.value load i iadd push 499999 if_icmpne wrong
            load head get Link.next store head
        }
        push "validatePool" call Inspector.run
        return
    wrong:
        println "wrong")",
                       "class Link { int value Link next }", {.options = {"-ms48m"}}),
              outputOf(test::Result{.out = "moved\n", .err = "OK memory pool\n"}));
}

TEST(Collector, AFullHeapRaisesAndTheProgramGoesOn) {
    // The first runs out of pool, the second out of handles.
    for (const std::string length : {"200", "1"}) {
        const test::Result result =
            inspect(R"(
            for round 0 2 {
                create Filler call Threads.runToEnd
                push 100000 newarray int arraylength println int
            })",
                    R"(
            class Filler extends Thread {
                public void run() {
                    push null astore chain
                    try { again: push )" +
                        length + R"( anewarray Object dup push 0 load chain aastore store chain goto again }
                    catch OutOfMemoryException { pop }
                }
            })",
                    {.options = {"-ms1m", "-verbosegc"}});
        EXPECT_EQ(test::occurrences(result.out, "\n100000\n"), 2) << result;
        EXPECT_THAT(result.out, HasSubstr("<GC: totally out of heap space>\n"));
        EXPECT_EQ(result.out.starts_with("<GC: out of handle space>\n<GC: out of heap space>\n"), length == "1");
    }
}

TEST(Collector, SizesDoNotOverflow) {
    std::string body;
    for (const std::string array : {"0x7FFFFFFF newarray long", "0x20000001 newarray long", "0x08000001 newarray byte",
                                    "0x3FFFFFFF anewarray Object"}) {
        body +=
            "try { push " + array + " arraylength println int } catch OutOfMemoryException { pop push 0 print int }";
    }
    const test::Result result = inspect(body + "call System.gc", "", {.options = {"-ms170m", "-verbosegc"}});
    EXPECT_EQ(result.out, "0000");
    EXPECT_THAT(result.err, testing::MatchesRegex("<GC: [0-9]+ objects, [0-9]+ bytes, [0-9]+ msec, 99% free>\n"));
}

// Nothing is garbage when the large array is asked for: only moving can make room.
TEST(Collector, CompactionAloneMakesRoom) {
    EXPECT_EQ(outputOf(R"(
        create Scatterer call Threads.runToEnd
        for i 0 200 { get Scatterer.arrays load i push 2 imul push null aastore }
        call System.gc
        push 70000 newarray int arraylength println int
        get Scatterer.arrays push 399 aaload push 0 iaload println int)",
                       R"(
        class Scatterer extends Thread {
            static int[][] arrays
            public void run() {
                push 400 anewarray int[] put arrays
                for i 0 400 { get arrays load i push 500 newarray int dup push 0 load i iastore aastore }
            }
        })",
                       kOneMegabyte),
              "70000\n399\n");
}

TEST(Collector, FreeMemoryCountsEveryBlock) {
    EXPECT_EQ(outputOf(R"(
        for warm 0 2 {
            call System.freeMemory
            for i 0 1000 { push 0 anewarray Object pop push 5 newarray byte pop }
            push 1000 newarray long pop
            call System.freeMemory isub istore used
        }
        load used println int
        call System.totalMemory println int)",
                       "", kOneMegabyte),
              "32008\n838856\n");
}

TEST(Roots, APointerIntoABodyPinsIt) {
    EXPECT_EQ(
        outputOf(R"(
        for i 0 100 { push 300 newarray int pop }
        create Blocker call Thread.start
        call Inspector.awaitArrival)" +
                     kChurn + "call Inspector.release",
                 "class Blocker extends Thread { public void run() { call Inspector.blockInsideBody println int } }",
                 kOneMegabyte),
        "1\n");
}

TEST(Roots, PendingAndPostedExceptionsSurvive) {
    EXPECT_EQ(outputOf(R"(
        create Raiser call Threads.start astore raiser
        create Target call Threads.start put Poster.victim
        get Target.gate push 1 call Count.await
        get Poster.victim call Thread.suspend
        create Poster call Threads.runToEnd
        call Inspector.awaitArrival)" +
                           kChurn + R"(
        call Inspector.release load raiser call Thread.join
        get Poster.victim call Thread.resume)",
                       R"(
        class Raiser extends Thread {
            public void run() { try { call Inspector.blockAfterRaising } catch IOException { println Object } }
        }
        class Target extends Thread {
            static Count gate
            static { create Count put gate }
            public void run() { try { get gate call Count.add again: goto again } catch IOException { println Object } }
        }
        class Poster extends Thread {
            static Thread victim
            public void run() { get victim create IOException call Thread.postException }
        })",
                       kOneMegabyte),
              "java.lang.IOException: still here\njava.lang.IOException\n");
}

TEST(Roots, AGlobalRootKeepsItsObjectUntilItIsReset) {
    EXPECT_EQ(outputOf("create Keeper call Threads.runToEnd" + kChurn + R"(
        call System.runFinalization
        create Dropper call Threads.runToEnd
        call System.gc
        get Kept.gone push 1 call Count.await)",
                       R"(
        class Kept {
            static Count gone
            static { create Count put gone }
            void finalize() { println "finalized" get gone call Count.add }
        }
        class Keeper extends Thread { public void run() { create Kept call Inspector.keep } }
        class Dropper extends Thread {
            public void run() { call Inspector.kept call Object.getClass println Object push null call Inspector.keep }
        })",
                       kOneMegabyte),
              "Kept\nfinalized\n");
}

TEST(Roots, NoObjectIsBornLocked) {
    EXPECT_EQ(outputOf(R"(
        for i 0 20 { new Object monitorenter }
        push 0 istore holds
        for i 0 40000 { new Object call Inspector.releaseAll load holds iadd store holds }
        load holds println int)",
                       "", kOneMegabyte),
              "0\n");
}

// Lists that only words the program has dropped still point into. Under stress every allocation collects, so there
// the nodes are few and each carries a large array.
struct Pressure {
    test::Strings options, environment;
    int length, payload;
};

const Pressure kPressures[] = {
    {{}, {}, 50000, 0},
    {{"-ms1m"}, {}, 20000, 0},
    {{}, {"KODA_GC_STRESS=1"}, 100, 2000},
    {{"-ms1m"}, {"KODA_GC_STRESS=1"}, 40, 2000},
};

const std::string kItems = R"(
    class Item {
        Item next
        int[] payload

        // Leaves the list on the operand stack, whose words it goes on reusing.
        static Item build(int length, int payload) {
            push null
            for i 0 length {
                new Item dup_x1 swap put next
                load payload ifle bare
                dup load payload newarray int put payload
            bare:
            }
            areturn
        }
    })";

// The output of the program, with the pressure's numbers in place of LENGTH and PAYLOAD.
std::string outputUnder(const Pressure& pressure, const std::string& body, const std::string& classes = "") {
    const auto numbered = [&](std::string text) {
        text = std::regex_replace(text, std::regex("LENGTH"), std::to_string(pressure.length));
        return std::regex_replace(text, std::regex("PAYLOAD"), std::to_string(pressure.payload));
    };
    return outputOf(numbered(body), kItems + numbered(classes),
                    {.options = pressure.options, .environment = pressure.environment});
}

// Prints "freed" when the first collection after `dropping` frees all that has been allocated since `setup`.
std::string freedAfter(const std::string& setup, const std::string& dropping) {
    return setup + R"(
        push 1 push PAYLOAD call Item.build pop
        call System.gc call System.freeMemory istore before
        )" +
           dropping + R"(
        call System.gc call System.freeMemory load before isub istore gained
        load gained ifge freed
        print "kept " load gained ineg println int return
    freed:
        println "freed")";
}

std::string describe(const Pressure& pressure) {
    return testing::PrintToString(pressure.options) + testing::PrintToString(pressure.environment);
}

TEST(Roots, AListThatTheCallerPopsIsFreedByTheNextCollection) {
    for (const Pressure& pressure : kPressures) {
        EXPECT_EQ(outputUnder(pressure, freedAfter("", "push LENGTH push PAYLOAD call Item.build pop")), "freed\n")
            << describe(pressure);
    }
}

// The list's head is the first word of the operand stack; the exception takes its place, and its copies lie above.
TEST(Roots, AProgramThatRunsOutOfMemoryRecoversInItsHandler) {
    for (const Pressure& pressure : kPressures) {
        EXPECT_EQ(outputUnder(pressure, R"(
            try {
                push null
            again:
                new Item dup_x1 swap put Item.next
                push PAYLOAD ifle again
                dup push PAYLOAD newarray int put Item.payload
                goto again
            } catch OutOfMemoryException {
                pop push 200000 newarray byte arraylength println int
                push LENGTH push PAYLOAD call Item.build pop println "recovered"
            })"),
                  "200000\nrecovered\n")
            << describe(pressure);
    }
}

// Another thread's collection finds it at a safe point, where its handlers have stopped in the middle of their work.
// The word below the popped one is what it stores next, so nothing overwrites that one.
TEST(Roots, AThreadStoppedForACollectionKeepsNothingThatItPopped) {
    for (const Pressure& pressure : kPressures) {
        EXPECT_EQ(outputUnder(pressure, freedAfter("create Spinner call Threads.startDaemon pop", R"(
                                get Spinner.start call Count.add
                            wait:
                                get Spinner.built ifeq wait)"),
                              R"(
            class Spinner extends Thread {
                static Count start
                static boolean built
                static { create Count put start }
                public void run() {
                    get start push 1 call Count.await
                    push true push LENGTH push PAYLOAD call Item.build pop put built
                again:
                    goto again
                }
            })"),
                  "freed\n")
            << describe(pressure);
    }
}

// Every few levels the next frame needs a chunk of its own, and each time a thread has just ended, so that making the
// chunk takes the lock of the stacks that wait to be freed: a place where the caller may stop for a collection while
// its arguments are in no frame yet. Under stress it collects there.
TEST(Roots, ACallsArgumentsSurviveWhileItsFrameGetsANewChunk) {
    const std::string kDeep = R"(
        class Quick extends Thread { public void run() {} }
        class Deep {
            int level
            int[] payload

            static Deep make(int level) {
                new Deep dup load level put level dup push 4 newarray int put payload
                dup get payload push 3 load level iastore areturn
            }

            static int descend(Deep mine, int level) {
                push 5 newarray int pop push 5 newarray int pop
                load mine get level load level if_icmpne wrong
                load mine get payload push 3 iaload load level if_icmpne wrong
                load level push 48 if_icmpge bottom
                create Quick call Threads.runToEnd
                load level push 1 iadd call make load level push 1 iadd call descend push 1 iadd ireturn
            bottom:
                push 0 ireturn
            wrong:
                push -1000 ireturn
                locals 255 stack 255
            }
        })";
    for (const test::Strings& environment : {test::Strings{}, test::Strings{"KODA_GC_STRESS=1"}}) {
        EXPECT_EQ(
            outputOf("push 0 call Deep.make push 0 call Deep.descend println int", kDeep, {.environment = environment}),
            "48\n")
            << testing::PrintToString(environment);
    }
}

// Prints "freed" when `gained`, the change in free memory, shows that 200,000 bytes of garbage have been freed.
const std::string kFreedOrKept = R"(
    load gained push -100000 if_icmplt kept
    println "freed" return
kept:
    print "kept " load gained ineg println int return)";

// The deeper calls of a native method leave words below its frame that point at garbage. A collection that the method
// starts reads its stack from its own frame up, and so does one that finds it blocked.
TEST(Roots, WordsThatANativeMethodLeftBelowItsFrameKeepNothing) {
    EXPECT_EQ(outputOf(R"(
        call System.gc call System.freeMemory istore before
        push "litteredGC" call Inspector.run
        call System.freeMemory load before isub istore gained)" +
                       kFreedOrKept),
              "freed\n");
    EXPECT_EQ(outputOf(R"(
        call System.gc call System.freeMemory istore before
        create Littering call Threads.start astore thread
        call Inspector.awaitArrival
        call System.gc call System.freeMemory load before isub istore gained
        call Inspector.release load thread call Thread.join)" +
                           kFreedOrKept,
                       "class Littering extends Thread { public void run() { call Inspector.blockOverLitter } }"),
              "freed\n");
}

// The frames of a native method lie between two runs of the interpreter, each of whose own frames the collector skips
// where it has called a native. What the method holds in them stays, while the Java code that it calls drops arrays of
// the same size, collects and compacts.
TEST(Roots, ANativeMethodBetweenTwoRunsOfTheInterpreterKeepsWhatItHolds) {
    for (const test::Strings& environment : {test::Strings{}, test::Strings{"KODA_GC_STRESS=1"}}) {
        EXPECT_EQ(outputOf("create Churn call Inspector.keepsAcross println boolean", R"(
            class Churn implements Runnable {
                public void run() {
                    for i 0 20 { push 1000 newarray int pop push 999 newarray int pop }
                    call System.gc push "compact" call Inspector.run
                }
            })",
                           {.environment = environment}),
                  "true\n")
            << testing::PrintToString(environment);
    }
}

// A native frame holds 64-bit addresses of code, of the C heap and of the host's stack, and the low half of one may
// happen to be the address of a handle or a body. The frame here holds two such, of garbage: in memory that was mapped
// as a library was loaded, and in memory mapped only now, as the C library maps the heaps of new threads.
TEST(Roots, TheLowHalfOfAnAddressAboveTheHeapKeepsNothing) {
    for (const std::string mappedNow : {"false", "true"}) {
        const std::string collection = "push " + mappedNow + " call Inspector.collectBesideAddresses ifeq unmapped";
        EXPECT_EQ(outputOf(R"(
            call System.gc call System.freeMemory istore before
            )" + collection +
                           R"(
            call System.freeMemory load before isub istore gained)" +
                           kFreedOrKept + R"(
        unmapped:
            println "nothing mapped")"),
                  "freed\n")
            << "mapped now: " << mappedNow;
    }
}

TEST(Collector, GivesUpOnNativeCodeThatNeverChecks) {
    const test::Result result =
        inspect(R"(
        create Stubborn call Threads.start
        call Inspector.awaitArrival
        call System.gc
        call Inspector.release call Thread.join
        call System.gc)",
                "class Stubborn extends Thread { public void run() { call Inspector.blockUnannounced } }",
                {.options = {"-verbosegc"}});
    EXPECT_THAT(result.err, testing::MatchesRegex("ThreadSuspend for thread [0-9]+ failed\n<GC: [^\n]*>\n"));
}

TEST(Collector, OthersMakeProgressWhileOneThreadCollectsWithoutEnd) {
    EXPECT_EQ(
        outputOf(R"(
        create Tidier call Threads.startDaemon pop
        push 2 push 200 call Builder.runSeveral println "done")",
                 kNodes + "class Tidier extends Thread { public void run() { again: call System.gc goto again } }"),
        "done\n");
}

TEST(Diagnostics, PrintAndCheckTheHeap) {
    const test::Result result = inspect(R"(
        push 12345 newarray byte astore large
        push "printPool" call Inspector.run
        push "printHandles" call Inspector.run
        new Object call Inspector.validateWithBadTable)");
    EXPECT_THAT(result.out, ContainsRegex("^\fpool\n([0-9]+[ *][ F][ P]\t){7}\n"));
    EXPECT_THAT(result.out, ContainsRegex("[\t\n]12352   \t"));
    EXPECT_THAT(result.out, ContainsRegex("[0-9]{7}\\*F \t\n+\nhandles\n([0-9A-F]+ [0-9A-F]+[ P*]\n)+\n$"));
    EXPECT_THAT(result.err, testing::MatchesRegex("2 @[0-9A-F]+/[0-9A-F]+ -- Invalid method table\n"
                                                  "\\*\\*\\*1 errors in the memory pool\\*\\*\\*\n"));
}

TEST(Diagnostics, TheProfileCountsWhatLives) {
    const test::ScratchDir directory;
    inspect(R"(
        push 30 anewarray Pair put Pair.all
        for i 0 30 { get Pair.all load i new Pair aastore }
        push 7 newarray short put Pair.shorts
        call System.gc)",
            "class Pair { static Pair[] all static short[] shorts int a, b }",
            {.options = {"-prof"}, .directory = directory.path()});
    const std::string profile = test::withoutCarriageReturns(directory.read("java.prof"));
    EXPECT_THAT(profile, HasSubstr("\n1 java/lang/System.gc()V Main.main"));
    EXPECT_THAT(profile,
                ContainsRegex("# handles-used, handles-free heap-used heap-free\n([0-9]+[ \n]){4}# type count"));
    EXPECT_THAT(profile, HasSubstr("\n[S 1 14\n"));
    EXPECT_THAT(profile, HasSubstr("\nLPair; 31 248\n[LPair; 1 120\n"));  // with the prototype
}

}  // namespace
