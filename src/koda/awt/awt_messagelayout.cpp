// The layout of a message dialog: the icon and the text along the top, and the buttons along the bottom.
#include <algorithm>

#include "awt_geometry.h"
#include "awt_messagedialog.h"
#include "awt_trace.h"
#include "wisp/graphics.h"

namespace awt {
namespace {

constexpr int32_t kGap = 10;

struct Part {
    const char* name;
    wisp::Window window;
    wisp::Size size{};
};

Part measure(const char* name, wisp::Window window) {
    const wisp::Position position = window ? positionOf(window) : wisp::Position();
    return {name, window, {position.width, position.height}};
}

// The text wraps at half the screen's width. Two spare lines allow for the breaks between words.
Part fitMessage(const MsgDialogData& dialog) {
    check(wisp::setWindowText(dialog.hwndMsg, dialog.msg));
    const auto line = check(wisp::textBox(wisp::WindowSpace(dialog.hwndMsg), dialog.msg)).value_or(wisp::TextBox());
    const int32_t width = std::min(line.width(), wisp::screenSize().width / 2);
    const int32_t height = width == 0 ? 0 : (line.width() / width + 2) * line.height();
    check(wisp::sizeWindow(dialog.hwndMsg, width, height));
    return measure("Msg", dialog.hwndMsg);
}

wisp::Size clientSize(const Part& icon, const Part& message, std::span<const Part> buttons) {
    wisp::Size buttonRow{kGap, 0};
    for (const Part& button : buttons) {
        if (button.window) buttonRow.width += button.size.width + kGap;
        buttonRow.height = std::max(buttonRow.height, button.size.height);
    }
    const int32_t topRowWidth = icon.size.width + message.size.width + 3 * kGap;
    const wisp::Size size{std::max({topRowWidth, buttonRow.width, wisp::screenSize().width / 3}),
                          std::max(icon.size.height, message.size.height) + buttonRow.height + 3 * kGap};
    trace("Overall width=%i", size.width);
    trace("Overall height=%i", size.height);
    return size;
}

void centre(wisp::Window frame, wisp::Size client) {
    const wisp::Size screen = wisp::screenSize();
    const int32_t x = (screen.width - client.width) / 2;
    const int32_t y = (screen.height - client.height) / 2;
    const auto outer = check(wisp::frameRectFromClient(frame, {x, y, x + client.width, y + client.height}));
    if (!outer) return;
    check(wisp::setPosition(frame, {wisp::kMove | wisp::kSize | wisp::kRaise, outer->left, outer->bottom,
                                    outer->width(), outer->height()}));
}

void place(const Part& part, int32_t x, int32_t y) {
    trace("%s pos (%i,%i)", part.name, x, y);
    check(wisp::moveWindow(part.window, x, y));
}

}  // namespace

void PositionChildren(wisp::Window hwnd) {
    TraceScope scope(__func__, kServerGroup, "hwnd=%p", printable(hwnd));
    const auto dialog = check(recordOf<MsgDialogData>(hwnd));
    if (!dialog) return;
    const Part message = fitMessage(*dialog);
    const Part icon = measure("Icon", dialog->hwndIcon);
    const Part buttons[] = {measure("OK", dialog->hwndOk), measure("Cancel", dialog->hwndCan),
                            measure("Help", dialog->hwndHelp)};
    const auto& [ok, cancel, help] = buttons;
    trace("Iw=%i,Ih=%i,Mw=%i,Mh=%i,Ow=%i,Oh=%i,Cw=%i,Ch=%i,Hw=%i,Hh=%i", icon.size.width, icon.size.height,
          message.size.width, message.size.height, ok.size.width, ok.size.height, cancel.size.width, cancel.size.height,
          help.size.width, help.size.height);

    const wisp::Size client = clientSize(icon, message, buttons);
    centre(hwnd, client);
    place(icon, kGap, client.height - kGap - icon.size.height);
    place(message, kGap + icon.size.width + kGap, client.height - kGap - message.size.height);
    for (int32_t x = kGap; const Part& button : buttons) {
        if (button.window) place(button, x, kGap);
        x += button.size.width + kGap;
    }
}

}  // namespace awt
