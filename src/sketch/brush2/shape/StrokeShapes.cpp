/*
 * Three kinds of stroke built on LineShape: one with a stored width per point, one that keeps a
 * start and an end, and one drawn with a repeating texture. Points come in through addPoint and
 * onDraw passes them on to the path effects. The pen keeps m_pointsWidth in step with m_points,
 * index by index, and m_calcPointWidth tells whether those widths may still be recalculated. The
 * straight line rewrites its two points as the end moves and draws only while m_needsRebuild is
 * set. The textured stroke loads its texture on construction and unloads it on destruction.
 */
#include "brush2/shape/StrokeShapes.h"

#include <cmath>

#include "BrushShape.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "graphics/world/Tex2d.h"

namespace Brush2 {

PenLineShape::PenLineShape(BrushContext* context) : LineShape(context)
{
    m_shapeType = SHAPE_PEN_LINE;
    m_isVirtualWidth = true;
}

// m_calcPointWidth starts false, so drawing the copy keeps the copied widths and does not run the
// algorithm over them again.
PenLineShape::PenLineShape(const PenLineShape& other, BrushContext* context, bool copyPoints)
    : LineShape(other, context, false), m_calcPointWidth(false), m_widthSegment(other.m_widthSegment)
{
    // The base copy would call the base addPoint; the pen's widths follow its own copy.
    if (copyPoints) {
        for (const PointF& p : other.m_points) LineShape::addPoint(p);
        m_pointsWidth = other.m_pointsWidth;
    }
}

std::shared_ptr<Shape> PenLineShape::clone(BrushContext* context, bool copyPoints)
{
    return std::make_shared<PenLineShape>(*this, context, copyPoints);
}

bool PenLineShape::addPoint(const PointF& p)
{
    // A point the base refuses gets no width, or the two lists would drift apart and
    // doCalculateWidth would give up.
    if (!LineShape::addPoint(p)) return false;
    // m_restoringWidth is negative except while deserialize replays a record, so a live point
    // takes the current line width.
    m_pointsWidth.push_back(m_restoringWidth >= 0 ? m_restoringWidth : getLineWidth(false));
    return true;
}

// The base handles the release first, so the last calculation sees the points it leaves. After
// that the widths are final.
void PenLineShape::up(PointF p)
{
    LineShape::up(p);
    if (m_calcPointWidth) {
        doCalculateWidth();
        m_calcPointWidth = false;
    }
}

void PenLineShape::resetPoint()
{
    m_points.clear();
    m_pointsWidth.clear();
}

// Widths handed in are taken as final: with the flag down, the next draw does not calculate over
// them.
void PenLineShape::setPointsWidth(std::vector<float>& widths)
{
    m_pointsWidth = widths;
    m_calcPointWidth = false;
}

void PenLineShape::doCalculateWidth()
{
    if (!m_calcPointWidth || static_cast<size_t>(m_handedCount) >= m_points.size()) return;
    // The algorithm needs one width per point and a segment inside the points.
    if (m_points.empty() || m_pointsWidth.size() != m_points.size()) return;
    const int n = static_cast<int>(m_points.size());
    // A segment left from other points may reach past these. With n = 3, a headEndIdx of 5 resets
    // both indices, not just the one out of range.
    if (m_widthSegment.headEndIdx < 0 || m_widthSegment.headEndIdx >= n || m_widthSegment.tailStartIdx < 0 ||
        m_widthSegment.tailStartIdx >= n)
        m_widthSegment = {};
    utils::VirtualWidthAlgorithm::calculateWidth(m_widthSegment, m_points, m_pointsWidth, getLineWidth(false),
                                                 m_isClose);
    // New widths also change points already handed to the effects, so the count returns to 0
    // together with the clear and the stroke is drawn again from its start.
    m_handedCount = 0;
    if (m_lineEffects) m_lineEffects->clear();
}

void PenLineShape::onDraw()
{
    // An open stroke has its widths worked out again as it grows. The first draw that finds it
    // closed does so a last time and drops the flag.
    if (isDraw() && m_calcPointWidth) {
        doCalculateWidth();
        if (m_isClose) m_calcPointWidth = false;
    }
    LineShape::onDraw();
}

// An index without a stored width falls back to the uniform line width. Otherwise the stored width
// follows the zoom: 4 stored at creation scale 1 gives 8 at scale 2, and in a view 500 wide on a
// canvas 1000 wide it gives 4.
float PenLineShape::getPointWidth(int index, bool inView)
{
    if (index < 0 || static_cast<size_t>(index) >= m_pointsWidth.size()) return getLineWidth(inView);
    float w = m_pointsWidth[static_cast<size_t>(index)];
    BrushCanvas* c = canvas();
    if (!c) return w;
    BrushGlobalProperty* global = globalProperty();
    // A missing global property counts as widths relative to the creation scale. A creation scale
    // of 0 is replaced by 1 to keep the division below valid.
    const float s =
        (!global || global->widthRelativeToCreateScale) && m_createCanvasScaleX != 0 ? m_createCanvasScaleX : 1.0f;
    w *= c->getScaleX() / s;
    if (inView && c->getCanvasWidth() != 0) w = w * c->getViewWidth() / c->getCanvasWidth();
    return w;
}

void PenLineShape::updateWidth(HandleValue<float>& width)
{
    // From a width of 0 there is no ratio: the stored widths stay as they are.
    if (m_width.value != 0 && std::isfinite(width.value / m_width.value)) {
        // The ratio needs the old m_width, so the base call that takes the new one comes last.
        // Going from 4 to 6 turns a stored 2 into 3, which keeps the taper.
        const float ratio = width.value / m_width.value;
        for (float& w : m_pointsWidth) w *= ratio;
    }
    LineShape::updateWidth(width);
}

bool PenLineShape::serialize(BrushProto::Shape& out)
{
    LineShape::serialize(out);
    BrushProto::PenLineShape* pen = out.MutableExtension(BrushProto::penLineShape);
    if (!pen) return true;
    pen->set_calcpointwidth(m_calcPointWidth);
    for (float w : m_pointsWidth) pen->add_pointswidth(w);
    return true;
}

bool PenLineShape::deserialize(const BrushProto::Shape& in)
{
    m_pointsWidth.clear();
    // Every replayed point takes the same width: worked out once.
    m_width = HandleValue<float>{in.width().handle(), in.width().value()};
    // getLineWidth depends on m_width, so the record's width has to be in place before this call.
    m_restoringWidth = getLineWidth(false);
    LineShape::deserialize(in);
    m_restoringWidth = -1;
    if (in.HasExtension(BrushProto::penLineShape)) {
        // The recorded widths replace the uniform ones gathered during the replay; a record
        // without the extension keeps the uniform ones.
        const BrushProto::PenLineShape& pen = in.GetExtension(BrushProto::penLineShape);
        m_pointsWidth.assign(pen.pointswidth().begin(), pen.pointswidth().end());
        m_calcPointWidth = pen.calcpointwidth();
    }
    // A record with another count of widths than points would break the width algorithm.
    if (m_pointsWidth.size() != m_points.size()) {
        // With 5 points, a record of 3 widths keeps them and gains two of the line width; a record
        // of 7 loses its last two.
        m_pointsWidth.resize(m_points.size(), getLineWidth(false));
        m_calcPointWidth = false;
    }
    return true;
}

StraightLineShape::StraightLineShape(BrushContext* context) : LineShape(context)
{
    m_shapeType = SHAPE_STRAIGHT_LINE;
    m_needsRebuild = false;
}

std::shared_ptr<Shape> StraightLineShape::clone(BrushContext* context, bool copyPoints)
{
    return std::make_shared<StraightLineShape>(*this, context, copyPoints);
}

// Points are stored relative to m_minPoint and the matrix translation puts them back in place. A
// start at (10, 20) with an end at (4, 30) gives a minimum of (4, 20) and stores (6, 0) and (0,
// 10).
bool StraightLineShape::addPoint(const PointF& p)
{
    geometryChanged();
    if (m_points.empty()) {
        m_minPoint = m_maxPoint = Point(p.x, p.y);
        m_points.push_back(PointF{0, 0, p.dt});
        m_matrix->setTranslate(p.x, p.y);
        return true;
    }
    // The start must be recovered in absolute coordinates before m_minPoint changes, since its
    // stored value only has meaning against the old minimum.
    const Point s(m_points.front().x + m_minPoint.x, m_points.front().y + m_minPoint.y);
    m_minPoint = Point(std::fmin(s.x, p.x), std::fmin(s.y, p.y));
    m_maxPoint = Point(std::fmax(s.x, p.x), std::fmax(s.y, p.y));
    m_matrix->setTranslate(m_minPoint.x, m_minPoint.y);
    m_points.front() = PointF{s.x - m_minPoint.x, s.y - m_minPoint.y, m_points.front().dt};
    const PointF end{p.x - m_minPoint.x, p.y - m_minPoint.y, p.dt};
    // The second point is appended and later ones overwrite it, so dragging moves the end and adds
    // no points.
    if (m_points.size() == 1)
        m_points.push_back(end);
    else
        m_points.back() = end;
    return true;
}

bool StraightLineShape::moveTo(PointF p)
{
    addPoint(p);
    m_needsRebuild = true;
    return true;
}

void StraightLineShape::up(PointF p)
{
    addPoint(p);
    m_needsRebuild = true;
    m_isClose = true;
}

void StraightLineShape::finish()
{
    m_needsRebuild = true;
    m_isClose = true;
}

void StraightLineShape::onDraw()
{
    if (!m_needsRebuild) return;
    Shape2D::onDraw();
    effects::IBrushGraphicsBuilder* b = builder();
    if (!b) return;
    if (!m_lineEffects) {
        m_lineConfig.width = getLineWidth(true);
        m_lineEffects = b->newPathEffects(m_lineConfig);
        if (!m_lineEffects) return;
    }
    // The end may have moved since the last draw, so the old segment is removed before the new one
    // goes in.
    m_lineEffects->clear();
    if (m_points.empty()) return;
    float x1, y1, x2, y2;
    if (!localToView(m_points.front(), x1, y1) || !localToView(m_points.back(), x2, y2)) return;
    m_lineEffects->line(x1, y1, x2, y2, getLineWidth(true), m_color.value);
    if (m_isClose) m_lineEffects->close();
}

bool StraightLineShape::serialize(BrushProto::Shape& out)
{
    LineShape::serialize(out);
    out.MutableExtension(BrushProto::straightLineShape);
    return true;
}

bool StraightLineShape::deserialize(const BrushProto::Shape& in)
{
    return LineShape::deserialize(in);
}

DottedLineShape::DottedLineShape(BrushContext* context) : LineShape(context)
{
    m_shapeType = SHAPE_DOTTED_LINE;
    attachTexture(context);
}

DottedLineShape::DottedLineShape(const DottedLineShape& other, BrushContext* context, bool copyPoints)
    : LineShape(other, context, copyPoints),
      m_texturePath(other.m_texturePath),
      m_closingAdded(other.m_closingAdded),
      m_endToEnd(other.m_endToEnd)
{
    attachTexture(context);
}

// Without a scene, or with a callback that is not a BrushView, m_brushView stays null, and onDraw
// and the destructor then leave the texture alone. A copy calls this too, so that each object's
// unload matches a load of its own.
void DottedLineShape::attachTexture(BrushContext* context)
{
    Scene* scene = context ? context->getScene() : nullptr;
    if (!scene) return;
    m_sceneId = scene->getSceneId();
    m_brushView = dynamic_cast<BrushView*>(scene->getSceneCallback());
    if (m_brushView) m_brushView->load(m_sceneId, m_texturePath, 0, 0, 4);
}

DottedLineShape::~DottedLineShape()
{
    if (m_brushView) m_brushView->unload(m_sceneId, m_texturePath);
}

std::shared_ptr<Shape> DottedLineShape::clone(BrushContext* context, bool copyPoints)
{
    return std::make_shared<DottedLineShape>(*this, context, copyPoints);
}

void DottedLineShape::init(int zIndex, HandleValue<float> width, HandleValue<unsigned int> colour, int layer,
                           bool selectable)
{
    m_enableSelect = selectable;
    LineShape::init(zIndex, width, colour, layer);
}

bool DottedLineShape::addPoint(const PointF& p)
{
    if (!m_endToEnd) return LineShape::addPoint(p);
    // The closing copy of the first point must stay last: A B C A loses its final A, takes D, and
    // becomes A B C D A below. Closing begins with the third point.
    if (m_closingAdded && !m_points.empty()) m_points.pop_back();
    const bool r = LineShape::addPoint(p);
    if (m_points.size() > 2) {
        m_points.push_back(m_points.front());
        m_closingAdded = true;
        m_isClose = true;
    }
    // Taking out the closing point changes a part that may already be drawn, so adding the new
    // piece alone would not do.
    rebuild();
    return r;
}

void DottedLineShape::onDraw()
{
    if (!isDraw()) return;
    // The texture may not be there at the first draws, so it is asked for again until it arrives.
    if (!m_texturePath.empty() && !m_lineConfig.texture && m_brushView) {
        if (gfx::Tex2d* tex = m_brushView->getTex(m_sceneId, m_texturePath)) {
            m_lineConfig.texture = tex;
            const float w = getLineWidth(true);
            m_lineConfig.width = w;
            if (tex->height > 0) m_lineConfig.period = static_cast<int>(w * tex->width / tex->height);
        }
    }
    LineShape::onDraw();
}

}  // namespace Brush2
