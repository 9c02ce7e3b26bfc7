// Threads that race on what they share. The program may see any of the values written, but the virtual machine itself
// must not race: the thread sanitizer watches these programs.
#include <gtest/gtest.h>

#include "support/programs.h"

namespace {

TEST(Racing, ThreadsShareLongFields) {
    const std::string text = R"(
        public class Main extends Thread {
            static long total
            long count

            public void run() {
                for i 0 20000 { get total push 1L ladd put total  load this load this get count push 1L ladd put count }
            }

            public static void main(String[] args) {
                create Main dup astore writer call Thread.start
                for i 0 20000 { get total pop2  load writer get count pop2 }
                load writer call Thread.join
                get total println long
                load writer get count println long
            }
        })";
    EXPECT_EQ(test::outputOf(test::runProgram(text)), "20000\n20000\n");
}

TEST(Racing, ThreadsShareArraysOfEveryKind) {
    // The writer stores into element 1 of each array while the main thread loads it, copies it both ways and clones it.
    const std::string text = R"(
        public class Main extends Thread {
            static int[] ints
            static long[] longs
            static byte[] bytes
            static char[] chars
            static short[] shorts
            static double[] doubles
            static Object[] objects

            public void run() {
                for i 0 20000 {
                    get ints push 1 load i iastore
                    get longs push 1 load i i2l lastore
                    get bytes push 1 load i bastore
                    get chars push 1 load i castore
                    get shorts push 1 load i sastore
                    get doubles push 1 load i i2d dastore
                    get objects push 1 load this aastore
                }
            }

            public static void main(String[] args) {
                push 4 newarray int put ints
                push 4 newarray long put longs
                push 4 newarray byte put bytes
                push 4 newarray char put chars
                push 4 newarray short put shorts
                push 4 newarray double put doubles
                push 4 anewarray Object put objects
                create Main dup astore writer call Thread.start
                for i 0 20000 {
                    get ints push 1 iaload pop
                    get longs push 1 laload pop2
                    get bytes push 1 baload pop
                    get chars push 1 caload pop
                    get shorts push 1 saload pop
                    get doubles push 1 daload pop2
                    get objects push 1 aaload pop
                    get ints push 1 get ints push 2 push 2 call System.arraycopy
                    get bytes push 1 get bytes push 0 push 1 call System.arraycopy
                    get longs push 1 get longs push 2 push 2 call System.arraycopy
                    get objects push 1 get objects push 0 push 1 call System.arraycopy
                    get chars call Object.clone pop
                }
                load writer call Thread.join
                get ints push 1 iaload println int
                get longs push 1 laload println long
                get doubles push 1 daload println double
                get objects push 1 aaload load writer if_acmpne wrong  println "same"
                return
            wrong: println "wrong"
            }
        })";
    EXPECT_EQ(test::outputOf(test::runProgram(text)), "19999\n19999\n19999\nsame\n");
}

TEST(Racing, NewObjectsAreSeenWhole) {
    // The writer publishes new objects, without a monitor, through a static, an instance field, an array element and
    // the result of a native, for as long as the main thread calls methods on them and reads their elements. Each is
    // found as it was made: every length and character 0, every array 8 long.
    const std::string text = R"(
        public class Main extends Thread {
            static StringBuffer shared
            static char[] copied
            static boolean done
            StringBuffer field
            Object[] slots

            public void run() {
                push 8 newarray char astore chars
            again:
                create StringBuffer put shared
                load this create StringBuffer put field
                load this get slots push 0 create StringBuffer aastore
                load chars call Object.clone checkcast char[] put copied
                get done ifeq again
            }

            public static void main(String[] args) {
                create Main astore writer
                load writer push 1 anewarray Object put slots
                load writer call Thread.start
            waiting:
                get copied push null if_acmpeq waiting
                push 0 istore sum
                for i 0 20000 {
                    load sum get shared call StringBuffer.length iadd
                    load writer get field call StringBuffer.length iadd
                    load writer get slots push 0 aaload checkcast StringBuffer call StringBuffer.length iadd
                    get copied astore chars
                    load chars arraylength iadd load chars push 7 caload iadd
                    store sum
                }
                push true put done
                load writer call Thread.join
                load sum println int
            }
        })";
    EXPECT_EQ(test::outputOf(test::runProgram(text)), "160000\n");
}

}  // namespace
