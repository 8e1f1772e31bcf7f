/*
 * Bakes glyphs with FreeType, puts their bitmaps in an atlas and caches their metrics per font.
 * createTtf stores a font file, createFontByPixelSize opens a face on the stored bytes, and
 * createScaledFontToPixelSize makes a font without a face that borrows the glyphs of its master.
 * getGlyphInfo looks in the cache and calls preloadGlyph on a miss, which bakes or borrows the
 * glyph. Bakes share m_buffer, so a bitmap has to go to the atlas before the next glyph is baked.
 */
#include "textlayout/FontManager.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "textlayout/DistanceField.h"

namespace gfx {

namespace {
// Empty pixels added on each side of a distance glyph, to give the field room to fall off outside
// the outline.
constexpr int kPad = 6;
// The distance in pixels at which the field reaches 0 or 255.
constexpr float kRadius = 8.0f;
// 0.83 pixel in 26.6: the distance field thins strokes, so outlines are thickened first.
constexpr FT_Pos kThicken = 53;
}  // namespace

// What one font owns in FreeType. Each font has its own library instance, and the face must be
// released before it.
struct TrueTypeFont::Record {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool bold = false;
    bool italic = false;
};

TrueTypeFont::~TrueTypeFont()
{
    if (!m_font) return;
    FT_Done_Face(m_font->face);
    FT_Done_FreeType(m_font->library);
    delete m_font;
}

bool TrueTypeFont::init(const uint8_t* data, uint32_t size, int32_t typefaceIndex, uint32_t pixelHeight, bool bold,
                        bool italic)
{
    // An object can be initialised once; a second call is refused and leaves the loaded font as it
    // is.
    if (m_font || !data || !size || !pixelHeight) return false;
    auto* rec = new Record();
    if (FT_Init_FreeType(&rec->library)) {
        delete rec;
        return false;
    }
    // FreeType does not copy the data: the bytes must stay in place for as long as the face
    // exists.
    if (FT_New_Memory_Face(rec->library, data, static_cast<FT_Long>(size), typefaceIndex, &rec->face)) {
        FT_Done_FreeType(rec->library);
        delete rec;
        return false;
    }
    // A width of 0 tells FreeType to use the height for both.
    if (FT_Select_Charmap(rec->face, FT_ENCODING_UNICODE) || FT_Set_Pixel_Sizes(rec->face, 0, pixelHeight)) {
        FT_Done_Face(rec->face);
        FT_Done_FreeType(rec->library);
        delete rec;
        return false;
    }
    if (italic) {
        // In 16.16 fixed point 0x2666 is about 0.15: a point 20 pixels above the baseline moves 3
        // pixels to the right.
        FT_Matrix shear{0x10000, 0x2666, 0, 0x10000};
        FT_Set_Transform(rec->face, &shear, nullptr);
    }
    rec->bold = bold;
    rec->italic = italic;
    // Set only after every step has succeeded, so a non-null m_font means a usable face.
    m_font = rec;
    return true;
}

FontInfo TrueTypeFont::getFontInfo() const
{
    FontInfo out;
    if (!m_font) return out;
    // Size metrics are in 26.6 fixed point, hence the division by 64. The underline values are in
    // font units and need y_scale first.
    const FT_Size_Metrics& m = m_font->face->size->metrics;
    out.ascender = static_cast<float>(m.ascender) / 64.0f;
    out.descender = static_cast<float>(m.descender) / 64.0f;
    // The descender is negative: a height of 21, an ascender of 15 and a descender of -4 leave a
    // gap of 2.
    out.lineGap = static_cast<float>(m.height - m.ascender + m.descender) / 64.0f;
    out.maxAdvanceWidth = static_cast<float>(m.max_advance) / 64.0f;
    out.underlineThickness =
        static_cast<float>(FT_MulFix(m_font->face->underline_thickness, m.y_scale)) / 64.0f;
    out.underlinePosition = static_cast<float>(FT_MulFix(m_font->face->underline_position, m.y_scale)) / 64.0f;
    out.scale = 1.0f;
    return out;
}

bool TrueTypeFont::bakeGlyphAlpha(uint32_t cp, GlyphInfo& info, uint8_t* bitmap, size_t capacity)
{
    return bake(cp, info, bitmap, capacity, false, false);
}

bool TrueTypeFont::bakeGlyphDistance(uint32_t cp, GlyphInfo& info, uint8_t* bitmap, size_t capacity)
{
    return bake(cp, info, bitmap, capacity, true, false);
}

bool TrueTypeFont::bakeGlyphSubpixel(uint32_t cp, GlyphInfo& info, uint8_t* bitmap, size_t capacity)
{
    return bake(cp, info, bitmap, capacity, false, true);
}

// Loads the glyph, thickens it if needed, renders it and copies the rows tightly into bitmap. For
// a distance glyph those rows are then replaced by the larger padded field. info is filled only
// once the rendered glyph is known to fit.
bool TrueTypeFont::bake(uint32_t cp, GlyphInfo& info, uint8_t* bitmap, size_t capacity, bool distance, bool subpixel)
{
    if (!m_font || !bitmap) return false;
    FT_Face face = m_font->face;
    // A missing character is glyph 0, baked like any other.
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    // Hinting would move the outline to the pixel grid, so distance glyphs are loaded without it.
    if (FT_Load_Glyph(face, index, distance ? FT_LOAD_NO_HINTING : FT_LOAD_DEFAULT)) return false;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph)) return false;
    if (!subpixel) {
        if (glyph->format == FT_GLYPH_FORMAT_BITMAP) {
            if (m_font->bold)
                FT_Bitmap_Embolden(m_font->library, &reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap, 64, 0);
        } else if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
            // The product is the em size in 26.6, so the strength is 1/24 em: 128, or 2 pixels,
            // for a 48-pixel em. Bold takes the place of kThicken and is not added to it.
            if (m_font->bold)
                FT_Outline_Embolden(outline, FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24);
            else if (distance)
                FT_Outline_Embolden(outline, kThicken);
        }
    }
    // On success the last argument frees the old glyph and glyph points to the bitmap. On failure
    // the old one remains and must be freed here.
    if (FT_Glyph_To_Bitmap(&glyph, subpixel ? FT_RENDER_MODE_LCD : FT_RENDER_MODE_NORMAL, nullptr, 1)) {
        FT_Done_Glyph(glyph);
        return false;
    }
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bm = bg->bitmap;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    // Counts the padding in advance, because the field is written to the same buffer: a 20 x 10
    // glyph needs 32 x 22 = 704 bytes.
    const size_t need = distance ? static_cast<size_t>(w + 2 * kPad) * (h + 2 * kPad) : static_cast<size_t>(w) * h;
    if (w < 0 || h < 0 || need > capacity || (w * h > 0 && !bm.buffer)) {
        FT_Done_Glyph(glyph);
        return false;
    }
    const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    for (int y = 0; y < h; ++y) {
        // A negative pitch means that the rows are stored bottom up. Reading them from the end
        // puts the top row first in the output.
        const uint8_t* row = bm.pitch < 0 ? bm.buffer + static_cast<size_t>(h - 1 - y) * pitch
                                          : bm.buffer + static_cast<size_t>(y) * pitch;
        std::memcpy(bitmap + static_cast<size_t>(y) * w, row, static_cast<size_t>(w));
    }
    info.glyphIndex = static_cast<int32_t>(index);
    info.offset_x = static_cast<float>(bg->left);
    // FreeType measures top upwards from the baseline; the offset grows downwards, so a top of 12
    // becomes -12.
    info.offset_y = -static_cast<float>(bg->top);
    // An LCD bitmap has three samples per pixel across, so its width in bytes is three times the
    // glyph's width.
    info.width = static_cast<float>(subpixel ? w / 3 : w);
    info.height = static_cast<float>(h);
    info.advance_x = static_cast<float>(face->glyph->advance.x) / 64.0f;
    info.advance_y = static_cast<float>(face->glyph->advance.y) / 64.0f;
    FT_Done_Glyph(glyph);

    // A glyph without pixels, such as a space, skips this step and keeps its zero size and its
    // advance.
    if (distance && w * h > 0) {
        const int pw = w + 2 * kPad, ph = h + 2 * kPad;
        // The glyph moves to a buffer of its own first, since the field overwrites bitmap.
        std::vector<uint8_t> padded(static_cast<size_t>(pw) * ph, 0);
        for (int y = 0; y < h; ++y)
            std::memcpy(&padded[static_cast<size_t>(y + kPad) * pw + kPad], bitmap + static_cast<size_t>(y) * w,
                        static_cast<size_t>(w));
        buildDistanceField(bitmap, pw, kRadius, padded.data(), pw, ph, pw);
        // Moving the origin by the padding keeps the outline in place: an offset of 1 becomes -5
        // while a width of 20 becomes 32.
        info.offset_x -= kPad;
        info.offset_y -= kPad;
        info.width = static_cast<float>(pw);
        info.height = static_cast<float>(ph);
    }
    return true;
}

FontManager::FontManager(IAtlas* atlas) : m_atlas(atlas), m_buffer(kBakeBufferSize)
{
    makeBlackGlyph();
}

FontManager::~FontManager()
{
    // Fonts still alive keep nothing of the files; their faces go with them.
    for (CachedFont& f : m_fonts) {
        delete f.font;
        f.font = nullptr;
    }
}

void FontManager::makeBlackGlyph()
{
    m_blackGlyph = GlyphInfo();
    m_blackGlyph.width = 3;
    m_blackGlyph.height = 3;
    if (!m_atlas) return;
    // Its middle texel sits inside a white block: sampled anywhere it covers fully.
    uint8_t white[9];
    std::memset(white, 255, sizeof white);
    m_blackGlyph.regionIndex = m_atlas->addRegion(3, 3, white, AtlasRegion::TYPE_GRAY, 1);
}

// Drops the cached metrics together with their atlas regions' indices. Fonts and files stay, so
// the next lookup bakes a glyph again and adds a new region.
void FontManager::forgetGlyphs()
{
    for (CachedFont& f : m_fonts) f.glyphs.clear();
    makeBlackGlyph();
}

TrueTypeHandle FontManager::createTtf(const uint8_t* data, uint32_t size)
{
    if (!data || !size) return {};
    for (int i = 0; i < kMaxFiles; ++i) {
        if (m_files[i].used) continue;
        // The manager keeps its own copy, so the caller may release data after the call.
        m_files[i].data.assign(data, data + size);
        m_files[i].used = true;
        return {static_cast<uint16_t>(i)};
    }
    return {};
}

void FontManager::destroyTtf(TrueTypeHandle handle)
{
    if (handle.idx >= kMaxFiles || !m_files[handle.idx].used) return;
    m_files[handle.idx].data.clear();
    m_files[handle.idx].data.shrink_to_fit();
    m_files[handle.idx].used = false;
}

int FontManager::freeFontSlot() const
{
    for (int i = 0; i < kMaxFonts; ++i)
        if (!m_fonts[i].used) return i;
    return -1;
}

// The slot is chosen after the face has opened, so a failed call changes no slot. fontType is not
// checked here; with an unknown type, preloadGlyph fails.
FontHandle FontManager::createFontByPixelSize(TrueTypeHandle ttf, int32_t typefaceIndex, uint32_t pixelSize,
                                              int16_t fontType, bool bold, bool italic)
{
    if (ttf.idx >= kMaxFiles || !m_files[ttf.idx].used) return {};
    auto* font = new TrueTypeFont();
    const std::vector<uint8_t>& file = m_files[ttf.idx].data;
    if (!font->init(file.data(), static_cast<uint32_t>(file.size()), typefaceIndex, pixelSize, bold, italic)) {
        delete font;
        return {};
    }
    const int slot = freeFontSlot();
    if (slot < 0) {
        delete font;
        return {};
    }
    CachedFont& f = m_fonts[slot];
    f.info = font->getFontInfo();
    f.info.pixelSize = static_cast<uint16_t>(pixelSize);
    f.info.fontType = fontType;
    f.glyphs.clear();
    f.font = font;
    f.master = {};
    f.used = true;
    return {static_cast<uint16_t>(slot)};
}

// The new font has no face, only metrics and a link to base, which may itself be a scaled font.
FontHandle FontManager::createScaledFontToPixelSize(FontHandle base, uint32_t pixelSize)
{
    if (!validFont(base)) return {};
    const int slot = freeFontSlot();
    if (slot < 0) return {};
    const FontInfo& b = m_fonts[base.idx].info;
    const float p = static_cast<float>(pixelSize);
    FontInfo info;
    const float span = b.ascender - b.descender;
    // Makes ascender minus descender equal pixelSize: 15 and -5 at size 40 become 30 and -10. The
    // other metrics and the glyphs use the ratio of the pixel sizes instead, 2.5 for a base of 16.
    const float k = span != 0 ? p / span : 0.0f;
    info.ascender = b.ascender * k;
    info.descender = b.descender * k;
    info.scale = b.pixelSize ? p / static_cast<float>(b.pixelSize) : 0.0f;
    info.lineGap = b.lineGap * info.scale;
    info.maxAdvanceWidth = b.maxAdvanceWidth * info.scale;
    info.underlinePosition = b.underlinePosition * info.scale;
    // Keeps the underline at least one pixel thick in small sizes.
    info.underlineThickness = std::max(1.0f, b.underlineThickness * info.scale);
    info.pixelSize = static_cast<uint16_t>(pixelSize);
    info.fontType = b.fontType;
    CachedFont& f = m_fonts[slot];
    f.info = info;
    f.glyphs.clear();
    f.font = nullptr;
    f.master = base;
    f.used = true;
    return {static_cast<uint16_t>(slot)};
}

void FontManager::destroyFont(FontHandle handle)
{
    if (!validFont(handle)) return;
    CachedFont& f = m_fonts[handle.idx];
    delete f.font;
    f.font = nullptr;
    f.glyphs.clear();
    f.master = {};
    f.used = false;
}

namespace {
// Changes the metrics only. regionIndex stays, so a scaled glyph draws from the same atlas region
// as its master's.
void scaleGlyph(GlyphInfo& g, float s)
{
    g.advance_x *= s;
    g.advance_y *= s;
    g.offset_x *= s;
    g.offset_y *= s;
    g.height *= s;
    g.width *= s;
}
}  // namespace

bool FontManager::preloadGlyph(FontHandle handle, uint32_t codePoint)
{
    if (!validFont(handle)) return false;
    CachedFont& f = m_fonts[handle.idx];
    if (f.glyphs.count(codePoint)) return true;
    if (f.font) {
        GlyphInfo g;
        bool ok = false;
        switch (f.info.fontType) {
        case FONT_TYPE_ALPHA: ok = f.font->bakeGlyphAlpha(codePoint, g, m_buffer.data(), m_buffer.size()); break;
        // Both distance types are baked into the same kind of field.
        case FONT_TYPE_DISTANCE:
        case FONT_TYPE_DISTANCE_SUBPIXEL:
            ok = f.font->bakeGlyphDistance(codePoint, g, m_buffer.data(), m_buffer.size());
            break;
        default: break;
        }
        if (!ok) return false;
        // Must come before the scaling: the region has to have the size of the baked bitmap.
        addBitmap(g, m_buffer.data());
        scaleGlyph(g, f.info.scale);
        f.glyphs.emplace(codePoint, g);
        return true;
    }
    // The master bakes and caches the glyph if it lacks it, going up the chain when it is scaled
    // too; this font then keeps a scaled copy.
    if (isValid(f.master) && preloadGlyph(f.master, codePoint)) {
        GlyphInfo g = m_fonts[f.master.idx].glyphs.at(codePoint);
        scaleGlyph(g, f.info.scale);
        f.glyphs.emplace(codePoint, g);
        return true;
    }
    return false;
}

bool FontManager::preloadGlyph(FontHandle handle, const wchar_t* string)
{
    // Works only for fonts with a face of their own. It stops at the first glyph that fails, and
    // those loaded before it stay cached.
    if (!validFont(handle) || !m_fonts[handle.idx].font || !string) return false;
    for (const wchar_t* c = string; *c; ++c)
        if (!preloadGlyph(handle, static_cast<uint32_t>(*c))) return false;
    return true;
}

// The pointer leads into the font's cache, so it must not be used after destroyFont or
// forgetGlyphs has cleared that.
const GlyphInfo* FontManager::getGlyphInfo(FontHandle handle, uint32_t codePoint)
{
    if (!validFont(handle)) return nullptr;
    CachedFont& f = m_fonts[handle.idx];
    auto it = f.glyphs.find(codePoint);
    if (it != f.glyphs.end()) return &it->second;
    if (!preloadGlyph(handle, codePoint)) return nullptr;
    return &f.glyphs.find(codePoint)->second;
}

const FontInfo& FontManager::getFontInfo(FontHandle handle) const
{
    static const FontInfo none;
    return validFont(handle) ? m_fonts[handle.idx].info : none;
}

bool FontManager::addBitmap(GlyphInfo& info, const uint8_t* bitmap)
{
    // Without an atlas, glyphs are still cached with their metrics, and regionIndex keeps its
    // default.
    if (!m_atlas) return true;
    info.regionIndex = m_atlas->addRegion(static_cast<uint16_t>(std::ceil(info.width)),
                                          static_cast<uint16_t>(std::ceil(info.height)), bitmap,
                                          AtlasRegion::TYPE_GRAY, 2);
    return true;
}

}  // namespace gfx
