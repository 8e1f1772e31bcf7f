#pragma once

#include <string>

namespace Brush2 {

// UTF-8 / UTF-16 / UTF-32 conversions; a malformed input fails whole with std::range_error.
class StringUtils {
public:
    static std::u16string to_utf16(std::string text);
    // For text read from files and peers: malformed bytes become U+FFFD, the rest is kept.
    static std::u16string to_utf16_replacing(const std::string& text);
    static std::string to_utf8(std::u16string text);
    // For text from the editor: a lone surrogate (a pasted half of a pair) becomes U+FFFD, so the
    // text keeps its length in UTF-16 units and its style runs stay where they were.
    static std::string to_utf8_replacing(const std::u16string& text);
    static std::u32string to_utf32(std::string text);
    static std::string to_utf8(std::u32string text);
    static std::wstring to_wchar_t(std::string text);
    static std::string to_utf8(std::wstring text);
    static std::wstring String2WString(const std::string& text);
    static std::string WString2String(const std::wstring& text);
    // Replaces every occurrence in place, never searching the replacement again; an empty
    // `what` leaves the text unchanged.
    static std::string Replace(std::string& text, std::string what, std::string with);
    static std::wstring Replace(std::wstring& text, std::wstring what, std::wstring with);
    static std::string getString(std::string text) { return text; }
    static std::string getBString(std::string text) { return text; }

private:
    static std::u16string toUtf16(const std::string& text, bool replace);
    static std::string toUtf8(const std::u16string& text, bool replace);
};

}  // namespace Brush2
