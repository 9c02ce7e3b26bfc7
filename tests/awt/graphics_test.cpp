// Drawing, fonts and images, from bytecode to pixels.
#include <gmock/gmock.h>

#include <iterator>
#include <sstream>

#include "fixture.h"

namespace {

using testing::AllOf;
using testing::ContainsRegex;
using testing::HasSubstr;

// A white window that prints its exposes, and what the programs below keep needing.
constexpr const char* kPad = R"(
class Pad extends Window {
    static Pad pad
    static Graphics g
    static boolean open

    static Graphics make(int width, int height) {
        push false put open
        new Pad dup get Scene.window get Scene.white load width load height call Window.<init>(Window, Color, int, int)
        dup put pad call Window.show
        call Probe.settle push true put open
        get pad call Window.getGraphics dup put g areturn
    }
    public void handleExpose(int x, int y, int width, int height) {
        get open ifeq quiet
        print "expose " load x print int print "," load y print int print " " load width print int print "x" load height println int
    quiet:
    }
    static String look() { call Probe.settle get pad call Probe.of call Probe.picture areturn }
    static void pen(int rgb) { get g load rgb call Color.of call Graphics.setForeground }
    static Font font(String family, int style, int size) {
        new Font dup get Scene.server load family load style load size call Font.<init>(WServer, String, int, int) areturn
    }

    // r g b    With colour 1, green, transparent or not.
    // g g r
    static DIBitmap bitmap(int transparent) {
        new DIBitmap dup push 3 push 2 call DIBitmap.<init>(int, int) astore b
        aload b push 0xFF0000 call DIBitmap.addColor
        aload b push 0x00FF00 call DIBitmap.addColor
        aload b push 0x0000FF call DIBitmap.addColor
        aload b push "\u0000\u0001\u0002\u0001\u0001\u0000" call bytes put DIBitmap.raster
        aload b load transparent put DIBitmap.trans_index
        aload b areturn
    }
    static Image image(DIBitmap b) { new Image dup get Scene.server load b call Image.<init>(WServer, DIBitmap) areturn }
    static Image scaled(DIBitmap b, int x, int y, int width, int height, int newWidth, int newHeight) {
        new Image dup get Scene.server load b load x load y load width load height load newWidth load newHeight
        call Image.<init>(WServer, DIBitmap, int, int, int, int, int, int) areturn
    }
    static void draw(Image image, int x, int y) { get g load image load x load y call Graphics.drawImage }

    static char[] chars(String text) {
        load text call String.length dup istore n newarray char astore all
        for i 0 n { aload all load i load text load i call String.charAt castore }
        aload all areturn
    }
    static byte[] bytes(String text) {
        load text call String.length dup istore n newarray byte astore all
        for i 0 n { aload all load i load text load i call String.charAt bastore }
        aload all areturn
    }
    static void list(byte[] all, int n) { for i 0 n { load all load i baload push 255 iand print int print " " } println "" }
}
)";

// Width, then height. onPad and picturesOf put this text right before the call of Pad.make, which
// takes both numbers from the stack. A pad of 8 by 5 gives five rows of eight letters, few enough
// to write out in each expectation.
constexpr const char* kSmallPad = "push 8 push 5";
// Leaves room for a short text whose baseline is on row 20 or 30, as in the text tests below.
constexpr const char* kTextPad = "push 90 push 40";

// Answers what the body prints. The body finds its graphics context in the local `g`, which the
// code from op() loads by that name, so a body must not store something else there.
std::string onPad(const std::string& body, const std::string& size = kSmallPad) {
    return test::runInScene(size + " call Pad.make astore g " + body, kPad);
}

// A call on the context, with these literals for arguments.
std::string op(const std::string& method, const std::string& arguments = "") {
    // Arguments are split at blanks, and each word becomes a push of its own: "0 0 8 5" gives four
    // pushes after the receiver, in the order of the method's parameters. A string literal with a
    // blank inside would be torn in two, so such a call has to be written out.
    std::istringstream words(arguments);
    std::string code = " aload g";
    for (std::string word; words >> word;) code += " push " + word;
    return code + " call Graphics." + method + ' ';
}

// Prints the name of the exception that the code raises.
std::string attempt(const std::string& code) {
    // The handlers pop the exception before they print, which leaves the stack as it was before
    // the call. Since "nothing" is printed when the code runs to its end, a refusal that fails to
    // come shows up in the output instead of passing unnoticed. Exceptions of other classes are
    // not caught here.
    return " try { " + code + R"( println "nothing" }
        catch NullPointerException { pop println "null" } catch ArrayIndexOutOfBoundsException { pop println "bounds" } )";
}

// Runs each piece of code on a new pad, and answers what it printed, followed by the pad's picture.
test::Strings picturesOf(const test::Strings& pieces, const std::string& size = kSmallPad) {
    // One program runs all the pieces, so the scene is set up once. Each piece gets a new pad and
    // a new context, and therefore starts without the origin, scale, clip or pen of the piece
    // before it.
    std::string code;
    for (const std::string& piece : pieces) {
        // Pad.look settles first and prints afterwards, so exposes that a piece causes stand
        // before its picture. The bar ends the entry, and must not occur in what a piece prints.
        code += size + " call Pad.make astore g " + piece + R"( call Pad.look print String print "|" )";
    }
    std::istringstream output(test::runInScene(code, kPad));
    test::Strings pictures;
    // The last picture also ends with a bar, so nothing is left over after it. Should the program
    // print more, as when it breaks off, that text becomes one more entry, and the callers' checks
    // of the size or of the whole list fail.
    for (std::string picture; std::getline(output, picture, '|');) pictures.push_back(picture);
    return pictures;
}

struct Drawn {
    std::string code;
    std::string rows;  // with a blank after each
    // The lines that Pad.handleExpose prints for this piece. Left empty, it demands that no expose
    // arrives at all, because the whole output is compared.
    std::string exposes = "";
};

// Draws all the cases in one run and compares them together, so that a failure names the index of
// the picture that differs.
void expectDrawn(std::initializer_list<Drawn> cases) {
    test::Strings pieces, expected;
    // Taken by value, since the elements of an initializer list are const and the rows are changed
    // here.
    for (Drawn each : cases) {
        // The blank after each row becomes its line end. The last row needs one too, or the text
        // would lack the newline that closes the picture.
        std::ranges::replace(each.rows, ' ', '\n');
        pieces.push_back(each.code);
        expected.push_back(each.exposes + each.rows);
    }
    EXPECT_THAT(picturesOf(pieces), testing::ElementsAreArray(expected));
}

// Covers the small pad completely, so that whatever is cleared or uncovered later shows as white.
const std::string kAllBlack = op("fillRect", "0 0 8 5");
const std::string kMoved = op("setOrigin", "2 1");
const std::string kDoubled = op("setScaling", "2.0f 2.0f");
// Lets through columns 1 to 3 and rows 1 and 2 if neither origin nor scale is set.
const std::string kClipped = op("clipRect", "1 1 3 2");

// Both ends of a line are drawn, and an outline reaches one pixel further than its width and
// height: drawRect at 4,1 with 3 by 2 covers columns 4 to 7 and rows 1 to 3.
TEST(Graphics, LinesAndOutlinesFollowOriginScaleAndClip) {
    const std::string line = op("drawLine", "0 0 2 2"), outline = op("drawRect", "0 0 3 2");
    // In the scaled case the corner 3,2 moves to 6,4, which makes the outline seven columns wide
    // and five rows high, while the lines stay one pixel thick. In the last case a scale of NaN
    // puts x at 0, and an infinite one turns the rows 0 and 1 into 0 and a huge number, so column
    // 0 is filled from top to bottom.
    expectDrawn({
        {line + op("drawRect", "4 1 3 2"), "#....... .#..#### ..#.#..# ....#### ........ "},
        {kMoved + line + outline, "........ ..####.. ..##.#.. ..####.. ........ "},
        {kDoubled + line + outline, "#######. ##....#. #.#...#. #..#..#. #######. "},
        {kClipped + line + outline, "........ .#.#.... .###.... ........ ........ "},
        // Products are cut toward zero, and the origin is not scaled.
        {op("setOrigin", "4 0") + op("setScaling", "0.5f 0.0f") + op("drawLine", "-3 7 3 9"),
         "...###.. ........ ........ ........ ........ "},
        {op("drawLine", "-2147483648 1 2147483647 1") + op("drawRect", "6 3 2147483647 2147483647") +
             op("setScaling", "NaNf Infinityf") + op("drawLine", "5 0 5 1"),
         "#....... ######## #....... #.....## #.....#. "},
    });
}

// Unlike an outline, a filled area has exactly its width and height in pixels: 3 by 2 at the
// origin 2,1 covers columns 2 to 4 and rows 1 and 2.
TEST(Graphics, FillsAndClearsFollowOriginScaleAndClip) {
    const std::string fill = op("fillRect", "0 0 3 2"), clear = op("clearRect", "0 0 3 2");
    // A scale applies to the first and last pixel of the area, not to its size. Doubled, the 3 by
    // 2 area from 0,0 to 2,1 runs from 0,0 to 4,2 and so is 5 by 3, not 6 by 4. The third case
    // shows that a new clip replaces the old one: the two do not overlap, so their intersection
    // would let nothing through. An area without width or with a negative height draws nothing,
    // and an empty clip hides everything.
    expectDrawn({
        {"push 0xFF0000 call Pad.pen" + kMoved + fill, "........ ..rrr... ..rrr... ........ ........ "},
        {kDoubled + fill, "#####... #####... #####... ........ ........ "},
        {op("clipRect", "6 0 2 2") + kClipped + kAllBlack + op("clearClip") + op("fillRect", "7 4 1 1"),
         "........ .###.... .###.... ........ .......# "},
        {op("fillRect", "2 2 0 2") + op("fillRect", "2 2 2 -1") + op("clipRect", "0 0 0 5") + kAllBlack,
         "........ ........ ........ ........ ........ "},
        // Clearing uses the window's colour, not the context's, and leaves the pen as it was.
        {kAllBlack + "aload g push 0xFF call Color.of call Graphics.setBackground push 0xFF00 call Pad.pen" + kMoved +
             clear + op("drawLine", "0 0 0 0"),
         "######## ##g..### ##...### ######## ######## "},
        {kAllBlack + kClipped + kDoubled + clear, "######## #...#### #...#### ######## ######## "},
    });
}

// The last two arguments of copyArea are the place that the area goes to, not a distance: copying
// from 1,1 to 1,1 changes nothing.
TEST(Graphics, ACopyRepaintsAllThatItUncoversButAStraightStrip) {
    const std::string pattern = op("drawLine", "0 0 4 4");
    // A shift along one axis that overlaps its source leaves the uncovered strip with its old
    // pixels and sends no expose. A copy that is clear of its source, or shifted both ways,
    // whitens what it uncovers and exposes the source's rectangle, here 2 by 2 at 0,0. In the last
    // case the source's columns 8 and 9 do not exist, so column 7, which would come from column 8,
    // is whitened and exposed.
    expectDrawn({
        {pattern + op("copyArea", "0 1 8 3 0 0"), ".#...... ..#..... ...#.... ...#.... ....#... "},
        {pattern + op("copyArea", "0 0 4 2 1 0"), "##...... ..#..... ..#..... ...#.... ....#... "},
        {pattern + kMoved + op("copyArea", "0 0 3 2 -1 0"), "#....... ........ .#...... ...#.... ....#... "},
        {pattern + op("clipRect", "0 0 3 5") + op("copyArea", "0 0 8 4 0 1"),
         "#....... #....... .#...... ..##.... ....#... "},
        {pattern + op("copyArea", "0 0 2 2 5 0"), ".....#.. ......#. ..#..... ...#.... ....#... ", "expose 0,0 2x2\n"},
        {pattern + op("copyArea", "1 1 2 2 1 1"), "#....... .#...... ..#..... ...#.... ....#... "},
        {pattern + kDoubled + op("copyArea", "0 0 2 2 1 0"), "#.#..... .#.#.... ....#... ...#.... ....#... "},
        {pattern + op("copyArea", "0 0 2 2 1 1"), "........ .#...... ..#..... ...#.... ....#... ", "expose 0,0 2x2\n"},
        // A source that lies outside the window has no pixels to give.
        {kAllBlack + op("copyArea", "6 0 4 5 5 0"), "#######. #######. #######. #######. #######. ",
         "expose 7,0 1x5\n"},
    });
}

// The bitmap's pixels name the colours 0 to 2. A transparent index of -1 or 3 matches none of
// them, and the image is opaque; index 1 lets the ground show through where green would be.
TEST(Images, AreDrawnWholeTransparentCutAndStretched) {
    const std::string opaque = " push -1 call Pad.bitmap ", seeThrough = " push 1 call Pad.bitmap ";
    const std::string atOneOne = " push 1 push 1 call Pad.draw ";
    // Shifted by the scale alone, the picture keeps its 3 by 2 pixels. Its lower row, 2, is the
    // one that is doubled, to 4, so the image takes rows 3 and 4 and not 2 and 3. The clip in the
    // third case is set before the origin moves, and stays where it was.
    expectDrawn({
        {opaque + "call Pad.image" + atOneOne + "push 3 call Pad.bitmap call Pad.image push 6 push 4 call Pad.draw",
         "........ .rgb.... .ggr.... ........ ......rg "},
        {op("fillRect", "0 0 8 2") + "push 0xFF call Pad.pen" + seeThrough + "call Pad.image" + atOneOne +
             op("drawLine", "0 4 1 4"),
         "######## #r#b#### ...r.... ........ bb...... "},
        {op("clipRect", "4 0 9 9") + kMoved + opaque + "call Pad.image" + atOneOne,
         "........ ........ ....gb.. ....gr.. ........ "},
        // A scale moves the picture, and does not stretch it.
        {kDoubled + opaque + "call Pad.image" + atOneOne, "........ ........ ........ ..rgb... ..ggr... "},
        {seeThrough + "push 0 push 0 push 3 push 2 push 6 push 4 call Pad.scaled" + atOneOne,
         "........ .rr..bb. .rr..bb. .....rr. .....rr. "},
        {opaque + "push 1 push 0 push 2 push 1 push 2 push 3 call Pad.scaled" + atOneOne,
         "........ .gb..... .gb..... .gb..... ........ "},
    });
}

// Pixels come back as indexes into the palette, row by row from the top, for the image's size and
// not for that of the bitmap it was made from.
TEST(Images, AreReadBackWithTheirPaletteAndTransparency) {
    // The target is told that it has two colours, and this limits how many palette entries are
    // filled in. That is why the third blue value, 255 in the source, is still 0 afterwards. The
    // call itself sets num_colors to 256.
    const std::string readBack = R"( astore image
        new DIBitmap dup aload image get Image.width aload image get Image.height call DIBitmap.<init>(int, int) astore b
        aload b push 2 put DIBitmap.num_colors
        aload image aload b call Image.retrieve
        aload b get DIBitmap.raster dup arraylength call Pad.list
        aload b get DIBitmap.red push 3 call Pad.list
        aload b get DIBitmap.green push 3 call Pad.list
        aload b get DIBitmap.blue push 3 call Pad.list
        aload b get DIBitmap.num_colors println int aload b get DIBitmap.trans_index println int)";
    // A transparent index of 256 stands for an opaque image, as no byte of the raster can reach
    // it.
    EXPECT_EQ(onPad("push -1 call Pad.bitmap call Pad.image" + readBack),
              "0 1 2 1 1 0 \n255 0 0 \n0 255 0 \n0 0 0 \n256\n256\n");
    // Row 1 of the bitmap, 1 1 0, is stretched from 3 to 9 pixels, so each index comes three
    // times. The transparent colour keeps its index 1 but is read back as black instead of green.
    EXPECT_EQ(onPad("push 1 call Pad.bitmap push 0 push 1 push 3 push 1 push 9 push 1 call Pad.scaled" + readBack),
              "1 1 1 1 1 1 0 0 0 \n255 0 0 \n0 0 0 \n0 0 0 \n256\n1\n");
}

// The error is raised on the server's thread. All that the caller sees is an image without a size, which cannot be
// drawn.
TEST(Images, AreNotMadeFromWhatReachesOutsideTheBitmap) {
    // The code finds the bitmap on the stack and leaves an image there. The dup keeps the bitmap
    // for Pad.image after the put has used up the other reference.
    const auto spoiled = [](const std::string& value, const std::string& field) {
        return "dup " + value + " put DIBitmap." + field + " call Pad.image";
    };
    std::string code, expected;
    // Each entry breaks one rule: three rows need 9 bytes but the raster has 6, a width is
    // negative, 257 colours are more than a byte can number, a palette array is shorter than the
    // colours in use, the raster is missing, the part starts too far right or above the top, its
    // right edge overflows an int, or the new size is negative or too large.
    for (const std::string& make :
         {spoiled("push 3", "height"), spoiled("push -3", "width"), spoiled("push 257", "num_colors"),
          spoiled("push 2 newarray byte", "blue"), spoiled("push null", "raster"),
          std::string("push 1 push 0 push 3 push 2 push 3 push 2 call Pad.scaled"),
          std::string("push 0 push -1 push 3 push 2 push 3 push 2 call Pad.scaled"),
          std::string("push 2147483647 push 0 push 2 push 2 push 3 push 2 call Pad.scaled"),
          std::string("push 0 push 0 push 3 push 2 push -1 push 2 call Pad.scaled"),
          std::string("push 0 push 0 push 3 push 2 push 2147483647 push 2147483647 call Pad.scaled")}) {
        // The width is printed without a line end, so "0" and the "null" of the refused drawing
        // make up one line for each entry.
        code +=
            attempt("push 1 call Pad.bitmap " + make + " dup get Image.width print int push 0 push 0 call Pad.draw");
        expected += "0null\n";
    }
    EXPECT_EQ(onPad(code), expected);
}

// A bitmap has to fit in shape and in all its arrays before anything is stored in it. A bitmap of
// 4 by 1 is refused for an image of 3 by 2, as is a raster of 5 bytes where 6 are needed.
TEST(Images, AreNotReadBackIntoABitmapThatDoesNotFit) {
    std::string code = "push -1 call Pad.bitmap call Pad.image astore image", expected;
    for (const char* spoil :
         {"push 4 put DIBitmap.width aload b push 1 put DIBitmap.height", "push 2 newarray byte put DIBitmap.red",
          "push 5 newarray byte put DIBitmap.raster", "push 300 put DIBitmap.num_colors"}) {
        // The target starts with the transparent index 2. Reading back this opaque image would set
        // it to 256, so the 2 that is printed after the exception shows that the index was left
        // alone.
        code += std::string(" push 2 call Pad.bitmap astore b aload b ") + spoil +
                attempt("aload image aload b call Image.retrieve") + "aload b get DIBitmap.trans_index println int";
        expected += "bounds\n2\n";
    }
    EXPECT_EQ(onPad(code), expected);
}

TEST(Text, IsTheSameFromEverySourceAndFollowsOriginScaleAndClip) {
    // The first picture is the measure for the next four. Bytes and chars are taken from offset 1,
    // and the text ends at a zero although the length goes on past it. Of a char the low byte
    // counts: 0x0148 is drawn as 0x48, an H, and 0x0100 ends the text. In the fourth piece 3 * 2 +
    // 4 = 10 and 2 * 7 + 6 = 20 lead to the same place, with letters of the same size.
    const auto pictures = picturesOf(
        {
            op("drawString", R"("HE" 10 20)"),
            R"(aload g push "xHE\u0000x" call Pad.bytes push 1 push 4 push 10 push 20 call Graphics.drawBytes)",
            R"(aload g push "x\u0148E\u0100x" call Pad.chars push 1 push 4 push 10 push 20 call Graphics.drawChars)",
            op("setOrigin", "4 6") + op("setScaling", "2.0f 7.0f") + op("drawString", R"("HE" 3 2)"),
            op("clipRect", "0 0 90 21") + op("drawStringWidth", R"("HE" 10 20)") + "pop",
            op("clipRect", "0 0 90 20") + op("drawString", R"("HE" 10 20)"),
        },
        kTextPad);
    ASSERT_EQ(pictures.size(), 6u) << pictures.back();
    // The clip of 21 rows belongs to these four, since it still includes row 20, the last one that
    // the letters touch.
    for (size_t i = 1; i <= 4; ++i) EXPECT_EQ(pictures[i], pictures[0]) << i;
    // One row less cuts off the feet of the letters. Without this check, a clip that text ignores
    // would pass.
    EXPECT_NE(pictures[5], pictures[0]) << "the letters stand on row 20";
}

TEST(Text, LooksDifferentInEachFontButItalic) {
    test::Strings pieces;
    // The last font matches the first in all but the italic style: Dialog has the same face as
    // Helvetica, and the heights 17 and 20 both give 14 points.
    for (const char* font :
         {R"("Helvetica" push 0 push 17)", R"("Helvetica" push 1 push 17)", R"("Helvetica" push 4 push 17)",
          R"("Helvetica" push 0 push 21)", R"("TimesRoman" push 0 push 17)", R"("Courier" push 0 push 17)",
          R"("Dialog" push 2 push 20)"}) {
        // A context needs its font no longer than it takes to set it.
        pieces.push_back(std::string("push ") + font +
                         " call Pad.font dup aload g swap call Graphics.setFont call Font.dispose" +
                         op("drawString", R"("Text" 5 30)"));
    }
    const auto pictures = picturesOf(pieces, kTextPad);
    ASSERT_EQ(pictures.size(), 7u) << pictures.back();
    // Seven pictures with six different ones among them leave room for a single pair of equals,
    // and the next line tells which pair that is.
    EXPECT_EQ(std::set(pictures.begin(), pictures.end()).size(), 6u);
    EXPECT_EQ(pictures.back(), pictures.front());
}

// The table of widths, the measuring calls and the drawing calls have to agree, or text that is
// laid out by one of them and drawn by another would not fit. The context's scale of 2 must not
// change a width.
TEST(Text, IsAsWideByEveryMeasure) {
    // All seven lines measure W and 0xE9. The x before, the x after and the one behind the zero
    // lie outside the measured text, and the char 0x0157 counts as its low byte 0x57, a W.
    std::istringstream output(onPad(R"(
        push "TimesRoman" push 1 push 14 call Pad.font astore f
        aload g aload f call Graphics.setFont)" +
                                        op("setScaling", "2.0f 2.0f") + R"(
        aload f get Font.widths push 'W' iaload aload f get Font.widths push 0xE9 iaload iadd println int
        aload f push "W\u00E9" call Font.stringWidth println int
        aload f push "x\u0157\u00E9" call Pad.chars push 1 push 2 call Font.charsWidth println int
        aload f push "xW\u00E9x" call Pad.bytes push 1 push 2 call Font.bytesWidth println int
        aload g push "W\u00E9\u0000x" push 0 push 9 call Graphics.drawStringWidth println int
        aload g push "xW\u00E9" call Pad.chars push 1 push 2 push 0 push 9 call Graphics.drawCharsWidth println int
        aload g push "xW\u00E9" call Pad.bytes push 1 push 2 push 0 push 9 call Graphics.drawBytesWidth println int)",
                                    kTextPad));
    const std::vector<int> widths(std::istream_iterator<int>(output), {});
    ASSERT_EQ(widths.size(), 7u) << output.str();
    // The lower bound rules out that all seven agree on 0 or on some other useless width.
    EXPECT_THAT(widths, testing::Each(AllOf(widths[0], testing::Gt(16))));
}

TEST(Text, OutsideItsArrayIsRefused) {
    // Both arrays have two elements. The ranges start before the array, run one past its end, have
    // a negative length, and add up to more than an int holds, where a plain comparison of offset
    // plus length would see a small number.
    std::string code = R"(push "Courier" push 0 push 12 call Pad.font astore f
        push "MM" call Pad.bytes astore bytes push "MM" call Pad.chars astore chars)";
    std::string expected;
    for (const std::string range :
         {" push -1 push 1", " push 1 push 2", " push 0 push -1", " push 2147483647 push 2147483647"}) {
        // Drawing raises an exception for such a range, whereas measuring with a font answers 0.
        // The two measured widths are joined by ior, so one printed 0 covers both.
        code += attempt("aload g aload bytes" + range + " push 0 push 4 call Graphics.drawBytes") +
                attempt("aload g aload chars" + range + " push 0 push 4 call Graphics.drawCharsWidth pop") +
                "aload f aload bytes" + range + " call Font.bytesWidth aload f aload chars" + range +
                " call Font.charsWidth ior println int";
        expected += "bounds\nbounds\n0\n";
    }
    // All 8 * 5 = 40 pixels are still white, so a refused text leaves no part of itself behind.
    EXPECT_EQ(onPad(code + " get Pad.pad call Probe.of push 0xFFFFFF call Probe.countPixels println int"),
              expected + "40\n");
}

// Names are compared with regard to case, and a family without a face gives null, not a
// substitute. Making a font of an unknown family still works, as the metrics test below shows.
TEST(Fonts, MapFamiliesToFaces) {
    std::string code;
    for (const char* family :
         {"Helvetica", "TimesRoman", "Courier", "Dialog", "DialogInput", "ZapfDingBats", "helvetica"}) {
        code += std::string(" get Scene.server push \"") + family + "\" call WServer.fontMapName println Object";
    }
    EXPECT_EQ(onPad(code), "Helv\nTms Rmn\nCourier\nHelv\nHelv\nnull\nnull\n");
}

TEST(Fonts, TakeTheirPointSizeFromTheHeightAndTellTheirMetrics) {
    std::string code, expected;
    // Every range of heights is tried at its edges: 12 and 13 give 10 points, 14 is the first to
    // give 12. The first pair is spelled out because the type of the list is deduced from it; the
    // braces after it have no type of their own.
    for (auto [height, points] : {std::pair{-1, 8},
                                  {11, 8},
                                  {12, 10},
                                  {13, 10},
                                  {14, 12},
                                  {16, 12},
                                  {17, 14},
                                  {20, 14},
                                  {21, 18},
                                  {26, 18},
                                  {27, 24}}) {
        code += " get Scene.frame push \"TimesRoman\" push 0 push " + std::to_string(height) +
                " call Pad.font call Frame.setDefaultFont get Scene.frame call Probe.of call Probe.font println String";
        expected += std::to_string(points) + ".Tms Rmn\n";
    }
    EXPECT_EQ(onPad(code), expected);

    std::istringstream output(onPad(R"(push "Nonesuch" push 0 push 12 call Pad.font astore f
        aload f get Font.ascent println int aload f get Font.descent println int aload f get Font.height println int
        aload f get Font.actualHeight println int aload f get Font.widths push 31 iaload println int)"));
    // controlWidth starts at -1 so that output which ends too early is not taken for the expected
    // 0.
    int ascent = 0, descent = 0, height = 0, actualHeight = 0, controlWidth = -1;
    output >> ascent >> descent >> height >> actualHeight >> controlWidth;
    EXPECT_TRUE(ascent > descent && descent > 0 && height == ascent + descent && actualHeight == height + 1 &&
                controlWidth == 0)
        << output.str();
}

// Disposing a font twice is allowed, and a disposed font measures every text as 0 wide. Setting
// the font, drawing or reading the image, and using or disposing the context again raise a
// NullPointerException. The context is disposed while it has a clip.
TEST(Graphics, WhatHasBeenDisposedIsRefused) {
    EXPECT_EQ(
        onPad(
            R"(push "Courier" push 0 push 12 call Pad.font astore f aload f call Font.dispose aload f call Font.dispose
                       push 1 call Pad.bitmap call Pad.image astore image aload image call Image.dispose
                       aload f push "text" call Font.stringWidth println int)" +
            attempt("aload g aload f call Graphics.setFont") + attempt("aload image push 0 push 0 call Pad.draw") +
            attempt("aload image push 1 call Pad.bitmap call Image.retrieve") + kClipped + op("dispose") +
            attempt(kAllBlack) + attempt("get Scene.server aload g call WServer.graphicsDispose")),
        "0\nnull\nnull\nnull\nnull\nnull\n");
}

// A sanitizer's allocator never reports a failure.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(Graphics, WithoutMemoryForATextOrAnImageOnlyThatOperationFails) {
    // The raster takes 10000 * 10000 = 100,000,000 bytes, and has to exist before the limit is
    // set. What fails is then the drawing and the making of the image, not the array. The text
    // raises an exception in the caller, the image merely stays without its pData, and the small
    // image at the end shows that the server goes on working.
    const std::string program = test::mainClass(R"(
        call Scene.open push 8 push 5 call Pad.make astore g
        new DIBitmap dup push 10000 push 10000 call DIBitmap.<init>(int, int) astore huge
        push 20000000 call Probe.limitMemory
        try { aload g aload huge get DIBitmap.raster push 0 push 100000000 push 0 push 0 call Graphics.drawBytes }
        catch OutOfMemoryException { call Exception.getMessage println String }
        aload huge call Pad.image get Image.pData println int
        push -1 call Pad.bitmap call Pad.image get Image.width println int)");
    EXPECT_EQ(test::outputOf(test::runWithProbe(program + kPad, {.options = {"-ms128m"}})),
              "Varn AWT pkg for Koda: Out of memory exception\n0\n3\n");
}

TEST(Images, WithoutPixelsCostNothingHoweverWide) {
    // A size of 0x7FFFFFFF by 0 has no pixels, so it must be accepted under this limit and keep
    // its width. This differs from the size that is huge both ways, which is refused above.
    // Drawing such an image leaves the pad white.
    const std::string program = test::mainClass(R"(
        call Scene.open push 8 push 5 call Pad.make astore g
        push 50000000 call Probe.limitMemory
        push 1 call Pad.bitmap push 0 push 0 push 3 push 2 push 0x7FFFFFFF push 0 call Pad.scaled astore wide
        aload wide push 0 push 0 call Pad.draw
        push 1 call Pad.bitmap push 0 push 0 push 3 push 2 push 0 push 0x7FFFFFFF call Pad.scaled astore high
        aload high push 0 push 0 call Pad.draw
        aload wide get Image.width println int aload high get Image.height println int call Pad.look print String)");
    EXPECT_EQ(test::outputOf(test::runWithProbe(program + kPad, {.options = {"-ms128m"}})),
              "2147483647\n2147483647\n........\n........\n........\n........\n........\n");
}
#endif

TEST(Graphics, TracesItsPointsAndDumpsItsRecordsWithinTheirArrays) {
    // The second bitmap claims 100,000,000 colours and as many columns. The trace must show these
    // numbers as they are, but may not follow them when it dumps the palette and the raster.
    const std::string trace = test::traceOfScene(R"(push 8 push 5 call Pad.make astore g
        push "Courier" push 1 push 12 call Pad.font pop
        push 1 call Pad.bitmap call Pad.image pop
        push 1 call Pad.bitmap dup push 100000000 put DIBitmap.num_colors dup push 100000000 put DIBitmap.width call Pad.image pop)" +
                                                     kClipped + op("drawLine", "1 1 2 3"),
                                                 kPad);
    // The converted points count rows from the bottom of the pad, which is 5 high: the line's end
    // at 2,3 becomes 2,1, as 5 - 1 - 3 = 1. The clip from row 1 up to row 3 gets the edges 5 - 1 =
    // 4 and 5 - 3 = 2.
    for (const char* text :
         {"fontNameSize=10.Courier", "Found a suitable image font", "faceName              = 'Courier'", "Bold set",
          "Transparent attribute set = 1", "Wisp mask data:", "trans_index = 1 (x1)", "width     = 3",
          "width       = 100000000", "Range is outside its array or bitmap", "rectl=(1,4,2,4)", "point=(2,1)"}) {
        EXPECT_THAT(trace, HasSubstr(text));
    }
    // The call's own line has the points as the caller gave them. The handle differs from run to
    // run, hence a pattern.
    EXPECT_THAT(trace, ContainsRegex("hawt=0x[0-9a-f]+,hgrp=0x[0-9a-f]+,pX=1,pY=1,nX=2,nY=3"));
}

// The example itself, found by the probe as a user would find it.
TEST(DrawingExample, TakesScribblesKeepsThemWhenResizedAndEndsWhenClosed) {
    const std::string example = test::readFile(test::sourceDir() + "/examples/Drawing.kasm");
    // Pressing at 100,400 and releasing at 200,400 draws a stroke, and the pixel halfway is
    // compared with the pen's colour by subtraction, so 0 means equal. After the new placement the
    // same pixel must still be red, which needs the example to repaint its strokes. The close
    // comes last, and the program has to end by itself.
    const test::Result result = test::runWithProbe(example + test::mainClass(R"(
        push null call Drawing.main call Probe.settle
        push "Drawing" call Probe.find push null push "awtOWclass" call Probe.findIn istore sheet
        load sheet push 100 push 400 call Probe.move call Probe.press
        load sheet push 200 push 400 call Probe.move call Probe.release
        load sheet push 150 push 400 call Probe.pixel get Sheet.RED isub println int
        load sheet push 0 push 0 push 804 push 626 call Probe.feedPlacement call Probe.settle
        load sheet call Probe.parent call Probe.bounds println String
        load sheet push 150 push 400 call Probe.pixel get Sheet.RED isub println int
        load sheet push 775 push 500 call Probe.pixel get Sheet.FAINT isub println int
        load sheet call Probe.feedClose)"));
    EXPECT_EQ(test::outputOf(result), "0\n0,0 800x600\n0\n0\n");
}

TEST(WindowExamples, EndWithoutADisplay) {
    for (const std::string name : {"Drawing", "Gallery"}) {
        const test::Result result =
            test::runProgram(test::readFile(test::sourceDir() + "/examples/" + name + ".kasm"),
                             {.environment = {"DISPLAY", "WAYLAND_DISPLAY", "WISP_DISPLAY"}, .className = name});
        EXPECT_EQ(result.status, 1) << name;
        // The pattern has to match the whole of the error output, so it allows a single line and
        // nothing after it, such as a stack trace.
        EXPECT_THAT(result.err, testing::MatchesRegex("wisp: cannot open a display[^\n]*\n"));
    }
}

}  // namespace
