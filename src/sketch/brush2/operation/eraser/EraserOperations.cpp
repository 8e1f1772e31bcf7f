/*
 * Sweeps a box between successive eraser positions and finds what it touches, for two kinds of
 * gesture. The cutting one has the box split each stroke into runs, rebuilds the runs left outside
 * as new strokes and takes the original off the page; its lists of added and removed strokes are
 * what undo and redo swap. The reporting one returns the touched shapes and leaves the page as it
 * was. Both keep the last position as the start of the next box, so positions must arrive in
 * drawing order.
 */
#include "brush2/operation/eraser/EraserOperations.h"

#include <algorithm>
#include <cmath>

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/draw2d/BrushCanvas.h"
#include "brush2/shape/LineShape.h"
#include "brush2/shape/Shape2D.h"
#include "brush2/shape/StrokeShapes.h"
#include "brush2/shape/SvgShape.h"
#include "icore/BrushLog.h"

namespace Brush2 {

namespace {
// Scales the eraser width into the box's other dimension: a width of 24 gives about 35.
constexpr float kBoxRatio = 1.45833f;
}

float eraserWidthOf(BrushContext* context)
{
    BrushCanvas* canvas = context->getScene()->getCanvas();
    // The stored width is a fraction of the canvas width: 0.02 on a canvas 1600 wide gives 32.
    // With widths following the scale, a zoom of 2 then makes it 16 canvas units, which still
    // cover 32 on screen. A zero scale skips the division.
    float width = context->getProperty()->eraserWidth.value * canvas->getCanvasWidth();
    BrushGlobalProperty* global = context->getGlobalProperty();
    if (global && global->widthRelativeToCreateScale && canvas->getScaleX() != 0) width /= canvas->getScaleX();
    return width;
}

// Fills the polygon, its corner count and its bounds together, in canvas coordinates. It has to
// run before cuts, which reads all three.
void EraserBox::build(const PointF& from, const PointF& to, float width)
{
    HitTest::getBox(polygon, size, bounds, width, width * kBoxRatio, from, to);
}

// Rejects by upright bounds first, then takes the box into the stroke's frame and splits the
// stroke's points there. The early returns leave runs untouched, so a caller may read it only
// after a true result or must pass it in empty.
bool EraserBox::cuts(LineShape& line, std::vector<HitTest::SegmentDesc>* runs) const
{
    Point low, high;
    line.getUprightBounds(&low, &high);
    if (!HitTest::RectCollision(low.x, low.y, high.x, high.y, bounds.min.x, bounds.min.y, bounds.max.x,
                                bounds.max.y))
        return false;
    // Into the stroke's own frame through its whole matrix: a stroke turned or scaled (a turned
    // selection turns its strokes) is cut where it is drawn, not where its points would lie upright.
    const Draw2d::Matrix& matrix = *line.getMatrix();
    const float* m = matrix.getMatrix();
    // Determinant of the matrix's turn and scale part: scaling by 2 and 3 gives 6, while a zero
    // scale on one axis gives 0 and leaves nothing to invert.
    const float det = m[0] * m[4] - m[1] * m[3];
    // Squashed flat, the stroke has no frame to take the box into.
    if (det == 0 || !std::isfinite(det)) return false;
    PointF local[6];
    for (int i = 0; i < size; ++i) {
        local[i] = PointF{0, 0, 0};
        matrix.inverseMapPoint(polygon[i].x, polygon[i].y, local[i].x, local[i].y);
    }
    // The bounds are taken again from the mapped corners, because the member bounds are in canvas
    // coordinates and would not match the stroke's own points.
    HitTest::FastRegion box{};
    HitTest::getMaxBox(local, size, box);
    std::vector<HitTest::SegmentDesc> found = HitTest::SpliteLineCollision(local, size, box, *line.getPoints());
    // A single run marked OUT means the whole stroke lies outside the box, so it counts as no hit
    // although the list is not empty.
    const bool hit = !found.empty() && !(found.size() == 1 && found[0].segmentflag == HitTest::OUT);
    if (runs) *runs = std::move(found);
    return hit;
}

// The width is fixed here for the whole gesture, so a later zoom or setting change does not alter
// it. Both positions begin at the start point, which makes the first box reach from there to the
// first added point.
DrawFreeEraserOperation2::DrawFreeEraserOperation2(BrushContext* context, const PointF& start)
    : Operation(context), m_width(eraserWidthOf(context)), m_previous(start), m_current(start)
{
    m_newShapes.reserve(50);
}

// A stroke without a width list, or an index outside it, gives 0 rather than an error.
float DrawFreeEraserOperation2::getCurPointWidth(LineShape& stroke, int index)
{
    std::vector<float>* widths = stroke.getPointsWidth();
    if (!widths || index < 0 || index >= static_cast<int>(widths->size())) return 0;
    return (*widths)[index];
}

// Interpolates by distance from point a: with widths 4 and 8 on points 10 apart, a cut 2.5 from a
// gives 4 + 4 * 2.5 / 10 = 5.
float DrawFreeEraserOperation2::getCurPointWidth(LineShape& stroke, const PointF& p, int a, int b)
{
    if (!stroke.getPointsWidth()) return 0;
    const std::vector<PointF>& points = *stroke.getPoints();
    // Callers pass f - 1 and l + 1, which can step past either end of the stroke. For f = 0 the
    // pair -1, 0 becomes 0, 0 and the first point's own width is returned.
    if (a < 0) a = 0;
    if (b >= static_cast<int>(points.size())) b = static_cast<int>(points.size()) - 1;
    if (a == b) return getCurPointWidth(stroke, a);
    const float wa = getCurPointWidth(stroke, a), wb = getCurPointWidth(stroke, b);
    if (wa == wb) return wa;
    const float span = std::hypot(points[b].x - points[a].x, points[b].y - points[a].y);
    // Two stroke points on one spot: no direction to interpolate along.
    if (span == 0) return wa;
    return wa + (wb - wa) * std::hypot(p.x - points[a].x, p.y - points[a].y) / span;
}

// Clones the stroke for its style, drops the cloned points and starts the piece at the given
// canvas point. It returns null when the clone is not a line, and the caller then skips that run.
std::shared_ptr<LineShape> DrawFreeEraserOperation2::createNewShape(LineShape& stroke, const PointF& start,
                                                                    MotionEvent* event, int& counter)
{
    ++counter;
    auto copy = std::dynamic_pointer_cast<LineShape>(stroke.clone(m_context, false));
    if (!copy) return nullptr;
    copy->resetPoint();
    // Its points are taken onto the canvas, turn and scale included: the piece stands upright.
    copy->resetMat();
    copy->moveTo(start);
    // An event without a frame receives one with a fresh id, so the later pieces of the same event
    // find it and share the base id.
    if (event->getShape().size() == 0) {
        copy->createId();
        event->addShape(ShapeFrame(copy->getShapeId().c_str()));
    }
    // With base id "a" the pieces become "a-eraser-1", "a-eraser-2" and so on. The counter
    // restarts with each event, so the base id is what tells the pieces of two events apart.
    copy->setShapeId(std::string(event->getShape()[0].getShapeId()) + "-eraser-" + std::to_string(counter));
    BrushLog::d("", "createNewShape shapeId = %s", copy->getShapeId().c_str());
    return copy;
}

// Sorts a cut stroke into the undo lists. A piece made earlier in this gesture is just forgotten,
// since undo must not bring it back: when A is cut into B and C, and B then into D, the old list
// holds A and the new list C and D.
void DrawFreeEraserOperation2::addOldShape(const std::shared_ptr<Shape>& shape)
{
    auto remnant = std::find(m_newShapes.begin(), m_newShapes.end(), shape);
    if (remnant != m_newShapes.end()) {
        m_newShapes.erase(remnant);
        return;
    }
    // Any stroke the gesture cut, also one that reached the page during it, comes back on undo.
    if (std::find(m_oldShapes.begin(), m_oldShapes.end(), shape) == m_oldShapes.end())
        m_oldShapes.push_back(shape);
}

void DrawFreeEraserOperation2::addPoint(MotionEvent* event)
{
    if (!event || !m_context) return;
    // Undone while the eraser is still down: what it cut comes back and the rest of the gesture
    // cuts nothing. Cutting the restored strokes again would leave both the old and the new
    // pieces in this step, and the redo would lay them over one another.
    if (m_executedOnce && !isAdd()) return;
    ++m_pointCount;
    int counter = 0;
    // The old end becomes the new start before the box is built, so consecutive boxes join and a
    // fast move leaves no gap between them.
    m_previous = m_current;
    m_current = PointF{event->getX(), event->getY(), event->getDt()};
    m_box.build(m_previous, m_current, m_width);
    // Only what the box may touch; the list is ours, the page changes as strokes are cut.
    std::vector<std::shared_ptr<Shape>> shapes;
    // Pieces added below do not enter this list, so a piece is first tested against the next box,
    // not the one that made it.
    m_context->getScene()->shapesNear(m_box.bounds, shapes);
    for (const std::shared_ptr<Shape>& shape : shapes) {
        auto* line = dynamic_cast<LineShape*>(shape.get());
        if (!line || !line->getVisible() || line->getShapeType() == 2010 || line->getShapeType() == 2015)
            continue;
        std::vector<HitTest::SegmentDesc> runs;
        if (!m_box.cuts(*line, &runs)) continue;
        const Draw2d::Matrix& matrix = *line->getMatrix();
        const std::vector<PointF>& points = *line->getPoints();
        // Maps a point of the stroke onto the canvas and keeps its dt. Pieces have their matrix
        // reset, so each point given to them must pass through here.
        auto canvas = [&](const PointF& p) {
            PointF c{0, 0, p.dt};
            matrix.mapPoint(p.x, p.y, c.x, c.y);
            return c;
        };
        // Strokes without per-point widths hand an empty list to their pieces.
        const bool perPoint = line->getIsVirtualWidth();
        for (const HitTest::SegmentDesc& run : runs) {
            // Just the runs outside the box survive. A stroke lying wholly inside has none and is
            // removed without leaving a piece.
            if (run.segmentflag != HitTest::OUT) continue;
            // The pen's widths are computed before they are read, as the pieces copy and
            // interpolate them below.
            if (line->getShapeType() == 2007)
                if (auto* pen = dynamic_cast<PenLineShape*>(line)) pen->doCalculateWidth();
            // Both indices are inclusive and name original stroke points. The flag tells whether a
            // cut point has to be added before f, after l, or both. In each case one width is
            // pushed for every point handed to the piece, which keeps the two lists in step.
            const int f = run.startIndex, l = run.endIndex;
            std::vector<float> widths;
            auto push = [&](float w) {
                if (perPoint) widths.push_back(w);
            };
            std::shared_ptr<LineShape> remnant;
            switch (run.flag) {
                // Cut at both ends: f = 3 and l = 5 give the head cut, points 3, 4 and 5, and the
                // tail cut, so five widths, l - f + 3.
                case HitTest::HEAD_AND_TAIL:
                    widths.reserve(l - f + 3);
                    push(getCurPointWidth(*line, run.headPoint, f - 1, f));
                    remnant = createNewShape(*line, canvas(run.headPoint), event, counter);
                    if (!remnant) break;
                    for (int i = f; i <= l; ++i) {
                        remnant->moveTo(canvas(points[i]));
                        push(getCurPointWidth(*line, i));
                    }
                    push(getCurPointWidth(*line, run.tailPoint, l, l + 1));
                    remnant->up(canvas(run.tailPoint));
                    break;
                // Cut at the start only, so the stroke's own point l closes the piece. With f
                // equal to l the piece is the cut point and that one point.
                case HitTest::ONLY_HEAD:
                    widths.reserve(l - f + 2);
                    push(getCurPointWidth(*line, run.headPoint, f - 1, f));
                    remnant = createNewShape(*line, canvas(run.headPoint), event, counter);
                    if (!remnant) break;
                    if (f == l) {
                        push(getCurPointWidth(*line, f));
                        remnant->up(canvas(points[f]));
                    } else {
                        for (int i = f; i < l; ++i) {
                            remnant->moveTo(canvas(points[i]));
                            push(getCurPointWidth(*line, i));
                        }
                        remnant->up(canvas(points[l]));
                        push(getCurPointWidth(*line, l));
                    }
                    break;
                // Cut at the end only: the piece opens on the stroke's point f and the tail cut
                // closes it.
                case HitTest::ONLY_TAIL:
                    widths.reserve(l - f + 2);
                    remnant = createNewShape(*line, canvas(points[f]), event, counter);
                    if (!remnant) break;
                    push(getCurPointWidth(*line, f));
                    for (int i = f + 1; i <= l; ++i) {
                        remnant->moveTo(canvas(points[i]));
                        push(getCurPointWidth(*line, i));
                    }
                    push(getCurPointWidth(*line, run.tailPoint, l, l + 1));
                    remnant->up(canvas(run.tailPoint));
                    break;
                // No cut end: the run starts and ends on stroke points. A one-point run uses its
                // point twice, to start and to finish, and so gets two widths.
                default:
                    widths.reserve(l - f + 1);
                    remnant = createNewShape(*line, canvas(points[f]), event, counter);
                    if (!remnant) break;
                    push(getCurPointWidth(*line, f));
                    for (int i = f + 1; i < l; ++i) {
                        remnant->moveTo(canvas(points[i]));
                        push(getCurPointWidth(*line, i));
                    }
                    remnant->up(canvas(points[l]));
                    push(getCurPointWidth(*line, l));
                    break;
            }
            if (!remnant) continue;
            remnant->setPointsWidth(widths);
            m_context->addShape(remnant, true);
            m_newShapes.push_back(remnant);
        }
        // The original goes only after its runs are done, because they index into its points and
        // read its matrix. The old list then keeps it alive for undo.
        line->destory();
        m_context->removeShape(shape);
        addOldShape(shape);
    }
}

void DrawFreeEraserOperation2::up()
{
    BrushLog::w("", "DrawFreeEraserOperation2::up point count = %d", m_pointCount);
}

// The first call only marks the step as executed, since addPoint has already changed the page.
// Later calls are redos: they put the pieces back and take the originals off.
void DrawFreeEraserOperation2::reExec()
{
    if (!m_executedOnce) {
        m_executedOnce = true;
        return;
    }
    for (auto& s : m_newShapes) {
        s->rebuild();
        m_context->addShape(s, false);
    }
    for (auto& s : m_oldShapes) {
        s->destory();
        m_context->removeShape(s);
    }
}

// Mirror of the redo: the pieces leave the page first, then the originals are rebuilt and added.
void DrawFreeEraserOperation2::unExec()
{
    for (auto& s : m_newShapes) {
        s->destory();
        m_context->removeShape(s);
    }
    for (auto& s : m_oldShapes) {
        s->rebuild();
        m_context->addShape(s, false);
    }
}

DrawFreeEraserOperation3::DrawFreeEraserOperation3(BrushContext* context, const PointF& start)
    : Operation(context), m_width(eraserWidthOf(context)), m_previous(start), m_current(start)
{
}

// The polygon is closed by the modulo, so with six corners the last edge runs from 5 to 0. The
// polyline stays open, and a single point has no segment to test.
bool DrawFreeEraserOperation3::segmentsCollision(std::vector<PointF> polygon, std::vector<PointF> polyline)
{
    if (polyline.empty() || polygon.empty()) return false;
    for (size_t i = 0; i + 1 < polyline.size(); ++i)
        for (size_t j = 0; j < polygon.size(); ++j)
            if (HitTest::LineSegmentCollision(polyline[i], polyline[i + 1], polygon[j],
                                              polygon[(j + 1) % polygon.size()]))
                return true;
    return false;
}

// Collects what the newest box touches and leaves removal to the caller. A shape still on the page
// when the next box touches it is reported and counted again, so the hit count is not a number of
// distinct shapes.
std::vector<std::shared_ptr<Shape>> DrawFreeEraserOperation3::addPoint(MotionEvent* event)
{
    std::vector<std::shared_ptr<Shape>> hits;
    if (!event || !m_context) return hits;
    m_previous = m_current;
    m_current = PointF{event->getX(), event->getY(), event->getDt()};
    ++m_pointCount;
    EraserBox box;
    box.build(m_previous, m_current, m_width);
    std::vector<std::shared_ptr<Shape>> shapes;
    m_context->getScene()->shapesNear(box.bounds, shapes);
    // Copies just the corners in use; the array has room for six.
    const std::vector<PointF> polygon(box.polygon, box.polygon + box.size);
    for (const std::shared_ptr<Shape>& shape : shapes) {
        if (!shape->getVisible() || !shape->getEnableEraser() || shape->getShapeType() == 1012) continue;
        bool hit = false;
        if (auto* line = dynamic_cast<LineShape*>(shape.get())) {
            hit = box.cuts(*line, nullptr);
        } else {
            // A shape that is neither a line nor a Shape2D has no finer test here, so being near
            // the box is enough.
            bool candidate = true;
            if (auto* flat = dynamic_cast<Shape2D*>(shape.get())) {
                std::vector<PointF> corners;
                for (int type : {5, 11, 9, 7}) {
                    const Point c = flat->getAnchorPoint(type);
                    corners.push_back(PointF{c.x, c.y, 0});
                }
                // Tested both ways round and then edge against edge; one positive answer is
                // enough.
                candidate = HitTest::ShapeCollision(polygon, corners) ||
                            HitTest::ShapeCollision(corners, polygon) || segmentsCollision(polygon, corners);
            }
            // A drawing's box is mostly empty: it is hit only where its strokes run.
            if (candidate && shape->getShapeType() == 1002) {
                auto* svg = dynamic_cast<SvgShape*>(shape.get());
                candidate = svg && svg->pathHitTest(polygon.data(), static_cast<int>(polygon.size()));
            }
            hit = candidate;
        }
        if (!hit) continue;
        hits.push_back(shape);
        ++m_hitCount;
    }
    return hits;
}

void DrawFreeEraserOperation3::up()
{
    BrushLog::w("", "DrawFreeEraserOperation3::up point count = %d", m_pointCount);
}

}  // namespace Brush2
