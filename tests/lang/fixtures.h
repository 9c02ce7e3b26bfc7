// Assembly text that several of these tests use.
#pragma once

#include <gmock/gmock.h>

#include <cstdlib>

#include "support/steps.h"

namespace test {

inline const bool kTestLibrariesAreFound = setenv("LIBPATH", (buildDir() + "/test-lib").c_str(), 1) == 0;

// Its natives are in probe.cpp.
inline const std::string kProbe = R"(
    public class Probe {
        static { push "probe" call Linker.loadLibrary }
        public static native String make(String text, int length)
        public static native String cut(String text, int size)
        public static native String copy(String text)
        public static native void raise(String name, String detail)
        public static native String raiseThenMakeString()
        public static native void raiseTwice()
        public static native Object[] classlessArray()
        public static native boolean mayWrite(String path)
        public static native int openPlainly(String path)
    })";

// A member that prints each element of an array of objects.
inline const std::string kPrintAll = R"(
    static void printAll(Object array) {
        load array checkcast Object[] dup astore elements arraylength istore n
        for i 0 n { load elements load i aaload println Object }
    })";

inline std::string newFile(std::string_view path) { return " new File dup" + pushText(path) + "call File.<init> "; }

inline std::string openInput(std::string_view path) {
    return " new FileInputStream dup" + pushText(path) + "call FileInputStream.<init>(String) ";
}

inline std::string openOutput(std::string_view path) {
    return " new FileOutputStream dup" + pushText(path) + "call FileOutputStream.<init>(String) ";
}

inline std::string openRandom(std::string_view path, bool writeable) {
    return " new RandomAccessFile dup" + pushText(path) + (writeable ? "push true" : "push false") +
           " call RandomAccessFile.<init> ";
}

}  // namespace test
