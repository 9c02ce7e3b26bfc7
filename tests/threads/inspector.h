// Runs test programs beside a few helper classes, for the tests of the heap and of threads.
#pragma once

#include <gmock/gmock.h>

#include "support/programs.h"

namespace test {

// Gives tests a set of helper classes in the language of the test programs, and functions that run
// a body of main beside them. inspect joins these classes, the test's own and the body into one
// program, and withInspector passes the directory from which Inspector's static initializer loads
// the natives. Tests order their threads through Count: add changes the value and notifies under
// the monitor, and await tests the value before each wait, so an add that came first is not
// missed. Inspector.awaitArrival and release do the same for threads that block in native code.
inline const std::string kInspectorClasses = R"(
    class Inspector {
        static { push "inspector" call Linker.loadLibrary }
        static native void run(String command)  // a dump or a collection, by name
        static native int placeOf(Object object)
        static native boolean collectBesideAddresses(boolean mappedNow)  // false when it could not map what it needs
        static native void keep(Object object)
        static native Object kept()

        // Each of the four blocks, from its arrival until the release.
        static native void awaitArrival()
        static native void release()
        static native void blockUnannounced()
        static native boolean blockInsideBody()
        static native void blockAfterRaising()
        static native void blockOverLitter()

        // Holds a new array in a local of its own while it runs the task, and answers whether the array is intact.
        static native boolean keepsAcross(Runnable task)

        static native int releaseAll(Object object)
        static native void restore(Object object, int holds)
        static native int holdsOfTheNextHostThread(Object object, Object other)
        static native void endHoldingEach(Object[] objects, Object last)
        static native int holdsOfANewHostThread(Object[] objects)
        static native void createUnstarted(Thread thread, int stackSize)
        static native void validateWithBadTable(Object object)
    }

    // A count that threads can wait for.
    class Count {
        int value
        synchronized int read() { load this get value ireturn }
        synchronized void add() { load this dup get value push 1 iadd put value load this call notifyAll }
        synchronized void await(int least) {
            goto test
        again:
            load this push 0 call wait
        test:
            load this get value load least if_icmplt again
        }
    }

    class Threads {
        static Thread start(Thread thread) { load thread dup call Thread.start areturn }
        static Thread startDaemon(Thread thread) { load thread dup push true call Thread.setDaemon call start areturn }
        // What the thread leaves behind is garbage for certain: no stale word of its stack can keep it.
        static void runToEnd(Thread thread) { load thread call start call Thread.join }
        static void runAll(Thread[] threads) {
            load threads arraylength istore count
            for i 0 count { load threads load i aaload call Thread.start }
            for i 0 count { load threads load i aaload call Thread.join }
        }
    }
)";

// Takes the options by value, so the caller's stay as they are, and appends to whatever
// environment the test has set.
inline VmOptions withInspector(VmOptions options) {
    options.environment.push_back("LIBPATH=" + buildDir() + "/test-lib");
    return options;
}

// `classes` holds further classes.
inline Result inspect(const std::string& body, const std::string& classes = "", const VmOptions& options = {}) {
    return runProgram(kInspectorClasses + classes + mainClass(body), withInspector(options)).plain();
}

// The inner call needs the overload of outputOf that takes a Result; this one only puts inspect
// before it.
inline std::string outputOf(const std::string& body, const std::string& classes = "", const VmOptions& options = {}) {
    return outputOf(inspect(body, classes, options));
}

inline int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    // The search goes on one character after the start of a match, so overlapping matches count:
    // "aa" occurs twice in "aaa". An empty part would count once for each position, the end
    // included.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace test
