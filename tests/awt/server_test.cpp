// The window server: requests from any thread, callbacks, the life of records, traces, and the program's end.
#include <gmock/gmock.h>

#include <map>
#include <set>
#include <sstream>

#include "fixture.h"

namespace test {
namespace {

using testing::ContainsRegex;

// One entry of natives.def as text. The parameters are the C declarations in one string, types and
// names separated by blanks, which the functions below take apart again.
struct Native {
    std::string name;
    std::string result;
    std::string parameters;
    // A direct native raises its exception in the caller. The refusal of any other is seen in the
    // trace of its Iawt_ function, and the caller goes on.
    bool direct = false;
};

// The three macros turn each entry of natives.def into an initialiser. They take the parameters as
// variable arguments because the list has commas of its own, and #__VA_ARGS__ makes one string of
// it again, which is empty for a native without parameters.
const std::vector<Native> kNatives = {
#define REQUEST(name, ...) {#name, "void", #__VA_ARGS__},
#define QUERY(Result, name, ...) {#name, #Result, #__VA_ARGS__},
#define DIRECT(Result, name, ...) {#name, #Result, #__VA_ARGS__, true},
#include "natives.def"
};

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Resumes one character after each match, so overlapping matches count too: "aaa" holds "aa"
    // twice.
    for (size_t at = text.find(part); at != text.npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Prints the native's name, and what it raises or answers unless that is 0 or null.
std::string callWithNulls(const Native& native) {
    std::string code = "print \"" + native.name + "\" try { get Scene.server ";
    // Each declaration must be exactly two words, a type and a name. The comma stays on the name,
    // which is not used here.
    std::istringstream parameters(native.parameters);
    for (std::string type, name; parameters >> type >> name;) {
        // Pointers get null, and whatever is neither a pointer nor a float gets the integer 0.
        code += type.ends_with('*') ? "push null " : type == "float" ? "push 0.0f " : "push 0 ";
    }
    // A reply is left on the stack. The ifeq takes it off and skips the print when it is 0 or
    // null. The label carries the native's name because the code of all natives is joined into one
    // method, where labels must differ.
    code += "call WServer." + native.name;
    if (native.result != "void")
        code += " ifeq after_" + native.name + " print \" answers\" after_" + native.name + ':';
    // The line is ended outside the try, so each native prints exactly one line whether it raised
    // something or not.
    return code + " } catch NullPointerException { print \" \" call Exception.getMessage print String } println \"\"\n";
}

TEST(Server, EveryNativeRefusesANullPeerOnTheThreadThatRunsIt) {
    // A new entry in natives.def must be counted here too, so that a list that was read short
    // cannot pass unnoticed.
    ASSERT_EQ(kNatives.size(), 167u);
    std::string calls, expected;
    for (const Native& native : kNatives) {
        // Without parameters there is nothing that could be null.
        if (native.parameters.empty()) continue;
        calls += callWithNulls(native);
        // Only a direct native shows the exception to its caller; for a request the line ends
        // after the name.
        expected += native.name + (native.direct ? " NullPointerException\n" : "\n");
    }
    EXPECT_EQ(runInScene(calls), expected);

    // The same calls run a second time with tracing on, because the refusal of a request shows
    // nowhere else.
    const std::string trace = traceOfScene(calls);
    for (const Native& native : kNatives) {
        // Both handles of frameSetIconImage may be null, as isOptional lists them, so it refuses
        // nothing.
        if (native.parameters.empty() || native.name == "frameSetIconImage") continue;
        const std::string function = (native.direct ? "<awt_WServer_" : "<Iawt_WServer_") + native.name;
        // The pattern goes on past the closing bracket, so that a name which merely begins like
        // this one is not counted with it.
        EXPECT_EQ(occurrences(trace, function + "> (rsn=32:NullPointerException)"), 1u) << function;
    }
}

// An argument of the handle's type: the scene's own window, frame or colour, or a fresh object of the class.
std::string argumentOf(const std::string& type) {
    // These three come from the scene, where they have live peers; most other handles are bare
    // objects.
    if (type == "Hawt_Window*") return "get Scene.window ";
    if (type == "Hawt_Frame*") return "get Scene.frame ";
    if (type == "Hawt_Color*") return "get Scene.white ";
    if (type == "Hjava_lang_String*") return "push \"text\" ";
    if (type == "HArrayOfByte*") return "push 1 newarray byte ";
    if (type == "HArrayOfChar*") return "push 1 newarray char ";
    // The target of a callback is not checked for its class, so a plain Object will do.
    if (type == "Hawt_ChoiceHandler*") return "create Object ";
    if (type == "float") return "push 0.0f ";
    if (!type.ends_with('*')) return "push 0 ";
    // Takes the class name out of the C type: "Hawt_Font*" has 10 characters, and the 4 after
    // "Hawt_" are "Font". The object is allocated without a constructor call, so it has no peer.
    return "new " + type.substr(std::string_view("Hawt_").size(), type.size() - 6) + ' ';
}

// Those that may be left out, or are not looked at: one of another class counts as none.
bool isOptional(const Native& native, const std::string& parameter) {
    // The keys are the native's name, a blank and the parameter's name. A parameter that a native
    // begins to accept as missing needs an entry here, or the test below expects a refusal.
    static const std::set<std::string> optional = {
        "labelCreate hfnt",      "textAreaCreate hfnt",    "toggleCreate hrad",     "buttonCreate himgUp",
        "buttonCreate himgDown", "frameSetIconImage hfrm", "frameSetIconImage himg"};
    return optional.contains(native.name + ' ' + parameter);
}

// An object that takes the place of a handle of another class, and the code that shows it untouched.
struct Impostor {
    // The name is that of the local variable that holds the object, and the other member is the
    // code that prints its contents.
    std::string name, shown;
};

// A string, and an object smaller than every peer.
const Impostor kImpostors[] = {
    {"text", "aload text print String"},
    {"size", "aload size get Dimension.width aload size get Dimension.height iadd print int"}};

// The program and what it must lead to, built side by side. Both impostors are made once and serve
// in every call, so a write into one of them would show in the lines of all later calls too.
struct ImpostorCalls {
    std::string code = "push \"intact\" astore text  create Dimension astore size\n";
    std::string expected;
    std::map<std::string, size_t> refusals;  // by the function that refuses
};

// Each handle but a text or a callback's target in turn is an impostor, the others are of their classes. Each call
// prints the native's name, what it raises, and the impostor.
ImpostorCalls callsWithImpostors() {
    ImpostorCalls calls;
    for (const Native& native : kNatives) {
        std::vector<std::pair<std::string, std::string>> parameters;
        std::istringstream declarations(native.parameters);
        for (std::string type, name; declarations >> type >> name;) {
            // The name is looked up in isOptional, so the comma that clings to all but the last
            // has to go.
            if (name.ends_with(',')) name.pop_back();
            parameters.emplace_back(type, name);
        }
        const std::string function = (native.direct ? "<awt_WServer_" : "<Iawt_WServer_") + native.name;
        // One handle is wrong at a time, so that a refusal can be laid to that handle and to no
        // other.
        for (size_t wrong = 0; wrong < parameters.size(); ++wrong) {
            const auto& [type, name] = parameters[wrong];
            // Numbers have no class. Strings and callback targets are left out, as the one is an
            // impostor itself and the other may be of any class.
            if (!type.starts_with('H') || type == "Hjava_lang_String*" || type == "Hawt_ChoiceHandler*") continue;
            const bool refused = !isOptional(native, name);
            for (const Impostor& impostor : kImpostors) {
                calls.code += "print \"" + native.name + "\" try { get Scene.server ";
                for (size_t i = 0; i < parameters.size(); ++i) {
                    calls.code += i == wrong ? "aload " + impostor.name + ' ' : argumentOf(parameters[i].first);
                }
                // A reply is dropped, so that the stack is as deep after the call as before it.
                calls.code += "call WServer." + native.name + (native.result == "void" ? "" : " pop");
                calls.code += " } catch NullPointerException { print \" \" call Exception.getMessage print String }";
                calls.code += " print \" \" " + impostor.shown + " println \"\"\n";
                // A request that refuses raises nothing in the caller, and an optional handle is
                // taken as none, so both print the name and the impostor alone. The Dimension
                // prints as 0, its width and height added up.
                calls.expected += native.name + (refused && native.direct ? " NullPointerException" : "") + ' ' +
                                  (impostor.name == "text" ? "intact" : "0") + '\n';
                // Adds 0 or 1, and makes the entry even when it adds 0, so that a native that must
                // accept everything is checked for no refusals at all. Two required handles and
                // two impostors make 4.
                calls.refusals[function] += refused;
            }
        }
    }
    return calls;
}

TEST(Server, EveryNativeRefusesAHandleOfAnotherClassAsIfItWereNull) {
    const ImpostorCalls calls = callsWithImpostors();
    EXPECT_EQ(runInScene(calls.code), calls.expected);

    // The trace has to show each refusal in the function that runs the native: as many as were
    // counted while the calls were built, neither fewer nor more.
    const std::string trace = traceOfScene(calls.code);
    for (const auto& [function, refusals] : calls.refusals) {
        EXPECT_EQ(occurrences(trace, function + "> (rsn=32:NullPointerException)"), refusals) << function;
    }
}

// Without dispatch, a request reaches its native on an object of any class, which has no server to wait for.
TEST(Server, RefusesARequestOnAnObjectThatIsNoServer) {
    // The receiver is a string where a server belongs. The second call goes through the scene's
    // own server and shows that it still answers: 300 is the height of the scene's window.
    EXPECT_EQ(runInScene(R"(
        try { push "text" get Scene.window invokenonvirtual WServer.windowHeight println int }
        catch NullPointerException { pop println "refused" }
        get Scene.window call Window.getHeight println int)"),
              "refused\n300\n");
}

TEST(Server, ServesACallerThatHoldsItsMonitorAnyNumberOfTimes) {
    // The rounds hold the monitor 0, 1, 2 and 3 times. The last exit must fail: if a request gave
    // back one hold too many, a round's own exit would throw, and if it kept one, this exit would
    // succeed.
    EXPECT_EQ(runInScene(R"(
        for holds 0 4 {
            for i 0 holds { get Scene.server monitorenter }
            get Scene.window call Window.getWidth println int
            for i 0 holds { get Scene.server monitorexit }
        }
        try { get Scene.server monitorexit } catch InternalException { pop println "no hold is left" })"),
              "400\n400\n400\n400\nno hold is left\n");
}

TEST(Server, ARequestWaitsForAServerThatIsYetToStart) {
    // Early asks for its frame while the server has not been started, and the 50 milliseconds give
    // it time to get that far. The server is a daemon, so the program can end while its loop still
    // runs. The frame of 104 by 126 has 100 by 100 inside.
    const std::string program = mainClass(R"(
        create WServer dup put Scene.server push true call Thread.setDaemon
        create Early astore early  aload early call Thread.start
        push 50 call Thread.sleep
        get Scene.server call WServer.start
        aload early call Thread.join)") +
                                R"(
        class Early extends Thread {
            public void run() {
                new Frame dup get Scene.server push "" push 104 push 126 call Frame.<init>(WServer, String, int, int)
                call Scene.printBounds
            }
        })";
    EXPECT_EQ(outputOf(runWithProbe(program)), "0,0 100x100\n");
}

// The loop of a server without a record returns at once, and a request on the server's own thread runs there and then.
TEST(Server, RunsItsOwnRequestsAndEndsOnTheQuitMessage) {
    // The order in run() matters. The first loop comes before pInit, when the server has no
    // record, and must return. After pInit the null peer is refused in this very thread, where the
    // handler catches it. The second loop lasts until the quit message, and without that the join
    // would never return.
    const std::string program = mainClass(R"(
        create Own astore server  aload server call WServer.start
        call Probe.postQuit
        aload server call Thread.join  println "ended")") +
                                R"(
        class Own extends WServer {
            public void run() {
                load this call eventLoop  println "no record"
                load this call pInit
                try { load this push null call windowShow } catch NullPointerException { pop println "raised here" }
                load this call sync  load this push 0 call Color.of call colorCreate
                load this call eventLoop
            }
        })";
    EXPECT_EQ(outputOf(runWithProbe(program)), "no record\nraised here\nended\n");
}

TEST(Server, TracesARequestOnBothThreadsAndCutsLongTexts) {
    // The values are chosen to be recognised in the trace: 33 and 44 as the size, 0.5 and 2 as the
    // scaling, and three different bytes in the colour. The title of 9000 characters is far longer
    // than a line of trace should be.
    const std::string trace = traceOfScene(R"(
        get Scene.window push 1 push -2 push 33 push 44 call Window.reshape  get Scene.window call Window.getHeight pop
        get Scene.window call Window.getGraphics push 0.5f push 2.0f call Graphics.setScaling
        push 9000 newarray char astore text  for i 0 9000 { aload text iload i push 'x' castore }
        get Scene.frame new String dup aload text call String.<init>(char[]) call Frame.setTitle
        get Scene.server push 0x010203 call Color.of call WServer.colorCreate)");
    // Each pattern is looked for in the whole trace, so their order here does not matter. The awt_
    // function is the caller's side of a request, and the Iawt_ function the server's.
    for (const char* pattern : {
             R"(Trace initialised by DllMain)",
             R"(<DllMain> \(rsn=1:rc=TRUE\))",
             R"(Class 'awtObjClass' register ok)",
             R"( awt_WServer_windowReshape \[awt_if_fncs\] \(hawt=0x\w+,hwnd=0x\w+,nX=1,nY=-2,nWidth=33,nHeight=44\))",
             R"( Iawt_WServer_windowReshape \[awt_window\] \(ptr=0x\w+\))",
             R"( RealWindowProc \[awt_window\] \(hwnd=0x\w+,msg=[0-9]+,mp1=)",
             R"( nW=33,nH=44)",
             R"( Request is \[0x\w+,handleResize,\(\)V,0,x0,x0,x0,x0,x0,x0\])",
             R"(<awt_WServer_windowReshape> \(rsn=1:\))",
             R"(<awt_WServer_windowHeight> \(rsn=1:reply=44\))",
             R"(,sX=5.000000e-01,sY=2.000000e\+00\))",
             R"(<Iawt_WServer_frameSetTitle> \(rsn=1:\))",
             R"( red=1,green=2,blue=3)",
             R"(reason=DLL_PROCESS_DETACH)",
         }) {
        EXPECT_TRUE(testing::Value(trace, ContainsRegex(pattern))) << pattern;
    }
}

TEST(Records, APeerLivesAsLongAsItsWindowAndNoLonger) {
    // The frame is made on a thread that has ended, so no running method refers to it any more.
    // The first churn must not collect it, which handleQuit proves by printing false when the user
    // closes it. After dispose() the second churn must, which gives true.
    EXPECT_EQ(runInScene(R"(
        create Maker dup call Thread.start call Thread.join call churn
        push "Unreferenced" call Probe.find call Probe.close
        call churn  get Heavy.finalized println boolean)",
                         R"(
        class Heavy extends Frame {
            static boolean finalized
            public void handleQuit() { get finalized println boolean  load this call dispose }
            protected void finalize() { push true put finalized }
        }
        class Maker extends Thread {
            public void run() {
                new Heavy dup get Scene.server push "Unreferenced" push 99 push 99
                call Frame.<init>(WServer, String, int, int) call Frame.show
            }
        })",
                         R"(
        static void churn() {
            for i 0 20 {
                get Scene.window push 0 push 0 iload i push 50 call Window.reshape call Probe.settle
                call System.gc call System.runFinalization
            }
        })"),
              "false\ntrue\n");
}

// The callback thread waits at the gate, with the callback of a disposed window queued behind.
TEST(Records, AQueuedCallBackKeepsItsTargetAlive) {
    // handleResize() of the gate is synchronized, and this thread holds the gate's monitor, so the
    // callback thread stops there. Doomed is disposed of and otherwise forgotten, yet 20
    // collections leave it alone while its callback is queued. Once the monitor is free, the
    // callback is delivered to it.
    EXPECT_EQ(runInScene(R"(
        new Gate dup get Scene.window get Scene.white push 9 push 9 call Window.<init>(Window, Color, int, int)
        astore gate
        aload gate monitorenter
        aload gate push 0 push 0 push 5 push 5 call Window.reshape
        create Maker dup call Thread.start call Thread.join
        for i 0 20 {
            get Scene.window push 0 push 0 iload i push 50 call Window.reshape
            call System.gc call System.runFinalization
        }
        get Doomed.finalized println boolean
        aload gate monitorexit call Probe.settle)",
                         R"(
        class Gate extends Window { public synchronized void handleResize() {} }
        class Doomed extends Window {
            static boolean finalized
            public void handleResize() { println "delivered" }
            protected void finalize() { push true put finalized }
        }
        class Maker extends Thread {
            public void run() {
                new Doomed dup get Scene.window get Scene.white push 9 push 9
                call Window.<init>(Window, Color, int, int) call Window.dispose
            }
        })"),
              "false\ndelivered\n");
}

TEST(Records, ADisposedOrForgedPeerIsRefused) {
    // In the order of the output: a child's pData is 0 once its parent is disposed of, its width
    // is 0, and dimensions() is refused. A window made inside it gets no peer. The old pData put
    // back by hand, and then that of a frame, both give a width of 0. Three windows are left at
    // the end.
    EXPECT_EQ(runInScene(R"(
        new Window dup get Scene.window get Scene.white push 9 push 9 call Window.<init>(Window, Color, int, int)
        astore child
        aload child get Component.pData istore stale
        get Scene.window call Window.dispose
        aload child get Component.pData println int
        aload child call Window.show  aload child call Window.dispose  aload child call Window.getWidth println int
        try { aload child call Window.dimensions } catch NullPointerException { pop println "refused" }
        new Window dup aload child get Scene.white push 9 push 9 call Window.<init>(Window, Color, int, int)
        get Component.pData println int
        aload child iload stale put Component.pData  aload child call Window.getWidth println int
        aload child get Scene.frame get Component.pData put Component.pData  aload child call Window.getWidth println int
        call Probe.windowCount println int)"),
              "0\n0\nrefused\n0\n0\n0\n3\n");
}

TEST(CallBacks, GoOnAfterAHandlerThrowsAndMayMakeRequests) {
    // A window made in a frame is told its size three times. Each handler asks the server for a
    // width and then throws, so the second and third lines show that the callback thread outlived
    // the exception before.
    EXPECT_EQ(runInScene(R"(
        new Thrower dup get Scene.frame get Scene.white push 9 push 9 call Window.<init>(Frame, Color, int, int) pop
        call Probe.settle)",
                         R"(
        class Thrower extends Window {
            public void handleResize() {
                get Scene.window call Window.getWidth print int print " "
                call Thread.currentThread call Thread.getName println String
                throw IllegalStateException
            }
        })"),
              "400 Varn AWT pkg for Koda: CallBackThread\n"
              "400 Varn AWT pkg for Koda: CallBackThread\n"
              "400 Varn AWT pkg for Koda: CallBackThread\n");
}

// The window is hidden while it is scrolled, so that its expose is late, as that of a slow window would be.
TEST(CallBacks, OnlyTheLatestScrollFollowsTheExposeThatItWaitedFor) {
    // The first scroll by 0, 0 uncovers nothing, so the click that follows is heard at once. The
    // scroll by 0, 1 has an expose to wait for, and two clicks come before it: a lineUp, then a
    // pageDown. After the expose the pageDown alone is delivered, and the last click is heard
    // directly again.
    EXPECT_EQ(runInScene(R"(
        new Scrollbar dup get Scene.window push 1 push false call Scrollbar.<init> astore bar
        aload bar push 200 push 0 push 16 push 200 call Component.place
        aload bar push 50 push 10 push 0 push 100 call Scrollbar.setValues
        call Recorder.open astore w
        aload bar aload w put Scrollbar.scrollTarget
        aload bar call Probe.of istore id
        aload w call Window.hide
        aload w push 0 push 0 call Window.scrollWindow  iload id push 8 push 5 call Probe.click
        aload w push 0 push 1 call Window.scrollWindow  println "scrolled"
        iload id push 8 push 5 call Probe.click  iload id push 8 push 170 call Probe.click  println "held"
        aload w call Window.show call Probe.settle
        iload id push 8 push 195 call Probe.click)"),
              "lineUp\nscrolled\nheld\nexpose 0 0 100 80\npageDown\nlineDown\n");
}

// Each worker draws into a window that the others dispose of and replace, with a font and an image that go likewise.
constexpr const char* kWorker = R"(
    class Worker extends Thread {
        static Window shared
        static Font font
        static Image image
        static int running
        int number

        static synchronized Window window() { get shared areturn }
        static synchronized Font font() { get font areturn }
        static synchronized Image image() { get image areturn }
        static synchronized int count(int change) { get running load change iadd dup put running ireturn }
        static synchronized void replace() {
            get shared ifeq fresh
            get shared call Window.dispose  get font call Font.dispose  get image call Image.dispose
        fresh:
            new Window dup get Scene.window get Scene.white push 90 push 90 call Window.<init>(Window, Color, int, int)
            dup call Window.show put shared
            new Font dup get Scene.server push "Courier" push 0 push 12 call Font.<init> put font
            new DIBitmap dup push 8 push 8 call DIBitmap.<init> astore bits  aload bits push 0xFF call DIBitmap.addColor
            new Image dup get Scene.server aload bits call Image.<init>(WServer, DIBitmap) put image
        }

        static void draw() {
            new Graphics dup call window call Graphics.<init> astore g
            try {
                aload g call font call Graphics.setFont
                aload g push "text" push 5 push 20 call Graphics.drawString
                aload g call image push 3 push 3 call Graphics.drawImage
                aload g push 0 push 0 push 20 push 20 push 30 push 30 call Graphics.copyArea
                aload g push 0 push 0 push 50 push 50 call Graphics.drawLine
            } catch NullPointerException { pop } catch InternalException { pop }
            aload g call Graphics.dispose
        }

        public void run() {
            load this get number istore n
            new Window dup get Scene.frame get Scene.white push 1 push 1 call Window.<init>(Frame, Color, int, int)
            astore own
            new TextField dup aload own push "reply" push true call TextField.<init> astore field
            for i 1 120 {
                iload n push 3 imod istore holds
                for h 0 holds { get Scene.server monitorenter }
                aload own iload n iload i iload i push 9 call Component.place
                aload own call Window.getWidth iload i if_icmpne bad
                aload field call TextField.getText push "reply" call String.equals ifne good
            bad:
                println "wrong reply"
            good:
                for h 0 holds { get Scene.server monitorexit }
                call draw
                iload i push 8 imod iload n if_icmpne next
                call replace
            next:
            }
            aload own call Window.dispose
            push -1 call count pop
        }
    })";

// Worker n holds the server's monitor n % 3 times around its own requests, and replaces the shared
// window, font and image when i % 8 is n, so that the replacing goes round among the eight.
TEST(Threads, EightRequestAndDrawWhileCollectionsRunAndWindowsGo) {
    // The count is set to 8 before the first worker starts, or the loop below might see 0 and end
    // too early. Each worker takes 1 off as its last act. A window that one of them left behind
    // would raise the final 7.
    EXPECT_EQ(runInScene(R"(
        call Worker.replace  push 8 call Worker.count pop
        for n 0 8 { create Worker dup iload n put Worker.number call Thread.start }
    collect:
        call System.gc  push 1 call Thread.sleep
        push 0 call Worker.count ifne collect
        call Probe.settle call Probe.windowCount println int)",
                         kWorker),
              "7\n");
}

// More than the server's queue has room for, and some with ids beyond the table of servers.
TEST(Threads, AnyNumberMayRequestButALateOneCannotServe) {
    // The callers are stopped at the gate, which this thread opens after Late has tried and
    // failed, so all 130 are alive at that moment and Late's id comes after theirs. Then each adds
    // the width of the scene's window: 130 times 400 is 52000.
    const std::string output = runInScene(R"(
        push 130 anewarray Thread astore crowd
        push "gate" dup put Caller.gate monitorenter
        for i 0 130 { aload crowd iload i create Caller dup call Thread.start aastore }
        create Late dup call WServer.start call Thread.join
        get Caller.gate monitorexit
        for i 0 130 { aload crowd iload i aaload call Thread.join }
        get Caller.sum println int)",
                                          R"(
        class Caller extends Thread {
            static Object gate
            static int sum
            static synchronized void add(int width) { get sum load width iadd put sum }
            public void run() {
                get gate monitorenter get gate monitorexit
                get Scene.window call Window.getWidth call add
            }
        }
        class Late extends WServer {
            public void run() { try { load this call pInit } catch Exception { call Exception.getMessage println String } }
        })");
    EXPECT_EQ(output, "Varn AWT pkg for Koda: Mapping resources exhausted\n52000\n");
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kExitRounds = 8;  // a start takes ten times as long
#else
// Each round starts the program twice, so this makes 100 starts. An ending that goes wrong depends
// on what the other threads are doing just then, which one start would seldom show.
constexpr int kExitRounds = 50;
#endif

// Another thread keeps the server and the callback thread busy until the very end.
TEST(Exit, IsCleanWithWindowsOpen) {
    // Without an argument the program ends by returning from main, and with one by System.exit(7).
    // Restless is a daemon thread and never stops by itself, so it does not keep the program
    // alive.
    const std::string program = withTestClasses(mainClass(R"(
        call Scene.open
        create Restless dup push true call Thread.setDaemon call Thread.start
        call Thread.yield  get Scene.window call Window.getWidth pop
        aload args arraylength ifeq done
        push 7 call System.exit
    done:)") + R"(
        class Restless extends Thread {
            public void run() {
            again:
                for i 1 99 {
                    get Scene.window push 0 push 0 iload i iload i call Window.reshape
                    get Scene.window call Window.getGraphics push "busy" push 0 push 10 call Graphics.drawString
                }
                goto again
            }
        })");
    // Both commands run the same program, and the second merely adds an argument to a copy of the
    // first.
    const ScratchDir scratch;
    const Command ending = vmCommand(program, {.environment = probeEnvironment(), .directory = scratch.path()});
    Command exiting = ending;
    exiting.arguments.push_back("exit");
    for (int round = 0; round < kExitRounds; ++round) {
        // An ending with status 0 must print nothing at all. The first round that differs ends the
        // test.
        ASSERT_EQ(outputOf(run(ending)), "");
        ASSERT_EQ(outputOf(run(exiting)), "[status 7]\n");
    }
}

}  // namespace
}  // namespace test
