// Menu bars, menus and items. Menus have the ids from 15 on, items those from 32768 on.
#include <gtest/gtest.h>

#include "fixture.h"

namespace test {
namespace {

// `bar` is the menu bar of the scene's frame.
std::string withBar(const std::string& body) {
    // The loud classes print their title or label when they are selected, so the output lists the
    // selections in their order. An id that the probe cannot find prints "not there", while a
    // greyed entry prints nothing, and the tests rely on that difference. pick() has to click the
    // menu before the item in it.
    return runInScene("get Scene.frame call barOf astore bar " + body, R"(
        class LoudMenu extends Menu { public void selected() { load this get title println String } }
        class LoudItem extends MenuItem { public void selected() { load this get label println String } })",
                      R"(
        static MenuBar barOf(Frame frame) { new MenuBar dup load frame call MenuBar.<init> areturn }
        static Menu menu(MenuBar bar, String title) { new LoudMenu dup load bar load title call Menu.<init> areturn }
        static MenuItem item(Menu menu, String text) { new LoudItem dup load menu load text call MenuItem.<init> areturn }
        static void click(MenuBar bar, int id) {
            load bar load id call Probe.clickMenu ifne done println "not there"
        done:
        }
        static void pick(MenuBar bar, int menu, int item) { load bar load menu call click load bar load item call click })");
}

TEST(Menu, IsACommandUntilItHasAPullDown) {
    // File gets the id 15 and Edit 16. The frame's height must drop below 374, as the bar takes
    // its room from the frame. A separator is enough to turn Edit into a pull-down, so its second
    // click prints nothing, and the Escapes leave it again. The separator uses up no item id: Open
    // is still 32768 and Save 32769.
    EXPECT_EQ(withBar(R"(
        aload bar push "File" call menu astore file  aload bar push "Edit" call menu astore edit
        call Probe.settle  get Scene.frame get Component.height push 374 if_icmplt shrunk println "no room" shrunk:
        aload bar push 16 call click
        aload file call Menu.hide  aload bar push 15 call click  println "greyed"
        aload file call Menu.show  aload bar push 15 call click
        aload edit call Menu.addSeparator  aload bar push 16 call click  get Probe.ESCAPE call Probe.key
        get Probe.ESCAPE call Probe.key
        aload file push "Open" call item pop  aload file push "Save" call item pop
        aload bar push 15 push 32769 call pick  aload bar push 15 push 32768 call pick)"),
              "Edit\ngreyed\nFile\nSave\nOpen\n");
}

TEST(MenuItem, HasAMarkAndCanBeDisabled) {
    // A set mark reads as 8192, not as 1. The value 65536 clears it although it is not zero, since
    // its low sixteen bits are. The first pick meets a disabled item and prints nothing; the
    // Escapes end that menu before the next pick.
    EXPECT_EQ(withBar(R"(
        aload bar push "View" call menu push "Grid" call item astore grid
        aload grid call MenuItem.getMark println int
        aload grid push true call MenuItem.setMark  aload grid call MenuItem.disable
        aload grid call MenuItem.getMark println int
        aload bar push 15 push 32768 call pick  get Probe.ESCAPE call Probe.key  get Probe.ESCAPE call Probe.key
        aload grid push 65536 call MenuItem.setMark  aload grid call MenuItem.getMark println int
        aload grid call MenuItem.enable  aload bar push 15 push 32768 call pick)"),
              "0\n8192\n0\nGrid\n");
}

TEST(Menu, IdsAreSharedByAllFramesAndUsedAgain) {
    // Ids are counted across both bars: A is 15 with a1 as 32768, B is 16 with b1 as 32769. Once A
    // is gone, C and c1 get 15 and 32768, though in the other bar. After b1 is disposed, clicking
    // the empty B does not select it as a command, and the item's id is no longer found.
    EXPECT_EQ(withBar(R"(
        new Frame dup get Scene.server push "" push 1 push 1 call Frame.<init>(WServer, String, int, int) astore frame
        aload frame push 600 push 0 push 300 push 200 call Component.place
        aload frame call barOf astore second
        aload bar push "A" call menu astore a  aload a push "a1" call item pop
        aload second push "B" call menu astore b  aload b push "b1" call item astore b1
        aload second push 16 push 32769 call pick
        aload a call Menu.dispose  aload bar push 15 call click
        aload second push "C" call menu push "c1" call item pop
        aload second push 15 push 32768 call pick
        aload b1 call MenuItem.dispose  aload second push 16 push 32769 call pick)"),
              "b1\nnot there\nc1\nnot there\n");
}

TEST(MenuBar, TakesItsMenusAndItemsWithItHoweverItGoes) {
    // The first round disposes the bar, the second the frame that holds it. Full is clicked once
    // more beforehand, so that it goes while pulled down. The four pData are joined by ior, and 0
    // means that all were cleared. An item added to the dead menu must do no harm and has no mark.
    // The second round finds 16 and 32768 again, so the ids were given back; its window count is
    // 0, as the frame took its windows along.
    EXPECT_EQ(withBar(R"(
        for round 0 2 {
            aload bar push "Bare" call menu astore bare  aload bar push "Full" call menu astore full
            aload full push "Item" call item astore entry
            aload bar push 16 push 32768 call pick  aload bar push 16 call click
            iload round ifne frame
            aload bar call MenuBar.dispose goto gone
        frame:
            get Scene.frame call Frame.dispose
        gone:
            aload bar get Component.pData aload bare get Component.pData ior aload full get Component.pData ior
            aload entry get MenuItem.pData ior println int
            aload full push "Late" call item call MenuItem.getMark println int
            call Probe.windowCount println int
            get Scene.frame call barOf astore bar
        })"),
              "Item\n0\n0\n5\nItem\n0\n0\n0\n");
}

}  // namespace
}  // namespace test
