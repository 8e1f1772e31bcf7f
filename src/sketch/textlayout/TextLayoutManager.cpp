/*
 * Loads a font file, hands out fonts by pixel size and style, and breaks styled text into lines.
 * bind builds the loader and the block splitter; before it and after unbind, queries give empty
 * values. Layout turns UTF-16 into code points, then into class blocks with one markup per
 * character, then into advances and block sizes, and at last fills lines block by block. Scaled
 * fonts sit in a small cache over longer-lived masters, so a handle is good only until its cache
 * entry goes.
 */
#include "textlayout/TextLayoutManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "icore/AssetIO.h"
#include "icore/BrushLog.h"

namespace gfx {

namespace {

constexpr const char* kTag = "TextLayoutManager";

// The build puts a font collection under this name; its Simplified-Chinese face is the one used.
constexpr FontFile kFontFiles[] = {{"font/SourceHanSansCNVF-emoji.ttf", 2}};

// The whole file through the process-wide reader; empty when there is none or it does not open.
std::vector<uint8_t> readWholeFile(const char* path)
{
    std::vector<uint8_t> out;
    std::shared_ptr<asset::FileReaderI> reader = asset::getGlobalFileReader();
    if (!reader) return out;
    asset::Error err;
    err.reset();
    if (!reader->open(path, &err)) return out;
    const long long size = reader->seek(0, asset::Whence::End);
    reader->seek(0, asset::Whence::Begin);
    // read takes an int count, hence the upper limit; an empty file or a failed seek leaves the
    // result empty.
    if (size > 0 && size <= 0x7FFFFFFF) {
        out.resize(static_cast<size_t>(size));
        size_t got = 0;
        // A read may return fewer bytes than asked for, so it repeats until the buffer is full. An
        // error or early end stops it, and the buffer shrinks to what arrived: 600 bytes of an
        // expected 1000 leave 600.
        while (got < out.size()) {
            const int n = reader->read(out.data() + got, static_cast<int>(out.size() - got), &err);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        out.resize(got);
    }
    reader->close();
    return out;
}

// Callers keep pointers to this object, so it is one static that outlives every layout.
const Markup& defaultMarkup()
{
    static const Markup markup;
    return markup;
}

}  // namespace

std::vector<const Markup*> TextLayoutManager::stylesOf(const StyleVector& styles, int count)
{
    // Runs count a text's positions from 1, as the editor and the peers write them.
    if (styles.size()) return findMarkers(styles, count, 1);
    // Every entry points at the same markup, so a layout over it fetches its font once. A negative
    // count gives an empty vector.
    return std::vector<const Markup*>(static_cast<size_t>(std::max(count, 0)), &defaultMarkup());
}

GlyphLoader::GlyphLoader(IAtlas* atlas) : m_fonts(atlas) {}

GlyphLoader::~GlyphLoader()
{
    // The body runs before the members are destroyed, so the handles go back to a manager that
    // still exists.
    freeFontHandle();
}

// A file that is empty or rejected is passed over for the next. The "ttcf" tag opens a TrueType
// collection, and only then does the listed face index apply. If no file loads, a new loader keeps
// its invalid m_file and getFontHandle returns invalid handles.
bool GlyphLoader::loadFontFiles()
{
    for (const FontFile& file : kFontFiles) {
        std::vector<uint8_t> bytes = readWholeFile(file.path);
        if (bytes.empty()) continue;
        const TrueTypeHandle h = m_fonts.createTtf(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (!isValid(h)) continue;
        // A single face stands at index 0 whatever the list says.
        m_typeface = bytes.size() >= 4 && std::memcmp(bytes.data(), "ttcf", 4) == 0 ? file.typeface : 0;
        m_file = h;
        Brush2::BrushLog::w(kTag, "TextLayoutManager font path = %s", file.path);
        return true;
    }
    return false;
}

// Looks in the scaled cache first, then finds or creates the master of the style and scales it.
// The style sits in the key's top two bits and the size in the low 16: bold at 24 pixels is
// 0x80000018. Masters stay until freeFontHandle, at most four of them, one for each mix of bold
// and italic.
FontHandle GlyphLoader::getFontHandle(int pixelSize, bool bold, bool italic)
{
    if (!isValid(m_file)) return {};
    const uint32_t size = static_cast<uint32_t>(pixelSize) & 0xFFFF;
    const uint32_t key = genCacheKey(bold, italic, size);
    if (std::shared_ptr<AutoReleaseSdfFont>* hit = m_scaled.get(key)) return (*hit)->handle();
    const uint32_t masterKey = genCacheKey(bold, italic, kMasterSize);
    auto master = m_masters.find(masterKey);
    if (master == m_masters.end()) {
        const FontHandle h = m_fonts.createFontByPixelSize(m_file, m_typeface, kMasterSize, FONT_TYPE_DISTANCE, bold,
                                                           italic);
        if (!isValid(h)) return {};
        master = m_masters.emplace(masterKey, h).first;
    }
    const FontHandle scaled = m_fonts.createScaledFontToPixelSize(master->second, size);
    // Clearing the cache destroys the scaled fonts and gives their slots back, so a later request
    // can succeed although this one returns an invalid handle. Handles given out earlier end here
    // too.
    if (!isValid(scaled)) {
        m_scaled.clear();
        return {};
    }
    // When this makes a sixteenth entry, the least recently used one is dropped and its font
    // destroyed, so callers should ask again rather than store handles.
    m_scaled.put(key, std::make_shared<AutoReleaseSdfFont>(&m_fonts, scaled));
    return scaled;
}

void GlyphLoader::freeFontHandle()
{
    // Scaled fonts first: they borrow the masters' glyphs.
    m_scaled.clear();
    // Masters go before the file they were created from.
    for (auto& [key, handle] : m_masters) m_fonts.destroyFont(handle);
    m_masters.clear();
    if (isValid(m_file)) m_fonts.destroyTtf(m_file);
    // With the handle invalid and both maps empty, a second call, such as the destructor's, finds
    // nothing to release.
    m_file = {};
}

void TextLayoutManager::bind(IAtlas* atlas)
{
    m_layout = std::make_unique<TextLayout>();
    // Assigning alone would build the new loader while the old one still held its fonts; the reset
    // ends the old one first.
    m_loader.reset();
    m_loader = std::make_unique<GlyphLoader>(atlas);
    // The result is not kept: isBound is true even when no font was loaded, and text then measures
    // as zero.
    m_loader->loadFontFiles();
}

void TextLayoutManager::unbind()
{
    // Font handles and glyph pointers taken from the loader end with it.
    m_loader.reset();
    m_layout.reset();
}

void TextLayoutManager::atlasEmptied()
{
    // Fonts and their handles stay; only the glyph records go, so glyph pointers fetched before
    // this must not be used after it.
    if (m_loader) m_loader->getFontManager()->forgetGlyphs();
}

FontHandle TextLayoutManager::getFontHandle(int pixelSize, bool bold, bool italic)
{
    return m_loader ? m_loader->getFontHandle(pixelSize, bold, italic) : FontHandle{};
}

const FontInfo& TextLayoutManager::getFontInfo(FontHandle font) const
{
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const FontInfo none;
    return m_loader ? m_loader->getFontInfo(font) : none;
}

const GlyphInfo* TextLayoutManager::getGlyphInfo(FontHandle font, uint32_t codePoint)
{
    return m_loader ? m_loader->getGlyphInfo(font, codePoint) : nullptr;
}

const GlyphInfo* TextLayoutManager::getBlackGlyph() const
{
    return m_loader ? &m_loader->getBlackGlyph() : nullptr;
}

IAtlas* TextLayoutManager::getAtlas() const
{
    return m_loader ? m_loader->getAtlas() : nullptr;
}

int TextLayoutManager::pixelSizeOf(float size)
{
    // Peers' sizes are arbitrary floats: NaN, negative and huge values must not overflow the cast.
    if (!(size > 0)) return 0;
    // Infinity stops here too. Below the limit the fraction is dropped: 12.9 gives 12 and 0.5
    // gives 0.
    if (size >= 65535.0f) return 65535;
    return static_cast<int>(size);
}

std::u32string TextLayoutManager::toUtf32(const uint16_t* text, int count)
{
    std::u32string out;
    if (!text || count <= 0) return out;
    // A pair becomes one character and any other unit gives one, so the output never outgrows
    // count.
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The high half carries the upper ten bits and the low half the lower ten: D83D DE00
            // gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The low half is then skipped.
            out.push_back(static_cast<char32_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out.push_back(U'\uFFFD');  // a lone surrogate, as the UTF-8 round trip gives it
        } else {
            out.push_back(static_cast<char32_t>(c));
        }
    }
    return out;
}

std::pair<float, float> TextLayoutManager::metrics(int pixelSize, bool bold, bool italic, uint32_t codePoint)
{
    const GlyphInfo* g = getGlyphInfo(getFontHandle(pixelSize, bold, italic), codePoint);
    if (!g) return {0.0f, 0.0f};
    return {g->advance_x, g->height};
}

// Measures the text as one unbroken row in a single style; a line feed starts no new row here, and
// a glyph that cannot be loaded adds nothing.
std::pair<float, float> TextLayoutManager::metrics(int pixelSize, bool bold, bool italic, const uint16_t* text,
                                                   int count)
{
    float width = 0, height = 0;
    for (char32_t c : toUtf32(text, count)) {
        const auto [a, h] = metrics(pixelSize, bold, italic, static_cast<uint32_t>(c));
        width += a;
        height = std::max(height, h);
    }
    return {width, height};
}

void TextLayoutManager::metrics(const TextMarker* marker, TextLineLayoutDesc& desc)
{
    // lineCount is both input and output, so the capacity is read before the field is zeroed. The
    // early returns below then leave an empty layout.
    const int32_t capacity = desc.lineCount > 0 ? desc.lineCount : 0;
    desc.width = 0;
    desc.height = 0;
    desc.lineCount = 0;
    desc.lineCapacity = desc.lines ? capacity : 0;
    if (!marker || !m_loader || !m_layout) return;
    const std::u32string text =
        toUtf32(reinterpret_cast<const uint16_t*>(marker->text.data()), marker->text.size());
    // Counts code points, not UTF-16 units, and the lines' start and count use the same measure: a
    // surrogate pair is one position.
    const int32_t n = static_cast<int32_t>(text.size());
    const std::vector<TextBlock> blocks = m_layout->SpliteTextBlock(text);
    if (blocks.empty()) return;
    const std::vector<const Markup*> styles = stylesOf(marker->styles, n);

    // Each character's advance in its own style, and each block's gap, height and width.
    struct BlockMetrics {
        float gap = 0, height = 0, width = 0;
    };
    std::vector<float> advance(text.size(), 0.0f);
    std::vector<BlockMetrics> blockMetrics(blocks.size());
    // Runs are told apart by the address of their markup; null makes the first character fetch a
    // font.
    const Markup* lastStyle = nullptr;
    FontHandle font;
    for (size_t b = 0; b < blocks.size(); ++b) {
        const TextBlock& block = blocks[b];
        BlockMetrics& m = blockMetrics[b];
        for (uint32_t j = block.start; j < block.start + block.count; ++j) {
            const Markup& style = *styles[j];
            // Consecutive characters of one run ask nothing else of the cache in between, so the
            // handle cannot have been evicted.
            if (&style != lastStyle) {
                font = getFontHandle(pixelSizeOf(style.fontSizeF), style.bold, style.italic);
                lastStyle = &style;
            }
            const GlyphInfo* glyph = getGlyphInfo(font, static_cast<uint32_t>(text[j]));
            // The advance stays 0, so the character keeps its position in the text but takes no
            // room.
            if (!glyph) continue;
            const FontInfo& f = getFontInfo(font);
            const float h = std::max(f.ascender - f.descender, glyph->height);
            // A block counts a tab as four of its glyph's widths; breaking inside the block steps
            // by its advance, as for every character (other clients break such text the same way).
            advance[j] = glyph->advance_x;
            if (block.type == TextLayout::LINE_FEED) {
                m.gap = f.lineGap;
                m.height = h;
            } else {
                m.gap = std::max(m.gap, f.lineGap);
                m.height = std::max(m.height, h);
                m.width += text[j] == U'\t' ? 4.0f * glyph->width : glyph->advance_x;
            }
        }
        if (block.type == TextLayout::LINE_FEED) m.width = 0;
    }

    const float maxWidth = desc.maxWidth;
    TextLineDesc* lines = desc.lines;
    float widest = 0, total = 0, x = 0;
    int32_t count = 0;
    auto setWidth = [&](float v) {
        x = v;
        widest = std::max(widest, v);
    };
    // A line's length is known only when the next one opens, so newLine closes the line before:
    // starts 0 and 5 give it a count of 5. A taller new line also raises that line, and total
    // takes the difference: heights 10 then 14 without gaps give 10 + 4 + 14 = 28.
    auto newLine = [&](int32_t start, float h, float g) {
        if (count < capacity && lines) {
            lines[count] = {h, g, start, 0};
            if (count > 0) {
                TextLineDesc& prev = lines[count - 1];
                prev.count = start - prev.start;
                if (h > prev.height) {
                    total += h - prev.height;
                    prev.height = h;
                }
            }
        }
        // Lines beyond the capacity are not stored but still counted, so lineCount can come out
        // larger than lineCapacity.
        ++count;
        total += h + g;
    };

    setWidth(0);
    // The first line opens before any block is placed, so there is always a line to add to.
    newLine(0, blockMetrics[0].height, blockMetrics[0].gap);
    for (size_t b = 0; b < blocks.size(); ++b) {
        const TextBlock& block = blocks[b];
        const BlockMetrics& m = blockMetrics[b];
        const int32_t start = static_cast<int32_t>(block.start);
        if (block.type == TextLayout::LINE_FEED) {
            // Each feed opens a line that starts at the feed itself: "ab\ncd" gives start 0 with
            // count 2 and start 2 with count 3.
            for (uint32_t k = 0; k < block.count; ++k) newLine(start + static_cast<int32_t>(k), m.height, m.gap);
            setWidth(0);
        } else if (maxWidth >= x + m.width) {
            setWidth(x + m.width);
        } else if (block.type == TextLayout::LETTER && maxWidth >= m.width) {
            // A word that would fit on a line of its own moves down whole: at maxWidth 100 and x
            // 60, a word of 50 starts the next line and x becomes 50.
            newLine(start, m.height, m.gap);
            setWidth(m.width);
        } else {
            // A block too wide for any line starts on a fresh one, unless the current line is
            // still empty. A narrower block that is not a word stays and fills the rest of the
            // line character by character.
            if (m.width > maxWidth && x != 0) {
                newLine(start, m.height, m.gap);
                setWidth(0);
            }
            for (uint32_t j = block.start; j < block.start + block.count; ++j) {
                const float a = advance[j];
                // The first mark of a punctuation block joins the current line even past maxWidth,
                // so desc.width can exceed it. For the rest the test is strict: at maxWidth 100,
                // advances of 20 put four characters on a line, since the fifth would reach
                // exactly 100.
                if ((block.type == TextLayout::PUNCTUATION && j == block.start) || maxWidth > x + a) {
                    setWidth(x + a);
                } else {
                    newLine(static_cast<int32_t>(j), m.height, m.gap);
                    setWidth(a);
                }
            }
        }
    }
    // No further line opens to close the last one, so its count runs to the end of the text.
    if (lines && count >= 1 && count <= capacity) lines[count - 1].count = n - lines[count - 1].start;
    if (count > capacity && lines)
        Brush2::BrushLog::w(kTag, "text of %d lines, room for %d: the rest is not drawn", count, capacity);
    desc.width = widest;
    desc.height = total;
    desc.lineCount = count;
}

}  // namespace gfx
