// The names of the message codes.
#include <iterator>

#include "wisp/message.h"

namespace wisp {

// Turns a code into its name by using it as an index. The strings are static, so the caller
// neither frees nor copies them.
const char* messageName(uint32_t code) {
    // The order is the order of the codes: a name put in the wrong place shifts those after it
    // without an error.
    static constexpr const char* kNames[] = {"kNull",
                                             "kCreate",
                                             "kDestroy",
                                             "kAdjustPosition",
                                             "kPositionChanged",
                                             "kSize",
                                             "kShow",
                                             "kEnable",
                                             "kTextChanged",
                                             "kPresentationChanged",
                                             "kPaint",
                                             "kEraseBackground",
                                             "kFocus",
                                             "kKey",
                                             "kPointerMove",
                                             "kButtonDown",
                                             "kButtonUp",
                                             "kWheel",
                                             "kCaptureLost",
                                             "kTimer",
                                             "kClose",
                                             "kMeasureMenuBar",
                                             "kCommand",
                                             "kControl",
                                             "kScroll",
                                             "kActivate",
                                             "kPlacedByUser",
                                             "kMinimize",
                                             "kQuit"};
    // Checks the count alone. The 29 names need kQuit to be 28, so a code added before it without
    // a name stops the build, while two names swapped pass unnoticed.
    static_assert(std::size(kNames) == msg::kQuit + 1);
    // The code is unsigned, so one comparison covers the range: 28 gives "kQuit", and 29 or more
    // gives "other" instead of reading past the end.
    return code < std::size(kNames) ? kNames[code] : "other";
}

}  // namespace wisp
