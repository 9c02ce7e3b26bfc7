// Menu bars, their menus and the menus' items.
//
// A menu is an entry of its bar. With its first item or separator it gets a pull-down; until then it is a command
// itself. A command reaches the frame with nothing but an id, so menus and items have ids that are unique in the
// process, from two ranges.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "awt_frame.h"
#include "awt_trace.h"
#include "wisp/controls.h"

namespace awt {

// Attached until the bar's window is destroyed.
struct MenuBarData : Record {
    wisp::Window hwnd{};
    wisp::WindowProc pfn = nullptr;
    Root<Hawt_MenuBar> hjava;
};

// What menus and items share.
struct MenuEntry : Record {
    wisp::Window hwnd{};  // the bar of a menu, the pull-down of an item
    uint16_t id = 0;

    virtual Handle* peer() const = 0;
};

struct MenuData : MenuEntry {
    Root<Hawt_Menu> hjava;
    wisp::WindowProc pfn = nullptr;  // what the pull-down's procedure replaced
    wisp::Window hwndSubMenu{};

    Handle* peer() const override { return hjava; }
};

struct MenuItemData : MenuEntry {
    Root<Hawt_MenuItem> hjava;

    Handle* peer() const override { return hjava; }
};

// The living menus, or the living items, of all frames.
class MenuList {
  public:
    // The trace shows the record that a command finds under `foundLabel`.
    MenuList(uint16_t firstId, uint16_t lastId, const char* foundLabel)
        : firstId_(firstId), lastId_(lastId), foundLabel_(foundLabel) {}

    // Gives the entry the smallest free id. When there is none it gets one beyond the range, whose commands are lost.
    void add(const Ref<MenuEntry>& entry);
    void remove(const MenuEntry& entry);
    // Removes and answers the entries of a bar or a pull-down.
    std::vector<Ref<MenuEntry>> takeAllOf(wisp::Window menu);

    // If a kCommand is that of one of the entries, tells its peer that it is selected.
    void serveCommand(const wisp::Message& message);

  private:
    uint16_t freeId() const;
    Ref<MenuEntry> find(uint16_t id);

    const uint16_t firstId_;
    const uint16_t lastId_;
    const char* const foundLabel_;
    std::mutex lock_;                                  // A leaf lock.
    std::multimap<uint16_t, Ref<MenuEntry>> entries_;  // By id. Guarded by lock_.
};

// Puts a procedure in front of that of the bar's frame, once. `replaced` is where the frame keeps the former one.
void hookFrame(wisp::Window bar, wisp::WindowProc procedure, wisp::WindowProc FrameData::*replaced);

// The whole of such a procedure.
wisp::Result serveFrame(Site site, const wisp::Message& message, MenuList& list, wisp::WindowProc FrameData::*replaced);

// Gives the menu its pull-down, unless it has one. The pull-down's end detaches the menu and its items.
void AddSubMenu(MenuData& menu);

// Does away with all the menus of a bar that is being destroyed.
void MenuInternalDestroy(wisp::Window bar);

}  // namespace awt
