// Entry fields and multi-line edits.
#include "bench.h"

namespace wisp {
namespace {

// Compares text, cursor and selection as one string: "a|bc^" is abc with the cursor at 1 and the
// selection's other end at 3. start() loads such a string without a selection, keys act on it, and
// shown() writes the outcome in the same notation. Further tests cover the pointer, the text
// limit, read-only fields and scrolling.
class EditTest : public Bench {
  protected:
    // With '|' at the cursor, and '^' at the other end of a selection.
    static std::string shown(Window edit) {
        std::string text = *editText(edit);
        auto [anchor, cursor] = textSelection(edit);
        text.insert(cursor, "|");
        // The bar shifts an anchor behind it by one: with abc, anchor 3 and cursor 1, the mark
        // goes in at 4 of "a|bc".
        if (anchor != cursor) text.insert(anchor + (anchor > cursor), "^");
        return text;
    }

    static void start(Window edit, std::string text) {
        // The text must hold a '|': without one, find gives npos and erase throws.
        auto cursor = static_cast<int32_t>(text.find('|'));
        setEditText(edit, text.erase(cursor, 1));
        setTextSelection(edit, {cursor, cursor});
        setFocus(edit);
    }

    struct Case {
        const char* before;
        std::vector<KeyEvent> keys;
        const char* after;
    };

    static void expectCases(Window edit, std::initializer_list<Case> cases) {
        for (const Case& each : cases) {
            start(edit, each.before);
            for (KeyEvent event : each.keys) feedKey(event);
            settle();
            EXPECT_EQ(shown(edit), each.after) << "from " << each.before;
        }
    }

    // Of a position in a bordered control that is not scrolled.
    static int32_t xOf(Window edit, std::string_view before) { return 4 + textWidth(WindowSpace(edit), before); }
};

constexpr KeyEvent kLeft{Key::kLeft}, kUp{Key::kUp}, kDown{Key::kDown}, kBack{Key::kBackspace}, kX{.character = 'x'};
constexpr KeyEvent kSelectLeft{Key::kLeft, 0, kShift};

TEST_F(EditTest, KeysEditAndSelectInAField) {
    // Keys that would pass either end do nothing. Right drops a selection at its far end, 3 and
    // not 2. Control with Left goes from 8 to 5, Left to 4, and the next word step to 0.
    expectCases(add(kEntryFieldClass, {200, 16}, kMargin),
                {{"a|c", {kX, {.character = 0xE9}}, "ax\xE9|c"},
                 {"a|bc", {kBack, kBack, {Key::kDelete}}, "|c"},
                 {"ab|", {{Key::kDelete}, {Key::kRight}}, "ab|"},
                 {"abc|", {kSelectLeft, kSelectLeft}, "a|bc^"},
                 {"abc|", {kSelectLeft, kSelectLeft, kX}, "ax|"},
                 {"abc|", {kSelectLeft, kSelectLeft, {Key::kRight}}, "abc|"},
                 {"a|bc", {{Key::kEnd, 0, kShift}, kBack, {Key::kHome}}, "|a"},
                 {"one, two|", {{Key::kLeft, 0, kControl}, kLeft, {Key::kLeft, 0, kControl}}, "|one, two"},
                 {"a|b", {{Key::kOther, 1, kControl}}, "^ab|"},
                 {"a|b", {{Key::kEnter}, {Key::kOther, 2, kControl}}, "a|b"}});
    EXPECT_EQ(heard(), "entered 1") << "what is typed must not reach the owner";
}

TEST_F(EditTest, KeysMoveBetweenLines) {
    // Down keeps the column: from 3 it stops at the end of the short line, 1, then returns to 3 on
    // the last line, where a third Down does nothing.
    expectCases(add(kMultiLineEditClass, {200, 100}), {{"a|b", {{Key::kEnter}, {Key::kTab}}, "a\n\t|b"},
                                                       {"a\n|b", {kBack}, "a|b"},
                                                       {"000|0\n0\n0000", {kDown, kDown, kDown}, "0000\n0\n000|0"},
                                                       {"00\n0|0", {{Key::kUp, 0, kShift}}, "0|0\n0^0"},
                                                       {"ab\nc|d\nef", {{Key::kHome}, kUp, {Key::kEnd}}, "ab|\ncd\nef"},
                                                       {"|a\nb", {{Key::kEnd, 0, kControl}}, "a\nb|"},
                                                       {"|a\nb\nc", {{Key::kPageDown}}, "a\nb\n|c"}});
}

TEST_F(EditTest, ThePointerPlacesTheCaretAndSelects) {
    Window field = add(kEntryFieldClass, {200, 16}, kMargin, "one two three");
    click(field, xOf(field, "on"), 10);
    EXPECT_EQ(shown(field), "on|e two three");
    EXPECT_NE(pixel(field, xOf(field, "on"), 4), kWhite);
    drag(field, {xOf(field, "one two"), 10}, {-20, 10});
    EXPECT_EQ(shown(field), "|one two^ three");
    // Between two words, where a colour other than white comes from the selection and not from a
    // letter.
    EXPECT_NE(pixel(field, xOf(field, "one") + 1, 10), kWhite);
    click(field, xOf(field, "one two th"), 10, 2);
    EXPECT_EQ(shown(field), "one two ^three|");
    EXPECT_EQ(pointerShape(), PointerShape::kText);
}

TEST_F(EditTest, TheLimitCutsAndReadOnlyRefusesOnlyTheUser) {
    // The limit cuts abcdef to abcd. The x finds no room; deleting a makes room for y, and z is
    // refused again.
    EntryFieldData data{.textLimit = 4};
    Window field = add(kEntryFieldClass, {200, 16}, 0, "abcdef", &data);
    setFocus(field);
    type("x");
    key(Key::kDelete);
    type("yz");
    EXPECT_EQ(shown(field), "y|bcd");
    setReadOnly(field, true);
    key(Key::kBackspace);
    key(Key::kRight, kShift);
    type("q");
    EXPECT_EQ(shown(field), "y^b|cd");
    // The anchor is cut to the text's end, 4, so cd is replaced. The limit leaves room for 12, and
    // read-only doesn't bind the program.
    setTextSelection(field, {INT32_MAX, 2});
    replaceTextSelection(field, "12345");
    EXPECT_EQ(shown(field), "yb12|");
}

TEST_F(EditTest, AFieldWidensItselfForItsBorderAndScrollsToItsCaret) {
    Window field = add(kEntryFieldClass, {}, kMargin);
    // The border adds 4 on each side, so 100 by 16 at (50, 60) becomes 108 by 24 at (46, 56).
    EXPECT_EQ(windowRect(field), (Rect{0, 0, 8, 8}));
    setPosition(field, {kMove | kSize, 50, 60, 100, 16});
    EXPECT_EQ(mapPoint(field, client, {}), (Point{46, 56}));
    EXPECT_EQ(windowRect(field), (Rect{0, 0, 108, 24}));
    setFocus(field);
    type(std::string(100, 'm'));
    click(field, 50, 10);
    EXPECT_GT(textSelection(field).cursor, 90);
}

TEST_F(EditTest, ALongTextIsKeptWholeAndScrolls) {
    Window edit = add(kMultiLineEditClass, {200, 100});
    std::string text;
    for (int line = 0; line < 20'000; ++line) text += "line\n";
    setEditText(edit, text + std::string(70'000, 'w'));
    EXPECT_EQ(editTextLength(edit), 170'000);
    moveTo(edit, 50, 50);
    feedWheel(-2);
    click(edit, 3, 5);
    // Two notches scroll six lines of 5 characters, line feed included.
    EXPECT_EQ(textSelection(edit).cursor, 6 * 5);
    // Both bars go to their ends, which brings the end of the last line into view for the click.
    drag(edit, {193, 22}, {193, 300});
    drag(edit, {22, 93}, {400, 93});
    click(edit, 185, 85);
    EXPECT_EQ(textSelection(edit).cursor, 170'000);
}

}  // namespace
}  // namespace wisp
