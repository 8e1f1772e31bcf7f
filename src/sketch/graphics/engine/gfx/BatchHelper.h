#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "graphics/engine/gfx/DrawComp.h"
#include "graphics/engine/gfx/Mesh.h"
#include "graphics/engine/gfx/RenderSystem.h"
#include "graphics/engine/gfx/ShareContext.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/util/Profile.h"

namespace asset {
class TextureManager;
}

namespace gfx {

// CRC-32 as zlib and PNG compute it; calls chain through hash. Null data gives 0.
uint32_t crc32(uint32_t hash, const void* data, size_t length);

// Largest vertex count of a group of several components.
constexpr uint32_t kBatchVertexLimit = 0x7FFF;

// The key two consecutive components must share to be batched together.
struct BatchCondition {
    BatchCondition() = default;
    BatchCondition(uint32_t batchId, LayerType layer, Blend blend, uint32_t texId, int type, Stable stable,
                   Transform* transform, VideoEffectComp* videoEffect)
        : batchId(batchId),
          layer(layer),
          blend(blend),
          texId(texId),
          type(type),
          transform(transform),
          videoEffect(videoEffect),
          stable(stable)
    {
    }
    bool operator==(const BatchCondition& o) const;
    bool operator!=(const BatchCondition& o) const { return !(*this == o); }

    uint32_t batchId = 0xFFFFFFFFu;
    LayerType layer = LAYER_MAIN;
    Blend blend = BLEND_NONE;
    uint32_t texId = DrawComp::kNoTexture;
    int type = 0;
    Transform* transform = nullptr;
    VideoEffectComp* videoEffect = nullptr;
    Stable stable = STABLE_NONE;
};

// A rectangle of the target in pixels, as the camera and a group's transform place its vertices:
// a group drawn again under its scissor is built from only the quads reaching into it.
struct QuadCull {
    geom::Rect area;
    glm::mat4 camera{1.0f};
};

// Vertices [first, first + count) of the group's component `comp`, as the group takes them.
struct VertexRun {
    uint32_t comp = 0, first = 0, count = 0;
};

// A feature's view of its components for the batching.
class Drawer {
public:
    virtual ~Drawer() = default;
    virtual void init(DrawComp* comp, Transform* transform)
    {
        m_comp = comp;
        m_transform = transform;
    }
    // Drawn alone from its own vertex memory.
    virtual bool isBigMesh() { return false; }
    virtual uint32_t vertexCount() = 0;
    virtual uint32_t fill(TempBuffer* buffer, uint32_t offset) = 0;
    // The runs of the component's quads whose bound meets the cull's rectangle, appended to
    // `runs` as component `comp`; false to keep it whole (its quads or their place not known).
    virtual bool quadsReaching(const QuadCull& cull, uint32_t comp, std::vector<VertexRun>& runs)
    {
        (void)cull, (void)comp, (void)runs;
        return false;
    }
    // Whether every vertex of the component is untextured (drawn by the mesh's solid program).
    virtual bool untextured() { return false; }
    // Fills the component's vertices [first, first + count) at offset; returns how many.
    virtual uint32_t fillRun(TempBuffer* buffer, uint32_t offset, uint32_t first, uint32_t count)
    {
        (void)buffer, (void)offset, (void)first, (void)count;
        return 0;
    }

protected:
    DrawComp* m_comp = nullptr;
    Transform* m_transform = nullptr;
};

// One batch: its components, their vertex buffer and the mesh drawing it.
class BatchGroup {
public:
    BatchGroup(ShareContext* share, asset::TextureManager* textures, const BatchCondition& condition,
               Drawer* drawer, const rkit::VertexLayout& layout, bool exactBuffer = false);
    void addDrawComp(DrawComp* comp);
    void setIsBigMesh(bool big) { m_isBigMesh = big; }
    bool isBigMesh() const { return m_isBigMesh; }
    // False when no buffer could be had: the group then draws nothing. With `cull`, only the
    // quads reaching into its rectangle are built (`runs` is scratch), and the group is partial.
    bool buildMesh(const QuadCull* cull = nullptr, std::vector<VertexRun>* runs = nullptr);
    // Hands the buffer back to the share context and empties the group.
    void reset();
    bool sameEntities(const BatchGroup& other) const;

    uint32_t hash = 0;
    BatchCondition condition;
    std::vector<DrawComp*> m_compList;
    std::vector<uint32_t> m_entities;
    uint32_t vertexCount = 0;
    Mesh mesh;
    TempBuffer* buffer = nullptr;
    // Built from a part of its quads: it shows its components only inside a rectangle, so it is
    // never matched from the cache nor kept in it.
    bool partial = false;

private:
    bool buildReaching(const QuadCull& cull, std::vector<VertexRun>& runs);
    void finishMesh(const geom::Rect& bound, bool untextured);
    ShareContext* m_share;
    asset::TextureManager* m_textures;
    Drawer* m_drawer;
    rkit::VertexLayout m_layout;
    bool m_isBigMesh = false;
    bool m_exactBuffer = false;
};

// The batching state of one feature: the groups being built, the previous frame's groups as a
// cache, and the groups drawn this frame.
class BatchContext2 {
public:
    BatchContext2(Drawer* drawer, const rkit::VertexLayout& layout, ShareContext* share,
                  asset::TextureManager* textures);
    ~BatchContext2();
    BatchContext2(const BatchContext2&) = delete;
    BatchContext2& operator=(const BatchContext2&) = delete;

    void beginBatch(const BatchCondition& condition);
    void endBatch();
    void addBatchComp(DrawComp* comp);
    void flushBatch();
    // While set, the groups begun are built from only their quads reaching into its rectangle
    // (see `BatchGroup::partial`); null ends it.
    void cullQuads(const QuadCull* cull);
    int draw(const std::function<void(BatchGroup&)>& fn);
    void swap();
    // Every group goes, drawn, cached and held: what they showed is kept elsewhere.
    void dropAll();
    // A redraw in parts over several frames: the groups drawn this frame are held apart from the
    // cache; `releaseHeld` hands them back to the cache, when the redraw starts again or another
    // draw comes, which then finds them.
    void holdDrawn();
    void releaseHeld();
    // Entities of the groups settled (built as finished) since the last call, then forgotten;
    // kept only once asked for.
    void collectSettled() { m_collectSettled = true; }
    // Groups held across frames (a redraw's slices) get buffers of their own size: rounded up to
    // a power of two, a page's held batches took three fifths more than their vertices.
    void exactBuffers() { m_exactBuffers = true; }
    std::vector<uint32_t> takeSettled();
    // Cached groups holding any of these entities go: their buffers show an older picture.
    void dropCached(const std::vector<uint32_t>& entities);
    bool getAndDelCached(BatchGroup& group);
    bool isOpen() const { return m_curBatch != nullptr; }
    const std::vector<BatchGroup>& buildList() const { return *m_build; }
    size_t cachedCount() const { return m_cache->size(); }
    size_t heldCount() const { return m_held.size(); }

private:
    // Partial groups leave the list, their buffers handed back.
    static void dropPartial(std::vector<BatchGroup>& groups);
    Drawer* m_drawer;
    rkit::VertexLayout m_layout;
    std::vector<BatchGroup> m_lists[3];
    std::vector<BatchGroup>* m_build;
    std::vector<BatchGroup>* m_cache;
    std::vector<BatchGroup>* m_drawn;
    std::vector<BatchGroup> m_held;
    BatchGroup* m_curBatch = nullptr;
    bool m_culling = false;
    QuadCull m_cull;
    std::vector<VertexRun> m_runs;
    std::vector<uint32_t> m_settled;
    bool m_collectSettled = false;
    bool m_exactBuffers = false;
    ShareContext* m_share;
    asset::TextureManager* m_textures;
};

// Groups the sort objects [begin, end) of one feature into batches and flushes them.
template <typename TableT, typename CompT>
void batch_helper2(TableT* table, TransformTable* transforms, VideoEffectTable* effects, BatchContext2* context,
                   const std::vector<SortObject>& objects, int begin, int end)
{
    BatchCondition current;
    for (int i = begin; i < end; ++i) {
        const SortObject& so = objects[static_cast<size_t>(i)];
        const auto batchId = static_cast<uint16_t>(so.key & 0xFFFF);
        CompT* comp = table->at(so.position());
        if (!comp) continue;
        Transform* transform = transforms ? transforms->comp(comp->getEntity()) : nullptr;
        VideoEffectComp* effect = effects ? effects->comp(comp->getEntity()) : nullptr;
        const BatchCondition condition(batchId, comp->getLayer(), comp->getBlend(), comp->getTexId(),
                                       comp->getType(), comp->getStable(), transform, effect);
        if (condition != current || !context->isOpen()) {
            current = condition;
            if (context->isOpen()) context->endBatch();
            context->beginBatch(condition);
        }
        context->addBatchComp(comp);
    }
    if (context->isOpen()) context->endBatch();
    context->flushBatch();
}

}  // namespace gfx
