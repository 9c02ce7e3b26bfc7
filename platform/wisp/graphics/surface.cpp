// The pixels of a top-level window.
#include "graphics/surface.h"

#include "display/host.h"
#include "wisp/look.h"

namespace wisp {
namespace {

// Beyond this, showing the bounds of the damage costs less than keeping track of it.
constexpr size_t kMostDamagedBoxes = 16;

}  // namespace

void Surface::resize(Size newSize) {
    if (newSize == size) return;
    const auto stride = static_cast<size_t>(newSize.width);
    std::vector<Color> resized(stride * static_cast<size_t>(newSize.height), kDefaultBackground);
    for (int32_t y = 0; y < std::min(size.height, newSize.height); ++y) {
        std::copy_n(row(y), std::min(size.width, newSize.width), resized.data() + static_cast<size_t>(y) * stride);
    }
    pixels = std::move(resized);
    size = newSize;
    damage = box();
}

void Surface::shift(const Area& target, int32_t dx, int32_t dy) {
    // Source and target may overlap in any way, so all is read before anything is written.
    std::vector<Color> moving;
    for (const Box& part : target.boxes()) {
        for (int32_t y = part.y1; y < part.y2; ++y) {
            moving.insert(moving.end(), row(y - dy) + (part.x1 - dx), row(y - dy) + (part.x2 - dx));
        }
    }
    const Color* next = moving.data();
    for (const Box& part : target.boxes()) {
        for (int32_t y = part.y1; y < part.y2; ++y, next += part.x2 - part.x1) {
            std::copy_n(next, part.x2 - part.x1, row(y) + part.x1);
        }
    }
    markChanged(target.bounds());
}

void Surface::markChanged(const Box& changed) {
    if (isEmpty(changed)) return;
    damage |= changed;
    if (damage.boxes().size() > kMostDamagedBoxes) damage = damage.bounds();
    if (openPaints == 0) wakeDisplay();
}

}  // namespace wisp
