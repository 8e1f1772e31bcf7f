#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "textlayout/IAtlas.h"

namespace gfx {

struct TrueTypeHandle {
    uint16_t idx = 0xFFFF;
};
struct FontHandle {
    uint16_t idx = 0xFFFF;
};
inline bool isValid(TrueTypeHandle h) { return h.idx != 0xFFFF; }
inline bool isValid(FontHandle h) { return h.idx != 0xFFFF; }

enum FontType : int16_t {
    FONT_TYPE_ALPHA = 256,
    FONT_TYPE_DISTANCE = 1024,
    FONT_TYPE_DISTANCE_SUBPIXEL = 1280,
};

struct FontInfo {
    uint16_t pixelSize = 0;
    int16_t fontType = 0;
    float ascender = 0;
    float descender = 0;
    float lineGap = 0;
    float maxAdvanceWidth = 0;
    float underlineThickness = 0;
    float underlinePosition = 0;
    float scale = 1;
};

struct GlyphInfo {
    int32_t glyphIndex = 0;
    float width = 0;
    float height = 0;
    float offset_x = 0;
    float offset_y = 0;
    float advance_x = 0;
    float advance_y = 0;
    uint16_t regionIndex = 0;
};

// One FreeType face of a pixel size and style.
class TrueTypeFont {
public:
    TrueTypeFont() = default;
    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    bool init(const uint8_t* data, uint32_t size, int32_t typefaceIndex, uint32_t pixelHeight, bool bold, bool italic);
    FontInfo getFontInfo() const;
    // Bitmaps go to `bitmap`, which holds `capacity` bytes; a glyph that would not fit fails.
    bool bakeGlyphAlpha(uint32_t codePoint, GlyphInfo& info, uint8_t* bitmap, size_t capacity);
    bool bakeGlyphDistance(uint32_t codePoint, GlyphInfo& info, uint8_t* bitmap, size_t capacity);
    bool bakeGlyphSubpixel(uint32_t codePoint, GlyphInfo& info, uint8_t* bitmap, size_t capacity);

private:
    struct Record;
    bool bake(uint32_t codePoint, GlyphInfo& info, uint8_t* bitmap, size_t capacity, bool distance, bool subpixel);
    Record* m_font = nullptr;
};

class FontManager {
public:
    // atlas may be null: fonts then measure and store no bitmaps. The atlas is not owned.
    explicit FontManager(IAtlas* atlas);
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    TrueTypeHandle createTtf(const uint8_t* data, uint32_t size);
    void destroyTtf(TrueTypeHandle handle);
    FontHandle createFontByPixelSize(TrueTypeHandle ttf, int32_t typefaceIndex, uint32_t pixelSize,
                                     int16_t fontType = FONT_TYPE_DISTANCE, bool bold = false, bool italic = false);
    FontHandle createScaledFontToPixelSize(FontHandle base, uint32_t pixelSize);
    void destroyFont(FontHandle handle);
    bool preloadGlyph(FontHandle handle, uint32_t codePoint);
    bool preloadGlyph(FontHandle handle, const wchar_t* string);
    // Valid while the font lives; null when the glyph cannot be loaded or the handle is not a font.
    const GlyphInfo* getGlyphInfo(FontHandle handle, uint32_t codePoint);
    const FontInfo& getFontInfo(FontHandle handle) const;
    const GlyphInfo& getBlackGlyph() const { return m_blackGlyph; }
    IAtlas* getAtlas() const { return m_atlas; }
    bool addBitmap(GlyphInfo& info, const uint8_t* bitmap);
    // Forgets every glyph of every font (the atlas was emptied); they are baked again when asked for.
    void forgetGlyphs();

    static constexpr int kMaxFonts = 128;
    static constexpr int kMaxFiles = 16;
    static constexpr size_t kBakeBufferSize = 1048576;

private:
    struct CachedFont {
        FontInfo info;
        std::unordered_map<uint32_t, GlyphInfo> glyphs;
        TrueTypeFont* font = nullptr;
        FontHandle master;
        bool used = false;
    };
    struct CachedFile {
        std::vector<uint8_t> data;
        bool used = false;
    };
    bool validFont(FontHandle h) const { return h.idx < kMaxFonts && m_fonts[h.idx].used; }
    int freeFontSlot() const;
    void makeBlackGlyph();

    bool m_ownAtlas = false;
    IAtlas* m_atlas;
    CachedFont m_fonts[kMaxFonts];
    CachedFile m_files[kMaxFiles];
    GlyphInfo m_blackGlyph;
    std::vector<uint8_t> m_buffer;
};

}  // namespace gfx
