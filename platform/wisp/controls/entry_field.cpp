// The entry field: one line of text that scrolls to follow its caret.
#include "controls/edit.h"

namespace wisp {
namespace {

// Runs a single line of editable text, optionally inside a border drawn around the area its owner
// asked for. Position changes pass through widen before the base class sees them, and the text is
// centred vertically in what results. Coordinates are limited to kMaxExtent either way before the
// margin is added, so extreme values cannot overflow.
int32_t shifted(int32_t value, int32_t by) { return std::clamp(value, -kMaxExtent, kMaxExtent) + by; }

class EntryField : public Edit {
  public:
    explicit EntryField(Window window) : Edit(window, TextBuffer::Lines::kOne) {}

    Result handle(const Message& message) override {
        if (message.code == msg::kAdjustPosition) widen(*message.mp1.as<Position*>());
        return Edit::handle(message);
    }

  private:
    int32_t margin() const { return style() & kMargin ? theme::kFieldMargin : 0; }

    // The border lies outside the requested box: with a margin of 4, x 10 and width 100 become 6
    // and 108, and the inside stays where it was.
    void widen(Position& position) const {
        if (position.flags & kMove) {
            position.x = shifted(position.x, -margin());
            position.y = shifted(position.y, -margin());
        }
        if (position.flags & kSize) {
            position.width = shifted(position.width, 2 * margin());
            position.height = shifted(position.height, 2 * margin());
        }
    }

    void created(const void* data) override {
        // The limit is set before the first text goes in, and a negative one counts as 0.
        if (data) buffer_.setLimit(std::max(static_cast<const EntryFieldData*>(data)->textLimit, 0));
        setText(windowText(window()));
        if (std::optional<Position> given = queryPosition(window()); given && margin() != 0) {
            // The window is given its own position again with both flags set, so that widen
            // applies to the place and size from its creation.
            given->flags = kMove | kSize;
            setPosition(window(), *given);
        }
    }

    void layout() override {
        Box room = bounds().inset(margin(), 0);
        placeText(room.centred(room.width, font().height));
    }

    void paint(const Canvas& canvas) override {
        canvas.fill(bounds(), fieldColor());
        paintText(canvas);
        if (margin() != 0) theme::drawFieldBorder(canvas, bounds(), state());
    }

    // What is typed here may be a secret, so the owner sees no key but Escape.
    bool key(KeyEvent event) override {
        if (event.key == Key::kEnter) notify(Notice::kEntered);
        if (event.key == Key::kTab) focusNextControl(window(), event.modifiers.shift);
        return Edit::key(event) || event.key != Key::kEscape;
    }
};

}  // namespace

void registerEntryFieldClass() { registerClass(kEntryFieldClass, controlProc<EntryField>); }

}  // namespace wisp
