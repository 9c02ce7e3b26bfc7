// Choosing the display, and starting its thread.
#include "display/host.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "display/desktop.h"
#include "manager/queue.h"
#include "wisp/display.h"

namespace wisp {
namespace {

// Settles once which display the process uses and keeps the answer in `displayKind`. `decide`
// takes the headless screen, or starts the display thread and waits for the size of its screen,
// then stores that size on the desktop. A failure is final too, since `kNone` counts as decided.
// `wakeDisplay` passes requests on only to a real desktop.
enum class DisplayKind { kUndecided, kNone, kHeadless, kDesktop };

std::atomic<DisplayKind> displayKind{DisplayKind::kUndecided};
std::mutex deciding;  // taken before Wisp's lock
std::atomic<DiagnosticHook> diagnosticHook{nullptr};

// The thread takes no signals, so that they reach the program's own threads.
std::optional<Size> startDisplayThread() {
    sigset_t all, previous;
    sigfillset(&all);
    // A new thread inherits the mask of the one that starts it, so signals are blocked here just
    // until it exists.
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    std::promise<std::optional<Size>> opened;
    auto screen = opened.get_future();
    std::thread(serveDesktop, std::move(opened)).detach();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return screen.get();
}

void decide(bool headless) {
    std::lock_guard lock(deciding);
    // Several threads may pass the unlocked test in `openDisplay`, and the later ones find the
    // choice made here.
    if (displayKind != DisplayKind::kUndecided) return;
    const std::optional<Size> screen = headless ? kHeadlessScreen : startDisplayThread();
    if (!screen) {
        std::fputs("wisp: cannot open a display, so no window can be shown (is DISPLAY set?)\n", stderr);
        displayKind = DisplayKind::kNone;
        return;
    }
    Guard guard;
    desktop().size = *screen;
    tree().layoutVersion = tree().tick();
    // Set last, so that whoever sees the display decided finds its size in place.
    displayKind = headless ? DisplayKind::kHeadless : DisplayKind::kDesktop;
}

}  // namespace

bool openDisplay() {
    if (displayKind == DisplayKind::kUndecided) {
        const char* choice = std::getenv("WISP_DISPLAY");
        block([&] { decide(choice && std::string_view(choice) == "headless"); });
    }
    return displayKind != DisplayKind::kNone;
}

bool useHeadlessDisplay() {
    // This changes nothing once a display has been chosen, and the result then tells whether that
    // was the headless one.
    decide(true);
    return displayKind == DisplayKind::kHeadless;
}

void wakeDisplay() {
    if (displayKind == DisplayKind::kDesktop) requestRefresh();
}

void setDiagnosticHook(DiagnosticHook hook) { diagnosticHook = hook; }

void diagnose(const char* text) {
    if (const DiagnosticHook hook = diagnosticHook) return hook(text);
    std::fprintf(stderr, "%s\n", text);
}

}  // namespace wisp
