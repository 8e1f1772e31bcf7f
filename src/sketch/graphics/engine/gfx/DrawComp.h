#pragma once

#include <atomic>
#include <cstdint>

#include "graphics/engine/gfx/Entity.h"
#include "graphics/world/Geometry.h"
#include "graphics/world/World.h"

namespace gfx {

// Kit blend modes of a draw; see getBlendMode for what each value does.
enum Blend : int {
    BLEND_NONE = 0,
    BLEND_ADD = 1,
    BLEND_ALPHA = 2,
    BLEND_MIN = 3,
    BLEND_MAX = 4,
    BLEND_MULTIPLY = 5,
    BLEND_PREMULTIPLIED = 6,
    BLEND_SCREEN = 7,
    BLEND_SUBTRACT = 8,
    BLEND_REPLACE = 9,
    BLEND_UNDER = 10,
    BLEND_REPLACE_MAX = 11,
    BLEND_ALPHA_KEEP_DST_ALPHA = 12,
};

struct Gravity {
    float x = 0.5f, y = 0.5f;
};

// Base of every drawable component; its fields are the batching keys.
class DrawComp : public Comp {
public:
    DrawComp() { DrawComp::reset(); }
    void reset() override;

    bool getVisible() const { return m_visible; }
    void setVisible(bool v)
    {
        m_visible = v;
        touch();
    }
    Blend getBlend() const { return m_blend; }
    void setBlend(Blend b)
    {
        m_blend = b;
        touch();
    }
    uint16_t getZOrder() const { return m_zOrder; }
    void setZOrder(uint16_t z)
    {
        if (z != m_zOrder || m_order == 0) m_order = s_orders.fetch_add(1) + 1;
        m_zOrder = z;
        touch();
    }
    // Where it sorts in a frame: z order, then batch id. At the top z order, where the page's
    // counters stop, the order the z orders were given comes before the batch id, so that later
    // drawings stay on top of earlier ones.
    uint64_t sortKey() const
    {
        const uint64_t order = m_zOrder == 0xFFFF ? m_order : 0;
        return static_cast<uint64_t>(m_zOrder) << 48 | order << 16 | m_batchId;
    }
    uint16_t getBatchId() const { return m_batchId; }
    void setBatchId(uint16_t id)
    {
        m_batchId = id;
        touch();
    }
    // A texture manager id, kNoTexture for none.
    static constexpr uint32_t kNoTexture = 0xFFFFFFFFu;
    uint32_t getTexId() const { return m_texId; }
    void setTexId(uint32_t id)
    {
        m_texId = id;
        touch();
    }
    int getType() const { return m_type; }
    void setType(int t)
    {
        m_type = t;
        touch();
    }
    const geom::Rect& getBound() const { return m_bound; }
    void setBound(const geom::Rect& r)
    {
        m_bound = r;
        touch();
    }
    const geom::SizeI& getSize() const { return m_size; }
    void setSize(const geom::SizeI& s)
    {
        m_size = s;
        touch();
    }
    const Gravity& getGravity() const { return m_gravity; }
    void setGravity(const Gravity& g)
    {
        m_gravity = g;
        touch();
    }
    LayerType getLayer() const { return m_layer; }
    void setLayer(LayerType l)
    {
        m_layer = l;
        touch();
    }
    Stable getStable() const { return m_stable; }
    void setStable(Stable s)
    {
        m_stable = s;
        touch();
    }
    // How often it was built as finished: each change that is finished again counts one.
    uint32_t getSettles() const { return m_settles; }
    void countSettle()
    {
        ++m_settles;
        touch();
    }
    // Stamped anew by every change of what it draws (its fields, and a shape's vertices): a
    // frame compares stamps instead of looking at every field again.
    uint64_t getRevision() const { return m_revision; }

protected:
    void touch() { m_revision = nextRevision(); }

private:
    bool m_visible = false;
    Blend m_blend = BLEND_PREMULTIPLIED;
    uint16_t m_zOrder = 0xFFFF;
    uint16_t m_batchId = 0;
    uint32_t m_texId = kNoTexture;
    int m_type = 0;
    geom::Rect m_bound;
    geom::SizeI m_size;
    Gravity m_gravity;
    LayerType m_layer = LAYER_FRONT;
    Stable m_stable = STABLE_NONE;
    uint32_t m_settles = 0;
    uint32_t m_order = 0;
    uint64_t m_revision = 0;
    static inline std::atomic<uint32_t> s_orders{0};
};

// Sort id of a drawable: z order first, batch id second.
struct PackSortId {
    static uint32_t pack(uint16_t hi, uint16_t lo) { return static_cast<uint32_t>(hi) << 16 | lo; }
    static void unpack(uint32_t id, uint16_t& hi, uint16_t& lo)
    {
        hi = static_cast<uint16_t>(id >> 16);
        lo = static_cast<uint16_t>(id & 0xFFFF);
    }
};

}  // namespace gfx
