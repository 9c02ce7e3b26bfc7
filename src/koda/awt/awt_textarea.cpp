// Text areas: a text of any length, whose lines end in a line feed. They issue no callbacks.
#include "awt_control.h"

namespace awt {
namespace {

// Serves the requests for multi-line edit controls. Each operation finds the area's record and
// acts on its window, while messages to the control pass through TextAreaSubClassProc to the
// common handling. Inserting and replacing share one path, which selects a range and then
// overwrites the selection.
struct TextAreaData : ControlData {};

wisp::Result TextAreaSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    return serveControl(procedure, message);
}

// Equal ends make this an insertion: a position of 5 selects {5, 5}, which is empty, so nothing is
// removed. The selection must be set first, because the replacement acts on whatever is selected.
void replaceRange(const TextAreaData& area, const Hjava_lang_String* string, int32_t start, int32_t end) {
    wisp::setTextSelection(area.hwnd, {start, end});
    wisp::replaceTextSelection(area.hwnd, tracedText("insert text", string));
}

}  // namespace

void Iawt_WServer_textAreaCreate(Dawt_WServer_textAreaCreate* request) {
    Operation operation(__func__, request);
    const auto container = operation.record<WindowData>(request->hwnd, request->htxa);
    if (!container) return;
    const auto area = createControl<TextAreaData>(
        request->htxa, *container,
        {.window = {.windowClass = wisp::kMultiLineEditClass}, .procedure = TextAreaSubClassProc});
    if (!area) return;
    check(wisp::setEditFont(area->hwnd, fontFor(*container, request->hfnt)->graphicsFattrs));
    // Read back from the control, so that the size follows the font it really uses. If that fails,
    // default attributes stand in.
    const auto font = check(wisp::editFont(area->hwnd)).value_or(wisp::FontAttributes());
    // The average width of an outline font is that of its em, which is about two characters.
    const int64_t width = int64_t{font.averageCharWidth} * request->cols / 2 + wisp::kScrollBarSize;
    // The products are formed in 64 bits, as rows and columns come unchecked from Java. For the
    // width, multiplying before halving keeps the fraction: 13 units and 5 columns give 65 / 2 =
    // 32, not 6 * 5 = 30.
    const int64_t height = int64_t{font.maxBaselineExtent} * request->rows + wisp::kScrollBarSize;
    reshape(area->hwnd, 0, 0, saturate(width), saturate(height));
}

void Iawt_WServer_textAreaInsertText(Dawt_WServer_textAreaInsertText* request) {
    Operation operation(__func__, request);
    const auto area = operation.record<TextAreaData>(request->htxa, request->hstr);
    if (area) replaceRange(*area, request->hstr, request->pos, request->pos);
}

void Iawt_WServer_textAreaReplaceText(Dawt_WServer_textAreaReplaceText* request) {
    Operation operation(__func__, request);
    const auto area = operation.record<TextAreaData>(request->htxa, request->hstr);
    if (area) replaceRange(*area, request->hstr, request->start, request->end);
}

// In the operations from here on, a text that cannot be read is answered as an empty one, and the
// cursor is set as a selection with equal ends.
CONTROL_OPERATION(textAreaSetText, TextAreaData, htxa,
                  check(wisp::setEditText(control.hwnd, tracedText("text", request->hstr))))
CONTROL_OPERATION(textAreaGetText, TextAreaData, htxa,
                  request->reply = widen(check(wisp::editText(control.hwnd)).value_or("")))
CONTROL_OPERATION(textAreaEndPos, TextAreaData, htxa, request->reply = wisp::editTextLength(control.hwnd))
CONTROL_OPERATION(textAreaCursorPos, TextAreaData, htxa, request->reply = wisp::textSelection(control.hwnd).cursor)
CONTROL_OPERATION(textAreaSetCursorPos, TextAreaData, htxa,
                  wisp::setTextSelection(control.hwnd, {request->pos, request->pos}))
CONTROL_OPERATION(textAreaSetEditable, TextAreaData, htxa, wisp::setReadOnly(control.hwnd, request->editable == 0))
COMMON_CONTROL_OPERATIONS(textArea, TextAreaData, htxa)

}  // namespace awt
