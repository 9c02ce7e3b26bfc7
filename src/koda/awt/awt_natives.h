// What each row of the table of natives declares: a request block and its server operation, or a direct native.
#pragma once

#include <type_traits>

#include "awt_peers.h"
#include "awt_root.h"

namespace awt {

// Turns up to ten parameter declarations into as many fields.
#define AWT_FIELDS(...) AWT_TEN_FIELDS(__VA_ARGS__, , , , , , , , , , )
#define AWT_TEN_FIELDS(a, b, c, d, e, f, g, h, i, j, ...) \
    a;                                                    \
    b;                                                    \
    c;                                                    \
    d;                                                    \
    e;                                                    \
    f;                                                    \
    g;                                                    \
    h;                                                    \
    i;                                                    \
    j;

// A block lies on the stack of the thread that waits for it, which keeps the arguments alive. The collector may miss
// what is stored there during the wait, so a reply needs a root.
template <class Result>
using Reply = std::conditional_t<std::is_pointer_v<Result>, Root<std::remove_pointer_t<Result>>, Result>;

#define REQUEST(name, ...)       \
    struct Dawt_WServer_##name { \
        Hawt_WServer* hawt;      \
        AWT_FIELDS(__VA_ARGS__)  \
    };                           \
    void Iawt_WServer_##name(Dawt_WServer_##name* request);
#define QUERY(Result, name, ...) REQUEST(name, __VA_ARGS__, Reply<Result> reply)
#define DIRECT(Result, name, ...) Result awt_WServer_##name(Hawt_WServer* hawt __VA_OPT__(, ) __VA_ARGS__);
#include "natives.def"

#undef AWT_FIELDS
#undef AWT_TEN_FIELDS

}  // namespace awt
