// A frame without a display, and windows that paint themselves in one colour and write down what they hear.
#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <set>

#include "wisp/display.h"
#include "wisp/graphics.h"
#include "wisp/window.h"

namespace wisp {

inline void PrintTo(Window window, std::ostream* out) { *out << windowText(window) << '#' << window.value; }
inline void PrintTo(Point point, std::ostream* out) { *out << point.x << ',' << point.y; }
inline void PrintTo(Rect r, std::ostream* out) { *out << r.left << ',' << r.bottom << ',' << r.right << ',' << r.top; }

constexpr Color kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

class ProbeTest : public testing::Test {
  protected:
    using Lines = std::vector<std::string>;
    static constexpr Size kClientSize{200, 100};

    void SetUp() override;
    void TearDown() override;

    // Shown and active, with a white client of kClientSize whose bottom-left corner is at `origin`.
    static Frame makeFrame(std::string_view name, Point origin, Window owner = {});
    // A shown probe, owned by its parent.
    static Window makeProbe(std::string_view name, Window parent, Rect rect, Color color = kWhite);

    // Dispatches all that waits, then answers and forgets what was heard of these messages: "name kCode details".
    static Lines heard(const std::set<uint32_t>& codes);
    static void settle() { heard({}); }

    static Color pixel(Window window, Point point);
    // The area from the top down: '.' white, '#' black, 'r', 'g', 'b', and '?' for any other colour.
    static Lines sketch(Window window, Rect area);

    // Sees each probe's message first; answering a value ends its handling.
    static inline std::function<std::optional<Result>(const Message&)> intercept;

    Window frame;
    Window client;

  private:
    static Result probeProc(const Message& message);
};

}  // namespace wisp
