#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

// A run of characters of one class. Positions are 32-bit: a peer's text can be longer than 65535.
struct TextBlock {
    uint32_t start = 0;
    uint32_t count = 0;
    int32_t type = 0;
};

// Cuts a UTF-32 text into blocks of one class each, so the line breaker keeps Latin words whole
// and never starts a line with closing punctuation.
class TextLayout {
public:
    enum BlockType : int32_t { SPACE = 0, LETTER = 1, PUNCTUATION = 2, LINE_FEED = 3, OTHER = 4 };

    class TextBlockSeper {
    public:
        std::vector<TextBlock> scanString(const std::u32string& text) const;
        int32_t getType(char32_t c) const;
        static bool isSpace(char32_t c) { return c == 0x20; }
        static bool isLF(char32_t c) { return c == 0x0A; }
        static bool isLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
        static bool isPunctuation(char32_t c);
    };

    std::vector<TextBlock> SpliteTextBlock(const std::u32string& text) const { return m_seper.scanString(text); }

private:
    TextBlockSeper m_seper;
};

}  // namespace gfx
