// Windows and frames: their geometry, and the callbacks that input and painting lead to.
#include <gmock/gmock.h>

#include <functional>
#include <sstream>

#include "fixture.h"
#include "support/desktop.h"

namespace test {
namespace {

// `w` is a Recorder, and `id` its inner window.
std::string withRecorder(const std::string& body) {
    // The body is joined on after the two locals are set, so it can use both.
    return runInScene("call Recorder.open astore w  aload w call Probe.of istore id " + body);
}

// `f` is a blue RecordingFrame that shows, and `id` its client.
std::string withFrame(const std::string& body) {
    // The recorder is silent while the frame is made and shown. The settle must come before the
    // sound is turned on again, or callbacks still under way would turn up in the output of the
    // body.
    return runInScene(R"(
        push true put Recorder.quiet
        new RecordingFrame dup push true push null push 0x0000FF call RecordingFrame.<init> astore f
        aload f call Frame.show call Probe.settle
        push false put Recorder.quiet
        aload f call Probe.of istore id )" +
                      body);
}

TEST(Window, IsCreatedHiddenInTheCornerAndReportsEachSize) {
    // A window inside a window is told its size once, and one inside a frame three times. Neither
    // shows until it is asked to, and both lie at 0,0.
    EXPECT_EQ(runInScene(R"(
        new Recorder dup get Scene.window get Scene.white push 50 push 40 call Window.<init>(Window, Color, int, int)
        call Probe.settle dup call Scene.printBounds
        call Probe.of call Probe.isShowing println boolean
        new Recorder dup get Scene.frame get Scene.white push 60 push 30 call Window.<init>(Frame, Color, int, int)
        call Probe.settle call Scene.printBounds)"),
              "resize\n0,0 50x40\nfalse\nresize\nresize\nresize\n0,0 60x30\n");
}

TEST(Window, MovesAndReshapesOnlyWhenAskedForSomethingNew) {
    // The first reshape repeats the geometry that the window has, so nothing comes before "same".
    // The second has a new size: one resize, and marginWidth reads 0 rather than the 5 stored by
    // hand. The move brings no resize, and the window around the inner one has the same bounds as
    // the program sees.
    EXPECT_EQ(withRecorder(R"(
        aload w call Window.hide
        aload w push 10 push 20 push 100 push 80 call Window.reshape call Probe.settle println "same"
        aload w push 7 call Window.setMargin  aload w push 5 put Component.marginWidth
        aload w push 10 push 20 push 60 push 30 call Window.reshape call Probe.settle
        aload w call Scene.printBounds  aload w get Component.marginWidth println int
        aload w push -5 push 290 call Window.moveTo call Probe.settle  aload w call Scene.printBounds
        iload id call Probe.parent call Probe.bounds println String
        aload w call Window.dimensions  aload w call Window.getWidth println int  aload w call Window.getHeight println int)"),
              "same\nresize\n10,20 60x30\n0\n-5,290 60x30\n-5,290 60x30\n60\n30\n");
}

TEST(Window, SurvivesExtremeGeometry) {
    // The numbers at both ends of the range would overflow in plain sums of position and size.
    // That the last reshape of the window still lands at 1,2 shows that nothing lasting came of
    // them; the frame's calls after it need merely return.
    EXPECT_EQ(withRecorder(R"(
        push true put Recorder.quiet
        aload w push 0x7FFFFFFF push -0x80000000 push 0x7FFFFFFF push 0x7FFFFFFF call Window.reshape call Probe.settle
        aload w push 0x7FFFFFFF push -0x80000000 call Window.scrollWindow
        aload w push -0x80000000 push 0x7FFFFFFF push -0x80000000 push -1 call Window.reshape call Probe.settle
        aload w push 1 push 2 push 3 push 4 call Window.reshape  aload w call Scene.printBounds
        get Scene.frame push 0 push -0x80000000 push -1 push -0x80000000 call Frame.reshape
        get Scene.frame push 1 push 0x7FFFFFFF call Frame.setMinSize
        get Scene.frame push true call Frame.showStatusBar call Probe.settle)"),
              "1,2 3x4\n");
}

TEST(Window, PaintsItsBackgroundAndReportsWhatWasExposed) {
    // The window has 100 by 80 red pixels, of which the cover hides 50 by 20: 7000 remain, and
    // 8000 when it is gone. A scroll by 0, 7 moves the contents up and uncovers the bottom 7 rows
    // from 73 on; one by 3, 0 moves them right and uncovers the left 3 columns.
    EXPECT_EQ(withRecorder(R"(
        new Window dup aload w get Scene.white push 1 push 1 call Window.<init>(Window, Color, int, int) astore cover
        aload cover push 5 push 10 push 50 push 20 call Component.place call Probe.settle
        iload id push 0xFF0000 call Probe.countPixels println int
        aload cover call Window.dispose call Probe.settle
        iload id push 0xFF0000 call Probe.countPixels println int
        aload w push 0 push 7 call Window.scrollWindow call Probe.settle
        aload w push 3 push 0 call Window.scrollWindow call Probe.settle)"),
              "7000\nexpose 5 10 50 20\n8000\nexpose 0 73 100 7\nexpose 0 0 3 80\n");
}

TEST(Window, ReportsOnlyTheMainButtonWhileMotionIsOff) {
    // Button 2 leaves no line. The press is fed with the modifiers 7 and reported with 3. Capture
    // minus id is 0 because the window holds the pointer while the button is down, which is why
    // the release at -4, 90 still reaches it from outside. Without motion callbacks the way there
    // is not reported.
    EXPECT_EQ(withRecorder(R"(
        iload id push 3 push 79 call Probe.move
        push 2 push true push 0 call Probe.feedButton  push 2 push false push 0 call Probe.feedButton
        push 1 push true push 7 call Probe.feedButton call Probe.settle
        call Probe.capture iload id isub println int
        iload id push -4 push 90 call Probe.move call Probe.release
        call Probe.capture println int
        get Scene.window call Probe.of push 300 push 200 call Probe.click)"),
              "focus\ndown 3 79 3\n0\nup -4 90 0\n0\nblur\n");
}

TEST(Window, FollowsThePointerInAndOutWhileMotionIsOn) {
    // Going onto the child counts as leaving, and a move over the child is silent. While the
    // button is down, moves are drags: the one that leaves the window reports the drag and then
    // the leave, and the next is still a drag. Capture must be 0 after the release and again after
    // motion is turned off, and then the last move is silent.
    EXPECT_EQ(withRecorder(R"(
        new Window dup aload w get Scene.white push 1 push 1 call Window.<init>(Window, Color, int, int)
        push 50 push 50 push 20 push 20 call Component.place
        aload w call Window.enablePointerMotionEvents
        iload id push 0 push 0 push 1 call Probe.feedMove call Probe.settle
        iload id push 55 push 55 call Probe.move  println "over the child"
        iload id push 56 push 55 call Probe.move
        iload id push 9 push 8 call Probe.move call Probe.press
        iload id push -3 push 85 call Probe.move  iload id push -4 push 85 call Probe.move call Probe.release
        call Probe.capture println int
        iload id push 1 push 1 call Probe.move
        aload w call Window.disablePointerMotionEvents  call Probe.capture println int
        iload id push 2 push 2 call Probe.move)"),
              "enter 0 0\nmove 0 0 1\nmove 55 55 0\nleave 55 55\nover the child\n"
              "enter 9 8\nmove 9 8 0\nfocus\ndown 9 8 0\ndrag -3 85 0\nleave -3 85\ndrag -4 85 0\nup -4 85 0\n0\n"
              "enter 1 1\nmove 1 1 0\n0\n");
}

TEST(Window, EndsADragWhenTheUserTurnsToAnotherProgram) {
    // No release is fed here: the loss of activation makes one, at the last place of the pointer,
    // and the leave after it. Lines before these are of no interest, so a substring is enough.
    EXPECT_THAT(withRecorder(R"(
        aload w call Window.enablePointerMotionEvents
        iload id push 9 push 8 call Probe.move call Probe.press
        iload id push false call Probe.feedActivation call Probe.settle)"),
                testing::HasSubstr("up 9 8 0\nleave 9 8\n"));
}

TEST(Window, HiddenUnderAPressHearsOfTheReleaseAndStealsNoLaterClick) {
    // The hiding itself yields the release at 9, 8, and the real one that follows adds no second
    // line. The click into the scene's window brings nothing but the blur, so the hidden press
    // does not hold on to the pointer.
    EXPECT_EQ(withRecorder(R"(
        iload id push 9 push 8 call Probe.move call Probe.press
        aload w call Window.hide  call Probe.release  aload w call Window.show call Probe.settle
        get Scene.window call Probe.of push 300 push 200 call Probe.click)"),
              "focus\ndown 9 8 0\nup 9 8 0\nexpose 0 0 100 80\nblur\n");
}

TEST(Window, ReportsCharactersWhileItHasTheFocus) {
    // The "x" is typed before the window has the focus and is not heard. The second number is 1
    // for each character but 200, and LEFT, which has no character, leaves no line. The last two
    // feed a character with modifiers: 'A' with 1, and the character 1 with 2.
    EXPECT_EQ(withRecorder(R"(
        push "x" call Probe.type
        iload id push 1 push 1 call Probe.click
        push "a\n\u00C8" call Probe.type
        get Probe.TAB call Probe.key  get Probe.BACKSPACE call Probe.key  get Probe.LEFT call Probe.key
        push 0 push 'A' push 1 call Probe.feedKey  push 0 push 1 push 2 call Probe.feedKey call Probe.settle)"),
              "focus\ndown 1 1 0\nup 1 1 0\n"
              "key 97 1 0\nkey 10 1 0\nkey 200 0 0\nkey 9 1 0\nkey 8 1 0\nkey 65 1 1\nkey 1 1 2\n");
}

TEST(Frame, WritesBackItsPositionAndTheRoomInside) {
    // A frame is asked for by its outer size and reports the room inside, 4 less in width and 26
    // less in height: 204 by 126 gives 200 by 100. A minimum height of 226 gives 200. While it is
    // minimised, a reshape changes nothing that the program sees; the restoring brings one resize,
    // and restoring again brings none.
    EXPECT_EQ(withFrame(R"(
        aload f call Scene.printBounds  iload id push 5 push 5 call Probe.pixel println int
        aload f push 0 push 0 push 300 push 200 call Frame.reshape call Probe.settle  println "same"
        aload f push 30 push 40 push 204 push 126 call Frame.reshape call Probe.settle  aload f call Scene.printBounds
        aload f push 100 push 226 call Frame.setMinSize call Probe.settle  aload f call Scene.printBounds
        iload id push 70 push 80 push 404 push 326 call Probe.feedPlacement call Probe.settle
        aload f call Scene.printBounds
        iload id push true call Probe.feedMinimize call Probe.settle
        aload f push 0 push 0 push 50 push 50 call Frame.reshape call Probe.settle  aload f call Scene.printBounds
        for twice 0 2 { iload id push false call Probe.feedMinimize call Probe.settle }
        aload f call Scene.printBounds)"),
              "0,0 296x174\n255\nsame\nresize\n30,40 200x100\nresize\n30,40 200x200\nresize\n70,80 400x300\n"
              "0,0 400x300\nresize\n0,0 46x24\n");
}

// Wisp keeps a frame within 8192 pixels each way. Each step shows the frame window, and the top edge that Java sees;
// the last a window that is cut to the largest size of all.
TEST(Frame, GrowsOnlyAsFarAsWispLetsItAndKeepsItsTopEdge) {
    // Prints the bounds of the frame window, which is the parent of the client, and then the y
    // that the Java object holds. The two must agree at each step.
    const std::string show =
        " call Probe.settle  iload id call Probe.parent call Probe.bounds print String print \" \" "
        "aload f get Component.y println int\n";
    // A minimum of 20000 and a height of 0x7FFFFFFF both end at 8192. A negative minimum leaves
    // the size alone and later allows the reshape to 0 by 0, which the minimum of 10 by 20 then
    // raises. The top edge stays at 100 throughout. The inner window's 134217728 is 2 to the power
    // of 27.
    EXPECT_EQ(withFrame("push true put Recorder.quiet  aload f push 30 push 100 push 204 push 126 call Frame.reshape"
                        "  aload f push 300 push 20000 call Frame.setMinSize" +
                        show + "aload f push 0x7FFFFFFF push 0 call Frame.setMinSize" + show +
                        "aload f push -1 push -0x80000000 call Frame.setMinSize" + show +
                        "aload f push 30 push 100 push 300 push 0x7FFFFFFF call Frame.reshape" + show +
                        "aload f push 30 push 100 push -5 push -0x80000000 call Frame.reshape" + show +
                        "aload f push 10 push 20 call Frame.setMinSize" + show +
                        "get Scene.window push 5 push 7 push 10 push 0x7FFFFFFF call Window.reshape call Probe.settle"
                        "  get Scene.window call Probe.of call Probe.parent call Probe.bounds println String"),
              "30,100 300x8192 100\n30,100 8192x8192 100\n30,100 8192x8192 100\n"
              "30,100 300x8192 100\n30,100 0x0 100\n30,100 10x20 100\n5,7 10x134217728\n");
}

TEST(Frame, IsCutToTheScreenAndMayLackATitleBar) {
    // The width of 5000 is cut so that 1276 are left inside. The height of 104 leaves 100, because
    // without a title bar the frame costs 4 rows instead of 26. The last letter of the title,
    // U+0141, has no place in one byte and comes back as 'A', its low byte 41. A null icon is
    // accepted.
    EXPECT_EQ(runInScene(R"(
        new Frame dup get Scene.server push false push null push 5000 push 104 get Scene.white
        call Frame.<init>(WServer, boolean, Frame, int, int, Color) astore f
        aload f call Scene.printBounds
        aload f call Probe.of call Probe.parent istore id
        iload id call Probe.text println String  iload id call Probe.isShowing println boolean
        aload f push "Caf\u00E9\u0141" call Frame.setTitle  aload f push null call Frame.setIconImage
        iload id call Probe.text push "Caf\u00E9A" call String.equals println boolean
        aload f call Frame.show  iload id call Probe.isShowing println boolean
        aload f call Frame.hide  iload id call Probe.isShowing println boolean)"),
              "0,0 1276x100\nVarn AWT Frame Window\nfalse\ntrue\ntrue\nfalse\n");
}

TEST(Frame, GivesRoomToItsStatusBar) {
    // The bar takes 15 rows off the bottom: 174 become 159, and the bar starts at y 159. The
    // message is set while the bar is hidden and is there once it shows. Showing and hiding each
    // bring two resizes.
    EXPECT_EQ(withFrame(R"(
        aload f call Frame.hasStatusBar println boolean  aload f call Frame.showingStatusBar println boolean
        aload f push "Ready" call Frame.setStatusMessage
        aload f push true call Frame.showStatusBar call Probe.settle
        aload f call Frame.showingStatusBar println boolean
        push "Ready" call Probe.find call Probe.bounds println String  aload f call Scene.printBounds
        aload f push false call Frame.showStatusBar call Probe.settle  aload f call Scene.printBounds)"),
              "true\nfalse\nresize\nresize\ntrue\n0,159 296x15\n0,0 296x159\nresize\nresize\n0,0 296x174\n");
}

TEST(Frame, WritesItsStatusInBlackOnlyOnALightBackground) {
    // The two backgrounds differ in one step of green, 7F against 80, so they stand on either side
    // of the limit: the darker gets white text, 16777215, and the lighter black, 0.
    EXPECT_EQ(runInScene("push 0x807F7F call ink  push 0x80807F call ink", "", R"(
        static void ink(int rgb) {
            push true put Recorder.quiet
            new RecordingFrame dup push true push null load rgb call RecordingFrame.<init>
            call Probe.of push null push "Static" call Probe.findIn call Probe.foreground println int
        })"),
              "16777215\n0\n");
}

TEST(Frame, KeepsItsDefaultFontBeyondTheFontsDisposal) {
    // The menu bar is made after the font has been disposed of, and still has the same font as the
    // frame's client. The height of 24 asked for is 18 in the name of the font.
    EXPECT_EQ(withFrame(R"(
        new Font dup get Scene.server push "Courier" push 0 push 24 call Font.<init> astore font
        aload f aload font call Frame.setDefaultFont call Probe.settle
        aload font call Font.dispose
        push true put Recorder.quiet
        new MenuBar dup aload f call MenuBar.<init> call Probe.of call Probe.font
        iload id call Probe.font dup println String call String.equals println boolean)"),
              "resize\n18.Courier\ntrue\n");
}

TEST(Frame, AsksToQuitUnlessAnotherOwnsIt) {
    // Closing calls the handler and leaves the frame showing, since this handler does not dispose
    // of it. The owned frame sounds the alarm instead of asking to quit. Disposing of the owner
    // takes the owned frame with it, so its pData is 0.
    EXPECT_EQ(withFrame(R"(
        iload id call Probe.close  iload id call Probe.isShowing println boolean
        push true put Recorder.quiet
        new RecordingFrame dup push true aload f push 0 call RecordingFrame.<init> astore owned
        aload owned call Frame.show call Probe.settle
        push false put Recorder.quiet
        aload owned call Probe.of call Probe.close  call Probe.alarms println int
        aload f call Frame.dispose  aload owned get Component.pData println int)"),
              "quit\ntrue\n1\n0\n");
}

TEST(Desktop, RealInputArrivesWithItsCoordinates) {
    // Here the input comes through the desktop and not through Probe. Each step waits for its line
    // before the next is sent, so that the input of two steps cannot overlap.
    const VirtualDesktop desktop;
    const ScratchDir scratch;
    const std::string program = withTestClasses(mainClass(R"(
        new Frame dup call WServer.open push "Real input" push 300 push 200 call Frame.<init>(WServer, String, int, int)
        astore frame
        new Recorder dup aload frame push 0 call Color.of push 1 push 1 call Window.<init>(Frame, Color, int, int)
        push 10 push 20 push 200 push 100 call Component.place
        aload frame call Frame.show)"));
    Child vm(vmCommand(program, {.environment = desktop.environment(), .directory = scratch.path()}));
    const std::string id = desktop.activate("Real input");

    // The coordinates are those of the frame, in which the recorder lies at 10, 20: so 40, 60 is
    // heard as 30, 40.
    desktop.user({"mousemove", "--window", id, "40", "60", "mousedown", "1"});
    ASSERT_TRUE(vm.waitForOutput("down 30 40 0")) << vm.out() << vm.err();
    // Shift goes down before the button comes up, so the release carries the modifier 1. The point
    // 15, 119 is 5, 99 in the recorder, its last row.
    desktop.user({"mousemove", "--window", id, "15", "119", "keydown", "shift", "mouseup", "1", "keyup", "shift"});
    ASSERT_TRUE(vm.waitForOutput("up 5 99 1")) << vm.out();
    // The last key is ctrl+c, which arrives as the character 3 with the modifier 2, so waiting for
    // its line covers the three before it as well.
    desktop.user({"key", "a", "shift+b", "Return", "ctrl+c"});
    ASSERT_TRUE(vm.waitForOutput("key 3 1 2")) << vm.out();
    desktop.user({"key", "alt+F4"});

    const Result result = vm.wait().plain();
    EXPECT_THAT(result.out, testing::HasSubstr("key 97 1 0\nkey 66 1 1\nkey 10 1 0\nkey 3 1 2\n"));
    EXPECT_EQ(result.status, 0) << result;
}

// A last line without a line break counts too, and an empty text gives no lines.
Strings linesOf(const std::string& text) {
    Strings lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Another program may destroy any window of ours, the hidden one that SDL2 waits with included. Each frame so
// destroyed is closed by the user as far as the program knows, and shows afresh while the program keeps it.
TEST(Desktop, AWindowThatAnotherProgramDestroysIsClosedByTheUser) {
    const VirtualDesktop desktop;
    const ScratchDir scratch;
    // The first quit does nothing but print, so the program keeps its frame and the frame must
    // show afresh. The second also opens another frame, which proves that the toolkit still works
    // after all its windows were interfered with.
    const std::string program = withTestClasses(mainClass(R"(
        new Quitter dup call WServer.open push "Destroyed" call Quitter.<init>(WServer, String) call Frame.show)") +
                                                R"(
        public class Quitter extends Frame {
            int quits
            public <init>(WServer server, String title) {
                load this load server load title push 300 push 200 call Frame.<init>(WServer, String, int, int)
            }
            public void handleQuit() {
                load this load this get quits push 1 iadd put quits
                print "quit " load this get quits println int
                load this get quits push 2 if_icmpne done
                new Frame dup load this get wServer push "Afterwards" push 200 push 100
                call Frame.<init>(WServer, String, int, int) call Frame.show
            done:
            }
        })");
    // The trace goes to a file, which leaves standard error empty for the check at the end.
    const Strings tracing{"VIXTRACE=1", "VIXTRACE_DESTINATION=file"};
    Strings environment = desktop.environment();
    environment.insert(environment.end(), tracing.begin(), tracing.end());
    Child vm(vmCommand(program, {.environment = environment, .directory = scratch.path()}));

    const std::string first = desktop.activate("Destroyed");
    desktop.user({"windowclose", first});
    ASSERT_TRUE(vm.waitForOutput("quit 1")) << vm.out() << vm.err();
    // The frame is found by its title again, and a different number shows that it is a new window
    // and not the old one.
    const std::string second = desktop.activate("Destroyed");
    EXPECT_NE(second, first);

    // What belongs to the process and is not in the visible list is hidden. Those windows are
    // destroyed too, while the frame stays.
    const std::string shown = desktop.user({"search", "--onlyvisible", "--pid", std::to_string(vm.pid())});
    for (const std::string& window : linesOf(desktop.user({"search", "--pid", std::to_string(vm.pid())}))) {
        if (shown.find(window) == std::string::npos) desktop.user({"windowclose", window});
    }
    // This time the frame is destroyed while it is minimised, and the program must hear of that as
    // well.
    desktop.user({"windowminimize", "--sync", second, "windowclose", second});
    ASSERT_TRUE(vm.waitForOutput("quit 2")) << vm.out() << vm.err();
    desktop.activate("Afterwards");
    desktop.user({"key", "alt+F4"});

    const Result result = vm.wait().plain();
    EXPECT_EQ(result.out, "quit 1\nquit 2\n");
    EXPECT_TRUE(result.status == 0 && result.err.empty()) << result;
    // The trace is named after the process, filled up to five digits: process 42 writes
    // vix00042.trc.
    char trace[32];
    std::snprintf(trace, sizeof trace, "vix%05d.trc", vm.pid());
    EXPECT_THAT(scratch.read(trace), testing::HasSubstr("wisp: the desktop refused request 4.0 on 0x"));
}

// A program whose frame, titled `title`, comes back each time that another program destroys it, holding a Recorder
// `window` at (10, 20), 200 by 100, and what `more` puts into that. The frame prints each quit, and the `lastQuit`th
// ends the program.
std::string comingBack(const std::string& title, int lastQuit, const std::string& more = "",
                       const std::string& classes = "") {
    // The additions run before the frame shows and may use the locals frame and window. The title
    // is put between quotes as it stands, so it must not hold a quote itself. The handler counts
    // in a static field and returns while the count is below the last quit; at that number it
    // exits with status 0.
    return withTestClasses(mainClass(R"(
        new Comeback dup call WServer.open push ")" +
                                     title + R"(" call Comeback.<init>(WServer, String) astore frame
        new Recorder dup aload frame push 0 call Color.of push 1 push 1 call Window.<init>(Frame, Color, int, int)
        astore window
        aload window push 10 push 20 push 200 push 100 call Component.place)" +
                                     more + R"(
        aload frame call Frame.show)") +
                           R"(
        public class Comeback extends Frame {
            static int quits
            public <init>(WServer server, String title) {
                load this load server load title push 300 push 200 call Frame.<init>(WServer, String, int, int)
            }
            public void handleQuit() {
                get quits push 1 iadd dup put quits dup print "quit " println int
                push )" + std::to_string(lastQuit) +
                           R"( if_icmplt done
                push 0 call System.exit
            done:
            }
        })" + classes);
}

// A frame that another program destroys comes back taking the pointer as before, in its windows and its controls:
// each time, and also when the user had minimised it first.
TEST(Desktop, AFrameThatComesBackTakesClicks) {
    // Three frames in all: the first showing, one that comes back after a plain destruction, and
    // one after a destruction while minimised. The numbers in the output differ each time, so a
    // line of an earlier round cannot pass for a later one.
    const VirtualDesktop desktop;
    const ScratchDir scratch;
    const std::string program = comingBack("Comeback", 3, R"(
        new Pressed dup aload window push "Press" call Button.<init>(Window, String)
        push 100 push 10 push 80 push 30 call Component.place)",
                                           R"(
        public class Pressed extends Button {
            static int presses
            public void selected(Component button, int position) {
                get presses push 1 iadd dup put presses print "pressed " println int
            }
        })");
    Child vm(vmCommand(program, {.environment = desktop.environment(), .directory = scratch.path()}));

    // Each round clicks the window at a point of its own, then the button.
    const auto clickBoth = [&](const std::string& id, int round) {
        // In round 1 the pointer goes to 41, 60 in the frame, which is 31, 40 in the recorder at
        // 10, 20.
        desktop.user({"mousemove", "--window", id, std::to_string(40 + round), "60", "click", "1"});
        ASSERT_TRUE(vm.waitForOutput("down " + std::to_string(30 + round) + " 40 0")) << vm.out() << vm.err();
        // The point 150, 45 in the frame is 140, 25 in the window, the middle of the button that
        // takes up 100 to 180 by 10 to 40.
        desktop.user({"mousemove", "--window", id, "150", "45", "click", "1"});
        ASSERT_TRUE(vm.waitForOutput("pressed " + std::to_string(round + 1))) << vm.out() << vm.err();
    };
    const std::string first = desktop.activate("Comeback");
    // A failed ASSERT inside the lambda leaves just the lambda, so the call is wrapped to end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(clickBoth(first, 0));
    desktop.user({"windowclose", first});
    ASSERT_TRUE(vm.waitForOutput("quit 1")) << vm.out() << vm.err();
    const std::string second = desktop.activate("Comeback");
    EXPECT_NE(second, first);
    ASSERT_NO_FATAL_FAILURE(clickBoth(second, 1));
    desktop.user({"windowminimize", "--sync", second, "windowclose", second});
    ASSERT_TRUE(vm.waitForOutput("quit 2")) << vm.out() << vm.err();
    ASSERT_NO_FATAL_FAILURE(clickBoth(desktop.activate("Comeback"), 2));
    // This is the third quit, at which the program exits.
    desktop.user({"key", "alt+F4"});

    const Result result = vm.wait().plain();
    EXPECT_TRUE(result.status == 0 && result.err.empty()) << result;
}

// Where a window's interior lies on the screen. (xdotool counts the window manager's border in twice.)
struct ScreenBox {
    // A box that keeps these values stands for a window that xwininfo could not report on. The
    // tests compare with a fresh ScreenBox to learn that a frame has left the screen.
    int x = -1, y = -1, width = -1, height = -1;
    bool operator==(const ScreenBox&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const ScreenBox& box) {
    return stream << box.x << ',' << box.y << ' ' << box.width << 'x' << box.height;
}

ScreenBox boxOnScreen(const VirtualDesktop& desktop, const std::string& window) {
    ScreenBox box;
    // Reads the report line by line and picks four of its fields; the rest is passed over.
    for (const std::string& line : linesOf(run({{"xwininfo", "-id", window}, desktop.environment()}).out)) {
        const size_t colon = line.find(':');
        if (colon == line.npos) continue;
        const std::string_view name = std::string_view(line).substr(0, colon);
        // The names are indented, so their ends are compared. The case matters: the line for the
        // border says "width" with a small letter and is not mistaken for the window's own.
        int* field = name.ends_with("Absolute upper-left X")   ? &box.x
                     : name.ends_with("Absolute upper-left Y") ? &box.y
                     : name.ends_with("Width")                 ? &box.width
                     : name.ends_with("Height")                ? &box.height
                                                               : nullptr;
        // stoi skips the blanks between the colon and the number.
        if (field) *field = std::stoi(line.substr(colon + 1));
    }
    return box;
}

// A click lands where the pointer rests, though the desktop has moved the window under it since the pointer entered:
// at the frame's first showing, when another program moves it, and when it comes back.
TEST(Desktop, AClickWithoutMotionLandsUnderThePointer) {
    const VirtualDesktop desktop;
    const ScratchDir scratch;
    // The program ends at the second quit, so the frame comes back once.
    const std::string program = comingBack("Resting", 2);
    // The pointer is put in place before the program starts, and no later step moves it.
    const int pointerX = 100, pointerY = 120;
    desktop.user({"mousemove", std::to_string(pointerX), std::to_string(pointerY)});
    Child vm(vmCommand(program, {.environment = desktop.environment(), .directory = scratch.path()}));

    // The place to expect follows from where the frame is now: with its interior at 50, 60, the
    // pointer at 100, 120 is 40, 40 in the recorder, after 10 and 20 are taken off for its place
    // in the frame.
    const auto clickWhereThePointerRests = [&](const std::string& frame, const char* round) {
        // Asked for before the click, so that the expectation rests on the desktop's own account
        // of the frame's position.
        const auto [x, y, width, height] = boxOnScreen(desktop, frame);
        desktop.user({"click", "1"});
        std::optional<std::string> line;
        while ((line = vm.readLine()) && !line->starts_with("down ")) continue;
        // When the output ends without a press, what the program wrote to standard error takes the
        // place of the line and shows in the failure.
        EXPECT_EQ(withoutCarriageReturns(line.value_or(vm.err())),
                  "down " + std::to_string(pointerX - x - 10) + ' ' + std::to_string(pointerY - y - 20) + " 0")
            << round;
    };
    const std::string first = desktop.activate("Resting");
    clickWhereThePointerRests(first, "first");
    // The frame goes 7 to the right and 5 down, so the same screen point must now be heard 7 and 5
    // lower in its coordinates.
    desktop.user({"windowmove", "--sync", "--relative", first, "7", "5"});
    clickWhereThePointerRests(first, "moved");
    desktop.user({"windowclose", first});
    const std::string second = desktop.activate("Resting");
    ASSERT_NE(second, first);
    clickWhereThePointerRests(second, "back");
    desktop.user({"windowclose", second});

    const Result result = vm.wait().plain();
    EXPECT_TRUE(result.status == 0 && result.err.empty()) << result;
}

// A second frame, "Switch", whose button hides the frame and shows it again.
constexpr const char* kSwitch = R"(
        aload frame put Toggler.frame
        new Frame dup aload frame get Frame.wServer push "Switch" push 200 push 100
        call Frame.<init>(WServer, String, int, int) astore switcher
        new Window dup aload switcher push 0 call Color.of push 1 push 1 call Window.<init>(Frame, Color, int, int)
        astore pane
        aload pane push 0 push 0 push 150 push 60 call Component.place
        new Toggler dup aload pane push "Toggle" call Button.<init>(Window, String)
        push 10 push 10 push 80 push 30 call Component.place
        aload switcher call Frame.show)";
// The line is printed after the call to hide or show has returned, so the test can wait for it.
// The frame is a static field that the code of the second window fills in before that window
// shows.
constexpr const char* kToggler = R"(
        public class Toggler extends Button {
            static Frame frame
            static boolean hidden
            public void selected(Component button, int position) {
                get hidden ifne show
                get frame call Frame.hide  push true put hidden  println "hidden"  return
            show:
                get frame call Frame.show  push false put hidden  println "shown"
            }
        })";

// A frame that the user has maximised stays so, and the desktop keeps the size that it had before, to which a double
// click on the title bar restores it: when another program destroys the frame, also if the user had minimised it or
// minimised and restored it first, and when the program hides it and shows it again.
TEST(Desktop, AMaximisedFrameComesBackMaximised) {
    const VirtualDesktop desktop;
    const ScratchDir scratch;
    Child vm(vmCommand(comingBack("Roomy", 4, kSwitch, kToggler),
                       {.environment = desktop.environment(), .directory = scratch.path()}));
    // Reads the state from the property that the window manager keeps on the frame, and not from
    // the program.
    const auto stateHas = [&](const std::string& frame, const std::string& word) {
        return desktop.property(frame, "_NET_WM_STATE").find("_NET_WM_STATE_" + word) != std::string::npos;
    };
    // Both directions must be set, since a frame can be maximised in one of them alone.
    const auto maximised = [&](const std::string& frame) {
        return stateHas(frame, "MAXIMIZED_VERT") && stateHas(frame, "MAXIMIZED_HORZ");
    };
    // The box is that of the interior, so 8 pixels above its top edge, at half its width, is the
    // title bar.
    const auto doubleClickTheTitle = [&](const std::string& frame) {
        const ScreenBox box = boxOnScreen(desktop, frame);
        desktop.user({"mousemove", std::to_string(box.x + box.width / 2), std::to_string(box.y - 8), "click",
                      "--repeat", "2", "--delay", "100", "1"});
    };
    const auto minimise = [&](const std::string& frame) { desktop.user({"windowminimize", "--sync", frame}); };
    const auto destroy = [&](const std::string& frame) { desktop.user({"windowclose", frame}); };
    // The second frame has to be brought to the front first, because the maximised one may cover
    // it. The point 30, 25 lies in its button, which takes up 10 to 90 by 10 to 40.
    const auto toggle = [&] {
        desktop.user({"mousemove", "--window", desktop.activate("Switch"), "30", "25", "click", "1"});
    };
    // Each way makes the frame go and come back, and leaves it to the loop below to check the
    // result. It is given the number of the frame as it is at that time.
    const struct {
        const char* what;
        std::function<void(const std::string& frame)> act;
    } ways[] = {
        {"destroyed", destroy},
        {"minimised, destroyed",
         [&](const std::string& frame) {
             minimise(frame);
             destroy(frame);
         }},
        {"minimised, restored, destroyed",
         [&](const std::string& frame) {
             minimise(frame);
             desktop.user({"windowactivate", "--sync", frame});
             // Waits until the frame is really restored; otherwise it might be destroyed while
             // still minimised, which is the case before this one.
             EXPECT_TRUE(desktop.eventually([&] { return maximised(frame) && !stateHas(frame, "HIDDEN"); }));
             destroy(frame);
         }},
        {"hidden, shown",
         [&](const std::string& frame) {
             toggle();
             EXPECT_TRUE(vm.waitForOutput("hidden")) << vm.out() << vm.err();
             // Waits until the old window has left the screen, so that the second click does not
             // come while it is still being hidden.
             EXPECT_TRUE(desktop.eventually([&] { return boxOnScreen(desktop, frame) == ScreenBox{}; }));
             toggle();
         }},
    };

    std::string frame = desktop.activate("Roomy");
    // The size before maximising is kept for the last check, after the frame has been replaced
    // four times.
    const ScreenBox normal = boxOnScreen(desktop, frame);
    doubleClickTheTitle(frame);
    ASSERT_TRUE(desktop.eventually([&] { return maximised(frame) && boxOnScreen(desktop, frame) != normal; }));
    const ScreenBox large = boxOnScreen(desktop, frame);
    for (const auto& way : ways) {
        way.act(frame);
        // A way that left the old window in place would prove nothing, so the number has to change
        // each time. The new one becomes the frame for the next way, which thereby starts from a
        // frame that has itself come back.
        const std::string back = desktop.activate("Roomy");
        ASSERT_NE(back, frame) << way.what;
        frame = back;
        ASSERT_TRUE(desktop.eventually([&] { return maximised(frame) && boxOnScreen(desktop, frame) == large; }))
            << way.what << ": " << desktop.property(frame, "_NET_WM_STATE") << '\n'
            << boxOnScreen(desktop, frame) << " for " << large;
    }
    // The double click must lead back to the first position and size, and not to some size that a
    // later window began with.
    doubleClickTheTitle(frame);
    EXPECT_TRUE(desktop.eventually([&] { return !maximised(frame) && boxOnScreen(desktop, frame) == normal; }))
        << desktop.property(frame, "_NET_WM_STATE") << '\n'
        << boxOnScreen(desktop, frame) << " for " << normal;
    // Three of the ways destroy the frame and the fourth hides it, so this is the fourth quit, at
    // which the program exits.
    destroy(frame);

    const Result result = vm.wait().plain();
    EXPECT_TRUE(result.status == 0 && result.err.empty()) << result;
}

// Two free scroll bars in `window`, "upper" and "lower", at (70, 0) and (70, 50), 30 by 50, each of which prints what
// it is asked to do.
constexpr const char* kTwoBars = R"(
        aload window push "upper" push 0 call Named.bar  aload window push "lower" push 50 call Named.bar)";
// The static method makes a scroll bar and a target that carries its name, so a printed line such
// as "lower lineDown" tells which bar was scrolled. Dragging prints nothing.
constexpr const char* kNamed = R"(
        public class Named implements Scrollbarable {
            String name
            static void bar(Window window, String name, int top) {
                new Scrollbar dup load window push 1 push false call Scrollbar.<init> astore bar
                aload bar push 70 load top push 30 push 50 call Component.place
                aload bar create Named dup load name put name put Scrollbar.scrollTarget
            }
            void say(String what) { load this get name print String print " " load what println String }
            public void lineUp() { load this push "lineUp" call say }
            public void lineDown() { load this push "lineDown" call say }
            public void pageUp() { load this push "pageUp" call say }
            public void pageDown() { load this push "pageDown" call say }
            public void dragAbsolute(int position) {}
        })";

// The next line of the program's output that starts with one of `starts`, or what it said on standard error.
std::string nextLine(Child& vm, const Strings& starts) {
    // Lines that do not match are read and gone, so the calls have to follow the order of the
    // output. The loop ends when the program's output does.
    while (const std::optional<std::string> line = vm.readLine()) {
        const std::string plain = withoutCarriageReturns(*line);
        if (std::ranges::any_of(starts, [&](const std::string& start) { return plain.starts_with(start); }))
            return plain;
    }
    return vm.err();
}

// A frame that appears under a resting pointer finds it where it rests, though the desktop has moved the frame under it
// since the pointer came in: at the first showing and when the frame comes back. Of two scroll bars one above the other
// a wheel notch scrolls the one under the pointer, and a window that follows the pointer hears it enter and move there.
TEST(Desktop, AFrameThatAppearsUnderARestingPointerFindsItThere) {
    const VirtualDesktop desktop;
    const ScratchDir scratch;
    // The recorder follows the pointer as well, so its own enter and move lines stand among those
    // of the bars.
    const std::string more = std::string("\n        aload window call Window.enablePointerMotionEvents") + kTwoBars;
    const auto restAt = [&](int x, int y) { desktop.user({"mousemove", std::to_string(x), std::to_string(y)}); };
    // The pointer is in place before the program starts, so the first frame appears under it.
    restAt(100, 101);
    Child vm(vmCommand(comingBack("Resting", 3, more, kNamed),
                       {.environment = desktop.environment(), .directory = scratch.path()}));
    // Where the pointer is in the frame's window.
    const auto pointerIn = [&](const std::string& frame) {
        // Takes off the interior's place on the screen, then the 10 and 20 at which the window
        // lies in the frame.
        const ScreenBox box = boxOnScreen(desktop, frame);
        const std::string location = desktop.user({"getmouselocation"});
        int x = 0, y = 0;
        std::sscanf(location.c_str(), "x:%d y:%d", &x, &y);
        return std::pair{x - box.x - 10, y - box.y - 20};
    };
    // The pointer is near the top of the lower bar, where a point 20 pixels higher is in the upper one.
    const auto wheelScrollsTheLowerBar = [&](const std::string& frame, const char* round) {
        const auto [x, y] = pointerIn(frame);
        // Checks the conditions of the test itself. The bars take up x from 70 to 100, and the
        // lower one starts at y 50. Below 70, a point taken 20 too high falls into the upper bar,
        // so such an error shows as the wrong name.
        ASSERT_TRUE(x >= 70 && x < 100 && y >= 50 && y < 70) << round << ": the pointer is at " << x << ',' << y;
        // Button 5 is a notch of the wheel downwards, and no motion goes before it.
        desktop.user({"click", "5"});
        EXPECT_EQ(nextLine(vm, {"upper ", "lower "}), "lower lineDown") << round;
    };
    const auto bringBack = [&](const std::string& frame, int quit) {
        desktop.user({"windowclose", frame});
        // Reading on to the quit line also consumes the enter and move lines that the old frame
        // has printed, so that those read afterwards come from the new one.
        EXPECT_EQ(nextLine(vm, {"quit "}), "quit " + std::to_string(quit));
        const std::string back = desktop.activate("Resting");
        EXPECT_NE(back, frame);
        return back;
    };

    const std::string first = desktop.activate("Resting");
    ASSERT_NO_FATAL_FAILURE(wheelScrollsTheLowerBar(first, "first"));
    const ScreenBox box = boxOnScreen(desktop, first);
    // Moves to 30, 60 in the window, which is left of both bars, so that the recorder itself will
    // be under the pointer when the frame returns.
    restAt(box.x + 10 + 30, box.y + 20 + 60);
    const std::string second = bringBack(first, 1);
    // The desktop may place the new frame elsewhere, so the point is worked out again instead of
    // taking 30, 60 for granted.
    const auto [x, y] = pointerIn(second);
    const std::string point = std::to_string(x) + ' ' + std::to_string(y);
    EXPECT_EQ(nextLine(vm, {"enter "}), "enter " + point);
    EXPECT_EQ(nextLine(vm, {"move "}), "move " + point + " 0");
    // Back to the first place, where the returning frame is to have its lower bar under the
    // pointer once more.
    restAt(100, 101);
    ASSERT_NO_FATAL_FAILURE(wheelScrollsTheLowerBar(bringBack(second, 2), "back"));
    // The third quit, which ends the program.
    desktop.user({"windowclose", desktop.find("Resting")});

    const Result result = vm.wait().plain();
    EXPECT_TRUE(result.status == 0 && result.err.empty()) << result;
}

}  // namespace
}  // namespace test
