// Menus: the entries of a bar.
#include "awt_menu.h"

#include "awt_geometry.h"
#include "awt_misc.h"
#include "awt_operation.h"

namespace awt {
namespace {

// Manages the entries of menu bars. menuCreate attaches a MenuData, adds it to the shared list
// menus and appends the entry to the bar; menuDispose takes out one entry, MenuInternalDestroy all
// those of a bar, and both finish with discard. Messages to the hooked frame reach serveFrame
// together with that list.
constexpr uint16_t kFirstMenuId = 15;
constexpr uint16_t kLastMenuId = 32766;

MenuList& menus = neverDestroyed<MenuList>(kFirstMenuId, kLastMenuId, "Found xd");

wisp::Result MenuOwnerSubClassProc(const wisp::Message& message) {
    return serveFrame(__func__, message, menus, &FrameData::pfnMenu);
}

// A pull-down needs the record until it has heard of its own end, which may come later than that of its bar.
void discard(const MenuData& menu) {
    // Detaches at once if there is no pull-down or its window could not be destroyed; otherwise
    // the record stays for the pull-down's own end.
    if (!menu.hwndSubMenu || !wisp::destroyWindow(menu.hwndSubMenu)) detachRecord(menu);
}

void setGreyed(const MenuData& menu, bool greyed) {
    check(wisp::setMenuItemAttribute(menu.hwnd, menu.id, wisp::kItemDisabled, greyed));
}

}  // namespace

void MenuInternalDestroy(wisp::Window bar) {
    TraceScope scope(__func__, kServerGroup, "hwnd=%p", printable(bar));
    // The bar's entries have left the list before the first of them is discarded.
    for (const auto& menu : menus.takeAllOf(bar)) discard(static_cast<MenuData&>(*menu));
}

void Iawt_WServer_menuCreate(Dawt_WServer_menuCreate* request) {
    Operation operation(__func__, request);
    const auto bar = operation.record<MenuBarData>(request->hubr, request->hmen, request->hstr);
    if (!bar) return;
    const auto menu = attachRecord<MenuData>(request->hmen);
    if (!menu) return;
    menu->hwnd = bar->hwnd;
    menus.add(menu);
    const std::string title = narrow(request->hstr);
    trace("new item=%s", title.c_str());
    wisp::appendMenuItem(bar->hwnd, menu->id, title);
    forceLayout(wisp::parentOf(bar->hwnd));
    hookFrame(bar->hwnd, MenuOwnerSubClassProc, &FrameData::pfnMenu);
}

void Iawt_WServer_menuShow(Dawt_WServer_menuShow* request) {
    // Showing and hiding only switch the disabled attribute; the entry keeps its place in the bar.
    operate<MenuData>(__func__, request, request->hmen, [](MenuData& menu) { setGreyed(menu, false); });
}

void Iawt_WServer_menuHide(Dawt_WServer_menuHide* request) {
    operate<MenuData>(__func__, request, request->hmen, [](MenuData& menu) { setGreyed(menu, true); });
}

void Iawt_WServer_menuDispose(Dawt_WServer_menuDispose* request) {
    operate<MenuData>(__func__, request, request->hmen, [](MenuData& menu) {
        menus.remove(menu);
        wisp::deleteMenuItem(menu.hwnd, menu.id);
        // Comes last, as it may give up the record, whose hwnd and id are still needed above.
        discard(menu);
    });
}

void Iawt_WServer_menuAddSeparator(Dawt_WServer_menuAddSeparator* request) {
    operate<MenuData>(__func__, request, request->hmen, [](MenuData& menu) {
        // Has to come first, because the separator goes into hwndSubMenu.
        AddSubMenu(menu);
        wisp::appendMenuSeparator(menu.hwndSubMenu);
    });
}

}  // namespace awt
