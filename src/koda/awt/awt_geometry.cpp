// Coordinate conversions, and the ways of placing a window that all peers share.
#include "awt_geometry.h"

#include "awt_trace.h"

namespace awt {

// Turns vertical coordinates over between a top and a bottom origin, and builds the moving, sizing
// and laying out of windows on that. moveTo passes its y through cnvY, which reads the window's
// present height, so a size has to be set before the move that depends on it. writeBackOrigin uses
// the same conversion in the other direction. Sums are made in 64 bits and saturated.
int32_t grpY(wisp::Window hwnd, int32_t y) {
    TraceScope scope(__func__, kServerGroup, "hwnd=%p,y=%i", printable(hwnd), y);
    const int32_t result = saturate(int64_t{positionOf(hwnd).height} - y - 1);
    scope.setResult("rc=%i", result);
    return result;
}

int32_t cnvY(wisp::Window hwnd, int32_t y) {
    TraceScope scope(__func__, kServerGroup, "hwnd=%p,y=%i", printable(hwnd), y);
    const wisp::Window parent = check(wisp::parentOf(hwnd));
    // In a parent 480 high, a window 100 high at y 20 gives 360, and 360 gives 20 again. Without a
    // parent the result is 0.
    const int32_t result = parent ? saturate(int64_t{positionOf(parent).height} - positionOf(hwnd).height - y) : 0;
    scope.setResult("rc=%i", result);
    return result;
}

wisp::Position positionOf(wisp::Window window, Where where) {
    return check(wisp::queryPosition(window), where).value_or(wisp::Position());
}

bool isShown(wisp::Window window, Where where) { return positionOf(window, where).flags & wisp::kShow; }

void moveTo(wisp::Window window, int32_t x, int32_t y, Where where) {
    check(wisp::moveWindow(window, x, cnvY(window, y)), where);
}

void reshape(wisp::Window window, int32_t x, int32_t y, int32_t width, int32_t height, Where where) {
    check(wisp::sizeWindow(window, width, height), where);
    moveTo(window, x, y, where);
}

void resetGeometry(wisp::Window window, Where where) {
    check(wisp::sizeWindow(window, 1, 1), where);
    reshape(window, 0, 0, 0, 0, where);
}

void forceLayout(wisp::Window window, Where where) {
    const wisp::Position now = positionOf(window, where);
    // At the largest int32_t the sum saturates, and the size stays as it was.
    check(wisp::sizeWindow(window, saturate(int64_t{now.width} + 1), saturate(int64_t{now.height} + 1)), where);
    check(wisp::sizeWindow(window, now.width, now.height), where);
}

void writeBackOrigin(Classawt_Component* peer, wisp::Window window, const wisp::Position& position) {
    // Wisp reports the bottom edge, while the peer's y is that of the top edge.
    const int32_t y = cnvY(window, position.y);
    storeField(peer->x, position.x);
    storeField(peer->y, y);
    trace(kProcedureGroup, "nX=%i,nY=%i", position.x, y);
}

void writeBackSize(Classawt_Component* peer, int32_t width, int32_t height) {
    storeField(peer->width, width);
    storeField(peer->height, height);
    storeField(peer->marginHeight, 0);
    storeField(peer->marginWidth, 0);
    trace(kProcedureGroup, "nW=%i,nH=%i", width, height);
}

}  // namespace awt
