// What every operation and every window procedure repeats.
#pragma once

#include <initializer_list>
#include <type_traits>
#include <variant>

#include "awt_natives.h"
#include "awt_record.h"
#include "awt_server.h"
#include "awt_trace.h"

namespace awt {

// The entry and exit traces of an operation, and its refusal of null and disposed peers:
//
//     Operation operation(__func__, request);
//     auto frame = operation.record<FrameData>(request->hfrm, request->hstr);
//     if (!frame) return;
class Operation : public TraceScope {
  public:
    // A server operation, whose entry shows the address of its block.
    Operation(Site site, const void* request) : TraceScope(site, kServerGroup, "ptr=%p", request) {}

    // An entry that shows all the arguments, under their names in the table of natives.
    template <class... Arguments>
    Operation(Site site, Hawt_WServer* hawt, Arguments... arguments)
        : TraceScope(site, kServerGroup, "%s",
                     isTraced(kServerGroup) ? describe(site.name, {hawt, arguments...}).c_str() : "") {}

    // Whether each of the handles is there, and of its class. Otherwise the operation has been refused, as for a null
    // one, and has only to return.
    template <class... Handles>
    bool require(const Handles&... handles) {
        return (isGiven(handles) && ...) || refuse();
    }

    // The peer's record. Null after a refusal: the peer or one of the other handles is null or of another class, or
    // the peer has no record.
    template <class R, class H, class... Handles>
    Ref<R> record(H* peer, const Handles&... others) {
        Ref<R> found = recordOf<R>(peer);
        return require(found, others...) ? std::move(found) : nullptr;
    }

  private:
    using Argument = std::variant<const void*, int32_t, unicode, float>;

    // A handle, or a record or a condition that was found.
    template <class Given>
    static bool isGiven(const Given& given) {
        if constexpr (std::is_pointer_v<Given>) {
            return hasLayout(given);
        } else {
            return static_cast<bool>(given);
        }
    }

    static std::string describe(std::string_view function, std::initializer_list<Argument> arguments);
    bool refuse();
};

// A whole server operation that needs nothing but its peer's record.
template <class R, class H, class Action>
void operate(Site site, const void* request, H* peer, Action action) {
    Operation operation(site, request);
    if (const Ref<R> record = operation.record<R>(peer)) action(*record);
}

// The monitor bracket and the traces of a window procedure. Its ways of answering note the result for the exit trace.
class Procedure {
  public:
    Procedure(Site site, const wisp::Message& message);

    // Traces the name of a message that the procedure acts on.
    void note() const;

    wisp::Result answer(wisp::Result result);
    // To the procedure that this one replaced. Without one the answer is 0.
    wisp::Result passOn(wisp::WindowProc next, const char* verb = "calling");
    wisp::Result passToDefault();

  private:
    ServerHold hold_;
    TraceScope scope_;
    const wisp::Message& message_;
};

// The entry and exit traces alone.
TraceScope traceProcedure(Site site, const wisp::Message& message);

// Puts `procedure` in front of the window's own, unless `replaced` shows that this has been done.
void subclassOnce(wisp::Window window, wisp::WindowProc procedure, wisp::WindowProc& replaced,
                  Where where = Where::current());

}  // namespace awt
