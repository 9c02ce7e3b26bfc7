// A frame with a button and an entry field, which prints what happens to it. With an argument, it ends as soon as it
// has painted, while other threads still draw.
#include <cstdio>
#include <thread>

#include "wisp/controls.h"

using namespace wisp;

namespace {

// Shows a window with two controls and prints a line for each size, press, release and button
// command. The main function builds the windows while the frame is hidden, then dispatches until a
// quit, which clientProc posts on closing, or paint after the first painting if there was an
// argument. The lines count y from the top, so the bottom-up coordinates are turned over.
Window field;
bool endEarly;

void drawForEver(Window window) {
    for (Color color = 0;; ++color) {
        const WindowSpace space(window);
        fillRect(space, {0, 0, 50, 50}, color);
        drawText(space, {5, 5}, "busy");
    }
}

void paint(Window window) {
    const Painting painting(window);
    fillRect(painting, painting.area(), 0x3060C0);
    // Posted, not acted on here, so the painting ends normally before the loop stops.
    if (endEarly) postMessage(window, msg::kQuit);
}

Result clientProc(const Message& message) {
    const int32_t height = windowRect(message.window).height();
    switch (message.code) {
        case msg::kPaint: paint(message.window); return 0;
        case msg::kSize: std::printf("size %d %d\n", message.mp1.as<Size>().width, height); return 0;
        case msg::kButtonDown:
            // In a client 200 high, y = 199 is printed as 0.
            std::printf("press %d %d button %d shift %d\n", message.point().x, height - 1 - message.point().y,
                        message.pointer().button, message.pointer().modifiers.shift);
            // With the capture, a release outside the window is reported too.
            setCapture(message.window);
            return 0;
        case msg::kButtonUp:
            std::printf("release %d %d\n", message.point().x, height - 1 - message.point().y);
            setCapture({});
            return 0;
        // The text lives until the end of this statement, long enough for printf.
        case msg::kCommand: std::printf("button '%s'\n", editText(field)->c_str()); return 0;
        // Only the loop ends. The window stays, since main still asks for its position.
        case msg::kClose: postMessage(message.window, msg::kQuit); return 0;
        default: return defaultWindowProc(message);
    }
}

}  // namespace

int main(int argc, char**) {
    // Line buffering shows each line at once, even when the output goes to a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    endEarly = argc > 1;
    createQueue();
    registerClass("sample", clientProc);
    const auto [frame, client] = createFrame({kTitleBar | kSizingBorder | kTaskList, "Sample", "sample"});
    if (!frame) return 3;

    // The client's top edge lies 100 below the screen's, so an unmoved window prints "closed at
    // 200 100".
    const int32_t top = screenSize().height - 100;
    const Rect outer = frameRectFromClient(frame, {200, top - 200, 500, top}).value();
    setPosition(frame, {kMove | kSize, outer.left, outer.bottom, outer.width(), outer.height()});
    createWindow({kButtonClass, client, client, "Read", kPushButton, true, {10, 160}, {80, 30}});
    field = createWindow({kEntryFieldClass, client, client, "", 0, true, {100, 160}, {150, 30}});
    setPosition(frame, {kShow});
    setActiveWindow(frame);
    // Detached because drawForEver does not return and a join would hang. They are still drawing
    // when main ends.
    for (int i = 0; endEarly && i < 2; ++i) std::thread(drawForEver, client).detach();

    for (Message message; getMessage(message);) dispatchMessage(message);
    const Point corner = mapPoint(client, kDesktop, {0, windowRect(client).height()});
    std::printf("closed at %d %d\n", corner.x, screenSize().height - corner.y);
}
