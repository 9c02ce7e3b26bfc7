// The items of a menu bar or a pull-down, and how they are laid out and drawn.
//
// A pull-down's window never shows: it holds items, and the bar opens a pop-up for them and takes all input.
#pragma once

#include <vector>

#include "controls/control.h"

namespace wisp {

struct MenuItem {
    uint16_t id = 0;
    std::string text{};
    bool separator = false;
    uint32_t attributes = 0;
    Window pullDown{};
    Box box{};  // as last laid out, in the bar's coordinates

    bool isChoosable() const { return !separator && !(attributes & kItemDisabled); }
};

class Menu : public Control {
  public:
    using Control::Control;

    std::vector<MenuItem> items;

    bool isTabStop() const override { return false; }
    // Items have come or gone, and so indices no longer hold.
    virtual void itemsChanged() = 0;
    virtual void attributesChanged() = 0;

    MenuItem* find(uint16_t id);
    // These answer an index, or kNoItem. The last two find only items that can be chosen.
    int32_t itemAt(Spot spot) const;
    int32_t neighbour(int32_t index, int32_t direction) const;
    int32_t findByInitial(int32_t after, uint8_t letter) const;

    // In rows as wide as the bar. Answers the height.
    int32_t layoutAsBar(const Typeface& font, int32_t width);
    // In columns no higher than the screen, from the corner on. Answers the box around them.
    Box layoutAsPullDown(const Typeface& font, Spot corner);
    void paintAsBar(const Canvas& canvas, int32_t highlighted) const;
    void paintAsPullDown(const Canvas& canvas, int32_t highlighted) const;
};

}  // namespace wisp
