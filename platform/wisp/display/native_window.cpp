// The window of the user's desktop that shows one top-level window.
#include "display/native_window.h"

#include <SDL.h>

#include <cstdio>
#include <utility>

#include "display/x11.h"

namespace wisp {
namespace {

// Keeps one SDL2 window in step with one top-level window, in both directions. `follow` carries
// the program's title, placements and raises to the desktop, `showChanges` copies the damaged
// pixels, and `reportUserPlacement` sends the user's moves back. `known_` holds what was last
// asked of the desktop or last seen there, and a difference from it is what makes these methods
// act.
std::string utf8(std::string_view latin1) {
    std::string text;
    for (char c : latin1) {
        const auto code = static_cast<uint8_t>(c);
        // Latin-1 codes from 0x80 take two bytes: 0xE9 becomes 0xC3 0xA9.
        if (code >= 0x80) text += static_cast<char>(0xC0 | code >> 6);
        text += code >= 0x80 ? static_cast<char>(0x80 | (code & 0x3F)) : c;
    }
    return text;
}

uint32_t flagsFor(std::optional<uint32_t> frameStyle) {
    // A window without a frame style is shown as a popup, which gets no border and no place in the
    // task bar.
    if (!frameStyle) return SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    uint32_t flags = 0;
    if (!(*frameStyle & kTitleBar)) flags |= SDL_WINDOW_BORDERLESS;
    if (!(*frameStyle & kTaskList)) flags |= SDL_WINDOW_SKIP_TASKBAR;
    if (*frameStyle & kSizingBorder) flags |= SDL_WINDOW_RESIZABLE;
    return flags;
}

void setIcon(SDL_Window* native, IconCopy icon) {
    if (icon.pixels.empty()) return;
    // The surface borrows the pixels of `icon`, which must outlive it. SDL2 keeps its own copy of
    // the icon, so both may go afterwards.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.size.width, icon.size.height, 32,
                                                            icon.size.width * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetWindowIcon(native, image);
    SDL_FreeSurface(image);
}

Size sizeOf(const Box& box) { return {box.x2 - box.x1, box.y2 - box.y1}; }

Point cornerOf(const Box& box) { return {box.x1, box.y1}; }

SDL_Rect sdlRect(const Box& box) { return {box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1}; }

std::vector<SDL_Rect> copyChangesTo(Window window, SDL_Surface& target) {
    const PixelBuffer buffer{
        static_cast<uint8_t*>(target.pixels), static_cast<size_t>(target.pitch), {target.w, target.h}};
    std::vector<SDL_Rect> rects;
    for (const Box& box : copyChanges(window, buffer)) rects.push_back(sdlRect(box));
    return rects;
}

// For a desktop whose pixels are not laid out like ours.
std::vector<SDL_Rect> convertChangesTo(Window window, SDL_Surface& target) {
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, target.w, target.h, 32, SDL_PIXELFORMAT_RGB888);
    // Returning before `copyChangesTo` leaves the damage on the window, to be shown by a later
    // refresh.
    if (!ours) return {};
    const std::vector<SDL_Rect> rects = copyChangesTo(window, *ours);
    // `rect` is a copy because SDL2 writes the clipped rectangle back into it, and the caller
    // needs the list as it was.
    for (SDL_Rect rect : rects) SDL_BlitSurface(ours, &rect, &target, &rect);
    SDL_FreeSurface(ours);
    return rects;
}

}  // namespace

NativeWindow::NativeWindow(const SceneWindow& wanted, const NativeWindow* owner)
    : known_(wanted), normalBox_(wanted.box) {
    known_.title.clear();  // `follow` names the window, so whoever finds it by its title finds it in its place
    // With the count at 0, the first `follow` raises a frame that the program has raised before.
    known_.raises = 0;
    const SDL_Rect rect = sdlRect(wanted.box);
    // Created hidden, so that the icon, the owner and the dialog mark are in place before the
    // desktop first shows it.
    native_ = SDL_CreateWindow("", rect.x, rect.y, rect.w, rect.h, flagsFor(wanted.frameStyle) | SDL_WINDOW_HIDDEN);
    if (!native_) {
        std::fprintf(stderr, "wisp: the desktop refused a window: %s\n", SDL_GetError());
        return;
    }
    desktopId_ = desktopIdOf(native_);
    setIcon(native_, iconOf(wanted.window));
    if (owner) beTransientFor(*owner);
    if (wanted.frameStyle && *wanted.frameStyle & kDialog) markAsDialog(native_);
    SDL_ShowWindow(native_);
    if (wanted.frameStyle) {
        // The desktop has put its border where our pixels belong. SDL2 allows for the border once it has heard of it.
        SDL_PumpEvents();
        SDL_SetWindowPosition(native_, rect.x, rect.y);
    }
    markAllChanged(wanted.window);
}

NativeWindow::~NativeWindow() {
    if (native_) destroyWithoutWaiting(native_);
}

uint32_t NativeWindow::id() const { return native_ ? SDL_GetWindowID(native_) : 0; }

void NativeWindow::beTransientFor(const NativeWindow& owner) {
    if (native_ && owner.native_) SDL_SetWindowModalFor(native_, owner.native_);
}

void NativeWindow::returnWith(const NativeWindow& owner) {
    beTransientFor(owner);
    if (native_) unminimize(native_);
}

void NativeWindow::readState() {
    // Without an answer from the desktop, the last known state stands.
    if (const std::optional<bool> maximized = isMaximized(native_)) maximized_ = *maximized;
}

std::optional<Box> NativeWindow::boxBeforeMaximized() const {
    return maximized_ ? std::optional(normalBox_) : std::nullopt;
}

void NativeWindow::maximize() {
    if (!native_) return;
    // From here on `placeAt` leaves `normalBox_` alone, so it still holds the box to restore to.
    maximized_ = true;
    SDL_MaximizeWindow(native_);
}

Box NativeWindow::boxOnDesktop() const {
    SDL_Rect rect{};
    SDL_GetWindowPosition(native_, &rect.x, &rect.y);
    SDL_GetWindowSize(native_, &rect.w, &rect.h);
    return {rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
}

void NativeWindow::placeAt(const Box& box) {
    if (sizeOf(box) != sizeOf(known_.box)) {
        SDL_SetWindowSize(native_, sizeOf(box).width, sizeOf(box).height);
        markAllChanged(window());
    }
    if (cornerOf(box) != cornerOf(known_.box)) SDL_SetWindowPosition(native_, box.x1, box.y1);
    // Remembering the box here keeps `reportUserPlacement` from taking the program's own placement
    // for a move by the user, once the desktop has the window there.
    known_.box = box;
    if (!maximized_) normalBox_ = box;
}

void NativeWindow::follow(const SceneWindow& wanted) {
    if (!native_) return;
    if (wanted.title != known_.title) {
        SDL_SetWindowTitle(native_, utf8(known_.title = wanted.title).c_str());
        writeLegacyName(native_, known_.title);
    }
    // The count decides, not the box: after a move by the user, `wanted.box` may still be the old
    // place, and following it would pull the window back.
    if (std::exchange(known_.placements, wanted.placements) != wanted.placements) placeAt(wanted.box);
    if (std::exchange(known_.raises, wanted.raises) != wanted.raises && wanted.frameStyle) SDL_RaiseWindow(native_);
}

void NativeWindow::reportUserPlacement() {
    // Only frames are reported, since a popup stays where the program puts it.
    if (!native_ || !known_.frameStyle) return;
    const Box box = boxOnDesktop();
    if (sizeOf(box) == sizeOf(known_.box) && cornerOf(box) == cornerOf(known_.box)) return;
    known_.box = box;
    readState();  // the desktop may tell of the new box before it tells of the state that led to it
    if (!maximized_) normalBox_ = box;
    // The count goes along so that `reportPlacement` can drop this report if the program has
    // placed the window again meanwhile.
    reportPlacement(window(), known_.placements, box);
}

void NativeWindow::showChanges() {
    // Fetched anew each time, because a resize invalidates the surface that SDL2 gave out before.
    SDL_Surface* target = native_ ? SDL_GetWindowSurface(native_) : nullptr;
    if (!target) return;
    const bool sameLayout = target->format->format == SDL_PIXELFORMAT_RGB888;
    const auto rects = sameLayout ? copyChangesTo(window(), *target) : convertChangesTo(window(), *target);
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(native_, rects.data(), static_cast<int>(rects.size()));
}

}  // namespace wisp
