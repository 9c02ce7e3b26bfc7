// Finds font files with Fontconfig, and measures and renders their glyphs with FreeType.
#include "graphics/font.h"

#include <fontconfig/fontconfig.h>
#include <freetype/freetype.h>
#include <freetype/ftdriver.h>
#include <freetype/ftmodapi.h>

#include <map>

#include "graphics/lock.h"

namespace wisp {
namespace {

// Advances and rendered glyphs are loaded with the same flags, or drawn text would not fit its
// measured width.
constexpr int32_t kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL;

// For each family, the face we want and the kind that will do without it.
constexpr const char* kHostFamilies[] = {"Liberation Sans,sans-serif", "Liberation Serif,serif",
                                         "Liberation Mono,monospace"};

// FreeType counts in 64ths of a pixel, and adding 32 rounds to the nearest: 100 is 1.56 pixels,
// and (100 + 32) >> 6 = 2.
int32_t pixels(FT_Pos fixedPoint) { return static_cast<int32_t>((fixedPoint + 32) >> 6); }

std::string matchFile(FcConfig* config, const FontKey& key) {
    // The enum value is the index, so kHostFamilies must keep the order of Family. Bold sans asks
    // for "Liberation Sans,sans-serif:bold:roman".
    std::string name = kHostFamilies[static_cast<int>(key.family)];
    name += key.bold ? ":bold" : ":regular";
    name += key.italic ? ":italic" : ":roman";
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!wanted) return {};
    FcConfigSubstitute(config, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);

    std::string path;
    FcResult result;
    if (FcPattern* found = FcFontMatch(config, wanted, &result)) {
        FcChar8* file = nullptr;
        // The string belongs to `found`, so it is copied before that is destroyed.
        if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(found);
    }
    FcPatternDestroy(wanted);
    return path;
}

struct FontStore {
    FT_Library library = nullptr;
    std::map<FontKey, std::string> files;  // by keys without a size
    std::map<FontKey, std::unique_ptr<Font>> fonts;

    FontStore() {
        // This leaves `files` empty, so load() gives up on the empty name before it would use the
        // library.
        if (FT_Init_FreeType(&library) != 0) return;
        // Advances are whole pixels, and only this interpreter fits the glyphs to them.
        const FT_UInt version = TT_INTERPRETER_VERSION_35;
        FT_Property_Set(library, "truetype", "interpreter-version", &version);

        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config) return;
        for (Family family : {Family::kSans, Family::kSerif, Family::kMonospace}) {
            for (int style = 0; style < 4; ++style) {
                // Bit 0 of the style is bold and bit 1 italic, so 3 is both. The em stays 0, as in
                // the key by which load() looks the file up for every size.
                const FontKey key{family, (style & 1) != 0, (style & 2) != 0};
                files[key] = matchFile(config, key);
            }
        }
        FcConfigDestroy(config);
    }

    std::unique_ptr<Font> load(const FontKey& key) {
        const std::string& file = files[{key.family, key.bold, key.italic}];
        FT_Face face = nullptr;
        if (file.empty() || FT_New_Face(library, file.c_str(), 0, &face) != 0) return nullptr;
        // A width of 0 means the same as the height. The size must be set before the constructor
        // of Font reads the scaled metrics.
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(key.em));
        return std::make_unique<Font>(face);
    }
};

}  // namespace

Font* Font::find(const FontKey& key) {
    auto& store = immortal<FontStore>();
    auto [entry, isNew] = store.fonts.try_emplace(key);
    // A null result is kept too, so a font that could not be loaded is not tried again.
    if (isNew) entry->second = store.load(key);
    return entry->second.get();
}

Font::Font(FT_Face face) : face_(face) {
    ascent = pixels(face->size->metrics.ascender);
    // FreeType's descender is negative below the baseline; here it is a positive count of rows.
    descent = -pixels(face->size->metrics.descender);
    for (FT_ULong code = kFirstChar; code <= kLastChar; ++code) {
        if (FT_Load_Char(face, code, kLoadFlags) == 0) advances[code] = pixels(face->glyph->advance.x);
    }
}

const Glyph& Font::glyph(uint8_t code) {
    if (glyphs_[code]) return *glyphs_[code];
    // The entry exists before the load, so a character that fails is remembered as an empty glyph.
    Glyph& glyph = glyphs_[code].emplace();
    if (code < kFirstChar || FT_Load_Char(face_, code, kLoadFlags | FT_LOAD_RENDER) != 0) return glyph;

    const FT_Bitmap& bitmap = face_->glyph->bitmap;
    glyph.left = face_->glyph->bitmap_left;
    glyph.top = face_->glyph->bitmap_top;
    glyph.size = {static_cast<int32_t>(bitmap.width), static_cast<int32_t>(bitmap.rows)};
    for (int32_t y = 0; y < glyph.size.height; ++y) {
        // The pitch may exceed the width, so rows are copied one by one and lie packed in
        // `coverage`. The copy is needed because the next load into this face overwrites the
        // bitmap.
        const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        glyph.coverage.insert(glyph.coverage.end(), row, row + bitmap.width);
    }
    return glyph;
}

int64_t Font::width(std::string_view text) const {
    int64_t sum = 0;
    // A char may be signed, and without the cast 0xE9 would index at -23.
    for (char c : text) sum += advances[static_cast<uint8_t>(c)];
    return sum;
}

}  // namespace wisp
