// Fonts: from Java's names, sizes and styles to Wisp's fonts, and the widths of texts.
#include "awt_font.h"

#include <algorithm>

#include "awt_graphics_dumps.h"
#include "awt_misc.h"
#include "awt_operation.h"
#include "awt_ranges.h"

namespace awt {
namespace {

enum JavaStyle : uint32_t { kJavaBold = 1, kJavaItalic = 2, kJavaUnderline = 4 };

constexpr int32_t kWidthTableSize = 256;

struct Translation {
    std::string_view from;
    const char* to;
};

constexpr Translation kBitmapFaces[] = {
    {"Helvetica", "Helv"}, {"TimesRoman", "Tms Rmn"}, {"Courier", "Courier"},
    {"Dialog", "Helv"},    {"DialogInput", "Helv"},
};
constexpr Translation kOutlineFaces[] = {{"Helv", "Helvetica"}, {"Tms Rmn", "Times New Roman"}, {"Courier", "Courier"}};

// Empty for a name that is not in the table.
const char* translate(std::span<const Translation> table, std::string_view name) {
    const auto found = std::ranges::find(table, name, &Translation::from);
    return found == table.end() ? "" : found->to;
}

// ---- Matching

uint32_t GetPointSize(int32_t height) {
    // The least height in pixels that gets each size.
    struct Step {
        uint32_t points;
        int32_t at120Dpi;
        int32_t otherwise;
    };
    constexpr Step kSteps[] = {{10, 16, 12}, {12, 18, 14}, {14, 22, 17}, {18, 27, 21}, {24, 33, 27}};

    TraceScope scope(__func__, kServerGroup, "height=%i", height);
    uint32_t points = 8;
    for (const Step& step : kSteps) {
        if (height >= (wisp::kFontResolution == 120 ? step.at120Dpi : step.otherwise)) points = step.points;
    }
    trace("(Res=%i) Java->Wisp height %i->%u", wisp::kFontResolution, height, points);
    return points;
}

std::string GetFontNameSize(uint32_t points, const std::string& face) {
    TraceScope scope(__func__, kServerGroup, "points=%u,face=%s", points, face.c_str());
    std::string text = std::to_string(points) + '.' + face;
    trace("fontNameSize=%s", text.c_str());
    return text;
}

bool hasStyle(const FontData& font, JavaStyle style, const char* name) {
    if (font.style & style) trace("%s set", name);
    return font.style & style;
}

std::vector<wisp::FontMetrics> publicFonts(const std::string& face) {
    std::vector<wisp::FontMetrics> fonts = wisp::queryFonts(face);
    trace("Found %zu fonts", fonts.size());
    return fonts;
}

bool isOutline(const wisp::FontMetrics& font) { return font.definition & wisp::kOutlineFont; }

void choose(wisp::FontAttributes& attributes, const wisp::FontMetrics& font) {
    attributes.setFaceName(font.faceName);
    attributes.match = font.match;
}

void traceChoice(const wisp::FontAttributes& attributes) {
    trace("Using match=%i", attributes.match);
    trace("Using width=%i", attributes.averageCharWidth);
    trace("Using height=%i", attributes.maxBaselineExtent);
}

void matchImageFont(FontData& font) {
    constexpr int32_t kDpi = wisp::kFontResolution;
    const auto tenthsOfPoints = static_cast<int32_t>(font.pointSize * 10);
    const auto candidates = publicFonts(font.name);
    trace("Looking for an image font...");
    for (const wisp::FontMetrics& candidate : candidates) {
        DumpFontMetrics(candidate);
        if (candidate.nominalPointSize == tenthsOfPoints && !isOutline(candidate) &&
            candidate.xDeviceResolution == kDpi && candidate.yDeviceResolution == kDpi) {
            trace("Found a suitable image font");
            return choose(font.imageFattrs, candidate);
        }
    }
    trace("No font match made, will let Wisp choose");
    constexpr int32_t kTenthsOfPointsPerInchOfLine = 504;
    font.imageFattrs.maxBaselineExtent = kDpi * tenthsOfPoints / kTenthsOfPointsPerInchOfLine;
    font.imageFattrs.averageCharWidth = font.imageFattrs.maxBaselineExtent / 3;
}

// Leaves the font selected in the space. A bitmap font is never italic.
void Map2ImageFont(wisp::Space hps, FontData& font) {
    TraceScope scope(__func__, kServerGroup, "hps=%p,xd=%p", printable(hps), static_cast<void*>(&font));
    wisp::FontAttributes& attributes = font.imageFattrs = {};
    trace("XRes=%i,YRes=%i", wisp::kFontResolution, wisp::kFontResolution);
    attributes.setFaceName(font.name);
    if (hasStyle(font, kJavaBold, "Bold")) attributes.selection |= wisp::kBold;
    if (hasStyle(font, kJavaUnderline, "Underscore")) attributes.selection |= wisp::kUnderscore;
    matchImageFont(font);

    check(wisp::setFont(hps, attributes));
    if (const auto realised = check(wisp::fontMetrics(hps))) {
        attributes.maxBaselineExtent = realised->maxBaselineExtent;
        attributes.averageCharWidth = realised->averageCharWidth;
    }
    traceChoice(attributes);
    DumpFontAttrs(attributes);
}

void Map2GraphicsFont(wisp::Space hps, FontData& font) {
    TraceScope scope(__func__, kServerGroup, "hps=%p,xd=%p", printable(hps), static_cast<void*>(&font));
    wisp::FontAttributes& attributes = font.graphicsFattrs = {};
    std::string face = translate(kOutlineFaces, font.name);
    trace("Graphics font name=%s", face.c_str());
    if (hasStyle(font, kJavaBold, "Bold")) face += " Bold";
    if (hasStyle(font, kJavaItalic, "Italic")) face += " Italic";
    if (hasStyle(font, kJavaUnderline, "Underscore")) attributes.selection |= wisp::kUnderscore;
    attributes.setFaceName(face);
    attributes.fontUse = wisp::kUseOutline | wisp::kUseTransformable;

    const auto candidates = publicFonts(font.name);
    const auto outline = std::ranges::find_if(candidates, isOutline);
    trace("Using font %ti", outline - candidates.begin());
    if (outline != candidates.end()) choose(attributes, *outline);
    attributes.maxBaselineExtent = attributes.averageCharWidth = static_cast<int32_t>(font.javaHeight);
    traceChoice(attributes);
}

// Leaves the bitmap font selected in the space.
void describeFont(wisp::Space hps, FontData& font, std::string name, int32_t style, int32_t height) {
    font.name = std::move(name);
    font.style = static_cast<uint32_t>(style);
    font.javaHeight = static_cast<uint32_t>(height);
    font.pointSize = GetPointSize(height);
    font.fontNameSize = GetFontNameSize(font.pointSize, font.name);
    Map2ImageFont(hps, font);
    Map2GraphicsFont(hps, font);
}

// ---- Measuring

void writeBackMetrics(Hawt_Font* hfnt, wisp::Space hps) {
    const auto metrics = check(wisp::fontMetrics(hps));
    if (!metrics) return;
    Classawt_Font* peer = unhand(hfnt);
    peer->ascent = metrics->maxAscender;
    peer->descent = metrics->maxDescender;
    peer->height = metrics->maxBaselineExtent;
    peer->actualHeight = metrics->maxDescender + metrics->maxAscender + 1;
}

std::optional<std::span<int32_t>> widthTableOf(Hawt_Font* hfnt) {
    return rangeOf(unhand(hfnt)->widths.get(), 0, kWidthTableSize);
}

// Without a text, whose range has been refused, the width is 0.
int32_t widthOf(Hawt_Font* hfnt, const std::optional<std::string>& text) {
    const auto widths = text ? widthTableOf(hfnt) : std::nullopt;
    if (!widths) return 0;
    uint32_t sum = 0;
    for (char c : *text) sum += static_cast<uint32_t>((*widths)[static_cast<uint8_t>(c)]);
    return static_cast<int32_t>(sum);
}

}  // namespace

void GetDefaultFont(FontData& font) {
    constexpr int32_t kDefaultHeight = 12;
    TraceScope scope(__func__, kServerGroup, "xd=%p", static_cast<void*>(&font));
    describeFont(wisp::WindowSpace(wisp::kDesktop), font, "Helv", 0, kDefaultHeight);
}

Hjava_lang_String* awt_WServer_fontMapName(Hawt_WServer* hawt, Hjava_lang_String* hstr) {
    Operation operation(__func__, hawt, hstr);
    if (!operation.require(hstr)) return nullptr;
    const std::string family = unlessOutOfMemory([&] { return narrow(hstr); });
    const char* face = translate(kBitmapFaces, family);
    trace("Java font '%s' mapped to '%s'", family.c_str(), face);
    return *face ? widen(face) : nullptr;
}

void Iawt_WServer_fontCreate(Dawt_WServer_fontCreate* request) {
    Operation operation(__func__, request);
    if (!operation.require(request->hfnt, request->hstr)) return;
    const auto widths = widthTableOf(request->hfnt);
    if (!widths) return;

    const std::string name = narrow(request->hstr);
    trace("font name=%s", name.c_str());
    const wisp::WindowSpace hps(wisp::kDesktop);
    const auto describe = [&](FontData& font) { describeFont(hps, font, name, request->style, request->height); };
    if (!replaceRecord<FontData>(request->hfnt, describe)) return;
    writeBackMetrics(request->hfnt, hps);
    std::ranges::copy(check(wisp::widthTable(hps)).value_or(std::array<int32_t, kWidthTableSize>()), widths->begin());
}

void Iawt_WServer_fontDispose(Dawt_WServer_fontDispose* request) {
    operate<FontData>(__func__, request, request->hfnt, [&](FontData& font) { detachRecord(font, request->hfnt); });
}

void Iawt_WServer_fontStringWidth(Dawt_WServer_fontStringWidth* request) {
    Operation operation(__func__, request);
    if (!operation.record<FontData>(request->hfnt, request->hstr)) return;
    const std::string text = narrow(request->hstr);
    trace("string=%s", text.c_str());
    request->reply = widthOf(request->hfnt, text);
}

void Iawt_WServer_fontCharsWidth(Dawt_WServer_fontCharsWidth* request) {
    Operation operation(__func__, request);
    if (!operation.record<FontData>(request->hfnt, request->haoc)) return;
    request->reply = widthOf(request->hfnt, narrow(request->haoc, request->off, request->len));
}

void Iawt_WServer_fontBytesWidth(Dawt_WServer_fontBytesWidth* request) {
    Operation operation(__func__, request);
    if (!operation.record<FontData>(request->hfnt, request->haob)) return;
    request->reply = widthOf(request->hfnt, narrow(request->haob, request->off, request->len));
}

}  // namespace awt
