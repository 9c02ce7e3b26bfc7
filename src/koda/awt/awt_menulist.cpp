// The ids of menus and items, and the way from a frame's command to its peer.
#include "awt_callback.h"
#include "awt_menu.h"
#include "awt_operation.h"

namespace awt {

uint16_t MenuList::freeId() const {
    uint16_t id = firstId_;
    for (const auto& entry : entries_) {
        if (entry.first != id || id > lastId_) break;
        ++id;
    }
    return id;
}

void MenuList::add(const Ref<MenuEntry>& entry) {
    {
        std::scoped_lock lock(lock_);
        entry->id = freeId();
        entries_.emplace(entry->id, entry);
    }
    if (entry->id > lastId_) reportExhaustion();
    trace("Window id=%u", entry->id);
}

void MenuList::remove(const MenuEntry& entry) {
    std::scoped_lock lock(lock_);
    for (auto [at, end] = entries_.equal_range(entry.id); at != end;) {
        at = at->second.get() == &entry ? entries_.erase(at) : std::next(at);
    }
}

std::vector<Ref<MenuEntry>> MenuList::takeAllOf(wisp::Window menu) {
    std::vector<Ref<MenuEntry>> taken;
    std::scoped_lock lock(lock_);
    std::erase_if(entries_, [&](const auto& entry) {
        if (entry.second->hwnd != menu) return false;
        taken.push_back(entry.second);
        return true;
    });
    return taken;
}

Ref<MenuEntry> MenuList::find(uint16_t id) {
    std::scoped_lock lock(lock_);
    const auto entry = entries_.find(id);
    return entry == entries_.end() ? nullptr : entry->second;
}

void MenuList::serveCommand(const wisp::Message& message) {
    const auto command = message.mp1.as<wisp::Command>();
    if (command.source != wisp::CommandSource::kMenu || command.id < firstId_ || command.id > lastId_) return;
    trace(kProcedureGroup, "Window id=%u", command.id);
    const Ref<MenuEntry> entry = find(command.id);
    trace(kProcedureGroup, "%s=%p", foundLabel_, static_cast<void*>(entry.get()));
    if (entry) callBack(entry->peer(), "selected", "()V");
}

void hookFrame(wisp::Window bar, wisp::WindowProc procedure, wisp::WindowProc FrameData::*replaced) {
    const wisp::Window owner = wisp::ownerOf(bar);
    trace("Using owner hwnd=%p", printable(owner));
    if (const auto frame = recordOf<FrameData>(owner)) subclassOnce(owner, procedure, (*frame).*replaced);
}

wisp::Result serveFrame(Site site, const wisp::Message& message, MenuList& list,
                        wisp::WindowProc FrameData::*replaced) {
    Procedure procedure(site, message);
    if (message.code == wisp::msg::kCommand) {
        procedure.note();
        list.serveCommand(message);
    }
    const auto frame = recordOf<FrameData>(message.window);
    return procedure.passOn(frame ? (*frame).*replaced : nullptr);
}

}  // namespace awt
