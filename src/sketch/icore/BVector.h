#pragma once

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace Brush2 {

// Owning list of heap copies whose pointer array is sized exactly to the element count.
// Indexing is unchecked by contract: callers test size() first (asserted in debug builds).
template <typename T>
class BVector {
public:
    BVector() = default;
    BVector(const BVector& other) { assign(other); }
    // Slots reserved by resize and never filled are released too.
    virtual ~BVector() {
        clear();
        growTo(0);
    }

    BVector& operator=(const BVector& other) {
        if (this != &other) assign(other);
        return *this;
    }

    void push_back(const T& value) {
        growTo(m_count + 1);
        T* item = new T();
        *item = value;
        m_items[m_count] = item;
        ++m_count;
    }

    T& at(unsigned index) {
        assert(index < static_cast<unsigned>(m_count) && m_items[index]);
        return *m_items[index];
    }
    const T& at(unsigned index) const {
        assert(index < static_cast<unsigned>(m_count) && m_items[index]);
        return *m_items[index];
    }
    T& operator[](unsigned index) { return at(index); }
    const T& operator[](unsigned index) const { return at(index); }

    int size() const { return m_count; }
    void clear() { pop_back_n(m_count); }

    void pop_back_n(int n) {
        if (n == 0 || m_count == 0) return;
        assert(n > 0 && n <= m_count);
        for (int i = m_count - n; i < m_count; ++i) {
            delete m_items[i];
            m_items[i] = nullptr;
        }
        m_count -= n;
        growTo(m_count);
    }

    // Sets the pointer array to count slots; new slots are null and filled by set_data.
    void resize(unsigned count) {
        if (count == 0) return;
        growTo(static_cast<int>(count));
        m_slots = static_cast<int>(count);
    }

    void set_data(int index, const T& value) {
        assert(index >= 0 && index < m_slots && m_items[index] == nullptr);
        T* item = new T();
        *item = value;
        m_items[index] = item;
        if (index >= m_count) m_count = index + 1;
    }

private:
    void assign(const BVector& other) {
        clear();
        if (other.m_count == 0) return;
        growTo(other.m_count);
        for (int i = 0; i < other.m_count; ++i) {
            T* item = new T();
            if (other.m_items[i]) *item = *other.m_items[i];
            m_items[i] = item;
        }
        m_count = other.m_count;
    }

    void growTo(int slots) {
        if (slots == m_slots) return;
        if (slots == 0) {
            std::free(m_items);
            m_items = nullptr;
            m_slots = 0;
            return;
        }
        auto** grown = static_cast<T**>(std::realloc(m_items, sizeof(T*) * static_cast<size_t>(slots)));
        if (!grown) std::abort();
        for (int i = m_slots; i < slots; ++i) grown[i] = nullptr;
        m_items = grown;
        m_slots = slots;
    }

    T** m_items = nullptr;
    int m_slots = 0;
    int m_count = 0;

public:
    // The pointer array, exposed so tests can see that an emptied list holds no buffer.
    const void* buffer() const { return m_items; }
};

}  // namespace Brush2
