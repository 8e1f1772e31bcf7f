#include "graphics/engine/gfx/Entity.h"

#include <cstring>

namespace gfx {

uint32_t EntityManager::newEntity()
{
    if (m_free.empty()) {
        const uint32_t index = static_cast<uint32_t>(m_generations.size());
        m_generations.push_back(0);
        return index;
    }
    const uint32_t index = m_free.front();
    m_free.pop_front();
    return static_cast<uint32_t>(m_generations[index]) << 24 | index;
}

void EntityManager::destroy(uint32_t id)
{
    if (!alive(id)) return;
    const uint32_t index = id & 0xFFFFFFu;
    ++m_generations[index];  // wraps from 255 to 0
    m_free.push_back(index);
}

bool EntityManager::alive(uint32_t id) const
{
    if (id == kInvalidEntity) return false;
    const uint32_t index = id & 0xFFFFFFu;
    if (index >= m_generations.size()) return false;
    return m_generations[index] == (id >> 24);
}

FastMap* FastMap::New()
{
    return new FastMapImpl();
}

FastMapImpl::FastMapImpl()
{
    reset();
}

void FastMapImpl::reset()
{
    std::memset(m_keys, 0, sizeof(m_keys));
    std::memset(m_values, 0xFF, sizeof(m_values));
    m_count = 0;
}

uint32_t FastMapImpl::mix(uint32_t key)
{
    // Multiply, rotate, multiply.
    key *= 0xcc9e2d51u;
    key = (key << 15) | (key >> 17);
    key *= 0x1b873593u;
    return key;
}

int FastMapImpl::findSlot(uint32_t key) const
{
    uint32_t slot = mix(key) % kCapacity;
    for (uint32_t step = 0; step < kCapacity; ++step) {
        if (m_values[slot] == kAbsent) return -1;
        if (m_keys[slot] == key) return static_cast<int>(slot);
        slot = (slot + 1) % kCapacity;
    }
    return -1;
}

uint16_t FastMapImpl::find(uint32_t key) const
{
    const int slot = findSlot(key);
    return slot < 0 ? kAbsent : m_values[slot];
}

bool FastMapImpl::insert(uint32_t key, uint16_t value)
{
    if (value == kAbsent || m_count >= kCapacity || findSlot(key) >= 0) return false;
    uint32_t slot = mix(key) % kCapacity;
    while (m_values[slot] != kAbsent) slot = (slot + 1) % kCapacity;
    m_keys[slot] = key;
    m_values[slot] = value;
    ++m_count;
    return true;
}

bool FastMapImpl::removeByKey(uint32_t key)
{
    const int found = findSlot(key);
    if (found < 0) return false;
    uint32_t slot = static_cast<uint32_t>(found);
    m_values[slot] = kAbsent;
    --m_count;
    // Later members of the cluster that probed past this slot are placed again.
    uint32_t next = (slot + 1) % kCapacity;
    while (m_values[next] != kAbsent) {
        const uint32_t k = m_keys[next];
        const uint16_t v = m_values[next];
        if (mix(k) % kCapacity != next) {
            m_values[next] = kAbsent;
            --m_count;
            insert(k, v);
        }
        next = (next + 1) % kCapacity;
    }
    return true;
}

}  // namespace gfx
