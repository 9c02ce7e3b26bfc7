// Option menus. A drop-down list opens inside its own window, so the window grows for it and is folded afterwards.
// Wisp does not say when a list closes without a choice: a timer looks for that while one is grown.
#include "awt_list.h"

namespace awt {
namespace {

constexpr int32_t kItemPadding = 6;
// Added only to the height that Java is told, not to the window's.
constexpr int32_t kExtraHeightForJava = 5;
constexpr int32_t kExtraWidth = 10;
constexpr int32_t kGrownItems = 6;
constexpr uint32_t kFoldTimer = 3;
constexpr uint32_t kFoldPollMilliseconds = 100;

struct OptionMenuData;
// A plain pointer that owns nothing, so onDestroy() has to clear it before the record goes.
OptionMenuData* focusCombo = nullptr;  // the one that is grown

// The timer belongs to the container, so this must be given the same window on which grow()
// started it.
void forgetGrown(wisp::Window container) {
    focusCombo = nullptr;
    wisp::stopTimer(container, kFoldTimer);
}

struct OptionMenuData : ItemsData {
    // Zero until optionMenuCreate has measured the font.
    int32_t itemHeight = 0;  // of the folded window

    // The argument is ignored: Java hears the folded height even while the list is grown. An
    // itemHeight of 20 gives 25.
    int32_t heightForJava(int32_t) const override { return itemHeight + kExtraHeightForJava; }

    void onDestroy() override {
        if (focusCombo == this) forgetGrown(wisp::parentOf(hwnd));
    }
};

// Keeps the top edge. Answers the geometry before.
wisp::Position setHeight(OptionMenuData& menu, int32_t height) {
    const wisp::Position before = positionOf(menu.hwnd);
    const bool shown = menu.hideForChange();
    check(wisp::sizeWindow(menu.hwnd, before.width, height));
    // Positions count upwards from the bottom edge, so y has to move by the difference in height.
    // A menu at y 100 that grows from 20 to 120 goes to y 0, and its top edge stays at 120.
    menu.reappearAt(before.x, before.y + before.height - height, shown);
    return before;
}

// Folds a menu back to one item. It also works on a menu that is not grown, as a choice can arrive
// without an open list.
void TidyCombo(OptionMenuData* menu) {
    TraceScope scope(__func__, kProcedureGroup, "xd=%p", static_cast<void*>(menu));
    const wisp::Window container = wisp::parentOf(menu->hwnd);
    wisp::closeDropDown(menu->hwnd);
    const wisp::Position was = setHeight(*menu, menu->itemHeight);
    // The strip that the grown window covered below the folded one. With y 0, height 120 and
    // itemHeight 20 it reaches from 0 to 100. For a menu that was already folded it is empty, and
    // nothing is repainted.
    const wisp::Rect uncovered{was.x, was.y, was.x + was.width, was.y + was.height - menu->itemHeight};
    if (!uncovered.empty()) check(wisp::invalidate(container, uncovered, wisp::Children::kInclude));
    // Another menu may be the grown one, and its timer has to go on.
    if (focusCombo == menu) forgetGrown(container);
}

void grow(OptionMenuData& menu) {
    // There is one pointer and one timer for all menus, so the earlier menu is folded before this
    // one takes them over.
    if (focusCombo) TidyCombo(focusCombo);
    // An itemHeight of 20 gives a window 120 high.
    setHeight(menu, kGrownItems * menu.itemHeight);
    wisp::startTimer(wisp::parentOf(menu.hwnd), kFoldTimer, kFoldPollMilliseconds);
    focusCombo = &menu;
}

void reportChoice(OptionMenuData& menu) {
    for (const int32_t index : scanSelection(menu.hwnd)) {
        // The field is stored before the callback, so that Java code running in selected() already
        // reads the new index.
        storeField(static_cast<Classawt_OptionMenu*>(unhand(menu.hjava))->selectedIndex, index);
        callBack(menu.hjava, "selected", "(I)V", {index});
    }
    TidyCombo(&menu);
}

wisp::Result OptionMenuOwnerSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    const auto sender = [&](wisp::Notice notice) {
        return noticeFrom<OptionMenuData>(procedure, message, IDType::kOptionMenu, notice);
    };
    // The container's other timers come through here too, so the id has to match.
    if (message.code == wisp::msg::kTimer && message.mp1.as<uint32_t>() == kFoldTimer) {
        procedure.note();
        // As long as the list is open a tick changes nothing. The first tick after it has closed
        // folds the menu, which also stops the timer.
        if (focusCombo && !wisp::isDroppedDown(focusCombo->hwnd)) TidyCombo(focusCombo);
    } else if (const auto opening = sender(wisp::Notice::kDropDown)) {
        grow(*opening);
    } else if (const auto changed = sender(wisp::Notice::kChanged)) {
        reportChoice(*changed);
    }
    // Every message goes on to the container's earlier procedure, including those acted on above.
    return passToContainer(procedure, message, &WindowData::pfnOptionMenu);
}

wisp::Result OptionMenuSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    return serveControl(procedure, message);
}

void addItem(OptionMenuData& menu, const Hjava_lang_String* string, int32_t index) {
    menu.insertItem(index, string);
    // The width is worked out anew from the longest item after each insertion, with room for the
    // list's scroll bar.
    setWidth(menu, menu.longest() + wisp::kScrollBarSize + kExtraWidth);
    // A count of 1 after the insertion means that the menu was empty. Its first item is selected
    // at once; later ones leave the selection alone.
    if (wisp::listItemCount(menu.hwnd) == 1) selectItem(menu.hwnd, 0, true);
}

}  // namespace

void Iawt_WServer_optionMenuCreate(Dawt_WServer_optionMenuCreate* request) {
    Operation operation(__func__, request);
    // Naming hopm here refuses a null or foreign menu before any window is created.
    const auto container = operation.record<WindowData>(request->hwnd, request->hopm);
    if (!container) return;
    const auto menu = createControl<OptionMenuData>(request->hopm, *container,
                                                    {.window = {.windowClass = wisp::kDropDownListClass},
                                                     .idType = IDType::kOptionMenu,
                                                     .font = fontFor(*container).get(),
                                                     .procedure = OptionMenuSubClassProc,
                                                     .containerProcedure = OptionMenuOwnerSubClassProc,
                                                     .containerSlot = &WindowData::pfnOptionMenu});
    if (!menu) return;
    // Measuring needs the finished control with its font, so itemHeight can only be set after
    // createControl().
    const int32_t lineHeight = measureText(*menu, "Z").height();
    menu->itemHeight = 2 * wisp::kThinBorder + lineHeight + kItemPadding;
    reshape(menu->hwnd, 0, 0, 0, lineHeight);
}

// Option menus have no separators.
void Iawt_WServer_optionMenuAddSeparator(Dawt_WServer_optionMenuAddSeparator* request) {
    // The temporary still writes both traces and refuses a bad peer; the record that it finds is
    // dropped.
    Operation(__func__, request).record<OptionMenuData>(request->hopm);
}

void awt_WServer_optionMenuDimensions(Hawt_WServer* hawt, Hawt_OptionMenu* hopm) {
    // Only the traces and the check of the peer happen here; no size is worked out or stored.
    Operation(__func__, hawt, hopm).record<OptionMenuData>(hopm);
}

CONTROL_OPERATION(optionMenuAddItem, OptionMenuData, hopm, addItem(control, request->hstr, request->pos))
CONTROL_OPERATION(optionMenuSelect, OptionMenuData, hopm, selectItem(control.hwnd, request->pos, true))
COMMON_CONTROL_OPERATIONS(optionMenu, OptionMenuData, hopm)

}  // namespace awt
