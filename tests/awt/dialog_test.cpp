// Message dialogs and file dialogs.
#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>

#include "fixture.h"
#include "support/desktop.h"

namespace test {
namespace {

// The text declares static members for Main in the test assembler, so a test's body calls them
// without a class name. `dialog` takes the button count and the modal flag, and `part` answers the
// window inside a dialog that shows the given text. `press` clicks five pixels in from that
// window's corner, so it depends on the button's label and not on the layout.
constexpr const char* kHelpers = R"(
    static MessageDialog dialog(int buttons, boolean modal) {
        new RecordingDialog dup push "Sure?" push 2 load buttons load modal call RecordingDialog.<init> areturn
    }
    static int part(MessageDialog dialog, String text) {
        load dialog call Probe.of load text push null call Probe.findIn ireturn
    }
    static void press(MessageDialog dialog, String label) { load dialog load label call part push 5 push 5 call Probe.click }
)";

// The helpers go in as the third argument of runInScene, the members of Main. A class passed in
// `classes` stands beside Main, so it would have to name Main to call them.
std::string withDialogs(const std::string& body, const std::string& classes = "") {
    return runInScene(body, classes, kHelpers);
}

// Three buttons are labelled Yes, Cancel and Help and answer 1, 2 and 3, and a typed space counts
// as Yes. The callback's word comes out before the answer of the waiting show. After four answered
// shows no window is modal, Probe.alarms gives 4, and the dialog still shows: an answer ends the
// wait but does not hide the window, which takes a call of hide. The dialog without buttons is
// closed instead and answers as Cancel does, with 2.
TEST(MessageDialog, AModalShowAnswersWithItsButton) {
    EXPECT_EQ(withDialogs(R"(
        push 3 push true call dialog astore d
        aload d call Asker.ask  aload d push "Yes" call press  call Asker.printAnswer
        aload d call Asker.ask  aload d push "Cancel" call press  call Asker.printAnswer
        aload d call Asker.ask  aload d push "Help" call press  call Asker.printAnswer
        aload d call Asker.ask  push " " call Probe.type  call Asker.printAnswer
        call Probe.modal println int  call Probe.alarms println int
        aload d call Probe.of call Probe.isShowing println boolean
        aload d call MessageDialog.hide  aload d call Probe.of call Probe.isShowing println boolean
        push 0 push true call dialog astore bare
        aload bare call Asker.ask  aload bare call Probe.of call Probe.close  call Asker.printAnswer)"),
              "ok\nanswer 1\ncancel\nanswer 2\nhelp\nanswer 3\nok\nanswer 1\n0\n4\ntrue\nfalse\ncancel\nanswer 2\n");
}

// The click goes to the Recorder's window while the question is up, and the expected output has no
// line for it. The loop then drops 200 arrays of 100000 bytes, 20 MB in total, while the asking
// thread is still inside show. "collected" has to come out before "ok", which proves that the
// waiting thread holds up neither the allocation nor a collection it brings on.
TEST(MessageDialog, AModalShowKeepsInputFromOtherWindowsButNotCollectionsFromRunning) {
    EXPECT_EQ(withDialogs(R"(
        call Recorder.open call Probe.of istore id
        push 1 push true call dialog astore d
        aload d call Asker.ask
        iload id push 1 push 1 call Probe.click
        for i 0 200 { push 100000 newarray byte pop }
        println "collected"
        aload d push "Yes" call press  call Asker.printAnswer)"),
              "collected\nok\nanswer 1\n");
}

// The messages are those of presses that were still under way when the second show began.
TEST(MessageDialog, AModalShowIgnoresTheEndOfAnotherOrAnEarlierShow) {
    // The modeless show returns -1 at once, without an answer. The asker is kept in a variable
    // here, since its answer is wanted only after the three posted messages. Probe.settle comes
    // before the press of Cancel, so a message that wrongly ended the show would do so first, and
    // the output would not read "cancel" and "answer 2". The last press shows that the other
    // dialog still calls back with no show waiting: it prints "help" and no answer.
    EXPECT_EQ(withDialogs(R"(
        push 3 push false call dialog astore other
        aload other call MessageDialog.show println int
        push 3 push true call dialog astore d
        aload d call Asker.ask  aload d push "Yes" call press  call Asker.printAnswer
        aload d call Asker.ask astore asker
        aload other call Probe.of push 3 push 0 call Probe.postEndOfDialog
        aload d call Probe.of push 3 push 0 call Probe.postEndOfDialog
        aload d call Probe.of push 3 push 1 call Probe.postEndOfDialog
        call Probe.settle
        aload d push "Cancel" call press  aload asker call Asker.printAnswer
        aload d call MessageDialog.hide  aload other push "Help" call press)"),
              "-1\nok\nanswer 1\ncancel\nanswer 2\nhelp\n");
}

// Both askers lie on the operand stack, the inner one on top, so the first printAnswer belongs to
// the inner dialog and the next to the outer. The difference of 0 means that the outer dialog's
// frame is the modal window again once the inner show has ended. Disposing of a dialog ends its
// show with -1, and so does the end of the server. In both cases pData is 0 afterwards.
TEST(MessageDialog, ModalShowsNestAndEndWithTheirDialogOrTheServer) {
    EXPECT_EQ(withDialogs(R"(
        push 2 push true call dialog astore outer  push 2 push true call dialog astore inner
        aload outer call Asker.ask  aload inner call Asker.ask
        aload inner push "Cancel" call press  call Asker.printAnswer
        call Probe.modal aload outer call Probe.of call Probe.parent isub println int
        aload outer call MessageDialog.dispose  call Asker.printAnswer
        aload outer get MessageDialog.pData println int
        aload inner call Asker.ask  call Probe.postQuit  dup call Thread.join  get Asker.answer println int
        get Scene.server call Thread.join  aload inner get MessageDialog.pData println int)"),
              "cancel\nanswer 2\n0\nanswer -1\n0\n-1\n0\n");
}

// Fleeting overrides okCallback, so no "ok" is printed, and the dialog is gone by the time the
// callback returns. The show must still answer 1 for the button, not the -1 that a disposal gives
// when nothing was pressed.
TEST(MessageDialog, AnswersAlthoughItsCallbackDisposesOfIt) {
    EXPECT_EQ(withDialogs(R"(
        new Fleeting dup push "Sure?" push 0 push 1 push true call RecordingDialog.<init> astore d
        aload d call Asker.ask  aload d push "Yes" call press  call Asker.printAnswer)",
                          R"(
        class Fleeting extends RecordingDialog {
            public void okCallback(Dialog dialog) { load this call dispose }
        })"),
              "answer 1\n");
}

struct Bounds {
    int x, y, width, height;
};

// Reads bounds such as "10,20 300x40" from the start of the text until one does not match. A
// malformed line ends the list early without an error, so callers must check the number of
// entries.
std::vector<Bounds> parseBounds(const std::string& lines) {
    std::vector<Bounds> all;
    Bounds b{};
    int used = 0;
    // %n stores how many characters were read and does not count towards the result, hence the
    // comparison with 4. For "10,20 300x40" it stores 12, and the next round starts at the line
    // break, which %d skips. At the end of the text sscanf gives EOF and the loop stops.
    for (const char* at = lines.c_str(); std::sscanf(at, "%d,%d %dx%d%n", &b.x, &b.y, &b.width, &b.height, &used) == 4;
         at += used) {
        all.push_back(b);
    }
    return all;
}

TEST(MessageDialog, IsLaidOutAroundItsMessage) {
    // Each round prints six bounds in a fixed order: frame, client, icon, message, Yes, Cancel.
    // The message's window is looked up once before the loop, because the search goes by text and
    // setMessage replaces "Sure?" at the end of the first round. The new message is 40 times "many
    // words ", 440 characters, and the second round measures the dialog laid out around it.
    const std::string output = withDialogs(R"(
        push 2 push false call dialog astore d
        aload d call MessageDialog.show pop
        aload d push "Sure?" call part istore text
        for round 0 2 {
            aload d call Probe.of dup call Probe.parent call Probe.bounds println String call Probe.bounds println String
            aload d push "#12" call part call Probe.bounds println String
            iload text call Probe.bounds println String
            aload d push "Yes" call part call Probe.bounds println String
            aload d push "Cancel" call part call Probe.bounds println String
            create StringBuffer for i 0 40 { push "many words " call StringBuffer.append(String) }
            call Object.toString aload d swap call MessageDialog.setMessage
        })");
    // Two rounds of six make 12 entries, so the short message's start at 0 and the long one's at
    // 6.
    const std::vector<Bounds> all = parseBounds(output);
    ASSERT_EQ(all.size(), 12u) << output;
    for (const Bounds* part : {&all[0], &all[6]}) {
        const Bounds frame = part[0], client = part[1], icon = part[2], text = part[3], ok = part[4], cancel = part[5];
        // The client area, not the frame, is centred on a desktop of 1280 by 1024. A client 426
        // wide starts at (1280 - 426) / 2 = 427.
        EXPECT_EQ(frame.x + client.x, (1280 - client.width) / 2);
        // The vertical check measures the space below the client, so an odd pixel has to lie above
        // it: a height of 101 leaves 461 below and 462 above.
        EXPECT_EQ(1024 - frame.y - client.y - client.height, (1024 - client.height) / 2);
        // The 30 is three gaps of 10: left of the icon, between icon and message, and right of the
        // message. A short message gets the minimum of 1280 / 3 = 426. The height below has three
        // gaps too, above and below the message row and under the buttons.
        EXPECT_EQ(client.width, std::max(1280 / 3, icon.width + text.width + 30));
        EXPECT_EQ(client.height, std::max(icon.height, text.height) + ok.height + 30);
        EXPECT_THAT((std::vector{icon.x, icon.y, text.x - icon.width, text.y, ok.x, client.height - ok.y - ok.height,
                                 cancel.x - ok.width, cancel.y - ok.y}),
                    testing::ElementsAre(10, 10, 20, 10, 10, 10, 20, 0));
    }
    // The unit for the long message is a third of the short one's height. If "Sure?" is 48 high, a
    // line counts as 16 and the long message must be at least 80 high. Its width is fixed at 640,
    // half the desktop, so the text has to wrap.
    const int line = all[3].height / 3;
    EXPECT_EQ(all[9].width, 640);
    EXPECT_GE(all[9].height, 5 * line);
}

// Chooser calls chooseFile on its own thread, since the call does not return while the dialog is
// up. `begin` comes back when a modal window is there, so the keys that follow reach the dialog,
// and it leaves the thread on the stack for join. Return accepts the initial name, also after a
// collection. Escape, disposal during the call, and a call on the disposed dialog each give null,
// which makes the three nulls at the end.
TEST(FileDialog, AnswersTheChosenNameOrNull) {
    const ScratchDir scratch;
    const std::string file = scratch.write("chosen.txt", "");
    // The name goes in with forward slashes and is expected back with a drive and backslashes:
    // "/tmp/a/chosen.txt" would become "C:\tmp\a\chosen.txt".
    std::string expected = "C:" + file;
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(runInScene(R"(
        new FileDialog dup get Scene.frame push "Pick one" call FileDialog.<init> put Chooser.dialog
        push ")" + file + R"(" call Chooser.begin  call Probe.modal call Probe.text println String
        call System.gc  push "\n" call Probe.type  call Thread.join
        push null call Chooser.begin  get Probe.ESCAPE call Probe.key  call Thread.join
        push null call Chooser.begin  get Chooser.dialog call FileDialog.dispose  get Scene.frame call Frame.dispose
        call Thread.join
        get Chooser.dialog push "" call FileDialog.chooseFile println Object)",
                         R"(
        class Chooser extends Thread {
            static FileDialog dialog
            String initial
            static Thread begin(String initial) {
                create Chooser dup load initial put initial dup call start call Probe.waitForModal pop areturn
            }
            public void run() { get dialog load this get initial call FileDialog.chooseFile println Object }
        })"),
              "Pick one\n" + expected + "\nnull\nnull\nnull\n");
}

// Shows a frame, what `others` shows in it, and a modal question, whose answer it prints; then it asks for a file, and
// prints whether that was cancelled, and ends.
Command questionAndFile(const VirtualDesktop& desktop, const ScratchDir& scratch, const std::string& frame,
                        const std::string& question, const std::string& others = "") {
    const std::string showFrame = "new Frame dup call WServer.open push \"" + frame +
                                  "\" push 400 push 300 call Frame.<init>(WServer, String, int, int) astore frame";
    const std::string ask = "new MessageDialog dup aload frame push \"" + question +
                            "\" push \"Sure?\" push 2 push 2 push true push \"Yes\" push \"No\" push null";
    // `others` runs with the frame shown and in the variable `frame`. It must end in white space,
    // because the text of `ask` follows it directly. The file dialog is made after the question's
    // answer is printed, so a test has to answer the question before it looks for "Pick one".
    return vmCommand(withTestClasses(mainClass(showFrame + " aload frame call Frame.show " + others + ask + R"(
        call MessageDialog.<init> call MessageDialog.show print "answer " println int
        new FileDialog dup aload frame push "Pick one" call FileDialog.<init> push null call FileDialog.chooseFile
        ifne chosen println "cancelled"
    chosen:
        push 0 call System.exit)")),
                     {.environment = desktop.environment(), .directory = scratch.path()});
}

// The dialogs have a dialog's border, and the titles of all windows are written in the encoding of each property.
// The desktop treats a dialog that another program destroys as closed by its user.
TEST(Desktop, DialogsAreDialogsOfTheirFrame) {
    const VirtualDesktop desktop;
    const ScratchDir scratch;
    Child vm(questionAndFile(desktop, scratch, R"(Caf\u00e9 cr\u00e8me)", R"(Qu\u00e9stion)"));
    const std::string frame = desktop.activate("Caf.* cr.*me");
    // The older property holds one byte for each letter, 0xe9 for é, while _NET_WM_NAME holds
    // UTF-8, where the same letter is 0xc3 0xa9.
    EXPECT_EQ(desktop.property(frame, "WM_NAME", true),
              "WM_NAME(STRING) = 0x43, 0x61, 0x66, 0xe9, 0x20, 0x63, 0x72, 0xe8, 0x6d, 0x65");
    EXPECT_EQ(desktop.property(frame, "_NET_WM_NAME", true),
              "_NET_WM_NAME(UTF8_STRING) = 0x43, 0x61, 0x66, 0xc3, 0xa9, 0x20, 0x63, 0x72, 0xc3, 0xa8, 0x6d, 0x65");

    // The desktop helper gives window ids in decimal, but the property is printed in hexadecimal:
    // 4194307 has to be compared as 0x400003.
    char frameId[32];
    std::snprintf(frameId, sizeof frameId, "0x%lx", std::stoul(frame));
    const std::string transient = "WM_TRANSIENT_FOR(WINDOW): window id # " + std::string(frameId);
    const std::string dialogType = "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG";
    const std::string dialog = desktop.activate("Qu.*stion");
    EXPECT_EQ(desktop.property(dialog, "WM_NAME", true),
              "WM_NAME(STRING) = 0x51, 0x75, 0xe9, 0x73, 0x74, 0x69, 0x6f, 0x6e");
    EXPECT_EQ(desktop.property(dialog, "WM_TRANSIENT_FOR"), transient);
    EXPECT_EQ(desktop.property(dialog, "_NET_WM_WINDOW_TYPE"), dialogType);
    const std::string hints = desktop.property(dialog, "WM_NORMAL_HINTS");
    const size_t least = hints.find("minimum size: "), most = hints.find("maximum size: ");
    ASSERT_TRUE(least != hints.npos && most != hints.npos) << hints;
    // Both labels are 14 characters long, and the text after them up to the line break is the
    // size. Equal minimum and maximum sizes tell the window manager that the dialog cannot be
    // resized, which the allowed actions confirm.
    EXPECT_EQ(hints.substr(least + 14, hints.find('\n', least) - least - 14),
              hints.substr(most + 14, hints.find('\n', most) - most - 14));
    EXPECT_THAT(desktop.property(dialog, "_NET_WM_ALLOWED_ACTIONS"),
                testing::Not(testing::AnyOf(testing::HasSubstr("MAXIMIZE"), testing::HasSubstr("RESIZE"))));
    desktop.user({"windowclose", dialog});
    // The program goes on to the file dialog once this answer is out, so waiting here keeps a
    // failed question apart from a missing chooser.
    ASSERT_TRUE(vm.waitForOutput("answer 2")) << vm.out() << vm.err();

    const std::string chooser = desktop.activate("Pick one");
    EXPECT_EQ(desktop.property(chooser, "WM_TRANSIENT_FOR"), transient);
    EXPECT_EQ(desktop.property(chooser, "_NET_WM_WINDOW_TYPE"), dialogType);
    desktop.user({"windowclose", chooser});
    const Result result = vm.wait().plain();
    EXPECT_EQ(result.out, "answer 2\ncancelled\n");
    EXPECT_TRUE(result.status == 0 && result.err.empty()) << result;
}

// The frame "Owner" with the modeless dialog "Loose" and the modal question "Tight", then the file dialog.
Command ownerWithDialogs(const VirtualDesktop& desktop, const ScratchDir& scratch) {
    // The `pop` drops the -1 that a modeless show returns, so the operand stack is as it was when
    // the question follows.
    return questionAndFile(desktop, scratch, "Owner", "Tight", R"(
        new MessageDialog dup aload frame push "Loose" push "Now" push 0 push 1 push false push null push null
        push null call MessageDialog.<init> call MessageDialog.show pop
    )");
}

// When another program destroys a frame, its dialogs turn to the window that the frame comes back as: modeless and
// modal ones and the file dialog, and a dialog that comes back itself.
TEST(Desktop, DialogsFollowTheirFrameWhenItComesBack) {
    const VirtualDesktop desktop;
    const ScratchDir scratch;
    Child vm(ownerWithDialogs(desktop, scratch));
    // Gives the owner's id in decimal, as `find` does, so that the two compare as text. Without "#
    // " in the property it gives the property's own text, which then appears in the failure
    // message.
    const auto transientFor = [&](const std::string& dialog) {
        const std::string text = desktop.property(dialog, "WM_TRANSIENT_FOR");
        const size_t hash = text.rfind("# ");
        return hash == std::string::npos ? text : std::to_string(std::stoul(text.substr(hash + 2), nullptr, 16));
    };

    const std::string first = desktop.find("Owner"), loose = desktop.find("Loose"), tight = desktop.find("Tight");
    EXPECT_EQ(transientFor(loose), first);
    EXPECT_EQ(transientFor(tight), first);
    desktop.user({"windowclose", first});
    const std::string second = desktop.find("Owner");
    // A destroyed frame has to come back as a new window. Were the id the same, the checks after
    // it could not tell whether the dialogs had turned to it.
    ASSERT_NE(second, first);
    EXPECT_EQ(transientFor(loose), second);
    EXPECT_EQ(transientFor(tight), second);

    desktop.user({"windowclose", tight});
    ASSERT_TRUE(vm.waitForOutput("answer 2")) << vm.out() << vm.err();
    const std::string chooser = desktop.find("Pick one");
    EXPECT_EQ(transientFor(chooser), second);
    // "Tight" was destroyed to answer the question, so it is looked up afresh here and again after
    // the second loss of the frame. "Loose" was not destroyed, and its first id serves to the end.
    EXPECT_EQ(transientFor(desktop.find("Tight")), second);
    desktop.user({"windowclose", second});
    const std::string third = desktop.find("Owner");
    ASSERT_NE(third, second);
    for (const std::string& dialog : {chooser, loose, desktop.find("Tight")}) EXPECT_EQ(transientFor(dialog), third);

    desktop.user({"windowclose", chooser});
    const Result result = vm.wait().plain();
    EXPECT_EQ(result.out, "answer 2\ncancelled\n");
    EXPECT_TRUE(result.status == 0 && result.err.empty()) << result;
}

// A frame that the user has minimised comes back normal when another program destroys it, and so do the dialogs that
// the desktop minimised with it: modeless and modal ones and the file dialog. They take input then.
TEST(Desktop, DialogsComeBackWithAMinimisedFrame) {
    const VirtualDesktop desktop;
    const ScratchDir scratch;
    Child vm(ownerWithDialogs(desktop, scratch));
    const auto reaches = [&](const std::string& window, const std::string& name, const std::string& state) {
        return desktop.eventually([&] { return desktop.property(window, name).find(state) != std::string::npos; });
    };
    // The states are polled, as the window manager changes them in its own time. Each dialog must
    // be seen as Iconic before the frame is destroyed; otherwise the later wait for Normal could
    // be met by a dialog that had never been minimised.
    const auto minimiseAndDestroy = [&](const std::string& frame, const Strings& dialogs) {
        desktop.user({"windowminimize", "--sync", frame});
        for (const std::string& dialog : dialogs)
            ASSERT_TRUE(reaches(dialog, "WM_STATE", "Iconic")) << desktop.property(dialog, "WM_STATE");
        desktop.user({"windowclose", frame});
        const std::string back = desktop.find("Owner");
        ASSERT_NE(back, frame);
        for (const std::string& dialog : dialogs) {
            ASSERT_TRUE(reaches(dialog, "WM_STATE", "Normal")) << desktop.property(dialog, "WM_STATE");
            EXPECT_THAT(desktop.property(dialog, "_NET_WM_STATE"), testing::Not(testing::HasSubstr("HIDDEN")));
        }
        EXPECT_THAT(desktop.property(back, "WM_STATE"), testing::HasSubstr("Normal"));
    };

    const std::string loose = desktop.find("Loose"), tight = desktop.find("Tight");
    // A failed ASSERT inside the lambda leaves just the lambda, so this wrapper is what stops the
    // test. The frame is looked up for each call, because it has a new id after the first.
    ASSERT_NO_FATAL_FAILURE(minimiseAndDestroy(desktop.find("Owner"), {loose, tight}));
    desktop.activate("Tight");
    // A space presses the first button, so answer 1 shows that the restored question takes keys.
    // Escape does the same for the file dialog further down.
    desktop.user({"key", "space"});
    ASSERT_TRUE(vm.waitForOutput("answer 1")) << vm.out() << vm.err();
    const std::string chooser = desktop.find("Pick one");
    ASSERT_NO_FATAL_FAILURE(minimiseAndDestroy(desktop.find("Owner"), {loose, chooser}));
    desktop.activate("Pick one");
    desktop.user({"key", "Escape"});

    const Result result = vm.wait().plain();
    EXPECT_EQ(result.out, "answer 1\ncancelled\n");
    EXPECT_TRUE(result.status == 0 && result.err.empty()) << result;
}

// When another program cuts the connection to the desktop, the program ends at once, with the display library's word
// on it, also with a modal question up.
TEST(Desktop, ALostConnectionEndsTheProgramAtOnce) {
    const VirtualDesktop desktop;
    const ScratchDir scratch;
    Child vm(questionAndFile(desktop, scratch, "Cut off", "Still there?"));
    // The name is searched for as a pattern, in which a question mark is an operator, so a dot
    // stands for it.
    const std::string dialog = desktop.find("Still there.");
    // The clock starts before the command that cuts the connection, so the two seconds cover that
    // command as well as the program's end.
    const auto cut = std::chrono::steady_clock::now();
    desktop.user({"windowkill", dialog});
    const Result result = vm.wait().plain();
    EXPECT_LT(std::chrono::steady_clock::now() - cut, std::chrono::seconds(2));
    EXPECT_EQ(result.status, 1) << result;
    EXPECT_THAT(result.err, testing::HasSubstr("X connection to :")) << result;
}

}  // namespace
}  // namespace test
