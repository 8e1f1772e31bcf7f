/*
 * Hands out picture buffers through shared pointers whose deleter offers them back to a free list.
 * The pool owns the list, its layout and the counters in a State guarded by one mutex; deleters
 * hold that State weakly, so a buffer may outlive the pool. A free buffer is preferred, and a new
 * one is allocated when none is left.
 */
#include "I420BufferPool.h"

#include <mutex>
#include <vector>

namespace zuv::media {

struct I420BufferPool::State {
    mutable std::mutex mutex;
    std::size_t maxFree = 0;
    I420Buffer::Layout layout;
    std::vector<std::unique_ptr<I420Buffer>> free;
    std::size_t outstanding = 0;

    void giveBack(I420Buffer* raw)
    {
        // Declared before the lock, so a buffer that is not kept is freed after the mutex is
        // released.
        std::unique_ptr<I420Buffer> buffer(raw);
        std::lock_guard lock(mutex);
        --outstanding;
        if (buffer->layout() == layout && free.size() < maxFree) free.push_back(std::move(buffer));
    }
};

I420BufferPool::I420BufferPool(std::size_t maxFree) : m_state(std::make_shared<State>())
{
    m_state->maxFree = maxFree;
}

I420BufferPool::~I420BufferPool() = default;

std::shared_ptr<I420Buffer> I420BufferPool::acquire(const I420Buffer::Layout& layout)
{
    std::unique_ptr<I420Buffer> buffer;
    {
        std::lock_guard lock(m_state->mutex);
        if (!(layout == m_state->layout)) {
            m_state->free.clear();
            m_state->layout = layout;
        }
        if (!m_state->free.empty()) {
            buffer = std::move(m_state->free.back());
            m_state->free.pop_back();
        }
    }
    if (!buffer) buffer = I420Buffer::allocate(layout);
    if (!buffer) return nullptr;
    // A reused buffer may still carry the smaller visible size its last holder set.
    buffer->setVisibleSize(layout.width, layout.height);
    {
        std::lock_guard lock(m_state->mutex);
        // Counted only once a buffer exists, so a failed allocation leaves the total unchanged.
        ++m_state->outstanding;
    }
    // The pool may be gone by the time the last holder lets go: then the buffer is just freed.
    std::weak_ptr<State> weak = m_state;
    return std::shared_ptr<I420Buffer>(buffer.release(), [weak](I420Buffer* raw) {
        if (auto state = weak.lock())
            state->giveBack(raw);
        else
            delete raw;
    });
}

std::size_t I420BufferPool::outstanding() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->outstanding;
}

std::size_t I420BufferPool::freeCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->free.size();
}

}  // namespace zuv::media
