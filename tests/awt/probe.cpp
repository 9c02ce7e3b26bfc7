// The native side of the class Probe: the user's hands and eyes for a test that runs as a bytecode program.
//
// A window is the number in its handle. Coordinates count from the top left, as Java's do.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "awt_callback.h"
#include "javastring.h"
#include "koda/ipc.h"
#include "stubs.h"
#include "sys_api.h"
#include "wisp/controls.h"
#include "wisp/display.h"

namespace {

using Text = Hjava_lang_String;

// The two casts undo each other: a handle with its top bit set is a negative number in the
// program, and window() turns it back into the same handle.
wisp::Window window(int32_t number) { return {static_cast<uint32_t>(number)}; }
int32_t number(wisp::Window window) { return static_cast<int32_t>(window.value); }

// Keeps the low eight bits of each character: U+00E9 becomes the byte E9, and U+0141 becomes 41,
// an 'A'.
std::string narrow(const Text* text) {
    const auto characters = charactersOf(text);
    return {characters.begin(), characters.end()};
}

// Bits 1, 2 and 4 fill the members in the order of their declaration: 5 sets the first and the
// third.
wisp::Modifiers modifiers(int32_t bits) { return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0}; }

// Wisp counts y from the bottom edge, so the row is turned over: in a window 80 high, y 0 becomes
// 79 and y 79 becomes 0. A point outside is turned likewise: y 90 becomes -11.
wisp::Point pointIn(int32_t in, int32_t x, int32_t y) { return {x, wisp::windowRect(window(in)).top - y - 1}; }

// Of the windows that share a record, the innermost is the one that takes input.
wisp::Window innermostWith(wisp::Window root, const void* record) {
    // The children go first, so that a match deeper down wins over the root itself.
    for (const wisp::Window child : wisp::childrenOf(root)) {
        if (const wisp::Window found = innermostWith(child, record)) return found;
    }
    // Without the test of the record itself, a null one would match a window whose pointer is
    // null.
    return record && wisp::windowPointer(root) == record ? root : wisp::Window();
}

// The root is left out: a single child that has two children of its own makes 3.
int32_t descendantsOf(wisp::Window root) {
    int32_t count = 0;
    for (const wisp::Window child : wisp::childrenOf(root)) count += 1 + descendantsOf(child);
    return count;
}

// ---- Waiting

bool Probe_waitForWisp(Handle*) {
    // The region is a local, so it covers the whole wait. The wait is bounded, and its outcome
    // goes to the program as the answer.
    BlockingRegion blocking;
    return wisp::waitUntilIdle(std::chrono::seconds(100));
}

// Queues a callback by hand, with the Probe itself as the target and its method reached() as the
// one to call. The record stays allocated on return, because the element in the queue is made from
// its address.
void Probe_queueCall(Handle* self) {
    auto* record = koda::create<awt::CallBackData>();
    record->jhnd = self;
    record->methodName = "reached";
    record->methodSig = "()V";
    koda::QueueHandle queue = 0;
    koda::openQueue(awt::callBackQueueName(), queue);
    koda::writeQueue(queue, {awt::kCallBackElement, record, sizeof *record});
    koda::closeQueue(queue);
}

// ---- Finding and looking

int32_t Probe_of(Handle*, HandleOf<Ptr32<void>>* peer) { return number(innermostWith(wisp::kDesktop, *unhand(peer))); }

// A search by class alone is possible: window_test passes null for the text and "Static" for the
// class.
int32_t Probe_findIn(Handle*, int32_t root, Text* text, Text* windowClass) {
    return number(wisp::findWindow(window(root), narrow(text), narrow(windowClass)));
}

int32_t Probe_parent(Handle*, int32_t of) { return number(wisp::parentOf(window(of))); }
int32_t Probe_owner(Handle*, int32_t of) { return number(wisp::ownerOf(window(of))); }
int32_t Probe_focus(Handle*) { return number(wisp::focusWindow()); }
int32_t Probe_capture(Handle*) { return number(wisp::captureWindow()); }
int32_t Probe_modal(Handle*) { return number(wisp::systemModalWindow()); }
// Counts what lies below the desktop at every depth, so that a test sees from one number whether a
// window was left behind.
int32_t Probe_windowCount(Handle*) { return descendantsOf(wisp::kDesktop); }
// Bytes in use from malloc's heap; blocks that malloc maps on their own are not in this figure.
int32_t Probe_allocatedBytes(Handle*) { return static_cast<int32_t>(mallinfo2().uordblks); }

// Caps the address space at what is mapped now plus the spare bytes. With 50000 pages of 4096
// bytes and 1000000 to spare, the limit is 205800000.
void Probe_limitMemory(Handle*, int32_t spareBytes) {
    rlim_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t bytes = pages * getpagesize() + spareBytes;
    // The hard limit comes down with the soft one, so an ordinary process cannot raise it again
    // and the cap holds until it ends.
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
}

int32_t Probe_alarms(Handle*) { return static_cast<int32_t>(wisp::alarmsSounded()); }
bool Probe_isShowing(Handle*, int32_t of) { return wisp::isShowing(window(of)); }
Text* Probe_text(Handle*, int32_t of) { return toJavaString(wisp::windowText(window(of))); }
Text* Probe_editText(Handle*, int32_t of) { return toJavaString(wisp::editText(window(of)).value_or("")); }
Text* Probe_font(Handle*, int32_t of) { return toJavaString(wisp::fontParam(window(of)).value_or("")); }
// An RGB colour is not negative, so -1 tells a missing one from black, which is 0.
int32_t Probe_foreground(Handle*, int32_t of) { return wisp::foregroundParam(window(of)).value_or(-1); }

Text* Probe_bounds(Handle*, int32_t of) {
    const wisp::Position at = wisp::queryPosition(window(of)).value_or(wisp::Position());
    // Turns a y that counts from the parent's bottom edge into one from its top: in a parent 80
    // high, a window 20 high whose bottom edge is at 50 gets y 10.
    const int32_t y = wisp::windowRect(wisp::parentOf(window(of))).top - at.height - at.y;
    return toJavaString(std::to_string(at.x) + ',' + std::to_string(y) + ' ' + std::to_string(at.width) + 'x' +
                        std::to_string(at.height));
}

// Here x and y are passed on as they are, without the turn that pointIn makes.
int32_t Probe_pixel(Handle*, int32_t of, int32_t x, int32_t y) { return wisp::readPixels(window(of)).at(x, y); }

int32_t Probe_countPixels(Handle*, int32_t of, int32_t rgb) {
    return std::ranges::count(wisp::readPixels(window(of)).pixels, static_cast<wisp::Color>(rgb));
}

Text* Probe_picture(Handle*, int32_t of) {
    const wisp::Picture picture = wisp::readPixels(window(of));
    std::string rows;
    for (int32_t y = 0; y < picture.size.height; ++y) {
        for (int32_t x = 0; x < picture.size.width; ++x) {
            // The pure colours have a character of their own; a shade such as 0xFE0000 shows as
            // '?'.
            switch (picture.at(x, y)) {
                case 0xFFFFFF: rows += '.'; break;
                case 0x000000: rows += '#'; break;
                case 0xFF0000: rows += 'r'; break;
                case 0x00FF00: rows += 'g'; break;
                case 0x0000FF: rows += 'b'; break;
                default: rows += '?';
            }
        }
        rows += '\n';
    }
    return toJavaString(rows);
}

// ---- Input

void Probe_feedMove(Handle*, int32_t in, int32_t x, int32_t y, int32_t keys) {
    // The move is fed in desktop coordinates, hence the second mapping after pointIn.
    wisp::feedPointerMove(wisp::mapPoint(window(in), wisp::kDesktop, pointIn(in, x, y)), modifiers(keys));
}

void Probe_feedButton(Handle*, int32_t button, bool down, int32_t keys) {
    // No place is given here, so a test moves the pointer first.
    wisp::feedButton(button, down, modifiers(keys));
}

void Probe_feedClick(Handle*, int32_t in, int32_t x, int32_t y, int32_t clicks) {
    wisp::feedClick(window(in), pointIn(in, x, y), clicks);
}

bool Probe_feedMenuClick(Handle*, int32_t bar, int32_t id) {
    const auto item = wisp::menuItemRect(window(bar), id);
    // Clicks the middle of the item: edges at 10 and 30 give 20. An item without a rectangle gets
    // no click, and the program is told false.
    if (item) wisp::feedClick(wisp::kDesktop, {(item->left + item->right) / 2, (item->bottom + item->top) / 2});
    return item.has_value();
}

void Probe_feedKey(Handle*, int32_t key, int32_t character, int32_t keys) {
    wisp::feedKey({static_cast<wisp::Key>(key), static_cast<uint8_t>(character), modifiers(keys)});
}

void Probe_feedText(Handle*, Text* text) { wisp::feedText(narrow(text)); }
// A test mostly holds the number of an inner window, while closing concerns its frame; topLevelOf
// leads from the one to the other.
void Probe_feedClose(Handle*, int32_t in) { wisp::feedClose(wisp::topLevelOf(window(in))); }
void Probe_feedActivation(Handle*, int32_t in, bool on) { wisp::feedActivation(wisp::topLevelOf(window(in)), on); }
void Probe_feedMinimize(Handle*, int32_t in, bool on) { wisp::feedMinimize(wisp::topLevelOf(window(in)), on); }

void Probe_feedPlacement(Handle*, int32_t in, int32_t x, int32_t y, int32_t width, int32_t height) {
    // The top edge, counted from the bottom of the screen: on a screen 1000 high, y 80 and height
    // 326 give a top of 920 and a bottom of 594.
    const int32_t top = wisp::screenSize().height - y;
    wisp::feedPlacement(wisp::topLevelOf(window(in)), {x, top - height, x + width, top});
}

void Probe_postEndOfDialog(Handle*, int32_t client, int32_t button, int32_t show) {
    wisp::postMessage(window(client), wisp::msg::kFirstUserMessage + 10, wisp::Param::of(button),
                      wisp::Param::of(show));
}

// To the thread that owns the toolkit's windows.
void Probe_postQuit(Handle*) {
    wisp::postMessage(wisp::findWindow(wisp::kObjectParent, {}, "awtObjClass"), wisp::msg::kQuit);
}

}  // namespace

// kInstance is for the one function that uses its object; the others leave their first argument
// unnamed.
DEFINE_STUB(Probe_waitForWisp, kStatic)
DEFINE_STUB(Probe_queueCall, kInstance)
DEFINE_STUB(Probe_of, kStatic)
DEFINE_STUB(Probe_findIn, kStatic)
DEFINE_STUB(Probe_parent, kStatic)
DEFINE_STUB(Probe_owner, kStatic)
DEFINE_STUB(Probe_focus, kStatic)
DEFINE_STUB(Probe_capture, kStatic)
DEFINE_STUB(Probe_modal, kStatic)
DEFINE_STUB(Probe_windowCount, kStatic)
DEFINE_STUB(Probe_allocatedBytes, kStatic)
DEFINE_STUB(Probe_limitMemory, kStatic)
DEFINE_STUB(Probe_editText, kStatic)
DEFINE_STUB(Probe_alarms, kStatic)
DEFINE_STUB(Probe_isShowing, kStatic)
DEFINE_STUB(Probe_text, kStatic)
DEFINE_STUB(Probe_font, kStatic)
DEFINE_STUB(Probe_foreground, kStatic)
DEFINE_STUB(Probe_bounds, kStatic)
DEFINE_STUB(Probe_pixel, kStatic)
DEFINE_STUB(Probe_countPixels, kStatic)
DEFINE_STUB(Probe_picture, kStatic)
DEFINE_STUB(Probe_feedMove, kStatic)
DEFINE_STUB(Probe_feedButton, kStatic)
DEFINE_STUB(Probe_feedClick, kStatic)
DEFINE_STUB(Probe_feedMenuClick, kStatic)
DEFINE_STUB(Probe_feedKey, kStatic)
DEFINE_STUB(Probe_feedText, kStatic)
DEFINE_STUB(Probe_feedClose, kStatic)
DEFINE_STUB(Probe_feedActivation, kStatic)
DEFINE_STUB(Probe_feedMinimize, kStatic)
DEFINE_STUB(Probe_feedPlacement, kStatic)
DEFINE_STUB(Probe_postEndOfDialog, kStatic)
DEFINE_STUB(Probe_postQuit, kStatic)
