// One line of the trace, put together without allocation.
#pragma once

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <string_view>

// The box characters of code page 437.
constexpr char kAcross = '\xC4';
constexpr char kDown = '\xB3';

// The corners and joints of a box's horizontal line.
struct Rule {
    char left, joint, right;
};

constexpr Rule kTopRule = {'\xDA', '\xC2', '\xBF'};
constexpr Rule kMiddleRule = {'\xC3', '\xC5', '\xB4'};
constexpr Rule kBottomRule = {'\xC0', '\xC1', '\xD9'};

class Line {
  public:
    static constexpr size_t kLongest = 255;

    std::string_view text() const { return {bytes_.data(), length_}; }

    // Appends all the pieces if the line then stays within the limit, else none of them.
    Line& append(std::initializer_list<std::string_view> pieces, size_t limit = kLongest) {
        size_t length = length_;
        for (std::string_view piece : pieces) length += piece.size();
        if (length > limit) return *this;
        for (std::string_view piece : pieces) length_ += piece.copy(&bytes_[length_], piece.size());
        return *this;
    }

    Line& repeat(char character, size_t count = 1) {
        for (; count > 0 && length_ < kLongest; --count) bytes_[length_++] = character;
        return *this;
    }

    [[gnu::format(printf, 2, 3)]] Line& format(const char* pattern, ...) {
        va_list arguments;
        va_start(arguments, pattern);
        length_ += std::vsnprintf(&bytes_[length_], bytes_.size() - length_, pattern, arguments);
        va_end(arguments);
        length_ = std::min(length_, kLongest);
        return *this;
    }

    // A box's horizontal line, over columns of these widths.
    Line& rule(Rule rule, std::initializer_list<size_t> widths) {
        char joint = rule.left;
        for (size_t width : widths) {
            repeat(joint).repeat(kAcross, width);
            joint = rule.joint;
        }
        return repeat(rule.right);
    }

    // A box's line with these texts in its columns.
    Line& cells(std::initializer_list<std::string_view> texts) {
        for (std::string_view text : texts) repeat(kDown).append({text});
        return repeat(kDown);
    }

    // The text as exactly one line of output: its newlines turned into dots, and one at the end.
    std::string_view terminated() {
        std::replace(bytes_.begin(), bytes_.begin() + length_, '\n', '.');
        bytes_[length_] = '\n';
        return {bytes_.data(), length_ + 1};
    }

  private:
    std::array<char, kLongest + 1> bytes_{};
    size_t length_ = 0;
};
