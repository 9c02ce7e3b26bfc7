// The parts of the class library that are written in bytecode.
#include <gtest/gtest.h>

#include "support/programs.h"

namespace {

// Runs short bytecode programs on the virtual machine and compares everything they print with the
// exact text expected. A body becomes the main method of a small class, where args holds the
// program's arguments, and the options pass those in. Standard error, when there is any, follows
// standard output after an [err] mark, so an uncaught exception would also show up as a
// difference.
std::string printedBy(const std::string& body, const test::VmOptions& options = {}) {
    return test::outputOf(test::runMain(body, options));
}

TEST(Library, TheGreetingRuns) {
    EXPECT_EQ(test::outputOf(
                  test::run({.arguments = {test::programPath("vmrun"), "Hello"}, .directory = test::examplesDir()})),
              "Hello from Koda VM!\n");
}

TEST(Library, PrintsEveryType) {
    // The long, 4294967296, is 2 to the 32nd, so its low half is zero and losing the high half
    // would print 0. The println without an argument makes the empty line after [I, which is the
    // name of the class of int arrays. The last text goes to standard error and has no line end.
    EXPECT_EQ(printedBy(R"(push -7 print int  push ' ' print char  push 0x100000000L println long
                           push 1.5f println float  push 0.25 println double  push true println boolean
                           push null println String  push null println Object
                           push "abc" call String.toCharArray println char[]
                           push "12" call Integer.valueOf println Object
                           push 1 newarray int call Object.getClass println Object
                           get System.out call PrintStream.println
                           get System.err push "aside" call PrintStream.print(String))"),
              "-7 4294967296\n1.5\n0.25\ntrue\nnull\nnull\nabc\n12\n[I\n\n[err]\naside");
}

TEST(Library, StringsAreValues) {
    // The first character of the array is overwritten after the string was made from it, so the
    // first true shows that the constructor copied the array. Index 4 is one past the end of
    // "koda", and the exception's class is printed with dots. The loop appends 0 to 29, which is
    // 10 + 40 = 50 digits, and a null String adds the four letters of null.
    EXPECT_EQ(printedBy(R"(push "koda" call String.toCharArray astore characters
                           new String dup load characters call String.<init>(char[]) astore text
                           load characters push 0 push 's' castore
                           load text push "koda" call String.equals println boolean
                           load text push "kodb" call String.equals println boolean
                           load text push null call String.equals println boolean
                           load text call Object.hashCode push "koda" call Object.hashCode isub println int
                           load text push 1 push 3 call String.substring push "!" call String.concat println String
                           load text push 'd' call String.indexOf println int
                           try { load text push 4 call String.charAt pop } catch Exception { println Object }
                           create StringBuffer
                           for i 0 30 { load i call StringBuffer.append(int) }
                           push null call StringBuffer.append(String) println Object)"),
              "true\nfalse\nfalse\n0\nod!\n2\njava.lang.ArrayIndexOutOfBoundsException\n"
              "01234567891011121314151617181920212223242526272829null\n");
}

TEST(Library, ArraycopyChoosesByTheKindOfArray) {
    // Copying element 0 to 1 must move both words of a long, and the same call on args moves a
    // reference. Long and reference arrays do not mix: the handler drops the exception and prints
    // its own word.
    EXPECT_EQ(printedBy(R"(push 2 newarray long astore longs  load longs push 0 push -5L lastore
                           load longs push 0 load longs push 1 push 1 call System.arraycopy
                           load longs push 1 laload println long
                           load args push 0 load args push 1 push 1 call System.arraycopy
                           load args push 1 aaload println String
                           try { load longs push 0 load args push 0 push 1 call System.arraycopy }
                           catch ClassCastException { pop println "mixed" })",
                        {.arguments = {"a", "b"}}),
              "-5\na\nmixed\n");
}

TEST(Library, DataStreamsReadWhatTheyWrote) {
    // The long has 1 in its high half and FFFFFFFE in its low one; if the low half were
    // sign-extended when the two are joined, 4294967294 would come back. The int is the four bytes
    // a, carriage return, line feed, b, so readLine must take the middle two as one line end. It
    // then gives b without a line end, and null once nothing is left, where readInt throws
    // instead.
    EXPECT_EQ(printedBy(R"(new DataOutputStream dup new FileOutputStream dup push "data"
                           call FileOutputStream.<init>(String) call DataOutputStream.<init> astore out
                           load out push 0x1FFFFFFFEL call DataOutputStream.writeLong
                           load out push -2.5f call DataOutputStream.writeFloat
                           load out push 1e100 call DataOutputStream.writeDouble
                           load out push 0x610D0A62 call DataOutputStream.writeInt
                           load out call DataOutputStream.close
                           new DataInputStream dup new FileInputStream dup push "data"
                           call FileInputStream.<init>(String) call DataInputStream.<init> astore in
                           load in call DataInputStream.readLong println long
                           load in call DataInputStream.readFloat println float
                           load in call DataInputStream.readDouble println double
                           for i 0 3 { load in call DataInputStream.readLine println String }
                           try { load in call DataInputStream.readInt pop } catch IOException { println Object })"),
              "8589934590\n-2.5\n1e+100\na\nb\nnull\njava.lang.IOException: end of file\n");
}

TEST(Library, AThreadRunsItsTargetAndCanBeJoined) {
    // One reference to the thread is used up by start and the copy from dup by join. The join
    // fixes the order of the two lines. Job asks for the current thread's name, so Thread-1 shows
    // that it ran on the new thread and not on the main one.
    const std::string text = test::mainClass(R"(new Thread dup create Job call Thread.<init>(Runnable)
                                                dup call Thread.start call Thread.join println "joined")") +
                             R"(class Job implements Runnable {
                                    public void run() { call Thread.currentThread call Thread.getName println String } })";
    EXPECT_EQ(test::outputOf(test::runProgram(text)), "Thread-1\njoined\n");
}

}  // namespace
