/*
 * Converts text between UTF-8, UTF-16, UTF-32 and wide strings, and replaces substrings. UTF-8
 * input passes through one validating decoder that yields code points, and UTF-8 output through
 * one encoder that refuses surrogates and values past U+10FFFF. UTF-16 needs its own loops on top
 * of these, because a code point above U+FFFF takes two units there. A replace flag picks what
 * happens to malformed input: U+FFFD in its place, or an exception that abandons the whole
 * conversion.
 */
#include "common/StringUtils.h"

#include <stdexcept>

namespace Brush2 {
namespace {

[[noreturn]] void fail() { throw std::range_error("invalid text encoding"); }

// Decodes one sequence at i; false when it is malformed (cut short, a bad continuation, an
// overlong form, a surrogate or a code point above U+10FFFF).
bool decodeOne(const std::string& s, size_t i, char32_t& cp, int& extra) {
    // The high bits of the lead byte give the number of continuation bytes, and the remaining bits
    // start the code point. A stray continuation byte such as 0x82 matches no pattern and is
    // refused.
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return false;
    if (i + static_cast<size_t>(extra) >= s.size()) return false;  // sequence cut short
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cc & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point that needs each length. C0 AF decodes to 0x2F with one extra byte, which
    // is below 0x80, so it is refused as overlong.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    return !(cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF));
}

// replace: each malformed byte becomes U+FFFD instead of failing the whole text.
std::u32string decodeUtf8(const std::string& s, bool replace = false) {
    std::u32string out;
    // Each byte yields at most one code point, so the byte count is an upper bound.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp;
        int extra;
        if (!decodeOne(s, i, cp, extra)) {
            if (!replace) fail();
            out.push_back(0xFFFD);
            // Advancing by one byte lets decoding resume at the next valid lead. E2 82 41 gives
            // U+FFFD, U+FFFD, 'A': the letter after the cut sequence survives.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) fail();
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Treats each unit as a whole code point, so surrogate pairs in a wide string are not joined; they
// throw.
template <typename Text>
std::string encodeUtf8(const Text& text) {
    std::string out;
    out.reserve(text.size());
    for (auto unit : text) appendUtf8(out, static_cast<char32_t>(unit));
    return out;
}

template <typename Text>
Text replaceAll(Text& text, const Text& what, const Text& with) {
    if (what.empty()) return text;
    size_t pos = text.find(what);
    while (pos != Text::npos) {
        text.replace(pos, what.size(), with);
        // Resuming behind the inserted text makes replacing "a" by "aa" end instead of growing
        // forever.
        pos = text.find(what, pos + with.size());
    }
    return text;
}

}  // namespace

std::u16string StringUtils::to_utf16(std::string text) { return toUtf16(text, false); }

std::u16string StringUtils::to_utf16_replacing(const std::string& text) { return toUtf16(text, true); }

std::u16string StringUtils::toUtf16(const std::string& text, bool replace) {
    std::u16string out;
    for (char32_t cp : decodeUtf8(text, replace)) {
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction; its upper ten bits 0x3D give D83D and
            // its lower ten 0x200 give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            // The decoder lets no surrogate through, so a single unit written here cannot be
            // mistaken for half of a pair.
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string StringUtils::to_utf8(std::u16string text) { return toUtf8(text, false); }

std::string StringUtils::to_utf8_replacing(const std::u16string& text) { return toUtf8(text, true); }

std::string StringUtils::toUtf8(const std::u16string& text, bool replace) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        // The bounds test comes before text[i + 1] is read, so a high surrogate at the very end
        // counts as lone.
        const bool paired = high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (paired) {
            // Joins D83D DE00 back into 0x10000 + 0xF400 + 0x200 = U+1F600; the low unit is then
            // skipped.
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            if (!replace) fail();
            u = 0xFFFD;
        }
        appendUtf8(out, u);
    }
    return out;
}

std::u32string StringUtils::to_utf32(std::string text) { return decodeUtf8(text); }
std::string StringUtils::to_utf8(std::u32string text) { return encodeUtf8(text); }

std::wstring StringUtils::to_wchar_t(std::string text) {
    std::u32string wide = decodeUtf8(text);
    // Copies one wchar_t for each code point, without splitting into surrogates.
    return std::wstring(wide.begin(), wide.end());
}

std::string StringUtils::to_utf8(std::wstring text) { return encodeUtf8(text); }
std::wstring StringUtils::String2WString(const std::string& text) { return to_wchar_t(text); }
std::string StringUtils::WString2String(const std::wstring& text) { return to_utf8(text); }

std::string StringUtils::Replace(std::string& text, std::string what, std::string with) {
    return replaceAll(text, what, with);
}

std::wstring StringUtils::Replace(std::wstring& text, std::wstring what, std::wstring with) {
    return replaceAll(text, what, with);
}

}  // namespace Brush2
