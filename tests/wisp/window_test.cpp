// The window tree: lifetime, geometry, frames, clipping, painting and scrolling.
#include <functional>
#include <ranges>

#include "probe.h"

namespace wisp {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using Windows = ProbeTest;

// Builds small trees of probes inside the fixture's client and checks the messages they hear, the
// geometry they report and the pixels they leave. Changes take effect through calls such as
// setPosition or destroyWindow; heard then dispatches what they caused and lists it, which also
// empties the log for the next step. A call to settle before a step drops the noise of setting up.
// Positions are relative to the parent's bottom-left corner, and the client's own corner is at
// 100,100 on the desktop.
TEST_F(Windows, AreDestroyedOwnedFramesFirstThenFromTheTopDown) {
    const Window outer = makeProbe("outer", client, {0, 0, 50, 50});
    const Window inner = makeProbe("inner", outer, {0, 0, 10, 10});
    const Frame dialog = makeFrame("dialog", {400, 400}, frame);
    // Still waiting when its window goes, so it must not be delivered: the list below has no such
    // line.
    postMessage(inner, msg::kFirstUserMessage);

    EXPECT_TRUE(destroyWindow(frame));
    EXPECT_THAT(heard({msg::kDestroy, msg::kFirstUserMessage}),
                ElementsAre("dialog kDestroy", "client kDestroy", "outer kDestroy", "inner kDestroy"));
    // The empty window must be refused in the same way as those that have gone.
    for (Window gone : {frame, inner, dialog.frame, Window{}}) {
        EXPECT_FALSE(isWindow(gone) || showWindow(gone, true) || destroyWindow(gone) || getSpace(gone) ||
                     queryPosition(gone));
    }
}

TEST_F(Windows, MayBeDestroyedAgainAndTouchedWhileTheyGo) {
    const Window outer = makeProbe("outer", client, {0, 0, 50, 50});
    const Window first = makeProbe("first", outer, {0, 0, 10, 10});
    const Window second = makeProbe("second", outer, {0, 0, 10, 10});
    settle();
    intercept = [&](const Message& message) {
        if (message.code == msg::kDestroy && message.window == first) {
            // Windows on their way out still accept these calls, but no kPositionChanged and no
            // second kDestroy may follow.
            EXPECT_TRUE(destroyWindow(second) && destroyWindow(first) && sizeWindow(outer, 5, 5));
            // A window that is being destroyed takes no new children.
            EXPECT_FALSE(makeProbe("late", outer, {}));
            destroyWindow(frame);
        }
        return std::nullopt;
    };
    destroyWindow(outer);
    // The intercept runs before the line is written, so the client's line precedes that of the
    // window whose handler destroyed the frame. The last line's name is left open.
    EXPECT_THAT(heard({msg::kDestroy, msg::kPositionChanged}),
                ElementsAre("outer kDestroy", "second kDestroy", "client kDestroy", testing::EndsWith("kDestroy")));
}

TEST_F(Windows, AreNotMadeWhenTheyCannotBe) {
    EXPECT_FALSE(createWindow({.windowClass = "unknown", .parent = client}));
    EXPECT_FALSE(createWindow({.windowClass = "probe"}));
    EXPECT_FALSE(createFrame({.clientClass = "unknown"}).frame);
    // A true answer to kCreate refuses the window. All other messages are answered with 0 and go
    // no further.
    intercept = [](const Message& message) { return message.code == msg::kCreate; };
    EXPECT_FALSE(makeProbe("refusing", client, {}));
    EXPECT_THAT(childrenOf(client), IsEmpty());
    // The frame whose client class was unknown must not be left behind.
    EXPECT_THAT(childrenOf(kDesktop), ElementsAre(frame));
}

TEST_F(Windows, SubclassesSeeMessagesFirst) {
    static WindowProc replaced;
    // The procedure captures nothing, so the one it replaced is kept in a static. The probe
    // answers a key with 1, which makes 41.
    replaced = subclassWindow(client, [](const Message& message) { return replaced(message) + 40; });
    EXPECT_EQ(sendMessage(client, msg::kKey), 41);
}

TEST_F(Windows, HearEachMoveAndSizeAsAskedAndMayAdjustIt) {
    const Window window = makeProbe("w", client, {10, 20, 40, 60});
    EXPECT_THAT(heard({msg::kCreate, msg::kPositionChanged}), ElementsAre("w kCreate"));
    // A negative height becomes 0.
    sizeWindow(window, 5, -3);
    // The window is already at this place, but the move is still reported, without kSize.
    moveWindow(window, 10, 20);
    intercept = [](const Message& message) {
        // Changes the position before it is applied: the width of 3 asked for below becomes 5.
        if (message.code == msg::kAdjustPosition) message.mp1.as<Position*>()->width += 2;
        return std::nullopt;
    };
    setPosition(window, {kMove | kSize | kHide, -1, 2, 3, 4});
    EXPECT_THAT(heard({msg::kPositionChanged, msg::kSize, msg::kShow}),
                ElementsAre("w kPositionChanged sized 10,20 5,0", "w kSize", "w kPositionChanged moved 10,20 5,0",
                            "w kShow off", "w kPositionChanged moved sized -1,2 5,4", "w kSize"));
}

TEST_F(Windows, CostTheSameHoweverManySiblingsTheyHave) {
    // The manager's work for what `act` does in a parent whose first child is `lowest`, with these many siblings
    // above it, all on one spot away from it.
    using Act = std::function<void(Window parent, Window lowest)>;
    const auto costBeside = [&](int siblings, const Act& act) {
        const Window parent = makeProbe("parent", client, {0, 0, 100, 100});
        const Window lowest = makeProbe("lowest", parent, {70, 70, 90, 80});
        for (int i = 0; i < siblings; ++i) makeProbe("sibling", parent, {0, 0, 40, 30});
        // Painting the new windows is set-up work and must be done before the count starts.
        settle();
        const uint64_t before = layoutWork();
        act(parent, lowest);
        // Included in the cost, since part of the work may wait until messages are dispatched.
        settle();
        const uint64_t cost = layoutWork() - before;
        // Gives the next measurement the same client to start from.
        destroyWindow(parent);
        return cost;
    };
    const Act acts[] = {
        [](Window parent, Window) {
            std::vector<Window> made;
            for (int i = 0; i < 8; ++i) made.push_back(makeProbe("new", parent, {i, i, i + 20, i + 10}));
            settle();
            // The newest goes first.
            for (Window each : made | std::views::reverse) destroyWindow(each);
        },
        [](Window parent, Window lowest) {
            EXPECT_EQ(windowFromPoint(parent, {75, 75}), lowest);
            moveWindow(lowest, 71, 70);
            showWindow(lowest, false);
            showWindow(lowest, true);
            // Lifts the window from beneath all its siblings to the top, the step that most
            // invites a walk over them.
            setPosition(lowest, {kRaise});
            destroyWindow(lowest);
        },
        [](Window parent, Window) {
            // It covers 60,40 to 80,50, clear of the siblings, which end at 40,30.
            const Window beneath =
                createWindow({"probe", parent, parent, "beneath", 0, true, {60, 40}, {20, 10}, ZOrder::kBottom});
            settle();
            destroyWindow(beneath);
        },
    };
    for (const Act& act : acts) {
        const uint64_t few = costBeside(2, act);
        // Exact equality: even one step per sibling would add 1998.
        EXPECT_EQ(costBeside(2000, act), few);
        // A counter that stood still would pass the comparison above.
        EXPECT_GT(few, 0u);
    }
}

TEST_F(Windows, KeepTheirDistanceFromTheTopOfAResizedParent) {
    const Window parent = makeProbe("parent", client, {10, 10, 60, 60});
    const Window child = makeProbe("child", parent, {5, 40, 15, 50});
    sizeWindow(parent, 50, 80);
    // The parent grows from 50 to 80 and the child's top stays 0 below the parent's, so its y goes
    // from 40 to 70.
    EXPECT_EQ(queryPosition(child)->y, 70);
    // Across, 100 + 10 + 5 + 1 = 116; up, 100 + 10 + 70 + 2 = 182.
    EXPECT_EQ(mapPoint(child, kDesktop, {1, 2}), (Point{116, 182}));
    // This is the child's lowest row; one pixel further down belongs to the parent.
    EXPECT_EQ(windowFromPoint(client, {15, 80}), child);
    EXPECT_EQ(windowFromPoint(client, {15, 79}), parent);
    // The client is 200 wide, so its last column is 199.
    EXPECT_EQ(windowFromPoint(client, {200, 0}), Window{});
    // The child's top right pixel, 9,9 in its own coordinates.
    EXPECT_EQ(windowFromPoint(kDesktop, {124, 189}), child);
    // A point off the screen still yields the desktop, where a miss in the client yields no
    // window.
    EXPECT_EQ(windowFromPoint(kDesktop, {-5, 5}), kDesktop);
}

TEST_F(Windows, SurviveTheLargestGeometry) {
    const Window huge = makeProbe("huge", client, {0, 0, INT32_MAX, INT32_MAX}, kRed);
    const Window far = makeProbe("far", huge, {0, 0, 10, 10});
    // Sums of such positions and distances do not fit in an int32_t. The calls must succeed and
    // the visible part stay painted.
    for (int32_t extreme : {INT32_MAX, INT32_MIN}) {
        EXPECT_TRUE(moveWindow(far, extreme, extreme) &&
                    scrollWindow(huge, extreme, extreme, {.children = Children::kInclude}));
    }
    settle();
    EXPECT_EQ(pixel(client, {199, 99}), kRed);
}

TEST_F(Windows, AFrameLaysOutItsMenuBarAndClient) {
    intercept = [](const Message& message) {
        return message.code == msg::kMeasureMenuBar ? std::optional(15) : std::nullopt;
    };
    const Window bar = makeProbe("bar", frame, {});
    ASSERT_TRUE(setMenuBar(frame, bar));
    // The bar asks for 15 and gets it from the client's 100, leaving 85.
    EXPECT_EQ(windowRect(client), (Rect{0, 0, 200, 85}));
    EXPECT_EQ(mapPoint(bar, client, {}), (Point{0, 85}));

    // The conversion allows for the bar: the client alone becomes 300 by 200.
    feedPlacement(frame, frameRectFromClient(frame, {30, 40, 330, 240}).value());
    settle();
    EXPECT_EQ(mapPoint(client, kDesktop, {}), (Point{30, 40}));
    EXPECT_EQ(windowRect(bar), (Rect{0, 0, 300, 15}));
    destroyWindow(bar);
    // The frame keeps its size, so the client takes over the bar's 15.
    EXPECT_EQ(windowRect(client), (Rect{0, 0, 300, 215}));

    feedMinimize(frame, true);
    feedClose(frame);
    // The close reaches the client while minimized, and does not restore the frame.
    EXPECT_THAT(heard({msg::kClose}), ElementsAre("client kClose"));
    EXPECT_TRUE(queryPosition(frame)->flags & kMinimized);
}

TEST_F(Windows, TheProgramsPlacementOutdatesTheUsers) {
    feedPlacement(frame, {0, 0, 50, 50});
    // The user's placement is still waiting when this call is made, and must not undo it when it
    // is dispatched.
    sizeWindow(frame, 400, 300);
    settle();
    EXPECT_EQ(windowRect(frame), (Rect{0, 0, 400, 300}));
}

TEST_F(Windows, AreClippedByParentSiblingsAndChildren) {
    const Window low = makeProbe("low", client, {0, 0, 4, 3}, kRed);
    // Reaches beyond its parent on purpose: of 3 by 3 pixels only the one at 0,0 is inside.
    makeProbe("child", low, {-2, -2, 1, 1}, kBlue);
    const Window high = makeProbe("high", client, {3, 1, 6, 4}, kGreen);
    settle();
    // The fill must spare the child's pixel and column 3 of the upper two rows, where the other
    // window lies on top.
    fillRect(WindowSpace(low), {-9, -9, 9, 9}, kBlack);
    EXPECT_THAT(sketch(client, {0, 0, 7, 4}), ElementsAre("...ggg.", "###ggg.", "###ggg.", "b###..."));

    setPosition(low, {kRaise});
    // Only the strip that was covered before is painted, which is why it alone is red below.
    EXPECT_THAT(heard({msg::kPaint}), ElementsAre("low kPaint 3,1,4,3"));
    showWindow(high, false);
    // Drawing in a hidden window must leave no trace.
    fillRect(WindowSpace(high), {0, 0, 9, 9}, kBlack);
    EXPECT_THAT(heard({msg::kPaint}), ElementsAre("client kPaint 3,1,6,4"));
    EXPECT_THAT(sketch(client, {0, 0, 7, 4}), ElementsAre(".......", "###r...", "###r...", "b###..."));
}

TEST_F(Windows, PaintOnlyWhatIsInvalidAndOnlyOnce) {
    const Window child = makeProbe("child", client, {50, 50, 60, 60});
    settle();
    // Black is not the probe's colour, so every pixel that gets repainted shows.
    fillRect(WindowSpace(client), windowRect(client), kBlack);
    invalidate(client, Rect{0, 0, 1, 1});
    invalidate(client, Rect{2, 1, 3, 2});
    // The child covers exactly this area and is not included, so it adds nothing to the paint.
    invalidate(client, Rect{50, 50, 60, 60});
    // One message reports the bounds of both rectangles, but only their own two pixels turn white.
    EXPECT_THAT(heard({msg::kPaint}), ElementsAre("client kPaint 0,0,3,2"));
    EXPECT_THAT(sketch(client, {0, 0, 3, 2}), ElementsAre("##.", ".##"));

    invalidate(client, Rect{45, 45, 55, 55}, Children::kInclude);
    // The child's share is 50,50 to 55,55, or 0,0 to 5,5 in its own coordinates.
    EXPECT_THAT(heard({msg::kPaint}), ElementsAre("client kPaint 45,45,55,55", "child kPaint 0,0,5,5"));

    int ignored = 0;
    // Any answer, here the count, ends the handling without painting. The area must not be offered
    // again.
    intercept = [&](const Message& message) { return ignored += message.code == msg::kPaint; };
    invalidate(child);
    settle();
    EXPECT_EQ(ignored, 1);
}

TEST_F(Windows, MovingAFrameRepaintsNothingAndShowingItAgainEverything) {
    moveWindow(frame, 5, 5);
    // A frame takes its pixels along when it moves.
    EXPECT_THAT(heard({msg::kPaint}), IsEmpty());
    showWindow(frame, false);
    invalidate(client);
    EXPECT_THAT(heard({msg::kPaint}), IsEmpty());
    showWindow(frame, true);
    EXPECT_THAT(heard({msg::kPaint}), ElementsAre("client kPaint 0,0,200,100"));
}

TEST_F(Windows, ScrollTheirPixelsAndChildren) {
    const Window view = makeProbe("view", client, {0, 0, 4, 5});
    makeProbe("child", view, {3, 1, 4, 2}, kGreen);
    settle();
    fillRect(WindowSpace(view), {0, 0, 2, 2}, kBlack);
    // The black square rises from rows 0 and 1 to rows 2 and 3, and the child from 3,1 to 3,3. The
    // two lowest rows are left empty and repainted.
    scrollWindow(view, 0, 2, {.children = Children::kInclude});
    EXPECT_THAT(heard({msg::kPaint, msg::kPositionChanged}),
                ElementsAre("child kPositionChanged moved 3,3 1,1", "view kPaint 0,0,4,2", "child kPaint 0,0,1,1"));
    EXPECT_THAT(sketch(view, {0, 0, 4, 5}), ElementsAre("....", "##.g", "##..", "....", "...."));
}

TEST_F(Windows, ScrollingReportsWhatItCouldNotCopy) {
    makeProbe("cover", client, {0, 0, 2, 2}, kGreen);
    settle();
    fillRect(WindowSpace(client), {0, 0, 10, 10}, kBlack);
    // Waiting to be painted, so these pixels are not worth copying to their new place.
    invalidate(client, Rect{8, 8, 10, 10});
    const Region update = createRegion();
    scrollWindow(client, 20, 0, {.area = Rect{0, 0, 10, 10}, .clip = Rect{5, 0, 29, 10}, .update = update});
    // The waiting area and its copy at 28,8, cut off by the clip at 29; then the ground left
    // behind from x = 5; then 20,0 to 22,2, whose source lay under the cover.
    EXPECT_THAT(regionRects(update).value(), ElementsAre(Rect{5, 8, 10, 10}, Rect{28, 8, 29, 10}, Rect{5, 2, 10, 8},
                                                         Rect{5, 0, 10, 2}, Rect{20, 0, 22, 2}));
    // Passing an update region leaves the painting of those areas to the caller. Only the
    // invalidation made before is still painted.
    EXPECT_THAT(heard({msg::kPaint}), ElementsAre("client kPaint 8,8,10,10"));
    // In the lower row the copy starts at 22, because the cover hid the first two pixels.
    EXPECT_THAT(sketch(client, {19, 1, 31, 3}), ElementsAre(".#########..", "...#######.."));
    EXPECT_TRUE(destroyRegion(update));
}

TEST_F(Windows, InheritPresentationParametersFromTheirOwners) {
    const Frame dialog = makeFrame("dialog", {400, 400}, frame);
    const int32_t smallWidth = textWidth(WindowSpace(dialog.client), "text");
    // The dialog's client inherits this by way of the dialog, which the frame owns.
    setBackgroundParam(frame, kBlue);
    setFontParam(frame, "24.Helv");
    EXPECT_EQ(backgroundParam(dialog.client), kBlue);
    EXPECT_EQ(backgroundParam(dialog.client, Inherit::kNo), std::nullopt);
    EXPECT_GT(textWidth(WindowSpace(dialog.client), "text"), smallWidth);
    // Refused, as the frame would end up owning itself.
    EXPECT_FALSE(setOwner(frame, dialog.client));

    settle();
    // A font without a size is refused and causes no messages, so the one change heard is that of
    // the colour.
    EXPECT_FALSE(setFontParam(client, "Helv"));
    setForegroundParam(client, kRed);
    EXPECT_THAT(heard({msg::kPresentationChanged, msg::kPaint}),
                UnorderedElementsAre("client kPresentationChanged", "client kPaint 0,0,200,100"));
}

}  // namespace
}  // namespace wisp
