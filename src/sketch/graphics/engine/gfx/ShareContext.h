#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/rkit/rkit.h"

namespace gfx {

// One GPU vertex buffer of the pool, with a CPU copy when it goes back to the pool.
class ShareContext;

class TempBuffer {
public:
    // `exact`: room for `count` vertices only, for a buffer kept as long as what it shows.
    // `share`: whose CPU copy a fill borrows (none: one of its own).
    TempBuffer(const rkit::VertexLayout& layout, uint32_t count, bool recyclable, bool exact = false,
               ShareContext* share = nullptr);
    ~TempBuffer();
    TempBuffer(const TempBuffer&) = delete;
    TempBuffer& operator=(const TempBuffer&) = delete;
    // Uploads count vertices from the start of the CPU copy.
    void update(uint32_t firstVertex, uint32_t count);
    // Uploads count vertices from data, which must stay valid until the frame is rendered.
    void update(const void* data, uint32_t firstVertex, uint32_t count);
    uint32_t capacity() const { return m_capacity; }
    bool recyclable() const { return m_recyclable; }
    // The CPU copy a batch is filled in, made when first asked for (null without memory).
    uint8_t* data();
    // Frees the CPU copy (the kit copies an upload at once): a batch keeps only its GPU buffer,
    // and a buffer filled again makes a new copy.
    void releaseStaging();
    bool hasStaging() const { return m_data != nullptr; }
    rkit::DynamicVertexBufferHandle handle() const { return m_handle; }
    const rkit::VertexLayout& layout() const { return m_layout; }
    int life = 0;

private:
    bool m_recyclable;
    ShareContext* m_share;
    uint8_t* m_data = nullptr;
    uint32_t m_capacity;
    rkit::DynamicVertexBufferHandle m_handle;
    rkit::VertexLayout m_layout;
};

struct SharedIndex {
    rkit::IndexBufferHandle handle;
    uint32_t count = 0;
};

// The render system's pool of vertex buffers (freed after two frames unused) and the one index
// buffer that turns runs of quads into triangles.
class ShareContext {
public:
    ShareContext();
    ~ShareContext();
    ShareContext(const ShareContext&) = delete;
    ShareContext& operator=(const ShareContext&) = delete;
    // `exact`: a buffer for a batch kept across frames, no more than an eighth above `count`.
    TempBuffer* alloc(const rkit::VertexLayout& layout, uint32_t count, bool recyclable, bool exact = false);
    void release(TempBuffer* buffer);
    // Ends the frame: buffers unused for two frames go, and so does the CPU copy.
    void recyclePool();
    // The CPU copy batches are filled in, one at a time (each is uploaded and let go before the
    // next is filled): its pages are written once a frame, not once a batch, when a page of
    // strokes is drawn anew. Not zeroed; a second one asked meanwhile is a block of its own.
    uint8_t* lendStaging(size_t bytes);
    void takeBackStaging(uint8_t* data);
    const SharedIndex& sharedIndexBuffer() const { return m_index; }
    size_t pooled() const { return m_pool.size(); }
    static uint32_t roundUp(uint32_t count);

private:
    std::vector<TempBuffer*> m_pool;
    uint8_t* m_staging = nullptr;
    size_t m_stagingBytes = 0;
    bool m_stagingLent = false;
    SharedIndex m_index;
    std::vector<uint8_t> m_indexData;
};

}  // namespace gfx
