// Presentation parameters, and the default window procedure that applies them.
#include "graphics/font.h"
#include "manager/tree.h"

namespace wisp {
namespace {

// Stores optional font and colour settings on window nodes, reads them back along the owner chain
// when inheritance is asked for, and gives the default answer to window messages. The two
// templates below do the work for all three settings, which differ only in the pointer to member
// they pass. A setter changes the node under the lock and tells the window's procedure after the
// lock is released. Default painting reads the background through the same lookup.
template <class T>
using Parameter = std::optional<T> Node::*;

template <class T>
std::optional<T> lookUp(const Node* node, Parameter<T> parameter, Inherit inherit) {
    while (node && !(node->*parameter) && inherit == Inherit::kFromOwners) node = findNode(node->owner);
    return node ? node->*parameter : std::nullopt;
}

template <class T>
std::optional<T> queryParam(Window window, Parameter<T> parameter, Inherit inherit) {
    Guard guard;
    return lookUp(findNode(window), parameter, inherit);
}

template <class T>
bool setParam(Window window, Presentation which, Parameter<T> parameter, T value) {
    const bool found = change(window, [&](Node& node) {
        node.*parameter = std::move(value);
        invalidateAll(node);
    });
    // Sent after `change` has let go of the lock, because the procedure may run in another thread
    // that needs it. For a missing window `dispatchMessage` simply answers 0.
    sendMessage(window, msg::kPresentationChanged, Param::of(which));
    return found;
}

void paintBackground(Window window) {
    // A procedure that answers 0 here keeps the fill from happening.
    const bool erase = sendMessage(window, msg::kEraseBackground) != 0;
    Painting painting(window);
    if (erase) fillRect(painting, painting.area(), backgroundParam(window).value_or(kDefaultBackground));
}

Result handOn(const Message& message) {
    const Window next = query(message.window, [](Node& node) {
        if (node.top || !node.parent) return Window{};
        // The owner may have been destroyed since it was set, and then the parent gets the
        // message.
        return findNode(node.owner) ? node.owner : node.parent->handle;
    });
    // The wheel's point is relative to the window that gets the message, so each hop must map it
    // anew.
    const Param mp1 =
        message.code == msg::kWheel ? Param::of(mapPoint(message.window, next, message.point())) : message.mp1;
    return sendMessage(next, message.code, mp1, message.mp2);
}

}  // namespace

bool setFontParam(Window window, std::string_view nameSize) {
    // A name that `chooseFont` refuses stops here, with nothing stored and no message sent.
    return chooseFont(nameSize) && setParam(window, Presentation::kFont, &Node::font, std::string(nameSize));
}

bool setForegroundParam(Window window, Color color) {
    return setParam(window, Presentation::kForeground, &Node::foreground, color & kWhite);
}

bool setBackgroundParam(Window window, Color color) {
    return setParam(window, Presentation::kBackground, &Node::background, color & kWhite);
}

// Takes no lock, so the caller must already hold it, as it must to have a `Node` at all.
std::optional<std::string> fontParam(const Node& node, Inherit inherit) { return lookUp(&node, &Node::font, inherit); }

std::optional<std::string> fontParam(Window window, Inherit inherit) {
    return queryParam(window, &Node::font, inherit);
}

std::optional<Color> foregroundParam(Window window, Inherit inherit) {
    return queryParam(window, &Node::foreground, inherit);
}

std::optional<Color> backgroundParam(Window window, Inherit inherit) {
    return queryParam(window, &Node::background, inherit);
}

Result defaultWindowProc(const Message& message) {
    switch (message.code) {
        case msg::kPaint: paintBackground(message.window); return 0;
        case msg::kEraseBackground: return 1;
        case msg::kPointerMove: setPointerShape(PointerShape::kArrow); return 0;
        case msg::kKey:
        // Each hop is a new send, so the climb goes on only while procedures leave the message to
        // this default.
        case msg::kWheel: return handOn(message);
        default: return 0;
    }
}

}  // namespace wisp
