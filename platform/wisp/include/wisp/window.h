// The window tree: classes, windows and frames, their geometry, painting, presentation parameters and input state.
//
// A window is always clipped by its ancestors, by the siblings above it and by its children. A child of the desktop is
// a top-level window with pixels of its own: a frame, or else a pop-up, which has no border, floats above the frames
// and never becomes the active window.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wisp/look.h"
#include "wisp/message.h"

#pragma GCC visibility push(default)
namespace wisp {

// ---- Classes and windows

// Registering a name again succeeds, and serves the windows created from then on.
bool registerClass(std::string_view name, WindowProc procedure);

constexpr Window kDesktop{1};
constexpr Window kObjectParent{2};  // its children only take messages, and need no display

enum class ZOrder { kTop, kBottom };

struct WindowPlan {
    std::string_view windowClass{};
    Window parent{};
    Window owner{};
    std::string_view text{};  // Latin-1, as is all text in Wisp
    uint32_t style = 0;       // the class gives the bits their meaning
    bool visible = false;
    Point origin{};
    Size size{};
    ZOrder order = ZOrder::kTop;
    uint16_t id = 0;
    const void* data = nullptr;  // for the class's kCreate
};

// The window has its geometry when kCreate arrives, and hears no position message for it. A top-level window cannot be
// made without a display.
Window createWindow(const WindowPlan& plan);
// Destroys the top-level windows that it owns, then the window and its descendants. All of these keep their handles
// until the last has heard kDestroy, and destroying one of them again meanwhile succeeds.
bool destroyWindow(Window window);
bool isWindow(Window window);

// Answers the procedure that was replaced, null on failure.
WindowProc subclassWindow(Window window, WindowProc procedure);

// Each window has two words: one for whoever created it, and one for its class.
bool setWindowPointer(Window window, void* pointer);
void* windowPointer(Window window);
bool setClassPointer(Window window, void* pointer);
void* classPointer(Window window);

std::string windowClass(Window window);
uint32_t windowStyle(Window window);
uint16_t windowId(Window window);
Window parentOf(Window window);
Window ownerOf(Window window);
bool setOwner(Window window, Window owner);
Window topLevelOf(Window window);
std::vector<Window> childrenOf(Window window);  // the topmost first

bool setWindowText(Window window, std::string_view text);  // repaints the window and sends kTextChanged
std::string windowText(Window window);

// A hidden window takes no input until it shows again. It keeps the focus, and the capture until the pointer is used.
bool showWindow(Window window, bool shown);
bool isShowing(Window window);  // it and all its ancestors are shown
bool enableWindow(Window window, bool enabled);
bool isEnabled(Window window);  // it and all its ancestors take input

// ---- Geometry

enum PositionFlag : uint32_t {
    kMove = 1,
    kSize = 2,  // alone, it keeps the bottom-left corner where it is
    kShow = 4,
    kHide = 8,
    kRaise = 16,      // to the top of its siblings
    kMinimized = 32,  // only ever reported
};

// Of the window's bottom-left corner in its parent. In a report, kShow is the window's own visibility.
struct Position {
    uint32_t flags = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The widest and highest that a top-level window grows: all its pixels are in memory.
constexpr int32_t kLargestTopLevel = 8192;

std::optional<Position> queryPosition(Window window);
// Sends its messages before it returns. A negative size counts as 0, a top-level window's size beyond the largest as
// that. When a window's height changes, its children keep their distance from its top edge: their `y` changes without
// a message.
bool setPosition(Window window, const Position& position);

inline bool moveWindow(Window window, int32_t x, int32_t y) { return setPosition(window, {kMove, x, y, 0, 0}); }
inline bool sizeWindow(Window window, int32_t width, int32_t height) {
    return setPosition(window, {kSize, 0, 0, width, height});
}

Rect windowRect(Window window);  // in its own coordinates; empty on failure
Size screenSize();
Point mapPoint(Window from, Window to, Point point);
// The deepest showing window at a point given in `window`'s coordinates; null when the point is outside `window`.
Window windowFromPoint(Window window, Point point);

// ---- Frames

enum FrameStyle : uint32_t {
    kTitleBar = 1,  // with the desktop's system menu and buttons
    kSizingBorder = 2,
    kTaskList = 4,
    kDialog = 8,  // of its owner: the desktop gives it a dialog's border and keeps it above the owner
};

struct Icon {
    Size size{};
    std::span<const uint32_t> pixels{};  // 0xAARRGGBB, rows from the top
};

struct FramePlan {
    uint32_t style = 0;
    std::string_view title{};
    std::string_view clientClass{};
    Window owner{};
    Icon icon{};
    const void* clientData = nullptr;  // for the client's kCreate
};

struct Frame {
    Window frame{};
    Window client{};  // the frame is its parent and owner, and keeps it filling the room below the menu bar
};

// The frame is hidden and has no size yet. Both handles are null on failure.
Frame createFrame(const FramePlan& plan);
// The outer rectangle that leaves this client rectangle, both in the desktop's coordinates.
std::optional<Rect> frameRectFromClient(Window frame, Rect client);
// Keeps a child of the frame along its top edge, as high as it answers to kMeasureMenuBar, until it is destroyed.
bool setMenuBar(Window frame, Window bar);
// Measures the menu bar again, and places it and the client.
bool layoutFrame(Window frame);

// Raises the frame and gives the focus to the window in it that had it last, at first the client.
bool setActiveWindow(Window frame);
Window activeWindow();
// Until this is called with a null window, or the window goes, only it, its descendants and what they own take input.
bool setSystemModalWindow(Window window);
Window systemModalWindow();

// ---- Painting

// A space that any thread may draw through until it is released. It starts black on white, in the window's font.
// Drawing through it does nothing while the window does not show, and fails once the window is gone.
Space getSpace(Window window);
bool releaseSpace(Space space);

// Validates the window, and answers a space clipped to what was invalid, whose bounds go to `area`. The display waits
// for `endPaint` before it shows any of it. To measure text, use `getSpace`.
Space beginPaint(Window window, Rect& area);
bool endPaint(Space space);

class WindowSpace {
  public:
    explicit WindowSpace(Window window) : space_(getSpace(window)) {}
    WindowSpace(const WindowSpace&) = delete;
    WindowSpace& operator=(const WindowSpace&) = delete;
    ~WindowSpace() { releaseSpace(space_); }

    operator Space() const { return space_; }

  private:
    Space space_;
};

class Painting {
  public:
    explicit Painting(Window window) : space_(beginPaint(window, area_)) {}
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;
    ~Painting() { endPaint(space_); }

    operator Space() const { return space_; }
    Rect area() const { return area_; }

  private:
    Rect area_;
    Space space_;
};

enum class Children { kExclude, kInclude };

// Asks for a kPaint of the area; without one, of the whole window.
bool invalidate(Window window, std::optional<Rect> area = {}, Children children = Children::kExclude);

struct ScrollOptions {
    std::optional<Rect> area{};  // the pixels to move, which may land outside it; by default all
    std::optional<Rect> clip{};  // nothing outside it changes
    Children children = Children::kExclude;
    Region update{};  // receives what needs repainting; without it, that is invalidated
};

bool scrollWindow(Window window, int32_t dx, int32_t dy, const ScrollOptions& options = {});

// ---- Presentation parameters. Setting one repaints the window and sends it kPresentationChanged.

enum class Presentation { kFont, kForeground, kBackground };
enum class Inherit { kNo, kFromOwners };

bool setFontParam(Window window, std::string_view nameSize);  // "10.Helv", "12.Tms Rmn Bold Italic"
bool setForegroundParam(Window window, Color color);
bool setBackgroundParam(Window window, Color color);
std::optional<std::string> fontParam(Window window, Inherit inherit = Inherit::kFromOwners);
std::optional<Color> foregroundParam(Window window, Inherit inherit = Inherit::kFromOwners);
std::optional<Color> backgroundParam(Window window, Inherit inherit = Inherit::kFromOwners);

// ---- Input state. It is the state as of the input message last taken from a queue.

// Sends kFocus to the loser, then to the winner. A window's frame becomes the active one; a pop-up leaves it as it is.
bool setFocus(Window window);
Window focusWindow();
// All pointer messages go to this window, until this is called with a null one.
bool setCapture(Window window);
Window captureWindow();

Point pointerPosition();  // on the desktop
bool isButtonDown(uint8_t button);

enum class PointerShape { kArrow, kText };
bool setPointerShape(PointerShape shape);
PointerShape pointerShape();

enum class Alarm { kNote, kError };
bool soundAlarm(Alarm alarm);

}  // namespace wisp
#pragma GCC visibility pop
