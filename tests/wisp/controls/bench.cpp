// The frame of the controls' tests, and its record of what they report.
#include "bench.h"

#include <utility>

namespace wisp {
namespace {

// The procedure the frame had before SetUp put frameProc in front of it. Each SetUp sets it anew
// for that test's frame.
WindowProc ownFrameProc;

std::string describe(const Message& message) {
    // Both tables are indexed by the enumerators' values, so their order must follow the enums,
    // and a new value needs an entry here. Notice 2 from control 3 reads "clicked 3".
    constexpr const char* kNotices[] = {"", "changed", "clicked", "entered", "paint", "", "dropDown"};
    constexpr const char* kScrolls[] = {"", "lineUp", "lineDown", "pageUp", "pageDown", "drag", "drop", "end"};
    if (message.code == msg::kCommand) {
        Command command = message.mp1.as<Command>();
        return (command.source == CommandSource::kMenu ? "menu " : "command ") + std::to_string(command.id);
    }
    if (message.code == msg::kControl) {
        Notification notification = message.mp1.as<Notification>();
        // The parentheses make a string of the space and id first; a literal plus a char would
        // only move the pointer.
        return kNotices[static_cast<int>(notification.notice)] + (' ' + std::to_string(notification.id));
    }
    if (message.code == msg::kScroll) {
        Scroll scroll = message.mp1.as<Scroll>();
        // Only drag and drop are written with their position, as in "drag 12"; the other scrolls
        // are the bare word.
        bool placed = scroll.command == ScrollCommand::kDrag || scroll.command == ScrollCommand::kDrop;
        return kScrolls[static_cast<int>(scroll.command)] + (placed ? ' ' + std::to_string(scroll.position) : "");
    }
    return message.code == msg::kKey ? "key" : "";
}

}  // namespace

Result Bench::clientProc(const Message& message) {
    // Logged before the hook runs, so a hook that calls heard() finds this message in it. The hook
    // returns nothing and cannot change the result.
    if (std::string line = describe(message); !line.empty()) log.push_back(line);
    if (onMessage) onMessage(message);
    return message.code == msg::kEraseBackground ? 1 : defaultWindowProc(message);
}

Result Bench::frameProc(const Message& message) {
    // Only commands are noted here, but every message goes on to the frame's own procedure, so the
    // frame behaves as usual.
    if (message.code == msg::kCommand) log.push_back(describe(message));
    return ownFrameProc(message);
}

void Bench::SetUp() {
    useHeadlessDisplay();
    ASSERT_TRUE(createQueue());
    // The class must be registered before createFrame names it for the client.
    registerClass("Bench", clientProc);
    Frame made = createFrame({.style = kTitleBar, .title = "Bench", .clientClass = "Bench"});
    frame = made.frame;
    client = made.client;
    ownFrameProc = subclassWindow(frame, frameProc);
    setBackgroundParam(frame, kWhite);
    setPosition(frame, {kMove | kSize | kShow, 100, 400, 400, 500});
    setActiveWindow(frame);
    settle();
}

void Bench::TearDown() {
    // The hook is static and may refer to locals of the test body, which has ended by now, so it
    // goes before release() dispatches anything more.
    onMessage = nullptr;
    release();
    destroyQueue();
    EXPECT_THAT(childrenOf(kDesktop), testing::IsEmpty());
    // Cleared last, because the steps above can still add lines and the log is shared by all
    // tests.
    log.clear();
}

Window Bench::add(std::string_view windowClass, Size size, uint32_t style, std::string_view text, const void* data) {
    Window control = createWindow({.windowClass = windowClass,
                                   .parent = client,
                                   .owner = client,
                                   .text = text,
                                   .style = style,
                                   .visible = true,
                                   .size = size,
                                   .id = ++lastId_,
                                   .data = data});
    // The height is read from the finished window. Positions count from the bottom, so the running
    // depth is taken from the client's top: with a client 300 high and controls of 20, the first
    // goes to 300 - 34 = 266 and the second to 300 - 64 = 236, ten apart.
    nextY_ += windowRect(control).height() + 10;
    moveWindow(control, 10, windowRect(client).top - nextY_);
    settle();
    return control;
}

void Bench::moveTo(Window window, int32_t x, int32_t y) {
    // Turns a row counted from the top into one counted from the bottom: in a window 20 high, row
    // 0 becomes 19 and row 19 becomes 0.
    feedPointerMove(mapPoint(window, kDesktop, {x, windowRect(window).top - 1 - y}));
    settle();
}

void Bench::press(Modifiers modifiers, uint8_t clicks) {
    // Acts wherever the last moveTo left the pointer.
    feedButton(1, true, modifiers, clicks);
    settle();
}

void Bench::release() {
    feedButton(1, false);
    settle();
}

void Bench::click(Window window, int32_t x, int32_t y, uint8_t clicks) {
    feedClick(window, {x, windowRect(window).top - 1 - y}, clicks);
    settle();
}

void Bench::drag(Window window, Point from, Point to) {
    moveTo(window, from.x, from.y);
    press();
    // The pointer jumps to the end in one move, with no points between.
    moveTo(window, to.x, to.y);
    release();
}

void Bench::key(Key key, Modifiers modifiers) {
    feedKey({.key = key, .modifiers = modifiers});
    settle();
}

void Bench::type(std::string_view text) {
    feedText(text);
    settle();
}

void Bench::runUntil(const std::function<bool()>& condition) {
    constexpr uint32_t kPatience = 60'000;
    // getMessage blocks while nothing arrives, so a timer without a window is set to wake it. Any
    // such timer message counts as the deadline, so a test must not run a windowless timer of its
    // own meanwhile.
    uint32_t deadline = startTimer({}, 0, kPatience);
    for (Message message; !condition() && getMessage(message); dispatchMessage(message)) {
        ASSERT_FALSE(message.code == msg::kTimer && !message.window) << "the condition never came true";
    }
    stopTimer({}, deadline);
}

std::string Bench::heard() {
    std::string all;
    // Takes the lines out of the log while joining them, so a second call straight after gives an
    // empty string.
    for (const std::string& line : std::exchange(log, {})) all += (all.empty() ? "" : ", ") + line;
    return all;
}

Picture Bench::look(Window window) {
    // Pending painting has to be handled first, or the pixels would show an earlier state.
    settle();
    return readPixels(window);
}

Window Bench::popup() { return findWindow(kDesktop, {}, "Popup"); }

}  // namespace wisp
