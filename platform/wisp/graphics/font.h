// Realised fonts: metrics and glyphs for Latin-1, from the host's font files.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "wisp/graphics.h"

struct FT_FaceRec_;

namespace wisp {

enum class Family { kSans, kSerif, kMonospace };

struct FontKey {
    Family family = Family::kSans;
    bool bold = false;
    bool italic = false;
    int32_t em = 0;  // in pixels

    auto operator<=>(const FontKey&) const = default;
};

struct Glyph {
    int32_t left = 0;  // from the pen to the first column
    int32_t top = 0;   // rows from the first to the baseline's, inclusive
    Size size;
    std::vector<uint8_t> coverage;
};

class Font {
  public:
    static constexpr int32_t kFirstChar = 32;
    static constexpr int32_t kLastChar = 255;

    // Fonts are few, and kept for ever. Null when the host has no usable font.
    static Font* find(const FontKey& key);

    explicit Font(FT_FaceRec_* face);

    const Glyph& glyph(uint8_t code);
    int64_t width(std::string_view text) const;

    int32_t ascent = 0;
    int32_t descent = 0;
    std::array<int32_t, 256> advances{};

  private:
    FT_FaceRec_* face_;
    std::array<std::optional<Glyph>, 256> glyphs_;
};

// What a request for a font comes to. Nothing is loaded until text is drawn or measured.
struct FontChoice {
    FontKey key;
    bool outline = false;
    bool underscore = false;
};

FontChoice chooseFont(const FontAttributes& attributes);
std::optional<FontChoice> chooseFont(std::string_view nameSize);
std::optional<FontMetrics> metricsOf(const FontChoice& choice);

}  // namespace wisp
