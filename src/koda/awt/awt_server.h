// The window server thread, which owns every window of the toolkit, and its monitor.
//
// The monitor of the WServer object is the one lock between that thread and the Java threads. The server holds it
// while it handles a message; a thread that waits for a request does not hold it.
#pragma once

#include <atomic>

#include "awt_record.h"
#include "koda/threads.h"

namespace awt {

// Koda's ordinal of the calling thread, not the host's id.
inline koda::ThreadId gettid() { return koda::currentThreadId(); }

// Never detached.
struct WServerData : Record {
    wisp::Queue hmq{};
    std::atomic<koda::ThreadId> tid = koda::kNoThread;
    Root<Hawt_WServer> hjava;
    std::atomic<wisp::Window> hwndObject{};  // null while the event loop does not run
};

// For the server thread only. `EnterServer` answers whether it had to take the monitor, which `ExitServer` needs.
bool EnterServer();
void ExitServer(bool taken);

class ServerHold {
  public:
    ServerHold() = default;
    ServerHold(const ServerHold&) = delete;
    ~ServerHold() { ExitServer(taken_); }

  private:
    bool taken_ = EnterServer();
};

}  // namespace awt
