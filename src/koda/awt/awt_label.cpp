// Labels: one line of text on the container's background. Only the first text and font decide the size.
#include "awt_control.h"

namespace awt {
namespace {

// Creates labels as static-text windows and carries out Java's later changes to them. labelCreate
// makes the window at a provisional size, copies the container's background, then measures the
// text and starts the label with room for it. The other operations look up the label's LabelData
// and do nothing if that fails. Messages to the window go through LabelSubClassProc to
// serveControl.
constexpr wisp::Size kUnmeasuredSize{100, 100};

// Adds no fields, but gives the lookups a type of their own to ask for.
struct LabelData : ControlData {};

wisp::Result LabelSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    return serveControl(procedure, message, "Calling");
}

void copyBackground(wisp::Window from, wisp::Window to) {
    const std::optional<wisp::Color> found = wisp::backgroundParam(from);
    const wisp::Color rgb = found.value_or(0);
    // The colour is taken apart from the high byte down: 0x2A5DB0 is traced as 42, 93, 176. If
    // none was found, the zeros serve this trace alone.
    trace("found=%u Red=%u,Green=%u,Blue=%u", found.has_value(), rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
    if (found) check(wisp::setBackgroundParam(to, rgb));
}

}  // namespace

void Iawt_WServer_labelCreate(Dawt_WServer_labelCreate* request) {
    Operation operation(__func__, request);
    const auto container = operation.record<WindowData>(request->hwnd, request->hlbl, request->hstr);
    if (!container) return;
    const std::string text = tracedText("text", request->hstr);
    const auto label =
        createControl<LabelData>(request->hlbl, *container,
                                 {.window = {.windowClass = wisp::kStaticClass, .text = text, .size = kUnmeasuredSize},
                                  .font = fontFor(*container, request->hfnt).get(),
                                  .procedure = LabelSubClassProc});
    if (!label) return;
    copyBackground(container->hwnd, label->hwnd);
    // Measuring needs the label's record, which exists only after creation; hence the provisional
    // size.
    const wisp::TextBox box = measureText(*label, text);
    startWithRoomFor(*label, box.width(), box.height());
}

void Iawt_WServer_labelSetText(Dawt_WServer_labelSetText* request) {
    Operation operation(__func__, request);
    const auto label = operation.record<LabelData>(request->hlbl, request->hstr);
    if (label) check(wisp::setWindowText(label->hwnd, tracedText("text", request->hstr)));
}

void Iawt_WServer_labelSetFont(Dawt_WServer_labelSetFont* request) {
    Operation operation(__func__, request);
    const auto font = recordOf<FontData>(request->hfnt);
    // The font is part of the lookup's conditions, and is dereferenced only when the lookup
    // succeeds.
    if (const auto label = operation.record<LabelData>(request->hlbl, font)) setControlFont(*label, *font);
}

void Iawt_WServer_labelSetColor(Dawt_WServer_labelSetColor* request) {
    Operation operation(__func__, request);
    const auto label = operation.record<LabelData>(request->hlbl, request->hcol);
    if (label) check(wisp::setForegroundParam(label->hwnd, colorBytes(request->hcol)));
}

void awt_WServer_labelDimensions(Hawt_WServer* hawt, Hawt_Label* hlbl) {
    Operation(__func__, hawt, hlbl).record<LabelData>(hlbl);
}

COMMON_CONTROL_OPERATIONS(label, LabelData, hlbl)

}  // namespace awt
