// Menu items, and the pull-downs that hold them.
#include "awt_menu.h"
#include "awt_misc.h"
#include "awt_operation.h"

namespace awt {
namespace {

constexpr uint16_t kFirstItemId = 32768;
constexpr uint16_t kLastItemId = 65534;

MenuList& items = neverDestroyed<MenuList>(kFirstItemId, kLastItemId, "Found");

wisp::Result MenuItemOwnerSubClassProc(const wisp::Message& message) {
    return serveFrame(__func__, message, items, &FrameData::pfnMenuItem);
}

wisp::Result MenuItemSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    const auto menu = recordOf<MenuData>(message.window);
    if (!menu) return procedure.answer(0);
    if (message.code == wisp::msg::kDestroy) {
        procedure.note();
        for (const auto& item : items.takeAllOf(message.window)) detachRecord(static_cast<MenuItemData&>(*item));
        detachRecord(*menu);
    }
    return procedure.passOn(menu->pfn);
}

template <class Request>
void setAttribute(Site site, Request* request, wisp::MenuAttribute attribute, bool on) {
    operate<MenuItemData>(site, request, request->huit, [&](MenuItemData& item) {
        check(wisp::setMenuItemAttribute(item.hwnd, item.id, attribute, on));
    });
}

}  // namespace

void AddSubMenu(MenuData& menu) {
    if (menu.hwndSubMenu) return;
    TraceScope scope(__func__, kServerGroup, "ptr=%p", static_cast<void*>(&menu));
    menu.hwndSubMenu = check(wisp::createPullDown(menu.hwnd));
    trace("Submenu hwnd=%p", printable(menu.hwndSubMenu));
    setRecord(menu.hwndSubMenu, &menu);
    menu.pfn = check(wisp::subclassWindow(menu.hwndSubMenu, MenuItemSubClassProc));
    check(wisp::setMenuItemPullDown(menu.hwnd, menu.id, menu.hwndSubMenu));
}

void Iawt_WServer_menuItemCreate(Dawt_WServer_menuItemCreate* request) {
    Operation operation(__func__, request);
    const auto menu = operation.record<MenuData>(request->hmen, request->huit, request->hstr);
    if (!menu) return;
    AddSubMenu(*menu);
    const auto item = menu->hwndSubMenu ? attachRecord<MenuItemData>(request->huit) : nullptr;
    if (!item) return;
    item->hwnd = menu->hwndSubMenu;
    items.add(item);
    const std::string label = narrow(request->hstr);
    trace("new item=%s", label.c_str());
    wisp::appendMenuItem(item->hwnd, item->id, label);
    hookFrame(menu->hwnd, MenuItemOwnerSubClassProc, &FrameData::pfnMenuItem);
}

void Iawt_WServer_menuItemDispose(Dawt_WServer_menuItemDispose* request) {
    operate<MenuItemData>(__func__, request, request->huit, [](MenuItemData& item) {
        items.remove(item);
        wisp::deleteMenuItem(item.hwnd, item.id);
        detachRecord(item);
    });
}

void Iawt_WServer_menuItemEnable(Dawt_WServer_menuItemEnable* request) {
    setAttribute(__func__, request, wisp::kItemDisabled, false);
}

void Iawt_WServer_menuItemDisable(Dawt_WServer_menuItemDisable* request) {
    setAttribute(__func__, request, wisp::kItemDisabled, true);
}

void Iawt_WServer_menuItemSetMark(Dawt_WServer_menuItemSetMark* request) {
    setAttribute(__func__, request, wisp::kItemChecked, static_cast<uint16_t>(request->state) != 0);
}

void Iawt_WServer_menuItemGetMark(Dawt_WServer_menuItemGetMark* request) {
    operate<MenuItemData>(__func__, request, request->huit, [&](MenuItemData& item) {
        request->reply = static_cast<int32_t>(wisp::menuItemAttribute(item.hwnd, item.id, wisp::kItemChecked));
    });
}

}  // namespace awt
