// Relations in the window tree, and the plain attributes of a window.
#include "manager/tree.h"

#include "display/host.h"

namespace wisp {
namespace {

// Sets up the two root windows, answers how windows are related, and reads and changes their plain
// attributes. The functions that take a handle lock for themselves, mostly through `query` and
// `change`, while those that take a `Node` need the lock held already. Messages about a change are
// sent after the lock is released. Results are copied out, since nothing in a node may be used
// after that.
Window handleOf(const Node* node) { return node ? node->handle : Window{}; }

}  // namespace

Tree::Tree() {
    // The roots have no parent, which is how `findCreated` tells them from other windows. Only the
    // desktop is shown, so nothing below the object parent ever counts as showing.
    for (Window root : {kDesktop, kObjectParent})
        nodes.add(std::make_unique<Node>(Node{.handle = root, .shown = root == kDesktop}));
    classes.emplace(kFrameClass, frameProc);
}

Node* findCreated(Window window) {
    Node* node = findNode(window);
    return node && node->parent ? node : nullptr;
}

Node* topLevelOf(Node* node) {
    while (node && !node->top) node = node->parent;
    return node;
}

// A node is within itself. A null node is within nothing.
bool isWithin(const Node* node, const Node* ancestor) {
    while (node && node != ancestor) node = node->parent;
    return node != nullptr;
}

// One hidden ancestor is enough to hide the window, whatever its own flag says.
bool isShowing(const Node& node) { return node.shown && (!node.parent || isShowing(*node.parent)); }

bool isEnabled(const Node& node) { return node.enabled && (!node.parent || isEnabled(*node.parent)); }

bool isWindow(Window window) {
    return query(window, [](Node&) { return true; });
}

bool isShowing(Window window) {
    return query(window, [](Node& node) { return isShowing(node); });
}

bool isEnabled(Window window) {
    return query(window, [](Node& node) { return isEnabled(node); });
}

bool enableWindow(Window window, bool enabled) {
    bool differs = false;
    const bool found = change(window, [&](Node& node) {
        // Setting the same value again neither repaints nor sends a message.
        differs = std::exchange(node.enabled, enabled) != enabled;
        if (differs) expose(node, placementOf(node).extent);
    });
    if (differs) sendMessage(window, msg::kEnable, Param::of(enabled));
    return found;
}

WindowProc subclassWindow(Window window, WindowProc procedure) {
    WindowProc replaced = nullptr;
    // A null procedure is refused, and null comes back then as well as for a missing window.
    if (procedure) change(window, [&](Node& node) { replaced = std::exchange(node.procedure, procedure); });
    return replaced;
}

bool setWindowPointer(Window window, void* pointer) {
    // `change` refuses the two roots, so this answers false for them, though the getter below can
    // read them.
    return change(window, [&](Node& node) { node.windowPointer = pointer; });
}

void* windowPointer(Window window) {
    return query(window, [](Node& node) { return node.windowPointer; });
}

bool setClassPointer(Window window, void* pointer) {
    return change(window, [&](Node& node) { node.classPointer = pointer; });
}

void* classPointer(Window window) {
    return query(window, [](Node& node) { return node.classPointer; });
}

std::string windowClass(Window window) {
    return query(window, [](Node& node) { return node.className; });
}

uint32_t windowStyle(Window window) {
    return query(window, [](Node& node) { return node.style; });
}

uint16_t windowId(Window window) {
    return query(window, [](Node& node) { return node.id; });
}

Window parentOf(Window window) {
    return query(window, [](Node& node) { return handleOf(node.parent); });
}

Window ownerOf(Window window) {
    // The stored handle may outlive the owner, so it is looked up and a dead owner reads as none.
    return query(window, [](Node& node) { return handleOf(findNode(node.owner)); });
}

bool setOwner(Window window, Window owner) {
    Guard guard;
    Node* node = findCreated(window);
    // A null owner is allowed and clears the relation.
    if (!node || (owner && !findNode(owner))) return false;
    // Keys and inherited parameters travel along the owners, so these must not form a ring.
    for (const Node* above = findNode(owner); above; above = findNode(above->owner)) {
        // Checked with `isWithin` and not for equality, because messages also climb from child to
        // parent. If X is owned by B, a child of A, then X cannot become A's owner: the walk goes
        // X, B, and B lies within A.
        if (isWithin(above, node)) return false;
    }
    node->owner = owner;
    return true;
}

Window topLevelOf(Window window) {
    return query(window, [](Node& node) { return handleOf(topLevelOf(&node)); });
}

std::vector<Window> childrenOf(Window window) {
    return query(window, [](Node& node) {
        std::vector<Window> children(node.children.size());
        // The list keeps the topmost last, so filling from the back answers the topmost first.
        std::ranges::transform(node.children, children.rbegin(), handleOf);
        return children;
    });
}

bool setWindowText(Window window, std::string_view text) {
    const bool found = change(window, [&](Node& node) {
        node.text = text;
        invalidateAll(node);
        // A top-level window also concerns the display, which repainting the window alone would
        // not tell.
        if (node.top) wakeDisplay();
    });
    // Sent even when the text is the same as before.
    sendMessage(window, msg::kTextChanged);
    return found;
}

std::string windowText(Window window) {
    return query(window, [](Node& node) { return node.text; });
}

}  // namespace wisp
