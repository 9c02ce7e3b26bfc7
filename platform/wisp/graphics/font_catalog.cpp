// The public fonts, and which of them serves a request.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "graphics/font.h"
#include "graphics/lock.h"
#include "wisp/look.h"

namespace wisp {
namespace {

// The name alone does not identify a face, as Courier is there twice; family and outline together
// do.
struct Face {
    std::string_view name;
    Family family;
    bool outline;
};

constexpr Face kFaces[] = {
    {"Helv", Family::kSans, false},
    {"Tms Rmn", Family::kSerif, false},
    {"Courier", Family::kMonospace, false},
    {"Helvetica", Family::kSans, true},
    {"Times New Roman", Family::kSerif, true},
    {"Courier", Family::kMonospace, true},
};

constexpr int32_t kPointSizes[] = {8, 10, 12, 14, 18, 24};
constexpr int32_t kOutlinePoints = 12;  // the size at which an outline font is listed
constexpr int32_t kPointsPerInch = 72;
constexpr int32_t kSmallestEm = 4;
constexpr int32_t kLargestEm = 256;

int32_t emOfPoints(int32_t points) {
    // Limiting the points first keeps the product small: 300 points count as 256. Adding half of
    // 72 rounds to the nearest pixel.
    return std::clamp((std::min(points, kLargestEm) * kFontResolution + kPointsPerInch / 2) / kPointsPerInch,
                      kSmallestEm, kLargestEm);
}

int32_t pointsOfEm(int32_t em) { return (em * kPointsPerInch + kFontResolution / 2) / kFontResolution; }

// The match numbers follow from the order of kFaces and kPointSizes: Helv has 1 to 6, Tms Rmn 7 to
// 12, the first Courier 13 to 18, and the outline faces 19, 20 and 21. Reordering either table
// renumbers the fonts.
struct Catalog {
    struct Entry {
        const Face* face;
        int32_t em;
    };
    std::vector<Entry> entries;  // a match number is an index plus one

    Catalog() {
        for (const Face& face : kFaces) {
            if (face.outline) {
                entries.push_back({&face, emOfPoints(kOutlinePoints)});
            } else {
                for (int32_t points : kPointSizes) entries.push_back({&face, emOfPoints(points)});
            }
        }
    }

    const Entry* find(int32_t match) const {
        return match >= 1 && match <= std::ssize(entries) ? &entries[static_cast<size_t>(match - 1)] : nullptr;
    }

    // 0 for a size that is not listed.
    int32_t matchOf(const Face& face, int32_t em) const {
        for (int32_t match = 1; const Entry* entry = find(match); ++match) {
            // Faces are compared by address, so `face` must be an element of kFaces and not a
            // copy. An outline face has one entry, which serves every size.
            if (entry->face == &face && (face.outline || entry->em == em)) return match;
        }
        return 0;
    }
};

bool cutSuffix(std::string_view& name, std::string_view suffix) {
    if (!name.ends_with(suffix)) return false;
    name.remove_suffix(suffix.size());
    return true;
}

FontKey keyOfName(std::string_view name) {
    FontKey key;
    // Italic is cut first because it stands last: "Helv Bold Italic" becomes "Helv Bold" and then
    // "Helv". The other order of styles would leave a name that is not found.
    key.italic = cutSuffix(name, " Italic");
    key.bold = cutSuffix(name, " Bold");
    const Face* face = std::ranges::find(kFaces, name, &Face::name);
    // An unknown name keeps the default, sans. Both faces called Courier share a family, so it
    // does not matter that the first is found.
    if (face != std::end(kFaces)) key.family = face->family;
    return key;
}

// The listed size whose lines come closest to the extent.
int32_t emOfExtent(FontKey key, int32_t extent) {
    // On a tie the smaller size wins, as it comes first. Without a usable font every distance is
    // 0, and so 8 points is chosen. The call may load the font at all six sizes.
    return emOfPoints(std::ranges::min(kPointSizes, {}, [&](int32_t points) {
        key.em = emOfPoints(points);
        const Font* font = Font::find(key);
        return font ? std::abs(int64_t{font->ascent} + font->descent - extent) : 0;
    }));
}

const Face& faceOf(const FontChoice& choice) {
    // The search always succeeds, because kFaces has each of the three families both with and
    // without an outline. A new family needs both faces too.
    return *std::ranges::find_if(
        kFaces, [&](const Face& face) { return face.family == choice.key.family && face.outline == choice.outline; });
}

}  // namespace

FontChoice chooseFont(const FontAttributes& attributes) {
    const auto& name = attributes.faceName;
    // A name that fills the whole array has no terminating zero, hence the bounded length.
    FontChoice choice{keyOfName({name.data(), strnlen(name.data(), name.size())})};
    choice.key.bold |= (attributes.selection & kBold) != 0;
    choice.key.italic |= (attributes.selection & kItalic) != 0;
    choice.underscore = (attributes.selection & kUnderscore) != 0;
    choice.outline = (attributes.fontUse & kUseOutline) != 0;

    const Catalog::Entry* listed = immortal<Catalog>().find(attributes.match);
    if (listed) {
        // A valid match number overrides the family and outline taken from the name, but bold and
        // italic stay as requested.
        choice.key.family = listed->face->family;
        choice.outline = listed->face->outline;
    }
    if (!choice.outline) {
        choice.key.em = listed ? listed->em : emOfExtent(choice.key, attributes.maxBaselineExtent);
    } else if (attributes.maxBaselineExtent > 0) {
        // For an outline font a positive extent is used as the em itself, even if a match was
        // given.
        choice.key.em = std::clamp(attributes.maxBaselineExtent, kSmallestEm, kLargestEm);
    } else {
        choice.key.em = emOfPoints(kOutlinePoints);
    }
    return choice;
}

std::optional<FontChoice> chooseFont(std::string_view nameSize) {
    int32_t points = 0;
    const char* end = nameSize.data() + nameSize.size();
    const char* dot = std::from_chars(nameSize.data(), end, points).ptr;
    // "10.Helv Bold" gives 10 points and the name after the dot. A missing or overflowing number
    // leaves `points` at 0 and is refused, as is "10" without a dot. The size need not be a listed
    // one: "11.Helv" is accepted.
    if (points <= 0 || dot == end || *dot != '.') return std::nullopt;
    FontChoice choice{keyOfName({dot + 1, end})};
    choice.key.em = emOfPoints(points);
    return choice;
}

std::optional<FontMetrics> metricsOf(const FontChoice& choice) {
    const Font* font = Font::find(choice.key);
    if (!font) return std::nullopt;
    constexpr std::string_view kSample = "abcdefghijklmnopqrstuvwxyz";
    const Face& face = faceOf(choice);

    FontMetrics metrics;
    metrics.familyName = face.name;
    metrics.faceName = metrics.familyName + (choice.key.bold ? " Bold" : "") + (choice.key.italic ? " Italic" : "");
    metrics.emHeight = choice.key.em;
    metrics.maxAscender = font->ascent;
    metrics.maxDescender = font->descent;
    metrics.maxBaselineExtent = font->ascent + font->descent;
    // Rounded to the nearest pixel: a sum of 170 over the 26 letters gives (170 + 13) / 26 = 7.
    metrics.averageCharWidth =
        static_cast<int32_t>((font->width(kSample) + std::ssize(kSample) / 2) / std::ssize(kSample));
    metrics.maxCharIncrement = std::ranges::max(font->advances);
    metrics.xDeviceResolution = metrics.yDeviceResolution = kFontResolution;
    metrics.firstChar = Font::kFirstChar;
    metrics.lastChar = Font::kLastChar;
    // In tenths of a point, so 12 points are reported as 120.
    metrics.nominalPointSize = pointsOfEm(choice.key.em) * 10;
    if (face.family == Family::kMonospace) metrics.type |= kFixedPitch;
    if (face.outline) metrics.definition |= kOutlineFont;
    if (choice.key.bold) metrics.selection |= kBold;
    if (choice.key.italic) metrics.selection |= kItalic;
    if (choice.underscore) metrics.selection |= kUnderscore;
    metrics.match = immortal<Catalog>().matchOf(face, choice.key.em);
    return metrics;
}

std::vector<FontMetrics> queryFonts(std::string_view faceName) {
    Guard guard;
    std::vector<FontMetrics> fonts;
    // The name must match exactly, without a style: "Courier" can yield seven fonts, six sizes and
    // the outline one, and "Courier Bold" none. Entries for which the host has no font are left
    // out.
    for (const auto& [face, em] : immortal<Catalog>().entries) {
        if (face->name != faceName) continue;
        if (auto metrics = metricsOf({{face->family, false, false, em}, face->outline})) fonts.push_back(*metrics);
    }
    return fonts;
}

}  // namespace wisp
