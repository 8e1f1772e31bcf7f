/*
 * Turns motion events into the vertices of a stroke mesh as they arrive. onMotion hands an event
 * to stream_input_point, which asks the width function for a raw point, lets the interpolation
 * function emit virtual points, and has quads built, coloured and appended for them. The quad
 * builders read the newest points from assembly and carry edges from quad to quad in smoothTemp,
 * so a down event resets both before the first point goes in. End caps and end bands are a suffix
 * whose vertex count is kept, so that it can be taken off before the stroke grows.
 */
#include "graphics/effects/art/VirtualPen.h"

#include <algorithm>
#include <cmath>

#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"

namespace VirtualPen {

using Brush::Color4B;
using Brush::V3F_C4B_T2F;
using Brush::V3F_C4B_T2F_Quad;
using Brush::Vec2;

// Assembly context

Assembly_context::Assembly_context()
    : motions(new StreamSampler<effects::MotionEvent>(5)),
      virtualPoints(new StreamSampler<VirtualPoint>(5)),
      rawPoints(new StreamSampler<VirtualPoint>(5))
{
}

Assembly_context::~Assembly_context()
{
    delete motions;
    delete virtualPoints;
    delete rawPoints;
}

// Stores the point with its distance from the previous one and adds that distance to the line
// length. Points at x = 0, 3 and 7 get segLen 0, 3 and 4, and lineLen ends at 7. passCount goes on
// rising after the history is full at five.
void Assembly_context::addVirtualPoint(VirtualPoint point)
{
    if (virtualPoints->getSize() == 0) {
        lineLen = 0;
    } else {
        lastSegmentLen = Vec2::distance(point.pos, virtualPoints->getPrevData(0)->pos);
        lineLen += lastSegmentLen;
    }
    point.segLen = lastSegmentLen;
    virtualPoints->addData(point);
    ++passCount;
}

void Assembly_context::reset()
{
    // lastSegmentLen has to be cleared too, because addVirtualPoint hands it unchanged to the
    // first point of a stroke.
    lineLen = 0;
    lastSegmentLen = 0;
    passCount = 0;
    motions->clean();
    virtualPoints->clean();
    rawPoints->clean();
}

// Pen

VirtualPen::VirtualPen(gfx::World* w, int zOrder)
    : pointPool(ObjectPool<VirtualPoint>::New(10)), quadPool(ObjectPool<V3F_C4B_T2F_Quad>::New(10))
{
    // configs[8] is half the side of a tile_quad square, and configs[7] is the step of
    // linear_interpolation_func, where 0 would emit nothing.
    setConfig(8, 30);
    setConfig(7, 20);
    initShape2dComp(w, zOrder);
}

VirtualPen::~VirtualPen()
{
    // The component and the entity are given back through world, so the world has to outlive the
    // pen. The pools then free just their idle objects.
    destoryShape2dComp();
    delete pointPool;
    delete quadPool;
}

// An index outside 0 to 10 is ignored and leaves configs unchanged.
void VirtualPen::setConfig(int index, int value)
{
    if (index >= 0 && index <= 10) configs[index] = value;
}

// Gives -1 for an index out of range, which a caller can't tell from a stored -1.
int VirtualPen::getConfig(int index) const
{
    return index >= 0 && index <= 10 ? configs[index] : -1;
}

void VirtualPen::setWidth(float width)
{
    // Held like a coordinate: a peer's NaN or far-out width cast straight to int gave INT_MIN,
    // a stroke as wide as the board.
    configs[0] = gfx::saturateCoordinate(width);
}

void VirtualPen::setFeature(int index, int value)
{
    if (index >= 0 && index <= 4) features[index] = value;
}

void VirtualPen::updateViewSize(float width, float height, float scale)
{
    viewWidth = width;
    viewHeight = height;
    viewScale = scale;
}

// Action 1 starts a stroke and action 2 ends it. The reset comes before the previous motion is
// read, so a down finds no history and goes in through the early return.
void VirtualPen::onMotion(effects::MotionEvent& event)
{
    if (event.action == 1) {
        assembly.reset();
        smoothTemp.reset();
        directionSmoothTemp.reset();
        if (gfx::Shape2dComp* mesh = getShape2dComp()) mesh->clear();
    } else if (event.action == 2) {
        if (gfx::Shape2dComp* mesh = getShape2dComp()) mesh->setStable(gfx::STABLE_DONE);
    }
    const effects::MotionEvent* prevPtr = assembly.getPrevMotion(0);
    if (!prevPtr) {
        stream_input_point(event);
        return;
    }
    const effects::MotionEvent prev = *prevPtr;
    // A down followed at once by an up: the midpoint gives the curve the three points it needs.
    if (event.action == 2 && assembly.getMotionCount() == 1) {
        // A down at (10, 10) and an up at (30, 50) give a midpoint of (20, 30). It is a copy of
        // the up and keeps action 2, but bezier_interpolation_func still returns at it, because
        // the history then holds two raw points.
        effects::MotionEvent mid = event;
        mid.x = (prev.x + event.x) / 2;
        mid.y = (prev.y + event.y) / 2;
        stream_input_point(mid);
    }
    stream_input_point(event);
}

void VirtualPen::afterMotion()
{
    if (opt.sufBindTextureColor) opt.sufBindTextureColor();
}

// Runs one motion through the pipeline. The raw point and the quads are borrowed from the pools
// and go back before the method ends.
void VirtualPen::stream_input_point(effects::MotionEvent event)
{
    // Stored first, because velocity_variable_width_func counts and averages the motions with the
    // current one included.
    assembly.addMotion(event);
    VirtualPoint* raw = opt.variable_width_func ? opt.variable_width_func(event) : nullptr;
    // Without a raw point the motion stays in the history, but nothing is drawn for it.
    if (!raw) return;
    assembly.addRawVirtualPoint(*raw);
    if (opt.interpolation_func) {
        opt.interpolation_func([this](VirtualPoint p) {
            // The point must be in the history before the quad is built, since the builders take
            // it as getPrevVirtualPoint(0).
            assembly.addVirtualPoint(p);
            V3F_C4B_T2F_Quad* quad = opt.quad_func ? opt.quad_func() : nullptr;
            // A builder that joins two points returns null at the first virtual point of a stroke.
            if (!quad) return;
            if (opt.bindTextureColor) opt.bindTextureColor(quad);
            addQuad(quad);
            // addQuad has passed the corners on by value, so the same quad can be lent out for the
            // next point.
            quadPool->recycle(quad);
        });
    }
    pointPool->recycle(raw);
}

// Width functions

VirtualPoint* VirtualPen::none_variable_width_func(effects::MotionEvent event)
{
    // A pooled point still holds the values of its last use, so all four fields are written here.
    VirtualPoint* p = pointPool->obtain();
    p->pos = {event.x, event.y};
    p->width = static_cast<float>(configs[0]);
    p->action = event.action;
    p->segLen = 0;
    return p;
}

// Starts from the fixed width and replaces it when features[1] is on: configs[9] = 1 goes by
// direction and 0 by distance. With another mode the fixed width stays.
VirtualPoint* VirtualPen::velocity_variable_width_func(effects::MotionEvent event)
{
    VirtualPoint* p = none_variable_width_func(event);
    if (features[1] == 0) return p;
    const float base = static_cast<float>(configs[0]);
    if (configs[9] == 1) {
        const int n = assembly.getMotionCount();
        // The third motion just seeds widthUtil with the starting direction, and this point keeps
        // the base width. Motions at (0, 0), (10, 0) and (20, 0) average to (10, 0), which gives
        // the direction (1, 0).
        if (n == 3) {
            const effects::MotionEvent avg = assembly.getAverageMotion(3);
            const effects::MotionEvent first = *assembly.getPrevMotion(2);
            const Vec2 dir = Vec2::normalize({avg.x - first.x, avg.y - first.y});
            widthUtil.setBaseWidth(base);
            widthUtil.angleToWidth(event.x, event.y, dir.x, dir.y, true);
        } else if (n > 3) {
            // The history holds at most five motions, so this is the mean of four at the fourth
            // motion and of five from then on.
            const effects::MotionEvent avg = assembly.getAverageMotion(5);
            p->width = widthUtil.angleToWidth(event.x, event.y, avg.x, avg.y, false);
        }
    } else if (configs[9] == 0) {
        if (event.action == 1) {
            // The down event sets the base width before the first distance is measured.
            widthUtil.setBaseWidth(base);
            p->width = widthUtil.distToWidth(event.x, event.y, true);
        } else {
            p->width = widthUtil.distToWidth(event.x, event.y, false);
        }
    }
    return p;
}

// Interpolation

void VirtualPen::none_interpolation_func(const EmitFunc& emit)
{
    if (const VirtualPoint* raw = assembly.getRawVirtualPoint(0)) emit(*raw);
}

// Walks from the last virtual point towards the raw point in equal steps and leaves the rest for
// the next call. With a step of 20 and a raw point 50 away, points come at 20 and 40; the last 10
// are covered once a later raw point is far enough off.
void VirtualPen::linear_interpolation_func(const EmitFunc& emit)
{
    const auto step = static_cast<float>(configs[7]);
    const VirtualPoint* rawPtr = assembly.getRawVirtualPoint(0);
    if (!rawPtr) return;
    const VirtualPoint raw = *rawPtr;
    const VirtualPoint* lastPtr = assembly.getPrevVirtualPoint(0);
    if (!lastPtr) {
        // The first point goes straight into the history without emit, so no quad is built for it;
        // it is where the walk starts.
        assembly.addVirtualPoint(raw);
        return;
    }
    // A copy is needed, because emit adds to the history that lastPtr points into.
    VirtualPoint last = *lastPtr;
    // A step of 0 or less would never reach the raw point.
    if (!(step > 0)) return;
    for (float d = Vec2::distance(last.pos, raw.pos); d > step; d = Vec2::distance(last.pos, raw.pos)) {
        VirtualPoint q;
        q.pos = last.pos + (raw.pos - last.pos) * (step / d);
        q.width = last.width;
        q.action = 3;
        emit(q);
        last = q;
    }
}

// Draws a quadratic curve from the midpoint of the two older raw points to the midpoint of the two
// newer ones, with the middle point as control. The next piece starts where this one ends and
// leaves along the same raw segment, so the pieces join without a corner.
void VirtualPen::bezier_interpolation_func(const EmitFunc& emit)
{
    const VirtualPoint* p0p = assembly.getRawVirtualPoint(0);
    const VirtualPoint* p1p = assembly.getRawVirtualPoint(1);
    const VirtualPoint* p2p = assembly.getRawVirtualPoint(2);
    // Three raw points are needed, which is why onMotion adds a midpoint to a stroke of just a
    // down and an up.
    if (!p0p || !p1p || !p2p) return;
    const VirtualPoint p0 = *p0p, p1 = *p1p, p2 = *p2p;
    const Vec2 m1 = (p1.pos + p2.pos) * 0.5f;
    const Vec2 m2 = (p0.pos + p1.pos) * 0.5f;
    const float len = Vec2::distance(m1, m2);
    // Saturated before the clamp: a peer's far or broken point gives no number an int can hold.
    const int steps = std::clamp(gfx::saturateCoordinate(std::floor(len / 8)), 2, 128);
    // A distance of 100 gives floor(12.5) = 12 steps. t then runs from 0 to 11/12: the end m2 is
    // left out, because the next piece emits it as its own start.
    const auto dt = static_cast<float>(1.0 / steps);
    float t = 0;
    // The curve starts at a midpoint, so the down point itself is emitted first to fill the gap
    // before it.
    if (p2.action == 1) emit(p2);
    for (int i = 0; i < steps; ++i) {
        VirtualPoint q;
        const float a = powf(1 - t, 2);
        const auto b = static_cast<float>(2.0 * (1 - t) * t);
        const float c = t * t;
        q.pos = m1 * a + p1.pos * b + m2 * c;
        // The width is blended with the same weights as the position. Widths 4, 8 and 12 for p2,
        // p1 and p0 give 6 at t = 0 and 8 at t = 0.5.
        if (features[1]) {
            const double u = 1.0 - t;
            q.width = static_cast<float>(u * u * (p1.width + p2.width) * 0.5 + 2 * u * t * p1.width +
                                         static_cast<double>(t) * t * (p0.width + p1.width) * 0.5);
        } else {
            q.width = p0.width;
        }
        q.action = 3;
        t += dt;
        emit(q);
    }
    // No further piece follows an up, so the stroke is led to its true end here.
    if (p0.action == 2) emit(p0);
}

// Mesh

void VirtualPen::initShape2dComp(gfx::World* w, int zOrder)
{
    // Without a world the entity keeps its empty value, getShape2dComp returns null, and the
    // drawing methods add nothing.
    if (!w) return;
    world = w;
    gfx::DB* db = world->getDB();
    entity = world->newEntity();
    if (gfx::Shape2dComp* mesh = db->getShape2dTable()->newComp(entity)) {
        mesh->setVisible(true);
        mesh->setBlend(gfx::BLEND_PREMULTIPLIED);
        mesh->setLayer(gfx::LAYER_FRONT);
        mesh->setStable(gfx::STABLE_NONE);
        mesh->setZOrder(static_cast<uint16_t>(zOrder));
        if (texture) {
            mesh->setTex2d(texture);
            mesh->setBatchId(static_cast<uint16_t>(texture->id));
        }
    }
    db->getTransformTable()->newComp(entity);
}

void VirtualPen::destoryShape2dComp()
{
    // The empty value set at the end makes a second call do nothing. The component is deleted
    // while its entity still exists.
    if (!world || entity == 0xFFFFFFFFu) return;
    world->getDB()->getShape2dTable()->deleteComp(entity);
    world->destroyEntity(entity);
    entity = 0xFFFFFFFFu;
}

// Looks the component up by entity at each call instead of keeping a pointer; callers have to
// check for null.
gfx::Shape2dComp* VirtualPen::getShape2dComp() const
{
    if (!world || entity == 0xFFFFFFFFu) return nullptr;
    return world->getDB()->getShape2dTable()->comp(entity);
}

void VirtualPen::setTexture(gfx::Tex2d* tex)
{
    // The texture is remembered even when there is no mesh. A null texture leaves the mesh with
    // the one it had.
    texture = tex;
    gfx::Shape2dComp* mesh = getShape2dComp();
    if (!mesh || !tex) return;
    mesh->setTex2d(tex);
    mesh->setBatchId(static_cast<uint16_t>(tex->id));
}

void VirtualPen::setRendererType(int type)
{
    if (gfx::Shape2dComp* mesh = getShape2dComp()) mesh->setType(type);
}

void VirtualPen::setCompVisible(bool visible)
{
    if (gfx::Shape2dComp* mesh = getShape2dComp()) mesh->setVisible(visible);
}

int VirtualPen::getVertexCount() const
{
    const gfx::Shape2dComp* mesh = getShape2dComp();
    return mesh ? mesh->getVertexCount() : 0;
}

// Adds one vertex and widens the mesh bound around it; z is not passed on. A vertex at (10, 20)
// asks for a box from (8, 18) to (12, 22).
void VirtualPen::addVertex(V3F_C4B_T2F& vertex, gfx::Shape2dComp* mesh)
{
    if (!mesh) return;
    gfx::PosTexColorVertex out;
    out.init(vertex.x, vertex.y, vertex.u, vertex.v, vertex.colors.getColor());
    mesh->addVertex(out);
    // This is a copy, so the widened bound has to be set back at the end.
    geom::Rect bound = mesh->getBound();
    // Saturated (and in double, where 2 pixels still count at any distance): a far vertex (a
    // peer's point) wrapped through an int drops out of the bound, which clips the stroke.
    const double x = vertex.x, y = vertex.y;
    const geom::Rect box = gfx::saturatedBox(x - 2, y - 2, x + 2, y + 2);
    gfx::unionOf(bound, box.left, box.top, box.right, box.bottom);
    mesh->setBound(bound);
}

// Corners are stored as a1, a2, b1, b2. Sending 0, 1, 3, 2 walks around the outline; in stored
// order two edges would cross.
void VirtualPen::addQuad(V3F_C4B_T2F_Quad* quad)
{
    gfx::Shape2dComp* mesh = getShape2dComp();
    addVertex(quad->v[0], mesh);
    addVertex(quad->v[1], mesh);
    addVertex(quad->v[3], mesh);
    addVertex(quad->v[2], mesh);
}

V3F_C4B_T2F_Quad* VirtualPen::takeQuad()
{
    V3F_C4B_T2F_Quad* q = quadPool->obtain();
    // Positions are not cleared here: a builder must write x, y and z of the four corners, as
    // setCorners does.
    for (V3F_C4B_T2F& v : q->v) {
        v.u = v.v = 0;
        v.colors = {};
    }
    return q;
}

void VirtualPen::anti_alias_shade_box(V3F_C4B_T2F& vertex, const Vec2& position, Color4B colour)
{
    vertex.x = position.x;
    vertex.y = position.y;
    vertex.z = 1.0f;
    vertex.colors = colour;
    vertex.u = 0;
    vertex.v = 0;
}

void VirtualPen::appendQuad(const Vec2& a, Color4B ca, const Vec2& b, Color4B cb, const Vec2& c, Color4B cc,
                            const Vec2& d, Color4B cd)
{
    // Corners are sent in the order given, so unlike the stored corners of a quad they must
    // already run around the outline.
    gfx::Shape2dComp* mesh = getShape2dComp();
    V3F_C4B_T2F v;
    anti_alias_shade_box(v, a, ca);
    addVertex(v, mesh);
    anti_alias_shade_box(v, b, cb);
    addVertex(v, mesh);
    anti_alias_shade_box(v, c, cc);
    addVertex(v, mesh);
    anti_alias_shade_box(v, d, cd);
    addVertex(v, mesh);
}

// Shared by direction_smooth_quad and anti_sufBindTextureColor, so that the side bands and the end
// band have the same outer colour.
Color4B VirtualPen::bandColor() const
{
    Color4B e = Color4B::ParseInt(configs[3]);
    if (features[4]) {
        e.r = 255;
        e.g = 255;
        e.a = 255;
    }
    return e;
}

// Quad builders

static void setCorners(V3F_C4B_T2F_Quad* q, const Vec2& a1, const Vec2& a2, const Vec2& b1, const Vec2& b2)
{
    // The builders rely on this order: both sides of the start, then both sides of the end, with
    // side 1 first.
    const Vec2* corners[4] = {&a1, &a2, &b1, &b2};
    for (int i = 0; i < 4; ++i) {
        q->v[i].x = corners[i]->x;
        q->v[i].y = corners[i]->y;
        q->v[i].z = 1.0f;
    }
}

// Joins the two newest virtual points with a quad whose sides lie half a width from the centre
// line. The cap and the bands go straight into the mesh, so they come before the returned quad.
V3F_C4B_T2F_Quad* VirtualPen::smooth_quad()
{
    // The start cap has to wait for the second point, which gives the stroke a direction. dir
    // points back from the second point to the first, so this half disc faces the opposite way to
    // the one at the end.
    if (configs[4] == 2 && assembly.getPassVirtualPointCount() == 2) {
        const VirtualPoint* q = assembly.getPrevVirtualPoint(0);
        const VirtualPoint* p = assembly.getPrevVirtualPoint(1);
        if (p && q) {
            Vec2 center = p->pos;
            Vec2 dir = p->pos - q->pos;
            insert_line_cap(p->width / 2, center, dir);
        }
    }
    const VirtualPoint* ap = assembly.getPrevVirtualPoint(1);
    const VirtualPoint* bp = assembly.getPrevVirtualPoint(0);
    if (!ap || !bp) return nullptr;
    const VirtualPoint a = *ap, b = *bp;
    V3F_C4B_T2F_Quad* quad = takeQuad();
    const Vec2 n = Vec2::normalize(Vec2::perp(a.pos - b.pos));
    const float hA = a.width / 2, hB = b.width / 2;
    Vec2 a1 = a.pos + n * hA, a2 = a.pos - n * hA;
    const Vec2 b1 = b.pos + n * hB, b2 = b.pos - n * hB;
    // Starting from the end corners of the previous quad gives both quads one common edge, so a
    // bend leaves no gap between them.
    if (smoothTemp.hasPrev) {
        a1 = smoothTemp.prevEnd1;
        a2 = smoothTemp.prevEnd2;
    }
    smoothTemp.prevEnd1 = b1;
    smoothTemp.prevEnd2 = b2;
    smoothTemp.hasPrev = true;
    setCorners(quad, a1, a2, b1, b2);
    // The bands fade from the stroke colour at the side to the configs[3] colour outside. With a
    // width of 10 and a band of 2, the side is 5 from the centre line and the outer edge 7.
    if (features[0]) {
        const auto band = static_cast<float>(configs[2]);
        Vec2 a1o = a1 + n * band, a2o = a2 - n * band;
        const Vec2 b1o = b1 + n * band, b2o = b2 - n * band;
        if (smoothTemp.hasPrevBand) {
            a1o = smoothTemp.prevBandEnd1;
            a2o = smoothTemp.prevBandEnd2;
        }
        smoothTemp.prevBandEnd1 = b1o;
        smoothTemp.prevBandEnd2 = b2o;
        smoothTemp.hasPrevBand = true;
        const Color4B c = Color4B::ParseInt(configs[1]);
        const Color4B e = Color4B::ParseInt(configs[3]);
        appendQuad(a1o, e, a1, c, b1, c, b1o, e);
        appendQuad(a2, c, a2o, e, b2o, e, b2, c);
    }
    return quad;
}

// Builds a strip like a flat nib held at one angle: corners are offset along a fixed side, not
// across the travel. The strip is therefore widest when moving along the nib direction and thin
// when moving along the side.
V3F_C4B_T2F_Quad* VirtualPen::direction_smooth_quad()
{
    const VirtualPoint* ap = assembly.getPrevVirtualPoint(1);
    const VirtualPoint* bp = assembly.getPrevVirtualPoint(0);
    const VirtualPoint* r0 = assembly.getRawVirtualPoint(0);
    const VirtualPoint* r1 = assembly.getRawVirtualPoint(1);
    if (!ap || !bp || !r0 || !r1) return nullptr;
    const VirtualPoint a = *ap, b = *bp;
    // The first two raw points set the nib for the whole stroke; the next down event releases it.
    if (!directionSmoothTemp.fixed) {
        directionSmoothTemp.fixed = true;
        directionSmoothTemp.nibDirection = Vec2::normalize(r0->pos - r1->pos);
        directionSmoothTemp.nibSide = Vec2::normalize(Vec2::perp(directionSmoothTemp.nibDirection));
        smoothTemp.reset();
    }
    V3F_C4B_T2F_Quad* quad = takeQuad();
    float wA = a.width, wB = b.width;
    const Vec2 s = Vec2::normalize(b.pos - a.pos);
    // Against the nib direction the corners change sides, so the strip does not twist.
    if (Vec2::dot(s, directionSmoothTemp.nibDirection) < 0) {
        wB = -wB;
        // Just the first quad needs its start flipped, since later ones take a1 and a2 from
        // smoothTemp.
        if (assembly.getPassVirtualPointCount() == 2) wA = -wA;
    }
    const Vec2& side = directionSmoothTemp.nibSide;
    Vec2 a1 = a.pos + side * (wA / 2), a2 = a.pos - side * (wA / 2);
    const Vec2 b1 = b.pos + side * (wB / 2), b2 = b.pos - side * (wB / 2);
    if (smoothTemp.hasPrev) {
        a1 = smoothTemp.prevEnd1;
        a2 = smoothTemp.prevEnd2;
    }
    smoothTemp.prevEnd1 = b1;
    smoothTemp.prevEnd2 = b2;
    smoothTemp.hasPrev = true;
    setCorners(quad, a1, a2, b1, b2);
    if (features[0]) {
        const auto band = static_cast<float>(configs[2]);
        // The band is offset across the travel, not along the nib side. m turns round with the
        // travel just as the corners do, so it still points outwards from a1.
        const Vec2 m = Vec2::normalize(Vec2::perp(s));
        Vec2 a1o = a1 + m * band, a2o = a2 - m * band;
        const Vec2 b1o = b1 + m * band, b2o = b2 - m * band;
        if (smoothTemp.hasPrevBand) {
            a1o = smoothTemp.prevBandEnd1;
            a2o = smoothTemp.prevBandEnd2;
        }
        smoothTemp.prevBandEnd1 = b1o;
        smoothTemp.prevBandEnd2 = b2o;
        smoothTemp.hasPrevBand = true;
        const Color4B c = Color4B::ParseInt(configs[1]);
        const Color4B e = bandColor();
        appendQuad(a1o, e, a1, c, b1, c, b1o, e);
        appendQuad(a2, c, a2o, e, b2o, e, b2, c);
        // The side bands leave the start edge open. These two quads close it once per stroke,
        // reaching one band width back from the outer corners.
        if (!smoothTemp.startBandDone) {
            const Vec2 s1 = a1o - s * band, s2 = a2o - s * band;
            appendQuad(a1, c, a1o, e, s1, e, s2, e);
            appendQuad(a1, c, a2, c, a2o, e, s2, e);
            smoothTemp.startBandDone = true;
        }
    }
    return quad;
}

// Builds an upright square around the newest point, so unlike the strips it works from the first
// point on. With configs[8] at 30, a point at (100, 50) gives a square from (70, 20) to (130, 80).
V3F_C4B_T2F_Quad* VirtualPen::tile_quad()
{
    const VirtualPoint* p = assembly.getPrevVirtualPoint(0);
    if (!p) return nullptr;
    const auto h = static_cast<float>(configs[8]);
    V3F_C4B_T2F_Quad* quad = takeQuad();
    setCorners(quad, {p->pos.x - h, p->pos.y - h}, {p->pos.x - h, p->pos.y + h}, {p->pos.x + h, p->pos.y - h},
               {p->pos.x + h, p->pos.y + h});
    return quad;
}

// Colour hooks

void VirtualPen::color_bindTextureColor(V3F_C4B_T2F_Quad* quad)
{
    const Color4B c = Color4B::ParseInt(configs[1]);
    for (V3F_C4B_T2F& v : quad->v) v.colors = c;
}

// removeVertex gets a count and no position, so this has to run while the suffix is still the last
// thing in the mesh. Clearing the count keeps a second call from taking off stroke vertices.
void VirtualPen::popup_preBindTextureColor()
{
    if (gfx::Shape2dComp* mesh = getShape2dComp()) mesh->removeVertex(suffixVertexCount);
    suffixVertexCount = 0;
}

// Puts a round cap on the current end. It is temporary: the count kept here lets
// popup_preBindTextureColor take it off before the next points.
void VirtualPen::line_cap_sufBindTextureColor()
{
    if (assembly.getPassVirtualPointCount() <= 2) return;
    const VirtualPoint* p = assembly.getPrevVirtualPoint(1);
    const VirtualPoint* q = assembly.getPrevVirtualPoint(0);
    if (!p || !q) return;
    Vec2 center = q->pos;
    Vec2 dir = q->pos - p->pos;
    const int before = getVertexCount();
    // The radius is 0.4 less than half the width, so a width of 10 gives 4.6.
    insert_line_cap(static_cast<float>(static_cast<double>(q->width) / 2 - 0.4), center, dir);
    suffixVertexCount = getVertexCount() - before;
}

// Closes the end of the bands with two quads reaching one band width ahead of the newest point. It
// needs the corners that a quad builder leaves in smoothTemp when features[0] is on.
void VirtualPen::anti_sufBindTextureColor()
{
    const VirtualPoint* newest = assembly.getPrevVirtualPoint(0);
    const VirtualPoint* second = assembly.getPrevVirtualPoint(1);
    if (!newest || !second || !smoothTemp.hasPrev || !smoothTemp.hasPrevBand) return;
    const Vec2 t = Vec2::normalize(newest->pos - second->pos);
    const auto band = static_cast<float>(configs[2]);
    const Color4B c = Color4B::ParseInt(configs[1]);
    const Color4B e = bandColor();
    const Vec2 e1 = smoothTemp.prevBandEnd1 + t * band;
    const Vec2 e2 = smoothTemp.prevBandEnd2 + t * band;
    const int before = getVertexCount();
    appendQuad(smoothTemp.prevBandEnd1, e, smoothTemp.prevEnd1, c, smoothTemp.prevEnd2, c, e1, e);
    appendQuad(smoothTemp.prevEnd2, c, smoothTemp.prevBandEnd2, e, e2, e, e1, e);
    suffixVertexCount = getVertexCount() - before;
}

// Draws a half disc as a fan of wedges with a fading fringe, starting at the normal n and ending
// opposite it. It makes 32 calls of appendQuad, or 128 vertices.
void VirtualPen::insert_line_cap(float r, Vec2& center, Vec2& direction)
{
    const Vec2 n = Vec2::normalize(Vec2::perp(direction));
    // acosf gives an angle from 0 to pi off the y axis and loses the side, so the sign comes from
    // the x part. For n = (-1, 0) the angle is -pi/2, and (sin, cos) gives n back.
    float a = acosf(Vec2::dot(n, {0, 1}));
    if (Vec2::dot(n, {1, 0}) < 0) a = -a;
    constexpr int kRim = 16;
    // Sixteen rim points have 15 gaps, so the step is 12 degrees and the last point completes the
    // 180.
    const auto step = static_cast<float>(3.141592653589793 / (kRim - 1));
    const Color4B c = Color4B::ParseInt(configs[1]);
    const Color4B e;  // transparent
    const auto band = static_cast<float>(configs[2]);
    Vec2 prevRim = center;
    Vec2 prevDir{0, 1};
    for (int i = 0; i < kRim; ++i) {
        const Vec2 u{sinf(a), cosf(a)};
        const Vec2 rim = center + u * r;
        // Giving prevRim twice makes a triangle out of four vertices. The first one has no area,
        // because prevRim still is the centre.
        appendQuad(center, c, prevRim, c, prevRim, c, rim, c);
        appendQuad(rim + u * band, e, rim, c, prevRim, c, prevRim + prevDir * band, e);
        prevRim = rim;
        prevDir = u;
        a += step;
    }
}

}  // namespace VirtualPen
