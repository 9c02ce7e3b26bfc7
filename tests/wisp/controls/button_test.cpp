// Buttons, static text, and the focus going round the controls.
#include <algorithm>

#include "bench.h"

namespace wisp {
namespace {

using ButtonTest = Bench;
using StaticTest = Bench;

// Drives buttons and static text by pointer and keys, then checks the pixels drawn and the notices
// sent to the owner. heard() returns those notices, each with the control's number in order of
// adding, and empties the log. Layout is judged by hasInk, which looks for a pixel unlike the
// paper from fromRow up to but not including toRow.
bool hasInk(const Picture& picture, int32_t fromRow, int32_t toRow, Color paper = kWhite) {
    auto row = [&](int32_t y) { return picture.pixels.begin() + y * picture.size.width; };
    return std::any_of(row(fromRow), row(toRow), [&](Color color) { return color != paper; });
}

TEST_F(ButtonTest, LooksPressedWhileHeldAndActsOnlyWhenReleasedInside) {
    Window button = add(kButtonClass, {80, 26}, kPushButton, "Go");
    Color atRest = pixel(button, 6, 13);
    moveTo(button, 40, 13);
    press();
    EXPECT_NE(pixel(button, 6, 13), atRest);
    // The press still captures the pointer out here, so the button hears of the move and draws
    // itself released.
    moveTo(button, 200, 13);
    EXPECT_EQ(pixel(button, 6, 13), atRest);
    release();
    EXPECT_EQ(heard(), "");

    click(button, 40, 13);
    // The click left the focus on the button, so the space and the Enter press it once more
    // apiece.
    type(" \n");
    EXPECT_EQ(heard(), "command 1, command 1, command 1");
    EXPECT_FALSE(captureWindow());
}

TEST_F(ButtonTest, LosingTheCaptureOrBeingDisabledSendsNothing) {
    Window button = add(kButtonClass, {80, 26}, kPushButton, "Go");
    Picture enabled = look(button);
    moveTo(button, 40, 13);
    press();
    setCapture(client);
    setCapture({});
    release();
    // Takes the focus away again, so that the last comparison shows the disabled look and not a
    // focus mark.
    setFocus(client);
    enableWindow(button, false);
    click(button, 40, 13);
    EXPECT_EQ(heard(), "");
    EXPECT_NE(look(button).pixels, enabled.pixels);
}

TEST_F(ButtonTest, ACheckBoxFlipsItselfAndARadioButtonLeavesThatToItsOwner) {
    Window box = add(kButtonClass, {80, 20}, kAutoCheckBox, "Box");
    Window radio = add(kButtonClass, {80, 20}, kRadioButton, "Radio");
    Color unmarked = pixel(box, 3, 6);
    click(box, 30, 10);
    EXPECT_TRUE(isChecked(box));
    EXPECT_NE(pixel(box, 3, 6), unmarked);
    type(" ");
    EXPECT_FALSE(isChecked(box));
    click(radio, 30, 10);
    EXPECT_FALSE(isChecked(radio));
    EXPECT_TRUE(setCheck(radio, true));
    EXPECT_NE(pixel(radio, 2, 10), unmarked);
    EXPECT_EQ(heard(), "clicked 1, clicked 1, clicked 2");
}

TEST_F(ButtonTest, FitsItsLabelInEachFontUntilItIsGivenASize) {
    Window button = add(kButtonClass, {}, kAutoSize, "A rather long label");
    Rect small = windowRect(button);
    EXPECT_GT(small.width(), textWidth(WindowSpace(button), "A rather long label"));
    // Fits the label again, as no size was given. sizeWindow ends that, and 24.Helv leaves 30 by
    // 20.
    setFontParam(button, "18.Helv");
    EXPECT_GT(windowRect(button).width(), small.width());
    EXPECT_GT(windowRect(button).height(), small.height());
    sizeWindow(button, 30, 20);
    setFontParam(button, "24.Helv");
    EXPECT_EQ(windowRect(button), (Rect{0, 0, 30, 20}));
}

TEST_F(ButtonTest, AnOwnerDrawsBothStatesAndMayDestroyTheButtonThatItHears) {
    Window button;
    // Set before the button exists, so that its first painting is heard. It takes the window from
    // the message, as button is assigned after add() returns.
    onMessage = [&](const Message& message) {
        // The command is sent while the button handles the release, so it must bear being
        // destroyed before that handling ends.
        if (message.code == msg::kCommand) destroyWindow(button);
        if (message.code != msg::kControl) return;
        const ButtonPaint& paint = *message.mp2.as<const ButtonPaint*>();
        fillRect(paint.space, windowRect(paint.button), paint.state & kHighlighted ? 0xFF0000 : 0x00FF00);
    };
    button = add(kButtonClass, {20, 20}, kUserButton);
    EXPECT_EQ(pixel(button, 5, 5), 0x00FF00u);
    moveTo(button, 5, 5);
    press();
    EXPECT_EQ(pixel(button, 5, 5), 0xFF0000u);
    release();
    EXPECT_FALSE(isWindow(button));
}

TEST_F(ButtonTest, TabGoesRoundTheControlsThatCanTakeInput) {
    Window first = add(kButtonClass, {40, 20});
    add(kStaticClass, {40, 20});
    showWindow(add(kButtonClass, {40, 20}), false);
    enableWindow(add(kButtonClass, {40, 20}), false);
    Window field = add(kEntryFieldClass, {40, 20});
    Window list = add(kListBoxClass, {40, 20});
    ASSERT_TRUE(focusNextControl(client));
    for (Window expected : {first, field, list, first}) {
        EXPECT_EQ(focusWindow(), expected);
        key(Key::kTab);
    }
    // The loop's fourth Tab went from first to field, so two steps back lead to first and then
    // round to list.
    key(Key::kTab, kShift);
    key(Key::kTab, kShift);
    EXPECT_EQ(focusWindow(), list);
}

TEST_F(ButtonTest, CallsOnOtherWindowsFail) {
    Window list = add(kListBoxClass, {40, 20});
    for (Window other : {Window{}, client, list}) {
        EXPECT_FALSE(setCheck(other, true));
        EXPECT_FALSE(editText(other));
        EXPECT_FALSE(appendMenuItem(other, 1, "x"));
    }
}

TEST_F(StaticTest, CentresALineAndBreaksAParagraphAtWordsAndLineFeeds) {
    int32_t line = fontMetrics(WindowSpace(client))->maxBaselineExtent;
    Picture single = look(add(kStaticClass, {200, 3 * line}, kStaticLine, "one two"));
    EXPECT_FALSE(hasInk(single, 0, line) || hasInk(single, 2 * line, 3 * line));
    EXPECT_TRUE(hasInk(single, line, 2 * line));

    // One letter too narrow for "one two", which therefore breaks at the space. The rows are
    // "one", "two", the empty line, "six" and an unused one.
    int32_t width = textWidth(WindowSpace(client), "one tw");
    Picture broken = look(add(kStaticClass, {width, 5 * line}, kStaticWordBreak, "one two\n\nsix"));
    for (int32_t row = 0; bool inked : {true, true, false, true, false}) {
        EXPECT_EQ(hasInk(broken, row * line, (row + 1) * line), inked) << "row " << row;
        ++row;
    }
}

TEST_F(StaticTest, TextIsLegibleOnTheOwnersBackgroundUnlessItHasAColour) {
    setBackgroundParam(frame, kBlack);
    Window text = add(kStaticClass, {100, 40}, kStaticLine, "HH");
    setFontParam(text, "24.Helv Bold");
    // Black was set on the frame, so the text must look to its owners for it and choose white.
    EXPECT_THAT(look(text).pixels, testing::Contains(kWhite));
    setForegroundParam(text, 0xFF0000);
    EXPECT_THAT(look(text).pixels, testing::Contains(0xFF0000u));
}

TEST_F(StaticTest, IconsSizeThemselvesAndDiffer) {
    Picture information = look(add(kStaticClass, {}, kStaticIcon, kInformationIcon));
    EXPECT_EQ(information.size, (Size{32, 32}));
    EXPECT_NE(look(add(kStaticClass, {}, kStaticIcon, kQuestionIcon)).pixels, information.pixels);
    EXPECT_NE(look(add(kStaticClass, {}, kStaticIcon, kErrorIcon)).pixels, information.pixels);
}

}  // namespace
}  // namespace wisp
