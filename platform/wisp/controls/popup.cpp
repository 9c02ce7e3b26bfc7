// Placing, painting and watching over a pop-up.
#include "controls/popup.h"

#include "controls/control.h"

namespace wisp {
namespace {

// Shows a box of the host's window as a desktop window of its own. The constructor shifts the box
// onto the screen, creates the window and ties it to the object through the window pointer, which
// the procedure uses to find the painter. A timer compares the host's corner with the one noted at
// the start and tells the host when it has moved or gone.
constexpr std::string_view kPopupClass = "Popup";
constexpr uint32_t kWatchTimer = 1;
constexpr uint32_t kWatchInterval = 100;

Point topLeftOnDesktop(Window window) { return mapPoint(window, kDesktop, {0, windowRect(window).top}); }

Box keptOnScreen(Window host, Box box) {
    Rect rect = desktopRect(host, box);
    Size screen = screenSize();
    // The left edge wins: a box wider than the screen starts at 0 and runs off to the right. In
    // the next line the top edge wins likewise.
    box.x += std::max(std::min(screen.width - rect.right, 0), -rect.left);
    box.y -= std::min(std::max(-rect.bottom, 0), screen.height - rect.top);
    return box;
}

}  // namespace

Rect desktopRect(Window window, Box box) {
    Point corner = topLeftOnDesktop(window);
    // Boxes count y downwards from the window's top, the desktop upwards. With the corner at (100,
    // 500), a box at (10, 20) of 50 by 30 gives left 110, bottom 450, right 160, top 480.
    return {corner.x + box.x, corner.y - box.bottom(), corner.x + box.right(), corner.y - box.y};
}

void registerPopupClass() { registerClass(kPopupClass, Popup::procedure); }

Popup::Popup(Window host, Box box, Painter painter)
    : host_(host), hostCorner_(topLeftOnDesktop(host)), box_(keptOnScreen(host, box)), painter_(std::move(painter)) {
    Rect rect = desktopRect(host, box_);
    window_ = createWindow({.windowClass = kPopupClass,
                            .parent = kDesktop,
                            .owner = host,
                            .origin = {rect.left, rect.bottom},
                            .size = {rect.width(), rect.height()}});
    setWindowPointer(window_, this);
    startTimer(window_, kWatchTimer, kWatchInterval);
    showWindow(window_, true);
}

Popup::~Popup() {
    // The pointer is cleared first, so a message that arrives during destruction finds no object
    // and is answered with 0.
    setWindowPointer(window_, nullptr);
    destroyWindow(window_);
}

Result Popup::procedure(const Message& message) {
    auto* popup = static_cast<Popup*>(windowPointer(message.window));
    if (!popup) return 0;
    if (message.code == msg::kPaint) {
        Painting painting(message.window);
        Typeface font = Typeface::of(painting);
        popup->painter_(Canvas(painting, popup->box_, font));
    } else if (message.code == msg::kTimer) {
        // The popup is not touched after the message is sent, so the host may destroy it while
        // handling the message.
        Window host = popup->host_;
        if (!isShowing(host) || topLeftOnDesktop(host) != popup->hostCorner_) sendMessage(host, msg::kCaptureLost);
    }
    return 0;
}

}  // namespace wisp
