// The graphics engine, by the pixels that it leaves.
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "probe.h"

namespace wisp {
namespace {

using testing::ElementsAre;

// Draws on a client window and judges each call by the pixels that readPixels then returns. SetUp
// lets the base fixture make the client, then keeps one drawing space for it, whose font, clip and
// colour last from call to call within a test. Small drawings are compared pixel by pixel through
// sketch and larger ones by their extent through ink, while memorySpace supplies off-screen
// sources. Tests that draw repeatedly fill the client with white in between, or old ink would be
// measured too.
class Graphics : public ProbeTest {
  protected:
    void SetUp() override {
        ProbeTest::SetUp();
        space = getSpace(client);
    }

    // The bounds of all that is not white.
    Rect ink() const {
        const Picture picture = readPixels(client);
        // Left and bottom start high, right and top at 0, so the first inked pixel sets all four.
        // A client without ink gives this start value back.
        Rect bounds{INT32_MAX, INT32_MAX, 0, 0};
        for (int32_t y = 0; y < kClientSize.height; ++y) {
            for (int32_t x = 0; x < kClientSize.width; ++x) {
                // Picture rows run from the top down and window coordinates from the bottom up, so
                // y = 0 is row 99.
                if (picture.at(x, kClientSize.height - 1 - y) == kWhite) continue;
                // Right and top are exclusive: a lone pixel at 3,4 gives 3,4,4,5. The top needs no
                // maximum because y only grows.
                bounds = {std::min(bounds.left, x), std::min(bounds.bottom, y), std::max(bounds.right, x + 1), y + 1};
            }
        }
        return bounds;
    }

    static Space memorySpace(const Bits& bits, Size size) {
        const Bitmap bitmap = createBitmap(size, bits.bitsPerPixel);
        const Space memory = createMemorySpace(bitmap);
        // The handle goes before the drawing, which must still succeed, so the space has to keep
        // the bitmap's pixels alive by itself.
        deleteBitmap(bitmap);
        EXPECT_TRUE(drawBits(memory, bits, {0, 0, bits.size.width, bits.size.height}, {0, 0, size.width, size.height}));
        return memory;
    }

    Space space;
};

TEST_F(Graphics, LinesIncludeBothEndsAndAreTheSameEitherWay) {
    for (auto [from, to] : {std::pair<Point, Point>{{0, 0}, {6, 2}}, {{6, 2}, {0, 0}}}) {
        fillRect(space, windowRect(client), kWhite);
        drawLine(space, from, to);
        // One pixel in each of seven columns: at x = 1 the line has risen a third and stays in row
        // 0, at x = 2 two thirds and is in row 1.
        EXPECT_THAT(sketch(client, {0, 0, 8, 3}), ElementsAre(".....##.", "..###...", "##......"));
    }
    fillRect(space, windowRect(client), kWhite);
    drawLine(space, {0, 3}, {1, 0});
    // Equal ends still leave one pixel.
    drawLine(space, {3, 1}, {3, 1});
    EXPECT_THAT(sketch(client, {0, 0, 4, 4}), ElementsAre("#...", "#...", ".#.#", ".#.."));
}

TEST_F(Graphics, BoxesIncludeTheirCorners) {
    drawBox(space, {3, 2}, {0, 0});
    setForeground(space, kRed);
    fillBox(space, {5, 2}, {6, 1});
    // Unlike the boxes, a Rect excludes its right edge, so 7 to 7 is empty and column 7 stays
    // white.
    fillRect(space, {7, 0, 7, 3}, kBlue);
    EXPECT_THAT(sketch(client, {0, 0, 8, 4}), ElementsAre("........", "####.rr.", "#..#.rr.", "####...."));
}

TEST_F(Graphics, CoordinatesMayBeOfAnySize) {
    // The ends lie 4294967295 apart, which no int32_t holds. Both directions are equally long, so
    // the line must still pass exactly through 0,0, 1,1 and 2,2.
    drawLine(space, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX});
    drawBox(space, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN});
    drawText(space, {INT32_MAX, INT32_MIN}, "far");
    EXPECT_THAT(sketch(client, {0, 0, 3, 3}), ElementsAre("..#", ".#.", "#.."));
    EXPECT_EQ(ink(), (Rect{0, 0, 100, 100}));
    fillBox(space, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN});
    EXPECT_EQ(ink(), windowRect(client));
}

TEST_F(Graphics, AClipReplacesTheOneBefore) {
    const Rect rects[] = {{0, 0, 2, 1}, {3, 1, 5, 2}};
    const Region region = createRegion(rects);
    // An empty rectangle lets nothing through, so no blue may show below. The empty region further
    // down does the opposite and lifts the clip.
    setClipRect(space, {});
    fillRect(space, windowRect(client), kBlue);
    setClipRegion(space, region);
    // The red fill comes after this and is still clipped, so the space may not depend on the
    // region's handle.
    destroyRegion(region);
    fillRect(space, windowRect(client), kRed);
    // Of this line only 1,0 lies in the region.
    drawLine(space, {1, 0}, {9, 0});
    EXPECT_FALSE(setClipRegion(space, region));
    setClipRegion(space, {});
    drawLine(space, {5, 0}, {5, 1});
    EXPECT_THAT(sketch(client, {0, 0, 7, 2}), ElementsAre("...rr#.", "r#...#."));
}

TEST_F(Graphics, ASpaceOutlivesItsWindowHarmlessly) {
    // The client goes with its frame. Drawing then reports failure, but the space remains to be
    // released, once.
    destroyWindow(frame);
    EXPECT_FALSE(drawLine(space, {}, {5, 5}));
    EXPECT_TRUE(releaseSpace(space));
    EXPECT_FALSE(releaseSpace(space));
}

TEST_F(Graphics, TextStandsOnItsBaselineInsideItsBoxInEveryPublicFont) {
    constexpr std::string_view kText = "HEH";
    for (const char* face : {"Helv", "Tms Rmn", "Courier"}) {
        std::vector<int32_t> sizes;
        for (const FontMetrics& font : queryFonts(face)) {
            if (font.definition & kOutlineFont) continue;
            SCOPED_TRACE(font.faceName + std::to_string(font.nominalPointSize));
            sizes.push_back(font.nominalPointSize / 10);
            // The match number names exactly one font, whatever the other attributes say.
            setFont(space, FontAttributes{.match = font.match});
            EXPECT_EQ(fontMetrics(space)->maxBaselineExtent, font.maxAscender + font.maxDescender);

            fillRect(space, windowRect(client), kWhite);
            drawText(space, {10, 20}, kText);
            const TextBox box = textBox(space, kText).value();
            const auto widths = widthTable(space).value();
            EXPECT_EQ(box.width(), 2 * widths['H'] + widths['E']);
            // None of these letters descends, so the lowest ink is in the baseline's own row.
            EXPECT_EQ(ink().bottom, 20);
            EXPECT_LE(ink().top, 20 + box.topLeft.y);
            // Letters may begin and end a little inside or outside their advance widths, hence the
            // tolerance of 3.
            EXPECT_NEAR(ink().left, 10, 3);
            EXPECT_NEAR(ink().right, 10 + box.width(), 3);
        }
        EXPECT_THAT(sizes, ElementsAre(8, 10, 12, 14, 18, 24));
    }
}

TEST_F(Graphics, FacesStylesAndLatin1LettersAllLookDifferent) {
    std::set<std::vector<Color>> looks;
    auto isNew = [&](std::string_view text) {
        fillRect(space, windowRect(client), kWhite);
        drawText(space, {5, 20}, text);
        // The whole picture is the key, so false means that an earlier text looked exactly the
        // same.
        return looks.insert(readPixels(client).pixels).second;
    };
    for (const char* font :
         {"14.Helv", "14.Helv Bold", "14.Helv Italic", "14.Helv Bold Italic", "14.Tms Rmn", "14.Courier"}) {
        EXPECT_TRUE(setFont(space, font) && isNew("Sample")) << font;
    }
    // Bytes above 0x7F that all fell back to one substitute shape would fail at the second of
    // them.
    for (const char* letter : {"e", "\xE8", "\xE9", "\xFF"}) EXPECT_TRUE(isNew(letter));
    EXPECT_THAT(sketch(client, {5, 25, 16, 26})[0], testing::HasSubstr("?")) << "edges are smooth";
    // An unknown face is accepted, but must give a look that is already in the set.
    EXPECT_TRUE(setFont(space, "14.Nonesuch") && !isNew("Sample"));

    setFont(space, FontAttributes{.selection = kUnderscore, .maxBaselineExtent = 20});
    // Called only to draw: spaces leave no ink but the underline.
    isNew("  ");
    EXPECT_EQ(ink().width(), textWidth(space, "  "));
    EXPECT_LT(ink().top, 20);
}

TEST_F(Graphics, WithoutAMatchNumberTheExtentChoosesTheSize) {
    FontAttributes request;
    request.setFaceName("Tms Rmn");
    for (const FontMetrics& font : queryFonts("Tms Rmn")) {
        // The match number stays unset, so face and extent alone must lead back to the same font.
        request.maxBaselineExtent = font.maxBaselineExtent;
        setFont(space, request);
        EXPECT_EQ(fontMetrics(space)->match, font.match);
    }
    request.fontUse = kUseOutline;
    request.maxBaselineExtent = 50;
    setFont(space, request);
    EXPECT_EQ(fontMetrics(space)->emHeight, 50);
}

TEST_F(Graphics, BitsAreStretchedReducedAndReadBack) {
    // Rows are stored bottom first and padded to four bytes; the 9s are padding. The bottom row is
    // red, green, blue, the one above it blue, blue, red.
    const Bits bits{{3, 2}, 8, {kRed, kGreen, kBlue}, {0, 1, 2, 9, 2, 2, 0, 9}};
    // Starting at 1,1 in the 6 by 4 picture leaves 5 by 3 pixels, so the rest of the 50 by 50
    // target stays white.
    blit(space, {0, 0, 50, 50}, memorySpace(bits, {6, 4}), {1, 1}, RasterOp::kCopy);
    EXPECT_THAT(sketch(client, {0, 0, 6, 4}), ElementsAre("......", "bbbrr.", "bbbrr.", "rggbb."));

    const Space reduced = memorySpace(bits, {2, 2});
    const Bits back = readBits(reduced).value();
    // Of three columns the outer two survive: 0,1,2 becomes 0,2 and 2,2,0 becomes 2,0. Padding
    // reads back as 0.
    EXPECT_THAT(back.rows, ElementsAre(0, 2, 0, 0, 2, 0, 0, 0));
    EXPECT_EQ(back.palette, bits.palette);
    // Each reaches one pixel outside the 3 by 2 source. Column 3 is refused although a padding
    // byte exists there.
    for (Rect outside : {Rect{-1, 0, 2, 2}, {0, 0, 4, 2}, {0, 1, 3, 3}})
        EXPECT_FALSE(drawBits(reduced, bits, outside, {0, 0, 2, 2}));
    EXPECT_FALSE(drawBits(reduced, {{3, 2}, 8, {}, {0, 1, 2}}, {0, 0, 3, 2}, {0, 0, 2, 2}));
    EXPECT_FALSE(createBitmap({INT32_MAX, INT32_MAX}, 8));
}

// A sanitizer's allocator takes no notice of a limit on the address space.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST_F(Graphics, BitsCostOnlyWhatTheBitmapHoldsOfTheTarget) {
    // In this style the child process runs the test binary afresh, so the limit set below binds
    // the child and not the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto drawWithLittleMemory = [] {
        constexpr rlim_t kSpareBytes = 64 << 20;
        rlim_t pages = 0;
        // The first number in statm is the size of the address space in pages.
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t bytes = pages * getpagesize() + kSpareBytes;
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
        const Bits colors{{3, 2}, 8, {kRed, kGreen, kBlue}, {0, 1, 2, 9, 2, 2, 0, 9}};
        const Bits mask{{3, 2}, 1, {kWhite, kBlack}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}};
        for (const Bits& bits : {colors, mask}) {
            const Bitmap empty = createBitmap({INT32_MAX, 0}, bits.bitsPerPixel);
            const Bitmap small = createBitmap({6, 4}, bits.bitsPerPixel);
            const Rect whole{0, 0, 3, 2};
            // The targets span up to 4294967295 pixels each way, and the last has left and right
            // exchanged. A buffer as large as the target would break the limit.
            for (const auto& [bitmap, target] : {std::pair{empty, Rect{0, 0, INT32_MAX, 0}},
                                                 {empty, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
                                                 {small, {INT32_MIN, 4, INT32_MAX, INT32_MAX}},
                                                 {small, {INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX}}}) {
                if (!drawBits(createMemorySpace(bitmap), bits, whole, target)) std::exit(1);
            }
        }
        std::exit(0);
    };
    EXPECT_EXIT(drawWithLittleMemory(), testing::ExitedWithCode(0), "");
}
#endif

TEST_F(Graphics, AMaskAndTwoRasterOperationsDrawTransparently) {
    const Space picture = memorySpace({{3, 1}, 8, {kRed, kBlack}, {0, 1, 0, 0}}, {3, 1});
    const Space mask = memorySpace({{3, 1}, 1, {kWhite, kBlack}, {0x40, 0, 0, 0}}, {3, 1});
    // White is stored as a set bit: white, black, white is 101, or 0xA0.
    EXPECT_EQ(readBits(mask)->rows[0], 0xA0);

    fillRect(space, {0, 0, 4, 1}, kGreen);
    // On the client the set bits act as black and the clear one as white, so AND blackens pixels 0
    // and 2 and keeps the green of pixel 1.
    blit(space, {0, 0, 3, 1}, mask, {}, RasterOp::kAnd);
    EXPECT_THAT(sketch(client, {0, 0, 4, 1}), ElementsAre("#g#g"));
    // OR with black changes nothing, so the picture's red lands only where the mask has cleared
    // the ground.
    blit(space, {0, 0, 3, 1}, picture, {}, RasterOp::kOr);
    EXPECT_THAT(sketch(client, {0, 0, 4, 1}), ElementsAre("rgrg"));
}

}  // namespace
}  // namespace wisp
