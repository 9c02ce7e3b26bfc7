// The menu bar. From the moment an entry is highlighted until something is chosen or dismissed, it holds the capture
// and the focus; then it gives the focus back.
#include "controls/menu.h"
#include "controls/popup.h"

namespace wisp {
namespace {

// The state runs from idle (no entry_), through a highlighted entry, to an open pull-down with
// perhaps a highlighted item_. highlightEntry, openEntry and dismiss make these moves for pointer
// and keyboard alike.
class MenuBar : public Menu {
  public:
    using Menu::Menu;

    Result handle(const Message& message) override {
        // Measuring also places the entries for the width asked about, as layoutAsBar does both.
        if (message.code == msg::kMeasureMenuBar) return layoutAsBar(font(), message.mp1.as<int32_t>());
        if (message.code == msg::kDestroy) dismiss();
        Result result = Menu::handle(message);
        if (message.code == msg::kPresentationChanged) itemsChanged();
        // A frame that was left in the middle of a menu gives the focus back to the bar when the user returns.
        if (message.code == msg::kFocus && message.mp1.as<bool>() && !isActive()) returnFocus();
        return result;
    }

    void itemsChanged() override {
        dismiss();
        // The entries are laid out again in any case. The frame is involved only when the bar
        // needs another height, as when an entry wraps to a new row.
        if (layoutAsBar(font(), bounds().width) != bounds().height) layoutFrame(parentOf(window()));
    }

    void attributesChanged() override {
        repaint();
        if (popup_) popup_->repaint();
    }

    std::optional<Rect> itemRect(uint16_t id) {
        const MenuItem* item = find(id);
        // The bar's own entries come first, then the open pull-down. Both keep their boxes in the
        // bar's coordinates, so one conversion serves them; an item of a closed pull-down has no
        // rectangle.
        if (!item && open_) item = open_->find(id);
        return item ? std::optional(desktopRect(window(), item->box)) : std::nullopt;
    }

  private:
    bool isActive() const { return entry_ != kNoItem; }
    bool keepsPointer() const override { return isActive(); }
    void layout() override { layoutAsBar(font(), bounds().width); }
    void paint(const Canvas& canvas) override { paintAsBar(canvas, entry_); }

    // ---- State

    void highlightEntry(int32_t index) {
        closePullDown();
        // Must be set before setFocus, or handle would see an inactive bar receive the focus and
        // give it away again.
        entry_ = index;
        // Moving from entry to entry finds the focus already here, and so does not overwrite
        // focusBefore_ with the bar itself.
        if (focusWindow() != window()) {
            focusBefore_ = focusWindow();
            setFocus(window());
        }
        updateCapture();
        repaint();
    }

    void openEntry(int32_t index) {
        highlightEntry(index);
        // Checked again after highlighting, because `items` must not be indexed without an entry.
        // An entry that has no pull-down stays highlighted only.
        if (!isActive() || windowClass(items[entry_].pullDown) != kPullDownClass) return;
        open_ = controlOf<Menu>(items[entry_].pullDown);
        if (!open_) return;
        Box entry = items[entry_].box;
        popup_.emplace(window(), open_->layoutAsPullDown(font(), {entry.x, entry.bottom()}),
                       [this](const Canvas& canvas) { open_->paintAsPullDown(canvas, item_); });
        // Laid out a second time because the pop-up may not stand at the corner asked for. The
        // item boxes must match where it really is, or the pointer would hit the wrong items.
        open_->layoutAsPullDown(font(), {popup_->box().x, popup_->box().y});
    }

    void highlightItem(int32_t index) {
        // Spares a repaint on each pointer move, and lets kNoItem pass harmlessly while there is
        // no pop-up. Any other change needs an open one.
        if (item_ == index) return;
        item_ = index;
        popup_->repaint();
    }

    void closePullDown() {
        // The pop-up goes first, as its paint callback uses open_.
        popup_.reset();
        open_.reset();
        item_ = kNoItem;
    }

    void cancel() override {
        closePullDown();
        entry_ = kNoItem;
        // If the focus has already moved elsewhere, it is left there.
        if (focusWindow() == window()) returnFocus();
    }

    void dismiss() {
        cancel();
        updateCapture();
        repaint();
    }

    void returnFocus() {
        // Falls back to the frame when the earlier window cannot take the focus.
        if (!setFocus(focusBefore_)) setFocus(parentOf(window()));
    }

    void choose(const MenuItem& item) {
        if (!item.isChoosable()) return;
        // Copied before dismiss, which lets go of the pull-down that may hold `item`. Dismissing
        // before sending also means that the owner handles the command with the menu closed and
        // the focus given back.
        Command command{item.id, CommandSource::kMenu};
        dismiss();
        sendMessage(ownerOf(window()), msg::kCommand, Param::of(command));
    }

    // ---- The pointer

    bool isInPullDown(Spot spot) const { return popup_ && popup_->box().contains(spot); }

    int32_t choosableAt(const Menu& menu, Spot spot) const {
        int32_t index = menu.itemAt(spot);
        return index != kNoItem && menu.items[index].isChoosable() ? index : kNoItem;
    }

    void press(Spot spot, PointerEvent) override {
        // A press in the pull-down only highlights; the choice is made on release.
        if (isInPullDown(spot)) return highlightItem(choosableAt(*open_, spot));
        int32_t index = choosableAt(*this, spot);
        // Pressing the entry whose pull-down is open closes it, as does a press on nothing
        // choosable.
        if (index == kNoItem || (index == entry_ && open_)) return dismiss();
        openEntry(index);
    }

    void move(Spot spot) override {
        if (isInPullDown(spot)) return highlightItem(choosableAt(*open_, spot));
        if (open_) highlightItem(kNoItem);
        int32_t index = choosableAt(*this, spot);
        // Passing over the bar opens entries only once the menu is active.
        if (isActive() && index != kNoItem && index != entry_) openEntry(index);
    }

    void release(Spot spot) override {
        if (isInPullDown(spot)) {
            // Releasing over a separator or a disabled item has nothing highlighted, and leaves
            // the menu open.
            if (item_ != kNoItem) choose(open_->items[item_]);
        } else if (!isActive() || itemAt(spot) != entry_) {
            // Releasing over the entry that was pressed does not come here, so a plain click
            // leaves its pull-down open.
            dismiss();
        } else if (!open_) {
            choose(items[entry_]);
        }
    }

    // ---- The keyboard

    bool key(KeyEvent event) override {
        // Stands before the test for isActive, so that Alt with a letter opens an entry from the
        // idle state.
        if (event.modifiers.alt && event.character != 0) return enter(findByInitial(kNoItem, event.character));
        if (event.key == Key::kMenu) return toggle();
        if (!isActive()) return false;
        switch (event.key) {
            case Key::kEscape: dismiss(); break;
            case Key::kLeft: stepAcross(-1); break;
            case Key::kRight: stepAcross(1); break;
            case Key::kUp: stepDown(-1); break;
            case Key::kDown: stepDown(1); break;
            case Key::kEnter: confirm(); break;
            default: typeLetter(event);
        }
        // While active, the bar takes every key that gets this far, even one that does nothing.
        return true;
    }

    bool toggle() {
        int32_t first = neighbour(kNoItem, 1);
        isActive() || first == kNoItem ? dismiss() : highlightEntry(first);
        return first != kNoItem;
    }

    // Opens the entry at its first item, or chooses an entry that has no pull-down.
    bool enter(int32_t index) {
        if (index == kNoItem || !items[index].isChoosable()) return false;
        openEntry(index);
        if (open_) {
            highlightItem(open_->neighbour(kNoItem, 1));
        } else if (isActive()) {
            choose(items[entry_]);
        }
        return true;
    }

    void stepAcross(int32_t direction) {
        int32_t index = neighbour(entry_, direction);
        if (index == kNoItem) return;
        // Keeps the mode: with a pull-down open the next entry opens too, otherwise it is only
        // highlighted.
        open_ ? openEntry(index) : highlightEntry(index);
    }

    void stepDown(int32_t direction) {
        // The same key press opens the pull-down and goes into it, Down to the first choosable
        // item and Up to the last.
        if (!open_) openEntry(entry_);
        if (open_) highlightItem(open_->neighbour(item_, direction));
    }

    void confirm() {
        if (item_ != kNoItem) return choose(open_->items[item_]);
        enter(entry_);
    }

    // A letter that only one item begins with chooses it.
    void typeLetter(KeyEvent event) {
        if (event.character == ' ') return confirm();
        if (!isTyping(event)) return;
        if (!open_) {
            enter(findByInitial(kNoItem, event.character));
        } else if (int32_t index = open_->findByInitial(item_, event.character); index != kNoItem) {
            highlightItem(index);
            // Searching on from the match returns to it only if no other item fits. With Open,
            // Save and Save As, O chooses Open at once, while S just highlights Save and a second
            // S goes on to Save As.
            if (open_->findByInitial(index, event.character) == index) confirm();
        }
    }

    int32_t entry_ = kNoItem;     // the highlighted entry of the bar
    std::shared_ptr<Menu> open_;  // its pull-down, exactly while `popup_` shows it
    std::optional<Popup> popup_;
    int32_t item_ = kNoItem;  // the highlighted item of `open_`
    // Where the focus was when the bar took it.
    Window focusBefore_;
};

}  // namespace

void registerMenuBarClass() { registerClass(kMenuBarClass, controlProc<MenuBar>); }

Window createMenuBar(Window frame) {
    Window bar = createWindow({.windowClass = kMenuBarClass, .parent = frame, .owner = frame, .visible = true});
    // A bar that the frame does not accept is destroyed, and the caller gets an empty window.
    if (setMenuBar(frame, bar)) return bar;
    destroyWindow(bar);
    return {};
}

std::optional<Rect> menuItemRect(Window bar, uint16_t id) {
    return visit<MenuBar>(bar, std::optional<Rect>(), [&](MenuBar& control) { return control.itemRect(id); });
}

}  // namespace wisp
