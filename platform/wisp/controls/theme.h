// The look of the standard controls: every colour and measure, and the drawing of every part that is not text.
#pragma once

#include "controls/canvas.h"
#include "wisp/look.h"

namespace wisp::theme {

constexpr Color kText = 0x1B1F24;
constexpr Color kDisabledText = 0x9AA0A8;
constexpr Color kAccent = 0x2B6CD4;
constexpr Color kOnAccent = kWhite;
constexpr Color kField = kWhite;
constexpr Color kReadOnlyField = 0xF4F5F7;
constexpr Color kSelection = 0xB9D3F8;
constexpr Color kEdge = 0xA4AAB3;
constexpr Color kFaintEdge = 0xD5D8DD;
constexpr Color kFace = 0xFCFCFD;
constexpr Color kPressedFace = 0xD6DAE0;
constexpr Color kTrack = 0xF0F1F3;
constexpr Color kThumb = 0xB4B9C1;
constexpr Color kMenuBar = 0xFAFAFB;
constexpr Color kDialog = kDefaultBackground;
constexpr Color kDanger = 0xD23B3B;

constexpr int32_t kCornerRadius = 4;
constexpr int32_t kButtonPaddingX = 14;
constexpr int32_t kButtonPaddingY = 5;
constexpr int32_t kMinButtonWidth = 64;
constexpr int32_t kMarkSize = 14;  // of a check box or radio button
constexpr int32_t kMarkGap = 6;
constexpr int32_t kIconSize = 32;
constexpr int32_t kFieldMargin = 4;  // from the outside of a border to the text in it
constexpr int32_t kDropDownPadding = 3;
constexpr int32_t kDropDownArrowWidth = 18;
constexpr int32_t kListIndent = 3;
// Owners give a list its longest text plus kScrollBarSize, so the indent, the bar and the border share that.
constexpr int32_t kListBarSize = kScrollBarSize - kListIndent - kThinBorder;
constexpr int32_t kMinThumbLength = 18;
constexpr int32_t kMenuPaddingX = 10;
constexpr int32_t kMenuPaddingY = 4;
constexpr int32_t kMenuGutter = 26;  // holds an item's check mark
constexpr int32_t kMinMenuWidth = 140;
constexpr int32_t kSeparatorHeight = 9;
constexpr int32_t kDialogMargin = 14;
constexpr int32_t kDialogGap = 8;

struct State {
    bool enabled = true;
    bool focused = false;
    bool pressed = false;
    bool on = false;  // checked; for a push button, the default one
};

enum class Direction { kUp, kDown, kLeft, kRight };
enum class Symbol { kInformation, kQuestion, kError };

// Dark or light, whichever reads better.
Color textOn(Color background);

// Answers the colour of the face.
Color drawButton(const Canvas& canvas, Box box, State state, Color under);
void drawCheckBox(const Canvas& canvas, Box box, State state, Color under);
void drawRadioButton(const Canvas& canvas, Box box, State state, Color under);
void drawFieldBorder(const Canvas& canvas, Box box, State state);
void drawFocusLine(const Canvas& canvas, Box text);

// These two are centred in the box.
void drawTick(const Canvas& canvas, Box box, Color color, Color under);
void drawArrow(const Canvas& canvas, Box box, Direction direction, Color color, Color under);

void drawScrollButton(const Canvas& canvas, Box box, Direction direction, State state);
void drawThumb(const Canvas& canvas, Box box, bool vertical, bool pressed);
void drawSymbol(const Canvas& canvas, Box box, Symbol symbol, Color under);

}  // namespace wisp::theme
