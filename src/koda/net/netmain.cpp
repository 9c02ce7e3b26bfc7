// What sockwire does when it is loaded.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "classes.h"
#include "dll_main.h"
#include "getlong.h"
#include "interpreter.h"
#include "net.h"

namespace {

constexpr int32_t kMaxConnectTimeout = 1'000'000;

// The host's socket layer needs no starting, but it can be absent or forbidden.
bool startSocketLayer() {
    int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return probe >= 0 && close(probe) == 0;
}

// Raising an exception loads its class, whose file takes a descriptor: once none is free, a failing accept would be
// reported as a missing class. So they are loaded at the start, and a class library without them is no error here.
void loadExceptionClasses() {
    for (const char* name : {kSocketException, kUnknownHost, kIOException}) {
        if (!FindClassFromClass(nullptr, name, true, nullptr)) exceptionClear(EE());
    }
}

}  // namespace

int DllMain(koda::ModuleHandle, uint32_t reason) {
    if (reason != kAttach) return 1;
    loadExceptionClasses();
    if (!startSocketLayer()) {
        std::puts("Socket initialize failed (SOCKDRV.SYS not running?)");
        std::fflush(stdout);
        return 0;
    }
    int32_t seconds = getlong(std::getenv("JAVA_CONNECT_TIMEOUT"));
    if (seconds >= 1 && seconds <= kMaxConnectTimeout) connecttimeout = seconds;
    return 1;
}
