// Texts, colours, and the measuring of lists.
#include "awt_misc.h"

#include <algorithm>
#include <ranges>

#include "awt_trace.h"
#include "exceptions.h"
#include "javastring.h"
#include "wisp/controls.h"

namespace awt {
namespace {

constexpr uint32_t kBrightestDarkSum = 382;

wisp::Color pack(uint32_t red, uint32_t green, uint32_t blue) { return (red << 16) + (green << 8) + blue; }

}  // namespace

std::string narrow(const Hjava_lang_String* string) {
    const std::span<const unicode> characters = charactersOf(string);
    return {characters.begin(), characters.end()};
}

// Not makeJavaString, which ends a text at its first NUL and pads it with zeros.
Hjava_lang_String* widen(std::string_view text) {
    auto* characters = static_cast<HArrayOfChar*>(ArrayAlloc(T_CHAR, static_cast<int32_t>(text.size())));
    if (!characters) {
        reportOutOfMemory();
        return nullptr;
    }
    std::ranges::copy(text | std::views::transform([](char c) { return static_cast<uint8_t>(c); }),
                      elementsOf(characters).begin());
    ExecEnv* ee = EE();
    const PreservedException pending(ee);
    Handle* string = execute_java_constructor(ee, "java/lang/String", nullptr, "([C)", characters);
    return exceptionOccurred(ee) ? nullptr : static_cast<Hjava_lang_String*>(string);
}

wisp::Color colorValue(const Hawt_Color* hcol) {
    const Classawt_Color* color = unhand(hcol);
    return pack(color->r, color->g, color->b);
}

wisp::Color colorBytes(const Hawt_Color* hcol) {
    const Classawt_Color* color = unhand(hcol);
    return pack(color->r & 0xFF, color->g & 0xFF, color->b & 0xFF);
}

wisp::Color contrastTo(wisp::Color background) {
    const uint32_t sum = (background >> 16 & 0xFF) + (background >> 8 & 0xFF) + (background & 0xFF);
    return sum > kBrightestDarkSum ? wisp::kBlack : wisp::kWhite;
}

wisp::Rect paintBackground(wisp::Window window, wisp::Color color, Where where) {
    trace(kProcedureGroup, "Painting invalid rectangle");
    const wisp::Painting painting(window);
    check(wisp::fillRect(painting, painting.area(), color), where);
    return painting.area();
}

int32_t LongestListItem(wisp::Window hwnd) {
    TraceScope scope(__func__, kServerGroup, "hwnd=%p", printable(hwnd));
    const wisp::WindowSpace space(hwnd);
    check<wisp::Space>(space);
    int32_t longest = 0;
    for (int32_t index = 0, count = wisp::listItemCount(hwnd); index < count; ++index) {
        const auto box = check(wisp::textBox(space, wisp::listItemText(hwnd, index).value_or("")));
        if (box) longest = std::max(longest, box->width());
    }
    scope.setResult("rc=%i", longest);
    return longest;
}

}  // namespace awt
