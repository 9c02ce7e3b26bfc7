// What all standard controls share: state that lives as long as the window, and messages turned into calls.
//
// A control's state is touched only on its window's thread; the public calls get there through `visit`.
#pragma once

#include <functional>
#include <memory>

#include "controls/theme.h"
#include "wisp/controls.h"

namespace wisp {

class Control {
  public:
    explicit Control(Window window) : window_(window), style_(windowStyle(window)) {}
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    virtual Result handle(const Message& message);
    virtual bool isTabStop() const { return true; }

    Window window() const { return window_; }
    void repaint() const { invalidate(window_); }

  protected:
    virtual void created(const void* /*data*/) {}
    // After creation, and whenever the size or the font has changed.
    virtual void layout() {}
    virtual void paint(const Canvas& canvas) = 0;
    virtual void selectFont(Space /*space*/) const {}

    // The pointer is captured from the press of button 1 to its release, and `hold` repeats meanwhile.
    virtual void press(Spot /*spot*/, PointerEvent /*event*/) {}
    virtual void move(Spot /*spot*/) {}
    virtual void hold(Spot /*spot*/) {}
    virtual void release(Spot /*spot*/) {}
    // The capture or the focus has gone elsewhere.
    virtual void cancel() {}
    // An open menu or list keeps the capture between presses.
    virtual bool keepsPointer() const { return false; }
    virtual PointerShape pointerShapeAt(Spot /*spot*/) const { return PointerShape::kArrow; }
    // These two answer whether they used the event.
    virtual bool wheel(PointerEvent /*event*/) { return false; }
    virtual bool key(KeyEvent /*event*/) { return false; }

    uint32_t style() const { return style_; }
    const Typeface& font() const { return font_; }
    Box bounds() const;
    bool isPressed() const { return pressed_; }
    theme::State state() const { return {isEnabled(window_), focusWindow() == window_}; }
    Color background() const { return backgroundParam(window_).value_or(kDefaultBackground); }
    Color textColorOn(Color background) const;

    void measureFont();
    void updateCapture();
    void notify(Notice notice) const { notify(notice, Param::of(window_)); }
    void notify(Notice notice, Param detail) const;

  private:
    bool handlePointer(const Message& message);
    bool handleKey(KeyEvent event);
    void paintWindow();
    void setPressed(bool pressed);
    void abandon();

    Window window_;
    uint32_t style_;
    Typeface font_;
    bool pressed_ = false;
    Spot lastSpot_;
};

// The window's control, or null. Whoever holds it may send messages that destroy the window.
std::shared_ptr<Control> controlOf(Window window);

template <class Kind>
std::shared_ptr<Kind> controlOf(Window window) {
    return std::dynamic_pointer_cast<Kind>(controlOf(window));
}

void attachControl(std::shared_ptr<Control> control);
Result dispatchToControl(const Message& message);

template <class Kind>
Result controlProc(const Message& message) {
    if (message.code == msg::kCreate) attachControl(std::make_shared<Kind>(message.window));
    return dispatchToControl(message);
}

// Runs the visitor on the window's thread, if the window is a control.
void visitControl(Window window, const std::function<void(Control&)>& visitor);

// Answers what the visitor makes of the window's control, or `otherwise` if that is no Kind.
template <class Kind, class Answer, class Visitor>
Answer visit(Window window, Answer otherwise, Visitor visitor) {
    visitControl(window, [&](Control& control) {
        if (auto* kind = dynamic_cast<Kind*>(&control)) otherwise = visitor(*kind);
    });
    return otherwise;
}

// For a change that cannot fail: answers whether the window is a Kind.
template <class Kind, class Visitor>
bool change(Window window, Visitor visitor) {
    return visit<Kind>(window, false, [&](Kind& kind) {
        visitor(kind);
        return true;
    });
}

// Each registers the classes of its file.
void registerButtonClass();
void registerStaticClass();
void registerListBoxClass();
void registerDropDownListClass();
void registerScrollBarClass();
void registerEntryFieldClass();
void registerMultiLineEditClass();
void registerMenuBarClass();
void registerPullDownClass();
void registerPopupClass();
void registerDialogClass();

}  // namespace wisp
