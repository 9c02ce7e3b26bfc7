// Lists, which tell their handler of each item that becomes selected.
#include "awt_list.h"

namespace awt {
namespace {

// Runs list boxes, and the item handling that ListData inherits from ItemsData. listCreate hooks
// both the list and its container; a change notice reaches ListOwnerSubClassProc, where
// scanSelection compares the selection with the marks in the item handles, and each newly selected
// index goes to the Java handler. Java's own changes go through selectItem, which clears outdated
// marks and calls no handler. The widest item is measured when first asked for and remembered
// until items are deleted.
constexpr int32_t kInitialColumns = 5;

enum SelectionMark : uint32_t { kUnreported = 0, kReported = 1 };

struct ListData : ItemsData {
    Root<Hawt_ChoiceHandler> hhnd;
    bool resize = false;  // it takes the width of its longest item
    int32_t fontheight = 0;

    // Multiplied in 64 bits: a font height of 20 and 200000000 rows make 4000000000, which
    // saturate brings back into the range of int32_t.
    int32_t heightOf(int32_t rows) const { return saturate(int64_t{fontheight} * rows); }
};

// Item 3 is selected if the search after item 2 answers 3. A negative index is answered with false
// before the list is asked.
bool isSelected(wisp::Window list, int32_t index) {
    return index >= 0 && wisp::nextSelectedItem(list, index - 1) == index;
}

wisp::Result ListOwnerSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    if (const auto list = noticeFrom<ListData>(procedure, message, IDType::kList, wisp::Notice::kChanged)) {
        // The scan is complete, with its marks set, before the first callback runs, so a handler
        // that changes the list cannot disturb it.
        for (const int32_t index : scanSelection(list->hwnd)) {
            callBackWith(list->hhnd, "selected", "(Lawt/Component;I)V", list->hjava, {index});
        }
    }
    return passToContainer(procedure, message, &WindowData::pfnList);
}

wisp::Result ListSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    return serveControl(procedure, message);
}

void setVisibleRows(const ListData& list, int32_t rows) {
    reshape(list.hwnd, list.dimensions.originX, list.dimensions.originY, positionOf(list.hwnd).width,
            list.heightOf(rows));
}

}  // namespace

void ItemsData::insertItem(int32_t index, const Hjava_lang_String* string) {
    const std::string text = tracedText("new item", string);
    if (!check(wisp::insertListItem(hwnd, index, text) != wisp::kNoItem)) return;
    // An unset width stays unset, since the older items have not been measured; longest() then
    // goes through the whole list. If 80 is remembered and the new item is 95 wide, it becomes 95.
    if (longest_) longest_ = std::max(*longest_, measureText(*this, text).width());
}

// Beyond the end of the list there is nothing more to delete.
void ItemsData::deleteItems(int32_t start, int32_t end) {
    // The widest item may be among the deleted ones.
    longest_.reset();
    // The end is included: 2 to 4 makes three deletions, all at index 2, because the later items
    // move up. An end before the start deletes nothing.
    for (int64_t left = int64_t{end} - start + 1; left > 0 && wisp::deleteListItem(hwnd, start);) --left;
}

int32_t ItemsData::longest() {
    if (!longest_) longest_ = LongestListItem(hwnd);
    return *longest_;
}

// Walks through the items and the selected ones in step, asking for the next selected item only
// when one is reached. With items 1 and 3 selected and marks on 1 and 2, item 1 is skipped, 2
// loses its mark, and 3 is marked and returned.
std::vector<int32_t> scanSelection(wisp::Window list) {
    std::vector<int32_t> fresh;
    int32_t nextSelected = wisp::nextSelectedItem(list);
    for (int32_t index = 0, count = wisp::listItemCount(list); index < count; ++index) {
        const bool selected = index == nextSelected;
        if (selected) nextSelected = wisp::nextSelectedItem(list, index);
        const SelectionMark mark = selected ? kReported : kUnreported;
        if (wisp::listItemHandle(list, index) == mark) continue;
        trace(kProcedureGroup, selected ? "List item selected=%i" : "List item deselected=%i", index);
        check(wisp::setListItemHandle(list, index, mark));
        if (selected) fresh.push_back(index);
    }
    return fresh;
}

// An item that kept its mark here would go unreported when the user selects it again.
void selectItem(wisp::Window list, int32_t index, bool selected) {
    std::vector<int32_t> before;
    // Noted beforehand, because selecting one item can deselect another that the call does not
    // name. If item 2 is selected and Java selects 5 in a single-selection list, 2 is found
    // deselected below and loses its mark.
    for (int32_t at = wisp::kNoItem; (at = wisp::nextSelectedItem(list, at)) != wisp::kNoItem;) before.push_back(at);
    check(wisp::selectListItem(list, index, selected));
    for (const int32_t at : before) {
        if (!isSelected(list, at)) check(wisp::setListItemHandle(list, at, kUnreported));
    }
}

void Iawt_WServer_listCreate(Dawt_WServer_listCreate* request) {
    Operation operation(__func__, request);
    const auto container = operation.record<WindowData>(request->hwnd, request->hlst, request->hhnd);
    if (!container) return;
    const uint32_t style = request->multi == 1 ? uint32_t{wisp::kMultipleSelection} : 0;
    const auto list = createControl<ListData>(request->hlst, *container,
                                              {.window = {.windowClass = wisp::kListBoxClass, .style = style},
                                               .idType = IDType::kList,
                                               .font = fontFor(*container).get(),
                                               .procedure = ListSubClassProc,
                                               .containerProcedure = ListOwnerSubClassProc,
                                               .containerSlot = &WindowData::pfnList});
    if (!list) return;
    // If the metrics cannot be had, default ones stand in and the creation goes on.
    const auto metrics = check(wisp::fontMetrics(wisp::WindowSpace(list->hwnd))).value_or(wisp::FontMetrics());
    list->hhnd = request->hhnd;
    list->resize = request->resize == 1;
    list->fontheight = metrics.maxBaselineExtent;
    trace("Setting item height=%i", list->fontheight);
    // The same height that heightOf multiplies, so that the requested number of rows fits the
    // window.
    check(wisp::setListItemHeight(list->hwnd, list->fontheight));
    list->startAt(kInitialColumns * metrics.averageCharWidth, list->heightOf(request->vlines));
}

void Iawt_WServer_listAddItem(Dawt_WServer_listAddItem* request) {
    Operation operation(__func__, request);
    const auto list = operation.record<ListData>(request->hlst, request->hstr);
    if (!list) return;
    list->insertItem(wisp::kAtEnd, request->hstr);
    // The scroll bar's size is added so that it does not take its room from the widest item.
    if (list->resize) setWidth(*list, list->longest() + wisp::kScrollBarSize);
}

void awt_WServer_listDimensions(Hawt_WServer* hawt, Hawt_List* hlst) {
    Operation(__func__, hawt, hlst).record<ListData>(hlst);
}

CONTROL_OPERATION(listDelItems, ListData, hlst, control.deleteItems(request->start, request->end))
CONTROL_OPERATION(listSelect, ListData, hlst, selectItem(control.hwnd, request->pos, true))
CONTROL_OPERATION(listDeselect, ListData, hlst, selectItem(control.hwnd, request->pos, false))
CONTROL_OPERATION(listIsSelected, ListData, hlst, request->reply = isSelected(control.hwnd, request->pos))
CONTROL_OPERATION(listMakeVisible, ListData, hlst, check(wisp::setTopListItem(control.hwnd, request->pos)))
CONTROL_OPERATION(listSetNVisible, ListData, hlst, setVisibleRows(control, request->vlines))
COMMON_CONTROL_OPERATIONS(list, ListData, hlst)

}  // namespace awt
