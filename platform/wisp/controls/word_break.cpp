// Breaking a text into lines that fit a width.
#include "controls/word_break.h"

namespace wisp {
namespace {

// Never 0 for a paragraph with text in it.
size_t firstLineLength(std::string_view paragraph, const Typeface& font, int32_t width) {
    // Each character takes its advance off the width, and the first one to bring it below zero is
    // left out. With advances of 6 and a width of 20, three fit.
    size_t fitting = 0;
    while (fitting < paragraph.size() && (width -= font.advance(paragraph[fitting])) >= 0) ++fitting;
    if (fitting == paragraph.size()) return fitting;
    // The search starts at the character that did not fit, so a word that ends exactly at the
    // width stays whole.
    size_t space = paragraph.rfind(' ', fitting);
    // A space at 0 would give an empty line. The minimum of 1 keeps `breakLines` moving when not
    // even one character fits.
    return space != paragraph.npos && space > 0 ? space : std::max<size_t>(fitting, 1);
}

}  // namespace

std::vector<std::string_view> breakLines(std::string_view text, const Typeface& font, int32_t width) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::string_view paragraph = text.substr(0, text.find('\n'));
        text.remove_prefix(std::min(paragraph.size() + 1, text.size()));
        do {
            size_t length = firstLineLength(paragraph, font, width);
            lines.push_back(paragraph.substr(0, length));
            // The spaces at a break are dropped, so the next line starts with a word.
            paragraph.remove_prefix(std::min(paragraph.find_first_not_of(' ', length), paragraph.size()));
        } while (!paragraph.empty());
    }
    return lines;
}

}  // namespace wisp
