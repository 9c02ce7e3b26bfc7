// Object monitors: exclusion, waiting and notifying, misuse, and the dump.
#include "inspector.h"

namespace {

using test::inspect;
using test::outputOf;
using testing::ContainsRegex;

// Waits once on the lock. It counts itself while it holds that, so whoever then enters finds it waiting.
const std::string kWaiter = R"(
    class Waiter extends Thread {
        static Object lock
        static Count waiting, woken
        static { create Object put lock create Count put waiting create Count put woken }
        public void run() {
            get lock monitorenter
            get waiting call Count.add
            get lock push 0 call wait
            get woken call Count.add
            get lock monitorexit
        }
    })";

// 200 threads of 500 additions make 100000. The total that add has read stays on its operand stack
// while it yields, which it does whenever i is a multiple of 100, so a second thread let into the
// class's monitor would overwrite an addition. The call of read enters the same monitor again, and
// its return must not release add's hold.
TEST(Monitors, TwoHundredThreadsCountWithoutLoss) {
    EXPECT_EQ(outputOf(R"(
        push 200 anewarray Thread astore threads
        for i 0 200 { load threads load i create Adder aastore }
        load threads call Threads.runAll
        get Adder.total println int)",
                       R"(
        class Adder extends Thread {
            static int total
            static synchronized int read() { get total ireturn }
            static synchronized void add(int i) {
                call read
                load i push 100 imod ifne write
                call Thread.yield
            write:
                push 1 iadd put total
            }
            public void run() { for i 0 500 { load i call add } }
        })"),
              "100000\n");
}

// Each thread is alone with a lock often enough for it to go from thin to inflated and back all the time.
TEST(Monitors, ExcludeWhileTheyInflateAndDeflate) {
    // Each of the 4 threads makes 50000 additions in turn over 5 counts, so 10000 to each count,
    // and 4 times 10000 is the 40000 expected of each.
    EXPECT_EQ(outputOf(R"(
        push 4 anewarray Thread astore threads
        for i 0 4 { load threads load i create Mixer aastore }
        load threads call Threads.runAll
        for i 0 5 { get Mixer.counts load i aaload call Count.read println int })",
                       R"(
        class Mixer extends Thread {
            static Count[] counts
            static {
                push 5 anewarray Count put counts
                for i 0 5 { get counts load i create Count aastore }
            }
            public void run() { for i 0 50000 { get counts load i push 5 imod aaload call Count.add } }
        })"),
              "40000\n40000\n40000\n40000\n40000\n");
}

TEST(Monitors, NotifyWakesOneAndNotifyAllTheRest) {
    // Each Waiter counts itself while it owns the lock, so once the count is 3, main can enter
    // only after the last of them has given the lock up by waiting. The sleep gives a second
    // Waiter, if notify had wrongly woken one, time to add itself before the count is printed. The
    // last await returns only when notifyAll has reached the other two.
    EXPECT_EQ(outputOf(R"(
        get Waiter.lock astore lock
        load lock monitorenter load lock call notify load lock monitorexit  // lost: nobody waits yet
        for i 0 3 { create Waiter call Thread.start }
        get Waiter.waiting push 3 call Count.await

        load lock monitorenter load lock call notify load lock monitorexit
        get Waiter.woken push 1 call Count.await
        push 30 call Thread.sleep
        get Waiter.woken call Count.read println int

        load lock call notifyAll  // any thread may, while the monitor is in use
        get Waiter.woken push 3 call Count.await)",
                       kWaiter),
              "1\n");
}

// Main waits for the even values of the turn and Partner for the odd ones: main takes it from 0 to
// 1, Partner from 1 to 2, and so on up to 4000 after 2000 rounds each. A lost wake-up leaves both
// waiting, so a failure shows as a program that does not end, not as a wrong number.
TEST(Monitors, ThreadsTakeTurnsWithoutLosingAWakeUp) {
    EXPECT_EQ(outputOf(R"(
        create Partner call Thread.start
        for i 0 2000 { get Partner.turn load i push 2 imul call Count.await get Partner.turn call Count.add }
        get Partner.turn push 4000 call Count.await println "done")",
                       R"(
        class Partner extends Thread {
            static Count turn
            static { create Count put turn }
            public void run() {
                for i 0 2000 { get turn load i push 2 imul push 1 iadd call Count.await get turn call Count.add }
            }
        })"),
              "done\n");
}

TEST(Monitors, KeepTheirDepthAcrossAWaitAndARelease) {
    // The lock is loaded twice before the second releaseAll: one reference is its argument, the
    // other stays on the stack and becomes, with the printed 3, the arguments of restore. The
    // timed wait must then give up all three holds and take them back, which the next releaseAll
    // confirms. After the 1000 holds are released at once nothing is left, so the last monitorexit
    // raises.
    EXPECT_EQ(outputOf(R"(
        create Object astore lock
        load lock call Inspector.releaseAll println int
        for i 0 3 { load lock monitorenter }
        load lock load lock call Inspector.releaseAll dup println int call Inspector.restore
        load lock push 5 call wait
        load lock call Inspector.releaseAll println int
        for i 0 1000 { load lock monitorenter }
        load lock call Inspector.releaseAll println int
        try { load lock monitorexit } catch InternalException { pop println "free" })"),
              "0\n3\n3\n1000\nfree\n");
}

TEST(Monitors, RefuseWhoeverDoesNotOwnThem) {
    // Main first tries the four operations on a lock that nobody owns, and each raises. Then it
    // holds the lock while an Intruder tries them, once before and once after main itself has
    // waited on it. The Intruder's notify stands outside any try: it must pass, since the monitor
    // is in use, although by another thread.
    const test::Result result = inspect(R"(
        get Intruder.lock astore lock
        try { load lock call exitMonitor } catch InternalException { println Object }
        try { load lock push 1 call wait } catch InternalException { println Object }
        try { load lock call notify } catch InternalException { println Object }
        try { load lock call notifyAll } catch InternalException { println Object }
        load lock monitorenter
        create Intruder call Threads.runToEnd
        load lock push 1 call wait
        create Intruder call Threads.runToEnd
        load lock monitorexit)",
                                        R"(
        class Intruder extends Thread {
            static Object lock
            static { create Object put lock }
            public void run() {
                try { get lock call exitMonitor } catch InternalException { pop print "exit " }
                try { get lock push 1 call wait } catch InternalException { pop println "wait" }
                get lock call notify
            }
        })");
    std::string expected;
    for (const std::string operation : {"Exit", "Wait", "Notify", "NotifyAll"}) {
        // The messages come in the order of main's four attempts: "Exit" gives "monitorExit():
        // current thread not owner".
        expected += "java.lang.InternalException: monitor" + operation + "(): current thread not owner\n";
    }
    EXPECT_EQ(result.out, expected + "exit wait\nexit wait\n");
    // MatchesRegex must match the whole stream, so there is one line for each Intruder's
    // exitMonitor and none for main's own early attempt, when the lock had no owner to name. The
    // dots stand for the brackets.
    EXPECT_THAT(result.err, testing::MatchesRegex("(sysMonitorExit: thread .[0-9]+. tried to unlock monitor owned by "
                                                  "thread .2.\n){2}"));
}

TEST(Monitors, AreReleasedWhenTheirOwnerEnds) {
    // No line of this program notifies Waiter.lock. The Waiter, which Threads.start left on the
    // stack for the join, can go on only if the end of the Hoarder both releases that lock and
    // wakes whoever waits on it. The Hoarder also ends with two holds on thin; main's own single
    // entry must succeed and count as 1.
    EXPECT_EQ(outputOf(R"(
        create Waiter call Threads.start
        get Waiter.waiting push 1 call Count.await
        create Hoarder call Threads.runToEnd
        call Thread.join
        get Hoarder.thin dup monitorenter call Inspector.releaseAll println int)",
                       kWaiter + R"(
        class Hoarder extends Thread {
            static Object thin
            public void run() { create Object dup put thin dup monitorenter monitorenter get Waiter.lock monitorenter }
        })"),
              "1\n");
}

TEST(Monitors, BelongToNoThreadThatHasTheIdOfTheirEndedOwner) {
    const test::Result result = inspect(R"(
        create Object dup astore held create Object call Inspector.holdsOfTheNextHostThread println int
        try { load held call exitMonitor } catch InternalException { println Object }
        push "DumpMonitors" call Inspector.run)");
    // The 0 says two things: the second host thread did get the id of the ended one, as the native
    // would otherwise answer -1, and it still did not pass for the owner.
    EXPECT_EQ(result.out, "0\njava.lang.InternalException: monitorExit(): current thread not owner\n");
    EXPECT_THAT(result.err, testing::StartsWith("sysMonitorExit: thread [2] tried to unlock monitor owned by a thread "
                                                "that has ended\n"));
    // Unlike a Java thread in the test before, a host thread that ends leaves its lock held, so
    // the dump still lists an owner for it.
    EXPECT_THAT(result.err, ContainsRegex("\n    java.lang.Object[^ ]* .key=0x[0-9a-f]+.:     monitor owner: a thread "
                                          "that has ended\n"));
}

// More host threads than the thin locks have numbers for end holding locks, and enter another as they end. Whoever
// comes to one of those locks waits as for any held lock, and no later thread passes for its owner.
TEST(Monitors, StayHeldWhenTheirHostThreadsEndWithThem) {
    // The factor 65999 picks the first object for i = 0 and the last for i = 1, so the locks of an
    // early and of a late host thread are both tried. A Contender counts itself just before it
    // enters. Both are daemons, because they stay blocked and would otherwise keep the program
    // from ending.
    const test::Result result = inspect(R"(
        push 66000 anewarray Object astore objects
        for i 0 66000 { load objects load i create Object aastore }
        load objects create Object call Inspector.endHoldingEach
        for i 0 2 {
            create Contender dup load objects load i push 65999 imul aaload put Contender.lock
            call Threads.startDaemon pop
        }
        get Contender.arrived push 2 call Count.await
        load objects call Inspector.holdsOfANewHostThread println int)",
                                        R"(
        class Contender extends Thread {
            static Count arrived
            static { create Count put arrived }
            Object lock
            public void run() { load this get lock get arrived call Count.add monitorenter println "entered" }
        })");
    // The missing "entered" matters as much as the 0: neither Contender got its lock.
    EXPECT_EQ(result.out, "0\n");
    EXPECT_EQ(result.err, "");  // had threads gone without numbers, their locks would have filled the monitor cache
}

TEST(Monitors, TheCacheSaysOnceThatItIsFullAndGrows) {
    const auto errorsWith = [](int count, const std::string& use) {
        // Each round leaves one reference to a locked object on the stack, and `use` must consume
        // it. "pop" and the plain wait leave the lock held, while the form with dup ends in
        // monitorexit.
        const test::Result result = inspect("for i 0 " + std::to_string(count) + " { new Object dup monitorenter " +
                                            use + " } push 1 println int");
        EXPECT_EQ(result.out, "1\n");
        return result.err;
    };
    // 40 held locks fit and 100 do not, and the message comes once however many follow. With the
    // lock released in each round, 100 objects need no more room than a few.
    EXPECT_EQ(errorsWith(40, "pop"), "");
    EXPECT_EQ(errorsWith(100, "pop"), "Monitor cache is full!\n");
    EXPECT_EQ(errorsWith(100, "push 1 call wait"), "Monitor cache is full!\n");
    EXPECT_EQ(errorsWith(100, "dup push 1 call wait monitorexit"), "");
}

TEST(Monitors, TheDumpShowsOwnersWaitersAndTheRegistry) {
    // Main enters and leaves Waiter.lock after the count has reached 1, which it can do only once
    // the Waiter has let go of it in its wait. Without that step the dump could still show the
    // Waiter as the owner. The Waiter is a daemon because nobody notifies it. Main never leaves
    // the Count's monitor, so that one is listed with an owner.
    const test::Result result = inspect(R"(
        create Waiter call Threads.startDaemon pop
        get Waiter.waiting push 1 call Count.await
        get Waiter.lock dup monitorenter monitorexit
        create Count monitorenter
        push "DumpMonitors" call Inspector.run)",
                                        kWaiter);
    EXPECT_THAT(result.err, testing::StartsWith("Monitor Cache Dump:\n"));
    EXPECT_THAT(result.err, ContainsRegex("\n    Count[^ ]* .key=0x[0-9a-f]+.:     monitor owner: java.lang.Thread"));
    EXPECT_THAT(result.err, ContainsRegex("\n    java.lang.Object[^ ]* .key=0x[0-9a-f]+.:     unowned\n"
                                          "        wait_count: 1\n"));
    EXPECT_THAT(result.err,
                ContainsRegex("\nRegistered Monitor Dump:\n    Has finalization queue lock:     unowned\n"));
    // Only the presence of these locks is checked, and their state is left open.
    for (const std::string name : {"Monitor cache", "Thread queue", "Code rewrite", "Java stack", "Heap", "Class"}) {
        EXPECT_THAT(result.err, testing::HasSubstr("\n    " + name + " lock: "));
    }
    // The registry's own lock closes the dump and has a Java thread as its owner, as it is held
    // while the dump goes through the registry.
    EXPECT_THAT(result.err, ContainsRegex("\n    Monitor registry:     monitor owner: java.lang.Thread[^\n]*\n$"));
}

}  // namespace
