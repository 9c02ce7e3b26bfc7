// Entry traces from the table of natives, the refusal of null peers, and the answers of window procedures.
#include "awt_operation.h"

#include <cstdio>

namespace awt {
namespace {

struct Native {
    std::string_view function;
    std::string_view parameters;  // their declarations, each followed by a comma
};

// Stringising turns each entry's declarations into one text. optionMenuDimensions, for one,
// becomes "Hawt_WServer* hawt,Hawt_OptionMenu* hopm,". __VA_OPT__ drops the second part, comma
// included, for an entry without parameters.
constexpr Native kNatives[] = {
#define REQUEST(name, ...) {"awt_WServer_" #name, "Hawt_WServer* hawt," __VA_OPT__(#__VA_ARGS__ ",")},
#define QUERY(Result, ...) REQUEST(__VA_ARGS__)
#define DIRECT(Result, ...) REQUEST(__VA_ARGS__)
#include "natives.def"
};

// A server operation has the parameters of its request function.
std::string_view parametersOf(std::string_view function) {
    // The suffix match lets __func__ of a request function, such as Iawt_WServer_optionMenuCreate,
    // find the entry awt_WServer_optionMenuCreate.
    for (const Native& native : kNatives) {
        if (function.ends_with(native.function)) return native.parameters;
    }
    // For a function that is not in the table the names come out empty, and the values are still
    // shown, as "=value".
    return {};
}

// Cuts the first declaration off `parameters` and answers what follows its last space:
// "Hawt_WServer* hawt,Hawt_OptionMenu* hopm," gives "hawt" and leaves the rest for the next call.
std::string_view takeName(std::string_view& parameters) {
    const std::string_view declaration = parameters.substr(0, parameters.find(','));
    // The bound matters once the text is used up: removing more than a view holds is undefined.
    parameters.remove_prefix(std::min(declaration.size() + 1, parameters.size()));
    return declaration.substr(declaration.rfind(' ') + 1);
}

template <class Value>
std::string show(const char* format, Value value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

struct Show {
    std::string operator()(const void* handle) const { return show("%p", handle); }
    std::string operator()(int32_t number) const { return show("%i", number); }
    std::string operator()(unicode character) const { return show("%p", koda::fromWord<void>(character)); }
    std::string operator()(float factor) const { return show("%e", static_cast<double>(factor)); }
};

}  // namespace

// Names and values are paired by position alone, so a caller must pass its arguments in the order
// of the table, with hawt first.
std::string Operation::describe(std::string_view function, std::initializer_list<Argument> arguments) {
    std::string_view parameters = parametersOf(function);
    std::string text;
    for (const Argument& argument : arguments) {
        if (!text.empty()) text += ',';
        text.append(takeName(parameters)).append("=").append(std::visit(Show(), argument));
    }
    return text;
}

// The constant false lets require() end in `|| refuse()` and hand the refusal on as its own
// answer.
bool Operation::refuse() {
    constexpr const char* kText = "NullPointerException";
    report("java/lang/NullPointerException", kText);
    setReason(ExitReason::kNullPeer);
    setResult("%s", kText);
    return false;
}

TraceScope traceProcedure(Site site, const wisp::Message& message) {
    // A key may be part of a password, and reaches the procedures of the field's owners too.
    const wisp::Param mp1 = message.code == wisp::msg::kKey ? wisp::Param() : message.mp1;
    return TraceScope(site, kProcedureGroup, "hwnd=%p,msg=%u,mp1=%p,mp2=%p", printable(message.window), message.code,
                      mp1.as<void*>(), message.mp2.as<void*>());
}

Procedure::Procedure(Site site, const wisp::Message& message)
    : scope_(traceProcedure(site, message)), message_(message) {
    // Gives the exit trace a result even if the procedure returns without answering.
    answer(0);
}

void Procedure::note() const { trace(kProcedureGroup, "%s", wisp::messageName(message_.code)); }

wisp::Result Procedure::answer(wisp::Result result) {
    scope_.setResult("rc=%i", result);
    return result;
}

wisp::Result Procedure::passOn(wisp::WindowProc next, const char* verb) {
    // With nothing to call, the message ends here.
    if (!next) return answer(0);
    trace(kProcedureGroup, "%s original window proc %p", verb, reinterpret_cast<void*>(next));
    return answer(next(message_));
}

wisp::Result Procedure::passToDefault() {
    trace(kProcedureGroup, "other...");
    return answer(wisp::defaultWindowProc(message_));
}

void subclassOnce(wisp::Window window, wisp::WindowProc procedure, wisp::WindowProc& replaced, Where where) {
    // `replaced` is both the guard and the store. Subclassing twice would put `procedure` itself
    // there, and passOn() would then call it without end.
    if (replaced) return;
    replaced = check(wisp::subclassWindow(window, procedure), where);
    trace("Next pfnwp=%p", reinterpret_cast<void*>(replaced));
}

}  // namespace awt
