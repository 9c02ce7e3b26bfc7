// Window classes, and the creation and destruction of windows.
#include "controls/classes.h"
#include "display/host.h"
#include "manager/input.h"
#include "manager/queue.h"
#include "manager/tree.h"

namespace wisp {
namespace {

Window addNode(const WindowPlan& plan) {
    Guard guard;
    Node* parent = findNode(plan.parent);
    const auto windowClass = tree().classes.find(plan.windowClass);
    // Everything is checked before the node is added, so a refusal leaves nothing to undo. A
    // parent that is being destroyed takes no new children.
    if (!ownQueue() || !parent || parent->life != Life::kAlive || windowClass == tree().classes.end()) return {};
    if (plan.owner && !findNode(plan.owner)) return {};

    const Window window = tree().nodes.add(std::make_unique<Node>());
    Node& node = *findNode(window);
    node.handle = window;
    node.parent = parent;
    node.owner = plan.owner;
    node.queue = ownQueue();
    node.className = plan.windowClass;
    node.procedure = windowClass->second;
    node.text = plan.text;
    node.style = plan.style;
    node.id = plan.id;
    // Must come before `applyPosition`, which picks the size limit and the surface by it.
    if (plan.parent == kDesktop) node.top = std::make_unique<TopLevel>();
    const bool onTop = plan.order == ZOrder::kTop;
    // List order and stacking number say the same thing twice, so both are set from the same
    // choice.
    node.place = parent->children.insert(onTop ? parent->children.end() : parent->children.begin(), &node);
    node.stacking = onTop ? parent->childIndex.above() : parent->childIndex.below();
    applyPosition(node,
                  {plan.visible ? kShow : kHide, plan.origin.x, plan.origin.y, plan.size.width, plan.size.height});
    return window;
}

// Appends the window and its descendants, parents first.
void doom(Node& node, std::vector<Window>& doomed) {
    if (node.life == Life::kAlive) node.life = Life::kDoomed;
    doomed.push_back(node.handle);
    for (Node* child : node.children) doom(*child, doomed);
}

// Finds live top-level windows whose owner is the node or lies inside it. `destroyWindow` calls it
// after `doom`, so windows already on their way out are not listed again.
std::vector<Window> topLevelsOwnedWithin(const Node& node) {
    std::vector<Window> owned;
    for (const Node* topLevel : desktop().children) {
        if (topLevel->life == Life::kAlive && isWithin(findNode(topLevel->owner), &node))
            owned.push_back(topLevel->handle);
    }
    return owned;
}

// The child lists are not edited here, which keeps the loop valid while the children are freed.
// The node is gone after the last line.
void freeSubtree(Node& node) {
    for (Node* child : node.children) freeSubtree(*child);
    stopTimersOf(node);
    forgetPaint(node);
    tree().nodes.remove(node.handle);
}

// Answers the frame whose menu bar the window was, if any.
Window removeNode(Node& node) {
    Position hidden = positionOf(node);
    hidden.flags = kHide;
    // Hides the window while it is still in the tree, so that what it covered is exposed by the
    // usual path.
    applyPosition(node, hidden);

    Node& parent = *node.parent;
    // A frame that is itself being destroyed is not reported, since it needs no new layout.
    const bool wasMenuBar = parent.frame() && parent.frame()->menuBar == node.handle && parent.life == Life::kAlive;
    parent.childIndex.remove(node);
    parent.children.erase(node.place);
    childrenChanged(parent);
    freeSubtree(node);
    return wasMenuBar ? parent.handle : Window{};
}

}  // namespace

// Registering a name again affects later windows only, because each node keeps the procedure it
// was created with.
bool registerClass(std::string_view name, WindowProc procedure) {
    if (name.empty() || !procedure) return false;
    Guard guard;
    tree().classes.insert_or_assign(std::string(name), procedure);
    return true;
}

Window createWindow(const WindowPlan& plan) {
    [[maybe_unused]] static const bool registered = (registerControlClasses(), true);
    if (plan.parent == kDesktop && !openDisplay()) return {};
    const Window window = addNode(plan);
    // A nonzero answer to kCreate refuses the window. The handler may also have destroyed it,
    // hence the check below.
    if (sendMessage(window, msg::kCreate, Param::of(plan.data)) != 0) destroyWindow(window);
    return isWindow(window) ? window : Window{};
}

bool destroyWindow(Window window) {
    bool outermost = false;
    Window heir;
    std::vector<Window> doomed, owned;
    const bool found = change(window, [&](Node& node) {
        // Only the call that finds the window alive removes it. One made from a kDestroy handler
        // on a doomed window leaves that to the outer call.
        outermost = node.life == Life::kAlive;
        heir = node.owner;
        doom(node, doomed);
        owned = topLevelsOwnedWithin(node);
    });
    // Handles are kept instead of pointers, because the handlers run here may destroy any of these
    // windows. Owned windows go first, while their owner still exists.
    for (Window each : owned) destroyWindow(each);
    for (Window each : doomed) sendMessage(each, msg::kDestroy);
    if (!outermost) return found;

    Window frameWithoutBar;
    change(window, [&](Node& node) { frameWithoutBar = removeNode(node); });
    if (frameWithoutBar) layoutFrame(frameWithoutBar);
    // Comes last, when the tree no longer holds the window, and offers the focus to its owner's
    // frame.
    repairFocus(heir);
    return true;
}

}  // namespace wisp
