#pragma once

// Single-producer single-consumer queue of pre-allocated items exchanged by swapping, so neither
// side allocates or locks. The element count is the only shared state.

#include <atomic>
#include <utility>
#include <vector>

namespace zuv::aec3 {

template <typename T>
class SwapQueue {
public:
    SwapQueue(size_t size, const T& prototype) : queue_(size, prototype) {}

    // Producer: swaps *input into the queue; false (and *input untouched) when full.
    bool Insert(T* input)
    {
        if (num_elements_.load(std::memory_order_acquire) == queue_.size()) return false;
        using std::swap;
        swap(*input, queue_[next_write_]);
        next_write_ = next_write_ + 1 == queue_.size() ? 0 : next_write_ + 1;
        num_elements_.fetch_add(1, std::memory_order_release);
        return true;
    }
    // Consumer: swaps the oldest item into *output; false when empty.
    bool Remove(T* output)
    {
        if (num_elements_.load(std::memory_order_acquire) == 0) return false;
        using std::swap;
        swap(*output, queue_[next_read_]);
        next_read_ = next_read_ + 1 == queue_.size() ? 0 : next_read_ + 1;
        num_elements_.fetch_sub(1, std::memory_order_release);
        return true;
    }
    size_t Size() const { return num_elements_.load(std::memory_order_acquire); }

private:
    std::vector<T> queue_;
    size_t next_write_ = 0;  // producer only
    size_t next_read_ = 0;   // consumer only
    std::atomic<size_t> num_elements_{0};
};

}  // namespace zuv::aec3
