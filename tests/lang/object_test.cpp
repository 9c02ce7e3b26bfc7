// The natives of Object, Class and ObjectScope, and the type tests.
#include "fixtures.h"

namespace test {
namespace {

const std::string kShapes = R"(
    interface Sized {}  interface Solid extends Sized {}  interface Named {}
    class Shape implements Named, Solid { int x  String s  private int hidden  public <init>() { load this push 3 put x } }
    class Box extends Shape { static int made  float f  long l  boolean b  char[] text  int[] numbers  Object other }
    abstract class Vague { public <init>() {} }
    class Counting { int copies  void copy(Object from) { load this load from checkcast Counting get copies push 1 iadd put copies } }
    class Lazy { static { println "initialised" } public <init>() { println "made" } }
)";

TEST(Object, CopiesOnlyBetweenLikeObjects) {
    expectSteps(
        {
            {"create Shape dup create Shape dup push 9 put Shape.x call Object.copy get Shape.x println int", "9"},
            {"push 2 newarray long dup push 2 newarray long dup push 1 push -5L lastore call Object.copy push 1 laload "
             "println long",
             "-5"},
            {"create Shape push null call Object.copy", "NullPointerException"},
            {"create Shape create Box call Object.copy", "ClassCastException"},
            {"push 3 newarray int push 4 newarray int call Object.copy", "ClassCastException"},
            {"push 3 newarray int push 3 newarray float call Object.copy", "ClassCastException"},
            {"create Shape push 0 newarray int call Object.copy", "ClassCastException"},
            {R"(push 2 anewarray Object astore mixed  load mixed push 0 push "a" aastore  load mixed push 1 create Shape aastore
                push 2 anewarray String astore strings
                try { load strings load mixed call Object.copy } catch IncompatibleTypeException { pop load strings call printAll })",
             "a|null"},
            {"create Shape call Object.getClass create Box call Object.getClass call Object.copy",
             "ClassCastException"},
            {"create Shape call Object.getClass call Object.clone pop", "ClassCastException"},
        },
        {.members = kPrintAll, .classes = kShapes});
}

TEST(Object, Clones) {
    expectSteps(
        {
            {"create Shape dup push 7 put Shape.x call Object.clone println Object", "Shape[x=7, s=NULL]"},
            {"create Counting call Object.clone call Object.clone println Object", "Counting[copies=2]"},
            {R"(push 1 anewarray String dup push 0 push "a" aastore call Object.clone dup call printAll call Object.getClass println Object)",
             "a|[Ljava.lang.String;"},
            {"push 3 newarray short dup push 2 push -2 sastore call Object.clone push 2 saload println int", "-2"},
            {"call Thread.currentThread call Object.clone dup call Thread.getName println String call Thread.isAlive "
             "println boolean",
             "main|false"},
        },
        {.members = kPrintAll, .classes = kShapes});
}

TEST(Object, RendersItself) {
    const std::string longName(300, 'n');
    expectSteps(
        {
            {"push 5 newarray int println Object  push 2 anewarray Shape println Object  create Object println Object",
             "int[5]|class[2]|[]"},
            {R"(push 4 put Box.made  create Box astore box  load box push 0.1f put Box.f  load box push -2L put Box.l
                load box push "hi" call String.toCharArray put Box.text  load box push 5 newarray int put Box.numbers
                load box dup put Box.other  load box println Object)",
             R"(Shape.Box[made=4, f=0.1, l=?FFFFFFFE, b=?00000000, text="hi", numbers=int[][5], other=Shape.Box, x=3, s=NULL])"},
            {"create Wordy println Object", "Wordy[" + longName.substr(0, 245) + "...]"},
        },
        {.classes = kShapes + "class Wordy { int " + longName + " }"});
}

TEST(Object, KeepsItsHashAndHasAMonitor) {
    expectSteps({
        {R"(for i 0 1000 { push 100 newarray int pop }  create Object dup astore o call Object.hashCode call System.gc
            load o call Object.hashCode isub println int)",
         "0"},
        {R"(create Object astore o  load o call Object.enterMonitor  load o push 10 call Object.wait  load o call Object.notify
            load o call Object.notifyAll  load o call Object.exitMonitor  println "left"  load o call Object.exitMonitor)",
         "left|InternalException: monitorExit(): current thread not owner"},
    });
}

TEST(Class, DescribesAndInstantiates) {
    auto named = [](const std::string& name) { return pushText(name) + "call Class.forName "; };
    expectSteps(
        {
            {named("java.lang.String") + named("java/lang/String") + "call Object.equals println boolean", "true"},
            {named("no.Such") + "pop", "NoClassDefFoundException: no/Such"},
            {named(std::string("Shape\0x", 7)) + "pop", "NoClassDefFoundException: Shape"},
            {named("Box") + "call Class.getSuperclass println Object" + named("java.lang.Object") +
                 "call Class.getSuperclass println Object",
             "Shape|null"},
            {named("Shape") + "call Class.getInterfaces call printAll", "Named|Solid"},
            {named("Solid") + "call Class.isInterface println boolean" + named("Box") +
                 "dup call Class.isInterface println boolean call Class.getClassLoader println Object",
             "true|false|null"},
            {"push 1 push 1 multianewarray int[][] 2 call Object.getClass println Object push 0 newarray boolean call "
             "Object.getClass println Object",
             "[[I|[Z"},
            {named("Lazy") + "call Class.newInstance println Object", "initialised|made|Lazy[]"},
            {named("Solid") + "call Class.newInstance pop", "IncompatibleTypeException"},
            {named("Vague") + "call Class.newInstance pop", "IncompatibleTypeException"},
            {"push 0 newarray int call Object.getClass call Class.newInstance pop", "IncompatibleTypeException"},
            {"new Class call Class.getName pop", "NullPointerException"},
            {"call Probe.classlessArray call Object.getClass pop",
             "IncompatibleTypeException: array has no element class"},
        },
        {.members = kPrintAll, .classes = kShapes + kProbe});
}

TEST(Types, FollowClassesInterfacesAndArrays) {
    auto is = [](const std::string& value, const std::string& type, bool answer) {
        return Step{value + " instanceof " + type + " println boolean", answer ? "true" : "false"};
    };
    const std::string grid = "push 2 push 3 multianewarray Box[][] 2";
    expectSteps(
        {
            is("create Box", "Shape", true),
            is("create Shape", "Box", false),
            is("create Box", "Sized", true),
            is("create Box", "Runnable", false),
            is("push 1 newarray int", "Object", true),
            is("push 1 newarray int", "int[][]", false),
            is("push 1 anewarray Box", "Sized[]", true),
            is("push 1 anewarray Sized", "Sized[]", true),
            is("push 1 anewarray Shape", "Box[]", false),
            is(grid, "Shape[][]", true),
            is(grid, "Object[]", false),
            is(grid + " push 1 aaload", "Box[]", true),
            is("push 2 multianewarray long[][][] 1", "long[][][]", true),
            is("call Probe.classlessArray", "String[]", false),
            is("create Circular", "Sized", false),
            is("create Circular", "Pong", true),
            {"create Orphan instanceof Sized pop", "NoClassDefFoundException: Gone"},
        },
        {.classes = kShapes + kProbe + R"(
            interface Ping extends Pong {}  interface Pong extends Ping {}  class Circular implements Ping {}
            class Orphan extends Shape implements "Gone" {})"});
}

TEST(ObjectScope, ShowsFieldsMethodsAndValues) {
    expectSteps(
        {
            {"create Sample call ObjectScope.getFields call printAll",
             "x|s|hidden|c|feed|b|l|d|f|numbers|none|other|wide"},
            {"create Sample call ObjectScope.getValues call printAll",
             "3|null|0|'a'|0XA|true|long(1,2)|1E+20|0.5|int[]|null|=>|long(7,0)"},
            {"create Sample call ObjectScope.getMethods dup push 0 aaload println String dup dup arraylength push 1 "
             "isub aaload println String pop",
             "<empty>|last"},
            {"create Sample push 11 call ObjectScope.getObject println Object create Sample push 1 call "
             "ObjectScope.getObject println Object",
             "held|null"},
            {"create Sample push 0 call ObjectScope.getObject pop", "UnknownException"},
            {"create Sample push 13 call ObjectScope.getObject pop", "UnknownException"},
            {"create Sample push -1 call ObjectScope.getObject pop", "UnknownException"},
            {"push null call ObjectScope.getFields pop", "NullPointerException"},
            {"push 9 newarray int call ObjectScope.getValues pop",
             "IncompatibleTypeException: array has no fields or methods"},
        },
        {.members = kPrintAll, .classes = kShapes + R"(
            class Sample extends Shape {
                char c, feed  boolean b  long l  double d  float f  int[] numbers, none  Object other
                static final long wide = 7L
                <init>() {
                    load this call Shape.<init>  load this push 'a' put c  load this push 10 put feed  load this push true put b
                    load this push 0x200000001L put l  load this push 1e20 put d  load this push 0.5f put f
                    load this push 1 newarray int put numbers  load this push "held" put other
                }
                void last() {}
            })"});
}

}  // namespace
}  // namespace test
