/*
 * Gathers drawable components into groups that share one vertex buffer, and reuses the buffers of
 * groups that did not change. For each group, beginBatch, addBatchComp and endBatch fill the build
 * list; flushBatch then takes a buffer from the cache or builds one, draw hands the groups out and
 * moves them to the drawn list, and swap turns that list into the next cache. One drawer serves
 * all groups and holds the state of a single component, so it is set up again before each use.
 * Copies of a group carry the same buffer pointer, and only one of them may release it.
 */
#include "graphics/engine/gfx/BatchHelper.h"

#include <algorithm>
#include <array>

#include "graphics/engine/asset/TextureManager.h"
#include "graphics/engine/gfx/World.h"
#include "icore/BrushLog.h"

namespace gfx {

namespace {

// Eight tables: the byte-wise CRC table and its shifts, for eight bytes per step.
struct CrcTables {
    uint32_t t[8][256];
    CrcTables()
    {
        // The plain byte table, one entry per byte value; the second loop builds on it and needs
        // it complete.
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        // t[k][n] is the effect of byte n followed by k zero bytes, which lets eight bytes be
        // looked up separately and combined by XOR.
        for (uint32_t n = 0; n < 256; ++n)
            for (int k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    }
};
const CrcTables& crcTables()
{
    static const CrcTables tables;
    return tables;
}

// Transforms are compared by value, so two separate but equal objects match; null matches only
// null.
bool sameTransform(const Transform* a, const Transform* b)
{
    if (!a || !b) return a == b;
    return *a == *b;
}

bool sameEffect(const VideoEffectComp* a, const VideoEffectComp* b)
{
    if (!a || !b) return a == b;
    return *a == *b;
}

// These are the condition fields that finishMesh copies into the mesh, so a cached mesh can stand
// in for a new one only when they agree.
bool sameMesh(const BatchCondition& a, const BatchCondition& b)
{
    return a.blend == b.blend && a.type == b.type && a.layer == b.layer && a.texId == b.texId;
}

}  // namespace

// Inverting at both ends lets calls be chained: passing the previous result as hash continues the
// same checksum, which is how a group's hash grows with each component. Null data gives 0 and
// discards the hash passed in.
uint32_t crc32(uint32_t hash, const void* data, size_t length)
{
    if (!data) return 0;
    const CrcTables& c = crcTables();
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t crc = ~hash;
    while (length >= 8) {
        // Put together by shifts, so the result does not depend on the machine's byte order or on
        // alignment. The first byte has seven more behind it in this step and therefore uses t[7],
        // the last uses t[0]. Of 20 bytes, 16 go through here and 4 through the loop below.
        const uint32_t lo = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        crc = c.t[7][lo & 0xFF] ^ c.t[6][(lo >> 8) & 0xFF] ^ c.t[5][(lo >> 16) & 0xFF] ^ c.t[4][lo >> 24] ^
              c.t[3][p[4]] ^ c.t[2][p[5]] ^ c.t[1][p[6]] ^ c.t[0][p[7]];
        p += 8;
        length -= 8;
    }
    while (length--) crc = c.t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool BatchCondition::operator==(const BatchCondition& o) const
{
    return batchId == o.batchId && layer == o.layer && blend == o.blend && texId == o.texId &&
           stable == o.stable && type == o.type && sameTransform(transform, o.transform) &&
           sameEffect(videoEffect, o.videoEffect);
}

BatchGroup::BatchGroup(ShareContext* share, asset::TextureManager* textures, const BatchCondition& condition,
                       Drawer* drawer, const rkit::VertexLayout& layout, bool exactBuffer)
    : condition(condition),
      m_share(share),
      m_textures(textures),
      m_drawer(drawer),
      m_layout(layout),
      m_exactBuffer(exactBuffer)
{
    m_compList.reserve(16);
    m_entities.reserve(16);
    mesh.reset();
}

void BatchGroup::addDrawComp(DrawComp* comp)
{
    m_drawer->init(comp, condition.transform);
    const uint32_t n = m_drawer->vertexCount();
    // A component without vertices leaves no trace in the hash or the entity list, so it cannot
    // keep a group from matching its cached copy.
    if (n == 0) return;
    m_compList.push_back(comp);
    const uint32_t id = comp->getEntity();
    // Lowest byte first: id 258 gives 2, 1, 0, 0. The hash depends on order, so entities 1, 2 and
    // 2, 1 give different groups, as their vertices would lie in a different order.
    const uint8_t bytes[4] = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
    hash = crc32(hash, bytes, 4);
    m_entities.push_back(id);
    vertexCount += n;
}

bool BatchGroup::sameEntities(const BatchGroup& other) const
{
    return hash == other.hash && m_entities == other.m_entities;
}

// Takes one of three ways: only the quads that reach into the cull area, one big component with a
// buffer of its own, or all components one behind the other in one buffer. False means no usable
// buffer was obtained.
bool BatchGroup::buildMesh(const QuadCull* cull, std::vector<VertexRun>* runs)
{
    if (cull && runs && !m_isBigMesh) return buildReaching(*cull, *runs);
    geom::Rect bound;
    bool untextured = true;
    if (m_isBigMesh) {
        assert(m_compList.size() == 1 && "m_compList.size() == 1");
        if (m_compList.size() != 1) return false;
        m_drawer->init(m_compList[0], condition.transform);
        buffer = m_share->alloc(m_layout, vertexCount, false, m_exactBuffer);
        if (!buffer) return false;
        m_drawer->fill(buffer, 0);
        untextured = m_drawer->untextured();
        bound = m_compList[0]->getBound();
    } else {
        buffer = m_share->alloc(m_layout, vertexCount, true, m_exactBuffer);
        if (!buffer || !buffer->data()) return false;
        uint32_t offset = 0;
        for (DrawComp* comp : m_compList) {
            m_drawer->init(comp, condition.transform);
            // fill() returns how many vertices it wrote, and the next component starts right
            // behind them.
            offset += m_drawer->fill(buffer, offset);
            untextured = untextured && m_drawer->untextured();
            const geom::Rect& b = comp->getBound();
            unionOf(bound, b.left, b.top, b.right, b.bottom);
        }
        buffer->update(0, offset);
        // Uploaded: a page's copies held until the frame was rendered stayed with the allocator
        // afterwards, as much again as its vertices.
        buffer->releaseStaging();
    }
    finishMesh(bound, untextured);
    return true;
}

// Works in two passes: the first collects the vertex runs to keep and counts them, the second
// allocates just that many and fills them in. The group is marked partial because its buffer lacks
// quads, so it must not be reused for another view.
bool BatchGroup::buildReaching(const QuadCull& cull, std::vector<VertexRun>& runs)
{
    partial = true;
    runs.clear();
    geom::Rect bound;
    // at is the component's place in the full group, not among the kept vertices. With components
    // of 6, 6 and 8 vertices, the first is kept whole for its size, the second because it starts
    // at 6, and the third starts at 12 and can be culled again.
    uint32_t at = 0, kept = 0;
    for (uint32_t k = 0; k < m_compList.size(); ++k) {
        m_drawer->init(m_compList[k], condition.transform);
        const uint32_t n = m_drawer->vertexCount();
        const size_t from = runs.size();
        // The shared index buffer reads quads four vertices at a time from the group's start: a
        // component off that step, or not of whole quads, is kept whole, as is the one after it
        // (which shares a quad with it), so every quad drawn is one drawing them all draws.
        if (at % 4 != 0 || n % 4 != 0 || !m_drawer->quadsReaching(cull, k, runs)) {
            // Drops whatever quadsReaching may have added before it returned false, so no vertices
            // are listed twice.
            runs.resize(from);
            runs.push_back({k, 0, n});
        }
        for (size_t r = from; r < runs.size(); ++r) kept += runs[r].count;
        at += n;
        // The scissor is that of the whole group, as drawing every quad sets it.
        const geom::Rect& b = m_compList[k]->getBound();
        unionOf(bound, b.left, b.top, b.right, b.bottom);
    }
    vertexCount = kept;
    if (kept == 0) {
        mesh.reset();  // nothing reaches in: no buffer, nothing drawn
        return true;
    }
    buffer = m_share->alloc(m_layout, kept, true, m_exactBuffer);
    if (!buffer || !buffer->data()) return false;
    // UINT32_MAX matches no component index, so the first run sets up the drawer. Runs were
    // collected component by component, so one setup serves all runs of a component.
    uint32_t offset = 0, comp = UINT32_MAX;
    bool untextured = true;
    for (const VertexRun& r : runs) {
        if (r.comp != comp) {
            m_drawer->init(m_compList[comp = r.comp], condition.transform);
            untextured = untextured && m_drawer->untextured();
        }
        offset += m_drawer->fillRun(buffer, offset, r.first, r.count);
    }
    buffer->update(0, offset);
    buffer->releaseStaging();
    vertexCount = offset;
    finishMesh(bound, untextured);
    return true;
}

// Needs buffer and vertexCount in their final state. A group served from the cache does not come
// through here, so uploadedVertices counts only vertices built anew.
void BatchGroup::finishMesh(const geom::Rect& bound, bool untextured)
{
    g_State.uploadedVertices += static_cast<int>(vertexCount);
    mesh.reset();
    mesh.vertexBuffer = buffer->handle().idx;
    mesh.indexBuffer = m_share->sharedIndexBuffer().handle.idx;
    mesh.firstVertex = 0;
    mesh.vertexCount = vertexCount;
    mesh.firstIndex = 0;
    // Six indices, two triangles, for every four vertices: 8 vertices give 12 indices. Multiplying
    // first avoids losing the fraction of 6 / 4.
    mesh.indexCount = vertexCount * 6 / 4;
    mesh.blend = condition.blend;
    mesh.type = condition.type;
    mesh.layer = condition.layer;
    mesh.depth = 0;
    mesh.texture = m_textures ? m_textures->getRealTexId(static_cast<int>(condition.texId)) : 0xFFFF;
    mesh.bound = bound;
    mesh.untextured = untextured;
}

// Gives the buffer back to the share context and empties the group; the condition stays. Calling
// it on two copies that both still hold the buffer would release it twice.
void BatchGroup::reset()
{
    if (buffer) m_share->release(buffer);
    buffer = nullptr;
    m_compList.clear();
    m_entities.clear();
    mesh.reset();
    hash = 0;
    vertexCount = 0;
    m_isBigMesh = false;
    partial = false;
}

// The build list keeps its place, while the cache and drawn pointers trade places in swap(). The
// context deletes the drawer but not the share context or the texture manager.
BatchContext2::BatchContext2(Drawer* drawer, const rkit::VertexLayout& layout, ShareContext* share,
                             asset::TextureManager* textures)
    : m_drawer(drawer),
      m_layout(layout),
      m_build(&m_lists[1]),
      m_cache(&m_lists[0]),
      m_drawn(&m_lists[2]),
      m_share(share),
      m_textures(textures)
{
}

BatchContext2::~BatchContext2()
{
    // Groups share buffers by copy: each buffer is held by exactly one list entry at a time.
    for (auto& list : m_lists)
        for (BatchGroup& g : list) g.reset();
    for (BatchGroup& g : m_held) g.reset();
    delete m_drawer;
}

void BatchContext2::beginBatch(const BatchCondition& condition)
{
    m_build->emplace_back(m_share, m_textures, condition, m_drawer, m_layout, m_exactBuffers);
    // Taken anew after each emplace_back, since growing the vector moves the groups and would
    // leave an older pointer dangling.
    m_curBatch = &m_build->back();
    m_curBatch->partial = m_culling;
}

void BatchContext2::endBatch()
{
    // Removes a group that got no vertices, so flushBatch never has to build an empty one.
    if (m_curBatch && m_curBatch->vertexCount == 0) m_build->pop_back();
    m_curBatch = nullptr;
}

// A big component gets a fresh group, and so does one that would bring the current group to the
// vertex limit or past it. A single component over the limit is still added, to the new group.
void BatchContext2::addBatchComp(DrawComp* comp)
{
    assert(m_curBatch != nullptr && "m_curBatch != nullptr");
    if (!m_curBatch) return;
    m_drawer->init(comp, m_curBatch->condition.transform);
    if (m_drawer->isBigMesh()) {
        // A copy, because endBatch may remove the group and beginBatch may move it, which would
        // break a reference into it.
        const BatchCondition copy = m_curBatch->condition;
        endBatch();
        beginBatch(copy);
        m_curBatch->setIsBigMesh(true);
    } else if (m_drawer->vertexCount() + m_curBatch->vertexCount >= kBatchVertexLimit) {
        const BatchCondition copy = m_curBatch->condition;
        endBatch();
        beginBatch(copy);
        m_curBatch->setIsBigMesh(false);
    }
    m_curBatch->addDrawComp(comp);
}

void BatchContext2::flushBatch()
{
    for (BatchGroup& group : *m_build) {
        if (getAndDelCached(group)) {
            ++g_State.cachedBatchesReused;
        } else if (!group.buildMesh(group.partial ? &m_cull : nullptr, &m_runs)) {
            Brush2::BrushLog::e("Engine", "no vertex buffer for a batch of %u vertices", group.vertexCount);
            // The group stays in the list with an empty mesh and is counted like the others.
            group.mesh.reset();
        }
        ++g_State.batchesFlushed;
    }
}

// Sets the area for groups begun from now on; null ends culling. The area is copied, and
// flushBatch reads that one copy for all partial groups, so it must not change between beginBatch
// and the flush.
void BatchContext2::cullQuads(const QuadCull* cull)
{
    m_culling = cull != nullptr;
    if (cull) m_cull = *cull;
}

// Groups without a buffer are not passed to fn but still move on and count in the result.
int BatchContext2::draw(const std::function<void(BatchGroup&)>& fn)
{
    const int n = static_cast<int>(m_build->size());
    for (BatchGroup& group : *m_build) {
        if (group.buffer && fn) fn(group);
        m_drawn->push_back(group);
    }
    // Cleared without reset(): the copies in the drawn list now hold the buffers.
    m_build->clear();
    m_curBatch = nullptr;
    return n;
}

void BatchContext2::dropPartial(std::vector<BatchGroup>& groups)
{
    for (auto it = groups.begin(); it != groups.end();) {
        if (it->partial) {
            it->reset();
            it = groups.erase(it);
        } else {
            ++it;
        }
    }
}

// Ends a round: cached groups that nobody claimed give their buffers back, and the groups just
// drawn become the cache. The old cache must be emptied first, as it serves as the next drawn
// list.
void BatchContext2::swap()
{
    dropPartial(*m_drawn);
    for (BatchGroup& group : *m_cache) group.reset();
    m_cache->clear();
    std::swap(m_cache, m_drawn);
}

void BatchContext2::dropAll()
{
    for (std::vector<BatchGroup>* list : {m_drawn, m_cache, &m_held}) {
        for (BatchGroup& group : *list) group.reset();
        list->clear();
    }
}

// Sets the drawn groups aside where swap() cannot release them, until releaseHeld() puts them into
// the cache.
void BatchContext2::holdDrawn()
{
    dropPartial(*m_drawn);
    for (BatchGroup& group : *m_drawn) m_held.push_back(group);
    m_drawn->clear();
}

// Has to run after a swap() and before the next flush, since swap() empties the cache.
void BatchContext2::releaseHeld()
{
    for (BatchGroup& group : m_held) m_cache->push_back(group);
    m_held.clear();
}

std::vector<uint32_t> BatchContext2::takeSettled()
{
    std::vector<uint32_t> out;
    out.swap(m_settled);
    return out;
}

// Releases cached and held groups that contain any of the given entities, so their next flush
// builds them anew. The ids are sorted once to allow a binary search per group member.
void BatchContext2::dropCached(const std::vector<uint32_t>& entities)
{
    if (entities.empty() || (m_cache->empty() && m_held.empty())) return;
    std::vector<uint32_t> sorted(entities);
    std::sort(sorted.begin(), sorted.end());
    auto holds = [&](const BatchGroup& g) {
        for (uint32_t e : g.m_entities)
            if (std::binary_search(sorted.begin(), sorted.end(), e)) return true;
        return false;
    };
    for (std::vector<BatchGroup>* list : {m_cache, &m_held})
        for (auto it = list->begin(); it != list->end();) {
            if (holds(*it)) {
                it->reset();
                it = list->erase(it);
            } else {
                ++it;
            }
        }
}

// Looks for a cached group with the same entities in the same order and moves its buffer over.
// Groups marked STABLE_NONE or STABLE_DONE are built every time they come by; false asks the
// caller to build.
bool BatchContext2::getAndDelCached(BatchGroup& group)
{
    switch (group.condition.stable) {
    case STABLE_NONE: return false;
    case STABLE_DONE:
        for (DrawComp* comp : group.m_compList)
            if (comp->getStable() == STABLE_DONE) {
                // From the next round on the component counts as cached, so a group made with that
                // state goes on to the search below.
                comp->setStable(STABLE_CACHED);
                comp->countSettle();
            }
        if (m_collectSettled) m_settled.insert(m_settled.end(), group.m_entities.begin(), group.m_entities.end());
        return false;
    default: break;
    }
    if (group.partial) return false;
    for (auto it = m_cache->begin(); it != m_cache->end(); ++it) {
        // The hash alone may collide: the entity list decides. The mesh takes its blend, type,
        // layer and texture from the group: strokes given another blend are built again.
        if (!it->buffer || !group.sameEntities(*it) || !sameMesh(group.condition, it->condition)) continue;
        group.mesh = it->mesh;
        group.buffer = it->buffer;
        // Cleared before reset(), which would otherwise release the buffer the new group has just
        // taken over.
        it->buffer = nullptr;
        it->reset();
        m_cache->erase(it);
        return true;
    }
    return false;
}

}  // namespace gfx
