// Showing and editing a text, and the calls that serve both kinds of edit control.
#include "controls/edit.h"

namespace wisp {
namespace {

// Keeps a scrolled view in step with a text buffer, and turns pointer and key input into cursor
// moves and edits. A change goes to buffer_ first; then revealCursor scrolls until the caret is in
// view and repaints. Sideways the scroll position counts pixels, downwards it counts lines. The
// widest line is forgotten when the text or the layout changes, and measured again at the next
// paint or press. The free functions at the end reach the control behind a window, through visit
// to read and through change to write.
constexpr int32_t kCaretWidth = 1;
constexpr int32_t kSpacesPerTab = 8;
constexpr uint8_t kControlA = 1;
constexpr uint8_t kDelete = 0x7F;

}  // namespace

void Edit::setText(std::string_view text) {
    buffer_.setText(text);
    textChanged();
}

void Edit::select(TextSelection selection) {
    buffer_.select(selection.anchor, selection.cursor);
    revealCursor();
}

// This also changes a read-only control, since programs call it directly. The rule for the user's
// typing is kept in type.
void Edit::replaceSelection(std::string_view text) {
    buffer_.replaceSelection(text);
    textChanged();
}

void Edit::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    repaint();
}

void Edit::setFont(const FontAttributes& attributes) {
    ownFont_ = attributes;
    // The font is measured before the layout, because placeText derives the line step and the
    // number of visible lines from its height.
    measureFont();
    layout();
    repaint();
}

std::optional<FontAttributes> Edit::realisedFont() const {
    std::optional<FontAttributes> attributes = ownFont_;
    // The height in the answer is the measured one, which may differ from the height asked for. A
    // control without a font of its own answers nothing.
    if (attributes) attributes->maxBaselineExtent = font().height;
    return attributes;
}

void Edit::selectFont(Space space) const {
    if (ownFont_) wisp::setFont(space, *ownFont_);
}

void Edit::type(std::string_view text) {
    if (!readOnly_) replaceSelection(text);
}

void Edit::moveCursor(int32_t position, bool extend) {
    buffer_.moveCursor(position, extend);
    revealCursor();
}

void Edit::textChanged() {
    widest_.reset();
    revealCursor();
}

// ---- Geometry

void Edit::placeText(Box box) {
    textBox_ = box;
    widest_.reset();
    across_.lineStep = font().height;
    across_.values.visible = box.width;
    // A box lower than one line still counts as showing one: 10 pixels with a font 16 high give 0,
    // raised to 1.
    down_.values.visible = std::max(box.height / font().height, 1);
}

void Edit::updateExtents() {
    // This walks through every character of the text, so the result is kept until textChanged or
    // placeText drops it.
    if (!widest_) {
        widest_ = 0;
        for (int32_t line = 0; line < buffer_.lineCount(); ++line) {
            widest_ = std::max(*widest_, offsetOf(buffer_.lineEnd(line)));
        }
    }
    // The extra width leaves room for the caret behind the last character of the widest line.
    across_.setExtent(*widest_ + kCaretWidth, across_.values.visible);
    down_.setExtent(buffer_.lineCount(), down_.values.visible);
}

void Edit::revealCursor() {
    int32_t line = buffer_.lineOf(buffer_.cursor());
    int32_t offset = offsetOf(buffer_.cursor());
    down_.reveal(line, line + 1);
    across_.reveal(offset, offset + kCaretWidth);
    repaint();
}

int32_t Edit::advance(int32_t offset, char c) const {
    // A font whose space has no width would make this 0, and the remainder below would divide by
    // it.
    int32_t tab = std::max(kSpacesPerTab * font().advance(' '), 1);
    // A tab leads to the next stop, never to the same place: with stops every 64 pixels, offset 70
    // gives 70 - 6 + 64 = 128, and offset 64 gives 128 too. The cap keeps the offsets of very long
    // lines from growing without end.
    return std::min(c == '\t' ? offset - offset % tab + tab : offset + font().advance(c), kMaxExtent);
}

int32_t Edit::offsetOf(int32_t position) const {
    int32_t offset = 0;
    // The sum has to begin at the start of the line, because the width of a tab depends on where
    // it stands.
    for (int32_t at = buffer_.lineStart(buffer_.lineOf(position)); at < position; ++at) {
        offset = advance(offset, buffer_.text()[at]);
    }
    return offset;
}

int32_t Edit::positionIn(int32_t line, int32_t offset) const {
    int32_t position = buffer_.lineStart(line);
    for (int32_t left = 0; position < buffer_.lineEnd(line); ++position) {
        int32_t right = advance(left, buffer_.text()[position]);
        // The middle of a character decides the side. One that reaches from 10 to 17 is split at
        // 14: offset 13 falls before it, 14 after it. An offset beyond the text gives the end of
        // the line.
        if (offset < (left + right + 1) / 2) break;
        left = right;
    }
    return position;
}

int32_t Edit::positionAt(Spot spot) const {
    // Division rounds towards zero, so a spot 5 pixels above the box would count as row 0. The
    // fixed -1 lets a drag above the box reach the line before the first visible one.
    int32_t row = spot.y < textBox_.y ? -1 : (spot.y - textBox_.y) / font().height;
    int32_t line = std::clamp(down_.values.position + row, 0, buffer_.lineCount() - 1);
    return positionIn(line, spot.x - textBox_.x + across_.values.position);
}

Box Edit::lineBox(int32_t line) const {
    int32_t row = line - down_.values.position;
    return {textBox_.x - across_.values.position, textBox_.y + row * font().height, kMaxExtent, font().height};
}

// ---- Painting

Color Edit::fieldColor() const {
    Color usual = readOnly_ || !isEnabled(window()) ? theme::kReadOnlyField : theme::kField;
    // A background colour set on this window itself wins over both usual colours; one set on a
    // parent is not taken over.
    return backgroundParam(window(), Inherit::kNo).value_or(usual);
}

void Edit::paintText(const Canvas& canvas) {
    // The extents are brought up to date before the scroll positions are read for drawing.
    updateExtents();
    canvas.clip(textBox_);
    for (int32_t line = down_.values.position; line < buffer_.lineCount(); ++line) {
        if (lineBox(line).y >= textBox_.bottom()) break;
        paintLine(canvas, line);
    }
    canvas.unclip();
}

void Edit::paintLine(const Canvas& canvas, int32_t line) const {
    Box row = lineBox(line);
    auto stretch = [&](int32_t from, int32_t to) { return Box{row.x + from, row.y, to - from, row.height}; };
    int32_t start = buffer_.lineStart(line);
    int32_t end = buffer_.lineEnd(line);
    bool focused = state().focused;

    // A selection that ends exactly where this line starts leaves it unmarked. One that starts at
    // the line's end and runs on does mark it.
    if (buffer_.hasSelection() && buffer_.selectionStart() <= end && buffer_.selectionEnd() > start) {
        int32_t from = offsetOf(std::max(buffer_.selectionStart(), start));
        // A selection that goes past the end of the line is drawn one space wider, so the line
        // break shows, and so does an empty line.
        int32_t to =
            buffer_.selectionEnd() > end ? offsetOf(end) + font().advance(' ') : offsetOf(buffer_.selectionEnd());
        canvas.fill(stretch(from, to), focused ? theme::kSelection : theme::kFaintEdge);
    }

    // Only the characters in view are drawn, a run between tabs at a time.
    Color color = textColorOn(fieldColor());
    // positionIn rounds to the nearer edge of a character, so one more is taken on each side to
    // keep those half in view.
    int32_t first = std::max(positionIn(line, across_.values.position) - 1, start);
    int32_t last = std::min(positionIn(line, across_.values.position + textBox_.width) + 1, end);
    // The text is cut at its end only, so indices into it remain positions in the buffer.
    std::string_view text = std::string_view(buffer_.text()).substr(0, last);
    while (first < last) {
        std::string_view run = text.substr(first, text.find('\t', first) - first);
        canvas.text(stretch(offsetOf(first), kMaxExtent), run, color);
        // The tab is skipped, not drawn; offsetOf puts the next run behind it. In "ab\tc" the
        // first run is "ab", and first goes from 0 to 3. Without a further tab the run takes all
        // the rest, and the loop ends.
        first += static_cast<int32_t>(run.size()) + 1;
    }

    if (focused && buffer_.lineOf(buffer_.cursor()) == line) {
        int32_t caret = offsetOf(buffer_.cursor());
        canvas.fill(stretch(caret, caret + kCaretWidth), color);
    }
}

// ---- Input

PointerShape Edit::pointerShapeAt(Spot spot) const {
    bool onBar = across_.box.contains(spot) || down_.box.contains(spot) || across_.isHeld() || down_.isHeld();
    // A drag that selects text keeps the text pointer even while it crosses a scroll bar.
    return onBar && !selecting_ ? PointerShape::kArrow : PointerShape::kText;
}

void Edit::press(Spot spot, PointerEvent event) {
    updateExtents();
    repaint();
    if (across_.box.contains(spot) || down_.box.contains(spot)) {
        across_.press(spot);
        down_.press(spot);
    } else if (event.clicks == 2) {
        // selecting_ stays false here, so moving on after a double click does not alter the
        // selected word.
        buffer_.selectWordAt(positionAt(spot));
    } else {
        selecting_ = true;
        moveCursor(positionAt(spot), event.modifiers.shift);
    }
}

void Edit::move(Spot spot) {
    if (across_.move(spot) || down_.move(spot)) repaint();
    if (selecting_) moveCursor(positionAt(spot), true);
}

void Edit::hold(Spot spot) {
    if (across_.hold(spot) || down_.hold(spot)) repaint();
    // With the pointer resting outside the control there are no moves, so each call here extends
    // the selection and scrolls further.
    if (selecting_ && !bounds().contains(spot)) moveCursor(positionAt(spot), true);
}

// An ordinary release ends here as well; the selection made so far is kept.
void Edit::cancel() {
    selecting_ = false;
    across_.release();
    down_.release();
    repaint();
}

std::optional<int32_t> Edit::positionForKey(KeyEvent event) const {
    int32_t cursor = buffer_.cursor();
    bool far = event.modifiers.control;
    // Without Shift, an arrow key goes to the edge of the selection, not one character on: with 3
    // to 7 selected and the cursor at 7, Left gives 3, not 6. Control goes by words instead.
    bool collapses = buffer_.hasSelection() && !event.modifiers.shift;
    switch (event.key) {
        case Key::kLeft: return far ? buffer_.previousWord(cursor) : collapses ? buffer_.selectionStart() : cursor - 1;
        case Key::kRight: return far ? buffer_.nextWord(cursor) : collapses ? buffer_.selectionEnd() : cursor + 1;
        case Key::kHome: return far ? 0 : buffer_.lineStart(buffer_.lineOf(cursor));
        case Key::kEnd: return far ? buffer_.size() : buffer_.lineEnd(buffer_.lineOf(cursor));
        default: return {};
    }
}

bool Edit::key(KeyEvent event) {
    if (isTyping(event)) {
        type(std::string(1, static_cast<char>(event.character)));
    } else if (std::optional<int32_t> position = positionForKey(event)) {
        moveCursor(*position, event.modifiers.shift);
    } else if (event.key == Key::kBackspace || event.key == Key::kDelete) {
        // In a read-only control the key changes nothing but still counts as handled.
        if (!readOnly_) buffer_.erase(event.key == Key::kBackspace ? -1 : 1);
        textChanged();
    } else if (event.character == kControlA) {
        // The cursor ends up behind the last character, so the view scrolls to the end of the
        // text.
        select({0, buffer_.size()});
    } else {
        return false;
    }
    return true;
}

// ---- The public calls

bool isTyping(KeyEvent key) {
    return key.character >= ' ' && key.character != kDelete && !key.modifiers.alt && !key.modifiers.control;
}

bool setEditText(Window edit, std::string_view text) {
    return change<Edit>(edit, [&](Edit& control) { control.setText(text); });
}

std::optional<std::string> editText(Window edit) {
    // The empty optional is the fallback, which a caller can tell from a control whose text is
    // empty.
    return visit<Edit>(edit, std::optional<std::string>(), [](Edit& control) { return control.buffer().text(); });
}

int32_t editTextLength(Window edit) {
    return visit<Edit>(edit, 0, [](Edit& control) { return control.buffer().size(); });
}

bool setTextSelection(Window edit, TextSelection selection) {
    return change<Edit>(edit, [&](Edit& control) { control.select(selection); });
}

bool replaceTextSelection(Window edit, std::string_view text) {
    return change<Edit>(edit, [&](Edit& control) { control.replaceSelection(text); });
}

TextSelection textSelection(Window edit) {
    return visit<Edit>(edit, TextSelection{}, [](Edit& control) {
        // Anchor and cursor are given unsorted, so a selection made backwards keeps its direction
        // when it is set again.
        return TextSelection{control.buffer().anchor(), control.buffer().cursor()};
    });
}

bool setReadOnly(Window edit, bool readOnly) {
    return change<Edit>(edit, [&](Edit& control) { control.setReadOnly(readOnly); });
}

bool isReadOnly(Window edit) {
    return visit<Edit>(edit, false, [](Edit& control) { return control.isReadOnly(); });
}

bool setEditFont(Window edit, const FontAttributes& attributes) {
    return change<Edit>(edit, [&](Edit& control) { control.setFont(attributes); });
}

std::optional<FontAttributes> editFont(Window edit) {
    return visit<Edit>(edit, std::optional<FontAttributes>(), [](Edit& control) { return control.realisedFont(); });
}

}  // namespace wisp
