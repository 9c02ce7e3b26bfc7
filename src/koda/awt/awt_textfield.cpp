// Text fields.
//
// While there is an echo character, the visible field holds only copies of it, and a hidden shadow field holds the
// text. The two are always equally long: the visible one alone has the caret, and every edit is made to both at its
// selection. Nothing of such a text is ever traced.
#include "awt_control.h"

namespace awt {
namespace {

namespace msg = wisp::msg;

// Serves single-line entry fields, with or without an echo character. The presence of hwndShadow
// decides where the text lives: textOf reads from the shadow when there is one, setText writes
// both fields, and editShadow repeats each typing or erasing key on the shadow. The window
// procedure sees keys before the control does and refits the height after a font change. The
// margins are measured at creation, before anything is placed.
constexpr wisp::EntryFieldData kFieldData{.textLimit = 256};

struct TextFieldData : ControlData {
    wisp::Window hwndShadow{};
    char ch = 0;  // the echo character
    // The control widens every rectangle that it is given by these, on each side.
    int32_t hmargin = 0;
    int32_t vmargin = 0;

    // Makes the field, with its border, cover exactly this rectangle.
    void cover(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags = 0) const {
        // With an hmargin of 4, x = 10 and width = 100 become 14 and 92, which the control widens
        // back to 10 and 100. The sums are formed in 64 bits, so that extreme coordinates do not
        // overflow on the way.
        check(wisp::setPosition(
            hwnd, {wisp::kMove | wisp::kSize | flags, saturate(int64_t{x} + hmargin), saturate(int64_t{y} + vmargin),
                   saturate(int64_t{width} - 2 * hmargin), saturate(int64_t{height} - 2 * vmargin)}));
    }

    void place(bool resized) override {
        const bool shown = hideForChange();
        // The size is set first, because the position is converted afterwards against the window
        // as it then is. Without a resize, the second `cover` simply keeps the current size.
        if (resized) cover(dimensions.originX, dimensions.originY, dimensions.width, dimensions.height);
        const wisp::Position now = positionOf(hwnd);
        cover(dimensions.originX, cnvY(hwnd, dimensions.originY), now.width, now.height,
              shown ? uint32_t{wisp::kShow} : 0);
    }

    // The shadow is a sibling of the field, not its child, so it does not vanish along with it.
    void onDestroy() override { wisp::destroyWindow(hwndShadow); }
};

std::string textOf(const TextFieldData& field) {
    return check(wisp::editText(field.hwndShadow ? field.hwndShadow : field.hwnd)).value_or("");
}

// The visible field gets one echo character for each byte: "abc" with '*' shows as "***", which
// keeps the two equally long.
void setText(const TextFieldData& field, const std::string& text) {
    if (field.hwndShadow) check(wisp::setEditText(field.hwndShadow, text));
    check(wisp::setEditText(field.hwnd, field.hwndShadow ? std::string(text.size(), field.ch) : text));
}

void setEchoCharacter(TextFieldData& field, char ch) {
    field.ch = ch;
    // Past this point the field switches between plain and echoed, so a shadow has to be made or
    // removed.
    if ((ch != 0) == static_cast<bool>(field.hwndShadow)) return;
    // Must be read before hwndShadow changes, since textOf chooses its source by that handle.
    const std::string text = textOf(field);
    if (ch != 0) {
        const wisp::Window parent = wisp::parentOf(field.hwnd);
        // It takes the same kFieldData as the visible field, so both have the same text limit.
        field.hwndShadow = check(wisp::createWindow(
            {.windowClass = wisp::kEntryFieldClass, .parent = parent, .owner = parent, .data = &kFieldData}));
        trace("Created hwndShadow=%p", printable(field.hwndShadow));
    } else {
        // The handle is nulled here, so that the setText below puts the real text into the visible
        // field.
        check(wisp::destroyWindow(std::exchange(field.hwndShadow, {})));
    }
    setText(field, text);
}

// Answers whether the visible field has had its share of the key too.
bool editShadow(const TextFieldData& field, const wisp::Message& message) {
    const wisp::KeyEvent key = message.key();
    const bool types = wisp::isTyping(key);
    const bool erases = key.key == wisp::Key::kBackspace || key.key == wisp::Key::kDelete;
    if (!(types || erases) || wisp::isReadOnly(field.hwnd)) return false;
    // The shadow has no caret of its own, so it takes over the visible selection before it gets
    // the key.
    wisp::setTextSelection(field.hwndShadow, wisp::textSelection(field.hwnd));
    wisp::sendMessage(field.hwndShadow, msg::kKey, message.mp1);
    // A typed key puts the echo character into the visible field, and the caller must then keep
    // the real one from it. For an erasing key the answer is false: the visible field handles that
    // key itself and loses its own copy.
    return types && wisp::replaceTextSelection(field.hwnd, {&field.ch, 1});
}

// The top edge stays.
void fitHeightToFont(const TextFieldData& field) {
    const int32_t height = measureText(field, "M").height() + 2 * field.vmargin;
    const wisp::Position now = positionOf(field.hwnd);
    // Heights grow upwards from y. A field at y = 100 that shrinks from 30 to 24 moves to y = 106,
    // so its top remains at 130.
    field.cover(now.x, now.y + now.height - height, now.width, height);
}

wisp::Result TextFieldSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    const auto field = recordOf<TextFieldData>(message.window);
    if (field && message.code == msg::kKey) {
        // Answering here keeps the typed character from the visible field, which would otherwise
        // show it.
        if (field->hwndShadow && editShadow(*field, message)) return procedure.answer(1);
        if (message.key().character == '\r') callBack(field->hjava, "selected", "()V");
    }
    const wisp::Result result = serveControl(procedure, message);
    // Comes after serveControl, so that the control has dealt with the change before its text is
    // measured.
    if (field && message.code == msg::kPresentationChanged) fitHeightToFont(*field);
    return result;
}

}  // namespace

void Iawt_WServer_textFieldCreate(Dawt_WServer_textFieldCreate* request) {
    Operation operation(__func__, request);
    const auto container = operation.record<WindowData>(request->hwnd, request->htxt);
    if (!container) return;
    const std::string text = tracedText("text", request->hstr);
    const uint32_t style = request->editable ? wisp::kMargin : wisp::kMargin | wisp::kReadOnly;
    const auto field = createControl<TextFieldData>(
        request->htxt, *container,
        {.window = {.windowClass = wisp::kEntryFieldClass, .text = text, .style = style, .data = &kFieldData},
         .procedure = TextFieldSubClassProc});
    if (!field) return;
    // Taken before the field is given a size, when its extent is that of the border alone; each
    // side has half. Both `place` and the fitting to the font depend on these margins.
    const wisp::Position border = positionOf(field->hwnd);
    field->hmargin = border.width / 2;
    field->vmargin = border.height / 2;
    field->place(false);
    setControlFont(*field, *fontFor(*container));
}

void Iawt_WServer_textFieldSetText(Dawt_WServer_textFieldSetText* request) {
    Operation operation(__func__, request);
    const auto field = operation.record<TextFieldData>(request->htxt);
    // With an echo character the text is converted by `narrow` instead of tracedText, which keeps
    // it out of the trace.
    if (field) setText(*field, field->ch ? narrow(request->hstr) : tracedText("new text", request->hstr));
}

void Iawt_WServer_textFieldSetFont(Dawt_WServer_textFieldSetFont* request) {
    Operation operation(__func__, request);
    const auto font = recordOf<FontData>(request->hfnt);
    if (const auto field = operation.record<TextFieldData>(request->htxt, font)) setControlFont(*field, *font);
}

void Iawt_WServer_textFieldSetColor(Dawt_WServer_textFieldSetColor* request) {
    Operation operation(__func__, request);
    const auto field = operation.record<TextFieldData>(request->htxt, request->hcol);
    if (field) check(wisp::setForegroundParam(field->hwnd, colorBytes(request->hcol)));
}

// Goes through textOf, so Java gets the real text even while echo characters are shown.
CONTROL_OPERATION(textFieldGetText, TextFieldData, htxt, request->reply = widen(textOf(control)))
CONTROL_OPERATION(textFieldSetEchoCharacter, TextFieldData, htxt,
                  setEchoCharacter(control, static_cast<char>(request->ch)))
CONTROL_OPERATION(textFieldSetEditable, TextFieldData, htxt, wisp::setReadOnly(control.hwnd, request->editable == 0))
COMMON_CONTROL_OPERATIONS(textField, TextFieldData, htxt)

}  // namespace awt
