#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "graphics/world/Geometry.h"
#include "icore/TextMarker.h"
#include "textlayout/FontManager.h"
#include "textlayout/TextLayout.h"

namespace gfx {

// Destroys its font when the last holder lets it go.
class AutoReleaseSdfFont {
public:
    AutoReleaseSdfFont(FontManager* manager, FontHandle handle) : m_manager(manager), m_handle(handle) {}
    ~AutoReleaseSdfFont()
    {
        if (isValid(m_handle)) m_manager->destroyFont(m_handle);
    }
    AutoReleaseSdfFont(const AutoReleaseSdfFont&) = delete;
    AutoReleaseSdfFont& operator=(const AutoReleaseSdfFont&) = delete;
    FontHandle handle() const { return m_handle; }

private:
    FontManager* m_manager;
    FontHandle m_handle;
};

// Least-recently-used map of a fixed capacity; the entry pushed out is released.
template <typename K, typename V>
class LruCache {
public:
    explicit LruCache(size_t capacity) : m_capacity(capacity) {}
    V* get(const K& key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end()) return nullptr;
        m_items.splice(m_items.begin(), m_items, it->second);
        return &it->second->second;
    }
    void put(const K& key, V value)
    {
        auto it = m_index.find(key);
        if (it != m_index.end()) {
            m_items.erase(it->second);
            m_index.erase(it);
        }
        m_items.emplace_front(key, std::move(value));
        m_index[key] = m_items.begin();
        if (m_items.size() > m_capacity) {
            m_index.erase(m_items.back().first);
            m_items.pop_back();
        }
    }
    bool contains(const K& key) const { return m_index.count(key) != 0; }
    void clear()
    {
        m_index.clear();
        m_items.clear();
    }
    size_t size() const { return m_items.size(); }

private:
    size_t m_capacity;
    std::list<std::pair<K, V>> m_items;
    std::unordered_map<K, typename std::list<std::pair<K, V>>::iterator> m_index;
};

// Fonts by pixel size and style: one 48-pixel master per style rasterises, scaled fonts per size
// borrow its glyphs.
class GlyphLoader {
public:
    static constexpr uint32_t kMasterSize = 48;
    static constexpr size_t kCacheSize = 15;

    explicit GlyphLoader(IAtlas* atlas);
    ~GlyphLoader();
    GlyphLoader(const GlyphLoader&) = delete;
    GlyphLoader& operator=(const GlyphLoader&) = delete;

    // Loads the first file of the list that opens; true when one did.
    bool loadFontFiles();
    FontHandle getFontHandle(int pixelSize, bool bold, bool italic);
    const FontInfo& getFontInfo(FontHandle font) const { return m_fonts.getFontInfo(font); }
    const GlyphInfo* getGlyphInfo(FontHandle font, uint32_t codePoint) { return m_fonts.getGlyphInfo(font, codePoint); }
    const GlyphInfo& getBlackGlyph() const { return m_fonts.getBlackGlyph(); }
    IAtlas* getAtlas() const { return m_fonts.getAtlas(); }
    FontManager* getFontManager() { return &m_fonts; }
    static uint32_t genCacheKey(bool bold, bool italic, uint32_t size)
    {
        return (bold ? 1u << 31 : 0u) | (italic ? 1u << 30 : 0u) | (size & 0xFFFF);
    }
    void freeFontHandle();
    size_t scaledFontCount() const { return m_scaled.size(); }
    bool hasScaledFont(uint32_t key) const { return m_scaled.contains(key); }

private:
    FontManager m_fonts;
    TrueTypeHandle m_file;
    int32_t m_typeface = 0;
    std::unordered_map<uint32_t, FontHandle> m_masters;
    LruCache<uint32_t, std::shared_ptr<AutoReleaseSdfFont>> m_scaled{kCacheSize};
};

// A font file of the list: its path under the resource root and the face to open in it.
struct FontFile {
    const char* path;
    int32_t typeface;
};

// The engine's text service: fonts, glyph metrics, and rich text measured and broken into lines.
class TextLayoutManager {
public:
    TextLayoutManager() = default;
    ~TextLayoutManager() { unbind(); }
    TextLayoutManager(const TextLayoutManager&) = delete;
    TextLayoutManager& operator=(const TextLayoutManager&) = delete;

    // A new loader over the atlas (may be null: glyphs then measure and store nothing); whatever
    // was bound before goes.
    void bind(IAtlas* atlas);
    void unbind();
    // The bound atlas was emptied: every glyph is baked into it again when text asks for it.
    void atlasEmptied();
    bool isBound() const { return m_loader != nullptr; }
    FontHandle getFontHandle(int pixelSize, bool bold, bool italic);
    const FontInfo& getFontInfo(FontHandle font) const;
    const GlyphInfo* getGlyphInfo(FontHandle font, uint32_t codePoint);
    const GlyphInfo* getBlackGlyph() const;
    IAtlas* getAtlas() const;
    GlyphLoader* getGlyphLoader() { return m_loader.get(); }

    // Lays the marked text out into desc (maxWidth and the lines' capacity in lineCount are read).
    void metrics(const TextMarker* marker, TextLineLayoutDesc& desc);
    // (advance x, height) of one glyph; (0, 0) when it cannot be loaded.
    std::pair<float, float> metrics(int pixelSize, bool bold, bool italic, uint32_t codePoint);
    // (sum of advances, largest height) of a UTF-16 array.
    std::pair<float, float> metrics(int pixelSize, bool bold, bool italic, const uint16_t* text, int count);

    // The size a markup's float size lays out at: truncated, within a font's 16-bit size.
    static int pixelSizeOf(float size);
    // The markup of each of a text's count characters, character j at run position j + 1; a marker
    // without runs has the default markup.
    static std::vector<const Markup*> stylesOf(const StyleVector& styles, int count);
    static std::u32string toUtf32(const uint16_t* text, int count);

private:
    std::unique_ptr<GlyphLoader> m_loader;
    std::unique_ptr<TextLayout> m_layout;
};

}  // namespace gfx
