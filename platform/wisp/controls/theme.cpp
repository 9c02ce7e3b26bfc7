// The faces, marks and symbols of the standard controls.
#include "controls/theme.h"

namespace wisp::theme {
namespace {

// Draws the parts of the controls from a State, so that all of them show disabled, focused,
// pressed and on alike. edgeOf and accentOf choose colours, drawFace applies them to buttons and
// marks, and the colour it returns is handed on as the background for whatever is drawn on top.
// Being disabled overrides focus and pressing in both choices.
Color edgeOf(State state) {
    if (!state.enabled) return kFaintEdge;
    return state.focused ? kAccent : kEdge;
}

Color accentOf(State state) {
    if (!state.enabled) return kDisabledText;
    return state.pressed ? mix(kAccent, kBlack, 0.2f) : kAccent;
}

// A face in the accent colour when the state is on, and a plain one otherwise. Answers its colour.
Color drawFace(const Canvas& canvas, Box box, int32_t radius, State state, Color under) {
    // Pressed is tested before enabled, so it decides the plain face even for a disabled control.
    Color plain = state.pressed ? kPressedFace : state.enabled ? kFace : kReadOnlyField;
    Color face = state.on ? accentOf(state) : plain;
    canvas.roundedBox(box, radius, face, state.on ? face : edgeOf(state), under);
    return face;
}

void drawLetter(const Canvas& canvas, Box box, std::string_view letter) {
    // The font has to be set before Typeface::of is asked for it, and a second canvas is needed to
    // draw with it.
    setFont(canvas.space(), "14.Helv Bold");
    Typeface font = Typeface::of(canvas.space());
    Canvas(canvas.space(), canvas.bounds(), font).centredText(box, letter, kOnAccent);
}

}  // namespace

Color textOn(Color background) {
    constexpr uint32_t kMidGrey = 382;
    // Adds the three channels and compares the sum. kAccent gives 43 + 108 + 212 = 363 and so
    // white text; kFaintEdge gives 650 and so dark text.
    return (background >> 16 & 0xFF) + (background >> 8 & 0xFF) + (background & 0xFF) > kMidGrey ? kText : kWhite;
}

Color drawButton(const Canvas& canvas, Box box, State state, Color under) {
    Color face = drawFace(canvas, box, kCornerRadius, state, under);
    // When the button is on, its edge has the colour of the face and cannot show the focus, so a
    // ring is drawn inside. Its radius is smaller by the inset, to run parallel to the outer
    // corner.
    if (state.focused && state.on) canvas.roundedBox(box.inset(2, 2), kCornerRadius - 2, face, kSelection, face);
    return face;
}

void drawCheckBox(const Canvas& canvas, Box box, State state, Color under) {
    Color face = drawFace(canvas, box, kCornerRadius - 1, state, under);
    if (state.on) drawTick(canvas, box, kOnAccent, face);
}

void drawRadioButton(const Canvas& canvas, Box box, State state, Color under) {
    constexpr int32_t kDotSize = 6;
    Color face = drawFace(canvas, box, kMarkSize / 2, state, under);
    if (state.on) canvas.roundedBox(box.centred(kDotSize, kDotSize), kDotSize / 2, kOnAccent, kOnAccent, face);
}

void drawFieldBorder(const Canvas& canvas, Box box, State state) { canvas.outline(box, edgeOf(state)); }

void drawFocusLine(const Canvas& canvas, Box text) {
    // Every second pixel of the bottom row is filled, which makes a dotted line.
    for (int32_t x = text.x; x < text.right(); x += 2) canvas.fill({x, text.bottom() - 1, 1, 1}, kAccent);
}

void drawTick(const Canvas& canvas, Box box, Color color, Color under) {
    canvas.stroke(box.centred(kMarkSize, kMarkSize), {{-3.4f, 0.2f}, {-1, 2.7f}, {3.5f, -2.6f}}, 1.8f, color, under);
}

void drawArrow(const Canvas& canvas, Box box, Direction direction, Color color, Color under) {
    constexpr int32_t kSize = 10;
    constexpr float kReach = 3;
    constexpr float kWidth = 1.5f;
    // An arrow that does not fit is left out, as on a scroll bar squeezed very short.
    if (box.width < kSize || box.height < kSize) return;
    box = box.centred(kSize, kSize);
    // The tip lies half the reach from the centre, on the negative side for up and left. For up
    // the points are (-3, 1.5), (0, -1.5) and (3, 1.5).
    float tip = direction == Direction::kUp || direction == Direction::kLeft ? -kReach / 2 : kReach / 2;
    if (direction == Direction::kUp || direction == Direction::kDown) {
        canvas.stroke(box, {{-kReach, -tip}, {0, tip}, {kReach, -tip}}, kWidth, color, under);
    } else {
        canvas.stroke(box, {{-tip, -kReach}, {tip, 0}, {-tip, kReach}}, kWidth, color, under);
    }
}

void drawScrollButton(const Canvas& canvas, Box box, Direction direction, State state) {
    Color face = state.pressed ? kPressedFace : kTrack;
    canvas.fill(box, face);
    drawArrow(canvas, box, direction, state.enabled ? mix(kText, face, 0.3f) : kFaintEdge, face);
}

void drawThumb(const Canvas& canvas, Box box, bool vertical, bool pressed) {
    // A quarter is left free on either side, so the thumb is about half as thick as the bar.
    int32_t rim = (vertical ? box.width : box.height) / 4;
    Color color = pressed ? kAccent : kThumb;
    canvas.roundedBox(vertical ? box.inset(rim, 0) : box.inset(0, rim), kCornerRadius, color, color, kTrack);
}

void drawSymbol(const Canvas& canvas, Box box, Symbol symbol, Color under) {
    Color color = symbol == Symbol::kError ? kDanger : kAccent;
    box = box.centred(kIconSize, kIconSize);
    canvas.roundedBox(box, kIconSize / 2, color, color, under);
    if (symbol == Symbol::kError) {
        // The cross is a single stroke: along one diagonal, back to the centre, then out and along
        // the other.
        canvas.stroke(box, {{-5, -5}, {5, 5}, {0, 0}, {5, -5}, {-5, 5}}, 2.8f, kOnAccent, color);
    } else {
        drawLetter(canvas, box, symbol == Symbol::kQuestion ? "?" : "i");
    }
}

}  // namespace wisp::theme
