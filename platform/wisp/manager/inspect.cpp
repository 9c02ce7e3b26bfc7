// Looking at the windows from outside, as tests do.
#include <ranges>
#include <thread>

#include "manager/input.h"
#include "manager/queue.h"
#include "wisp/display.h"

namespace wisp {
namespace {

// The calling thread is busy running this, so its own queue is judged by its contents. Other
// threads' queues are judged by their `idle` flag. Input still on its way to a window counts as
// work too.
bool nothingLeftToDo() {
    Guard guard;
    bool idle = input().pending.empty();
    queues().forEach([&](const ThreadQueue& queue) {
        idle &= &queue == ownQueue() ? queue.posted.empty() && queue.calls.empty() && !queue.mayPaint : queue.idle;
    });
    return idle;
}

// Searches depth first from the top sibling down, and a child's whole subtree before the next
// sibling. An empty text or class name matches anything, and the starting node itself is not
// tested.
Window findBelow(const Node& node, std::string_view text, std::string_view windowClass) {
    for (const Node* child : node.children | std::views::reverse) {
        if ((text.empty() || child->text == text) && (windowClass.empty() || child->className == windowClass)) {
            return child->handle;
        }
        if (const Window found = findBelow(*child, text, windowClass)) return found;
    }
    return {};
}

}  // namespace

// Handles this thread's own messages while it waits, since they would otherwise keep it from ever
// being idle. A limit of zero answers false without looking.
bool waitUntilIdle(std::chrono::milliseconds limit) {
    constexpr auto kPollInterval = std::chrono::microseconds(200);
    for (const auto deadline = Clock::now() + limit; Clock::now() < deadline;) {
        if (const auto message = pollMessage()) {
            dispatchMessage(*message);
        } else if (nothingLeftToDo()) {
            return true;
        } else {
            block([&] { std::this_thread::sleep_for(kPollInterval); });
        }
    }
    return false;
}

// Copies from the surface by the window's box, not by what shows of it, so children and
// overlapping siblings are in the picture.
Picture readPixels(Window window) {
    return query(window, [](Node& node) {
        const Viewport& viewport = placementOf(node);
        if (!viewport.surface) return Picture{};
        const auto width = static_cast<size_t>(node.size.width);
        Picture picture{node.size, std::vector<Color>(width * static_cast<size_t>(node.size.height))};
        const Box part = intersection(viewport.box, viewport.surface->box());
        for (int32_t y = part.y1; y < part.y2 && !isEmpty(part); ++y) {
            // The box may begin outside the surface. With its left edge at -10, copying starts at
            // surface column 0 and picture column 10, and the columns before that keep their
            // initial color.
            Color* row = &picture.pixels[static_cast<size_t>(y - viewport.box.y1) * width];
            std::copy_n(viewport.surface->row(y) + part.x1, part.x2 - part.x1, row + (part.x1 - viewport.box.x1));
        }
        return picture;
    });
}

Window findWindow(Window root, std::string_view text, std::string_view windowClass) {
    return query(root, [&](Node& node) { return findBelow(node, text, windowClass); });
}

uint64_t layoutWork() {
    Guard guard;
    return tree().layoutWork;
}

uint32_t alarmsSounded() {
    Guard guard;
    return input().alarms;
}

}  // namespace wisp
