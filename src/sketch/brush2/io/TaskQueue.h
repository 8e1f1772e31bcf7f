#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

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

    void push(T value) {
        m_buffer[m_tail] = std::move(value);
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

    int size() const { return m_count.load(std::memory_order_relaxed); }
    uint32_t capacity() const { return m_capacity; }
    // The newest element; the caller tests isEmpty first.
    T& last() { return m_buffer[(m_tail + m_capacity - 1) % m_capacity]; }

    template <typename Fn>
    void forEach(Fn&& fn) {
        for (uint32_t i = m_head; i != m_tail; i = (i + 1) % m_capacity) fn(m_buffer[i]);
    }

private:
    uint32_t m_capacity;
    // Atomic so that size() may be read without the owner's lock.
    std::atomic<int> m_count{0};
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

    bool push(const T& value) { return push(T(value), m_queue.capacity() - 1); }
    bool push(T&& value) { return push(std::move(value), m_queue.capacity() - 1); }
    bool push(const T& value, uint32_t limit) { return push(T(value), limit); }

    // Waits while `limit` or more elements wait (at most capacity - 1 ever do), so producers
    // given a lower mark leave room for the others. The element is moved in: a task's captures
    // are not copied on the way; refused, it is left as it was.
    bool push(T&& value, uint32_t limit) {
        if (limit > m_queue.capacity() - 1) limit = m_queue.capacity() - 1;
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_quit.load() || m_finish) return false;
            if (!m_queue.isFull() && static_cast<uint32_t>(m_queue.size()) < limit) break;
            ++m_producersWaiting;
            m_notFull.wait(lock);
            --m_producersWaiting;
        }
        m_queue.push(std::move(value));
        wakeConsumers();
        return true;
    }

    // Stores the element only when there is room at once (fewer than `limit` waiting); refused,
    // it is left as it was.
    bool tryPush(T&& value) { return tryPush(std::move(value), m_queue.capacity() - 1); }
    bool tryPush(T&& value, uint32_t limit) {
        std::lock_guard lock(m_mutex);
        if (m_quit.load() || m_finish || m_queue.isFull() || static_cast<uint32_t>(m_queue.size()) >= limit)
            return false;
        m_queue.push(std::move(value));
        wakeConsumers();
        return true;
    }

    // Offers the newest waiting element to `merge` under the lock: true when it took there what
    // the caller would have pushed (nothing was pushed after that element, so the order holds).
    template <typename Merge>
    bool mergeIntoLast(Merge&& merge) {
        std::lock_guard lock(m_mutex);
        if (m_quit.load() || m_finish || m_queue.isEmpty()) return false;
        return merge(m_queue.last());
    }

    // Calls fn on each waiting element, oldest first, under the lock.
    template <typename Fn>
    void forEach(Fn&& fn) {
        std::lock_guard lock(m_mutex);
        m_queue.forEach(fn);
    }

    // Hands every waiting element to `discard` (outside the lock, oldest first), then runs
    // `then` under the lock and wakes the producers waiting for room.
    template <typename Discard, typename Then>
    void clearQueue(Discard&& discard, Then&& then) {
        std::vector<T> dropped;
        {
            std::lock_guard lock(m_mutex);
            if (!m_quit.load() && !m_finish) {
                while (!m_queue.isEmpty()) dropped.push_back(m_queue.pop());
            }
            then();
        }
        m_notFull.notify_all();
        m_notEmpty.notify_all();
        for (T& item : dropped) discard(item);
    }

    // Takes every waiting element whatever the flags and hands each to fn outside the lock.
    template <typename Fn>
    void takeAll(Fn&& fn) {
        std::vector<T> dropped;
        {
            std::lock_guard lock(m_mutex);
            while (!m_queue.isEmpty()) dropped.push_back(m_queue.pop());
        }
        m_notFull.notify_all();
        for (T& item : dropped) fn(item);
    }

    bool isFinished() {
        std::lock_guard lock(m_mutex);
        return m_finish || m_quit.load();
    }

    // The count as last written, read without the lock.
    int sizeUnlocked() const { return m_queue.size(); }
    bool isFullUnlocked() const { return m_queue.size() >= static_cast<int>(m_queue.capacity()) - 1; }

    bool pop(T& out) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_quit.load()) return false;
            if (!m_queue.isEmpty()) break;
            if (m_finish) return false;
            ++m_consumersWaiting;
            m_notEmpty.wait(lock);
            --m_consumersWaiting;
        }
        out = m_queue.pop();
        wakeProducers();
        return true;
    }

    // Takes the oldest element when there is one, without waiting.
    bool tryPop(T& out) {
        std::lock_guard lock(m_mutex);
        if (m_quit.load() || m_queue.isEmpty()) return false;
        out = m_queue.pop();
        wakeProducers();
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

    // Accepts work again after quit or finish, keeping what waits.
    void resetFlags() {
        std::lock_guard lock(m_mutex);
        m_quit.store(false);
        m_finish = false;
    }

private:
    // Under the lock. Only a waiting thread is woken: a wake-up per element, while the other
    // side is busy, is a system call for nothing (a late joiner's replay hands over 100 000).
    void wakeConsumers() {
        if (m_consumersWaiting > 0) m_notEmpty.notify_all();
    }
    void wakeProducers() {
        if (m_producersWaiting > 0) m_notFull.notify_all();
    }
    cycleQueue<T> m_queue;
    int m_consumersWaiting = 0, m_producersWaiting = 0;
    std::mutex m_mutex;
    std::condition_variable m_notFull;
    std::condition_variable m_notEmpty;
    std::atomic<bool> m_quit{false};
    bool m_finish = false;
};

}  // namespace Brush2
