// clsdump's listings, verdicts and exit statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/programs.h"

namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::StartsWith;

test::Result clsdump(const std::string& classes, test::Strings arguments) {
    const test::ScratchDir scratch;
    test::assembleInto(scratch.path(), classes);
    arguments.insert(arguments.begin(), test::programPath("clsdump"));
    return test::run({.arguments = arguments, .directory = scratch.path()});
}

// The instructions of one method.
std::string disassemble(const std::string& code, const std::string& constants = "") {
    const std::string listing =
        test::outputOf(clsdump("class C { " + constants + " void f() { exact stack 9 " + code + " } }", {"-c", "C"}));
    const std::string heading = "private class C extends java/lang/Object {\n    void f();\n\nMethod void f()\n";
    const std::string ending = "\n}\n";
    if (!listing.starts_with(heading) || !listing.ends_with(ending)) return listing;
    return listing.substr(heading.size(), listing.size() - heading.size() - ending.size());
}

const char* const kSample = R"(
    public final class a/Sample extends Thread implements Runnable, Marked {
        source "Sample-1.java"
        public static final int X = 5
        protected static long L = -5000000000L
        static float F = 1.5f
        static double D = 0.25
        static String PLAIN = "a\tb"
        static String WIDE = "a\tb\u00E9"
        private transient threadsafe char[] text
        int[][] grid

        public <init>(char[], int) {}
        protected final native synchronized String[] names(boolean, long[])
        private static native void hidden()
    }
    interface a/Marked { byte mark() })";

TEST(Clsdump, ListsMembersAndAnOptionAffectsOnlyWhatFollows) {
    EXPECT_EQ(test::outputOf(clsdump(kSample, {"a.Sample", "-v", "a/Marked"})), R"(Compiled from Sample-1.java
public final class a/Sample extends java/lang/Thread implements java/lang/Runnable, a/Marked {
    public static final int X = 5;
    protected static long L = -5000000000;
    static float F = 1.5;
    static double D = 0.250000;
    static java/lang/String PLAIN = "a	b";
    static java/lang/String WIDE = "a\tb\351";
    int grid[][];
    public a/Sample(char [],int);
    protected final native synchronized java/lang/String names(boolean,long [])[];
}
private interface a/Marked extends java/lang/Object {
    public abstract byte mark();
	/* Stack=0, Locals=0, Args_size=1 */
}
)");
    EXPECT_THAT(clsdump(kSample, {"-private", "a.Sample"}).out,
                AllOf(HasSubstr("    private transient threadsafe char text[];\n"),
                      HasSubstr("    private native static void hidden();\n")));
}

TEST(Clsdump, WritesTheCForm) {
    EXPECT_EQ(test::outputOf(clsdump(kSample, {"-c", "-h", "a.Sample"})), R"(/* Header generated from Sample-1.java */

#ifndef _FN_Sample_1_java
#define _FN_Sample_1_java



typedef struct Classa/Sample {
    struct ClassObject header;
    int X;
    long L;
    float F;
    double D;
    struct Classjava/lang/String PLAIN;
    struct Classjava/lang/String WIDE;
    char *text;
    int grid[][];
} Classa/Sample;
    extern struct Classjava/lang/String a/Samplenames(Classa/Sample,boolean,long [])[];
    extern void a/Samplehidden(Classa/Sample);
#endif
)");
}

TEST(Clsdump, DisassemblesEachKindOfOperand) {
    EXPECT_EQ(disassemble(R"(
        top: bipush -1  sipush -300  iload 9  fload_2  istore_1  iinc 1 -1  ifeq top
        tableswitch { 1: top 2: end default: end }
        lookupswitch { -7: top default: end }
        newarray long  newarray 99
        end: return)"),
              "   0 bipush -1\n"
              "   2 sipush -300\n"
              "   5 iload 9\n"
              "   7 fload_2 2\n"
              "   8 istore_1\n"
              "   9 iinc 1 -1\n"
              "  12 ifeq 0\n"
              "  15 tableswitch 1 to 2: default=60\n\t    1: 0\n\t    2: 60\n"
              "  36 lookupswitch 1: default=60\n\t   -7: 0\n"
              "  56 newarray long\n"
              "  58 newarray BOGUS TYPE\n"
              "  60 return\n");
}

TEST(Clsdump, DisassemblesEachKindOfConstant) {
    const std::string constants = R"(
        const i = 7  const f = 0.5f  const l = -8L  const d = 2.0  const s = "hi"  const c = class "[[I"
        const fr = field "[[I".x:int  const mr = method "[[I".x():void  const ir = imethod "[[I".x():void)";
    EXPECT_EQ(disassemble(R"(ldc1 #i  ldc2 #f  ldc2w #l  ldc2w #d  ldc1 #s  ldc1 #7  anewarray #c  multianewarray #c 2
                             getfield #fr  ldc1 #13  invokestatic #mr  invokeinterface #ir 1 0)",
                          constants),
              "   0 ldc1 #1 <Integer 7>\n"
              "   2 ldc2 #2 <Real 0.500000>\n"
              "   5 ldc2w #3 <Long -8>\n"
              "   8 ldc2w #5 <Double 2.000000>\n"
              "  11 ldc1 #8 <String \"hi\">\n"
              "  13 ldc1 #7 <\"hi\">\n"
              "  15 anewarray class #10 <Class [[I>\n"
              "  18 multianewarray #10 dim #2 <Class [[I>\n"
              "  22 getfield #14 <Field [[I.x I>\n"
              "  25 ldc1 #13 <NameAndType x I>\n"
              "  27 invokestatic #17 <Method [[I.x()V>\n"
              "  30 invokeinterface (args 1) #18 <InterfaceMethod [[I.x()V>\n");
}

TEST(Clsdump, ListsMalformedCodeWithoutLeavingIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"bytes 17 1", "   0 sipush <Bad operands>\n"},
        {"bytes 170 0 0 0  0 0 0 0  128 0 0 0  127 255 255 255", "   0 tableswitch <Bad operands>\n"},
        {"bytes 171 0 0 0  0 0 0 0  255 255 255 255", "   0 lookupswitch <Bad operands>\n"},
        {"bytes 202 255 0", "   0 getfield_quick\n   1 ??\n   2 nop\n"},
        {"ldc2 #999  ldc1 #0", "   0 ldc2 #999 <Bad index>\n   3 ldc1 #0 <Bad index>\n"},
        {"ldc1 #2  new #3  getfield #4",
         "   0 ldc1 #2 <String \"???\">\n   2 new #3 <Class ??"
         "?>\n   5 getfield #4 <Field ???.??? ??"
         "?>\n"},
    };
    const std::string crossed =
        "const n = 4096  const s = bytes 8 0 1  const c = bytes 7 0 1  const f = bytes 9 0 1 0 1";
    for (const auto& [code, listing] : cases) EXPECT_EQ(disassemble(code, crossed), listing) << code;
}

TEST(Clsdump, GoesOnAfterAFailureAndThenExitsWith1) {
    const std::string classes = R"(class Good {}  class Bad { void f() { pop } }  class Orphan extends "Gone" {})";
    EXPECT_EQ(test::outputOf(clsdump(classes, {"-verify", "-v", "Good"})),
              "class Good extends java/lang/Object \nClass Good succeeds\n");

    const test::Result unsound = clsdump(classes, {"-verify", "Bad", "Good"});
    EXPECT_EQ(unsound.out, "Class Bad fails\nClass Good succeeds\n");
    EXPECT_EQ(unsound.status, 1);

    const test::Result missing = clsdump(classes, {"a.b.C", "Orphan", "-verify-verbose", "Good"});
    EXPECT_EQ(missing.out, "private class Good extends java/lang/Object {\n}\n");
    EXPECT_EQ(missing.err,
              "Can't find class a.b.C\n"
              "Signalled error \"java/lang/NoClassDefFoundException\" with detail \"Gone\"\n"
              "Can't find class Orphan\n");
    EXPECT_EQ(missing.status, 1);
}

TEST(Clsdump, RefusesABadCommandLine) {
    const std::string usage =
        "Usage: clsdump [ -v -c -p -h -verify -verify-verbose] files...\n\nwhere options include:\n";
    const std::pair<test::Strings, std::string> cases[] = {
        {{}, usage},
        {{"-code", "C"}, usage},
        {{"-x"}, "clsdump: Illegal option -x\n\n" + usage},
        {{"-classpath"}, "-classpath requires class path specification\n" + usage},
        {{"a\\B"}, "Invalid class name: a\\B\n" + usage},
    };
    for (const auto& [arguments, complaint] : cases) {
        const test::Result result = clsdump("class C {}", arguments);
        EXPECT_THAT(result.err, StartsWith(complaint));
        EXPECT_EQ(result.status, 1) << result;
    }
}

TEST(Clsdump, TheClassPathOptionReplacesTheDefault) {
    const test::Result result =
        clsdump("class java/lang/Object extends none {}", {"-classpath", "nowhere", "java.lang.Object"});
    EXPECT_EQ(result.err, "class Class missing -- internal error\n");
    EXPECT_EQ(result.status, 1);
}

}  // namespace
