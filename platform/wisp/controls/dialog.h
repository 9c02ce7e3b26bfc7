// A modal frame of controls: the common ground of the message box and the file dialog.
#pragma once

#include "controls/theme.h"
#include "wisp/controls.h"

namespace wisp {

class Dialog {
  public:
    // The ids of the buttons that Enter and Escape press.
    static constexpr uint16_t kOkId = 1;
    static constexpr uint16_t kCancelId = 2;

    Dialog(Window owner, std::string_view title);
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    virtual ~Dialog();

    const Typeface& font() const { return font_; }
    int32_t buttonHeight() const { return font_.height + 2 * theme::kButtonPaddingY; }

    // Sizes the client and centres the frame. Answers the room for controls.
    Box place(int32_t width, int32_t height);
    Window add(std::string_view windowClass, Box box, std::string_view text, uint32_t style = 0, uint16_t id = 0,
               const void* data = nullptr);
    // Takes a row for that many buttons from the bottom right of the room; each button then takes its share of the row.
    Box cutButtonRow(Box& room, int32_t buttons) const;
    Window addButton(Box& row, std::string_view label, uint16_t id);

    DialogResult run(Window focus);

  protected:
    void end(DialogResult result) { result_ = result; }
    virtual void accept() { end(DialogResult::kOk); }
    virtual void notified(Notification /*notification*/) {}

  private:
    friend void registerDialogClass();
    static Result procedure(const Message& message);
    void runLoop();

    Window owner_;
    Frame frame_;
    Typeface font_;
    std::optional<DialogResult> result_;
};

}  // namespace wisp
