// The message box: an icon, a text and an OK button.
#include "controls/dialog.h"
#include "controls/word_break.h"

namespace wisp {
namespace {

// Lays out a modal box and reports whether it could be run. The text is first broken at
// kMaxTextWidth to find the size it needs. The dialog is then sized for icon, margin, text and
// button row, and the box it hands back is cut up in turn, so each cut decides what the next one
// has to work with. wispErrorBox wraps the same path in a message queue of its own.
constexpr int32_t kMinTextWidth = 240;
constexpr int32_t kMaxTextWidth = 460;

Size measure(std::string_view text, const Typeface& font) {
    Size size{kMinTextWidth, 0};
    for (std::string_view line : breakLines(text, font, kMaxTextWidth)) {
        size.width = std::max(size.width, font.width(line));
        // The height grows by a line at a time and stops at half the screen, so a very long text
        // cannot push the button row off it.
        size.height = std::min(size.height + font.height, screenSize().height / 2);
    }
    return size;
}

}  // namespace

bool messageBox(Window owner, std::string_view title, std::string_view text, std::string_view icon) {
    Dialog dialog(owner, title);
    Size textSize = measure(text, dialog.font());
    Box room = dialog.place(theme::kIconSize + theme::kDialogMargin + textSize.width,
                            std::max(textSize.height, theme::kIconSize) + theme::kDialogMargin + dialog.buttonHeight());
    Box buttons = dialog.cutButtonRow(room, 1);
    dialog.add(kStaticClass, room.cutLeft(theme::kIconSize).cutTop(theme::kIconSize), icon, kStaticIcon);
    room.cutLeft(theme::kDialogMargin);
    dialog.add(kStaticClass, room.centred(textSize.width, textSize.height), text, kStaticWordBreak);
    Window ok = dialog.addButton(buttons, "OK", Dialog::kOkId);
    soundAlarm(icon == kErrorIcon ? Alarm::kError : Alarm::kNote);
    return dialog.run(ok) != DialogResult::kFailed;
}

bool wispErrorBox(const char* title, const char* text) {
    // The queue lives only for this call. Without one nothing is shown and the answer is false.
    if (!createQueue()) return false;
    const bool shown = messageBox(kDesktop, title, text, kErrorIcon);
    destroyQueue();
    return shown;
}

}  // namespace wisp
