// The probe windows.
#include "probe.h"

#include <map>
#include <mutex>

namespace wisp {
namespace {

using testing::PrintToString;

// Makes the fixture's windows and records what they hear. Every probe shares probeProc, which asks
// the test's intercept first, then paints or notes the message and passes it on. The log is common
// to all threads, hence the lock; heard lets the queues run dry, then reads and empties it. Pixels
// and sketch read windows back in bottom-up coordinates.
std::mutex logLock;
std::vector<std::pair<uint32_t, std::string>> log;  // Guarded by logLock.

// Writes "name kCode details". The name is the window's text at that moment, so probes in one test
// need different names.
void note(const Message& message, const std::string& details) {
    std::lock_guard lock(logLock);
    log.emplace_back(message.code, windowText(message.window) + ' ' + messageName(message.code) +
                                       (details.empty() ? "" : ' ' + details));
}

std::string detailsOf(const Message& message) {
    switch (message.code) {
        case msg::kPositionChanged: {
            const Position& p = *message.mp1.as<const Position*>();
            // One operand must be a std::string, since two literals cannot be added. The size is
            // printed as a Point to get the same "5,4" form.
            return (p.flags & kMove ? "moved " : "") + std::string(p.flags & kSize ? "sized " : "") +
                   PrintToString(Point{p.x, p.y}) + ' ' + PrintToString(Point{p.width, p.height});
        }
        case msg::kPointerMove:
        case msg::kButtonDown:
        case msg::kButtonUp:
        case msg::kWheel: return PrintToString(message.point());
        case msg::kKey: return std::to_string(message.key().character);
        case msg::kFocus:
        case msg::kShow: return message.mp1.as<bool>() ? "on" : "off";
        case msg::kTimer:
        case msg::kFirstUserMessage: return std::to_string(message.mp1.as<uint32_t>());
        default: return "";
    }
}

}  // namespace

Result ProbeTest::probeProc(const Message& message) {
    // Any answer ends the handling, even 0, and leaves no line in the log.
    if (const auto answer = intercept ? intercept(message) : std::nullopt) return *answer;
    if (message.code == msg::kPaint) {
        Painting painting(message.window);
        // Fills the whole window, but the painting lets only its invalid area change.
        fillRect(painting, windowRect(message.window), backgroundParam(message.window).value_or(kWhite));
        note(message, PrintToString(painting.area()));
        return 0;
    }
    // Noted before the default handling, so a message handed on to the parent is logged for the
    // child first.
    note(message, detailsOf(message));
    // The 1 says that the key was taken.
    return message.code == msg::kKey ? 1 : defaultWindowProc(message);
}

void ProbeTest::SetUp() {
    ASSERT_TRUE(useHeadlessDisplay());
    ASSERT_TRUE(createQueue());
    registerClass("probe", probeProc);
    const Frame made = makeFrame("client", {100, 100});
    frame = made.frame;
    client = made.client;
    // Paints the client white and drops the messages of its creation, so tests start with an empty
    // log.
    settle();
}

void ProbeTest::TearDown() {
    // Test handlers hold references to locals that are gone by now, and destroying the queue may
    // still reach probes.
    intercept = nullptr;
    destroyQueue();
}

Frame ProbeTest::makeFrame(std::string_view name, Point origin, Window owner) {
    const Frame made = createFrame({.style = kTitleBar, .title = "Frame", .clientClass = "probe", .owner = owner});
    // The frame is no probe; its client carries the name that the log shows.
    setWindowText(made.client, name);
    const Rect outer = frameRectFromClient(made.frame, {origin.x, origin.y, origin.x + kClientSize.width,
                                                        origin.y + kClientSize.height})
                           .value();
    setPosition(made.frame, {kMove | kSize | kShow, outer.left, outer.bottom, outer.width(), outer.height()});
    setActiveWindow(made.frame);
    return made;
}

Window ProbeTest::makeProbe(std::string_view name, Window parent, Rect rect, Color color) {
    const Window window =
        createWindow({"probe", parent, parent, name, 0, true, {rect.left, rect.bottom}, {rect.width(), rect.height()}});
    // Set after creation, yet early enough, because the colour is looked up only when the probe
    // paints.
    setBackgroundParam(window, color);
    return window;
}

ProbeTest::Lines ProbeTest::heard(const std::set<uint32_t>& codes) {
    // Must come before the lock: dispatching calls note, which takes the same mutex.
    EXPECT_TRUE(waitUntilIdle());
    std::lock_guard lock(logLock);
    Lines lines;
    for (const auto& [code, line] : log) {
        if (codes.contains(code)) lines.push_back(line);
    }
    // Lines of codes that were not asked for are dropped as well.
    log.clear();
    return lines;
}

Color ProbeTest::pixel(Window window, Point point) {
    const Picture picture = readPixels(window);
    return picture.at(point.x, picture.size.height - 1 - point.y);
}

ProbeTest::Lines ProbeTest::sketch(Window window, Rect area) {
    const std::map<Color, char> letters{{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}, {kGreen, 'g'}, {kBlue, 'b'}};
    const Picture picture = readPixels(window);
    Lines rows;
    for (int32_t y = area.top - 1; y >= area.bottom; --y) {
        std::string& row = rows.emplace_back();
        for (int32_t x = area.left; x < area.right; ++x) {
            const auto letter = letters.find(picture.at(x, picture.size.height - 1 - y));
            row += letter == letters.end() ? '?' : letter->second;
        }
    }
    return rows;
}

}  // namespace wisp
