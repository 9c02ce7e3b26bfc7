// Between Java's geometry, whose origin is at the top left, and Wisp's, whose origin is at the bottom left.
// Failures are reported under the caller's name.
#pragma once

#include <algorithm>
#include <atomic>

#include "awt_failure.h"
#include "awt_peers.h"
#include "wisp/window.h"

namespace awt {

// Java may name any coordinate. One that is far outside must stay outside, on the same side.
inline int32_t saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A row of the window, counted from the other edge.
int32_t grpY(wisp::Window hwnd, int32_t y);
// The distance of a window's top edge from its parent's, for that of their bottom edges; and the reverse.
int32_t cnvY(wisp::Window hwnd, int32_t y);

// All zeros on failure.
wisp::Position positionOf(wisp::Window window, Where where = Where::current());
// The window's own visibility, whatever that of its ancestors.
bool isShown(wisp::Window window, Where where = Where::current());

// Puts the window's top-left corner at this Java position.
void moveTo(wisp::Window window, int32_t x, int32_t y, Where where = Where::current());
// Sizes the window first, since its height counts for the move.
void reshape(wisp::Window window, int32_t x, int32_t y, int32_t width, int32_t height, Where where = Where::current());
// Takes a new window through the size 1 by 1 to an empty one in its parent's top-left corner.
void resetGeometry(wisp::Window window, Where where = Where::current());
// Makes a window lay itself out again, by sizing it up by a pixel and back.
void forceLayout(wisp::Window window, Where where = Where::current());

// For a field that changes by the user's doing, while any Java thread may be reading it.
inline void storeField(int32_t& field, int32_t value) {
    std::atomic_ref(field).store(value, std::memory_order_relaxed);
}

// Tell the peer what Wisp has reported of its window.
void writeBackOrigin(Classawt_Component* peer, wisp::Window window, const wisp::Position& position);
void writeBackSize(Classawt_Component* peer, int32_t width, int32_t height);

}  // namespace awt
