// Breaking a text into lines that fit a width.
#pragma once

#include <string_view>
#include <vector>

#include "controls/canvas.h"

namespace wisp {

// Breaks at line feeds, between words, and inside a word that is wider than a line. The lines lie in `text`.
std::vector<std::string_view> breakLines(std::string_view text, const Typeface& font, int32_t width);

}  // namespace wisp
