// Both ends of a request: posting it and waiting, and running it in the object window.
#include "awt_if_fncs.h"

#include "awt_server.h"
#include "awt_trace.h"
#include "koda/semaphores.h"
#include "monitor.h"
#include "sys_api.h"

namespace awt {
namespace {

constexpr uint32_t kRetryMilliseconds = 200;

// The message numbers count down from that of the table's first request.
constexpr uint32_t kHighestMessage = wisp::msg::kFirstUserMessage + 237;

constexpr uint32_t messageOf(Request request) { return kHighestMessage - static_cast<uint32_t>(request); }

static_assert(messageOf(Request::windowHeight) == 0x10E3 && messageOf(Request::buttonMoveTo) == 0x1064);

constexpr void (*kOperations[])(void* block) = {
#define REQUEST(name, ...) [](void* block) { Iawt_WServer_##name(static_cast<Dawt_WServer_##name*>(block)); },
#define QUERY(Result, name, ...) REQUEST(name)
#define DIRECT(...)
#include "natives.def"
};

void run(uint32_t index, void* block) {
    unlessOutOfMemory([&] { kOperations[index](block); });
}

bool post(Request request, Hawt_WServer* hawt, void* block, koda::Event& done) {
    const auto server = recordOf<WServerData>(hawt);
    const wisp::Window objectWindow = server ? server->hwndObject.load() : wisp::Window();
    return wisp::postMessage(objectWindow, messageOf(request), wisp::Param::of(block), wisp::Param::of(&done));
}

// A post fails while the server's queue is full, and until the server has started.
void postAndWait(Request request, Hawt_WServer* hawt, void* block) {
    koda::Event done;
    while (!post(request, hawt, block, done)) {
        trace("postMessage (Sync) failure");
        BlockingRegion blocking;
        koda::sleep(kRetryMilliseconds);
    }
    BlockingRegion blocking;
    done.wait();
}

bool isServerThread(Hawt_WServer* hawt) {
    const auto server = recordOf<WServerData>(hawt);
    return server && server->tid == gettid();
}

}  // namespace

void perform(Request request, Hawt_WServer* hawt, void* block) {
    if (isServerThread(hawt)) return run(static_cast<uint32_t>(request), block);
    const int holds = monitorReleaseAll(hawt);
    postAndWait(request, hawt, block);
    monitorRestore(hawt, holds);
}

wisp::Result ObjectWndProc(const wisp::Message& message) {
    const uint32_t index = kHighestMessage - message.code;
    if (index >= std::size(kOperations)) return wisp::defaultWindowProc(message);
    run(index, message.mp1.as<void*>());
    message.mp2.as<koda::Event*>()->post();
    return 0;
}

}  // namespace awt
