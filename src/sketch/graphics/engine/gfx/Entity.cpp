/*
 * Hands out entity ids that go stale once destroyed, and maps 32-bit keys to values in an
 * open-addressed hash table. An id holds an index in its low 24 bits and that index's generation
 * above them; destroying bumps the generation, so older copies fail the alive check. The table
 * probes linearly and marks an empty slot by its value, not its key, so a key must stay reachable
 * from its home slot without a gap.
 */
#include "graphics/engine/gfx/Entity.h"

#include <cstring>

namespace gfx {

uint32_t EntityManager::newEntity()
{
    if (m_free.empty()) {
        if (m_generations.size() >= kMaxEntities) return kInvalidEntity;
        const uint32_t index = static_cast<uint32_t>(m_generations.size());
        m_generations.push_back(0);
        return index;
    }
    const uint32_t index = m_free.front();
    m_free.pop_front();
    // Index 5, destroyed once, comes back as 0x01000005, while the old id 0x00000005 stays dead.
    return static_cast<uint32_t>(m_generations[index]) << 24 | index;
}

void EntityManager::destroy(uint32_t id)
{
    if (!alive(id)) return;
    const uint32_t index = id & 0xFFFFFFu;
    ++m_generations[index];  // wraps from 255 to 0
    // Reuse is first in, first out, which puts off the generation wrap that would make an old id
    // alive again.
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
    m_keys.assign(kInitialSlots, 0);
    m_values.assign(kInitialSlots, kAbsent);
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

int64_t FastMapImpl::findSlot(uint32_t key) const
{
    const uint32_t mask = slotCount() - 1;
    uint32_t slot = home(key);
    for (uint32_t step = 0; step <= mask; ++step) {
        if (m_values[slot] == kAbsent) return -1;
        if (m_keys[slot] == key) return slot;
        slot = (slot + 1) & mask;
    }
    return -1;
}

uint32_t FastMapImpl::find(uint32_t key) const
{
    const int64_t slot = findSlot(key);
    return slot < 0 ? kAbsent : m_values[static_cast<size_t>(slot)];
}

// Needs an absent key and an empty slot: a present key would be stored twice, and a full table
// would loop forever.
void FastMapImpl::place(uint32_t key, uint32_t value)
{
    const uint32_t mask = slotCount() - 1;
    uint32_t slot = home(key);
    while (m_values[slot] != kAbsent) slot = (slot + 1) & mask;
    m_keys[slot] = key;
    m_values[slot] = value;
}

void FastMapImpl::grow()
{
    std::vector<uint32_t> keys(slotCount() * 2u, 0), values(slotCount() * 2u, kAbsent);
    keys.swap(m_keys);
    values.swap(m_values);
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != kAbsent) place(keys[i], values[i]);
}

bool FastMapImpl::insert(uint32_t key, uint32_t value)
{
    // A key already present keeps its old value and the call fails.
    if (value == kAbsent || m_count >= getMaxCapacity() || findSlot(key) >= 0) return false;
    // Kept below three quarters full: probe runs stay short and an empty slot always ends them.
    if ((static_cast<uint64_t>(m_count) + 1) * 4 > static_cast<uint64_t>(slotCount()) * 3) grow();
    place(key, value);
    ++m_count;
    return true;
}

bool FastMapImpl::removeByKey(uint32_t key)
{
    const int64_t found = findSlot(key);
    if (found < 0) return false;
    const uint32_t mask = slotCount() - 1;
    uint32_t slot = static_cast<uint32_t>(found);
    m_values[slot] = kAbsent;
    --m_count;
    // Later members of the cluster that probed past this slot are placed again.
    uint32_t next = (slot + 1) & mask;
    // A lookup stops at the first empty slot, so the hole could hide keys behind it. If A and B
    // share home 3 and sit in 3 and 4, removing A moves B to 3.
    while (m_values[next] != kAbsent) {
        const uint32_t k = m_keys[next];
        const uint32_t v = m_values[next];
        if (home(k) != next) {
            m_values[next] = kAbsent;
            place(k, v);
        }
        next = (next + 1) & mask;
    }
    return true;
}

}  // namespace gfx
