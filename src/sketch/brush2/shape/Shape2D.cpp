/*
 * Keeps a two-dimensional shape as a unit square carried onto the canvas by one matrix, and turns
 * anchor drags into changes of that matrix. A drag of a frame anchor reaches a static callback,
 * which saves the matrix and edge lengths, moves the anchor, lets afterModify undo a result that
 * is too small, and then reports the change. Corner, edge and rotation handle positions are
 * computed from the matrix on demand. Drawing waits: m_needsRebuild is raised first, and the next
 * onDraw clears the path effects and redraws frame and inside.
 */
#include "brush2/shape/Shape2D.h"

#include <cmath>

#include "BrushShape.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/shape/anchor/PointAnchor.h"
#include "icore/BrushLog.h"

namespace Brush2 {

namespace {
// Local position of each frame anchor, indexed directly by anchor type, so the rows must keep the
// order of the ANCHOR_ values. From row 4 they go round the square: left middle, top left, top
// middle, top right and on to bottom left.
const float kLocal[12][2] = {{0, 0},    {0, 0}, {0, 0},    {0, 0}, {0, 0.5f}, {0, 0},
                             {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0.5f, 1}, {0, 1}};

// Squared distance, which spares a root; whatever it is compared with has to be squared too.
float sq(const Point& a, const Point& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
}  // namespace

Shape2D::Shape2D(BrushContext* context) : Shape(context)
{
    // Without a context or property the single gradient entry falls back to colour value 0.
    m_pathConfig.gradient.addItem(effects::PercentValue(
        0, context && context->getProperty() ? context->getProperty()->normalColor.value : 0u));
    m_pathConfig.width = 2.0f;
    m_pathConfig.stepLength = 2.0f;
    m_pathConfig.roundCap = true;
    m_pathConfig.capFringe = true;
    m_pathConfig.joinFringe = true;
    m_pathConfig.videoEffect = false;
    Scene* scene = context ? context->getScene() : nullptr;
    if (scene) m_pathConfig.zOrder = scene->getZOrderManager()->getLevel(effects::LEVEL_LASER);
    // Five pixels at the density of the view's screen (118 pixels per inch without a view).
    auto* view = scene ? dynamic_cast<BrushView*>(scene->getSceneCallback()) : nullptr;
    const float ppi = view && view->getDevicePPI() > 0 ? view->getDevicePPI() : 118.0f;
    // Stored squared, to match the squared edge lengths in afterModify. At 118 pixels per inch the
    // limit is 5 * 5 = 25, at 236 it is 10 * 10 = 100.
    m_minDistance = (5 * ppi / 118) * (5 * ppi / 118);
    m_shapeType = SHAPE_2D;
    // All bits set, so a subclass can narrow the supported operations by masking bits out.
    m_metaType = -1;
    m_needsRebuild = true;
}

// m_pathEffects is left out of the list on purpose of ownership: each shape deletes its own, so
// the copy starts with null and gets a fresh one in onDraw.
Shape2D::Shape2D(const Shape2D& other, BrushContext* context, bool deep)
    : Shape(other, context, deep),
      m_pathConfig(other.m_pathConfig),
      m_frameColor(other.m_frameColor),
      m_hoverFrameColor(other.m_hoverFrameColor),
      m_clickedFrameColor(other.m_clickedFrameColor),
      m_rotateLineColor(other.m_rotateLineColor),
      m_minDistance(other.m_minDistance)
{
    m_needsRebuild = other.m_needsRebuild;
}

Shape2D::~Shape2D()
{
    delete m_pathEffects;
    m_pathEffects = nullptr;
}

effects::IBrushGraphicsBuilder* Shape2D::builder() const
{
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    return scene ? scene->getGraphicsBuilder() : nullptr;
}

BrushCanvas* Shape2D::canvas() const
{
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    return scene ? scene->getCanvas() : nullptr;
}

// False when there is no canvas; x and y are to be read only after a true result.
bool Shape2D::toView(const Point& p, float& x, float& y) const
{
    BrushCanvas* c = canvas();
    return c && c->canvasToView(p.x, p.y, &x, &y);
}

bool Shape2D::showsFrames() const
{
    BrushGlobalProperty* global = globalProperty();
    return global ? global->showShapeOuter : true;
}

bool Shape2D::inLocalSelection() const
{
    BrushContext* local = m_context ? m_context->getLocalContext() : nullptr;
    return local && local->isInSelection(this);
}

Point Shape2D::getAnchorPoint(float x, float y) const
{
    Point out;
    m_matrix->mapPoint(x, y, out.x, out.y);
    return out;
}

// Converts 42 view pixels to canvas units. A canvas 1920 wide shown in a view 960 wide gives 42 *
// 1920 / 960 = 84; without a usable view width the plain 42 is returned.
float Shape2D::getRotationDist() const
{
    BrushCanvas* c = canvas();
    if (!c || c->getViewWidth() <= 0) return 42;
    return 42 * c->getCanvasWidth() / c->getViewWidth();
}

Point Shape2D::getAnchorPoint(int type) const
{
    if (type >= ANCHOR_LEFT && type <= ANCHOR_BOTTOM_LEFT)
        return getAnchorPoint(kLocal[type][0], kLocal[type][1]);
    if (type == ANCHOR_ROTATE) {
        float dist = getRotationDist();
        BrushGlobalProperty* global = globalProperty();
        BrushCanvas* c = canvas();
        // The distance is divided by the canvas scale when the property asks for it, and also when
        // there is no property object.
        if ((!global || global->widthRelativeToCreateScale) && c && c->getScaleX() != 0) dist /= c->getScaleX();
        const Point t = getAnchorPoint(ANCHOR_TOP), b = getAnchorPoint(ANCHOR_BOTTOM);
        // An upright axis has no finite slope, so it is handled before the division below. With
        // top (50, 0), bottom (50, 100) and a distance of 42 the handle is at (50, -42).
        if (t.x == b.x) return t.y > b.y ? Point(t.x, t.y + dist) : Point(t.x, t.y - dist);
        // atan cannot tell which end of the axis is the top, so a step that lands between top and
        // bottom is turned round. Top (0, 40), bottom (30, 0) and distance 10 give a step of (6,
        // -8); both coordinates would fall between the two ends, so the result is (-6, 48).
        const float a = std::atan((t.y - b.y) / (t.x - b.x));
        const float dx = std::cos(a) * dist, dy = std::sin(a) * dist;
        float x = t.x + dx;
        if ((x > t.x && x < b.x) || (x < t.x && x > b.x)) x = t.x - dx;
        float y = t.y + dy;
        if ((y > t.y && y < b.y) || (y < t.y && y > b.y)) y = t.y - dy;
        return Point(x, y);
    }
    if (type >= ANCHOR_CUSTOM) {
        if (Anchor* anchor = getAnchor(type)) {
            const Point c = anchor->getCenterPoint();
            BrushLog::d("Shape2D::getAnchorPoint", "centerPoint=(%f, %f)", c.x, c.y);
            // An origin point is in local coordinates and follows the matrix; an anchor without
            // one stays at its own centre.
            if (const Point* origin = anchor->getOriginPoint()) return getAnchorPoint(origin->x, origin->y);
            return c;
        }
    }
    return Shape::getAnchorPoint(type);
}

// Foot of the perpendicular from p on the endless line through a and b, not limited to the
// segment. For p (120, -10) and the line (0, 0)-(0, 100) it is (0, -10).
Point Shape2D::pointProjectionAtLine(const Point& p, const Point& a, const Point& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float l = dx * dx + dy * dy;
    if (std::fabs(l) <= 0.005f) return Point(0, 0);
    const float x = (p.x * dx * dx + p.y * dy * dx + (a.x * b.y - b.x * a.y) * dy) / l;
    const float y = (p.x * dx * dy + p.y * dy * dy + (b.x * a.y - a.x * b.y) * dx) / l;
    return Point(x, y);
}

void Shape2D::moveAnchorTo(int type, Point target)
{
    // All four corners are read before anything moves, since the cases below need the old frame
    // after the matrix has changed.
    const Point tl = getAnchorPoint(ANCHOR_TOP_LEFT), tr = getAnchorPoint(ANCHOR_TOP_RIGHT);
    const Point bl = getAnchorPoint(ANCHOR_BOTTOM_LEFT), br = getAnchorPoint(ANCHOR_BOTTOM_RIGHT);
    switch (type) {
        case ANCHOR_TOP_LEFT:
            // The translation carries the whole frame, bottom right corner included. The recursive
            // call then puts that corner back where it was, so the net effect is a resize about
            // it.
            m_matrix->preTranslate(target.x - tl.x, target.y - tl.y);
            moveAnchorTo(ANCHOR_BOTTOM_RIGHT, br);
            break;
        case ANCHOR_BOTTOM_RIGHT: {
            // The share of each of the shape's own edges the target lies at, taken along that edge:
            // one coordinate of it divided by one of the edge lost all precision as the edge came
            // near upright (a shape turned by about 90 or 270 degrees, but not exactly).
            auto along = [&](const Point& p, const Point& edge) {
                const float ex = edge.x - tl.x, ey = edge.y - tl.y, len = ex * ex + ey * ey;
                // An edge shorter than 0.005 has no usable direction, so its factor is 1 and that
                // axis keeps its scale. Otherwise, with the top left at (0, 0), an edge to (100,
                // 0) and a target of (150, 50), the share is 150 * 100 / 10000 = 1.5.
                return len <= 0.000025f ? 1.0f : ((p.x - tl.x) * ex + (p.y - tl.y) * ey) / len;
            };
            const float sx = along(target, tr), sy = along(target, bl);
            // A factor near zero would flatten the matrix until it could no longer be inverted or
            // scaled back up. Negative factors pass, and mirror the shape.
            if (std::fabs(sx) <= 0.0005f || std::fabs(sy) <= 0.0005f || !std::isfinite(sx) ||
                !std::isfinite(sy))
                return;
            // Scaling acts on the local square, whose origin is the top left corner, so that
            // corner stays put and the turn is kept.
            m_matrix->postScale(sx, sy);
            break;
        }
        case ANCHOR_LEFT:
            // Projecting on the top edge drops the part of the drag that runs along the left edge,
            // so only the width changes. The other three edge anchors work the same way on their
            // own axis.
            moveAnchorTo(ANCHOR_TOP_LEFT, pointProjectionAtLine(target, tl, tr));
            break;
        case ANCHOR_TOP:
            moveAnchorTo(ANCHOR_TOP_LEFT, pointProjectionAtLine(target, tl, bl));
            break;
        case ANCHOR_RIGHT:
            moveAnchorTo(ANCHOR_BOTTOM_RIGHT, pointProjectionAtLine(target, bl, br));
            break;
        case ANCHOR_BOTTOM:
            moveAnchorTo(ANCHOR_BOTTOM_RIGHT, pointProjectionAtLine(target, tr, br));
            break;
        case ANCHOR_TOP_RIGHT: {
            // A corner between the two movable ones is split into a new top left and a new bottom
            // right. For a frame (0, 0)-(100, 100) and a target of (120, -10) these are (0, -10)
            // and (120, 100). Both are found before the first move, from the same old frame.
            const Point a = pointProjectionAtLine(target, tl, bl), b = pointProjectionAtLine(target, bl, br);
            moveAnchorTo(ANCHOR_TOP_LEFT, a);
            moveAnchorTo(ANCHOR_BOTTOM_RIGHT, b);
            break;
        }
        case ANCHOR_BOTTOM_LEFT: {
            const Point a = pointProjectionAtLine(target, tl, tr), b = pointProjectionAtLine(target, tr, br);
            moveAnchorTo(ANCHOR_TOP_LEFT, a);
            moveAnchorTo(ANCHOR_BOTTOM_RIGHT, b);
            break;
        }
        default:
            break;
    }
}

// Has to run before the matrix is touched: afterModify and roolbackModify both return to what is
// saved here. Height is taken along the left edge and width along the bottom edge, so a turned
// shape is measured correctly.
void Shape2D::beforeModify(int)
{
    m_savedMatrix.setMatrix(m_matrix->getMatrix());
    const Point tl = getAnchorPoint(ANCHOR_TOP_LEFT), bl = getAnchorPoint(ANCHOR_BOTTOM_LEFT),
                br = getAnchorPoint(ANCHOR_BOTTOM_RIGHT);
    m_savedHeightSq = sq(tl, bl);
    m_savedWidthSq = sq(br, bl);
}

bool Shape2D::afterModify(int, bool)
{
    const Point tl = getAnchorPoint(ANCHOR_TOP_LEFT), bl = getAnchorPoint(ANCHOR_BOTTOM_LEFT),
                br = getAnchorPoint(ANCHOR_BOTTOM_RIGHT);
    const float h = sq(tl, bl), w = sq(br, bl);
    // A small shape is refused only if an edge also shrank, so one that is already under the limit
    // can still be enlarged. With a limit of 25, going from 10 to 4 high is undone (16 < 25 and 16
    // < 100), while 3 to 4 passes (16 > 9) if the width did not shrink.
    if ((h < m_minDistance || w < m_minDistance) && (h < m_savedHeightSq || w < m_savedWidthSq)) {
        m_matrix->setMatrix(m_savedMatrix.getMatrix());
        return false;
    }
    return true;
}

void Shape2D::roolbackModify()
{
    m_matrix->setMatrix(m_savedMatrix.getMatrix());
}

void Shape2D::moveComp(float dx, float dy)
{
    if (m_pathEffects) m_pathEffects->moveComp(dx, dy);
}

void Shape2D::scaleComp(float sx, float sy, float px, float py)
{
    if (m_pathEffects) m_pathEffects->scaleComp(sx, sy, px, py);
}

void Shape2D::resetComp()
{
    if (m_pathEffects) m_pathEffects->resetComp();
}

// The value is a squared length, like m_minDistance itself. Only one former limit is remembered,
// so calls must be paired with resetMinDistanceEnd and not nested. Each Shape2D child keeps its
// own former limit.
void Shape2D::resetMinDistanceBegin(float value)
{
    m_lastMinDistance = m_minDistance;
    m_minDistance = value;
    for (auto& child : m_children)
        if (auto* s = dynamic_cast<Shape2D*>(child.get())) s->resetMinDistanceBegin(value);
}

void Shape2D::resetMinDistanceEnd()
{
    m_minDistance = m_lastMinDistance;
    for (auto& child : m_children)
        if (auto* s = dynamic_cast<Shape2D*>(child.get())) s->resetMinDistanceEnd();
}

// Moves the top left corner first, because the second step measures its scale from there. From (0,
// 0)-(10, 10) to (5, 5)-(25, 15), the translation gives (5, 5)-(15, 15), then the scale is 2
// across and 1 down. The turn of the shape is not changed.
void Shape2D::setBounds(Point first, Point second)
{
    const Point tl = getAnchorPoint(ANCHOR_TOP_LEFT);
    m_matrix->preTranslate(first.x - tl.x, first.y - tl.y);
    moveAnchorTo(ANCHOR_BOTTOM_RIGHT, second);
}

// Images of two opposite corners, not a sorted box: in a turned or mirrored shape the first may be
// to the right of or below the second.
void Shape2D::getBounds(Point* first, Point* second)
{
    if (first) *first = getAnchorPoint(0.0f, 0.0f);
    if (second) *second = getAnchorPoint(1.0f, 1.0f);
}

void Shape2D::getScreenBounds(Region& region)
{
    // All four corners count, since any of them can be the outermost one of a turned shape.
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    bool first = true;
    for (const auto& c : corners) {
        float x, y;
        // Without a canvas the region is left as the caller passed it.
        if (!toView(getAnchorPoint(c[0], c[1]), x, y)) return;
        if (first) {
            region.p1 = region.p2 = Point(x, y);
            first = false;
        }
        region.p1.x = std::fmin(region.p1.x, x);
        region.p1.y = std::fmin(region.p1.y, y);
        region.p2.x = std::fmax(region.p2.x, x);
        region.p2.y = std::fmax(region.p2.y, y);
    }
}

bool Shape2D::hitTest(float x, float y)
{
    Point a, b;
    getBounds(&a, &b);
    const float mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    // Turns by the shape's angle about its middle. Mapping the point and both corners back through
    // it makes the frame upright, so two range checks are enough.
    Draw2d::Matrix r;
    r.preTranslate(-mx, -my);
    r.preRotate(getRotate());
    r.preTranslate(mx, my);
    float px, py, ax, ay, bx, by;
    r.inverseMapPoint(x, y, px, py);
    r.inverseMapPoint(a.x, a.y, ax, ay);
    r.inverseMapPoint(b.x, b.y, bx, by);
    // Both orders are tried because a mirrored shape has its corners swapped. The comparisons are
    // strict, so a point exactly on the border misses, and a shape without width or height is not
    // hit at all.
    const bool inX = (px > ax && px < bx) || (px > bx && px < ax);
    const bool inY = (py > ay && py < by) || (py > by && py < ay);
    return inX && inY;
}

Anchor* Shape2D::newAnchor(int type, Point point, AnchorCallback callback, bool hidden)
{
    if (hidden) return new HidePointAnchor(m_context, this, type, point, callback);
    return new PointAnchor(m_context, this, type, point, callback);
}

void Shape2D::initAnchors()
{
    const bool scale = isSupportMeta(META_SCALE);
    auto add = [&](int type, AnchorCallback cb, bool hidden) {
        addAnchor(newAnchor(type, getAnchorPoint(type), cb, hidden));
    };
    if (scale) {
        add(ANCHOR_BOTTOM_RIGHT, onBottomRightAnchorChanged, false);
        add(ANCHOR_TOP_RIGHT, onTopRightAnchorChanged, false);
        add(ANCHOR_TOP_LEFT, onTopLeftAnchorChanged, false);
        add(ANCHOR_BOTTOM_LEFT, onBottomLeftAnchorChanged, false);
    } else {
        // Without scaling support the two corners still get anchors, but hidden ones.
        add(ANCHOR_BOTTOM_RIGHT, onBottomRightAnchorChanged, true);
        add(ANCHOR_TOP_LEFT, onTopLeftAnchorChanged, true);
    }
    if (isSupportMeta(META_SCALE_X)) {
        add(ANCHOR_RIGHT, onRightAnchorChanged, false);
        add(ANCHOR_LEFT, onLeftAnchorChanged, false);
    }
    if (isSupportMeta(META_SCALE_Y)) {
        add(ANCHOR_BOTTOM, onBottomAnchorChanged, false);
        add(ANCHOR_TOP, onTopAnchorChanged, false);
    }
    if (isSupportMeta(META_ROTATE)) add(ANCHOR_ROTATE, onRotate, false);
}

void Shape2D::updateAnchors()
{
    // Recomputes each position from the matrix, so this belongs after a change that bypassed the
    // anchors.
    for (Anchor* anchor : m_anchors) {
        auto* point = dynamic_cast<PointAnchor*>(anchor);
        if (!point) continue;
        point->placeAt(getAnchorPoint(point->getAnchorType()), getRotate());
    }
}

bool Shape2D::serialize(BrushProto::Shape& out)
{
    Shape::serialize(out);
    // The two images of the local diagonal, taken with the current turn included.
    const Point a = getAnchorPoint(0.0f, 0.0f), b = getAnchorPoint(1.0f, 1.0f);
    out.mutable_startpoint()->set_x(a.x);
    out.mutable_startpoint()->set_y(a.y);
    out.mutable_endpoint()->set_x(b.x);
    out.mutable_endpoint()->set_y(b.y);
    return true;
}

// Lowers m_needsRebuild as well, so onDraw does nothing until rebuild or setSelected raises it
// again. The pointer is nulled because the destructor deletes it too.
void Shape2D::destory()
{
    Shape::destory();
    delete m_pathEffects;
    m_pathEffects = nullptr;
    m_needsRebuild = false;
}

// Only empties the effects and raises the flag; the drawing itself follows in the next onDraw. A
// hidden shape is skipped.
void Shape2D::rebuild()
{
    if (!m_visible) return;
    Shape::rebuild();
    if (m_pathEffects) m_pathEffects->clear();
    m_needsRebuild = true;
}

void Shape2D::setVisible(bool visible)
{
    Shape::setVisible(visible);
    if (m_pathEffects) m_pathEffects->setVisible(visible);
}

void Shape2D::setSelected(bool selected)
{
    Shape::setSelected(selected);
    if (m_visible) m_needsRebuild = true;
}

void Shape2D::onDraw()
{
    if (!m_needsRebuild) return;
    // Lowered before drawing, so a request raised by drawInner survives to the next pass.
    m_needsRebuild = false;
    const bool asked =
        m_isCreating || m_isChanging || m_mouseIn || m_clicked || (m_selected && inLocalSelection());
    const bool framed = asked && showsFrames();
    if (!m_pathEffects && (framed || !m_pathEffectsFrameOnly)) {
        // The layer is filled in just before the effects are made from this configuration, as the
        // constructor does not set it.
        m_pathConfig.layer = m_layerType;
        if (effects::IBrushGraphicsBuilder* b = builder()) m_pathEffects = b->newPathEffects(m_pathConfig);
    }
    if (m_pathEffects) m_pathEffects->clear();
    if (framed) drawOuter();
    // Runs even when no effects could be made or were put off, so an override has to check
    // m_pathEffects for null.
    drawInner();
}

void Shape2D::drawOuter()
{
    if (!m_matrix || !m_pathEffects) return;
    unsigned int colour = m_frameColor;
    // A selectable shape keeps the normal frame colour; otherwise clicked takes precedence over
    // hovered.
    if (!selectable()) {
        if (m_clicked)
            colour = m_clickedFrameColor;
        else if (m_mouseIn)
            colour = m_hoverFrameColor;
    }
    const bool selected = inLocalSelection();
    if (selected || m_mouseIn || m_clicked) {
        const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        float v[4][2];
        // All corners are converted before the first line is drawn, so a failed conversion leaves
        // no partial frame.
        for (int i = 0; i < 4; ++i)
            if (!toView(getAnchorPoint(corners[i][0], corners[i][1]), v[i][0], v[i][1])) return;
        for (int i = 0; i < 4; ++i)
            m_pathEffects->line(v[i][0], v[i][1], v[(i + 1) % 4][0], v[(i + 1) % 4][1], 1.0f, colour);
        m_pathEffects->close();
        if (selected && isSupportMeta(META_ROTATE)) {
            float rx, ry;
            // Corners 0 and 3 are the top left and top right, so this line starts at the middle of
            // the top edge.
            if (toView(getAnchorPoint(ANCHOR_ROTATE), rx, ry))
                m_pathEffects->line((v[0][0] + v[3][0]) / 2, (v[0][1] + v[3][1]) / 2, rx, ry, 1.0f,
                                    m_rotateLineColor);
        }
    }
}

void Shape2D::onSizeChangeCallback(Shape* shape, const char* contextId)
{
    // A shape still being created sends no change notice from here.
    if (shape && !shape->getIsCreating()) shape->onShapeChanged(2, false, contextId);
}

void Shape2D::frameAnchorChanged(Shape* shape, Anchor* anchor, const char* contextId, int type)
{
    auto* s = dynamic_cast<Shape2D*>(shape);
    if (!s || !anchor) return;
    // The order matters: save, move, check. The result of afterModify is not needed, as it has
    // already restored the matrix on refusal; the notice is sent in both cases.
    s->beforeModify(type);
    s->moveAnchorTo(type, anchor->getCenterPoint());
    s->afterModify(type, false);
    onSizeChangeCallback(shape, contextId);
}

void Shape2D::onBottomRightAnchorChanged(Shape* s, Anchor* a, const char* c)
{
    frameAnchorChanged(s, a, c, ANCHOR_BOTTOM_RIGHT);
}
void Shape2D::onTopRightAnchorChanged(Shape* s, Anchor* a, const char* c)
{
    frameAnchorChanged(s, a, c, ANCHOR_TOP_RIGHT);
}
void Shape2D::onTopLeftAnchorChanged(Shape* s, Anchor* a, const char* c)
{
    frameAnchorChanged(s, a, c, ANCHOR_TOP_LEFT);
}
void Shape2D::onBottomLeftAnchorChanged(Shape* s, Anchor* a, const char* c)
{
    frameAnchorChanged(s, a, c, ANCHOR_BOTTOM_LEFT);
}
void Shape2D::onRightAnchorChanged(Shape* s, Anchor* a, const char* c)
{
    frameAnchorChanged(s, a, c, ANCHOR_RIGHT);
}
void Shape2D::onLeftAnchorChanged(Shape* s, Anchor* a, const char* c)
{
    frameAnchorChanged(s, a, c, ANCHOR_LEFT);
}
void Shape2D::onBottomAnchorChanged(Shape* s, Anchor* a, const char* c)
{
    frameAnchorChanged(s, a, c, ANCHOR_BOTTOM);
}
void Shape2D::onTopAnchorChanged(Shape* s, Anchor* a, const char* c)
{
    frameAnchorChanged(s, a, c, ANCHOR_TOP);
}

void Shape2D::onRotate(Shape* shape, Anchor* anchor, const char* contextId)
{
    if (!shape || !anchor) return;
    const Point p = anchor->getLastPoint(), q = anchor->getCenterPoint(), c = shape->getCenterPoint();
    const float a = (q - c).length(), b = (p - c).length(), d = (p - q).length();
    // Law of cosines: a and b are the distances from the centre to the new and the old pointer
    // position, d the distance between those two. With the centre at (0, 0), a move from (10, 0)
    // to (0, 10) gives (100 + 100 - 200) / 200 = 0, a quarter turn.
    const float k = (a * a + b * b - d * d) / (2 * a * b);
    if (std::fabs(k - 1) < 0.0001f) return;
    // Rounding can push k just below -1, where acos has no result, so a half turn is set directly.
    const float angle = std::fabs(k + 1) < 0.0001f ? 3.1415927f : std::acos(k);
    float degrees = angle * 180 / 3.14159265f;
    const bool clockWise = isClockWise(c, p, q);
    if (!clockWise) degrees = -degrees;
    // Catches a pointer exactly on the centre, where k divides by zero.
    if (!std::isfinite(degrees)) {
        BrushLog::d("RectShape::onRotate", "error degreePi=%f, angle=%f, clockWise=%s", angle, degrees,
                    clockWise ? "true" : "false");
        return;
    }
    BrushLog::d("RectShape::onRotate", "degreePi=%f, angle=%f, clockWise=%s", angle, degrees,
                clockWise ? "true" : "false");
    shape->rotate(degrees);
    shape->onShapeChanged(0, false, contextId);
}

}  // namespace Brush2
