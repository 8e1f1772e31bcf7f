/*
 * Hands out dynamic vertex buffers for batches, and keeps one index buffer that describes quads as
 * triangle pairs. Recyclable buffers come from a pool and return to it through release, while
 * others are created and deleted per use. Vertices are written into a staging block from data(),
 * uploaded by update(), and the block is then given back with releaseStaging(). One shared block
 * serves one borrower at a time, so giving it back promptly spares further allocations.
 */
#include "graphics/engine/gfx/ShareContext.h"

#include <cstdlib>
#include <cstring>

#include "graphics/util/Profile.h"

namespace gfx {

uint32_t ShareContext::roundUp(uint32_t count)
{
    uint32_t capacity = 1;
    while (capacity < count) capacity <<= 1;
    return capacity;
}

// An exact buffer holds just count vertices; otherwise 1000 becomes 1024, and a count of 0 still
// gives room for one.
TempBuffer::TempBuffer(const rkit::VertexLayout& layout, uint32_t count, bool recyclable, bool exact,
                       ShareContext* share)
    : m_recyclable(recyclable), m_share(share), m_capacity(exact && count > 0 ? count : ShareContext::roundUp(count)), m_layout(layout)
{
    m_handle = rkit::createDynamicVertexBuffer(m_capacity, layout);
    g_State.tempBufferCreated(m_layout.getStride(), static_cast<int>(m_capacity));
}

uint8_t* TempBuffer::data()
{
    // Only a recyclable buffer gets staging memory; for others this stays null and vertices go up
    // through the update that takes a pointer. Memory lent by the share is not zeroed.
    if (!m_data && m_recyclable) {
        const size_t stride = m_layout.getStride() ? m_layout.getStride() : 1;
        m_data = m_share ? m_share->lendStaging(m_capacity * stride)
                         : static_cast<uint8_t*>(std::calloc(m_capacity, stride));
    }
    return m_data;
}

void TempBuffer::releaseStaging()
{
    if (m_share)
        m_share->takeBackStaging(m_data);
    else
        std::free(m_data);
    m_data = nullptr;
}

TempBuffer::~TempBuffer()
{
    g_State.tempBufferReleased(m_layout.getStride(), static_cast<int>(m_capacity));
    rkit::destroy(m_handle);
    releaseStaging();
}

void TempBuffer::update(uint32_t firstVertex, uint32_t count)
{
    if (!m_data) return;
    update(m_data, firstVertex, count);
}

void TempBuffer::update(const void* data, uint32_t firstVertex, uint32_t count)
{
    if (!data || firstVertex >= m_capacity) return;
    // Clamped by subtraction so the sum cannot wrap: capacity 1024, first 1000, count 100 uploads
    // 24.
    if (count > m_capacity - firstVertex) count = m_capacity - firstVertex;
    rkit::update(m_handle, firstVertex, rkit::makeRef(data, count * m_layout.getStride()));
}

ShareContext::ShareContext()
{
    m_pool.reserve(16);
    const bool index32 = rkit::getCaps()->index32;
    const uint32_t quads = index32 ? 100001 : 10834;
    const uint32_t size = index32 ? 4 : 2;
    m_index.count = quads * 6;
    m_indexData.resize(static_cast<size_t>(m_index.count) * size);
    for (uint32_t q = 0; q < quads; ++q) {
        const uint32_t base = q * 4;
        // Quad 1 gives 7, 4, 5 and 7, 5, 6. With 16-bit indices the highest is 10834 * 4 - 1 =
        // 43335, which still fits.
        const uint32_t six[6] = {base + 3, base + 0, base + 1, base + 3, base + 1, base + 2};
        for (int i = 0; i < 6; ++i) {
            uint8_t* at = m_indexData.data() + (static_cast<size_t>(q) * 6 + i) * size;
            if (index32) {
                std::memcpy(at, &six[i], 4);
            } else {
                const auto v = static_cast<uint16_t>(six[i]);
                std::memcpy(at, &v, 2);
            }
        }
    }
    m_index.handle = rkit::createIndexBuffer(
        rkit::makeRef(m_indexData.data(), static_cast<uint32_t>(m_indexData.size())),
        index32 ? rkit::BUFFER_INDEX32 : 0);
}

ShareContext::~ShareContext()
{
    // Pooled buffers go first, since their destructors hand staging back to this context.
    for (TempBuffer* b : m_pool) delete b;
    std::free(m_staging);
    rkit::destroy(m_index.handle);
}

TempBuffer* ShareContext::alloc(const rkit::VertexLayout& layout, uint32_t count, bool recyclable, bool exact)
{
    if (!recyclable) return new TempBuffer(layout, count, false, exact);
    for (auto it = m_pool.begin(); it != m_pool.end(); ++it) {
        TempBuffer* b = *it;
        // An exact request accepts at most an eighth of spare room: 800 vertices may reuse a
        // capacity of 900, not 1024.
        if (b->capacity() >= count && (!exact || b->capacity() - count <= count / 8) &&
            b->layout().getHash() == layout.getHash()) {
            m_pool.erase(it);
            b->life = 2;
            return b;
        }
    }
    auto* b = new TempBuffer(layout, count, true, exact, this);
    b->life = 2;
    return b;
}

void ShareContext::release(TempBuffer* buffer)
{
    if (!buffer) return;
    if (buffer->recyclable())
        m_pool.push_back(buffer);
    else
        delete buffer;
}

uint8_t* ShareContext::lendStaging(size_t bytes)
{
    if (bytes == 0) bytes = 1;
    // The shared block is out, so this borrower gets its own, which takeBackStaging recognises by
    // its address and frees.
    if (m_stagingLent) return static_cast<uint8_t*>(std::malloc(bytes));
    if (bytes > m_stagingBytes) {
        // Grown by powers of two: a frame's batches of growing sizes make it a few times at most.
        size_t grown = 4096;
        while (grown < bytes) grown <<= 1;
        // Old contents need no copy because nobody holds the block here.
        std::free(m_staging);
        m_staging = static_cast<uint8_t*>(std::malloc(grown));
        m_stagingBytes = m_staging ? grown : 0;
    }
    m_stagingLent = m_staging != nullptr;
    return m_staging;
}

void ShareContext::takeBackStaging(uint8_t* data)
{
    if (!data) return;
    if (data == m_staging)
        m_stagingLent = false;
    else
        std::free(data);
}

void ShareContext::recyclePool()
{
    if (!m_stagingLent) {
        std::free(m_staging);
        m_staging = nullptr;
        m_stagingBytes = 0;
    }
    // Walked backwards so an erase shifts only entries already visited. With a life of 2, a buffer
    // left unused in the pool survives one pass and is deleted on the second.
    for (size_t i = m_pool.size(); i-- > 0;) {
        if (--m_pool[i]->life <= 0) {
            delete m_pool[i];
            m_pool.erase(m_pool.begin() + static_cast<long>(i));
        }
    }
}

}  // namespace gfx
