// Menu items: finding, laying out and drawing them, and the calls that change them.
#include "controls/menu.h"

#include <cctype>

namespace wisp {
namespace {

int32_t itemHeight(const Typeface& font) { return font.height + 2 * theme::kMenuPaddingY; }

Color textColorOf(const MenuItem& item, bool highlighted) {
    if (!item.isChoosable()) return theme::kDisabledText;
    return highlighted ? theme::kOnAccent : theme::kText;
}

// Holds the items of one pull-down and passes word of each change to the bar that owns it, which
// does the showing. It draws nothing in its own window.
class PullDown : public Menu {
  public:
    using Menu::Menu;

    Result handle(const Message& message) override {
        // The bar is told before the window is torn down, so that it closes a pop-up that may be
        // showing these items.
        if (message.code == msg::kDestroy) itemsChanged();
        return Menu::handle(message);
    }

    void itemsChanged() override {
        change<Menu>(ownerOf(window()), [](Menu& bar) { bar.itemsChanged(); });
    }
    void attributesChanged() override {
        change<Menu>(ownerOf(window()), [](Menu& bar) { bar.attributesChanged(); });
    }

  private:
    void paint(const Canvas&) override {}
};

bool append(Window menu, const MenuItem& item) {
    return change<Menu>(menu, [&](Menu& control) {
        control.items.push_back(item);
        control.itemsChanged();
    });
}

// False when there is no such item.
template <class Visitor>
bool visitItem(Window menu, uint16_t id, Visitor visitor) {
    // The visitor gets a reference into `items`, which is good only until an item is added or
    // erased.
    return visit<Menu>(menu, false, [&](Menu& control) {
        MenuItem* item = control.find(id);
        if (item) visitor(control, *item);
        return item != nullptr;
    });
}

}  // namespace

MenuItem* Menu::find(uint16_t id) {
    // Separators are passed over because they keep the default id 0 and would otherwise answer to
    // it.
    auto item = std::ranges::find_if(items, [&](const MenuItem& each) { return each.id == id && !each.separator; });
    return item == items.end() ? nullptr : &*item;
}

int32_t Menu::itemAt(Spot spot) const {
    // Finds disabled items and separators too, so callers that want a choice must check
    // isChoosable. The boxes are those of the last layout.
    auto item = std::ranges::find_if(items, [&](const MenuItem& each) { return each.box.contains(spot); });
    return item == items.end() ? kNoItem : static_cast<int32_t>(item - items.begin());
}

int32_t Menu::neighbour(int32_t index, int32_t direction) const {
    auto count = static_cast<int32_t>(items.size());
    // Going back from no item should reach the last one: from 0 in a menu of 5, (0 - 1 + 5) % 5 =
    // 4.
    if (index == kNoItem && direction < 0) index = 0;
    // At most one full round, with the starting index tried last, so a sole choosable item is its
    // own neighbour. Adding count keeps the remainder from going negative.
    for (int32_t step = 0; step < count; ++step) {
        index = (index + direction + count) % count;
        if (items[index].isChoosable()) return index;
    }
    return kNoItem;
}

int32_t Menu::findByInitial(int32_t after, uint8_t letter) const {
    // Each step goes to the next choosable item, wrapping round. If `after` is the only match the
    // search comes back to it, which MenuBar::typeLetter relies on.
    for (size_t step = 0; step < items.size() && (after = neighbour(after, 1)) != kNoItem; ++step) {
        const std::string& text = items[after].text;
        if (!text.empty() && std::tolower(static_cast<uint8_t>(text.front())) == std::tolower(letter)) return after;
    }
    return kNoItem;
}

int32_t Menu::layoutAsBar(const Typeface& font, int32_t width) {
    Spot next;
    for (MenuItem& item : items) {
        int32_t itemWidth = font.width(item.text) + 2 * theme::kMenuPaddingX;
        // An entry that would pass the right edge starts a new row: at width 200, entries of 90,
        // 90 and 60 put the third below. The test for x > 0 lets an entry wider than the bar stay
        // first in its row, without leaving an empty one.
        if (next.x > 0 && next.x + itemWidth > width) next = {0, next.y + itemHeight(font)};
        item.box = {next.x, next.y, itemWidth, itemHeight(font)};
        next.x += itemWidth;
    }
    // Counts the last row, so a bar without entries is still one row high, and adds the line that
    // paintAsBar draws below.
    return next.y + itemHeight(font) + kThinBorder;
}

Box Menu::layoutAsPullDown(const Typeface& font, Spot corner) {
    constexpr int32_t kRim = theme::kMenuPaddingY;
    Size screen = screenSize();
    int32_t width = theme::kMinMenuWidth;
    for (const MenuItem& item : items) width = std::max(width, font.width(item.text) + 2 * theme::kMenuGutter);
    width = std::min(width, screen.width);

    Spot next{kThinBorder, kRim};
    // Starts with room for one item, so that an empty pull-down still has a visible box.
    int32_t height = itemHeight(font) + 2 * kRim;
    for (MenuItem& item : items) {
        int32_t rowHeight = item.separator ? theme::kSeparatorHeight : itemHeight(font);
        // Starts a new column when the row and the lower rim would pass the screen height: at 600
        // with a rim of 4, a row of 20 at y 580 would need 604.
        if (next.y + rowHeight + kRim > screen.height) next = {next.x + width, kRim};
        item.box = {corner.x + next.x, corner.y + next.y, width, rowHeight};
        next.y += rowHeight;
        // Keeps the tallest column, as the last one may be shorter.
        height = std::max(height, next.y + kRim);
    }
    return {corner.x, corner.y, next.x + width + kThinBorder, height};
}

void Menu::paintAsBar(const Canvas& canvas, int32_t highlighted) const {
    Box bar = canvas.bounds();
    // cutBottom also shortens `bar`, so the next fill leaves this line alone.
    canvas.fill(bar.cutBottom(kThinBorder), theme::kFaintEdge);
    canvas.fill(bar, theme::kMenuBar);
    for (int32_t index = 0; const MenuItem& item : items) {
        bool lit = index++ == highlighted;
        if (lit) canvas.fill(item.box, theme::kAccent);
        canvas.centredText(item.box, item.text, textColorOf(item, lit));
    }
}

void Menu::paintAsPullDown(const Canvas& canvas, int32_t highlighted) const {
    canvas.fill(canvas.bounds(), theme::kField);
    canvas.outline(canvas.bounds(), theme::kEdge);
    for (int32_t index = 0; const MenuItem& item : items) {
        bool lit = index++ == highlighted;
        Box row = item.box;
        Color face = lit ? theme::kAccent : theme::kField;
        canvas.fill(row, face);
        if (item.separator) canvas.fill(row.centred(row.width, 1), theme::kFaintEdge);
        // Takes the gutter off the row, leaving the rest for the text. The fills above come first
        // because they need the whole row.
        Box gutter = row.cutLeft(theme::kMenuGutter);
        if (item.attributes & kItemChecked) theme::drawTick(canvas, gutter, textColorOf(item, lit), face);
        canvas.text(row, item.text, textColorOf(item, lit));
    }
}

void registerPullDownClass() { registerClass(kPullDownClass, controlProc<PullDown>); }

Window createPullDown(Window bar) { return createWindow({.windowClass = kPullDownClass, .parent = bar, .owner = bar}); }

bool appendMenuItem(Window menu, uint16_t id, std::string_view text) {
    return append(menu, {.id = id, .text = std::string(text)});
}

bool appendMenuSeparator(Window pullDown) { return append(pullDown, {.separator = true}); }

bool setMenuItemPullDown(Window bar, uint16_t id, Window pullDown) {
    return windowClass(pullDown) == kPullDownClass && visitItem(bar, id, [&](Menu& menu, MenuItem& item) {
               item.pullDown = pullDown;
               menu.itemsChanged();
           });
}

bool deleteMenuItem(Window menu, uint16_t id) {
    return visitItem(menu, id, [](Menu& control, MenuItem& item) {
        // Copied first, since `item` refers into the vector and is no longer valid after the
        // erase. The window is destroyed last, when no item of this menu refers to it through the
        // erased entry.
        Window pullDown = item.pullDown;
        control.items.erase(control.items.begin() + (&item - control.items.data()));
        control.itemsChanged();
        destroyWindow(pullDown);
    });
}

bool setMenuItemAttribute(Window menu, uint16_t id, MenuAttribute attribute, bool on) {
    return visitItem(menu, id, [&](Menu& control, MenuItem& item) {
        item.attributes = on ? item.attributes | attribute : item.attributes & ~attribute;
        // Attributes do not alter the size of an item, so a repaint is enough and the open menu
        // can stay.
        control.attributesChanged();
    });
}

uint32_t menuItemAttribute(Window menu, uint16_t id, MenuAttribute attribute) {
    // Stays 0 when there is no such item, so a missing item reads as having the attribute off.
    uint32_t attributes = 0;
    visitItem(menu, id, [&](Menu&, MenuItem& item) { attributes = item.attributes; });
    return attributes & attribute;
}

}  // namespace wisp
