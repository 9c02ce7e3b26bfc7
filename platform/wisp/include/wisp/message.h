// Messages, the queues that carry them, and timers.
//
// A window belongs to the thread that created it, and its procedure runs only there. Every function of Wisp may be
// called from any thread, and Wisp holds no lock while it calls a procedure or a wait hook.
#pragma once

#include <cstring>
#include <optional>
#include <type_traits>

#include "wisp/types.h"

#pragma GCC visibility push(default)
namespace wisp {

// A message parameter: any plain value of up to eight bytes, read back as the type it was made from.
class Param {
  public:
    template <class T>
    static Param of(T value) {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(uint64_t));
        Param param;
        std::memcpy(&param.bits_, &value, sizeof(T));
        return param;
    }

    template <class T>
    T as() const {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(uint64_t));
        T value{};
        std::memcpy(static_cast<void*>(&value), &bits_, sizeof(T));
        return value;
    }

  private:
    uint64_t bits_ = 0;
};

// Message codes, each with the types of its parameters `mp1` and `mp2`.
namespace msg {
enum : uint32_t {
    kNull,
    kCreate,           // const void* (WindowPlan::data). Answer 0 to go on, anything else to refuse.
    kDestroy,          // The last message that a window gets. Parents hear it before their children.
    kAdjustPosition,   // Position*, which the window may change before it takes effect
    kPositionChanged,  // const Position*: after every setPosition that sizes or moves; `flags` say which was asked
    kSize,             // Size: follows kPositionChanged when the size really differs
    kShow,             // bool shown
    kEnable,           // bool enabled
    kTextChanged,
    kPresentationChanged,  // Presentation
    kPaint,                // see `Painting`; a window that ignores it is not asked again
    kEraseBackground,      // The default procedure's kPaint asks this; answer 1 to be filled with the background.
    kFocus,                // bool gained, Window (the one that loses or gains it instead; may be null)
    kKey,                  // KeyEvent, for presses and their repeats. Answer 1 when the key was used.
    kPointerMove,          // Point (in the window), PointerEvent
    kButtonDown,           // the same; every press of a double click is one of these
    kButtonUp,             // the same
    kWheel,                // the same
    kCaptureLost,          // Another window took the capture, this one takes no input, or the user turned elsewhere.
    kTimer,                // uint32_t id
    kClose,                // The user wants the frame closed. The frame hands it to its client.
    kMeasureMenuBar,       // int32_t width. The frame's menu bar answers the height it needs.
    kCommand,              // from a control to its owner: see wisp/controls.h
    kControl,              // the same
    kScroll,               // the same
    kActivate,             // bool active: the desktop's news for a frame's own procedure
    kPlacedByUser,         // Point, Size (outer): the same
    kMinimize,             // bool minimized: the same
    kQuit,                 // ends `getMessage`

    kFirstControlMessage = 0x100,  // private to the standard controls
    kFirstUserMessage = 0x1000,
};
}  // namespace msg

// "kPaint" and so on, for traces; "other" for a code that is not listed above.
const char* messageName(uint32_t code);

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

enum class Key : uint8_t {
    kOther,  // known by its character only
    kEnter,
    kTab,
    kBackspace,
    kEscape,
    kDelete,
    kInsert,
    kLeft,
    kRight,
    kUp,
    kDown,
    kHome,
    kEnd,
    kPageUp,
    kPageDown,
    kMenu,  // F10: goes to the active frame's menu bar when it has one
};

struct KeyEvent {
    Key key = Key::kOther;
    // Latin-1; 0 when the key has none. Enter is 13, Tab 9, Backspace 8, Escape 27, Control with a letter 1 to 26.
    uint8_t character = 0;
    Modifiers modifiers{};
};

struct PointerEvent {
    uint8_t button = 0;  // 1 is the main button, 2 the secondary, 3 the middle
    uint8_t clicks = 0;  // 2 for the second press of a double click
    int8_t wheel = 0;    // notches; positive is away from the user
    Modifiers modifiers{};
};

struct Message {
    Window window{};  // null when it is for the thread
    uint32_t code = msg::kNull;
    Param mp1{};
    Param mp2{};

    KeyEvent key() const { return mp1.as<KeyEvent>(); }
    Point point() const { return mp1.as<Point>(); }
    PointerEvent pointer() const { return mp2.as<PointerEvent>(); }
};

using Result = int32_t;
using WindowProc = Result (*)(const Message&);

// Paints the background, shows the arrow pointer, and hands kKey and kWheel on to the owner (without one, to the
// parent), as far as the top-level window. Otherwise it answers 0.
Result defaultWindowProc(const Message& message);

// Connects the calling thread, which it needs to own windows. Once `capacity` posted messages wait, posts from other
// threads fail; the thread's own never do. Fails if the thread has a queue.
Queue createQueue(uint32_t capacity = 25);
// Ends the calling thread's queue, with its windows and timers.
bool destroyQueue();
Queue currentQueue();

// Waits for the calling thread's next message: posted ones first, then input, painting and timers, none of which can
// be starved. False for kQuit, which is left in `message`, and without a queue. Loops may nest.
bool getMessage(Message& message);
// The next message if one is ready.
std::optional<Message> pollMessage();
Result dispatchMessage(const Message& message);

// Calls the window's procedure on the window's thread and waits for the answer.
Result sendMessage(Window window, uint32_t code, Param mp1 = {}, Param mp2 = {});
bool postMessage(Window window, uint32_t code, Param mp1 = {}, Param mp2 = {});
bool postMessage(Queue queue, uint32_t code, Param mp1 = {}, Param mp2 = {});

// Starts or restarts a repeating timer and answers its id, 0 on failure. Without a window the timer is the calling
// thread's, and Wisp chooses the id. A window's timers end with it.
uint32_t startTimer(Window window, uint32_t id, uint32_t milliseconds);
bool stopTimer(Window window, uint32_t id);

// Whenever a thread has to block inside Wisp, nested loops included, Wisp calls the hook instead, and the hook calls
// `wait(context)` once. No window procedure runs inside `wait`. The hook serves every thread.
using WaitHook = void (*)(void (*wait)(void* context), void* context);
void setWaitHook(WaitHook hook);

}  // namespace wisp
#pragma GCC visibility pop
