// Java threads: their life, stopping and suspending them, and the dump.
#include "inspector.h"

namespace {

using test::inspect;
using test::outputOf;
using testing::ContainsRegex;
using testing::HasSubstr;

// Reaches no safe point but its backward branch.
const std::string kSpinner = R"(
    class Spinner extends Thread {
        static Count started
        static { create Count put started }
        public void run() {
            try { get started call Count.add forever: goto forever } catch IOException { println Object }
        }
    })";

TEST(Threads, TheSystemStartsItsOwnAndListsThemNewestFirst) {
    // The last slot is filled beforehand, so the "null" that is printed shows that enumerate
    // clears what lies beyond the threads it lists. The final call passes an array of two for more
    // threads than that, and the answer is its length, 2. It also shows that an Object[] is
    // accepted.
    const std::string body = R"(
        call Thread.activeCount println int
        push 5 anewarray Thread astore all
        load all push 4 call Thread.currentThread aastore
        load all call Thread.enumerate istore count
        for i 0 count { load all load i aaload call Thread.getName println String }
        load all push 4 aaload println Object
        push 2 anewarray Object call Thread.enumerate println int)";
    const std::string others = "Finalizer thread\nIdle thread\nmain\nnull\n2\n";
    EXPECT_EQ(outputOf(body), "4\nAsync Garbage Collector\n" + others);
    // Without the collector's thread the count falls from 4 to 3, and the rest of the list stays
    // the same.
    EXPECT_EQ(outputOf(body, "", {.options = {"-noasyncgc"}}), "3\n" + others);
}

TEST(Threads, MisuseRaises) {
    // A case that raises nothing prints nothing, so its line is missing and the comparison fails.
    // An entry may include the message, since the exception is printed as a whole.
    const std::pair<std::string, std::string> cases[] = {
        {"create Thread call Thread.suspend", "IllegalStateException"},
        {"create Thread call Thread.resume", "IllegalStateException"},
        {"create Thread create Object call Thread.stop", "IllegalStateException"},
        {"create Thread create Object call Thread.postException", "IllegalStateException"},
        {"create Thread dup call Threads.runToEnd create Object call Thread.stop", "IllegalStateException"},
        {"call Thread.currentThread call Thread.start", "IllegalStateException"},
        {"call Thread.currentThread push null call Thread.stop", "NullPointerException"},
        {"call Thread.currentThread push null call Thread.postException", "NullPointerException"},
        {"push null call Thread.enumerate pop", "NullPointerException: You must supply a valid array foe me to fill."},
        {"push 9 anewarray String call Thread.enumerate pop", "IncompatibleTypeException"},
        // What unverified code can pass for the array: nothing may be stored into it.
        {"push 5 newarray byte call Thread.enumerate pop", "IncompatibleTypeException"},
        {"create Object call Thread.enumerate pop", "IncompatibleTypeException"},
        {"push 1 push 1 multianewarray Thread[][] 2 call Thread.enumerate pop", "IncompatibleTypeException"},
    };
    std::string body, expected;
    for (const auto& [code, exception] : cases) {
        body += "try { " + code + " } catch Exception { println Object }\n";
        expected += "java.lang." + exception + "\n";
    }
    // And for the receiver of each instance native: the arguments after it, the native, and what its result needs.
    const std::string natives[][3] = {
        {"", "start", ""},
        {"", "suspend", ""},
        {"", "resume", ""},
        {"", "isAlive", "pop"},
        {"", "countStackFrames", "pop"},
        {"push 5", "setThreadPriority", ""},
        {"create Object", "stop", ""},
        {"create Object", "postException", ""},
    };
    for (const std::string receiver : {R"(push "text")", "push 1 newarray int", "create Object"}) {
        // invokenonvirtual reaches Thread's native with a receiver that is no Thread, so the
        // native itself has to refuse it. Three receivers and eight natives give 24 lines. The pop
        // removes the answer of a native that returns one, so the stack is level should the call
        // come back.
        for (const auto& [arguments, native, result] : natives) {
            body += "try { " + receiver + " " + arguments + " invokenonvirtual Thread." + native + " " + result +
                    " } catch Exception { println Object }\n";
            expected += "java.lang.IncompatibleTypeException\n";
        }
    }
    body += "push 100 newarray byte pop call System.gc\n";  // over the blocks that a stray store would have broken
    // Priority 11 is one above Java's highest. The call stands outside any try, as it is expected
    // to print a line and not to raise.
    EXPECT_EQ(outputOf(body + "call Thread.currentThread push 11 call Thread.setPriority"),
              expected + "sysSetPriority: invalid priority 11\n");
}

TEST(Threads, ACreationThatFailsRaisesAndLeavesNothingBehind) {
    // The stack size is 64 KiB short of 2 GiB, the most that still looks like a sensible int
    // argument to a host that must refuse it. Afterwards the thread is not alive, and the count is
    // the 4 that a program has from its start.
    EXPECT_EQ(outputOf(R"(
        create Thread astore thread
        try { load thread push 0x7FFF0000 call Inspector.createUnstarted } catch InternalException { println Object }
        load thread call Thread.isAlive println int
        call Thread.activeCount println int)"),
              "java.lang.InternalException: sysThreadCreate(): unable to create thread\n0\n4\n");
}

TEST(Threads, AJoinerAlwaysWakesAndFindsTheThreadGone) {
    // Each round adds isAlive, 0 for an ended thread, and the number of threads beyond the usual
    // 4, so `extra` stays 0 if a joined thread has left both records by the time join returns. In
    // the second part main holds the thread's own monitor and polls: if the thread needed that
    // monitor to end, the loop would not finish.
    EXPECT_EQ(outputOf(R"(
        push 0 istore extra
        for i 0 300 {
            create Thread dup call Threads.runToEnd call Thread.isAlive
            call Thread.activeCount push 4 isub iadd load extra iadd store extra
        }
        load extra println int

        // A thread ends even while another holds its monitor.
        create Thread astore held
        load held monitorenter
        load held call Thread.start
    again:
        call Thread.yield load held call Thread.isAlive ifne again
        load held monitorexit)"),
              "0\n");
}

TEST(Threads, TheProgramWaitsForUserThreadsOnly) {
    // Survivor joins the main thread before it prints, so its line proves that the program
    // outlives main for the sake of a user thread. Survivor.first must be set before Survivor
    // starts, since run reads it at once. Spinner and Churner never end, and as daemons they must
    // not keep the program alive.
    const test::Result result = inspect(R"(
        create Spinner call Threads.startDaemon pop
        create Churner call Threads.startDaemon pop
        call Thread.currentThread put Survivor.first
        create Survivor call Thread.start)",
                                        kSpinner + R"(
        class Churner extends Thread { public void run() { again: push 1000 newarray int pop goto again } }
        class Survivor extends Thread {
            static Thread first
            public void run() { get first call Thread.join println "outlived main" throw IOException "uncaught" }
        })");
    // An exception that ends a thread other than main leaves the status at 0.
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.out, testing::StartsWith("outlived main\n"));
    EXPECT_THAT(result.out + result.err, HasSubstr("uncaught"));
}

// Were the sleeps taken one after another, they would outlast the test's time limit.
TEST(Threads, TwoHundredSleepAtOnce) {
    // One after another, 200 sleeps of 700 ms would take 140 seconds. The negative sleep at the
    // start must return without raising. A Sleeper that wakes early skips its count, so 200 means
    // that none did; the limit of 699 allows for a clock that counts whole milliseconds.
    const test::Result result = inspect(R"(
        push -10 call Thread.sleep
        push 200 anewarray Thread astore threads
        for i 0 200 { load threads load i create Sleeper aastore }
        load threads call Threads.runAll
        get Sleeper.rested call Count.read println int)",
                                        R"(
        class Sleeper extends Thread {
            static Count rested
            static { create Count put rested }
            public void run() {
                call System.nowMillis istore began
                push 700 call Thread.sleep
                call System.nowMillis load began isub push 699 if_icmplt early
                get rested call Count.add
            early:
            }
        })");
    EXPECT_EQ(result.out, "200\n");
    // How many monitors are in use at the same moment depends on timing, so the cache may or may
    // not fill up.
    EXPECT_THAT(result.err, testing::AnyOf("", "Monitor cache is full!\n"));
}

TEST(Threads, StopReachesAThreadThatOnlyComputes) {
    // A Spinner counts itself inside its try, so after the await both are where the handler
    // applies. The posted IOException is caught there and printed, whereas ThreadDeath passes that
    // handler and ends the other thread without a line. When main stops itself, the exception is
    // raised in the call, so "not stopped" is not reached.
    EXPECT_EQ(outputOf(R"(
        create Spinner call Threads.start astore caught
        create Spinner call Threads.start astore killed
        get Spinner.started push 2 call Count.await
        load caught new IOException dup push "posted" call Exception.<init>(String) call Thread.postException
        load caught call Thread.join
        load killed create ThreadDeath call Thread.stop
        load killed call Thread.join
        try { call Thread.currentThread create ThreadDeath call Thread.stop println "not stopped" }
        catch ThreadDeath { pop println "stopped itself" })",
                       kSpinner),
              "java.lang.IOException: posted\nstopped itself\n");
}

TEST(Threads, APostedExceptionTellsWhereItsTargetWas) {
    // The handler in Spinner takes IOException only, so this exception goes uncaught and its trace
    // is printed. The Spinner is no daemon, so the program lasts until that has happened.
    const test::Result result = inspect(R"(
        create Spinner call Threads.start astore spinner
        get Spinner.started push 1 call Count.await
        load spinner create ArithmeticException call Thread.stop)",
                                        kSpinner);
    EXPECT_THAT(result.out + result.err, HasSubstr("Spinner.run"));
    // The trace must belong to the thread that was hit, not to main, which posted the exception.
    EXPECT_THAT(result.out + result.err, testing::Not(HasSubstr("Main.main")));
}

TEST(Threads, StopIsNeverLostHoweverEarlyItComes) {
    // The stop follows the start at once, so it may arrive before the new thread has begun to run.
    // Endless has no other way out, so one lost stop would leave the join waiting. The 100 rounds
    // give the early moments a chance to occur.
    EXPECT_EQ(outputOf(R"(
        for i 0 100 {
            create Endless call Threads.start
            dup create ThreadDeath call Thread.stop call Thread.join
        }
        println "all ended")",
                       "class Endless extends Thread { public void run() { forever: goto forever } }"),
              "all ended\n");
}

// The thread allocates and locks, so it is often asked to stop while it owns a lock of the system.
TEST(Threads, ASuspendedThreadStandsStillAndHindersNobody) {
    // The inner loop repeats until the step count has changed, so each round suspends a thread
    // that has really run. The second suspend hits a thread that already stands still, and the
    // single resume of the next round must undo both. The collection and the yield come while it
    // is suspended: they would hang if it had been stopped with a lock of the system, and the
    // count must be the same after them.
    EXPECT_EQ(outputOf(R"(
        create Stepper call Threads.startDaemon astore stepper
        push 0 istore steps
        for i 0 50 {
        resume:
            load stepper call Thread.resume
            push 5 call Thread.sleep
            load stepper call Thread.suspend
            load stepper get Stepper.steps load steps if_icmpeq resume
            load stepper get Stepper.steps store steps

            load stepper call Thread.suspend
            call System.gc call Thread.yield
            load stepper get Stepper.steps load steps if_icmpeq still
            println "it moved"
        still:
        }
        println "done")",
                       R"(
        class Stepper extends Thread {
            int steps
            public void run() {
            again:
                push 2000 newarray byte pop call Thread.activeCount pop
                load this dup get steps push 1 iadd put steps
                goto again
            }
        })"),
              "done\n");
}

TEST(Threads, ASuspendedThreadDoesNotTakeTheMonitorThatItWasWaitingFor) {
    // The first sleep lets the Entrant reach its monitorenter and block; the second gives it time
    // to take the released lock wrongly while suspended. If it did, main would block on its own
    // monitorenter, and the resume that could free the Entrant comes after that. "main" before
    // "entrant" is therefore the proof.
    EXPECT_EQ(outputOf(R"(
        get Entrant.lock astore lock
        load lock monitorenter load lock push 1 call wait
        create Entrant call Threads.start astore entrant
        push 30 call Thread.sleep
        load entrant call Thread.suspend
        load lock monitorexit
        push 30 call Thread.sleep
        load lock monitorenter println "main" load lock monitorexit
        load entrant call Thread.resume)",
                       R"(
        class Entrant extends Thread {
            static Object lock
            static { create Object put lock }
            public void run() { get lock monitorenter println "entrant" get lock monitorexit }
        })"),
              "main\nentrant\n");
}

TEST(Threads, AThreadCanSuspendItself) {
    // The sleep gives the Napper time to suspend itself, so "before" comes first. Main then
    // resumes it again and again, because a resume that comes ahead of the suspend would have no
    // effect. The loop ends through the IllegalStateException that resume raises once the thread
    // is gone.
    EXPECT_EQ(outputOf(R"(
        create Napper call Threads.start astore napper
        push 30 call Thread.sleep
        println "before"
        try { again: load napper call Thread.resume call Thread.yield goto again } catch IllegalStateException { pop })",
                       R"(
        class Napper extends Thread { public void run() { load this call Thread.suspend println "after" } })"),
              "before\nafter\n");
}

TEST(Threads, ACollectionNeitherWaitsForAnUnstartedThreadNorStartsIt) {
    // createUnstarted makes the host thread without running it, and the later resume is what sets
    // it going. The sleep after the collection leaves time for a thread started by mistake to
    // print its line ahead of "collected".
    const test::Result result = inspect(R"(
        create Thread dup push 10000 call Inspector.createUnstarted astore thread
        call System.gc push 20 call Thread.sleep
        println "collected"
        load thread call Thread.resume
        load thread call Thread.join)",
                                        "", {.options = {"-verbosegc"}});
    EXPECT_EQ(result.out, "collected\nnative thread ran\n");
    // The pattern covers the whole stream, so exactly one collection is reported.
    EXPECT_THAT(result.err, testing::MatchesRegex("<GC: [^\n]*>\n"));
}

TEST(Threads, FramesAreCountedAndDumped) {
    const test::Result result = inspect(R"(
        create Spinner call Threads.startDaemon astore spinner
        load spinner push 7 call Thread.setPriority
        get Spinner.started push 1 call Count.await
        create Thread call Thread.countStackFrames println int
        call Thread.currentThread call Thread.countStackFrames println int
        push 30 call Deep.dive)",
                                        kSpinner + R"(
        class Deep {
            static void dive(int depth) {
                load depth ifeq bottom
                load depth push 1 isub call dive return
            bottom:
                call Thread.currentThread call Thread.countStackFrames println int
                push "DumpThreads" call Inspector.run
            }
        })");
    // A thread that was not started has 0 frames and main has 2. Depths 30 down to 0 add 31 frames
    // of dive, which makes 33.
    EXPECT_EQ(result.out, "0\n2\n33\n");
    // The dots stand for the parentheses around the ids, and the numbers are left open because
    // they differ from run to run.
    const std::string ids = "[^ ]* .TID:0x[0-9a-f]+, sys_thread_t:0x[0-9a-f]+, KodaTID: [0-9]+.";
    EXPECT_THAT(result.err, ContainsRegex("^\nFull thread dump:\n    Spinner" + ids + " prio=7\n\t"));
    EXPECT_THAT(result.err, HasSubstr("\tSpinner.run("));
    EXPECT_THAT(result.err, ContainsRegex("\n    java.lang.Thread" + ids + " prio=5 .current thread.\n\tDeep.dive"));
    // The stack holds 31 frames of dive, but the dump lists 20 of them, so a deep stack is cut
    // short.
    EXPECT_EQ(test::occurrences(result.err, "\tDeep.dive("), 20);
}

TEST(Threads, DiagReportsTheCountOfUserThreads) {
    // UTC goes from 1 for main to 2 with the new thread, back to 1 as that thread ends, and to 0
    // at the end of main.
    EXPECT_THAT(inspect("create Thread call Threads.runToEnd", "", {.options = {"-diag"}}).out,
                ContainsRegex("Bootstrap user thread 2, UTC=1\n.*Thread [0-9]+ started\n.*Create user thread [0-9]+, "
                              "UTC=2\n.*Thread [0-9]+ normal end, UTC=1\n.*Thread [0-9]+ normal end, UTC=0\n"));
}

// A loaded thread runs one of these loops while the trusted main thread makes twenty times the heap in garbage, and
// each collection must stop that thread. Neither loop has a branch, a call or an allocation: each goes round through
// a handler that catches what its own range throws.
TEST(SafePoints, AThreadThatCatchesWhatItThrowsInALoopStopsForEveryCollection) {
    // In both loops the null before `start` gives the first pass something to pop. Later passes
    // come through the handler with the caught exception on the stack, so the depth at `start` is
    // the same either way. The running flag is set just before the loop is entered.
    const std::pair<std::string, std::string> loops[] = {
        {"a constructor that throws itself", "create Thrower pop"},
        {"a pre-made exception", R"(
            create IOException astore made
            push true put running
            push null
        start:
            pop load made athrow
        end:
            handler any start end start)"},
    };
    // 80000 arrays of 1000 bytes are 80 MB, about twenty times the 4 MB that the option below asks
    // for.
    const std::string trusted = R"(
        public class Churn {
            public static void run() { for i 0 80000 { push 1000 newarray byte pop } println "done" }
        })";
    for (const auto& [shape, loop] : loops) {
        const std::string loaded = R"(
            class Thrower extends Exception {
                public <init>() {
                    load this call Exception.<init>
                    push true put Looper.running
                    push null
                start:
                    pop aload_0 athrow
                end:
                    handler any start end start
                }
            }
            class Looper extends Thread {
                static boolean running
                public void run() {)" +
                                   loop + R"(}
            }
            public class Loaded {
                public <init>() {
                    load this call Object.<init>
                    create Looper dup push true call Thread.setDaemon call Thread.start
                wait:
                    get Looper.running ifeq wait
                    call Churn.run
                }
            })";
        // Looper is a daemon, so the program can end while its loop still turns. If a collection
        // could not stop it, Churn would hang and "done" would be missing; the shape in the
        // message tells which loop failed.
        EXPECT_EQ(outputOf(test::runLoaded(loaded, trusted, {.options = {"-ms4m"}})), "done\n") << shape;
    }
}

}  // namespace
