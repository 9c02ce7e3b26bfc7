// The measures and colours of Wisp's look that its clients may rely on.
#pragma once

#include "wisp/types.h"

namespace wisp {

constexpr int32_t kScrollBarSize = 16;  // the width of a vertical bar and the height of a horizontal one
constexpr int32_t kThinBorder = 1;

// The room that a frame's outer size sets aside for the border and title bar, which the user's desktop draws.
constexpr int32_t kFrameBorder = 2;
constexpr int32_t kTitleBarHeight = 22;

constexpr int32_t kFontResolution = 96;  // dots per inch, in both directions
constexpr const char* kDefaultFont = "10.Helv";

constexpr Color kDefaultForeground = kBlack;
constexpr Color kDefaultBackground = 0xF0F0F0;

}  // namespace wisp
