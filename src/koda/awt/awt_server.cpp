// The life of the window server thread, and the natives that concern the server itself.
#include "awt_server.h"

#include "awt_if_fncs.h"
#include "awt_operation.h"
#include "monitor.h"
#include "sys_api.h"
#include "wisp/display.h"

namespace awt {
namespace {

// Runs the thread that owns the toolkit's windows. awt_WServer_pInit files a record under the
// calling thread's id, and awt_WServer_eventLoop must then run on that same thread: it creates the
// queue and the object window, wakes whoever waits on the Java object, dispatches until Wisp says
// quit and tears everything down. Messages are handled under the monitor of the WServer object,
// which the calling thread's slot in serverArray leads to.
constexpr koda::ThreadId kServerSlots = 128;
constexpr uint32_t kQueueCapacity = 25;
constexpr uint32_t kTimerMilliseconds = 200;
constexpr const char* kObjectClass = "awtObjClass";

// By thread id. Each thread touches its own slot only.
WServerData* serverArray[kServerSlots];

thread_local bool serverEntered = false;

Hawt_WServer* ownServer() { return serverArray[gettid()]->hjava; }

// Every wait inside Wisp comes here, those of modal loops too.
void waitAsStopped(void (*wait)(void* context), void* context) {
    BlockingRegion blocking;
    wait(context);
}

// What Wisp survived on the desktop, such as a window that another program destroyed, belongs with the failures.
void traceDiagnostic(const char* text) { trace("%s", text); }

void connect(WServerData& server) {
    // The hooks go in first, so that waits and diagnostics that arise while the queue and the
    // window are made reach them too.
    wisp::setWaitHook(waitAsStopped);
    wisp::setDiagnosticHook(traceDiagnostic);
    server.hmq = wisp::createQueue(kQueueCapacity);
    trace("hmq=%p", printable(server.hmq));

    const bool registered = check(wisp::registerClass(kObjectClass, ObjectWndProc));
    trace("Class '%s' register %s", kObjectClass, registered ? "ok" : "failed");
    server.hwndObject = check(wisp::createWindow(
        {.windowClass = kObjectClass, .parent = wisp::kObjectParent, .order = wisp::ZOrder::kBottom}));
    trace("Created object window hwnd=%p", printable(server.hwndObject.load()));
}

// Runs after `connect`, so a thread woken here finds hwndObject already stored. The lock is gone
// again before the loop starts.
void announceReadiness(Hawt_WServer* hawt) {
    MonitorLock lock(hawt);
    monitorNotify(hawt);
}

void dispatchUntilQuit() {
    const uint32_t timer = check(wisp::startTimer({}, 0, kTimerMilliseconds));
    trace("Entering Wisp Get/Dispatch loop...");
    for (wisp::Message message; wisp::getMessage(message);) {
        // The thread's own timer has no window. All three tests are needed, since a window's timer
        // could carry the same number. The tick is served without the monitor.
        if (message.code == wisp::msg::kTimer && !message.window && message.mp1.as<uint32_t>() == timer) {
            sysThreadCheck(sysThreadSelf());
        } else {
            // Held for one message only: `getMessage` waits without it, which lets Java threads in
            // between messages.
            ServerHold hold;
            wisp::dispatchMessage(message);
        }
    }
}

void disconnect(WServerData& server) {
    // `exchange` clears the handle before the window goes, so other threads read null from then
    // on.
    check(wisp::destroyWindow(server.hwndObject.exchange({})));
    check(wisp::destroyQueue());
    // The id passes to another thread when this one ends.
    server.tid = koda::kNoThread;
}

}  // namespace

// When handling nests, the inner call answers false and its `ExitServer(false)` does nothing; only
// the outermost one gives the monitor back.
bool EnterServer() {
    if (serverEntered) return false;
    monitorEnter(ownServer());
    serverEntered = true;
    return true;
}

void ExitServer(bool taken) {
    if (!taken) return;
    serverEntered = false;
    monitorExit(ownServer());
}

void awt_WServer_pInit(Hawt_WServer* hawt) {
    Operation operation(__func__, hawt);
    if (!operation.require(hawt)) return;
    const koda::ThreadId tid = gettid();
    if (tid >= kServerSlots) {
        trace("Thread number is too big");
        return reportExhaustion();
    }
    const auto server = attachRecord<WServerData>(hawt);
    if (server) {
        server->tid = tid;
        serverArray[tid] = server.get();
    }
    trace("malloc'd addr=%p", static_cast<void*>(server.get()));
}

void awt_WServer_eventLoop(Hawt_WServer* hawt) {
    Operation operation(__func__, hawt);
    const auto server = recordOf<WServerData>(hawt);
    // `ownServer` looks the record up by thread id, so the loop is refused on a thread other than
    // the one that ran pInit.
    if (!server || server->tid != gettid()) return trace("No xd data!");
    connect(*server);
    announceReadiness(hawt);
    dispatchUntilQuit();
    disconnect(*server);
}

void awt_WServer_sync(Hawt_WServer* hawt) { Operation operation(__func__, hawt); }

void awt_WServer_colorCreate(Hawt_WServer* hawt, Hawt_Color* hcol) {
    Operation operation(__func__, hawt, hcol);
    if (!operation.require(hcol)) return;
    const Classawt_Color* color = unhand(hcol);
    trace("red=%i,green=%i,blue=%i", color->r, color->g, color->b);
}

}  // namespace awt
