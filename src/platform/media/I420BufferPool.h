#pragma once

#include "I420Buffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zuv::media {

// Buffers of one layout, used again: a buffer goes back only when the last holder of it lets
// go, so a picture still shown or queued is never written over. Asking for another layout drops
// the free ones; buffers of an old layout are freed when they come back. Any thread.
class I420BufferPool {
public:
    explicit I420BufferPool(std::size_t maxFree = 6);
    ~I420BufferPool();
    I420BufferPool(const I420BufferPool&) = delete;
    I420BufferPool& operator=(const I420BufferPool&) = delete;

    // A buffer of that layout at its full size; null for a layout out of range.
    std::shared_ptr<I420Buffer> acquire(const I420Buffer::Layout& layout);
    std::size_t outstanding() const;  // handed out and not yet back
    std::size_t freeCount() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace zuv::media
