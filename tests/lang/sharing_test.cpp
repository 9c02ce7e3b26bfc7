// Natives beside other threads.
#include "fixtures.h"

namespace test {
namespace {

TEST(AccessLists, StayWholeWhileAnotherThreadReplacesThem) {
    const ScratchDir dir;
    dir.write("pub/a", "");
    dir.write("secret", "");
    assembleInto(dir / "loaded", R"(
        public class Prober extends Thread {
            public <init>() { load this call Thread.<init>() }
            public void run() {
                push 0
                for i 0 2000 {)" + newFile("pub/a") +
                                     "call File.exists iadd" + newFile("secret") + R"(call File.exists isub }
                println int
            }
        })");
    const Result result = runProgram(mainClass(R"(
        push "loaded;pub" call File.setReadACL
        create Loader push "Prober" call Loader.find call Class.newInstance checkcast Thread dup astore prober call Thread.start
    again:
        push "a;b;c;d;e;pub;loaded" call File.setReadACL  push "loaded;pub" call File.setReadACL
        load prober call Thread.isAlive ifne again)") +
                                         kLoaderText,
                                     {.directory = dir.path()});
    EXPECT_EQ(outputOf(result), "2000\n");
}

TEST(SignalError, DoesNotSwallowTheStopOfItsThread) {
    // The victims spend most of their time in the constructor of a message.
    const Result result = runProgram(mainClass(R"(
        for i 0 50 {
            create Victim dup astore victim call Thread.start
            load victim call Victim.awaitRaise  load victim create ThreadDeath call Thread.stop  load victim call Thread.join
        }
        println "stopped")") + R"(
        class Victim extends Thread {
            boolean raised
            synchronized void awaitRaise() { goto test  again: load this push 0 call wait  test: load this get raised ifeq again }
            synchronized void announce() { load this push true put raised  load this call notifyAll }
            static void raise() { try { push null call Linker.load } catch NullPointerException { pop } }
            public void run() { call raise  load this call announce  again: call raise goto again }
        })");
    EXPECT_EQ(outputOf(result), "stopped\n");
}

TEST(FileInputStream, KeepsItsBufferInPlaceWhileCollectionsRun) {
    const ScratchDir dir;
    Child child(vmCommand(mainClass(R"(
        for i 0 100 { push 1000 newarray byte pop }
        create Collector call Thread.start
        push 5 newarray byte astore buffer
        new String dup load buffer push 0  get System.in load buffer push 0 push 5 call InputStream.readBytes
        call String.<init>(byte[], int, int) println String)") +
                              R"(
        class Collector extends Thread {
            public void run() { for i 0 300 { push 100000 newarray byte pop } call System.gc println "collected" }
        })",
                          {.options = {"-ms1m"}, .directory = dir.path()}));
    ASSERT_TRUE(child.waitForOutput("collected"));
    child.write("hello");
    EXPECT_EQ(outputOf(child.wait()), "collected\nhello\n");
}

}  // namespace
}  // namespace test
