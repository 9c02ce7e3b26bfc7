// The controls, called from bytecode and worked by a user. The programs use the classes of Controls.kasm.
#include <gmock/gmock.h>

#include "fixture.h"

namespace test {
namespace {

using testing::HasSubstr;
using testing::Not;

const std::string& controls() {
    static const std::string text = readFile(sourceDir() + "/tests/awt/Controls.kasm");
    return text;
}

std::string withControls(const std::string& body, const std::string& members = "") {
    return runInScene(body, controls(), members);
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    while (times-- > 0) all += text;
    return all;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != text.npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// ---- What all kinds share

TEST(Control, EveryKindIsPlacedShownAndDisposedAlike) {
    // The loop runs over kinds 0 to 7. A kind prints 0, 1 and 0 while it is hidden, shown and
    // hidden again, then its bounds as the window and as the peer have them: the size from
    // reshape, the place from moveTo. User.expect prints nothing when its numbers agree. The last
    // two calls must do nothing to a disposed peer.
    const std::string output = withControls(R"(
        for kind 0 8 {
            load kind call Make.ofKind astore peer  aload peer call Probe.of istore window
            aload peer get Component.x aload peer get Component.y ior push 0 push "origin" call User.expect
            aload peer push 10 push 20 push 120 push 40 call Component.reshape
            iload window call Probe.isShowing print int
            aload peer call Component.show  aload peer push 30 push 50 call Component.moveTo
            iload window call Probe.isShowing print int
            aload peer call Component.hide  iload window call Probe.isShowing print int  print " "
            aload peer call User.printBounds
            aload peer get Component.x print int print "," aload peer get Component.y print int print " "
            aload peer get Component.width println int
            aload peer call Component.dispose
            aload peer get Component.pData push 0 push "pData" call User.expect
            iload window call Probe.parent push 0 push "window" call User.expect
            aload peer call Component.show  aload peer call Component.dispose
        })");
    EXPECT_EQ(output, repeated("010 30,50 120x40\n30,50 120\n", 8));
}

TEST(Control, EveryKindSurvivesExtremeGeometry) {
    std::string body;
    // Each string continues a push and gives x, y, width and height: the extremes of an int,
    // negative sizes, and a control of a single pixel.
    for (const char* bounds : {"0x7FFFFFFF push -0x80000000 push 0x7FFFFFFF push 0x7FFFFFFF",
                               "-0x80000000 push 0x7FFFFFFF push -0x80000000 push -1",
                               "0 push 0 push 0x7FFFFFFF push 0x7FFFFFFF", "0 push 0 push 1 push 1"}) {
        body += std::string("aload peer push ") + bounds + R"( call Component.place
            get Scene.window call Probe.of push 0 push 0 call Probe.click  push " " call Probe.type
            get Probe.ESCAPE call Probe.key )";
    }
    // The click and the keys may bring reports from some kinds, so just the ending is compared:
    // the program must reach its last line.
    EXPECT_THAT(withControls("for kind 0 8 { load kind call Make.ofKind astore peer " + body +
                             R"(aload peer call Component.dispose } println "done")"),
                testing::EndsWith("done\n"));
}

TEST(Control, NothingFailsInTheLifeOfAWindowFullOfThem) {
    // Puts all kinds into one window, some of them without text or items, and then disposes of the
    // window alone.
    const std::string trace = traceOfScene(R"(
        for kind 0 8 { load kind call Make.ofKind push 10 load kind push 35 imul push 120 push 30 call Component.place }
        push 0 push true call Make.scrollbar pop  push 1 push true call Make.scrollbar pop
        push "" call Make.textField push '*' call TextField.setEchoCharacter
        push "" push null call Make.label call Label.dimensions
        push 0 push 0 push 0 call Make.list call List.dimensions
        push 0 call Make.optionMenu dup call OptionMenu.dimensions push 0 call OptionMenu.addSeparator
        call Probe.settle  get Scene.window call Window.dispose  call Probe.settle)",
                                           controls());
    EXPECT_THAT(trace, Not(HasSubstr("*Error*")));
    EXPECT_THAT(trace, Not(HasSubstr("NullPointerException")));
    // The controls above take six ids, a number to adjust when the program changes. The equal
    // count of frees shows that disposing of the window reaches its controls.
    EXPECT_EQ(occurrences(trace, "allocated entry"), 6u);
    EXPECT_EQ(occurrences(trace, "freeing entry"), 6u) << "ids must be given back";
}

// Every peer leads to its window, so a window that is finalised shows that no record or root of theirs is left.
TEST(Control, AThousandWindowsFullOfThemLeaveNothingBehind) {
    const std::string counted = R"(
        class Counted extends Window {
            static int finalised
            protected void finalize() { get finalised push 1 iadd put finalised }
        })";
    // A round puts its own window into Scene.window, fills it and disposes of that window, not of
    // the controls. The outer window is restored before the collection, so that Scene.window no
    // longer keeps the last Counted alive.
    const std::string members = R"(
        static void cycle(int times) {
            get Scene.window astore outer
            for round 0 times {
                new Counted dup aload outer get Scene.white push 300 push 300
                call Window.<init>(Window, Color, int, int) put Scene.window
                for kind 0 8 { load kind call Make.ofKind call Component.show }
                push 1 push true call Make.scrollbar pop
                push "secret" call Make.textField push '*' call TextField.setEchoCharacter
                get Scene.window call Window.show  get Scene.window call Window.dispose
            }
            aload outer put Scene.window
            call Probe.settle  call System.gc  call System.runFinalization
        })";
    // The first 50 rounds settle what is allocated once, and the baseline is taken after them. Of
    // 1050 windows 1040 must be finalised within 600 waits of 100 ms, or the count is printed.
    // Memory may grow by less than 16,000 bytes, so even 16 bytes left by each of the 1000 windows
    // would show. Empty output means success.
    EXPECT_EQ(runInScene(R"(
        push 50 call cycle
        call Probe.windowCount istore windows  call Probe.allocatedBytes istore bytes
        push 1000 call cycle
        call Probe.windowCount iload windows push "windows" call User.expect
        // The finalizer thread works at its own pace, and a stale word on a stack may keep a few windows.
        for attempt 0 600 {
            get Counted.finalised push 1040 if_icmpge released  call System.gc  push 100 call Thread.sleep
        }
        get Counted.finalised println int
    released:
        // Only now: an object that waits for its finalizer has a record of its own.
        call Probe.allocatedBytes iload bytes isub push 16000 idiv ifle tidy println "memory has grown" tidy:)",
                         controls() + counted, members),
              "");
}

// ---- Buttons, labels and toggles

TEST(Button, EachReportsItsOwnPresses) {
    // The space at the end goes to the button clicked last, so the wide one reports twice. The
    // first check holds because an unplaced button takes its width from its label.
    EXPECT_EQ(withControls(R"(
        push "A label that is rather long" push null push null call Make.button astore wide
        push "b" push null push null call Make.button astore narrow
        aload wide get Component.width aload narrow get Component.width if_icmpgt fits println "not fitted" fits:
        aload wide call Component.show  aload narrow push 0 push 50 push 60 push 30 call Component.place
        aload narrow push 5 push 5 call User.click  aload wide push 5 push 5 call User.click  push " " call Probe.type)"),
              "b 0\nA label that is rather long 0\nA label that is rather long 0\n");
}

TEST(Button, ShowsItsImagesCentredEvenAfterTheirDisposal) {
    // The button takes its natural size, 8x8, from the image. At 6x4 a centred image starts at
    // -1,-2, which leaves columns 1 to 6 and rows 2 to 5 visible; at 2x2 just the middle is left.
    // The button two switches to its second image while pressed, whereas one has none and stays
    // red. It is never released, so it reports nothing.
    EXPECT_EQ(
        withControls(
            R"(
        push 0xFF0000 call Make.image astore red
        push "two" aload red push 0x0000FF call Make.image call Make.button astore two
        push null aload red push null call Make.button astore one
        aload red call Image.dispose  aload two call Scene.printBounds
        aload two push 0 push 0 push 6 push 4 call Component.place
        aload one push 50 push 0 push 2 push 2 call Component.place
        aload two call print  aload two push 1 push 1 call User.move  call Probe.press  aload two call print
        call Probe.release  aload one push 1 push 1 call User.move  call Probe.press  aload one call print)",
            "static void print(Button b) { call Probe.settle load b call Probe.of call Probe.picture print String }"),
        "0,0 8x8\n"
        "..rrr.\n.rrrr.\n.rrrr.\n.rrrr.\n"
        "..bbb.\n.bbbb.\n.bbbb.\n.bbbb.\n"
        "two 0\nrr\nrr\n");
}

TEST(Label, IsMeasuredOnceAndTakesNewTextsFontsAndColours) {
    // pick in kListMembers divides such a list into four rows, so the height check asks for one
    // and a half rows. The width taken at the start must still hold at the end, although the text
    // has grown longer. Fonts are compared as the two windows have them, not as the peers do.
    EXPECT_EQ(withControls(R"(
        push 24 call Make.font astore font  push "Hello" aload font call Make.label astore label
        push "Hello" push null call Make.label astore plain
        aload label get Component.width istore width
        iload width aload plain get Component.width if_icmpgt larger println "font ignored" larger:
        aload plain get Component.height push 0 push 0 push 0 call Make.list get Component.height push 3 imul push 8 idiv
        push "height" call User.expect
        aload label push "Hello, at greater length" call Label.setText  aload label call Probe.of call Probe.text println String
        aload plain aload font call Label.setFont
        aload plain call Probe.of call Probe.font aload label call Probe.of call Probe.font call String.equals println int
        aload label push 0xFF0000 call Color.of call Label.setColor  aload label call Component.show  call Probe.settle
        aload label call Probe.of push 0xFF0000 call Probe.countPixels ifgt red println "not red" red:
        aload label call Probe.of push 0 push 0 call Probe.pixel push 0xFFFFFF push "background" call User.expect
        aload label get Component.width iload width push "width" call User.expect)"),
              "Hello, at greater length\n1\n");
}

TEST(Toggle, AClickFlipsOnlyTheOneClicked) {
    // After the click on its neighbour in the group, on still answers 1: the controls do not
    // enforce the group themselves. setState changes the box without a report, so the last 0 is
    // the answer of getState.
    EXPECT_EQ(withControls(R"(
        create RadioGroup astore group
        push "box" push null push 2 call Make.toggle astore box  aload box call Component.show
        push "on" aload group push 1 call Make.toggle astore on  aload on push 0 push 50 push 80 push 20 call Component.place
        push "off" aload group push 0 call Make.toggle astore off  aload off push 0 push 100 push 80 push 20 call Component.place
        aload box push 5 push 10 call User.click  aload off push 5 push 10 call User.click
        aload on call Toggle.getState println int
        aload on push 5 push 10 call User.click
        aload box push false call Toggle.setState  aload box call Toggle.getState println int)"),
              "box 1\noff 1\n1\non 0\n0\n");
}

// ---- Lists and option menus

const char kListMembers[] = R"(
    static List shown(int multiple) {
        load multiple push 0 push 9 call Make.list astore list
        aload list push 20 push 30 push 100 aload list get Component.height call Component.place  aload list areturn
    }
    static void pick(List list, int row) {
        load list push 10 load list get Component.height push 4 idiv load row imul push 5 iadd call User.click
    }
    static void printSelection(List list) { for i -1 10 { load list load i call List.isSelected print int } println "" })";

TEST(List, ReportsEachItemThatBecomesSelected) {
    // In the first list the second click on row 2 clears it without a report, and the third
    // selects it again. In the second list a new choice replaces the old one, and a double click
    // reports once. select and deselect report nothing. printSelection runs from -1 to 9, beyond
    // both ends of the nine items, so its fourth digit stands for item 2.
    EXPECT_EQ(withControls(R"(
        push 1 call shown astore many
        aload many push 2 call pick  aload many push 0 call pick  aload many push 2 call pick  aload many push 2 call pick
        aload many push 0 call List.deselect  aload many call printSelection  aload many push 0 call pick
        aload many call Component.dispose
        push 2 call shown astore one
        aload one push 1 call pick  aload one push 3 call pick
        aload one call Probe.of push 10 push 5 call Probe.doubleClick
        aload one push 2 call List.select  aload one call printSelection  aload one push 0 call pick)",
                           kListMembers),
              "item 2\nitem 0\nitem 2\n00010000000\nitem 0\n"
              "item 1\nitem 3\nitem 0\n00010000000\nitem 0\n");
}

TEST(List, DeletesScrollsAndResizes) {
    // Deleting 3 to 2 is an empty range and changes nothing. Deleting 2 to 4 moves the selected
    // item 5 to index 2, still selected. makeVisible brings item 1 to the top, where the click on
    // row 0 finds it. An end past the last item is cut off there. Reshaping to the old height
    // still gives two rows, because the row count decides the height. The first list keeps its
    // width of 100, while fitting follows its widest item and is back at 16 after that item is
    // gone.
    EXPECT_EQ(withControls(R"(
        push 0 call shown astore list  aload list push 5 call List.select
        aload list push 3 push 2 call List.delItems  aload list push 2 push 4 call List.delItems
        aload list call printSelection
        aload list push 1 call List.makeVisible  aload list push 0 call pick
        aload list push 1 push 0x7FFFFFFF call List.delItems  aload list call printSelection
        aload list get Component.height istore four
        aload list push 2 call List.setNVisible  aload list get Component.y println int
        aload list push 20 push 30 push 100 iload four call Component.reshape
        aload list get Component.height push 2 imul iload four push "two rows" call User.expect
        aload list push "no wider for this long item" call List.addItem  aload list get Component.width println int
        push 0 push 1 push 0 call Make.list astore fitting
        aload fitting push "" call List.addItem  aload fitting get Component.width println int
        aload fitting push "wider for this long item" call List.addItem
        aload fitting push "" call List.addItem
        aload fitting get Component.width push 100 if_icmpgt wider println "too narrow" wider:
        aload fitting push 1 push 1 call List.delItems
        aload fitting push "" call List.addItem  aload fitting get Component.width println int)",
                           kListMembers),
              "00010000000\nitem 1\n00000000000\n30\n100\n16\n16\n");
}

// The peer's height is one item plus 5, from which itemHeight is derived. On the screen a folded
// menu is one item high, and the open menu of four options is six. The options begin one item
// below the top, so option 2 is clicked at 3 * itemHeight + 10. open and pick check the size after
// their click, so their callers also test growing and folding.
const char kOptionMembers[] = R"(
    static int itemHeight
    static OptionMenu shown(int x) {
        push 4 call Make.optionMenu astore menu  aload menu get Component.height push 5 isub put itemHeight
        aload menu load x push 30 push 100 get itemHeight call Component.place  aload menu areturn
    }
    static boolean isItemsHigh(OptionMenu menu, int items) {
        create StringBuffer load menu get Component.x call StringBuffer.append(int) push ",30 100x" call StringBuffer.append(String)
        get itemHeight load items imul call StringBuffer.append(int) call StringBuffer.toString
        load menu call Probe.of call Probe.bounds call String.equals ireturn
    }
    static void open(OptionMenu menu) {
        load menu push 10 push 10 call User.click  load menu push 6 call isItemsHigh push 1 push "grown" call User.expect
    }
    static void pick(OptionMenu menu, int item) {
        load menu call open  load menu push 10 get itemHeight load item push 1 iadd imul push 10 iadd call User.click
        load menu push 1 call isItemsHigh push 1 push "folded" call User.expect
    })";

TEST(OptionMenu, GrowsWhileOpenAndReportsANewChoice) {
    // Choosing option 2 again is not reported, while the Up key on the folded menu is. select
    // changes the choice without a report and leaves selectedIndex at 1. The next choice of option
    // 1 is reported all the same, because the menu itself stood at 3. A null text with the number
    // -7 is accepted and widens the empty menu.
    EXPECT_EQ(withControls(R"(
        push 0 call Make.optionMenu astore empty  aload empty get Component.width println int
        aload empty push null push -7 call OptionMenu.addItem  aload empty get Component.width println int
        push 0 call shown astore menu
        aload menu push 2 call pick  aload menu push 2 call pick  get Probe.UP call Probe.key
        aload menu push 3 call OptionMenu.select  aload menu get OptionMenu.selectedIndex println int
        aload menu push 1 call pick
        aload menu get Component.height get itemHeight push 5 iadd push "height" call User.expect)",
                           kOptionMembers),
              "0\n26\noption 2 2\noption 1 1\n1\noption 1 1\n");
}

TEST(OptionMenu, FoldsWithoutAChoiceAndMayBeDisposedWhileOpen) {
    // Folding after Escape or hide may take a while, so a loop settles until the window is one
    // item high; it does not end if the menu never folds. Disposing of the open menu a must leave
    // b usable: the two lie apart, at 0 to 100 and 150 to 250. The final zeros say that b is
    // hidden and that no mouse capture is left.
    EXPECT_EQ(withControls(R"(
        push 0 call shown astore a  push 150 call shown astore b
        aload a call open  get Probe.ESCAPE call Probe.key
    wait:
        call Probe.settle  aload a push 1 call isItemsHigh ifeq wait
        aload a call open  aload a call Component.dispose
        aload b push 3 call pick
        aload b call open  aload b call Component.hide
    waitAgain:
        call Probe.settle  aload b push 1 call isItemsHigh ifeq waitAgain
        aload b call Probe.of call Probe.isShowing println int  call Probe.capture println int)",
                           kOptionMembers),
              "option 3 3\n0\n0\n");
}

// ---- Scroll bars

TEST(Scrollbar, AnswersWhatWasSetToWithinItsScale) {
    // The first value comes back 2 lower, since a wide range is held on a coarser scale; in the
    // last row even the minimum is off by 2. A value cannot pass the maximum less the visible
    // part: 95 becomes 100 - 10 = 90. When more is visible than the range holds, or the maximum
    // lies below the minimum, the value is the minimum.
    const struct {
        const char *valueVisibleMinimumMaximum, *valueMinimumMaximum;
    } cases[] = {
        {"push 50000 push 10000 push 0 push 100000", "49998 0 100000"},
        {"push 32768 push 0 push 0 push 32768", "32768 0 32768"},
        {"push 95 push 10 push 0 push 100", "90 0 100"},
        {"push 7 push 500 push 5 push 100", "5 5 100"},
        {"push -20 push 10 push -50 push 50", "-20 -50 50"},
        {"push -70000 push 0 push -90000 push 100", "-70000 -90000 100"},
        {"push 40000 push 1 push 40000 push 10", "40000 40000 10"},
        {"push 1 push -5 push -0x80000000 push 0x7FFFFFFF", "0 -2147483646 2147483647"},
    };
    std::string body =
        "push 0 push false call Make.scrollbar astore bar aload bar push 0 push 0 push 99 push 16 call "
        "Component.place ";
    std::string expected;
    // One bar serves all rows, so a row also shows that nothing of the range before it lingers.
    for (const auto& each : cases) {
        body +=
            std::string("aload bar ") + each.valueVisibleMinimumMaximum + R"( call Scrollbar.setValues call Probe.settle
            aload bar call Scrollbar.value print int print " " aload bar call Scrollbar.minimum print int print " "
            aload bar call Scrollbar.maximum println int )";
        expected += each.valueMinimumMaximum + std::string("\n");
    }
    EXPECT_EQ(withControls(body), expected);
}

TEST(Scrollbar, ManagedAndFreeBarsOfOneWindowBothReport) {
    // Clicks on arrows and track report but move nothing: free is still at 0 when the drag begins.
    // Two arrows of 16 pixels leave 200 of its 232 for the track, and the thumb takes a quarter of
    // that, 50. Dragging it by 75 of the remaining 150 pixels is half of 120000 - 30000, which is
    // 45000. The release brings no further report.
    EXPECT_EQ(withControls(R"(
        push 1 push true call Make.scrollbar astore managed  aload managed push 50 push 10 push 0 push 110 call Scrollbar.setValues
        push 0 push false call Make.scrollbar astore free  aload free push 0 push 0 push 232 push 16 call Component.place
        aload free push 0 push 30000 push 0 push 120000 call Scrollbar.setValues
        aload managed push 8 push 5 call User.click  aload managed push 8 push 40 call User.click
        aload managed push 8 push 260 call User.click  aload free push 226 push 8 call User.click
        aload free push 30 push 8 call User.move  call Probe.press  aload free push 105 push 8 call User.move
        call Probe.release  aload free call Scrollbar.value println int)"),
              "lineUp\npageUp\npageDown\nlineDown\ndrag 45000\n45000\n");
}

TEST(Scrollbar, ManagedBarsKeepToTheEdges) {
    // A managed bar takes its place from the window, so reshape and moveTo on down have no effect.
    // In the window of 200x100 both bars are 16 thick and leave the corner where they meet empty:
    // one is 184 wide, the other 84 high, and 184x84 remains. When one is hidden or disposed of,
    // the other grows to the full edge.
    EXPECT_EQ(withControls(R"(
        push 7 push true call Make.scrollbar astore across  aload across call Scene.printBounds
        push 1 push true call Make.scrollbar astore down
        get Scene.window push 0 push 0 push 200 push 100 call Window.reshape
        aload down push 1 push 2 push 3 push 4 call Component.reshape  aload down push 5 push 6 call Component.moveTo
        aload across call Scene.printBounds  aload down call Scene.printBounds  get Scene.window call Scene.printBounds
        aload across call Component.hide  aload down call Scene.printBounds
        aload across call Component.show  aload down call Component.dispose
        aload across call Scene.printBounds  get Scene.window call Scene.printBounds)"),
              "0,284 400x16\n"
              "0,84 184x16\n184,0 16x84\n0,0 184x84\n"
              "184,0 16x100\n"
              "0,84 200x16\n0,0 200x84\n");
}

// ---- Text

const char kTextMembers[] = R"(
    static TextField focused(String text) {
        load text call Make.textField astore field  aload field push 0 push 0 push 300 push 24 call Component.place
        aload field push 290 push 10 call User.click  aload field areturn
    }
    static void print(TextField field) {
        load field call TextField.getText print String print " " load field call User.printShown
    }
    static String longText(int length) {
        load length newarray char astore text
        for i 0 length { aload text load i load i push 61 imod push 10 iadd castore }
        new String dup aload text call String.<init>(char[]) areturn
    })";

TEST(TextField, EditsReportsEnterAndKeepsToItsLimit) {
    // The click at 290 lands behind the text, so typing appends. While the field is not editable,
    // keys are ignored but setText still works, and null empties it. A text from the program is
    // cut to 256 characters; longText depends on the index alone, so longText(256) is exactly the
    // start of longText(300).
    EXPECT_EQ(withControls(R"(
        push "ab" call focused astore field  push "c\u00E9\n" call Probe.type
        aload field push false call TextField.setEditable  push "x" call Probe.type  aload field call print
        aload field push null call TextField.setText  aload field push true call TextField.setEditable
        push "y" call Probe.type  aload field call print
        aload field push 300 call longText call TextField.setText
        aload field call TextField.getText push 256 call longText call String.equals println int)",
                           kTextMembers),
              "entered abc\xE9\nabc\xE9 abc\xE9\ny y\n1\n");
}

TEST(TextField, FitsItsHeightToItsFontBelowTheSameTopEdge) {
    // The height of 99 that place asks for is not used: the field takes its height from its font
    // and keeps x, y and width. The larger font therefore makes it grow downward from y = 7.
    EXPECT_EQ(withControls(R"(
        push "HH" call Make.textField astore field  aload field get Component.height istore natural
        aload field push 5 push 7 push 100 push 99 call Component.place
        aload field push 0xFF0000 call Color.of call TextField.setColor
        aload field get Component.height iload natural push "refitted" call User.expect
        aload field push 30 call Make.font call TextField.setFont  call Probe.settle
        aload field get Component.height iload natural if_icmpgt taller println "no taller" taller:
        aload field call Probe.of push 0xFF0000 call Probe.countPixels ifgt red println "not red" red:
        aload field get Component.x println int  aload field get Component.y println int
        aload field get Component.width println int)"),
              "5\n7\n100\n");
}

TEST(TextField, AMaskedTextStaysInStepWithWhatTheUserDoes) {
    // The click at 1 puts the cursor in front, where 1 goes in and Delete takes the a. The two
    // characters selected with Shift stay selected through the change of the echo character and
    // give way to z; the Tab adds nothing. Characters already there keep their old echo, hence two
    // stars and one #. setText leaves the cursor at the start, so 5 lands before four. Echo
    // character 0 shows the text again.
    EXPECT_EQ(withControls(R"(
        push "abc" call focused astore field  aload field push '*' call TextField.setEchoCharacter
        aload field push 290 push 10 call User.click
        push "dx" call Probe.type  get Probe.BACKSPACE call Probe.key  aload field call print
        aload field push 1 push 10 call User.click  push "1" call Probe.type  get Probe.DELETE call Probe.key
        aload field call print
        aload field push 290 push 10 call User.click  get Probe.LEFT call User.shiftKey  get Probe.LEFT call User.shiftKey
        aload field push '#' call TextField.setEchoCharacter  push "z\t\n" call Probe.type  aload field call print
        aload field push false call TextField.setEditable  push "q" call Probe.type  get Probe.BACKSPACE call Probe.key
        aload field call print  aload field push true call TextField.setEditable
        aload field call Probe.of push 6 push 10 call Probe.doubleClick  get Probe.END call User.shiftKey
        push "pq" call Probe.type  aload field call print
        aload field push "four" call TextField.setText  push "5" call Probe.type  aload field call print
        aload field push 0 call TextField.setEchoCharacter  aload field call print)",
                           kTextMembers),
              "abcd ****\n1bcd ****\nentered 1bz\n1bz **#\n1bz **#\npq ##\n5four #####\n5four 5four\n");
}

TEST(TextField, AMaskedTextAndItsKeysStayOutOfTheTrace) {
    const std::string trace = traceOfScene(R"(
        push "" call Make.textField astore field  aload field push 0 push 0 push 300 push 24 call Component.place
        aload field push "in the clear" call TextField.setText  aload field push '*' call TextField.setEchoCharacter
        aload field push "swordfish" call TextField.setText  aload field push 290 push 10 call User.click
        push "~~" call Probe.type  aload field call TextField.getText call String.length println int)",
                                           controls());
    // Shows that the trace records texts at all; otherwise the absence checked next would prove
    // nothing.
    EXPECT_THAT(trace, HasSubstr("new text=in the clear"));
    // The typed ~ has the code 0x7E, so a key traced as a number would give it away just as the
    // character would.
    for (const char* secret : {"swordfish", "~", "=0x7e00,"}) EXPECT_THAT(trace, Not(HasSubstr(secret)));
}

// Every text may hold a NUL, and each control answers all of its characters, whatever the way they came in.
TEST(Edit, EachAnswersANulAmongItsCharacters) {
    // The first four lines come from fields: the text given at creation, set later, kept through
    // masking, and set while masked. The mask has four stars, so the NUL counts as a character.
    // The area gets the text once in one piece and once assembled from z, then NUL and y before
    // it, then x in front.
    EXPECT_EQ(withControls(R"(
        push "x\0yz" call Make.textField call TextField.getText call printCodes
        push "" call Make.textField astore field  aload field push "x\0yz" call TextField.setText
        aload field call TextField.getText call printCodes
        aload field push '*' call TextField.setEchoCharacter  aload field call TextField.getText call printCodes
        aload field push "x\0yz" call TextField.setText  aload field call TextField.getText call printCodes
        aload field call User.printShown
        push null call Make.textArea astore area  aload area push "x\0yz" call TextArea.setText
        aload area call TextArea.getText call printCodes
        aload area push "z" call TextArea.setText  aload area push "\0y" push 0 call TextArea.insertText
        aload area push "x" push 0 push 0 call TextArea.replaceText  aload area call TextArea.getText call printCodes
        aload area call TextArea.endPos println int)",
                           R"(
    static void printCodes(String text) {
        load text call String.length istore length
        for i 0 length { load text load i call String.charAt print int print " " }
        println ""
    })"),
              repeated("120 0 121 122 \n", 4) + "****\n" + repeated("120 0 121 122 \n", 2) + "4\n");
}

TEST(TextArea, IsEditedByTheProgramAndTheUser) {
    // An insertion at 999 goes to the end of the text. Replacing 5 to 8 turns two into 2, and the
    // empty range at 1 just inserts the dash, which makes 8 characters with the line break counted
    // as one. The two keys typed at 5 move the cursor to 7, and those after setEditable change
    // nothing.
    EXPECT_EQ(withControls(R"(
        push null call Make.textArea astore area  aload area get Component.width println int
        push 24 call Make.font call Make.textArea get Component.width println int
        aload area push "old" call TextArea.setText  aload area push "one\ntwo" call TextArea.setText
        aload area push "<" push 0 call TextArea.insertText  aload area push ">" push 999 call TextArea.insertText
        aload area push "2" push 5 push 8 call TextArea.replaceText  aload area push "-" push 1 push 1 call TextArea.replaceText
        aload area call TextArea.endPos println int
        aload area call Component.show  aload area push 5 push 5 call User.click
        aload area push 5 call TextArea.setCursorPos  push "!\n" call Probe.type
        aload area push false call TextArea.setEditable  push "no" call Probe.type
        aload area call TextArea.cursorPos println int  aload area call TextArea.getText println String)"),
              "136\n256\n8\n7\n<-one!\n\n2>\n");
}

TEST(TextArea, CarriesATextOfAnyLength) {
    // The lengths 65534, 65535 and 65536 lie on both sides of the largest 16-bit count, and each
    // comparison prints 1. longText includes the codes 10 and 13, so line feeds and carriage
    // returns must come back unchanged too.
    EXPECT_EQ(withControls(R"(
        push null call Make.textArea astore area  aload area call Component.show
        for extra 0 3 {
            push 65534 load extra iadd call longText astore text  aload area aload text call TextArea.setText
            aload area call TextArea.getText aload text call String.equals print int
        })",
                           kTextMembers),
              "111");
}

}  // namespace
}  // namespace test
