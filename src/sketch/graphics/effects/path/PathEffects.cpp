/*
 * Turns pen input and simple figures into quads appended to a shape component, and to an optional
 * overlay component that receives the same vertices. A stroke starts with moveTo and ends with
 * close; the smoothing modes collect points in m_bezierPoint and pass them in threes to joinPoint,
 * while the explicit cubic draws straight pieces that remember their last edges. m_distance runs
 * along the stroke across all pieces. The newest end cap is provisional: it is either counted in
 * m_endCapVertexCount or held undrawn in m_heldCaps, and the next piece takes it away. m_comp is
 * fetched by reloadComp, so drawing methods call that first.
 */
#include "graphics/effects/path/PathEffects.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "graphics/engine/gfx/Mesh.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/engine/util/Ease.h"
#include "graphics/util/Transform.h"

namespace effects {
namespace {

// Written to both u and v of a vertex that takes no texture; addVertex also puts it over real
// coordinates when the main mesh has none.
constexpr float kUntextured = -2.0f;
// Per-axis tolerance in pixels below which two points count as the same one.
constexpr float kRepeat = 0.01f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A quarter turn that keeps the length, so a unit direction gives a unit normal: (1, 0) becomes
// (0, 1). The edges called a lie on this side, those called b on the other.
glm::vec2 normalOf(glm::vec2 d)
{
    return {-d.y, d.x};
}

// The point's z has to be 1 for the matrix's translation to count, as it is in m_circleTable.
glm::vec2 apply(const glm::mat3& m, const glm::vec3& p)
{
    const glm::vec3 r = m * p;
    return {r.x, r.y};
}

// Truncated margin box around a point, as the mesh bounds take it.
int margin(float width, float fringe)
{
    // Saturated: a peer's width past the int range turned the margin negative, and the stroke's
    // bound (its scissor) came out empty, so the stroke was not drawn.
    return gfx::saturateCoordinate(width / 2.0f + fringe + 10.0f);
}

// Pieces of an explicit cubic: one per step along its control polygon, at most this many, as
// the smoothing modes are bounded per segment (a peer's curve costs a bounded amount of work).
constexpr int kMaxExplicitCubicPieces = 256;
// Around a cursor on the view, a ring of larger radius lies off views up to 11585 pixels a side.
constexpr int kMaxCircleRadius = 16384;

// Pieces of a smoothed cubic segment: at most 10, even.
int cubicPieces(int steps)
{
    // 25 steps give 10 pieces and 7 give 6. Callers come here with at least 2 steps, so the result
    // is never 0 and the 1.0 / n that follows is defined.
    int n = std::min(steps, 10);
    if (n % 2 != 0) n -= 1;
    return n;
}

}  // namespace

PathEffects::PathEffects(gfx::World* world, PathConfig& config)
    : IPathEffects(world, config),
      m_world(world),
      m_entity(gfx::kInvalidEntity),
      m_overlayEntity(gfx::kInvalidEntity),
      m_full(false),
      m_endCapVertexCount(0)
{
    m_config = config;
    init();
}

PathEffects::~PathEffects()
{
    // Nothing was registered if the world was null or the table was full before the entity was
    // made.
    if (!m_shapeTable || m_entity == gfx::kInvalidEntity) return;
    gfx::DB* db = m_world->getDB();
    m_shapeTable->deleteComp(m_entity);
    db->getTransformTable()->deleteComp(m_entity);
    // The configuration decides what is removed here, so videoEffect and overlayTexture have to
    // stay as init saw them for as long as the object lives.
    if (m_config.videoEffect) db->getVideoEffectTable()->deleteComp(m_entity);
    db->getEntityManager()->destroy(m_entity);
    if (m_config.overlayTexture && m_overlayEntity != gfx::kInvalidEntity) {
        m_shapeTable->deleteComp(m_overlayEntity);
        db->getTransformTable()->deleteComp(m_overlayEntity);
        db->getEntityManager()->destroy(m_overlayEntity);
    }
}

// Registers the entity and its components, then fills the cap tables. A table already set makes a
// second call do nothing. Running out of room sets m_full, after which reloadComp answers false
// and the drawing methods that ask it draw nothing.
void PathEffects::init()
{
    if (m_shapeTable || !m_world) return;
    gfx::DB* db = m_world->getDB();
    gfx::TransformTable* transforms = db->getTransformTable();
    m_shapeTable = db->getShape2dTable();
    if (m_shapeTable->isFull()) {
        m_full = true;
        return;
    }
    m_entity = db->getEntityManager()->newEntity();
    gfx::Shape2dComp* main = m_shapeTable->newComp(m_entity);
    if (!main) {
        m_full = true;
        return;
    }
    main->setVisible(true);
    main->setBlend(static_cast<gfx::Blend>(m_config.blend));
    main->setLayer(static_cast<gfx::LayerType>(m_config.layer));
    main->setStable(gfx::STABLE_NONE);
    if (m_config.texture) {
        main->setTex2d(m_config.texture);
        // Only the low 16 bits of the texture id are kept, so ids 1 and 65537 share a batch id.
        main->setBatchId(static_cast<uint16_t>(m_config.texture->id & 0xFFFF));
    }
    main->setZOrder(static_cast<uint16_t>(m_config.zOrder));
    transforms->newComp(m_entity);
    if (m_config.overlayTexture) {
        // The main component exists by now, but m_full stops it from being drawn into as well: a
        // stroke never appears without the overlay it was configured with.
        if (m_shapeTable->isFull()) {
            m_full = true;
            return;
        }
        m_overlayEntity = db->getEntityManager()->newEntity();
        gfx::Shape2dComp* overlay = m_shapeTable->newComp(m_overlayEntity);
        if (!overlay) {
            m_full = true;
            return;
        }
        overlay->setVisible(true);
        overlay->setBlend(gfx::BLEND_PREMULTIPLIED);
        overlay->setTex2d(m_config.overlayTexture);
        overlay->setBatchId(static_cast<uint16_t>(m_config.overlayTexture->id & 0xFFFF));
        overlay->setZOrder(static_cast<uint16_t>(m_config.overlayZOrder));
        overlay->setStable(gfx::STABLE_NONE);
        transforms->newComp(m_overlayEntity);
    }
    // The effect is attached to the main entity alone, and a failed newComp is ignored: the stroke
    // is then drawn without it.
    if (m_config.videoEffect) {
        if (gfx::VideoEffectComp* blur = db->getVideoEffectTable()->newComp(m_entity)) {
            blur->strength = static_cast<float>(m_config.videoEffectFloat);
            blur->taps = m_config.videoEffectInt;
        }
    }
    const float s = m_config.capTexScale;
    // Seventeen points from 0 to pi, a sixteenth of pi apart: a half circle whose tip is entry 8.
    for (int k = 0; k < 17; ++k) {
        const float a = static_cast<float>(k) * 0.19634954631328583f;
        const float c = std::cos(a), sn = std::sin(a);
        m_circleTable[k] = glm::vec3(c, sn, 1.0f);
        // Runs across the stroke: 0 at the first point, 0.5 at the tip, 1 at the last.
        const float t = static_cast<double>(a) < 1.5707963267948966 ? 0.5f - std::fabs(0.5f * c)
                                                                     : 0.5f + std::fabs(0.5f * c);
        // x falls from the scale at the base to 0 at the tip and serves start caps; z does the
        // reverse for end caps. y is centred: a scale of 0.5 maps 0..1 to 0.25..0.75.
        m_capTexTable[k] = glm::vec3((1.0f - sn) * s, t * s + (1.0f - s) / 2.0f, sn * s);
    }
}

// Fetches the component pointers afresh and tells whether drawing is possible. With an overlay
// both components must exist, so that the two meshes stay equal in vertex count.
bool PathEffects::reloadComp()
{
    if (m_full || !m_shapeTable) return false;
    m_comp = m_shapeTable->comp(m_entity);
    if (!m_comp || !m_config.overlayTexture) return m_comp != nullptr;
    m_overlayComp = m_shapeTable->comp(m_overlayEntity);
    return m_overlayComp != nullptr;
}

// Single entry for vertices, which keeps the overlay in step with the main mesh: removals later
// take the same number from both.
void PathEffects::addVertex(gfx::PosTexColorVertex vertex)
{
    // Whatever comes after a held cap comes after it in the mesh.
    if (m_heldCount > 0) drawHeldCaps();
    // The overlay copy is made before the coordinates are overwritten below, since it needs them
    // even when the main mesh has no texture. White leaves its texture's own colours unchanged.
    if (m_config.overlayTexture && m_overlayComp) {
        gfx::PosTexColorVertex copy = vertex;
        copy.color = kWhite;
        m_overlayComp->addVertex(copy);
    }
    if (!m_config.texture) vertex.u = vertex.v = kUntextured;
    m_comp->addVertex(vertex);
}

gfx::PosTexColorVertex PathEffects::vert(glm::vec2 p, float u, float v, uint32_t colour) const
{
    gfx::PosTexColorVertex out;
    out.init(p.x, p.y, u, v, colour);
    return out;
}

// Four vertices a quad, in order around it; drawCap relies on this when it adds 4 to the end cap's
// count per quad.
void PathEffects::quad(const gfx::PosTexColorVertex& a, const gfx::PosTexColorVertex& b,
                       const gfx::PosTexColorVertex& c, const gfx::PosTexColorVertex& d)
{
    addVertex(a);
    addVertex(b);
    addVertex(c);
    addVertex(d);
}

void PathEffects::unionOf(gfx::Shape2dComp* comp, int left, int top, int right, int bottom)
{
    geom::Rect bound = comp->getBound();
    gfx::unionOf(bound, left, top, right, bottom);
    comp->setBound(bound);
}

// Both bounds grow alike, and they only grow: removing a cap or a tail does not shrink them.
void PathEffects::growBounds(double left, double top, double right, double bottom)
{
    // Far-away coordinates saturate: a bound never overflows, and still reaches toward them.
    const geom::Rect box = gfx::saturatedBox(left, top, right, bottom);
    unionOf(m_comp, box.left, box.top, box.right, box.bottom);
    if (m_config.overlayTexture && m_overlayComp)
        unionOf(m_overlayComp, box.left, box.top, box.right, box.bottom);
}

void PathEffects::growBoundsAround(float x, float y, float width)
{
    // A width of 8 with a fringe of 1 gives 4 + 1 + 10 = 15, so a point at (100, 50) adds the box
    // from (85, 35) to (115, 65).
    const int m = margin(width, m_config.fringeWidth);
    // In double: in float a far point's margin rounds away and its box is empty.
    const double px = x, py = y;
    growBounds(px - m, py - m, px + m, py + m);
}

bool PathEffects::isRepeat(float x, float y) const
{
    // Before the first point nothing can repeat. Otherwise the count picks the newest input: entry
    // 0 after moveTo, entry 2 in quadTo, which leaves the count at 3, and entry 3 in cubicTo2,
    // which leaves it at 4.
    if (m_pointCount < 1) return false;
    // The history holds four points: a longer count (lineTo2 counts on) reads the newest of them.
    const glm::vec3& last = m_points[std::min(m_pointCount - 1, 3)];
    return std::fabs(x - last.x) < kRepeat && std::fabs(y - last.y) < kRepeat;
}

// A step of 0 or less would divide every curve length by it.
float PathEffects::step() const
{
    return m_config.stepLength > 0 ? m_config.stepLength : 1.0f;
}

void PathEffects::appendSmoothed(glm::vec2 p, float width)
{
    m_bezierPoint.push_back(p);
    m_bezierWidth.push_back(width);
}

// The cubic modes draw with the configured width; it is kept beside each point all the same,
// so the two lists stay aligned whichever mode reads them.
void PathEffects::appendSmoothed(glm::vec2 p)
{
    appendSmoothed(p, m_config.width);
}

void PathEffects::setVisible(bool visible)
{
    if (!m_shapeTable) return;
    if (gfx::Shape2dComp* c = m_shapeTable->comp(m_entity)) c->setVisible(visible);
    if (m_config.overlayTexture)
        if (gfx::Shape2dComp* c = m_shapeTable->comp(m_overlayEntity)) c->setVisible(visible);
}

void PathEffects::moveTo(float x, float y, int tag)
{
    moveTo(x, y, tag, m_config.width);
}

void PathEffects::moveTo(float x, float y, int tag, float width)
{
    // Reset before the component is checked, so a start that fails leaves an empty result rather
    // than the previous stroke's.
    m_result = Result{};
    if (!reloadComp() || !m_comp) return;
    growBoundsAround(x, y, width);
    m_capStarted = false;
    m_endCapVertexCount = 0;
    m_pointCount = 1;
    // Both slots get the start because lineTo shifts before it has three points: after moveTo A
    // and lineTo B the slots hold A and B, ready for the join with the next point.
    m_points[0] = m_points[1] = glm::vec3(x, y, static_cast<float>(tag));
    m_widths[0] = m_widths[1] = width;
    m_distance = 0;
    m_bezierPoint.clear();
    m_bezierWidth.clear();
    m_bezierIndex = 0;
    m_inputCount = 1;
    // Holding applies just while this flag is up, which moveTo and quadTo do around their own
    // drawing; the other modes draw their caps at once.
    m_holdHere = m_holding;
    lessThen4Point(width);
    m_holdHere = false;
    // Has to follow lessThen4Point, whose clear empties the smoothed lists.
    appendSmoothed(glm::vec2(x, y), width);
    // The shortest gap between edges that joinPoint rounds, about 0.261 of the width: 2.61 for a
    // width of 10. At constant width the gap is the width times the sine of half the turn, so
    // turns from about 30 degrees are rounded.
    m_joinStep = 2.0f * std::sin(0.13089969754219055f) * width;
    saveResult();
}

// Draws the dot of a stroke that has one point: two half discs facing opposite ways. The second
// counts as the end cap and can be taken off again, the first stays until clear.
void PathEffects::lessThen4Point(float width)
{
    clear();
    const glm::vec2 p(m_points[0]);
    if (m_holdHere && m_config.roundCap && m_comp) {
        // The dot the stroke's second point clears: held as drawn, start half then end half.
        const int n = capVertexCount();
        m_heldCaps[0] = {p, glm::vec2(1, 0), true, width, m_distance, m_config.capTexScale, n};
        m_heldCaps[1] = {p, glm::vec2(-1, 0), false, width, m_distance, m_config.capTexScale, n};
        m_heldCount = 2;
        // Set as drawCap would set it, so that holding the dot or drawing it leaves the same
        // state.
        m_capStarted = true;
        m_endCapVertexCount = 0;
        return;
    }
    roundCap(p, glm::vec2(1, 0), true, width);
    roundCap(p, glm::vec2(-1, 0), false, width);
}

void PathEffects::point(float x, float y, float size)
{
    // A square centred on the point: size 4 at (10, 10) covers 8 to 12 on both axes.
    const float h = size / 2;
    rect2(x - h, y - h, x + h, y - h, x + h, y + h, x - h, y + h);
}

void PathEffects::close()
{
    // Before the mesh is marked done, otherwise a stroke closed while holding would lack its cap.
    drawHeldCaps();
    if (!m_shapeTable) return;
    if (gfx::Shape2dComp* c = m_shapeTable->comp(m_entity)) c->setStable(gfx::STABLE_DONE);
    if (m_config.overlayTexture)
        if (gfx::Shape2dComp* c = m_shapeTable->comp(m_overlayEntity)) c->setStable(gfx::STABLE_DONE);
}

// Empties the meshes and the smoothed lists but leaves m_points, m_widths and the input counters
// alone: the curve methods clear the dot and then go on from m_points[0].
void PathEffects::clear()
{
    if (m_shapeTable) {
        if (gfx::Shape2dComp* c = m_shapeTable->comp(m_entity)) c->clear();
        if (m_config.overlayTexture)
            if (gfx::Shape2dComp* c = m_shapeTable->comp(m_overlayEntity)) c->clear();
    }
    m_distance = 0;
    m_endCapVertexCount = 0;
    // Held caps are dropped undrawn, as drawn ones vanish with the vertices.
    m_heldCount = 0;
    // Lets the next piece draw a start cap again.
    m_capStarted = false;
    m_bezierPoint.clear();
    m_bezierWidth.clear();
    m_bezierIndex = 0;
}

// Records the state without the standing end cap, so that rewinding ends on the body of the
// stroke.
void PathEffects::saveResult()
{
    // Held caps count as drawn: the dot's start half stays, an end cap is taken off as drawn.
    int held = 0;
    // Leaves out the last held cap. A drawn dot with fringe has 192 vertices, of which the end
    // half's 96 are subtracted below; a held dot must give the same 96, its start half. A single
    // held end cap adds nothing.
    for (int i = 0; i + 1 < m_heldCount; ++i) held += m_heldCaps[i].vertices;
    m_result.vertexCount = m_comp ? m_comp->getVertexCount() + held - m_endCapVertexCount : 0;
    m_result.bezierIndex = m_bezierIndex;
    m_result.pointCount = m_pointCount;
    m_result.inputCount = m_inputCount;
    for (int i = 0; i < 4; ++i) {
        m_result.widths[i] = m_widths[i];
        m_result.points[i] = m_points[i];
    }
    m_result.lastMid = m_lastMid;
    m_result.control = m_control;
    m_result.nextMid = m_nextMid;
    m_result.midWidth = m_midWidth;
}

void PathEffects::setCurrentVertexCount(int count)
{
    if (!reloadComp() || !m_comp) return;
    drawHeldCaps();
    // Drawing the held caps first makes this the real surplus over the wanted count.
    const int k = m_comp->getVertexCount() - count;
    // A surplus equal to the end cap means nothing but that cap was added since the count was
    // saved, so the cap stays. With 500 vertices, a cap of 96 and a wanted 404, nothing is
    // removed; with 700, 296 go and the cap with them.
    if (k < 0 || k == m_endCapVertexCount) return;
    m_comp->removeVertex(k);
    if (m_config.overlayTexture && m_overlayComp) m_overlayComp->removeVertex(k);
    m_endCapVertexCount = 0;
}

void PathEffects::setResult(Result& result)
{
    m_result = result;
    // Runs while m_endCapVertexCount still describes the mesh, since the comparison with the cap
    // depends on it.
    setCurrentVertexCount(result.vertexCount);
    // A saved index beyond the smoothed points would leave the lists longer than the path.
    assert(m_bezierPoint.size() >= static_cast<size_t>(std::max(result.bezierIndex, 0)) &&
           "m_bezierPoint.size() >= result.bezierIndex");
    // The assert vanishes in builds with NDEBUG, so the index is clamped too: a saved 7 with 5
    // points present becomes 5.
    const int32_t index = std::clamp(result.bezierIndex, 0, static_cast<int32_t>(m_bezierPoint.size()));
    m_bezierIndex = index;
    m_inputCount = result.inputCount;
    m_pointCount = result.pointCount;
    // Entries from the index on were added after the state was saved; both lists are cut alike, so
    // width i still belongs to point i.
    if (m_bezierPoint.size() > static_cast<size_t>(index)) m_bezierPoint.resize(index);
    if (m_bezierWidth.size() > static_cast<size_t>(index)) m_bezierWidth.resize(index);
    for (int i = 0; i < 4; ++i) {
        m_widths[i] = result.widths[i];
        m_points[i] = result.points[i];
    }
    m_lastMid = result.lastMid;
    m_control = result.control;
    m_nextMid = result.nextMid;
    m_midWidth = result.midWidth;
}

// Changes the entity's transform and no vertices, so the bound and the saved results keep their
// coordinates. The overlay gets the same position to stay over the stroke; scaleComp and resetComp
// work alike.
void PathEffects::moveComp(float x, float y)
{
    if (!m_shapeTable) return;
    gfx::TransformTable* transforms = m_world->getDB()->getTransformTable();
    if (m_entity != gfx::kInvalidEntity)
        if (gfx::Transform* t = transforms->comp(m_entity)) t->setPosition(glm::vec2(x, y));
    if (m_config.overlayTexture && m_overlayEntity != gfx::kInvalidEntity)
        if (gfx::Transform* t = transforms->comp(m_overlayEntity)) t->setPosition(glm::vec2(x, y));
}

void PathEffects::scaleComp(float sx, float sy, float px, float py)
{
    if (!m_shapeTable) return;
    gfx::TransformTable* transforms = m_world->getDB()->getTransformTable();
    if (m_entity != gfx::kInvalidEntity)
        if (gfx::Transform* t = transforms->comp(m_entity)) t->setScale(glm::vec2(sx, sy), glm::vec2(px, py));
    if (m_config.overlayTexture && m_overlayEntity != gfx::kInvalidEntity)
        if (gfx::Transform* t = transforms->comp(m_overlayEntity)) t->setScale(glm::vec2(sx, sy), glm::vec2(px, py));
}

void PathEffects::resetComp()
{
    if (!m_shapeTable) return;
    gfx::TransformTable* transforms = m_world->getDB()->getTransformTable();
    if (m_entity != gfx::kInvalidEntity)
        if (gfx::Transform* t = transforms->comp(m_entity)) t->reset();
    if (m_config.overlayTexture && m_overlayEntity != gfx::kInvalidEntity)
        if (gfx::Transform* t = transforms->comp(m_overlayEntity)) t->reset();
}

// ---- segments, joins and caps -------------------------------------------------------------

void PathEffects::lineTo(float x, float y, int tag)
{
    if (!reloadComp() || !m_comp) return;
    growBoundsAround(x, y, m_config.width);
    ++m_pointCount;
    // A join needs three points, so the first call just stores its point. The count is then set
    // back to 2: points A, B, C, D give the joins A-B-C and B-C-D.
    if (m_pointCount >= 3) {
        m_pointCount = 2;
        joinPoint(glm::vec2(m_points[0]), glm::vec2(m_points[1]), glm::vec2(x, y), true);
    }
    m_points[0] = m_points[1];
    m_points[1] = glm::vec3(x, y, static_cast<float>(tag));
}

void PathEffects::lineTo2(float x, float y, int tag)
{
    if (!reloadComp() || !m_comp) return;
    growBoundsAround(x, y, m_config.width);
    ++m_pointCount;
    const uint32_t k = K(0.0f);
    const glm::vec2 prev(m_points[0]), p(x, y);
    quad(vert(prev, kUntextured, kUntextured, k), vert(prev, kUntextured, kUntextured, k),
         vert(p, kUntextured, kUntextured, k), vert(p, kUntextured, kUntextured, k));
    m_points[0] = m_points[1];
    m_points[1] = glm::vec3(x, y, static_cast<float>(tag));
}

void PathEffects::line(float x1, float y1, float x2, float y2, float width, unsigned int color)
{
    // Points this close have no usable direction; equal ones would make normalize divide by zero.
    if (std::fabs(x1 - x2) < kRepeat && std::fabs(y1 - y2) < kRepeat) return;
    if (!reloadComp() || !m_comp) return;
    const int m = margin(m_config.width, m_config.fringeWidth);
    growBounds(std::min(x1, x2) - m, std::min(y1, y2) - m,
               std::max(x1, x2) + m, std::max(y1, y2) + m);
    const glm::vec2 a(x1, y1), b(x2, y2);
    const float h = width / 2.0f;
    const glm::vec2 n = normalOf(glm::normalize(b - a));
    const glm::vec2 o = n * h;
    const float t = kUntextured;
    quad(vert(a + o, t, t, color), vert(b + o, t, t, color), vert(b - o, t, t, color), vert(a - o, t, t, color));
    // One pixel on each long side fades from the colour to fully transparent. The two short ends
    // get no fringe.
    if (!m_config.capFringe) return;
    const glm::vec2 o2 = n * (h + 1.0f);
    quad(vert(a + o, t, t, color), vert(b + o, t, t, color), vert(b + o2, t, t, 0), vert(a + o2, t, t, 0));
    quad(vert(b - o, t, t, color), vert(a - o, t, t, color), vert(a - o2, t, t, 0), vert(b - o2, t, t, 0));
}

int PathEffects::joinPoint(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, bool endCap)
{
    const float w = m_config.width;
    return joinPoint(p0, p1, p2, w, w, w, endCap);
}

// Draws the rounding at p1, the body from p1 to p2 and, if asked, the end cap. The body from p0 to
// p1 is drawn only along with a new start cap; later calls find it in the mesh, because
// consecutive calls overlap by two points. Returns the vertex count before the end cap, or -1 if
// nothing was drawn.
int PathEffects::joinPoint(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, float w0, float w1, float w2, bool endCap)
{
    if (p0 == p2) return -1;
    // A middle point equal to an end would leave one segment without a direction. With p0 and p1
    // at (0, 0) and p2 at (4, 0), p1 becomes (2, 0).
    if (p1 == p0 || p1 == p2) p1 = (p0 + p2) / 2.0f;
    const float h0 = w0 / 2.0f, h1 = w1 / 2.0f, h2 = w2 / 2.0f;
    const glm::vec2 d1 = glm::normalize(p1 - p0), d2 = glm::normalize(p2 - p1);
    const glm::vec2 n1 = normalOf(d1), n2 = normalOf(d2);
    const glm::vec2 a0 = p0 + n1 * h0, b0 = p0 - n1 * h0;
    const glm::vec2 a1 = p1 + n1 * h1, b1 = p1 - n1 * h1;
    // The edges at p1 are computed for both directions: a1 and b1 end the first segment, c1 and e1
    // begin the second. They differ by the turn, and the rounding fills the space between.
    const glm::vec2 c1 = p1 + n2 * h1, e1 = p1 - n2 * h1;
    const glm::vec2 a2 = p2 + n2 * h2, b2 = p2 - n2 * h2;
    const bool textured = m_config.texture || m_config.overlayTexture;
    // Without a texture the lengths count as 0, so a body does not move m_distance on.
    const float l1 = textured ? glm::length(p1 - p0) : 0.0f;
    const float l2 = textured ? glm::length(p2 - p1) : 0.0f;
    // drawCap multiplies its radius by this scale, so at 1 the cap is exactly as wide as the
    // stroke.
    if (!m_config.texture) m_config.capTexScale = 1.0f;
    const float fw = m_config.fringeWidth;
    const uint32_t fc = m_config.fringeColor;
    // A reference: each addition below moves the stroke's own distance on.
    double& s = m_distance;

    // Does two things: takes away the end cap of the piece before, and returns a radius above 0
    // only if it draws the start cap now. The direction is reversed so that the cap faces away
    // from the stroke.
    const float r = roundCap(p0, -d1, true, w0);
    if (r > 0) {
        s += r;
        const float fs = static_cast<float>(s), fe = static_cast<float>(s + l1);
        quad(vert(a0, U(fs), 1, K(fs)), vert(b0, U(fs), 0, K(fs)), vert(b1, U(fe), 0, K(fe)),
             vert(a1, U(fe), 1, K(fe)));
        if (m_config.joinFringe) {
            const glm::vec2 f0 = n1 * (h0 + fw), f1 = n1 * (h1 + fw);
            quad(vert(p0 + f0, U(fs), 1, fc), vert(a0, U(fs), 1, K(fs)), vert(a1, U(fe), 1, K(fe)),
                 vert(p1 + f1, U(fe), 1, fc));
            quad(vert(b0, U(fs), 0, K(fs)), vert(p0 - f0, U(fs), 0, fc), vert(p1 - f1, U(fe), 0, fc),
                 vert(b1, U(fe), 0, K(fe)));
        }
        s += l1;
    }

    float chord = glm::length(c1 - a1);
    // The chord must reach the join step to be rounded; a width of 0 never does.
    int steps = m_joinStep > 0 && chord / m_joinStep >= 1.0f ? 1 : 0;
    float delta = 0;
    if (steps > 0) {
        // The difference of two angles can pass half a turn and is wrapped: from 150 to -150
        // degrees it is -300, which becomes 60. Without this the rounding would go the long way
        // round.
        delta = std::atan2(d2.y, d2.x) - std::atan2(d1.y, d1.x);
        double wrapped = delta;
        if (wrapped > 3.1415)
            wrapped -= 6.283185307179586;
        else if (wrapped < -3.1415)
            wrapped += 6.283185307179586;
        delta = static_cast<float>(wrapped);
        // Seventeen steps for half a turn, rounded down and then up to even: 60 degrees gives
        // 5.67, then 5, then 6. It can come to 0 where a point is much wider than the stroke's
        // start, as for 9 degrees (0.85); the plain branch then draws the body.
        steps = static_cast<int>(std::fabs(static_cast<double>(delta)) / 3.141592653589793 * 17.0);
        if (steps % 2 != 0) steps += 1;
    }

    if (steps > 0) {
        // Up to a quarter turn the distance advances by an eighth of the chord only; sharper turns
        // count it whole.
        if (!(std::fabs(static_cast<double>(delta)) > 1.5707963267948966)) chord = chord / 8.0f;
        const float a = delta / static_cast<float>(steps);
        const float t = chord / static_cast<float>(steps);
        // The gap opens on the outer side of the turn: the b side for a positive delta, the a side
        // for a negative one. v matches that edge of the bodies.
        const glm::vec2 side = delta > 0 ? b1 - p1 : a1 - p1;
        const float v = delta > 0 ? 0.0f : 1.0f;
        // Rotated so that angle 0 falls on the first segment's outer edge; after a sweep of delta
        // the rim arrives at the second segment's edge.
        const float phi = std::atan2(side.y, side.x);
        const glm::mat3 m = transform_helper(p1.x, p1.y, phi, h1, h1, 0, 0, 0, 0);
        const glm::mat3 mf = transform_helper(p1.x, p1.y, phi, h1 + fw, h1 + fw, 0, 0, 0, 0);
        const uint32_t centreColour = K(static_cast<float>(s));
        gfx::PosTexColorVertex vPrev2{}, vPrev{}, fPrev{};
        for (int i = 0; i <= steps; ++i) {
            const float ang = static_cast<float>(i) * a;
            const glm::vec3 unit(std::cos(ang), std::sin(ang), 1.0f);
            const float xi = static_cast<float>(s + static_cast<double>(t * static_cast<float>(i)));
            const gfx::PosTexColorVertex vi = vert(apply(m, unit), U(xi), v, K(xi));
            // Each fan quad spans two steps and ends in the centre, so 6 steps give 3 quads. With
            // an odd count the last slice would be left open.
            if (i % 2 == 0 && i > 0) quad(vPrev2, vPrev, vi, vert(p1, U(xi), 0.5f, centreColour));
            gfx::PosTexColorVertex fi{};
            if (m_config.joinFringe) {
                fi = vert(apply(mf, unit), U(xi), v, fc);
                // The fringe needs just the previous step, hence one quad a step from the first
                // one on.
                if (i > 0) quad(fPrev, vPrev, vi, fi);
            }
            vPrev2 = vPrev;
            vPrev = vi;
            fPrev = fi;
        }
        s += chord;
        const float fs = static_cast<float>(s), fe = static_cast<float>(s + l2);
        quad(vert(c1, U(fs), 1, K(fs)), vert(e1, U(fs), 0, K(fs)), vert(b2, U(fe), 0, K(fe)),
             vert(a2, U(fe), 1, K(fe)));
        if (m_config.joinFringe) {
            const glm::vec2 f1 = n2 * (h1 + fw), f2 = n2 * (h2 + fw);
            quad(vert(p1 + f1, U(fs), 1, fc), vert(c1, U(fs), 1, K(fs)), vert(a2, U(fe), 1, K(fe)),
                 vert(p2 + f2, U(fe), 1, fc));
            quad(vert(e1, U(fs), 0, K(fs)), vert(p1 - f1, U(fs), 0, fc), vert(p2 - f2, U(fe), 0, fc),
                 vert(b2, U(fe), 0, K(fe)));
        }
    } else {
        // The second segment starts from the first one's end edge: no gap opens.
        const float fs = static_cast<float>(s), fe = static_cast<float>(s + l2);
        quad(vert(a1, U(fs), 1, K(fs)), vert(b1, U(fs), 0, K(fs)), vert(b2, U(fe), 0, K(fe)),
             vert(a2, U(fe), 1, K(fe)));
        if (m_config.joinFringe) {
            // The near end uses the first segment's normal, as the body does, so the fringe stays
            // attached to it.
            const glm::vec2 f1 = n1 * (h1 + fw), f2 = n2 * (h2 + fw);
            quad(vert(p1 + f1, U(fs), 1, fc), vert(a1, U(fs), 1, K(fs)), vert(a2, U(fe), 1, K(fe)),
                 vert(p2 + f2, U(fe), 1, fc));
            quad(vert(b1, U(fs), 0, K(fs)), vert(p1 - f1, U(fs), 0, fc), vert(p2 - f2, U(fe), 0, fc),
                 vert(b2, U(fe), 0, K(fe)));
        }
    }
    // Taken before the cap is added, so it counts the lasting part of the mesh.
    const int count = m_comp->getVertexCount();
    // Moved on before the cap is drawn: an end cap's texture starts at the distance of its centre.
    s += l2;
    if (endCap) this->endCap(p2, d2, w2);
    return count;
}

void PathEffects::endCap(glm::vec2 center, glm::vec2 direction, float width)
{
    // Held only where drawing and taking it away leaves the mesh as it was: a full mesh keeps
    // the last cap drawn.
    const int n = capVertexCount();
    if (m_holdHere && m_config.roundCap && m_heldCount == 0 && m_endCapVertexCount == 0 &&
        m_comp->getVertexCount() + n < gfx::Shape2dComp::kMaxVertices) {
        // Distance and scale are stored with the cap because both may have changed by the time it
        // is drawn.
        m_heldCaps[0] = {center, direction, false, width, m_distance, m_config.capTexScale, n};
        m_heldCount = 1;
        m_capStarted = true;
        return;
    }
    roundCap(center, direction, false, width);
}

void PathEffects::holdEndCaps(bool hold)
{
    m_holding = hold;
    if (!hold) drawHeldCaps();
}

void PathEffects::expectPoints(int points)
{
    // A point of the meeting's pen gives some 20-50 vertices (a smoothed piece's bodies and
    // fringes, more at a sharp turn), the two caps beside them: for a ten-point stroke this is
    // the room doubling reaches, taken at once. A stroke that needs more grows by doubling from
    // there; room left over goes back when the stroke is finished.
    constexpr int64_t kVerticesAPoint = 24;
    // A single point gains nothing from reserving.
    if (points < 2 || !reloadComp() || !m_comp) return;
    const int64_t caps = m_config.roundCap ? 2 * capVertexCount() : 0;
    // Ten points on an empty mesh, with two caps of 96 vertices, ask for 192 + 240 = 432. The sum
    // is 64-bit because 24 times a large int overflows 32 bits; it is then limited to the mesh's
    // maximum.
    const int64_t want = m_comp->getVertexCount() + caps + kVerticesAPoint * points;
    const auto n = static_cast<uint32_t>(std::min<int64_t>(want, gfx::Shape2dComp::kMaxVertices));
    m_comp->reserve(n);
    if (m_config.overlayTexture && m_overlayComp) m_overlayComp->reserve(n);
}

// Adds the caps that were put aside, in the order they would have been drawn.
void PathEffects::drawHeldCaps()
{
    if (m_heldCount == 0) return;
    const int n = m_heldCount;
    // Zeroed before drawing: drawCap ends in addVertex, which calls back here while the count is
    // above 0.
    m_heldCount = 0;
    // If the component is gone the caps are simply forgotten.
    if (!reloadComp() || !m_comp) return;
    for (int i = 0; i < n; ++i) {
        const HeldCap& h = m_heldCaps[i];
        drawCap(h.center, h.direction, h.isStart, h.width, h.distance, h.capTexScale);
    }
}

// Replaces the standing end cap with the one asked for. Returns the radius drawn, or 0 if round
// caps are off or a start cap is asked for when the stroke already has one; callers take 0 as a
// sign to continue from the previous piece.
float PathEffects::roundCap(glm::vec2 center, glm::vec2 direction, bool isStart, float width)
{
    if (!m_config.roundCap) {
        drawHeldCaps();
        m_endCapVertexCount = 0;
        return 0;
    }
    // Comes before the start check, since that early return is the usual way for a following piece
    // to clear the old cap.
    removeEndCap();
    if (m_capStarted && isStart) return 0;
    return drawCap(center, direction, isStart, width, m_distance, m_config.capTexScale);
}

// Draws a half disc bulging along the direction: 8 fan quads around the centre and, with
// capFringe, 16 fringe quads, 96 vertices in all. An end cap's quads are counted so that it can be
// taken off; a start cap's are not.
float PathEffects::drawCap(glm::vec2 center, glm::vec2 direction, bool isStart, float width, double distance,
                           float capTexScale)
{
    m_capStarted = true;
    m_endCapVertexCount = 0;
    const float r = width / 2.0f;
    const float big = r * capTexScale;
    // Turns the table's tip, which points along +y, to the direction: for (1, 0) the angle is -90
    // degrees and (0, 1) lands on (1, 0).
    const float phi = std::atan2(-direction.x, direction.y);
    const glm::mat3 m = transform_helper(center.x, center.y, phi, big, big, 0, 0, 0, 0);
    const float outer = big + m_config.capFringeWidth;
    const glm::mat3 mf = transform_helper(center.x, center.y, phi, outer, outer, 0, 0, 0, 0);
    const float s = static_cast<float>(distance);
    const float vCentre = m_config.getV(width / 2.0f);
    const gfx::PosTexColorVertex z =
        isStart ? vert(center, U(big), vCentre, K(big)) : vert(center, U(s), vCentre, K(s));
    gfx::PosTexColorVertex vPrev2{}, vPrev{}, fPrev{};
    for (int k = 0; k <= 16; ++k) {
        float x, v;
        if (isStart) {
            // A start cap's coordinate runs from 0 at the tip to its radius at the base, where the
            // body goes on after the caller has added that radius. It faces backwards, so its
            // points cross the stroke the other way and v is read from the end of the table.
            x = m_capTexTable[k].x * r;
            v = m_capTexTable[16 - k].y;
        } else {
            // An end cap continues from the distance at its base and adds up to the scaled radius
            // at its tip.
            x = static_cast<float>(static_cast<double>(m_capTexTable[k].z * r) + distance);
            v = m_capTexTable[k].y;
        }
        const gfx::PosTexColorVertex vk = vert(apply(m, m_circleTable[k]), U(x), v, K(x));
        if (k % 2 == 0 && k > 0) {
            quad(vPrev2, vPrev, vk, z);
            if (!isStart) m_endCapVertexCount += 4;
        }
        gfx::PosTexColorVertex fk{};
        if (m_config.capFringe) {
            fk = vert(apply(mf, m_circleTable[k]), vk.u, vk.v, m_config.fringeColor);
            if (k > 0) {
                quad(vk, vPrev, fPrev, fk);
                if (!isStart) m_endCapVertexCount += 4;
            }
        }
        vPrev2 = vPrev;
        vPrev = vk;
        fPrev = fk;
    }
    return big;
}

void PathEffects::removeEndCap()
{
    if (m_heldCount > 0) {
        // A held end cap goes as a drawn one would; a dot's start half stays, drawn now.
        const bool start = m_heldCount == 2;
        // Shortens the list to the dot's start half, so the draw below leaves the end half out.
        m_heldCount = start ? 1 : 0;
        if (start) drawHeldCaps();
        m_endCapVertexCount = 0;
        return;
    }
    if (m_endCapVertexCount <= 0) return;
    // Once the mesh is full the last cap drawn stays: its vertices may not all be there.
    if (!m_comp->isMaxCount()) {
        m_comp->removeVertex(m_endCapVertexCount);
        if (m_config.overlayTexture && m_overlayComp) m_overlayComp->removeVertex(m_endCapVertexCount);
    }
    // Cleared even if the cap stayed in a full mesh; otherwise a later removal would cut into the
    // body.
    m_endCapVertexCount = 0;
}

// ---- curve pieces and sectors ------------------------------------------------------------

void PathEffects::lineTo(glm::vec2& from, glm::vec2& to, bool endCap)
{
    // Ten degrees in radians. Up to this bend a piece simply starts at the edges of the one
    // before; beyond it, it starts at its own edges and a sector fills the wedge.
    constexpr float ANGLE = 0.1745329201221466f;
    const glm::vec2 a = from, b = to;
    if (a == b) return;
    const float h = m_config.width / 2.0f;
    const glm::vec2 d = glm::normalize(b - a);
    const glm::vec2 n = normalOf(d);
    const glm::vec2 o = n * h;
    const float theta = std::atan2(d.y, d.x);
    const glm::vec2 f = m_config.joinFringe ? n * (h + m_config.fringeWidth) : o;
    const float len = m_config.texture ? glm::length(b - a) : 0.0f;
    const glm::vec2 bp = b + o, bm = b - o;
    double& s = m_distance;
    // Above 0 for the first piece alone when round caps are on. That piece has no previous edges
    // and starts at its own.
    const float r = roundCap(a, -d, true, m_config.width);
    glm::vec2 p, m, fp, fm;
    if (r > 0) {
        s += r;
        p = a + o;
        m = a - o;
        fp = a + f;
        fm = a - f;
    } else {
        // Wrapped to half a turn either way, so a bend across the 180 degree line is measured the
        // short way.
        double bend = static_cast<double>(theta - m_lastAngle);
        if (bend > 3.141592653589793)
            bend -= 6.283185307179586;
        else if (bend < -3.141592653589793)
            bend += 6.283185307179586;
        const float delta = static_cast<float>(bend);
        p = m_lastEdgePos;
        m = m_lastEdgeNeg;
        fp = m_lastFringePos;
        fm = m_lastFringeNeg;
        if (std::fabs(delta) > ANGLE) {
            p = a + o;
            m = a - o;
            fp = a + f;
            fm = a - f;
            // The wedge opens on the outer side, a quarter turn from the old direction. From angle
            // 0 with a bend of +30 degrees it runs from -90 to -60, which is the new piece's outer
            // edge.
            const double start = delta > 0 ? m_lastAngle - 1.5707963267948966 : m_lastAngle + 1.5707963267948966;
            glm::vec2 centre = a;
            sector(centre, h, static_cast<float>(start), delta);
        }
    }
    const float fs = static_cast<float>(s), fe = static_cast<float>(s + len);
    quad(vert(p, U(fs), 1, K(fs)), vert(m, U(fs), 0, K(fs)), vert(bm, U(fe), 0, K(fe)), vert(bp, U(fe), 1, K(fe)));
    if (m_config.joinFringe) {
        quad(vert(fp, U(fs), 1, 0), vert(p, U(fs), 1, K(fs)), vert(bp, U(fe), 1, K(fe)), vert(b + f, U(fe), 1, 0));
        quad(vert(m, U(fs), 0, K(fs)), vert(fm, U(fs), 0, 0), vert(b - f, U(fe), 0, 0), vert(bm, U(fe), 0, K(fe)));
        m_lastFringePos = b + f;
        m_lastFringeNeg = b - f;
    }
    s += len;
    // The first piece of a stroke never ends in a cap.
    if (r <= 0 && endCap) roundCap(b, d, false, m_config.width);
    m_lastDirection = d;
    // Kept for the next piece, which begins at these edges if the bend is small; shared vertices
    // leave no seam.
    m_lastEdgePos = bp;
    m_lastEdgeNeg = bm;
    m_lastAngle = theta;
}

// Fills a wedge with 9 quads, each covering two of the 18 steps, plus a fringe quad a step if
// joinFringe is on. A negative sweep runs the other way round. The step count has to stay even for
// the loop to reach the end.
void PathEffects::sector(glm::vec2& center, float radius, float startAngle, float sweep)
{
    constexpr int COUNT = 18;
    const float r = radius, rf = radius + m_config.fringeWidth;
    const float stepAngle = sweep / static_cast<float>(COUNT);
    const uint32_t k = K(static_cast<float>(m_distance));
    const float t = kUntextured;
    auto at = [&](int j, float radiusOf) {
        const float ang = startAngle + stepAngle * static_cast<float>(j);
        return center + radiusOf * glm::vec2(std::cos(ang), std::sin(ang));
    };
    glm::vec2 q0 = at(0, r), f0 = at(0, rf);
    for (int i = 2; i <= COUNT; i += 2) {
        const glm::vec2 q1 = at(i - 1, r), q2 = at(i, r);
        quad(vert(q0, t, t, k), vert(q1, t, t, k), vert(q2, t, t, k), vert(center, t, t, k));
        if (m_config.joinFringe) {
            const glm::vec2 f1 = at(i - 1, rf), f2 = at(i, rf);
            quad(vert(q0, t, t, k), vert(q1, t, t, k), vert(f1, t, t, 0), vert(f0, t, t, 0));
            quad(vert(q1, t, t, k), vert(q2, t, t, k), vert(f2, t, t, 0), vert(f1, t, t, 0));
            f0 = f2;
        }
        q0 = q2;
    }
}

// Intersects the infinite lines through the two pairs, not the segments. The lines (0,0)-(2,2) and
// (0,2)-(2,0) give a denominator of -8 and the point (1, 1). Parallel lines have no such point and
// return a1.
glm::vec2 PathEffects::intersectPoint(glm::vec2 a1, glm::vec2 a2, glm::vec2 b1, glm::vec2 b2)
{
    const float t1 = a1.x * a2.y - a1.y * a2.x;
    const float t2 = b1.x * b2.y - b1.y * b2.x;
    const float den = (a1.x - a2.x) * (b1.y - b2.y) - (a1.y - a2.y) * (b1.x - b2.x);
    if (den == 0) return a1;
    return {(t1 * (b1.x - b2.x) - (a1.x - a2.x) * t2) / den, (t1 * (b1.y - b2.y) - (a1.y - a2.y) * t2) / den};
}

// ---- curves, arcs and figures --------------------------------------------------------------

glm::vec3 PathEffects::getcubicA(glm::vec3& a, glm::vec3& b, glm::vec3& c)
{
    // Control point just after b, an eighth of the way from a to c: a (0, 0), b (4, 0), c (8, 8)
    // gives (5, 1).
    return b + (c - a) * 0.125f;
}

// The mirror of getcubicA, just before b: the same points give (3, -1). The two lie on one line
// through b, so adjoining curves meet there without a corner.
glm::vec3 PathEffects::getcubicB(glm::vec3& a, glm::vec3& b, glm::vec3& c)
{
    return b - (c - a) * 0.125f;
}

// Draws the smoothed points not yet in the mesh. m_bezierIndex is the next one to be a join's last
// point and ends one past the list, so the next call takes up just what was appended since.
void PathEffects::joinSmoothed(bool widths)
{
    m_bezierIndex = std::max(m_bezierIndex, 2);
    const int last = static_cast<int>(m_bezierPoint.size()) - 1;
    while (m_bezierIndex <= last) {
        const int i = m_bezierIndex;
        // Only the newest point gets an end cap; one drawn for an earlier point would be removed
        // by the next join at once.
        const bool cap = i == last;
        if (widths)
            joinPoint(m_bezierPoint[i - 2], m_bezierPoint[i - 1], m_bezierPoint[i], m_bezierWidth[i - 2],
                      m_bezierWidth[i - 1], m_bezierWidth[i], cap);
        else
            joinPoint(m_bezierPoint[i - 2], m_bezierPoint[i - 1], m_bezierPoint[i], cap);
        ++m_bezierIndex;
    }
}

// Extends the stroke from the last smoothed point to the input itself, as the curve lags behind
// it. The whole tail is booked as an end cap, so the next piece removes it and draws the real
// curve instead.
void PathEffects::provisionalTail(float x, float y)
{
    if (m_bezierIndex < 2) return;
    const double distance = m_distance;
    // Done before counting: joinPoint would otherwise remove the old cap itself and make the
    // difference too small.
    removeEndCap();
    const int before = m_comp->getVertexCount();
    joinPoint(m_bezierPoint[m_bezierIndex - 2], m_bezierPoint[m_bezierIndex - 1], glm::vec2(x, y), true);
    m_endCapVertexCount = m_comp->getVertexCount() - before;
    // The tail is temporary, so the distance goes back to the end of the curve.
    m_distance = distance;
}

void PathEffects::quadTo(float x, float y, int tag, bool end)
{
    quadTo(x, y, tag, end, m_config.width);
}

// Smooths with quadratics whose ends lie midway between inputs and whose control points are the
// inputs. After a start at (0, 0), an input at (8, 0) draws from (0, 0) to (6, 0) with control (4,
// 0); the next at (16, 0) goes on from (6, 0) to (12, 0) with control (8, 0).
void PathEffects::quadTo(float x, float y, int tag, bool end, float width)
{
    if (!reloadComp() || !m_comp) return;
    if (isRepeat(x, y)) return;
    growBoundsAround(x, y, width);
    m_holdHere = m_holding;
    ++m_inputCount;
    // The first point after moveTo: the dot is cleared and a point halfway is made up as the
    // control. Setting the count to 3 keeps this from happening again in the stroke.
    if (m_inputCount == 2) {
        clear();
        m_points[1] = m_points[0] + (glm::vec3(x, y, static_cast<float>(tag)) - m_points[0]) / 2.0f;
        m_widths[1] = m_widths[0] + (width - m_widths[0]) / 2.0f;
        m_inputCount = 3;
        // The clear above emptied the smoothed lists, so the start goes in again.
        appendSmoothed(glm::vec2(m_points[0]), m_widths[0]);
        m_lastMid = m_points[0];
        m_midWidth = m_widths[0];
    }
    m_points[2] = glm::vec3(x, y, static_cast<float>(tag));
    m_widths[2] = width;
    m_pointCount = 3;
    m_control = m_points[1];
    m_nextMid = (m_points[2] + m_points[1]) / 2.0f;
    const float wMid = (m_widths[2] + m_widths[1]) / 2.0f;
    const float length = glm::distance(glm::vec2(m_lastMid), glm::vec2(m_control)) +
                         glm::distance(glm::vec2(m_control), glm::vec2(m_nextMid));
    const int steps = gfx::saturateCoordinate(static_cast<double>(length / step()) + 0.5);
    if (steps < 2) {
        // A curve this short gets no inner points. If only the start is listed, a middle point is
        // added, because joinSmoothed needs three points to draw anything.
        if (m_bezierPoint.size() == 1)
            appendSmoothed((glm::vec2(m_lastMid) + glm::vec2(m_nextMid)) / 2.0f, (m_midWidth + wMid) / 2.0f);
    } else {
        const float turn = glm::dot(glm::normalize(m_control - m_lastMid), glm::normalize(m_nextMid - m_control));
        // More pieces for sharper turns: a straight run gives 4, a turn of 60 degrees 8, and 90
        // degrees 12, which is limited to 10. Fewer steps limit it too: 3 steps turn 4 into 3,
        // made even again as 4.
        int n = static_cast<int>((1.0f - std::fabs(turn)) * 8.0f + 4.0f);
        n = std::min(n, steps);
        if (n >= 10) n = 10;
        if (n % 2 != 0) n += 1;
        const float dt = static_cast<float>(1.0 / n);
        // The width changes evenly along the curve from one midpoint to the next.
        const float dw = (wMid - m_midWidth) / static_cast<float>(n);
        float t = dt;
        for (int i = 1; i < n; ++i, t += dt)
            appendSmoothed(glm::vec2(math::ease::Bezier::quad(t, m_lastMid.x, m_control.x, m_nextMid.x),
                                     math::ease::Bezier::quad(t, m_lastMid.y, m_control.y, m_nextMid.y)),
                           m_midWidth + dw * static_cast<float>(i));
    }
    // The end point is appended exactly instead of evaluated, so rounding in the summed t cannot
    // shift it.
    appendSmoothed(glm::vec2(m_nextMid), wMid);
    joinSmoothed(true);
    // The curve stops midway to the last input, so an ending stroke gets one more join to the
    // input itself, at its own width.
    if (end && m_bezierPoint.size() >= 2) {
        const int i = m_bezierIndex;
        joinPoint(m_bezierPoint[i - 2], m_bezierPoint[i - 1], glm::vec2(x, y), m_bezierWidth[i - 2],
                  m_bezierWidth[i - 1], width, true);
    }
    m_points[0] = m_points[1];
    m_points[1] = m_points[2];
    m_widths[0] = m_widths[1];
    m_widths[1] = m_widths[2];
    m_lastMid = m_nextMid;
    m_midWidth = wMid;
    m_holdHere = false;
    saveResult();
}

void PathEffects::cubicTo(float x, float y, int tag)
{
    if (isRepeat(x, y)) return;
    if (!reloadComp() || !m_comp) return;
    growBoundsAround(x, y, m_config.width);
    const int k = m_pointCount;
    m_pointCount = k + 1;
    // One curve takes two new inputs: they fill slots 2 and 3 behind the two points kept from the
    // previous curve.
    if (k >= 0 && k < 4) m_points[k] = glm::vec3(x, y, static_cast<float>(tag));
    ++m_inputCount;
    if (m_inputCount == 2) {
        clear();
        const glm::vec3 v(x, y, static_cast<float>(tag));
        // The first input after moveTo makes a whole curve at once by filling in thirds: from (0,
        // 0) to (9, 0) the controls are (3, 0) and (6, 0), the curve ends at (7.5, 0) and the tail
        // covers the rest.
        m_points[1] = m_points[0] + (v - m_points[0]) / 3.0f;
        m_points[2] = m_points[0] + ((v - m_points[0]) / 3.0f) * 2.0f;
        m_points[3] = v;
        m_pointCount = 4;
        // Brings the count from 2 to 4, so this branch runs once in a stroke.
        m_inputCount += 2;
        appendSmoothed(glm::vec2(m_points[0]));
        m_lastMid = m_points[0];
    }
    if (m_pointCount == 4) {
        m_nextMid = (m_points[2] + m_points[3]) / 2.0f;
        const glm::vec2 p1(m_points[1]), p2(m_points[2]), last(m_lastMid), next(m_nextMid);
        const float length = glm::distance(p1, last) + glm::distance(p1, p2) + glm::distance(p2, next);
        const int steps = gfx::saturateCoordinate(length / step());
        if (steps < 2) {
            if (m_bezierPoint.size() == 1) appendSmoothed((last + next) / 2.0f);
        } else {
            const int n = cubicPieces(steps);
            const float dt = static_cast<float>(1.0 / n);
            float t = dt;
            for (int i = 1; i < n; ++i, t += dt)
                appendSmoothed(glm::vec2(math::ease::Bezier::cubic(t, last.x, p1.x, p2.x, next.x),
                                         math::ease::Bezier::cubic(t, last.y, p1.y, p2.y, next.y)));
        }
        appendSmoothed(next);
        joinSmoothed(false);
        m_lastMid = m_nextMid;
        // The last two inputs become the next curve's first control and the other side of the
        // midpoint already reached, so the curves join with a common tangent.
        m_points[0] = m_points[2];
        m_points[1] = m_points[3];
        m_pointCount = 2;
    }
    // Runs on inputs that complete no curve as well, so the stroke reaches the pen either way.
    provisionalTail(x, y);
}

void PathEffects::cubicTo2(float x, float y, int tag)
{
    if (isRepeat(x, y)) return;
    if (!reloadComp() || !m_comp) return;
    growBoundsAround(x, y, m_config.width);
    ++m_inputCount;
    if (m_inputCount == 2) {
        clear();
        m_pointCount = 4;
        m_inputCount = 4;
        appendSmoothed(glm::vec2(m_points[0]));
        // Draws the span from slot 1 to slot 2, one point behind the input, with slots 0 and 3
        // shaping its ends. At the start slot 0 doubles slot 1 and slot 2 is halfway: (0, 0) and
        // an input at (8, 0) draw as far as (4, 0).
        m_points[1] = m_points[0];
        m_points[3] = glm::vec3(x, y, static_cast<float>(tag));
        m_points[2] = m_points[0] + (m_points[3] - m_points[0]) / 2.0f;
        // In this mode z holds the distance from the point before, not the tag moveTo stored, so
        // it is set to 0 for the start.
        m_points[1].z = 0;
        m_points[2].z = m_points[3].z = glm::distance(glm::vec2(m_points[2]), glm::vec2(m_points[1]));
    } else {
        m_points[3] = glm::vec3(x, y, glm::distance(glm::vec2(x, y), glm::vec2(m_points[2])));
    }
    // The sum covers all three spans although one is drawn: 0 + 4 + 4 = 8 in the start example,
    // which with a step length of 2 makes 4 pieces.
    const float length = m_points[1].z + m_points[2].z + m_points[3].z;
    const int steps = gfx::saturateCoordinate(length / step());
    if (steps < 2) {
        if (m_bezierPoint.size() == 1) appendSmoothed((glm::vec2(m_points[1]) + glm::vec2(m_points[2])) / 2.0f);
    } else {
        const int n = cubicPieces(steps);
        const glm::vec3 a = getcubicA(m_points[0], m_points[1], m_points[2]);
        const glm::vec3 b = getcubicB(m_points[1], m_points[2], m_points[3]);
        const float dt = static_cast<float>(1.0 / n);
        float t = dt;
        for (int i = 1; i < n; ++i, t += dt)
            appendSmoothed(glm::vec2(math::ease::Bezier::cubic(t, m_points[1].x, a.x, b.x, m_points[2].x),
                                     math::ease::Bezier::cubic(t, m_points[1].y, a.y, b.y, m_points[2].y)));
    }
    appendSmoothed(glm::vec2(m_points[2]));
    joinSmoothed(false);
    provisionalTail(x, y);
    m_points[0] = m_points[1];
    m_points[1] = m_points[2];
    // Slot 3 keeps its value until the next input, and isRepeat compares with it there because the
    // count stays at 4.
    m_points[2] = m_points[3];
}

void PathEffects::cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    if (!reloadComp() || !m_comp) return;
    if (std::fabs(x - m_points[0].x) < kRepeat && std::fabs(y - m_points[0].y) < kRepeat) return;
    const int m = margin(m_config.width, m_config.fringeWidth);
    // A cubic stays inside the hull of its control points, so these and the end suffice; the start
    // was covered when it was set.
    growBounds(std::min({c1x, c2x, x}) - m, std::min({c1y, c2y, y}) - m,
               std::max({c1x, c2x, x}) + m, std::max({c1y, c2y, y}) + m);
    ++m_inputCount;
    // The first curve after moveTo replaces the dot, and clearing allows lineTo to draw the start
    // cap.
    if (m_inputCount == 2) clear();
    const glm::vec2 start(m_points[0]), c1(c1x, c1y), c2(c2x, c2y), end(x, y);
    const double length = static_cast<double>(glm::distance(start, c1)) + glm::distance(c1, c2) + glm::distance(c2, end);
    // The start point is left where it was, so the next curve begins there and no gap opens.
    if (length < 0.5) return;
    // A length of 100 with a step of 5 gives 20 pieces. There is at least one, so the division by
    // n below is defined.
    const int n = std::clamp(gfx::saturateCoordinate(length / step()), 1, kMaxExplicitCubicPieces);
    glm::vec2 prev = start;
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(1.0 * i / n);
        glm::vec2 p(math::ease::Bezier::cubic(t, start.x, c1x, c2x, x),
                    math::ease::Bezier::cubic(t, start.y, c1y, c2y, y));
        // The last piece carries the cap, except when it is also the first piece of the stroke.
        const bool cap = i == n && !(m_inputCount == 2 && i == 1);
        lineTo(prev, p, cap);
        prev = p;
    }
    m_points[0].x = x;
    m_points[0].y = y;
}

void PathEffects::arcLine(float cx, float cy, float radius, float startAngle, float sweepAngle)
{
    const float m = radius + m_config.width / 2.0f + m_config.fringeWidth + 10.0f;
    if (!reloadComp() || !m_comp) return;
    growBounds(cx - m, cy - m, cx + m, cy + m);
    const float h = m_config.width / 2.0f;
    const float da = sweepAngle / 64.0f;
    // One colour for the whole arc; m_distance is neither read nor changed here.
    const uint32_t c = m_config.getColor(0);
    const float fw = m_config.fringeWidth;
    const float t = kUntextured;
    auto at = [&](int i) {
        const float a = startAngle + da * static_cast<float>(i);
        return glm::vec2(cx + std::cos(a) * radius, cy + std::sin(a) * radius);
    };
    glm::vec2 prevPoint = at(0);
    glm::vec2 ap{0}, bp{0}, fap{0}, fbp{0};
    bool first = true;
    for (int i = 1; i <= 64; ++i) {
        const glm::vec2 pi = at(i);
        // Coincident points (radius or sweep 0) have no direction: no piece.
        if (pi == prevPoint) continue;
        const glm::vec2 d = glm::normalize(pi - prevPoint);
        const glm::vec2 n = normalOf(d);
        const glm::vec2 o = n * h;
        // The first piece starts at edges from its own normal; each later one starts at the edges
        // the previous piece ended with, so the 64 chords leave no gaps.
        if (first) {
            ap = prevPoint + o;
            bp = prevPoint - o;
        }
        const glm::vec2 a = pi + o, b = pi - o;
        quad(vert(ap, t, t, c), vert(a, t, t, c), vert(b, t, t, c), vert(bp, t, t, c));
        if (m_config.joinFringe) {
            const glm::vec2 o2 = n * (h + fw);
            if (first) {
                fap = prevPoint + o2;
                fbp = prevPoint - o2;
            }
            const glm::vec2 fa = pi + o2, fb = pi - o2;
            quad(vert(ap, t, t, c), vert(a, t, t, c), vert(fa, t, t, 0), vert(fap, t, t, 0));
            quad(vert(bp, t, t, c), vert(b, t, t, c), vert(fb, t, t, 0), vert(fbp, t, t, 0));
            if (m_config.capFringe) {
                if (first) {
                    // The ends fade out as well: a strip one fringe wide runs backwards from the
                    // start and forwards from the last point, with its outer vertices transparent.
                    const glm::vec2 l = -d * fw;
                    quad(vert(fap + l, t, t, 0), vert(fap, t, t, 0), vert(ap, t, t, c), vert(ap + l, t, t, 0));
                    quad(vert(ap + l, t, t, 0), vert(ap, t, t, c), vert(bp, t, t, c), vert(bp + l, t, t, 0));
                    quad(vert(fbp + l, t, t, 0), vert(fbp, t, t, 0), vert(bp, t, t, c), vert(bp + l, t, t, 0));
                }
                if (i == 64) {
                    const glm::vec2 l = d * fw;
                    quad(vert(fa, t, t, 0), vert(fa + l, t, t, 0), vert(a + l, t, t, 0), vert(a, t, t, c));
                    quad(vert(a, t, t, c), vert(a + l, t, t, 0), vert(b + l, t, t, 0), vert(b, t, t, c));
                    quad(vert(b, t, t, c), vert(b + l, t, t, 0), vert(fb + l, t, t, 0), vert(fb, t, t, 0));
                }
            }
            fap = fa;
            fbp = fb;
        }
        ap = a;
        bp = b;
        first = false;
        prevPoint = pi;
    }
}

void PathEffects::rect(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                       unsigned int colour)
{
    if (!reloadComp() || !m_comp) return;
    // No margin is added, as the quad has no fringe and covers just its corners.
    growBounds(std::min({x1, x2, x3, x4}), std::min({y1, y2, y3, y4}),
               std::max({x1, x2, x3, x4}), std::max({y1, y2, y3, y4}));
    const float t = kUntextured;
    quad(vert({x1, y1}, t, t, colour), vert({x2, y2}, t, t, colour), vert({x3, y3}, t, t, colour),
         vert({x4, y4}, t, t, colour));
}

void PathEffects::rect2(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    if (!reloadComp() || !m_comp) return;
    growBounds(std::min({x1, x2, x3, x4}), std::min({y1, y2, y3, y4}),
               std::max({x1, x2, x3, x4}), std::max({y1, y2, y3, y4}));
    const uint32_t c = m_config.gradient.getColor(0);
    // The corners take the texture's corners in order around the quad; for a mesh without a
    // texture addVertex replaces these coordinates.
    quad(vert({x1, y1}, 0, 0, c), vert({x2, y2}, 1, 0, c), vert({x3, y3}, 1, 1, c), vert({x4, y4}, 0, 1, c));
}

void PathEffects::circle(int cx, int cy, int radius, float width)
{
    // The outline has a point per pixel of its octant: a peer's eraser width of a million canvas
    // widths asked for gigabytes. A ring this far out lies off any view around its centre.
    if (radius > kMaxCircleRadius) return;
    std::vector<glm::ivec2> octant;
    // Integer circle stepping: d tells whether the next point keeps y or moves inwards. Radius 3
    // gives (1, 3) and (2, 2); radius 0 or less never enters the loop and draws nothing.
    int x = 0, y = radius, d = 3 - 2 * radius;
    while (x < y) {
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - y) + 10;
            y -= 1;
        }
        x += 1;
        octant.emplace_back(x, y);
    }
    const size_t s = octant.size();
    if (s == 0) return;
    std::vector<glm::ivec2> points(octant);
    points.reserve(8 * s);
    // Each further octant reads the previous one backwards, mirrored.
    for (int block = 1; block < 8; ++block) {
        // Reading the block before in reverse makes the outline one continuous path. For radius 3
        // the blocks start (1,3) (2,2), then (2,2) (3,1), then (3,-1) (2,-2).
        const size_t base = (block - 1) * s;
        for (size_t i = 0; i < s; ++i) {
            const glm::ivec2 p = points[base + s - 1 - i];
            switch (block % 4) {
                case 1:
                    points.emplace_back(p.y, p.x);
                    break;
                case 2:
                    points.emplace_back(p.x, -p.y);
                    break;
                case 3:
                    points.emplace_back(-p.y, -p.x);
                    break;
                default:
                    points.emplace_back(-p.x, p.y);
                    break;
            }
        }
    }
    // Neighbouring blocks can meet in the same point, as at (2, 2) above; line skips such an empty
    // segment.
    for (size_t k = 0; k + 1 < points.size(); ++k)
        line(static_cast<float>(points[k].x + cx), static_cast<float>(points[k].y + cy),
             static_cast<float>(points[k + 1].x + cx), static_cast<float>(points[k + 1].y + cy), width, 0xFF000000u);
}

void PathEffects::circleFill(float cx, float cy, float radius, unsigned int colour, bool fringe, float fringeWidth)
{
    if (!reloadComp() || !m_comp) return;
    const float m = radius + fringeWidth + 10.0f;
    growBounds(cx - m, cy - m, cx + m, cy + m);
    glm::vec2 rim[35], outer[35];
    for (int k = 0; k <= 34; ++k) {
        // A full turn in 34 steps, so entry 34 falls back on entry 0 and closes the disc.
        const float a = static_cast<float>(k) * 0.18479956686496735f;
        rim[k] = glm::vec2(cx + std::cos(a) * radius, cy + std::sin(a) * radius);
        outer[k] = glm::vec2(cx + std::cos(a) * (radius + fringeWidth), cy + std::sin(a) * (radius + fringeWidth));
    }
    const float t = kUntextured;
    const glm::vec2 centre(cx, cy);
    // Each of the 17 quads joins the centre to three rim points, which is why k moves by two.
    for (int k = 2; k <= 34; k += 2)
        quad(vert(centre, t, t, colour), vert(rim[k - 2], t, t, colour), vert(rim[k - 1], t, t, colour),
             vert(rim[k], t, t, colour));
    if (!fringe) return;
    for (int k = 1; k <= 34; ++k)
        quad(vert(outer[k - 1], t, t, 0), vert(outer[k], t, t, 0), vert(rim[k], t, t, colour),
             vert(rim[k - 1], t, t, colour));
}

}  // namespace effects
