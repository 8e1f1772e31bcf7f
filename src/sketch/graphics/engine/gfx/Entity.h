#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "icore/BrushLog.h"

namespace gfx {

constexpr uint32_t kInvalidEntity = 0xFFFFFFFFu;

// Entity ids: 8-bit generation << 24 | 24-bit index. Freed indices are reused oldest first.
class EntityManager {
public:
    // Indices are 24 bits: past that newEntity answers kInvalidEntity (no id may alias another).
    static constexpr uint32_t kMaxEntities = 0xFFFFFFu;
    static EntityManager* newEntityManager() { return new EntityManager(); }
    uint32_t newEntity();
    // Ids that are not alive are ignored: destroying one twice must not free its index twice.
    void destroy(uint32_t id);
    bool alive(uint32_t id) const;
    // Entities alive now.
    uint32_t count() const { return static_cast<uint32_t>(m_generations.size() - m_free.size()); }

private:
    std::vector<uint8_t> m_generations;
    std::deque<uint32_t> m_free;
};

// A stamp above every one handed out before: components stamp themselves at each change, so a
// frame finds what changed by comparing stamps.
inline std::atomic<uint64_t> g_revisions{0};
inline uint64_t nextRevision() { return g_revisions.fetch_add(1, std::memory_order_relaxed) + 1; }

// Base of every component.
class Comp {
public:
    virtual ~Comp() = default;
    virtual void reset() { m_entity = kInvalidEntity; }
    virtual void destroy() {}
    uint32_t getEntity() const { return m_entity; }
    void setEntity(uint32_t entity) { m_entity = entity; }

protected:
    uint32_t m_entity = kInvalidEntity;
};

// Entity id -> dense position; kAbsent means absent.
class FastMap {
public:
    static constexpr uint32_t kAbsent = 0xFFFFFFFFu;
    static FastMap* New();
    virtual ~FastMap() = default;
    virtual uint32_t find(uint32_t key) const = 0;
    virtual bool insert(uint32_t key, uint32_t value) = 0;
    virtual bool removeByKey(uint32_t key) = 0;
    virtual void reset() = 0;
    // Most entries the map takes: one per entity a world can have.
    virtual uint32_t getMaxCapacity() const = 0;
};

// Open addressing with linear probing; the slot array doubles before it is three quarters full,
// so a page never outgrows it (a lookup never allocates, an insert only when it doubles).
class FastMapImpl : public FastMap {
public:
    static constexpr uint32_t kInitialSlots = 2048;
    FastMapImpl();
    uint32_t find(uint32_t key) const override;
    bool insert(uint32_t key, uint32_t value) override;
    bool removeByKey(uint32_t key) override;
    void reset() override;
    uint32_t getMaxCapacity() const override { return EntityManager::kMaxEntities; }
    uint32_t size() const { return m_count; }
    uint32_t slotCount() const { return static_cast<uint32_t>(m_values.size()); }
    static uint32_t mix(uint32_t key);

private:
    int64_t findSlot(uint32_t key) const;
    uint32_t home(uint32_t key) const { return mix(key) & (slotCount() - 1); }
    void place(uint32_t key, uint32_t value);
    void grow();
    std::vector<uint32_t> m_keys;
    std::vector<uint32_t> m_values;
    uint32_t m_count = 0;
};

// Dense component storage: live components at 0 .. count-1, found by entity through the map.
// A pointer is valid until the next newComp or deleteComp on the table.
template <typename T>
class Table {
public:
    explicit Table(uint16_t capacity) : m_map(FastMap::New()), m_comps(capacity), m_capacity(capacity) {}
    virtual ~Table() { delete m_map; }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Null for the invalid id and when the map is full (the component could never be found again).
    T* newComp(uint32_t entity)
    {
        if (entity == kInvalidEntity) return nullptr;
        const uint32_t found = m_map->find(entity);
        if (found != FastMap::kAbsent) return &m_comps[found];
        if (isFull()) {
            if (!m_fullLogged) Brush2::BrushLog::e("Engine", "component table full (%u)", m_map->getMaxCapacity());
            m_fullLogged = true;
            return nullptr;
        }
        if (m_count >= m_comps.size()) m_comps.resize(m_count + 64u);
        T& comp = m_comps[m_count];
        comp.setEntity(entity);
        comp.reset();
        comp.setEntity(entity);
        m_map->insert(entity, m_count);
        ++m_count;
        ++m_added;
        return &comp;
    }

    T* comp(uint32_t entity)
    {
        const uint32_t found = m_map->find(entity);
        return found == FastMap::kAbsent ? nullptr : &m_comps[found];
    }

    void deleteComp(uint32_t entity)
    {
        const uint32_t p = m_map->find(entity);
        if (p == FastMap::kAbsent) return;
        const int64_t last = static_cast<int64_t>(m_count) - 1;
        m_comps[p].destroy();
        if (p == last || last <= 0) {
            m_comps[p] = T();
        } else {
            m_comps[p] = m_comps[last];
            const uint32_t moved = m_comps[p].getEntity();
            m_map->removeByKey(moved);
            m_map->insert(moved, p);
            m_comps[last] = T();
        }
        --m_count;
        m_map->removeByKey(entity);
        m_fullLogged = false;
        ++m_deleted;
    }

    uint32_t count() const { return m_count; }
    // The entity's position, FastMap::kAbsent when it has none.
    uint32_t positionOf(uint32_t entity) const { return m_map->find(entity); }
    T* at(uint32_t i) { return i < m_comps.size() ? &m_comps[i] : nullptr; }
    size_t storageSize() const { return m_comps.size(); }
    template <typename Fn>
    void foreach(Fn&& fn)
    {
        for (uint32_t i = 0; i < m_count; ++i) fn(i, &m_comps[i]);
    }
    bool isFull() const { return m_count >= m_map->getMaxCapacity(); }
    // Components added and deleted so far: a frame that kept what it found in the table knows
    // from these whether entities came or went (a deletion also moves the last component).
    uint64_t added() const { return m_added; }
    uint64_t deleted() const { return m_deleted; }

private:
    FastMap* m_map;
    std::vector<T> m_comps;
    uint32_t m_count = 0;
    uint16_t m_capacity;
    bool m_fullLogged = false;
    uint64_t m_added = 0, m_deleted = 0;
};

}  // namespace gfx
