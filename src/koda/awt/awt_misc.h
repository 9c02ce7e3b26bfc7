// Texts and colours on their way between Java and Wisp.
#pragma once

#include <string>
#include <string_view>

#include "awt_failure.h"
#include "awt_peers.h"
#include "wisp/message.h"

namespace awt {

// The low byte of each character. A null string is empty.
std::string narrow(const Hjava_lang_String* string);
// A new string of each byte of the text, widened; a NUL is a character like any other. Runs the constructor on the
// calling thread. Null after a report.
Hjava_lang_String* widen(std::string_view text);

// For drawing. A component above 255 spills into its neighbour.
wisp::Color colorValue(const Hawt_Color* hcol);
// For presentation parameters: the low byte of each component.
wisp::Color colorBytes(const Hawt_Color* hcol);
// Black or white, whichever reads better on this background.
wisp::Color contrastTo(wisp::Color background);

// Serves a kPaint by filling what is invalid, whose bounds it answers.
wisp::Rect paintBackground(wisp::Window window, wisp::Color color, Where where = Where::current());

// The width in pixels of the widest item of a list box.
int32_t LongestListItem(wisp::Window hwnd);

}  // namespace awt
