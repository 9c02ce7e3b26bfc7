// Requests: how an operation gets from any Java thread to the server thread, and its reply back.
//
// A request travels as a message to the server's object window, with the address of its block and of the event on
// which its thread waits.
#pragma once

#include "awt_natives.h"
#include "wisp/message.h"

namespace awt {

// In the order of the table.
enum class Request : uint32_t {
#define REQUEST(name, ...) name,
#define QUERY(Result, name, ...) name,
#define DIRECT(...)
#include "natives.def"
    kCount
};

// Returns when the server operation has run. The caller may hold the server's monitor any number of times.
void perform(Request request, Hawt_WServer* hawt, void* block);

wisp::Result ObjectWndProc(const wisp::Message& message);

}  // namespace awt
