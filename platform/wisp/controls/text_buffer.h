// The text, selection and line index behind the entry field and the multi-line edit.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace wisp {

// Positions lie between characters, from 0 to size(). Every position handed in is clamped to that range.
class TextBuffer {
  public:
    static constexpr int32_t kNoLimit = std::numeric_limits<int32_t>::max();

    // In a text of one line, a line feed is a character like any other.
    enum class Lines { kOne, kMany };
    explicit TextBuffer(Lines lines) : lines_(lines) {}

    const std::string& text() const { return text_; }
    int32_t size() const { return static_cast<int32_t>(text_.size()); }
    void setText(std::string_view text);
    void setLimit(int32_t limit) { limit_ = limit; }

    int32_t anchor() const { return anchor_; }
    int32_t cursor() const { return cursor_; }
    int32_t selectionStart() const { return anchor_ < cursor_ ? anchor_ : cursor_; }
    int32_t selectionEnd() const { return anchor_ < cursor_ ? cursor_ : anchor_; }
    bool hasSelection() const { return anchor_ != cursor_; }
    void select(int32_t anchor, int32_t cursor);
    void moveCursor(int32_t position, bool extend) { select(extend ? anchor_ : position, position); }

    // Keeps as much of the text as the limit leaves room for, and puts the cursor behind it.
    void replaceSelection(std::string_view text);
    // Erases the selection, or without one the character before (-1) or after (+1) the cursor.
    void erase(int32_t direction);

    int32_t previousWord(int32_t position) const;
    int32_t nextWord(int32_t position) const;
    void selectWordAt(int32_t position);

    int32_t lineCount() const { return static_cast<int32_t>(lineStarts_.size()); }
    int32_t lineOf(int32_t position) const;
    int32_t lineStart(int32_t line) const { return lineStarts_[line]; }
    int32_t lineEnd(int32_t line) const { return line + 1 < lineCount() ? lineStarts_[line + 1] - 1 : size(); }
    std::string_view line(int32_t line) const;

  private:
    bool isWordAt(int32_t position) const;
    void indexLinesFrom(int32_t position);

    Lines lines_;
    std::string text_;
    std::vector<int32_t> lineStarts_{0};
    int32_t limit_ = kNoLimit;
    int32_t anchor_ = 0;
    int32_t cursor_ = 0;
};

}  // namespace wisp
