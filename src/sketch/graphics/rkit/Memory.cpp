/*
 * Provides the byte blocks handed to the kit, and the vertex layouts that describe their contents.
 * Blocks either own malloc'ed bytes or refer to the caller's, and release tells them apart by
 * fields hidden behind the public Memory type. A layout is built by begin, then add for each
 * attribute, then end, which computes the hash.
 */
#include <cstdlib>
#include <cstring>
#include <new>

#include "graphics/rkit/rkit.h"

namespace rkit {

namespace {

// Every Memory returned here is really a Block; release relies on that when it casts down, so it
// must not be given a Memory made elsewhere.
struct Block : Memory {
    ReleaseFn releaseFn = nullptr;
    void* userData = nullptr;
    bool owned = false;
};

}  // namespace

const Memory* alloc(uint32_t size)
{
    // No memory gives no block: every taker of a block treats null as nothing to take.
    auto* data = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!data) return nullptr;
    auto* block = new (std::nothrow) Block();
    if (!block) {
        std::free(data);
        return nullptr;
    }
    block->data = data;
    block->size = size;
    block->owned = true;
    return block;
}

const Memory* copy(const void* data, uint32_t size)
{
    const Memory* mem = alloc(size);
    // With size 0 nothing is read, so data may then be null.
    if (mem && size) std::memcpy(mem->data, data, size);
    return mem;
}

// The bytes are not copied: they must outlive the block, and releaseFn, if given, is told when it
// goes.
const Memory* makeRef(const void* data, uint32_t size, ReleaseFn releaseFn, void* userData)
{
    auto* block = new Block();
    block->data = static_cast<uint8_t*>(const_cast<void*>(data));
    block->size = size;
    block->releaseFn = releaseFn;
    block->userData = userData;
    return block;
}

void release(const Memory* mem)
{
    if (!mem) return;
    auto* block = static_cast<Block*>(const_cast<Memory*>(mem));
    if (block->owned) std::free(block->data);
    if (block->releaseFn) block->releaseFn(block->data, block->userData);
    delete block;
}

uint32_t bytesPerPixel(TextureFormat format)
{
    switch (format) {
    case TextureFormat::R8: return 1;
    case TextureFormat::RG8: return 2;
    case TextureFormat::RGB8: return 3;
    case TextureFormat::RGBA8:
    case TextureFormat::BGRA8:
    case TextureFormat::D24S8: return 4;
    default: return 0;
    }
}

VertexLayout& VertexLayout::begin()
{
    *this = VertexLayout();
    return *this;
}

VertexLayout& VertexLayout::add(Attrib attrib, uint8_t num, AttribType type, bool normalized)
{
    // Attributes are packed in call order without padding: three floats, then four Uint8, give
    // offsets 0 and 12 and a stride of 16.
    const int a = static_cast<int>(attrib);
    m_num[a] = num;
    m_type[a] = type;
    m_normalized[a] = normalized;
    m_offset[a] = m_stride;
    m_stride = static_cast<uint16_t>(m_stride + num * (type == AttribType::Float ? 4 : type == AttribType::Int16 ? 2 : 1));
    return *this;
}

void VertexLayout::end()
{
    // FNV-1a over what defines the layout.
    uint32_t hash = 2166136261u;
    auto mixIn = [&hash](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (v >> (i * 8)) & 0xFF;
            hash *= 16777619u;
        }
    };
    for (int a = 0; a < static_cast<int>(Attrib::Count); ++a) {
        mixIn(m_num[a]);
        mixIn(m_offset[a]);
        // Type values stay below 0x100, so the normalized flag has a bit of its own.
        mixIn(static_cast<uint32_t>(m_type[a]) | (m_normalized[a] ? 0x100u : 0u));
    }
    mixIn(m_stride);
    m_hash = hash;
}

}  // namespace rkit
