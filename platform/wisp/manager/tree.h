// The window tree, and what the parts of the manager ask of each other about it.
//
// A `Node*` is good only while the lock is held. Across a message, code keeps the handle and looks it up again, since
// any procedure may destroy any window.
#pragma once

#include <list>
#include <map>

#include "graphics/lock.h"
#include "graphics/surface.h"
#include "manager/siblings.h"
#include "wisp/window.h"

namespace wisp {

struct ThreadQueue;

struct FrameState {
    uint32_t style = 0;
    Window client;
    Window menuBar;
    Window lastFocus;
    bool minimized = false;
    Size iconSize;
    std::vector<uint32_t> iconPixels;
};

struct TopLevel {
    std::shared_ptr<Surface> surface = std::make_shared<Surface>();
    std::optional<FrameState> frame;  // none for a pop-up
    // Counts of what the program has asked for, by which the display tells that from its own news.
    uint32_t placements = 0;
    uint32_t raises = 0;
};

enum class Life { kAlive, kDoomed, kHeardDestroy };

struct Node {
    Window handle;
    Node* parent = nullptr;
    std::list<Node*> children;           // the topmost last
    std::list<Node*>::iterator place{};  // in the parent's `children`, so that leaving or rising costs the same always
    SiblingIndex childIndex;             // the children by where they lie
    int64_t stacking = 0;                // greater than that of the siblings below
    Box indexedBox{};                    // where the parent's index has it
    bool indexed = false;
    Window owner;
    ThreadQueue* queue = nullptr;  // null for the two roots
    std::unique_ptr<TopLevel> top;
    Life life = Life::kAlive;

    std::string className;
    WindowProc procedure = nullptr;
    std::string text;
    uint32_t style = 0;
    uint16_t id = 0;
    void* windowPointer = nullptr;
    void* classPointer = nullptr;

    Point corner;  // the top-left one, down from the parent's
    Size size;
    bool shown = false;
    bool enabled = true;

    std::optional<std::string> font;
    std::optional<Color> foreground;
    std::optional<Color> background;

    Area invalid;  // from the window's top-left corner
    bool paintDue = false;
    // Read it through `placementOf` or `viewportOf`. Each part is good while no change that it depends on came later.
    Viewport viewport;
    uint64_t placedAt = 0;         // when its box, surface and extent were worked out
    uint64_t visibleAt = 0;        // when its visible area was
    uint64_t childrenChanged = 0;  // when a child last came, went, moved, was sized, shown, hidden or raised

    FrameState* frame() const { return top && top->frame ? &*top->frame : nullptr; }
    Box boxInParent() const { return {corner.x, corner.y, corner.x + size.width, corner.y + size.height}; }
};

struct Tree {
    HandleTable<Window, Node> nodes;
    std::map<std::string, WindowProc, std::less<>> classes;
    uint64_t clock = 1;          // counts the changes of layout
    uint64_t layoutVersion = 1;  // the last change that every viewport depends on
    uint64_t layoutWork = 0;     // windows looked at while laying out and exposing, for tests

    Tree();
    uint64_t tick() { return ++clock; }
};

inline Tree& tree() { return immortal<Tree>(); }
inline Node* findNode(Window window) { return tree().nodes.find(window); }
inline Node& desktop() { return *findNode(kDesktop); }

// Null for the two roots, which cannot be changed.
Node* findCreated(Window window);
// Null below the object parent and for the desktop.
Node* topLevelOf(Node* node);
bool isWithin(const Node* node, const Node* ancestor);
bool isShowing(const Node& node);
bool isEnabled(const Node& node);

// These two take the lock themselves. `query` answers an empty value, and `change` false, when there is no such window.
template <class Read>
auto query(Window window, Read read) {
    Guard guard;
    Node* node = findNode(window);
    using Value = decltype(read(*node));
    return node ? read(*node) : Value{};
}

template <class Write>
bool change(Window window, Write write) {
    Guard guard;
    Node* node = findCreated(window);
    if (node) write(*node);
    return node != nullptr;
}

// ---- geometry.cpp

enum class Mover { kProgram, kUser };

// Without the lock.
bool place(Window window, Position position, Mover mover);
// Changes the geometry without a message. The position must be complete.
void applyPosition(Node& node, const Position& position);
Position positionOf(const Node& node);
Point mapPoint(const Node& from, const Node& to, Point point);
// `over` is what the desktop knows: see `feedPointerMove`. The desktop when no window is there.
Node* nodeUnder(Point onDesktop, Window over);

// ---- painting.cpp

// What its children do not change: its box, its surface and what shows of it and its descendants.
const Viewport& placementOf(Node& node);
const Viewport& viewportOf(Node& node);
// After a child of the node came, went, moved, was sized, shown, hidden or raised.
void childrenChanged(Node& node);
// Invalidates what the window and its descendants have of an area of their surface.
void expose(Node& node, const Area& area);
void invalidateAll(Node& node);
// A window of this queue that has to be painted, which is then no longer due. Parents come first.
Node* takePaint(ThreadQueue& queue);
// Before the window is freed.
void forgetPaint(Node& node);

// ---- frame.cpp

constexpr std::string_view kFrameClass = "wisp.frame";
// KeyEvent. Sent to a frame, which offers the key to its menu bar before the focus window gets it.
constexpr uint32_t kMenuKeyMessage = msg::kFirstControlMessage - 1;

Result frameProc(const Message& message);
// What the desktop's window shows of a top-level window's surface.
Box interiorOf(const Node& topLevel);

// ---- presentation.cpp

std::optional<std::string> fontParam(const Node& node, Inherit inherit);

}  // namespace wisp
