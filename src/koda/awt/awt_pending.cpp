// Stands in for the operations that are not written yet, so that the library links.
#include "awt_font.h"
#include "awt_natives.h"

namespace awt {

#pragma GCC diagnostic ignored "-Wunused-parameter"
#define REQUEST(name, ...) \
    __attribute__((weak)) void Iawt_WServer_##name(Dawt_WServer_##name*) {}
#define QUERY(Result, name, ...) REQUEST(name)
#define DIRECT(Result, name, ...) \
    __attribute__((weak)) Result awt_WServer_##name(Hawt_WServer* __VA_OPT__(, ) __VA_ARGS__) { return (Result)0; }
#include "natives.def"

__attribute__((weak)) void GetDefaultFont(FontData& font) { font.fontNameSize = wisp::kDefaultFont; }

}  // namespace awt
