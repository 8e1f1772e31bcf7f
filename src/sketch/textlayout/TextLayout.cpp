/*
 * Puts each character into one of five classes and merges neighbours of equal class into blocks.
 * scanString asks getType for the class, and getType looks marks up in the table by isPunctuation.
 * The blocks come out in text order, touch each other and cover the whole text, so a caller can
 * index the text through them.
 */
#include "textlayout/TextLayout.h"

#include <algorithm>
#include <iterator>

namespace gfx {

namespace {
// The Latin and CJK marks that may not begin a line, sorted.
constexpr char32_t kClosing[] = {
    0x0021, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D, 0x00A8, 0x00B7, 0x02C7,
    0x02C9, 0x2015, 0x2016, 0x2019, 0x201D, 0x2026, 0x2236, 0x3001, 0x3002, 0x3003, 0x3005, 0x3009,
    0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0xFF01, 0xFF02, 0xFF07, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF40, 0xFF5C, 0xFF5D, 0xFF5E, 0xFFE0,
};
static_assert(std::size(kClosing) == 45);
}  // namespace

bool TextLayout::TextBlockSeper::isPunctuation(char32_t c)
{
    // The search relies on ascending order, so a new mark goes in at its sorted place and the
    // asserted count changes with it.
    return std::binary_search(std::begin(kClosing), std::end(kClosing), c);
}

int32_t TextLayout::TextBlockSeper::getType(char32_t c) const
{
    if (isSpace(c)) return SPACE;
    if (isLF(c)) return LINE_FEED;
    if (isLetter(c)) return LETTER;
    if (isPunctuation(c)) return PUNCTUATION;
    // Digits and tabs land here as well as CJK, so "a1" is two blocks.
    return OTHER;
}

std::vector<TextBlock> TextLayout::TextBlockSeper::scanString(const std::u32string& text) const
{
    std::vector<TextBlock> blocks;
    if (text.empty()) return blocks;
    uint32_t start = 0;
    int32_t current = getType(text[0]);
    const uint32_t n = static_cast<uint32_t>(text.size());
    for (uint32_t p = 1; p < n; ++p) {
        const int32_t t = getType(text[p]);
        if (t == current) continue;
        // "Hi, 3" gives LETTER 0+2, PUNCTUATION 2+1, SPACE 3+1 and OTHER 4+1.
        blocks.push_back({start, p - start, current});
        current = t;
        start = p;
    }
    // No change of class follows the last run, so it is closed here.
    blocks.push_back({start, n - start, current});
    return blocks;
}

}  // namespace gfx
