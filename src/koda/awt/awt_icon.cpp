// The picture of the frames' icon.
#include <array>

#include "awt_frame.h"

namespace awt {
namespace {

// Builds the frames' icon at compile time from a picture in characters, 16 by 16 cells, and hands
// it out through frameIcon. Each cell becomes a square of 2 by 2 pixels.
constexpr int32_t kCells = 16;
constexpr int32_t kCellSize = 2;
constexpr int32_t kSide = kCells * kCellSize;

// clang-format off
constexpr std::string_view kPicture =
    " .............. "
    "................"
    "................"
    "....##....##...."
    "....##...##....."
    "....##..##......"
    "....##.##......."
    "....####........"
    "....####........"
    "....##.##......."
    "....##..##......"
    "....##...##....."
    "....##....##...."
    "................"
    "................"
    " .............. ";
// clang-format on

constexpr auto kPixels = [] {
    constexpr uint32_t kClear = 0, kGround = 0xFF2A5DB0, kLetter = 0xFFFFFFFF;
    std::array<uint32_t, kSide * kSide> pixels{};
    for (int32_t at = 0; at < kSide * kSide; ++at) {
        // Dividing by kCellSize lets two neighbouring columns and rows read the same cell: pixel
        // 70 lies in row 2, column 6, and so takes cell 1 * 16 + 3 = 19.
        const char cell = kPicture[at / kSide / kCellSize * kCells + at % kSide / kCellSize];
        pixels[at] = cell == '#' ? kLetter : cell == '.' ? kGround : kClear;
    }
    return pixels;
}();

}  // namespace

wisp::Icon frameIcon() { return {{kSide, kSide}, kPixels}; }

}  // namespace awt
