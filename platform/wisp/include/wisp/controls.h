// The standard controls: window classes for `createWindow`, what they tell their owners, and the calls that work on
// them. A call on a window of another class fails. The message box and the file dialog are built from them.
//
// A control draws in its font parameter, on the background parameter of its owners. Tab and Shift+Tab take the focus
// through the controls of a frame in the order of their creation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "wisp/graphics.h"
#include "wisp/window.h"

#pragma GCC visibility push(default)
namespace wisp {

constexpr std::string_view kButtonClass = "Button";
constexpr std::string_view kStaticClass = "Static";
constexpr std::string_view kListBoxClass = "ListBox";
constexpr std::string_view kDropDownListClass = "DropDownList";
constexpr std::string_view kScrollBarClass = "ScrollBar";
constexpr std::string_view kEntryFieldClass = "EntryField";
constexpr std::string_view kMultiLineEditClass = "MultiLineEdit";
constexpr std::string_view kMenuBarClass = "MenuBar";
constexpr std::string_view kPullDownClass = "PullDown";

// ---- What controls send to their owners. Only the user's doings are reported, never the calls below.

enum class CommandSource : uint16_t { kPushButton = 1, kMenu = 2 };

// mp1 of msg::kCommand.
struct Command {
    uint16_t id = 0;
    CommandSource source{};
};

enum class Notice : uint16_t {
    kChanged = 1,      // the selection of a list box or a drop-down list
    kClicked = 2,      // a check box or a radio button
    kEntered = 3,      // a double click or Enter in a list box; Enter in an entry field
    kPaintButton = 4,  // an owner-drawn button: mp2 is a const ButtonPaint*
    kDropDown = 6,     // a drop-down list is about to open
};

// mp1 of msg::kControl. Unless the notice says otherwise, mp2 is the control's Window.
struct Notification {
    uint16_t id = 0;
    Notice notice{};
};

enum class ScrollCommand : uint16_t { kLineUp = 1, kLineDown, kPageUp, kPageDown, kDrag, kDrop, kEnd };

// mp1 of msg::kScroll; mp2 is the bar's Window. "Up" is left for a horizontal bar. The bar follows a drag by itself;
// how far a line or a page goes is the owner's to say, with `setScrollValues`.
struct Scroll {
    uint16_t id = 0;
    ScrollCommand command{};
    int32_t position = 0;
};

// Gives the focus to the control after (or before) `from` in its frame; from any other window, to the first (or last).
bool focusNextControl(Window from, bool backwards = false);

// ---- Buttons. The window text is the label.

enum ButtonStyle : uint32_t {
    kPushButton = 0,    // sends kCommand
    kUserButton = 1,    // a push button that its owner draws
    kAutoCheckBox = 2,  // flips its mark, then sends Notice::kClicked
    kRadioButton = 3,   // sends Notice::kClicked, and leaves the mark to its owner
    kButtonKindMask = 0x0F,
    kAutoSize = 0x10,       // fits its label, in every new font too, until it is given another size
    kDefaultButton = 0x20,  // drawn as the one that Enter presses
};

enum ButtonState : uint32_t { kHighlighted = 1, kButtonDisabled = 2 };

struct ButtonPaint {
    Window button{};
    Space space{};
    uint32_t state = 0;
    uint32_t previousState = 0;  // equal to `state` for a plain repaint
};

bool setCheck(Window button, bool checked);
bool isChecked(Window button);

// ---- Static text and icons

enum StaticStyle : uint32_t {
    kStaticLine = 0,       // one line, at the left and centred vertically
    kStaticWordBreak = 1,  // from the top left, broken at line feeds and between words
    kStaticIcon = 2,       // the window text is one of the names below; the window takes the icon's size
};

constexpr std::string_view kInformationIcon = "#11";
constexpr std::string_view kQuestionIcon = "#12";
constexpr std::string_view kErrorIcon = "#13";

// ---- List boxes and drop-down lists. The calls serve both.
//
// A drop-down list shows its choice in a field at the top of its window. Its open list covers the rest of the window,
// which the owner may make taller at Notice::kDropDown. Without room for a row there, it takes a height of its own.

enum ListStyle : uint32_t { kMultipleSelection = 1 };

constexpr int32_t kNoItem = -1;
constexpr int32_t kAtEnd = -1;

// An index outside the list appends. Answers the new item's index, or kNoItem.
int32_t insertListItem(Window list, int32_t index, std::string_view text);
bool deleteListItem(Window list, int32_t index);
bool deleteAllListItems(Window list);
int32_t listItemCount(Window list);
std::optional<std::string> listItemText(Window list, int32_t index);

bool selectListItem(Window list, int32_t index, bool selected = true);
// The first selected item behind `after`, or kNoItem.
int32_t nextSelectedItem(Window list, int32_t after = kNoItem);

// A word for the owner's use, 0 in a new item.
bool setListItemHandle(Window list, int32_t index, uint32_t handle);
uint32_t listItemHandle(Window list, int32_t index);

// Scrolls the item to the top, or as far as the end of the list allows.
bool setTopListItem(Window list, int32_t index);
int32_t topListItem(Window list);
bool setListItemHeight(Window list, int32_t height);

bool isDroppedDown(Window dropDownList);
bool closeDropDown(Window dropDownList);

// ---- Scroll bars

enum ScrollBarStyle : uint32_t { kHorizontal = 0, kVertical = 1 };

// The thumb travels from `first` to `last`, and covers `visible` of the last - first + visible units.
struct ScrollValues {
    int32_t position = 0;
    int32_t first = 0;
    int32_t last = 0;
    int32_t visible = 0;
};

bool setScrollValues(Window bar, const ScrollValues& values);
std::optional<ScrollValues> scrollValues(Window bar);

// ---- Entry fields and multi-line edits. The calls serve both; the window text is only the text to start with.
//
// A multi-line edit has a border and both scroll bars, ends its lines with a line feed, and does not wrap them.

enum EditStyle : uint32_t {
    kReadOnly = 1,
    kMargin = 2,  // an entry field with a border, for which it widens every rectangle that it is given
};

// WindowPlan::data of an entry field; without it there is no limit.
struct EntryFieldData {
    int32_t textLimit = 0;
};

// Positions lie between characters. Those outside the text count as its nearer end.
struct TextSelection {
    int32_t anchor = 0;
    int32_t cursor = 0;
};

// Puts the cursor at the start.
bool setEditText(Window edit, std::string_view text);
std::optional<std::string> editText(Window edit);
int32_t editTextLength(Window edit);

// Both scroll the cursor into view, and work in a read-only control too.
bool setTextSelection(Window edit, TextSelection selection);
bool replaceTextSelection(Window edit, std::string_view text);
TextSelection textSelection(Window edit);

bool setReadOnly(Window edit, bool readOnly);
bool isReadOnly(Window edit);
// Whether an entry field takes this key for a character to insert.
bool isTyping(KeyEvent key);

// Takes the place of the font parameter.
bool setEditFont(Window edit, const FontAttributes& attributes);
// What was set there, with the height of a line for its extent.
std::optional<FontAttributes> editFont(Window edit);

// ---- Menus. Choosing an item sends kCommand to the owner of the bar.

// An empty bar, shown along the top of the frame, which is its parent and owner.
Window createMenuBar(Window frame);
// An empty menu whose parent and owner is the bar. It opens once an entry of the bar names it.
Window createPullDown(Window bar);

bool appendMenuItem(Window menu, uint16_t id, std::string_view text);
bool appendMenuSeparator(Window pullDown);
// From now on the entry opens the pull-down instead of sending its command.
bool setMenuItemPullDown(Window bar, uint16_t id, Window pullDown);
// Destroys the item's pull-down with it.
bool deleteMenuItem(Window menu, uint16_t id);

enum MenuAttribute : uint32_t { kItemChecked = 0x2000, kItemDisabled = 0x4000 };

bool setMenuItemAttribute(Window menu, uint16_t id, MenuAttribute attribute, bool on);
// The attribute's own bit if the item has it, else 0.
uint32_t menuItemAttribute(Window menu, uint16_t id, MenuAttribute attribute);

// Where an entry of the bar, or an item of its open pull-down, is on the desktop.
std::optional<Rect> menuItemRect(Window bar, uint16_t id);

// ---- Dialogs. Each is system-modal and runs the calling thread's queue, which must exist, until the user ends it. A
// kQuit ends it too, and is posted again.

// With an OK button, centred on the owner or else on the screen. False when it cannot be shown.
bool messageBox(Window owner, std::string_view title, std::string_view text, std::string_view icon = kErrorIcon);

// For a program that binds Wisp at run time, by a name that the host's loader does not mangle: a message box with the
// error icon on the desktop, shown from a message queue of its own, which the calling thread must not have yet.
// False when it cannot be shown.
extern "C" bool wispErrorBox(const char* title, const char* text);

enum class DialogResult { kFailed, kOk, kCancel };

constexpr size_t kMaxFileName = 259;

struct FileDialog {
    Window owner{};
    std::string title{};     // empty for "Open"
    std::string fileName{};  // a directory, name or pattern to start with; after kOk, the fully qualified choice
};

DialogResult runFileDialog(FileDialog& dialog);

}  // namespace wisp
#pragma GCC visibility pop
