/*
 * Pins the checksum and text conversion helpers byte by byte. The strict conversions throw on
 * malformed input, while the replacing forms put U+FFFD in its place and go on. Both are run on
 * similar broken input so that the difference stays visible. Replace is checked for narrow and
 * wide strings, including the inputs that could keep a naive loop running.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/CrcUtils.h"
#include "common/StringUtils.h"

using Brush2::CrcUtils;
using Brush2::StringUtils;

TEST(CrcUtils, TheLibrarysVariant) {
    EXPECT_EQ(CrcUtils::getCrc32("abc", 3), 0x359A672Fu);
    EXPECT_EQ(CrcUtils::getCrc32("123456789", 9), 0xD202D277u);
    // Ordinary CRC-32 gives 0 for empty input and 0xCBF43926 for "123456789", so a standard
    // routine cannot stand in for this one.
    EXPECT_EQ(CrcUtils::getCrc32(nullptr, 0), 0xFFFFFFFFu);
}

TEST(StringUtils, ConversionsRoundTripOutsideTheBasicPlane) {
    const std::string grin = "\xF0\x9F\x98\x80";
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    EXPECT_EQ(StringUtils::to_utf16(grin), std::u16string({0xD83D, 0xDE00}));
    EXPECT_EQ(StringUtils::to_utf8(std::u16string({0xD83D, 0xDE00})), grin);
    EXPECT_EQ(StringUtils::to_utf32(grin), std::u32string({0x1F600}));
    EXPECT_EQ(StringUtils::to_utf8(std::u32string({0x1F600, 'a'})), grin + "a");
    EXPECT_EQ(StringUtils::WString2String(StringUtils::String2WString("h\xC3\xA9")), "h\xC3\xA9");
}

TEST(StringUtils, MalformedInputFailsWhole) {
    EXPECT_THROW(StringUtils::to_utf8(std::u16string({0xD800})), std::range_error);
    EXPECT_THROW(StringUtils::to_utf8(std::u16string({0xDE00, 'a'})), std::range_error);
    // In order: two sequences cut short, a continuation byte alone, an overlong slash, an encoded
    // surrogate, and a value above U+10FFFF.
    for (const char* bad : {"\xC3", "\xF0\x9F\x98", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_THROW(StringUtils::to_utf16(bad), std::range_error) << bad;
    EXPECT_THROW(StringUtils::to_utf8(std::u32string({0x110000})), std::range_error);
}

// The form for received and stored text keeps every readable character around the bad bytes.
TEST(StringUtils, ReplacingFormKeepsTheReadableText) {
    // Here each byte of an overlong or surrogate sequence gets its own replacement character. The
    // literal is split before "b" because b is a hex digit and would otherwise join the escape.
    const struct {
        const char* in;
        std::u16string out;
    } cases[] = {
        {"a\xC3", u"a\uFFFD"},                          // cut short
        {"\xC0\xAF" "b", u"\uFFFD\uFFFDb"},            // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},        // a surrogate
        {"x\xF0\x9F\x98\x80y", u"x\U0001F600y"},        // well formed stays as it is
    };
    for (const auto& c : cases) EXPECT_EQ(StringUtils::to_utf16_replacing(c.in), c.out) << c.in;
}

TEST(StringUtils, ReplacingFormWritesLoneSurrogatesAsReplacementCharacters) {
    const struct {
        std::u16string in;
        const char* out;
    } cases[] = {
        {u"a\xD83D", "a\xEF\xBF\xBD"},                   // a high half at the end
        {u"\xD83D" u"b", "\xEF\xBF\xBD" "b"},         // a high half before a non-surrogate
        {u"\xDE00" "c", "\xEF\xBF\xBD" "c"},             // a low half alone
        {u"x\U0001F600y", "x\xF0\x9F\x98\x80y"},         // a pair stays one character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringUtils::to_utf8_replacing(c.in), c.out);
        // One lone half becomes one U+FFFD, which is also a single UTF-16 unit, so the length and
        // the offsets into the text survive the round trip.
        EXPECT_EQ(StringUtils::to_utf16(StringUtils::to_utf8_replacing(c.in)).size(), c.in.size());
    }
    EXPECT_THROW(StringUtils::to_utf8(u"a\xD83D"), std::range_error);  // the strict form stays
}

TEST(StringUtils, ReplaceNeverSearchesTheReplacement) {
    struct Case {
        std::string text, what, with, expected;
    } cases[] = {{"aaa", "a", "aa", "aaaaaa"},
                 {"a.b.c", ".", "", "abc"},
                 {"abc", "", "x", "abc"},  // empty pattern: unchanged, and the call ends
                 {"xyz", "q", "r", "xyz"}};
    // Replace edits its argument as well as returning the result, so the loop works on a copy and
    // leaves the table alone.
    for (auto c : cases) {
        std::string result = StringUtils::Replace(c.text, c.what, c.with);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(c.text, c.expected);
    }
    std::wstring wide = L"a-b";
    EXPECT_EQ(StringUtils::Replace(wide, L"-", L"+"), L"a+b");
}
