/*
 * Keeps a path of cubic curves, where each point carries the control points of the curve that
 * leads to it, and draws, hit-tests, saves and restores it. Points stay in local coordinates:
 * drawMatrix takes them to the canvas, and drawing then takes them on to the view. m_drawn counts
 * the points already given to m_effects, so onDraw only adds the rest. rebuild sets the count back
 * to 0 to send the whole path again, while destory moves it beyond any point so that nothing is
 * drawn until a rebuild.
 */
#include "brush2/shape/SvgLineShape.h"

#include <climits>
#include <cmath>

#include "BrushShape.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/shape/LineShape.h"
#include "common/BrushConfigNew.h"
#include "common/HitTest.h"

namespace Brush2 {

// One coordinate of a cubic Bezier curve: a and d are its ends, b and c its control values. At t =
// 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so 0, 0, 8, 8 gives 4.
float cubic(float t, float a, float b, float c, float d)
{
    const float u = 1 - t;
    return a * u * u * u + 3 * b * t * u * u + 3 * c * t * t * u + d * t * t * t;
}

SvgLineShape::SvgLineShape(BrushContext* context) : Shape(context)
{
    m_shapeType = SHAPE_SVG_LINE;
    m_config.stepLength = 8.0f;
    m_config.blend = 6;
    m_config.roundCap = true;
    m_config.capFringe = true;
    m_config.joinFringe = true;
    m_points.reserve(1024);
}

// The points are copied whatever flag says; it only goes to the base. The effects are not taken
// over, because the destructor deletes m_effects and two shapes must not own the same one.
SvgLineShape::SvgLineShape(const SvgLineShape& other, BrushContext* context, bool flag)
    : Shape(other, context, flag), m_closed(other.m_closed), m_config(other.m_config)
{
    m_points.reserve(other.m_points.size());
    for (const LinePoint& p : other.m_points) addPoint(p);
}

SvgLineShape::~SvgLineShape()
{
    delete m_effects;
}

std::shared_ptr<Shape> SvgLineShape::clone(BrushContext* context, bool flag)
{
    return std::make_shared<SvgLineShape>(*this, context, flag);
}

void SvgLineShape::init(int zIndex, HandleValue<float> width, HandleValue<unsigned int> colour, int layer)
{
    setWidth(width);
    setColor(colour);
    setZIndex(zIndex);
    m_config.layer = layer;
    // getLineWidth reads m_width, so setWidth has to come first.
    m_config.width = getLineWidth();
    m_config.gradient.addItem(effects::PercentValue(0, colour.value));
    // A negative zIndex asks the scene for a level of its own, or becomes 0 without a scene. The
    // second setZIndex then replaces the negative value stored above.
    if (zIndex < 0) {
        Scene* scene = m_context ? m_context->getScene() : nullptr;
        zIndex = scene ? scene->getZOrderManager()->requestLevel(effects::LEVEL_BRUSH) : 0;
    }
    m_config.zOrder = zIndex;
    setZIndex(zIndex);
}

// Only the end point is replaced; its control points stay. A point that is already drawn shows its
// new place after a rebuild.
bool SvgLineShape::updatePointAt(const Point* p, int index)
{
    if (!p || index < 0 || index >= static_cast<int>(m_points.size())) return false;
    m_points[static_cast<size_t>(index)].point = Point(p->x, p->y, p->dt);
    return true;
}

// The pointer leads into the vector, so it must not be kept across a call that adds or clears
// points.
LinePoint* SvgLineShape::getPointAt(int index)
{
    if (index < 0 || index >= static_cast<int>(m_points.size())) return nullptr;
    return &m_points[static_cast<size_t>(index)];
}

float SvgLineShape::getLineWidth()
{
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    if (!scene) return 0;
    BrushCanvas* c = scene->getCanvas();
    BrushGlobalProperty* global = globalProperty();
    // The width grows with the zoom since creation: a shape made at scale 2 and shown at scale 3
    // passes on 1.5. A creation scale of 0 is replaced by 1 to avoid dividing by it.
    const float s =
        (!global || global->widthRelativeToCreateScale) && m_createCanvasScaleX != 0 ? m_createCanvasScaleX : 1.0f;
    return BrushConfigNew::getInstance()->getSizePx(c->getScaleX() / s, m_width.value, c->getViewWidth());
}

// When the first point's type is above 1, the path is scaled down so that the thickness of its
// line fits within the frame. Drawing and hit-testing both use this matrix and so agree on where
// the path lies.
std::shared_ptr<Draw2d::Matrix> SvgLineShape::drawMatrix()
{
    std::shared_ptr<Draw2d::Matrix> m = getMatrix();
    if (m_points.empty() || m_points.front().pointType <= 1 || !m) return m;
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    if (!scene) return m;
    BrushCanvas* c = scene->getCanvas();
    auto view = [&](float x, float y) {
        Point p;
        m->mapPoint(x, y, p.x, p.y);
        c->canvasToView(p.x, p.y, &p.x, &p.y);
        return p;
    };
    // Three corners of the local unit square give the frame's sides in the view. Measured as
    // lengths, they hold for a turned frame too.
    const Point a = view(0, 0), b = view(1, 0), d = view(1, 1);
    const float w = (b - a).length(), h = (d - b).length();
    const float inset = m_config.width + 2 * m_config.fringeWidth;
    if (w <= 0 || h <= 0) return m;
    // With a side of 100, a line width of 6 and a fringe of 2, the inset is 10 and that side is
    // scaled by 0.9.
    return LineShape::getScaleMat(m, (w - inset) / w, (h - inset) / h);
}

void SvgLineShape::onDraw()
{
    const int n = static_cast<int>(m_points.size());
    if (n == 0 || m_drawn >= n || !m_context) return;
    Scene* scene = m_context->getScene();
    effects::IBrushGraphicsBuilder* b = scene ? scene->getGraphicsBuilder() : nullptr;
    if (!b) return;
    if (!m_effects) {
        m_config.width = getLineWidth();
        m_effects = b->newPathEffects(m_config);
        if (!m_effects) return;
    }
    std::shared_ptr<Draw2d::Matrix> m = drawMatrix();
    // Returning here leaves m_drawn as it was, so the points are still waiting at the next draw.
    if (!m) return;
    BrushCanvas* c = scene->getCanvas();
    for (; m_drawn < n; ++m_drawn) {
        const LinePoint& lp = m_points[static_cast<size_t>(m_drawn)];
        float x, y;
        m->mapPoint(lp.point.x, lp.point.y, x, y);
        c->canvasToView(x, y, &x, &y);
        // The first point and any point of type 0 start a new piece; the others continue from the
        // point before them with a curve.
        if (m_drawn == 0 || lp.pointType == 0) {
            m_effects->moveTo(x, y, lp.point.dt, m_config.width);
        } else {
            float x1, y1, x2, y2;
            m->mapPoint(lp.cp1.x, lp.cp1.y, x1, y1);
            m->mapPoint(lp.cp2.x, lp.cp2.y, x2, y2);
            c->canvasToView(x1, y1, &x1, &y1);
            c->canvasToView(x2, y2, &x2, &y2);
            m_effects->cubicTo(x1, y1, x2, y2, x, y);
        }
    }
    m_effects->close();
}

// The path becomes a polyline of its points plus the middle of each curve, so 3 points give 5
// vertices. It stays in canvas coordinates, and the polygon, of at least three points, must be in
// the same ones.
bool SvgLineShape::pathHitTest(const PointF* points, int count)
{
    if (m_points.empty() || !points || count < 3) return false;
    std::shared_ptr<Draw2d::Matrix> m = drawMatrix();
    if (!m) return false;
    std::vector<PointF> polyline;
    polyline.reserve(m_points.size() * 2);
    Point prev;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const LinePoint& lp = m_points[i];
        Point p;
        m->mapPoint(lp.point.x, lp.point.y, p.x, p.y);
        if (i > 0) {
            Point c1, c2;
            m->mapPoint(lp.cp1.x, lp.cp1.y, c1.x, c1.y);
            m->mapPoint(lp.cp2.x, lp.cp2.y, c2.x, c2.y);
            polyline.push_back(
                PointF{cubic(0.5f, prev.x, c1.x, c2.x, p.x), cubic(0.5f, prev.y, c1.y, c2.y, p.y), 0});
        }
        polyline.push_back(PointF{p.x, p.y, 0});
        prev = p;
    }
    HitTest::FastRegion box;
    HitTest::getMaxBox(points, count, box);
    const std::vector<HitTest::SegmentDesc> pieces =
        HitTest::SpliteLineCollision(points, count, box, polyline);
    // Two or more pieces mean that the polygon's outline cuts the path. A path left whole counts
    // as hit only when it lies inside.
    return pieces.size() >= 2 || (pieces.size() == 1 && pieces[0].segmentflag == HitTest::IN);
}

void SvgLineShape::destory()
{
    m_drawn = INT_MAX;
    if (m_effects) m_effects->clear();
}

// The effects hold their own config, so the new width and colour go there as well as into
// m_config, which only serves when effects are created. Each gradient is reset first, or the old
// colour would remain beside the new one.
void SvgLineShape::rebuild()
{
    m_drawn = 0;
    m_config.width = getLineWidth();
    m_config.gradient.reset();
    m_config.gradient.addItem(effects::PercentValue(0, m_color.value));
    if (m_effects) {
        m_effects->clear();
        effects::PathConfig& held = m_effects->getPathConfig();
        held.width = m_config.width;
        held.gradient.reset();
        held.gradient.addItem(effects::PercentValue(0, m_color.value));
    }
}

void SvgLineShape::setVisible(bool visible)
{
    Shape::setVisible(visible);
    if (m_effects) m_effects->setVisible(visible);
}

void SvgLineShape::updateColor(HandleValue<unsigned int>& colour)
{
    m_color = colour;
    // A hidden shape only stores the colour; it reaches the effects with a later rebuild.
    if (getVisible()) rebuild();
}

void SvgLineShape::updateWidth(HandleValue<float>& width)
{
    m_width = width;
    geometryChanged();
    if (getVisible()) rebuild();
}

bool SvgLineShape::serialize(BrushProto::Shape& out)
{
    Shape::serialize(out);
    BrushProto::SvgLineShape* ext = out.MutableExtension(BrushProto::svgLineShape);
    for (const LinePoint& lp : m_points) {
        BrushProto::LinePoint* q = ext->add_points();
        q->mutable_point()->set_x(lp.point.x);
        q->mutable_point()->set_y(lp.point.y);
        q->mutable_cp1()->set_x(lp.cp1.x);
        q->mutable_cp1()->set_y(lp.cp1.y);
        q->mutable_cp2()->set_x(lp.cp2.x);
        q->mutable_cp2()->set_y(lp.cp2.y);
        // The point's type travels in the count field, and deserialize reads it back from there.
        // The dt of a point is not recorded.
        q->set_count(lp.pointType);
    }
    return true;
}

// The base goes first because init below reads the z index, width and colour it restores. A record
// without the extension leaves the present points in place.
bool SvgLineShape::deserialize(const BrushProto::Shape& in)
{
    Shape::deserialize(in);
    if (in.HasExtension(BrushProto::svgLineShape)) {
        m_points.clear();
        for (const BrushProto::LinePoint& q : in.GetExtension(BrushProto::svgLineShape).points()) {
            LinePoint lp;
            lp.point = Point(q.point().x(), q.point().y());
            lp.cp1 = Point(q.cp1().x(), q.cp1().y());
            lp.cp2 = Point(q.cp2().x(), q.cp2().y());
            lp.pointType = q.count();
            m_points.push_back(lp);
        }
    }
    fitPoints();
    init(getZIndex(), m_width, m_color, 1);
    return true;
}

}  // namespace Brush2
