// Threads that meet the same instructions for the first time, all at once.
#include <gtest/gtest.h>

#include "support/programs.h"

namespace {

TEST(Rewriting, RacingThreadsAgreeOnEveryInstruction) {
    // Slots that differ from the pool indexes, so that one taken for the other shows.
    std::string fields, work;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "f" + std::to_string(i);
        fields += "int " + name + "\n";
        work += "load this push 1 put " + name + " load this get " + name + " iadd load this call one iadd " +
                "load this invokeinterface One.one iadd\n";
    }
    const std::string text = "interface One { int one() }\npublic class Main extends Thread implements One {" + fields +
                             R"(
        int sum
        static int ready
        static synchronized int arrive(int n) { get ready load n iadd dup put ready ireturn }
        public int one() { push 1 ireturn }
        public void run() {
            push 1 call arrive pop
        spin: push 0 call arrive push 6 if_icmplt spin
            load this push 0 )" +
                             work + R"( put sum
        }
        public static void main(String[] args) {
            push 6 anewarray Main astore threads
            for i 0 6 { load threads load i create Main dup call Thread.start aastore }
            for i 0 6 { load threads load i aaload dup call Thread.join get sum print int }
        }
    })";
    for (int run = 0; run < 5; ++run) EXPECT_EQ(test::outputOf(test::runProgram(text)), "600600600600600600");
}

}  // namespace
