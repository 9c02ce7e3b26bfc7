// The display thread's view of the manager. Each function takes the lock itself, and none calls the desktop with it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "graphics/area.h"
#include "wisp/window.h"

namespace wisp {

// A top-level window that should be on the desktop now.
struct SceneWindow {
    Window window;
    Window owner;                        // a top-level window
    std::optional<uint32_t> frameStyle;  // none for a pop-up
    std::string title;
    Box box{};  // of its interior on the screen
    uint32_t placements = 0;
    uint32_t raises = 0;
};

struct Scene {
    std::vector<SceneWindow> windows;  // the topmost last
    PointerShape shape = PointerShape::kArrow;
    uint32_t alarms = 0;
};

Scene currentScene();

struct IconCopy {
    Size size;
    std::vector<uint32_t> pixels;
};

IconCopy iconOf(Window frame);

// Pixels of 0xRRGGBB.
struct PixelBuffer {
    uint8_t* bytes;
    size_t pitch;
    Size size;
};

void markAllChanged(Window topLevel);
// Copies what has changed of the window's interior, and answers where that is in the buffer.
std::vector<Box> copyChanges(Window topLevel, const PixelBuffer& buffer);

// The user put the interior there. This is dropped if the program has placed the frame since `placements` was read.
void reportPlacement(Window frame, uint32_t placements, const Box& interior);
// `point` counts down from the top-left corner of the interior.
Point desktopPoint(Window topLevel, Point point);

}  // namespace wisp
