#include "graphics/engine/gfx/Shape2d.h"

#include <algorithm>
#include <cmath>
#include <cassert>
#include <cstddef>
#include <new>

#include "graphics/engine/gfx/MainCamera.h"
#include "graphics/engine/gfx/RenderSystem.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "icore/BrushLog.h"

namespace gfx {

bool Shape2dComp::s_failNextGrowth = false;

uint32_t align_16(uint32_t n)
{
    if (n == 0) return 0;
    uint32_t p = 1;
    while (p < n && p < 0x80000000u) p <<= 1;
    return p;
}

void Shape2dComp::reset()
{
    DrawComp::reset();
    if (!m_vertex) m_vertex = new TinyVector<PosTexColorVertex>();
    m_vertexCount = 0;
    m_tex2d = nullptr;
    freeNoUsedVector();
    freePacked();
}

void Shape2dComp::destroy()
{
    delete m_vertex;
    m_vertex = nullptr;
    m_vertexCount = 0;
    freeNoUsedVector();
    freePacked();
}

void Shape2dComp::addVertex(const PosTexColorVertex& vertex)
{
    if (isMaxCount() || !unpack()) return;
    changed();
    if (!m_vertex) m_vertex = new TinyVector<PosTexColorVertex>();
    const auto count = static_cast<uint32_t>(m_vertexCount);
    // Doubling from 64: a stroke's array stays within twice its vertices (a page of short
    // strokes once reserved 1024 vertices, 20 kB, for each).
    if (count >= m_vertex->getCap()) {
        const uint32_t cap = std::max(64u, align_16(count + 1));
        if (!grow(cap)) {
            Brush2::BrushLog::e("Engine", "shape2d: no memory for %u vertices, vertex dropped", cap);
            return;
        }
    }
    m_vertex->getData()[count] = vertex;
    ++m_vertexCount;
}

void Shape2dComp::reserve(uint32_t n)
{
    n = std::min(n, static_cast<uint32_t>(kMaxVertices));
    if (m_packed || (m_vertex && n <= m_vertex->getCap())) return;
    if (!m_vertex) m_vertex = new (std::nothrow) TinyVector<PosTexColorVertex>();
    // Without the memory the vertices still grow the array one doubling at a time.
    if (m_vertex) grow(std::max(64u, align_16(n)));
}

bool Shape2dComp::grow(uint32_t cap)
{
    auto* grown = new (std::nothrow) TinyVector<PosTexColorVertex>();
    const bool failed = s_failNextGrowth;
    s_failNextGrowth = false;
    if (!grown || failed || !grown->resize(cap)) {
        // The component stays as it was; a batch built earlier may still read the old array.
        delete grown;
        return false;
    }
    const auto count = static_cast<uint32_t>(m_vertexCount);
    if (count) std::memcpy(grown->getData(), m_vertex->getData(), count * sizeof(PosTexColorVertex));
    freeNoUsedVector();
    m_retired = m_vertex;
    s_retired.fetch_add(1, std::memory_order_relaxed);
    m_vertex = grown;
    return true;
}

void Shape2dComp::removeVertex(int n)
{
    if (n <= 0 || !unpack()) return;
    changed();
    m_vertexCount = std::max(0, m_vertexCount - n);
}

void Shape2dComp::clear()
{
    changed();
    freeNoUsedVector();
    freePacked();
    m_vertexCount = 0;
}

void Shape2dComp::changed()
{
    touch();
    // A cached batch still holds the old vertices: a settled stroke that changes is built again
    // (and cached again) at the next frame, or the old picture stays on screen.
    if (getStable() == STABLE_CACHED) DrawComp::setStable(STABLE_DONE);
}

void Shape2dComp::setStable(Stable s)
{
    DrawComp::setStable(s);
    if (s == STABLE_DONE) giveBackRoom();
}

void Shape2dComp::giveBackRoom()
{
    freeNoUsedVector();
    if (m_packed || !m_vertex) return;
    m_vertex->shrinkTo(static_cast<uint32_t>(std::max(0, m_vertexCount)));
    // Finished and built into batches at least once from here on: a big mesh is drawn from its
    // own array, which must stay.
    if (getStable() == STABLE_NONE || m_vertexCount <= 0 || isBigMesh()) return;
    m_packed = PackedVertices::pack(m_vertex->getData(), static_cast<uint32_t>(m_vertexCount));
    if (m_packed) m_vertex->release();
}

bool Shape2dComp::unpack()
{
    if (!m_packed) return true;
    const uint32_t n = m_packed->count();
    if (!m_vertex) m_vertex = new (std::nothrow) TinyVector<PosTexColorVertex>();
    if (!m_vertex || !m_vertex->resize(n)) {
        Brush2::BrushLog::e("Engine", "shape2d: no memory to unpack %u vertices, change dropped", n);
        return false;
    }
    m_packed->unpack(m_vertex->getData(), 0, n);
    freePacked();
    return true;
}

void Shape2dComp::freePacked()
{
    PackedVertices::free(m_packed);
    m_packed = nullptr;
}

TinyVector<PosTexColorVertex>* Shape2dComp::getVertex()
{
    unpack();
    return m_vertex;
}

Shape2dComp::Positions Shape2dComp::positions() const
{
    if (m_packed) return {m_packed->positions(), 2};
    if (!m_vertex || !m_vertex->getData()) return {};
    static_assert(sizeof(PosTexColorVertex) == 5 * sizeof(float) && offsetof(PosTexColorVertex, y) == sizeof(float),
                  "x and y lead a vertex of five words");
    return {reinterpret_cast<const float*>(m_vertex->getData()), 5};
}

bool Shape2dComp::untextured() const
{
    if (m_packed) return m_packed->untextured();
    if (!m_vertex || !m_vertex->getData()) return true;
    const PosTexColorVertex* v = m_vertex->getData();
    for (int i = 0; i < m_vertexCount; ++i)
        if (!v[i].untextured()) return false;
    return true;
}

void Shape2dComp::freeNoUsedVector()
{
    if (!m_retired) return;
    delete m_retired;
    m_retired = nullptr;
    s_retired.fetch_sub(1, std::memory_order_relaxed);
}

uint32_t Shape2dComp::fill(TempBuffer* buffer, uint32_t offset)
{
    if (!buffer || (!m_vertex && !m_packed) || m_vertexCount <= 0) return 0;
    const auto count = static_cast<uint32_t>(m_vertexCount);
    if (isBigMesh()) {
        if (getStable() != STABLE_NONE) giveBackRoom();
        if (!m_vertex) return 0;  // never packed: drawn from its own array
        buffer->update(m_vertex->getData(), 0, count);
        return count;
    }
    return fillRun(buffer, offset, 0, count);
}

uint32_t Shape2dComp::fillRun(TempBuffer* buffer, uint32_t offset, uint32_t first, uint32_t count)
{
    if (!buffer || (!m_vertex && !m_packed) || m_vertexCount <= 0) return 0;
    const auto all = static_cast<uint32_t>(m_vertexCount);
    if (first >= all) return 0;
    count = std::min(count, all - first);
    if (getStable() != STABLE_NONE) {
        // Built as finished: no brush adds to it any more, so the array it grew out of and the
        // room for growth go (two fifths of a page's memory). A later edit grows it again.
        giveBackRoom();
    }
    if (!buffer->data() || offset + count > buffer->capacity()) return 0;
    auto* out = reinterpret_cast<PosTexColorVertex*>(buffer->data() + static_cast<size_t>(offset) * sizeof(PosTexColorVertex));
    if (m_packed)
        m_packed->unpack(out, first, count);
    else
        std::memcpy(out, m_vertex->getData() + first, count * sizeof(PosTexColorVertex));
    return count;
}

void Shape2dComp::setTex2d(Tex2d* tex)
{
    assert(tex != nullptr && "tex != nullptr");
    if (!tex) return;
    m_tex2d = tex;
    setTexId(tex->id < 0 ? kNoTexture : static_cast<uint32_t>(tex->id));
}

Shape2dTable* newShape2dTable(uint16_t capacity)
{
    return new Shape2dTable(capacity);
}

bool Share2BatchDrawer::isBigMesh()
{
    return m_comp && static_cast<Shape2dComp*>(m_comp)->isBigMesh();
}

bool Share2BatchDrawer::untextured()
{
    return m_comp && static_cast<Shape2dComp*>(m_comp)->untextured();
}

uint32_t Share2BatchDrawer::vertexCount()
{
    return m_comp ? static_cast<uint32_t>(static_cast<Shape2dComp*>(m_comp)->getVertexCount()) : 0;
}

uint32_t Share2BatchDrawer::fill(TempBuffer* buffer, uint32_t offset)
{
    return m_comp ? static_cast<Shape2dComp*>(m_comp)->fill(buffer, offset) : 0;
}

bool Share2BatchDrawer::quadsReaching(const QuadCull& cull, uint32_t comp, std::vector<VertexRun>& runs)
{
    auto* c = static_cast<Shape2dComp*>(m_comp);
    if (!c || c->getVertexCount() <= 0 || c->isBigMesh() || !c->positions().xy) return false;
    const glm::mat4 model = m_transform ? m_transform->getTransform() * cull.camera : cull.camera;
    // Placed in the plane as the vertex stage places them only while the model is affine there.
    if (model[0][3] != 0 || model[1][3] != 0 || model[3][3] != 1) return false;
    const double ax = model[0][0], bx = model[1][0], cx = model[3][0];
    const double ay = model[0][1], by = model[1][1], cy = model[3][1];
    const double det = ax * by - bx * ay;
    if (!(std::fabs(det) > 0) || !std::isfinite(det)) return false;
    // The rectangle a pixel around (and more where the terms are large enough for the GPU's
    // float arithmetic to place a vertex a part of a pixel elsewhere), taken back into the
    // shape's own space: no vertex placed inside it lies outside its bound there.
    const geom::Rect& r = cull.area;
    const double far = std::max({std::abs(r.left), std::abs(r.right), std::abs(r.top), std::abs(r.bottom)});
    const double e = 1 + (std::fabs(cx) + std::fabs(cy) + far) * 0x1p-16;
    const double px[2] = {r.left - e, r.right + e}, py[2] = {r.top - e, r.bottom + e};
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (double x : px)
        for (double y : py) {
            const double u = (by * (x - cx) - bx * (y - cy)) / det, w = (ax * (y - cy) - ay * (x - cx)) / det;
            lo[0] = std::min(lo[0], u), hi[0] = std::max(hi[0], u);
            lo[1] = std::min(lo[1], w), hi[1] = std::max(hi[1], w);
        }
    const double size = std::max({std::fabs(lo[0]), std::fabs(hi[0]), std::fabs(lo[1]), std::fabs(hi[1])});
    if (!std::isfinite(size)) return false;
    const double slack = size * 0x1p-16;
    const auto x0 = static_cast<float>(lo[0] - slack), x1 = static_cast<float>(hi[0] + slack);
    const auto y0 = static_cast<float>(lo[1] - slack), y1 = static_cast<float>(hi[1] + slack);
    const Shape2dComp::Positions v = c->positions();
    const auto n = static_cast<uint32_t>(c->getVertexCount());
    for (uint32_t q = 0; q + 4 <= n; q += 4) {
        const float x[4] = {v.x(q), v.x(q + 1), v.x(q + 2), v.x(q + 3)};
        const float y[4] = {v.y(q), v.y(q + 1), v.y(q + 2), v.y(q + 3)};
        const float qx0 = std::min(std::min(x[0], x[1]), std::min(x[2], x[3]));
        const float qx1 = std::max(std::max(x[0], x[1]), std::max(x[2], x[3]));
        const float qy0 = std::min(std::min(y[0], y[1]), std::min(y[2], y[3]));
        const float qy1 = std::max(std::max(y[0], y[1]), std::max(y[2], y[3]));
        // A quad with a value not finite is kept: where the GPU puts it is not known.
        const float sum = x[0] + x[1] + x[2] + x[3] + y[0] + y[1] + y[2] + y[3];
        if ((qx1 < x0 || qx0 > x1 || qy1 < y0 || qy0 > y1) && sum - sum == 0) continue;
        if (!runs.empty() && runs.back().comp == comp && runs.back().first + runs.back().count == q)
            runs.back().count += 4;
        else
            runs.push_back({comp, q, 4});
    }
    return true;
}

uint32_t Share2BatchDrawer::fillRun(TempBuffer* buffer, uint32_t offset, uint32_t first, uint32_t count)
{
    return m_comp ? static_cast<Shape2dComp*>(m_comp)->fillRun(buffer, offset, first, count) : 0;
}

Shape2dRenderFeature::Shape2dRenderFeature(RenderSystem* system)
    : RenderFeature(system),
      m_context(system->newBatchContext(new Share2BatchDrawer())),
      m_settled(system->newBatchContext(new Share2BatchDrawer()))
{
    m_context->collectSettled();
    m_settled->collectSettled();
    m_settled->exactBuffers();
}

Shape2dRenderFeature::~Shape2dRenderFeature()
{
    delete m_settled;
    delete m_context;
}

void Shape2dRenderFeature::beginFrame(World* world)
{
    m_world = world;
    DB* db = world ? world->getDB() : nullptr;
    m_shapes = db ? db->getShape2dTable() : nullptr;
    m_transforms = db ? db->getTransformTable() : nullptr;
    m_effects = db ? db->getVideoEffectTable() : nullptr;
}

void Shape2dRenderFeature::extract(View* view)
{
    if (!m_shapes) return;
    const uint64_t base = SortObject::base(getFeatureId());
    m_shapes->foreach([&](uint32_t j, Shape2dComp* c) {
        if (c->getVisible() && c->getVertexCount() > 0)
            view->add(c->sortKey(), base + j);
    });
}

void Shape2dRenderFeature::draw(const std::vector<SortObject>& objects, int begin, int end)
{
    if (!m_shapes) return;
    batch_helper2<Shape2dTable, Shape2dComp>(m_shapes, m_transforms, m_effects, m_context, objects, begin, end);
    // A stroke settled again has changed: the settled picture's batch of it is out of date.
    m_settled->dropCached(m_context->takeSettled());
    RenderSystem* rs = getRenderSystem();
    m_lastDrawn = m_context->draw(
        [rs](BatchGroup& g) { rs->drawMesh(&g.mesh, g.condition.transform, g.condition.videoEffect); });
}

bool Shape2dRenderFeature::settled(const SortObject& object, uint32_t& crc, uint32_t& entityOut)
{
    Shape2dComp* c = m_shapes ? m_shapes->at(object.position()) : nullptr;
    // Finished (built once as such, or about to be); a blurred one draws through layers of its own.
    if (!c || c->getStable() == STABLE_NONE || c->getLayer() != LAYER_FRONT) return false;
    const uint32_t entity = c->getEntity();
    if (m_effects && m_effects->comp(entity)) return false;
    struct {
        uint32_t keyHigh, keyLow, entity, position, vertices, tex, version;
        int32_t blend, type;
        float place[7];
    } look{static_cast<uint32_t>(object.key >> 32),
           static_cast<uint32_t>(object.key),
           entity,
           object.position(),
           static_cast<uint32_t>(c->getVertexCount()),
           c->getTexId(),
           // One more while it waits to be built as finished: the same once it was.
           c->getSettles() + (c->getStable() == STABLE_DONE ? 1u : 0u),
           c->getBlend(),
           c->getType(),
           {}};
    if (const Transform* t = m_transforms ? m_transforms->comp(entity) : nullptr) {
        const float place[7] = {t->getPosition().x, t->getPosition().y, t->getScale().x, t->getScale().y,
                                t->getPivot().x,    t->getPivot().y,    t->getRotation()};
        std::memcpy(look.place, place, sizeof(place));
    }
    crc = crc32(0, &look, sizeof(look));
    entityOut = entity;
    return true;
}

void Shape2dRenderFeature::checkLooks()
{
    const void* tables[3] = {m_shapes, m_transforms, m_effects};
    const uint64_t transformsDeleted = m_transforms ? m_transforms->deleted() : 0;
    const uint64_t effectsAdded = m_effects ? m_effects->added() : 0, effectsDeleted = m_effects ? m_effects->deleted() : 0;
    const uint64_t transformsChanged = Transform::lastChange();
    if (std::memcmp(tables, m_lookTables, sizeof(tables)) != 0 || transformsDeleted != m_transformsDeleted ||
        effectsAdded != m_effectsAdded || effectsDeleted != m_effectsDeleted) {
        m_looks.clear();
    } else if (transformsChanged > m_transformsSeen && m_transforms) {
        // Only the shapes whose transform was stamped since (one made anew included).
        m_transforms->foreach([&](uint32_t, Transform* t) {
            if (t->getRevision() <= m_transformsSeen) return;
            const uint32_t j = m_shapes->positionOf(t->getEntity());
            if (j < m_looks.size()) m_looks[j].entity = kInvalidEntity;
        });
    }
    std::memcpy(m_lookTables, tables, sizeof(tables));
    m_transformsDeleted = transformsDeleted;
    m_effectsAdded = effectsAdded;
    m_effectsDeleted = effectsDeleted;
    m_transformsSeen = transformsChanged;
    m_looks.resize(m_shapes->count());
}

int Shape2dRenderFeature::settledRun(const std::vector<SortObject>& objects, int begin, int end,
                                     std::vector<SettledLook>& out)
{
    if (!m_shapes) return 0;
    checkLooks();
    const auto self = static_cast<uint32_t>(getFeatureId());
    int i = begin;
    for (; i < end; ++i) {
        const SortObject& so = objects[static_cast<size_t>(i)];
        if (so.feature() != self) break;
        const uint32_t j = so.position();
        Shape2dComp* c = m_shapes->at(j);
        if (!c || j >= m_looks.size()) break;
        Look& l = m_looks[j];
        if (l.entity != c->getEntity() || l.revision != c->getRevision() || l.key != so.key) {
            uint32_t entity = 0;
            l.settled = settled(so, l.crc, entity);
            l.entity = c->getEntity();
            l.revision = c->getRevision();
            l.key = so.key;
        }
        if (!l.settled) break;
        out.push_back({l.entity, l.crc, static_cast<uint32_t>(std::max(0, c->getVertexCount()))});
    }
    return i - begin;
}

bool Shape2dRenderFeature::settledBound(const SortObject& object, const glm::mat4& camera, geom::Rect& out)
{
    Shape2dComp* c = m_shapes ? m_shapes->at(object.position()) : nullptr;
    if (!c || c->getVertexCount() <= 0 || !c->positions().xy) return false;
    const Shape2dComp::Positions v = c->positions();
    float lo[2] = {v.x(0), v.y(0)}, hi[2] = {v.x(0), v.y(0)};
    for (uint32_t i = 1; i < static_cast<uint32_t>(c->getVertexCount()); ++i) {
        lo[0] = std::min(lo[0], v.x(i)), lo[1] = std::min(lo[1], v.y(i));
        hi[0] = std::max(hi[0], v.x(i)), hi[1] = std::max(hi[1], v.y(i));
    }
    const Transform* t = m_transforms ? m_transforms->comp(c->getEntity()) : nullptr;
    const glm::mat4 model = t ? t->getTransform() * camera : camera;
    const glm::vec4 corners[4] = {model * glm::vec4(lo[0], lo[1], 0, 1), model * glm::vec4(hi[0], lo[1], 0, 1),
                                  model * glm::vec4(lo[0], hi[1], 0, 1), model * glm::vec4(hi[0], hi[1], 0, 1)};
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (const glm::vec4& p : corners) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // Far or not finite: unknown, and so the whole picture.
    constexpr float kFar = 1 << 24;
    if (!(x0 > -kFar && y0 > -kFar && x1 < kFar && y1 < kFar)) return false;
    out = {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), static_cast<int>(std::ceil(x1)) + 1,
           static_cast<int>(std::ceil(y1)) + 1};
    return true;
}

void Shape2dRenderFeature::drawSettled(const std::vector<SortObject>& objects, int begin, int end,
                                       SettledDraw mode, const geom::Rect* area)
{
    if (!m_shapes) return;
    // The slices of a redraw drawn before are found again only by its restart, or by another draw.
    if (mode != SETTLED_SLICE && mode != SETTLED_SLICE_LAST) m_settled->releaseHeld();
    // Under the rectangle's scissor a quad that does not reach into it changes no pixel: on
    // llvmpipe every vertex drawn costs the vertex stage, and a stroke across a strip has only
    // a few quads in it. The camera is the one the draws are placed by.
    if (area && mode == SETTLED_PART) {
        MainCamera* camera = m_world ? m_world->getCamera() : nullptr;
        const QuadCull cull{*area, camera ? camera->getModelMat() : glm::mat4(1.0f)};
        m_settled->cullQuads(&cull);
    }
    batch_helper2<Shape2dTable, Shape2dComp>(m_shapes, m_transforms, m_effects, m_settled, objects, begin, end);
    m_settled->cullQuads(nullptr);
    // Shapes finished again here have changed: a kept batch of any of them shows them as they were.
    m_settled->dropCached(m_settled->takeSettled());
    RenderSystem* rs = getRenderSystem();
    m_settled->draw([rs](BatchGroup& g) { rs->drawMesh(&g.mesh, g.condition.transform, g.condition.videoEffect); });
    m_settledDrawn = true;
    m_settledMode = mode;
}

void Shape2dRenderFeature::endFrame()
{
    if (m_settledDrawn) {
        // The slices of a redraw keep their batches while it runs (each step of a zoom starts it
        // again, and finds them); once the picture holds what they drew they go, as every other
        // draw's do. A picture drawn again builds its batches from the shapes' own vertices: on
        // llvmpipe a kept batch is a second copy of those vertices in the process's memory.
        if (m_settledMode == SETTLED_SLICE_FIRST || m_settledMode == SETTLED_SLICE)
            m_settled->holdDrawn();
        else
            m_settled->dropAll();
        m_settledDrawn = false;
    }
    m_context->swap();
    // Only while some shape holds an array it grew out of: a large page is not walked each frame.
    if (m_shapes && Shape2dComp::retiredArrays() > 0)
        m_shapes->foreach([](uint32_t, Shape2dComp* c) { c->freeNoUsedVector(); });
}

}  // namespace gfx
