// Static text and icons.
#include "controls/control.h"
#include "controls/word_break.h"

namespace wisp {
namespace {

// Paints a control that takes no input: a symbol, a plain text or a text broken into lines, as its
// style says. For an icon the window text is not shown but names the symbol, and any unknown name
// gives the information symbol.
theme::Symbol symbolNamed(std::string_view name) {
    if (name == kErrorIcon) return theme::Symbol::kError;
    return name == kQuestionIcon ? theme::Symbol::kQuestion : theme::Symbol::kInformation;
}

class Static : public Control {
  public:
    using Control::Control;

    bool isTabStop() const override { return false; }

  private:
    void created(const void*) override {
        // An icon always gets the fixed icon size, whatever size it was created with.
        if (style() == kStaticIcon) sizeWindow(window(), theme::kIconSize, theme::kIconSize);
    }

    void paint(const Canvas& canvas) override {
        std::string text = windowText(window());
        Box rest = bounds();
        canvas.fill(rest, background());
        if (style() == kStaticIcon) return theme::drawSymbol(canvas, rest, symbolNamed(text), background());
        Color color = textColorOn(background());
        if (style() != kStaticWordBreak) return canvas.text(rest, text, color);
        // Lines are broken at the control's present width and stacked downwards, one font height
        // each.
        for (std::string_view line : breakLines(text, font(), rest.width)) {
            canvas.text({rest.x, rest.y, rest.width, font().height}, line, color);
            rest.y += font().height;
        }
    }
};

}  // namespace

void registerStaticClass() { registerClass(kStaticClass, controlProc<Static>); }

}  // namespace wisp
