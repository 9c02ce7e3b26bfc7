// Editing operations on a text and its selection.
#include "controls/text_buffer.h"

#include <algorithm>

namespace wisp {

// Keeps text, selection and line starts in step. Edits go through replaceSelection, which cuts the
// new text to the limit, swaps it in, rebuilds the line index from the point of change and puts
// the cursor behind it. The text has to change before the selection is set, because select clamps
// to the current size.
void TextBuffer::setText(std::string_view text) {
    text_ = text.substr(0, limit_);
    indexLinesFrom(0);
    select(0, 0);
}

void TextBuffer::select(int32_t anchor, int32_t cursor) {
    anchor_ = std::clamp(anchor, 0, size());
    cursor_ = std::clamp(cursor, 0, size());
}

void TextBuffer::replaceSelection(std::string_view text) {
    int32_t start = selectionStart();
    int32_t removed = selectionEnd() - start;
    // What is removed makes room: with a limit of 10, a size of 8 and 3 selected, 5 characters
    // fit. A limit below the present size leaves room for none.
    text = text.substr(0, std::max(limit_ - (size() - removed), 0));
    text_.replace(start, removed, text);
    indexLinesFrom(start);
    moveCursor(start + static_cast<int32_t>(text.size()), false);
}

void TextBuffer::erase(int32_t direction) {
    // At either end of the text the clamped move selects nothing, and the erase then changes
    // nothing.
    if (!hasSelection()) moveCursor(cursor_ + direction, true);
    replaceSelection({});
}

bool TextBuffer::isWordAt(int32_t position) const {
    constexpr unsigned char kFirstAccentedLetter = 0xC0;
    auto c = static_cast<unsigned char>(text_[position]);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           c >= kFirstAccentedLetter;
}

int32_t TextBuffer::previousWord(int32_t position) const {
    while (position > 0 && !isWordAt(position - 1)) --position;
    while (position > 0 && isWordAt(position - 1)) --position;
    return position;
}

int32_t TextBuffer::nextWord(int32_t position) const {
    while (position < size() && !isWordAt(position)) ++position;
    while (position < size() && isWordAt(position)) ++position;
    return position;
}

void TextBuffer::selectWordAt(int32_t position) {
    select(position, position);
    while (anchor_ > 0 && isWordAt(anchor_ - 1)) --anchor_;
    while (cursor_ < size() && isWordAt(cursor_)) ++cursor_;
}

int32_t TextBuffer::lineOf(int32_t position) const {
    return static_cast<int32_t>(std::ranges::upper_bound(lineStarts_, position) - lineStarts_.begin()) - 1;
}

std::string_view TextBuffer::line(int32_t line) const {
    return std::string_view(text_).substr(lineStart(line), lineEnd(line) - lineStart(line));
}

void TextBuffer::indexLinesFrom(int32_t position) {
    if (lines_ == Lines::kOne) return;
    // Starts up to the position are still valid and stay; later ones are dropped and searched for
    // again. With starts 0, 4 and 9, a change at 5 keeps 0 and 4.
    lineStarts_.resize(lineOf(position) + 1);
    for (size_t at = text_.find('\n', position); at != std::string::npos; at = text_.find('\n', at + 1)) {
        lineStarts_.push_back(static_cast<int32_t>(at + 1));
    }
}

}  // namespace wisp
