// UTF-8, printing, signatures, string identifiers and the fatal exits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "koda/memory.h"
#include "panic.h"
#include "signature.h"
#include "strid.h"
#include "utf.h"

namespace {

// The pointer borrows the string's storage, so the string must outlive its use, and the length has
// to be passed along separately.
const unicode* characters(const std::u16string& text) { return reinterpret_cast<const unicode*>(text.data()); }

TEST(Utf, EveryCharacterSurvivesTheRoundTrip) {
    std::vector<unicode> all(0x10000);
    for (size_t c = 0; c < all.size(); c++) all[c] = static_cast<unicode>(c);
    // Given a null buffer, the encoder allocates the result itself, and the test has to release it
    // at the end.
    char* encoded = unicode2utf(all.data(), 0x10000, nullptr, 0);
    // Characters 1 to 0x7F take one byte, zero and the 0x780 characters up to 0x7FF take two, and
    // the other 0xF800, surrogates included, take three. Zero becomes C0 80, which is why strlen
    // can measure the whole text.
    EXPECT_EQ(std::strlen(encoded), 0x7F + 2 * (1 + 0x780) + 3 * 0xF800);
    EXPECT_EQ(unicode2utfstrlen(all.data(), 0x10000), std::strlen(encoded) + 1);

    std::vector<unicode> decoded(all.size());
    int length = 0;
    utf2unicode(encoded, decoded.data(), 0x10000, &length);
    EXPECT_EQ(length, 0x10000);
    EXPECT_TRUE(decoded == all);
    koda::release(encoded);
}

TEST(Utf, EncodingStopsBeforeACharacterThatDoesNotFit) {
    // These take 2, 2, 3 and 1 bytes, so 9 bytes hold them with the terminator. With 7, the third
    // would need 4 + 3 + 1 = 8, so encoding stops there, and the 'a' is left out although it would
    // fit.
    const unicode text[] = {0, 0x7FF, 0x800, 'a'};
    char buffer[9];
    EXPECT_STREQ(unicode2utf(text, 4, buffer, 9),
                 "\xC0\x80\xDF\xBF\xE0\xA0\x80"
                 "a");
    EXPECT_STREQ(unicode2utf(text, 4, buffer, 7), "\xC0\x80\xDF\xBF");
}

TEST(Utf, MalformedBytesDecodeWithoutPassingTheEnd) {
    // The number is how far the pointer moves. It halts before the byte that breaks the sequence:
    // E4 B8 41 uses up two bytes and leaves 41 for the next call, and a terminator in that place
    // is not skipped either.
    const std::pair<const char*, int> cases[] = {
        {"\xE4\xB8\x41", 2}, {"\xE4\x41", 1}, {"\xC3\x41", 1}, {"\x80", 1},
        {"\xF0\x80", 1},     {"\xC3", 1},     {"\xE4\xB8", 2},
    };
    for (const auto& [bytes, step] : cases) {
        const char* at = bytes;
        EXPECT_EQ(next_utf2unicode(&at), 0x80);
        EXPECT_EQ(at - bytes, step);
    }
}

TEST(Utf, CopiesStayInsideTheirBuffers) {
    unicode wide[4] = {9, 9, 9, 9};
    int length = 0;
    // The length reports all five characters although three are stored. The last 9, which is a
    // tab, must stay untouched.
    utf2unicode("hello", wide, 3, &length);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(std::u16string(wide, wide + 4), u"hel\t");
    str2unicode("\xE9", wide, 3);
    EXPECT_EQ(std::u16string(wide, wide + 4), std::u16string(u"\xE9\0\0\t", 4));

    char narrow[6];
    EXPECT_STREQ(classname2string("java/lang/Object", narrow, 6), "java.");
    EXPECT_STREQ(int642CString(-1234567, narrow, 6), "-1234");
    // The result is the position after the last character written: one past the "f" here, and the
    // limit itself when the text is cut.
    EXPECT_EQ(addstr("f(I)V", narrow, narrow + 6, '('), narrow + 1);
    EXPECT_EQ(addstr("longer text", narrow, narrow + 6, 0), narrow + 6);
}

TEST(Print, LinesGetOneCarriageReturnAndWideCharactersTheirCode) {
    const std::u16string text = u"a\nb\r\n\u0100" + std::u16string(200, u'x');
    testing::internal::CaptureStdout();
    prints("first ");
    printus(characters(text), static_cast<int>(text.size()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "first a\r\nb\r\n\\<100>" + std::string(200, 'x'));
}

TEST(Print, QuotedTextIsEscapedAndCut) {
    auto shown = [](const std::u16string& text) { return unicode2rd(characters(text), static_cast<int>(text.size())); };
    EXPECT_STREQ(unicode2rd(nullptr, 3), "NULL");
    EXPECT_STREQ(shown(u"a\t\n\u00E9"), "\"a\\t\\n\\E9\"");
    EXPECT_EQ(shown(std::u16string(29, u'x')), '"' + std::string(29, 'x') + '"');
    // An escape counts as one character against the limit of 29, so \ABCD is still shown and the
    // "y" turns into the dots.
    EXPECT_EQ(shown(std::u16string(28, u'x') + u"\uABCDy"), '"' + std::string(28, 'x') + "\\ABCD\"...");
}

TEST(Signature, CountsWordsAndSurvivesTruncation) {
    // The array and the class take one word each, D two and Z one: 5 words in 4 arguments. The
    // parenthesis inside the class name must not end the list.
    const std::string signature = "([[JLa/b)c;DZ)[I";
    EXPECT_EQ(Signature2ArgsSize(signature.c_str()), 5);
    EXPECT_EQ(argumentTypes(signature.c_str()).size(), 4u);
    EXPECT_STREQ(resultType(signature.c_str()), "[I");
    EXPECT_EQ(Signature2ArgsSize("(IQ)V"), 0);
    for (size_t length = 0; length <= signature.rfind(')'); length++) {
        // The copy is exactly as long as the shortened text and its terminator, so a read past the
        // end would leave the allocation.
        std::vector<char> cut(signature.begin(), signature.begin() + length + 1);
        cut.back() = '\0';
        EXPECT_EQ(Signature2ArgsSize(cut.data()), 0) << cut.data();
        EXPECT_STREQ(resultType(cut.data()), "") << cut.data();
    }
}

TEST(StringIDs, AFullTableSaysSoAndKeepsWhatItHas) {
    StrIDhash* table = nullptr;
    std::vector<uint16_t> ids;
    while (uint16_t id = Str2ID(&table, std::to_string(ids.size()).c_str(), nullptr, true)) ids.push_back(id);

    EXPECT_GT(ids.size(), 50000u);
    EXPECT_LE(ids[84], 107);
    EXPECT_GE(ids[85], 108);
    EXPECT_EQ(std::set(ids.begin(), ids.end()).size(), ids.size());
    for (size_t i : {size_t{0}, size_t{85}, ids.size() - 1}) {
        EXPECT_EQ(ID2Str(table, ids[i], nullptr), std::to_string(i));
        EXPECT_EQ(Str2ID(&table, std::to_string(i).c_str(), nullptr, true), ids[i]);
    }
    Str2IDFree(&table);
    EXPECT_EQ(table, nullptr);
}

TEST(StringIDs, EachTextHasOneParameterCell) {
    StrIDhash* table = nullptr;
    const char* text = "kept";
    const uint16_t id = Str2ID(&table, text, nullptr, false);
    void **first, **again, **other;
    EXPECT_EQ(ID2Str(table, id, &first), text);
    Str2ID(&table, "kept", &again, true);
    Str2ID(&table, "other", &other, true);
    // The cell starts out null, and its address must stay valid while more texts are added.
    EXPECT_EQ(*first, nullptr);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    Str2IDFree(&table);
}

TEST(StringIDs, ThreadsAgree) {
    StrIDhash* table = nullptr;
    std::vector<uint16_t> ids[4];
    std::vector<std::jthread> threads;
    // The table is still null when the threads start, so its creation is part of the race.
    for (auto& own : ids)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; i++) own.push_back(Str2ID(&table, std::to_string(i).c_str(), nullptr, true));
        });
    // Destroying a jthread joins it, so the vectors are complete before they are compared.
    threads.clear();
    for (const auto& own : ids) EXPECT_TRUE(own == ids[0]);
    Str2IDFree(&table);
}

// assertionFailed prints on standard output, so the child process first redirects that to standard
// error.
TEST(FatalDeathTest, ExitsSayWhy) {
    // A death test reads standard error only.
    EXPECT_DEATH((dup2(STDERR_FILENO, STDOUT_FILENO), assertionFailed("/home/ann/vm/src/share/x.cpp", 12)),
                 "\n\\*\\*\\* panic: \"src/share/x.cpp\", line 12: assertion failure\n");
    EXPECT_DEATH(out_of_memory(), "\\*\\*Out of memory, exiting\\*\\*\n");
}

}  // namespace
