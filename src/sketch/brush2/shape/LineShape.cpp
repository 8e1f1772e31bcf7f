/*
 * Holds a stroke as points relative to its smallest corner, while the matrix carries where that
 * corner lies. Points come in through moveTo and up, from a pen or from deserialize, and addPoint
 * keeps corner, matrix and stored points in step. onDraw hands the points from m_handedCount
 * onwards to the path effects in view coordinates, so a growing stroke costs only its new points.
 * rebuild sets that count back to 0 and the whole stroke goes out again. Bounds, anchors, hit test
 * and frame are worked out from the two corners and the matrix.
 */
#include "brush2/shape/LineShape.h"

#include <cassert>
#include <climits>
#include <cmath>

#include "BrushShape.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "common/HitTest.h"

namespace Brush2 {

LineShape::LineShape(BrushContext* context) : Shape2D(context)
{
    m_shapeType = SHAPE_LINE;
    m_metaType = 1;
    m_pathEffectsFrameOnly = true;
    m_points.reserve(1024);
    m_lineConfig.stepLength = 8.0f;
    m_lineConfig.blend = 6;
    m_lineConfig.roundCap = true;
    m_lineConfig.capFringe = true;
    m_lineConfig.joinFringe = true;
    m_lineConfig.videoEffect = false;
    m_lineConfig.zOrder = 0;
}

LineShape::LineShape(const LineShape& other, BrushContext* context, bool copyPoints)
    : Shape2D(other, context, copyPoints),
      m_isClose(other.m_isClose),
      m_lineConfig(other.m_lineConfig),
      m_minPoint(other.m_minPoint),
      m_maxPoint(other.m_maxPoint),
      m_isVirtualWidth(other.m_isVirtualWidth)
{
    m_pathEffectsFrameOnly = true;
    m_points.reserve(1024);
    // The source points are already local, with their smallest corner at 0,0, so the translations
    // addPoint makes cancel out: (5,0) and then (0,3) move the matrix by +5 and then by -5.
    // Without points, the corners copied above last until the first addPoint replaces them.
    if (copyPoints)
        for (const PointF& p : other.m_points) LineShape::addPoint(p);
    if (m_isClose) m_points.shrink_to_fit();
}

LineShape::~LineShape()
{
    // The stroke owns its path effects. The copy constructor leaves the pointer null and the
    // handed count at 0, so a copy makes its own and hands over all its points.
    delete m_lineEffects;
    m_lineEffects = nullptr;
}

std::shared_ptr<Shape> LineShape::clone(BrushContext* context, bool copyPoints)
{
    return std::make_shared<LineShape>(*this, context, copyPoints);
}

void LineShape::resetGradient(unsigned int colour)
{
    // A plain colour is a gradient with a single stop at 0. The old stop has to go first, or the
    // new colour would be added beside it.
    m_lineConfig.gradient.reset();
    m_lineConfig.gradient.addItem(effects::PercentValue(0, colour));
}

void LineShape::init(int zIndex, HandleValue<float> width, HandleValue<unsigned int> colour, int layer)
{
    setWidth(width);
    setColor(colour);
    setZIndex(zIndex);
    setLayerType(layer);
    resetGradient(colour.value);
}

void LineShape::setZIndex(int z)
{
    // A negative z asks the scene for a brush level; with no context or scene it becomes 0. The
    // value is also kept in the config, because newPathEffects gets its z order from there.
    if (z < 0) {
        Scene* scene = m_context ? m_context->getScene() : nullptr;
        z = scene ? scene->getZOrderManager()->requestLevel(effects::LEVEL_BRUSH) : 0;
    }
    m_lineConfig.zOrder = z;
    Shape::setZIndex(z);
}

// Takes p in the coordinates of m_minPoint and stores it relative to that corner. After (10,10)
// the matrix has moved by 10,10 and the stored point is (0,0). Then (7,12) gives dx = -3: the
// corner becomes (7,10), the matrix moves back by 3, the first point becomes (3,0) and the new one
// is stored as (0,2). Both points still map to where they were drawn.
bool LineShape::addPoint(const PointF& p)
{
    geometryChanged();
    // Measured against the corner as it is before this point, so it has to come before m_minPoint
    // changes below.
    const float dx = p.x < m_minPoint.x ? p.x - m_minPoint.x : 0;
    const float dy = p.y < m_minPoint.y ? p.y - m_minPoint.y : 0;
    if (m_points.empty()) {
        // The origin is used only if it is not beyond p on either axis, which keeps the local
        // coordinates from going negative. With origin (7,10) a first point (10,10) is stored as
        // (3,0), and a later (7,12) moves nothing.
        if (m_hasOrigin && m_origin.x <= p.x && m_origin.y <= p.y) {
            m_minPoint = m_origin;
            m_maxPoint = Point(p.x, p.y);
            m_points.push_back(PointF{p.x - m_origin.x, p.y - m_origin.y, p.dt});
            m_matrix->postTranslate(m_origin.x, m_origin.y);
            return true;
        }
        m_minPoint = m_maxPoint = Point(p.x, p.y);
        m_points.push_back(PointF{0, 0, p.dt});
        m_matrix->postTranslate(p.x, p.y);
        return true;
    }
    m_minPoint = Point(std::fmin(m_minPoint.x, p.x), std::fmin(m_minPoint.y, p.y));
    m_maxPoint = Point(std::fmax(m_maxPoint.x, p.x), std::fmax(m_maxPoint.y, p.y));
    if (dx != 0 || dy != 0) {
        m_matrix->postTranslate(dx, dy);
        for (PointF& q : m_points) {
            q.x -= dx;
            q.y -= dy;
        }
    }
    const PointF candidate{p.x - m_minPoint.x, p.y - m_minPoint.y, p.dt};
    if (candidate.x == m_points.back().x && candidate.y == m_points.back().y) return false;
    m_points.push_back(candidate);
    return true;
}

bool LineShape::repeatsLast(const PointF& p) const
{
    // The same comparison addPoint ends with, made without reporting a geometry change or touching
    // the corners.
    if (m_points.empty()) return false;
    return p.x - m_minPoint.x == m_points.back().x && p.y - m_minPoint.y == m_points.back().y;
}

bool LineShape::moveTo(PointF p)
{
    // A pen resting in place adds nothing and causes no geometry change.
    if (repeatsLast(p)) return false;
    addPoint(p);
    return true;
}

void LineShape::up(PointF p)
{
    // A new position is added as the last point. A repeated one is not, but if it has already gone
    // out as a middle point, onDraw must hand it over again as the end. With points still waiting
    // this is not needed, since m_isClose is set before they go out. A single point has no earlier
    // path to return to, hence the two.
    if (!m_points.empty() && !repeatsLast(p))
        addPoint(p);
    else if (!m_isClose && m_points.size() >= 2 && static_cast<size_t>(m_handedCount) == m_points.size())
        m_endUnhanded = true;
    // Makes isDraw answer true even when no new point was added, so onDraw still runs and closes
    // the path effects.
    m_needsRebuild = true;
    m_isClose = true;
    // Room for a stroke being drawn; a finished one keeps only its points (a page holds thousands).
    m_points.shrink_to_fit();
}

bool LineShape::isDraw()
{
    // After destory the count is INT_MAX, so no point counts as waiting until rebuild sets it to
    // 0.
    if (!m_points.empty() && static_cast<unsigned>(m_handedCount) < m_points.size() && m_context) return true;
    return m_needsRebuild;
}

bool LineShape::localToView(const PointF& p, float& x, float& y) const
{
    Point c;
    m_matrix->mapPoint(p.x, p.y, c.x, c.y);
    return toView(c, x, y);
}

void LineShape::onDraw()
{
    if (!isDraw()) return;
    Shape2D::onDraw();
    effects::IBrushGraphicsBuilder* b = builder();
    // Returning here leaves m_handedCount alone, so the points wait for a later draw.
    if (!b) return;
    // Made on the first draw with the layer, width and colour the stroke has by then; later
    // changes of width and colour reach it through rebuild.
    if (!m_lineEffects) {
        assert(m_context && m_context->getScene() && "scene != NULL");
        m_lineConfig.layer = m_layerType;
        m_lineConfig.width = getLineWidth(true);
        resetGradient(m_color.value);
        m_lineEffects = b->newPathEffects(m_lineConfig);
        if (!m_lineEffects) return;
    }
    const int n = static_cast<int>(m_points.size());
    if (m_endUnhanded) {
        // The end point goes over again as the end, from the path before it: the stroke reaches
        // the pen as a peer's copy of it does, which gets that point only at the up.
        m_endUnhanded = false;
        // Checked again because a rebuild since the up may have set the count to 0, and then the
        // end goes out as such anyway. With 5 points all handed, the path returns to its state
        // after the fourth and the loop below sends index 4 again, now as the end point.
        if (m_handedCount == n && n >= 2) {
            m_lineEffects->setResult(m_beforeLast);
            m_handedCount = n - 1;
        }
    }
    // Several points at once (a received or replayed stroke): the caps each point would take
    // away from the one before are not drawn.
    const bool several = n - m_handedCount > 1;
    // Counted after the step back above, so an end point sent again by itself is one point and not
    // several.
    if (several) {
        m_lineEffects->holdEndCaps(true);
        m_lineEffects->expectPoints(n - m_handedCount);
    }
    while (m_handedCount < n) {
        const int i = m_handedCount;
        const float width = m_isVirtualWidth ? getPointWidth(i, true) : m_lineConfig.width;
        float x = 0, y = 0;
        localToView(m_points[i], x, y);
        if (i == 0) {
            m_lineEffects->moveTo(x, y, m_points[i].dt, width);
        } else {
            // Taken before the point goes in: this is the path setResult returns to if the same
            // point has to be sent again as the end.
            m_beforeLast = m_lineEffects->getResult();
            m_lineEffects->quadTo(x, y, m_points[i].dt, isEndPoint(i), width);
        }
        // Lets a derived stroke see or change the path after each point; the base does nothing
        // with it.
        pointResult(static_cast<unsigned>(i), m_lineEffects->getResult());
        ++m_handedCount;
    }
    if (several) m_lineEffects->holdEndCaps(false);
    if (m_isClose) {
        if (m_pathEffects) m_pathEffects->close();
        m_lineEffects->close();
    }
}

void LineShape::drawOuter()
{
    if (!m_matrix) return;
    unsigned int colour = m_frameColor;
    if (!selectable()) {
        if (m_clicked)
            colour = m_clickedFrameColor;
        else if (m_mouseIn)
            colour = m_hoverFrameColor;
    }
    if (!m_selected && !m_mouseIn && !m_clicked) return;
    // The points lie on the middle of the stroke, so the frame stands half a line width outside
    // their box.
    const float a = getLineWidth(false) / 2, w = boxWidth(), h = boxHeight();
    const PointF corners[4] = {{-a, -a, 0}, {-a, h + a, 0}, {w + a, h + a, 0}, {w + a, -a, 0}};
    float v[4][2];
    // One corner that can't be brought into the view drops the whole frame, so no partial one is
    // drawn.
    for (int i = 0; i < 4; ++i)
        if (!localToView(corners[i], v[i][0], v[i][1])) return;
    if (!m_pathEffects) return;
    for (int i = 0; i < 4; ++i)
        m_pathEffects->line(v[i][0], v[i][1], v[(i + 1) % 4][0], v[(i + 1) % 4][1], 1.0f, colour);
}

bool LineShape::hitTest(float x, float y)
{
    if (m_selected) return Shape2D::hitTest(x, y);
    float lx, ly;
    m_matrix->inverseMapPoint(x, y, lx, ly);
    // The box is tried first, as it is cheaper than going through the points. With a line width of
    // 10 and a box of 100 by 40, x from -5 to 105 and y from -5 to 45 go on to the exact test.
    const float r = getLineWidth(false) / 2;
    if (lx < -r || lx > boxWidth() + r || ly < -r || ly > boxHeight() + r) return false;
    return HitTest::PointLineCollision(lx, ly, m_points, r);
}

void LineShape::getBounds(Point* first, Point* second)
{
    const float a = getLineWidth(false) / 2;
    if (first) *first = getAnchorPoint(-a, -a);
    if (second) *second = getAnchorPoint(boxWidth() + a, boxHeight() + a);
}

void LineShape::getUprightBounds(Point* low, Point* high)
{
    const float a = getLineWidth(false) / 2, w = boxWidth() + a, h = boxHeight() + a;
    const Point corners[4] = {getAnchorPoint(-a, -a), getAnchorPoint(w, -a), getAnchorPoint(w, h),
                              getAnchorPoint(-a, h)};
    // Starting from a real corner keeps 0,0 out of the result when the stroke lies elsewhere.
    Point lo = corners[0], hi = corners[0];
    for (const Point& c : corners) {
        lo = Point(std::fmin(lo.x, c.x), std::fmin(lo.y, c.y));
        hi = Point(std::fmax(hi.x, c.x), std::fmax(hi.y, c.y));
    }
    if (low) *low = lo;
    if (high) *high = hi;
}

void LineShape::getScreenBounds(Region& region)
{
    getBounds(&region.p1, &region.p2);
    // Without a canvas the region stays in canvas coordinates.
    if (BrushCanvas* c = canvas()) {
        c->canvasToView(region.p1.x, region.p1.y, &region.p1.x, &region.p1.y);
        c->canvasToView(region.p2.x, region.p2.y, &region.p2.x, &region.p2.y);
    }
}

void LineShape::setBounds(Point first, Point second)
{
    // Only the centre of the given box counts; the stroke keeps its size. From centre (10,10),
    // bounds (0,0) to (40,20) move it by (10,0).
    const Point c = getCenterPoint();
    move((first.x + second.x) / 2 - c.x, (first.y + second.y) / 2 - c.y);
}

Point LineShape::getAnchorPoint(int type) const
{
    // These anchors lie on the box of the points, without the half line width that getBounds adds.
    const float w = boxWidth(), h = boxHeight();
    switch (type) {
        case ANCHOR_LEFT:
            return getAnchorPoint(0.0f, h / 2);
        case ANCHOR_TOP_LEFT:
            return getAnchorPoint(0.0f, 0.0f);
        case ANCHOR_TOP:
            return getAnchorPoint(w / 2, 0.0f);
        case ANCHOR_TOP_RIGHT:
            return getAnchorPoint(w, 0.0f);
        case ANCHOR_RIGHT:
            return getAnchorPoint(w, h / 2);
        case ANCHOR_BOTTOM_RIGHT:
            return getAnchorPoint(w, h);
        case ANCHOR_BOTTOM:
            return getAnchorPoint(w / 2, h);
        case ANCHOR_BOTTOM_LEFT:
            return getAnchorPoint(0.0f, h);
        default:
            return Shape2D::getAnchorPoint(type);
    }
}

bool LineShape::serialize(BrushProto::Shape& out)
{
    Shape2D::serialize(out);
    BrushProto::LineShape* line = out.MutableExtension(BrushProto::lineShape);
    if (!line) return true;
    line->set_isclose(m_isClose);
    for (const PointF& p : m_points) {
        BrushProto::Point* q = line->add_points();
        float x, y;
        // Points are written after the matrix, so position, turn and scale are already in them.
        m_matrix->mapPoint(p.x, p.y, x, y);
        q->set_x(x);
        q->set_y(y);
        q->set_dt(static_cast<float>(p.dt));
    }
    return true;
}

bool LineShape::deserialize(const BrushProto::Shape& in)
{
    Shape2D::deserialize(in);
    if (!in.HasExtension(BrushProto::lineShape)) return true;
    const BrushProto::LineShape& line = in.GetExtension(BrushProto::lineShape);
    // The stored points have been through a matrix once; keeping one here would apply it to them
    // twice.
    m_matrix->reset();
    m_isClose = line.isclose();
    // A point that is no finite number (a damaged file, a peer's record) is left out: taken in, it
    // would turn the matrix, and every point written again, into NaN.
    std::vector<const BrushProto::Point*> kept;
    kept.reserve(static_cast<size_t>(line.points_size()));
    for (const BrushProto::Point& q : line.points())
        if (std::isfinite(q.x()) && std::isfinite(q.y())) kept.push_back(&q);
    const int n = static_cast<int>(kept.size());
    // A restored stroke takes the room it needs, not the room of one being drawn.
    std::vector<PointF>().swap(m_points);
    m_points.reserve(static_cast<size_t>(n));
    // A stroke drawn right to left would move the origin at every point, shifting all the points
    // before it: quadratic in a peer's point count. The origin is taken once, up front.
    m_hasOrigin = false;
    for (const BrushProto::Point* q : kept) {
        const float x = q->x(), y = q->y();
        m_origin = m_hasOrigin ? Point(std::fmin(m_origin.x, x), std::fmin(m_origin.y, y)) : Point(x, y);
        m_hasOrigin = true;
    }
    for (int j = 0; j < n; ++j) {
        const BrushProto::Point& q = *kept[static_cast<size_t>(j)];
        const float dt = q.dt();
        // Converting a float outside the range of int is undefined in C++, so a missing,
        // non-finite or too large dt becomes 0.
        PointF p{q.x(), q.y(),
                 q.has_dt() && std::isfinite(dt) && std::fabs(dt) < 2e9f ? static_cast<int>(dt) : 0};
        if (m_isClose && j == n - 1) {
            // up adds a point only to a stroke that has one. A closed stroke of a single point is
            // therefore stored by moveTo, and up then sees a repeat and just closes it.
            if (j == 0) moveTo(p);
            up(p);
        } else {
            moveTo(p);
        }
    }
    // Points added from now on find the smallest corner by themselves again.
    m_hasOrigin = false;
    return true;
}

void LineShape::destory()
{
    Shape2D::destory();
    // Higher than any point count, so nothing more is handed over; rebuild brings the stroke back
    // by setting it to 0. The path effects object is emptied but kept for that.
    m_handedCount = INT_MAX;
    if (m_lineEffects) m_lineEffects->clear();
}

void LineShape::rebuild()
{
    Shape2D::rebuild();
    m_handedCount = 0;
    const float width = getLineWidth(true);
    m_lineConfig.width = width;
    resetGradient(m_color.value);
    if (m_lineEffects) {
        m_lineEffects->clear();
        // An object that already exists gets the new width and colour through the config it
        // returns, since newPathEffects is not called again for it.
        effects::PathConfig& held = m_lineEffects->getPathConfig();
        held.width = width;
        held.gradient.reset();
        held.gradient.addItem(effects::PercentValue(0, m_color.value));
    }
}

void LineShape::setVisible(bool visible)
{
    Shape::setVisible(visible);
    if (m_lineEffects) m_lineEffects->setVisible(visible);
}

void LineShape::updateColor(HandleValue<unsigned int>& colour)
{
    m_color = colour;
    // A hidden stroke just keeps the value; the next rebuild reads it.
    if (m_visible) rebuild();
}

void LineShape::updateWidth(HandleValue<float>& width)
{
    m_width = width;
    // Bounds and hit test include half the width, so this is reported even while the stroke is
    // hidden.
    geometryChanged();
    if (m_visible) rebuild();
}

Point LineShape::getMatSize(const std::shared_ptr<Draw2d::Matrix>& m)
{
    // Lengths of the mapped unit edges, so a turn does not change them: a scale of 3 by 2 turned
    // by 90 degrees still gives (3,2).
    Point a, b, c;
    m->mapPoint(0, 0, a.x, a.y);
    m->mapPoint(1, 0, b.x, b.y);
    m->mapPoint(1, 1, c.x, c.y);
    return Point((b - a).length(), (c - b).length());
}

Point LineShape::getMatCenter(const std::shared_ptr<Draw2d::Matrix>& m)
{
    Point a, b;
    m->mapPoint(0, 0, a.x, a.y);
    m->mapPoint(1, 1, b.x, b.y);
    return Point((a.x + b.x) / 2, (a.y + b.y) / 2);
}

std::shared_ptr<Draw2d::Matrix> LineShape::getScaleMat(const std::shared_ptr<Draw2d::Matrix>& m, float sx,
                                                       float sy)
{
    auto out = std::make_shared<Draw2d::Matrix>();
    out->setMatrix(m->getMatrix());
    out->postScale(sx, sy);
    const Point before = getMatCenter(m), after = getMatCenter(out);
    out->preTranslate(before.x - after.x, before.y - after.y);
    return out;
}

}  // namespace Brush2
