// The scroll bar. Those here are 232 pixels long, which leaves 200 between the arrows.
#include <algorithm>

#include "bench.h"

namespace wisp {
namespace {

using testing::AllOf;
using testing::EndsWith;
using testing::StartsWith;

// Tests how clicks and drags on a scroll bar become notices. The thumb takes the visible share: 20
// / (80 + 20) of 200 is 40 pixels, and the other 160 give 2 pixels to each of the 80 steps. Arrows
// and track leave the position to the owner, while a finished drag sets it.
class ScrollBarTest : public Bench {
  protected:
    Window addBar(uint32_t style, ScrollValues values) {
        Window bar = add(kScrollBarClass, style == kVertical ? Size{16, 232} : Size{232, 16}, style);
        setScrollValues(bar, values);
        return bar;
    }
};

TEST_F(ScrollBarTest, ReportsLinesAndPagesAndLeavesThePositionToItsOwner) {
    for (uint32_t style : {kHorizontal, kVertical}) {
        Window bar = addBar(style, {.position = 40, .last = 80, .visible = 20});
        // The arrows take 16 pixels at either end. At position 40 the thumb covers 96 to 136, so
        // 50 lies before it and 180 behind it.
        for (auto [along, command] : {std::pair{5, "lineUp"}, {50, "pageUp"}, {180, "pageDown"}, {226, "lineDown"}}) {
            style == kVertical ? click(bar, 8, along) : click(bar, along, 8);
            EXPECT_THAT(heard(), AllOf(StartsWith(command), EndsWith(", end")));
        }
        EXPECT_EQ(scrollValues(bar)->position, 40);
    }
    EXPECT_EQ(focusWindow(), client);
}

TEST_F(ScrollBarTest, TheThumbFollowsADragWhateverIsSetMeanwhile) {
    Window bar = addBar(kHorizontal, {.position = -30, .first = -30, .last = 50, .visible = 20});
    Color track = pixel(bar, 116, 8);
    moveTo(bar, 36, 8);
    press();
    // 80 pixels at 2 a step are 40 steps, from -30 to 10. Being off the bar, at 100, doesn't end
    // the drag.
    moveTo(bar, 116, 100);
    setScrollValues(bar, {.position = -30, .first = -30, .last = 50, .visible = 20});
    EXPECT_NE(pixel(bar, 116, 8), track);
    moveTo(bar, 1000, 8);
    release();
    EXPECT_EQ(heard(), "drag 10, drag 50, drop 50, end");
    EXPECT_EQ(scrollValues(bar)->position, 50);
}

TEST_F(ScrollBarTest, AHeldArrowRepeats) {
    Window bar = addBar(kHorizontal, {.last = 80, .visible = 20});
    moveTo(bar, 226, 8);
    press();
    runUntil([] { return std::ranges::count(log, "lineDown") >= 3; });
    release();
    EXPECT_EQ(log.back(), "end");
}

TEST_F(ScrollBarTest, AnyValuesAndSizesAreSafe) {
    Window bar = addBar(kHorizontal, {});
    // No range at all, a range that ends before it begins, and one whose length does not fit an
    // int32_t.
    const ScrollValues extremes[] = {{0, 0, 0, 0}, {5, 10, -10, -3}, {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX}};
    for (const ScrollValues& values : extremes) {
        for (int32_t length : {1, 33, 232}) {
            sizeWindow(bar, length, 16);
            setScrollValues(bar, values);
            drag(bar, {length * 4 / 5, 8}, {-50, 8});
        }
    }
    // The last thumb fills the right third of the track, so the press at 185 catches it and the
    // drag takes it to the lowest value.
    EXPECT_EQ(scrollValues(bar)->position, INT32_MIN);
}

}  // namespace
}  // namespace wisp
