#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace Brush2 {

// Fixed-capacity ring; one slot always stays free, so it holds capacity - 1 elements. The caller
// tests isFull/isEmpty first.
template <typename T>
class cycleQueue {
public:
    explicit cycleQueue(uint32_t capacity)
        : m_capacity(capacity < 2 ? 2 : capacity), m_buffer(new T[m_capacity]) {}

    bool isFull() const { return (m_tail + 1) % m_capacity == m_head; }
    bool isEmpty() const { return m_head == m_tail; }

    void push(const T& value) {
        m_buffer[m_tail] = value;
        m_tail = (m_tail + 1) % m_capacity;
        ++m_count;
    }

    // Hands the oldest element out and leaves nothing of it in its slot.
    T pop() {
        T out = std::move(m_buffer[m_head]);
        m_buffer[m_head] = T();
        m_head = (m_head + 1) % m_capacity;
        --m_count;
        return out;
    }

    int size() const { return m_count; }
    uint32_t capacity() const { return m_capacity; }

private:
    uint32_t m_capacity;
    int m_count = 0;
    uint32_t m_head = 0;
    uint32_t m_tail = 0;
    std::unique_ptr<T[]> m_buffer;
};

// Bounded blocking FIFO over a cycleQueue: push waits while full, pop while empty. After quit
// both return false at once; after finish, push is refused and pop drains what is left.
template <typename T>
class TaskQueue {
public:
    explicit TaskQueue(uint32_t capacity) : m_queue(capacity) {}

    bool push(const T& value) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_quit.load() || m_finish) return false;
            if (!m_queue.isFull()) break;
            m_notFull.wait(lock);
        }
        m_queue.push(value);
        m_notEmpty.notify_all();
        return true;
    }

    bool pop(T& out) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_quit.load()) return false;
            if (!m_queue.isEmpty()) break;
            if (m_finish) return false;
            m_notEmpty.wait(lock);
        }
        out = m_queue.pop();
        m_notFull.notify_all();
        return true;
    }

    // Takes the oldest element when there is one, without waiting.
    bool tryPop(T& out) {
        std::lock_guard lock(m_mutex);
        if (m_quit.load() || m_queue.isEmpty()) return false;
        out = m_queue.pop();
        m_notFull.notify_all();
        return true;
    }

    void quit() {
        {
            std::lock_guard lock(m_mutex);
            m_quit.store(true);
        }
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

    void finish() {
        {
            std::lock_guard lock(m_mutex);
            m_finish = true;
        }
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

    int size() {
        std::lock_guard lock(m_mutex);
        return m_queue.size();
    }

    // Empties the queue and accepts work again after quit or finish.
    void reset() {
        std::lock_guard lock(m_mutex);
        while (!m_queue.isEmpty()) m_queue.pop();
        m_quit.store(false);
        m_finish = false;
    }

private:
    cycleQueue<T> m_queue;
    std::mutex m_mutex;
    std::condition_variable m_notFull;
    std::condition_variable m_notEmpty;
    std::atomic<bool> m_quit{false};
    bool m_finish = false;
};

}  // namespace Brush2
