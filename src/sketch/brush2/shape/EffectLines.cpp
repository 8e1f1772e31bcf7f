/*
 * Draws brush strokes by feeding their points, mapped to view coordinates, to brush objects made
 * by the graphics builder; it also draws an arc and a short-lived hover marker. A stroke makes its
 * brush on first draw and keeps m_handedCount as the index of the next point to hand over, so a
 * draw sends just the points added since the last one. Destroying or rebuilding a stroke deletes
 * its brush, and a later draw makes a new one from the current settings. m_endUnhanded marks a
 * stroke lifted on a point that was already sent as a move.
 */
#include "brush2/shape/EffectLines.h"

#include <algorithm>
#include <cmath>

#include "BrushShape.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "common/BrushConfigNew.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/world/World.h"

namespace Brush2 {

namespace {

// Handle and value travel together, field for field, so fromProto gives back the pair that toProto
// wrote.
void toProto(BrushProto::Width* out, const HandleValue<float>& v)
{
    out->set_handle(v.handle);
    out->set_value(v.value);
}
void toProto(BrushProto::Color* out, const HandleValue<unsigned int>& v)
{
    out->set_handle(v.handle);
    out->set_value(v.value);
}
HandleValue<float> fromProto(const BrushProto::Width& in)
{
    return {in.handle(), in.value()};
}
HandleValue<unsigned int> fromProto(const BrushProto::Color& in)
{
    return {in.handle(), in.value()};
}

// Null when there is no context; callers then fall back to empty widths or leave their members as
// they are.
BrushProperty* propertyOf(BrushContext* context)
{
    return context ? context->getProperty() : nullptr;
}

}  // namespace

// Art line

ArtLineShape::ArtLineShape(BrushContext* context) : LineShape(context)
{
    m_shapeType = SHAPE_ART_LINE1;
    if (BrushProperty* p = propertyOf(context)) m_isVirtualWidth = p->isArtBrushVirtualWidth;
}

// The pen is not taken over, since each destructor deletes the pen it holds; the copy makes its
// own when it is first drawn.
ArtLineShape::ArtLineShape(const ArtLineShape& other, BrushContext* context)
    : LineShape(other, context, true), m_lineType(other.m_lineType), m_artBrushType(other.m_artBrushType)
{
}

ArtLineShape::~ArtLineShape()
{
    delete m_artBrush;
}

// The flag is ignored: the copy constructor asks LineShape for a full copy in either case.
std::shared_ptr<Shape> ArtLineShape::clone(BrushContext* context, bool)
{
    return std::make_shared<ArtLineShape>(*this, context);
}

// Keeps the number as given and derives the shape type and pen from it. A number without a case,
// say 9, draws as type 1 with ART_PEN, yet m_lineType stays 9 and is written back as 9.
void ArtLineShape::setLineType(int type)
{
    m_lineType = type;
    switch (type) {
        case 2:
            m_shapeType = SHAPE_ART_LINE2;
            m_artBrushType = VirtualPen::ART_MARKER;
            break;
        case 3:
            m_shapeType = SHAPE_ART_LINE3;
            m_artBrushType = VirtualPen::ART_CRAYON;
            break;
        case 4:
            m_shapeType = SHAPE_ART_LINE4;
            m_artBrushType = VirtualPen::ART_C2H4;
            break;
        default:
            m_shapeType = SHAPE_ART_LINE1;
            m_artBrushType = VirtualPen::ART_PEN;
            break;
    }
}

bool ArtLineShape::serialize(BrushProto::Shape& out)
{
    LineShape::serialize(out);
    // Only the line type is stored, because setLineType derives the shape type and the pen from it
    // on reading.
    out.MutableExtension(BrushProto::artLineShape)->set_linetype(m_lineType);
    return true;
}

bool ArtLineShape::deserialize(const BrushProto::Shape& in)
{
    LineShape::deserialize(in);
    if (in.HasExtension(BrushProto::artLineShape))
        setLineType(in.GetExtension(BrushProto::artLineShape).linetype());
    return true;
}

void ArtLineShape::destory()
{
    LineShape::destory();
    delete m_artBrush;
    // Cleared because the destructor deletes the pointer again and onDraw makes a pen only when it
    // is null.
    m_artBrush = nullptr;
}

// Width, colour and z-index are given to the pen when it is made, so a change to them shows only
// through a new pen. Dropping it here makes onDraw build one.
void ArtLineShape::rebuild()
{
    LineShape::rebuild();
    delete m_artBrush;
    m_artBrush = nullptr;
}

void ArtLineShape::setVisible(bool visible)
{
    Shape::setVisible(visible);
    if (m_artBrush) m_artBrush->setVisible(visible);
}

void ArtLineShape::onDraw()
{
    Shape2D::onDraw();
    // Nothing new to hand over means no pen work at all, not even draw. A pending lift must get
    // past this test, because by then the count already equals the number of points.
    if (static_cast<size_t>(m_handedCount) >= m_points.size() && !m_endUnhanded) return;
    effects::IBrushGraphicsBuilder* b = builder();
    if (!b) return;
    if (m_endUnhanded) {
        // Lifted where it stopped: the end point went over as a move, so the pen never finished
        // the stroke (its last piece, its end and its settling). It is given the stroke again,
        // ending there, as a peer's copy and every replay of it are.
        m_endUnhanded = false;
        // Only a fully handed stroke needs the replay. With 5 points and a count of 5, the pen
        // goes and the count returns to 0, so the loop below sends all 5 again. With a count of 4
        // the pen stays, and the loop sends the last point as the lift.
        if (m_artBrush && m_handedCount == static_cast<int>(m_points.size())) {
            delete m_artBrush;
            m_artBrush = nullptr;
            m_handedCount = 0;
        }
    }
    if (!m_artBrush) {
        m_artBrush = b->newArtBrush(getZIndex());
        // The count has not moved yet, so a later draw can try again from the same point.
        if (!m_artBrush) return;
        m_artBrush->setPenMode(static_cast<VirtualPen::ArtBrushType>(m_artBrushType), getLineWidth(true),
                               static_cast<int>(m_color.value));
        m_artBrush->set_enable_virtual_width(m_isVirtualWidth);
    }
    const int n = static_cast<int>(m_points.size());
    while (m_handedCount < n) {
        const int c = m_handedCount;
        float x = 0, y = 0;
        localToView(m_points[c], x, y);
        const float dt = static_cast<float>(m_points[c].dt);
        // The first point is tested before the last, so a stroke of one point gets the down alone.
        // A closed stroke of 4 points gets down, move, move, up. While m_isClose is unset the last
        // point goes as a move, since more may follow it.
        if (c == 0) {
            m_artBrush->onBeforeMotion();
            m_artBrush->onMotionDown(0, x, y, dt, 0);
        } else if (m_isClose && c == n - 1) {
            m_artBrush->onMotionUp(0, x, y, dt, 0);
            m_artBrush->onAfterMotion();
        } else {
            m_artBrush->onMotionMove(0, x, y, dt, 0);
        }
        ++m_handedCount;
    }
    // Drawn once after the whole batch, not once per point.
    m_artBrush->draw(0);
}

// Effect lines

EffectLineShape::~EffectLineShape()
{
    delete m_effect;
}

// The pointer is cleared with the delete because onDraw takes null as the sign to make a new
// effect, and the destructor deletes whatever is left.
void EffectLineShape::dropEffect()
{
    delete m_effect;
    m_effect = nullptr;
}

void EffectLineShape::destory()
{
    LineShape::destory();
    dropEffect();
}

void EffectLineShape::rebuild()
{
    LineShape::rebuild();
    dropEffect();
}

void EffectLineShape::setVisible(bool visible)
{
    Shape::setVisible(visible);
    if (m_effect) m_effect->setVisible(visible);
}

// Sends the effect the points it has not had yet. The caller must have made m_effect first, as it
// is used here without a check.
void EffectLineShape::handOver()
{
    const int n = static_cast<int>(m_points.size());
    if (m_endUnhanded) {
        // Lifted where it stopped: the end point went over as a move; the effect still needs
        // the lift to finish the stroke (close its path, end its particles).
        m_endUnhanded = false;
        // Unlike the art pen, the effect is not given the whole stroke again: it gets a lift at
        // the last point, which it already had as a move. If points are still waiting, the loop
        // below sends the last one as the lift instead. A single point is left out, as the loop
        // never lifts one either.
        if (m_handedCount == n && n >= 2) {
            float x = 0, y = 0;
            localToView(m_points[n - 1], x, y);
            m_effect->onTouchUp(x, y, m_points[n - 1].dt);
        }
    }
    // The count lives across draws, so a stroke may arrive in parts. Three open points give down,
    // move, move; two more with the stroke closed then give move, up.
    while (m_handedCount < n) {
        const int c = m_handedCount;
        float x = 0, y = 0;
        localToView(m_points[c], x, y);
        if (c == 0)
            m_effect->onTouchDown(x, y, m_points[c].dt);
        else if (m_isClose && c == n - 1)
            m_effect->onTouchUp(x, y, m_points[c].dt);
        else
            m_effect->onTouchMove(x, y, m_points[c].dt);
        ++m_handedCount;
    }
}

DazzlingLineShape::DazzlingLineShape(BrushContext* context) : EffectLineShape(context)
{
    m_shapeType = SHAPE_DAZZLING_LINE;
}

DazzlingLineShape::DazzlingLineShape(const DazzlingLineShape& other, BrushContext* context, bool copyPoints)
    : EffectLineShape(other, context, copyPoints), m_zIndex2(other.m_zIndex2)
{
}

std::shared_ptr<Shape> DazzlingLineShape::clone(BrushContext* context, bool copyPoints)
{
    return std::make_shared<DazzlingLineShape>(*this, context, copyPoints);
}

void DazzlingLineShape::init(int zIndex, int zIndex2, bool star)
{
    BrushProperty* p = propertyOf(m_context);
    // The colour is left empty because the dazzling brush is made from a width, two z-indexes and
    // the star switch, with no colour among them.
    LineShape::init(zIndex, p ? p->dazzlingWidth : HandleValue<float>{}, HandleValue<unsigned int>{}, 1);
    m_enableStar = star;
    m_zIndex2 = zIndex2;
}

bool DazzlingLineShape::serialize(BrushProto::Shape& out)
{
    LineShape::serialize(out);
    BrushProto::DazzlingLineShape* ext = out.MutableExtension(BrushProto::dazzlingLineShape);
    ext->set_zindex2(m_zIndex2);
    // onDraw clears the switch when it makes the effect, so a stroke saved after that is stored
    // without its star trail.
    ext->set_enablestar(m_enableStar);
    return true;
}

bool DazzlingLineShape::deserialize(const BrushProto::Shape& in)
{
    LineShape::deserialize(in);
    if (in.HasExtension(BrushProto::dazzlingLineShape)) {
        const auto& ext = in.GetExtension(BrushProto::dazzlingLineShape);
        m_zIndex2 = ext.zindex2();
        m_enableStar = ext.enablestar();
    }
    return true;
}

void DazzlingLineShape::onDraw()
{
    // Tested before Shape2D::onDraw, which takes the rebuild mark; asked afterwards, a stroke that
    // only needs rebuilding could be missed.
    if (!isDraw()) return;
    Shape2D::onDraw();
    if (!m_effect) {
        effects::IBrushGraphicsBuilder* b = builder();
        Scene* scene = m_context ? m_context->getScene() : nullptr;
        // Without a builder nothing is drawn yet: the switch waits for the first real effect.
        if (!b || !scene) return;
        // The switch is read into a local first, since the member is cleared before the brush is
        // made. A brush made after a rebuild therefore has no star.
        const bool star = m_enableStar;
        m_enableStar = false;  // the star trail belongs to the live drawing only
        m_effect = b->newDazzlingBrush(scene->getZOrderManager(), getLineWidth(true), getZIndex(), m_zIndex2, star);
    }
    if (!m_effect) return;
    handOver();
}

MagicLineShape::MagicLineShape(BrushContext* context) : EffectLineShape(context)
{
    m_shapeType = SHAPE_MAGIC_LINE;
    Scene* scene = context ? context->getScene() : nullptr;
    if (scene) m_params.particleZOrder = scene->getZOrderManager()->getLevel(effects::LEVEL_LASER);
}

// A copy keeps colours, widths and z-orders but never the particles, which belong to the stroke
// being drawn live.
MagicLineShape::MagicLineShape(const MagicLineShape& other, BrushContext* context, bool copyPoints)
    : EffectLineShape(other, context, copyPoints), m_params(other.m_params), m_magic(other.m_magic)
{
    m_params.particles = false;
}

std::shared_ptr<Shape> MagicLineShape::clone(BrushContext* context, bool copyPoints)
{
    return std::make_shared<MagicLineShape>(*this, context, copyPoints);
}

// Fills two sets of settings: m_magic keeps the handles for serialize, while m_params holds the
// plain values the brush is made from. Without a property object m_magic stays as it was, and its
// present values are used.
void MagicLineShape::init(PointF first, int bgZOrder, int fgZOrder, bool particles)
{
    BrushProperty* p = propertyOf(m_context);
    LineShape::init(bgZOrder, p ? p->magicWidth : HandleValue<float>{}, HandleValue<unsigned int>{}, 1);
    moveTo(first);
    if (p) m_magic = MagicBrush{p->magicWidth, p->magicFgColor, p->magicBgColor, p->magicParticleColor};
    // Read after LineShape::init, which is given the stroke's width.
    m_params.width = getLineWidth(true);
    m_params.bgZOrder = bgZOrder;
    m_params.fgZOrder = fgZOrder;
    m_params.particles = particles;
    m_params.particleColor = m_magic.particleColor.value;
    m_params.bgColor = m_magic.bgColor.value;
    m_params.fgColor = m_magic.fgColor.value;
}

// Writes the handled values and both z-orders. The particle switch is left out, and deserialize
// turns it off, so a loaded stroke has no particles.
bool MagicLineShape::serialize(BrushProto::Shape& out)
{
    LineShape::serialize(out);
    BrushProto::MagicLineShape* ext = out.MutableExtension(BrushProto::magicLineShape);
    toProto(ext->mutable_magicwidth(), m_magic.width);
    toProto(ext->mutable_magicfgcolor(), m_magic.fgColor);
    toProto(ext->mutable_magicbgcolor(), m_magic.bgColor);
    toProto(ext->mutable_magicparticlecolor(), m_magic.particleColor);
    ext->set_bgzorder(m_params.bgZOrder);
    ext->set_fgzorder(m_params.fgZOrder);
    return true;
}

bool MagicLineShape::deserialize(const BrushProto::Shape& in)
{
    if (in.HasExtension(BrushProto::magicLineShape)) {
        const auto& ext = in.GetExtension(BrushProto::magicLineShape);
        m_params.bgZOrder = ext.bgzorder();
        m_params.fgZOrder = ext.fgzorder();
        m_params.particles = false;
        m_magic = MagicBrush{fromProto(ext.magicwidth()), fromProto(ext.magicfgcolor()),
                             fromProto(ext.magicbgcolor()), fromProto(ext.magicparticlecolor())};
        // The plain values must follow m_magic, because the brush is made from m_params. The width
        // is not set here: onDraw works it out just before making the brush.
        m_params.fgColor = m_magic.fgColor.value;
        m_params.bgColor = m_magic.bgColor.value;
        m_params.particleColor = m_magic.particleColor.value;
    }
    LineShape::deserialize(in);
    return true;
}

void MagicLineShape::onDraw()
{
    if (!isDraw()) return;
    Shape2D::onDraw();
    if (!m_effect) {
        effects::IBrushGraphicsBuilder* b = builder();
        if (!b) return;  // the switch waits for the first real effect
        // Worked out anew for each brush, so one made after a rebuild has the width that applies
        // at that moment.
        m_params.width = getLineWidth(true);
        // The copy is taken while particles still has its old value. The first brush can thus have
        // them, while one made later from m_params cannot.
        effects::MagicBrushParams params = m_params;
        m_params.particles = false;  // particles belong to the live drawing only
        m_effect = b->newMagicBrush(params);
    }
    if (!m_effect) return;
    handOver();
}

SmileShape::SmileShape(BrushContext* context) : EffectLineShape(context)
{
    BrushProperty* p = propertyOf(context);
    LineShape::init(-1, p ? p->smileWidth : HandleValue<float>{}, HandleValue<unsigned int>{}, 1);
    // Set after LineShape::init, so the smile type holds whatever init does to it.
    m_shapeType = SHAPE_SMILE_LINE;
    if (p) m_smile = SmileBrush{p->smileWidth, p->smileGap};
}

SmileShape::SmileShape(const SmileShape& other, BrushContext* context)
    : EffectLineShape(other, context, true), m_smile(other.m_smile)
{
}

// The flag is ignored, and the points are copied in either case.
std::shared_ptr<Shape> SmileShape::clone(BrushContext* context, bool)
{
    return std::make_shared<SmileShape>(*this, context);
}

bool SmileShape::serialize(BrushProto::Shape& out)
{
    LineShape::serialize(out);
    BrushProto::SmileLineShape* ext = out.MutableExtension(BrushProto::smileLineShape);
    toProto(ext->mutable_smilewidth(), m_smile.width);
    toProto(ext->mutable_smilegap(), m_smile.gap);
    return true;
}

bool SmileShape::deserialize(const BrushProto::Shape& in)
{
    if (in.HasExtension(BrushProto::smileLineShape)) {
        const auto& ext = in.GetExtension(BrushProto::smileLineShape);
        m_smile = SmileBrush{fromProto(ext.smilewidth()), fromProto(ext.smilegap())};
    }
    LineShape::deserialize(in);
    return true;
}

void SmileShape::setVisible(bool visible)
{
    LineShape::setVisible(visible);
    if (m_effect) m_effect->setVisible(visible);
}

void SmileShape::onDraw()
{
    Shape2D::onDraw();
    // The frame above has taken the rebuild mark; a lift on the last point still has to go over.
    if (!isDraw() && !m_endUnhanded) return;
    BrushCanvas* c = canvas();
    if (!c) return;
    if (!m_effect) {
        BrushGlobalProperty* global = globalProperty();
        // Size and gap are scaled by the zoom relative to the zoom at creation: at scale 3, a
        // stroke created at 2 uses 1.5. The divisor is 1 when the global setting turns this off or
        // the creation scale is 0, which would otherwise divide by zero. Without a global property
        // object the relative scale applies.
        const float s =
            (!global || global->widthRelativeToCreateScale) && m_createCanvasScaleX != 0 ? m_createCanvasScaleX : 1.0f;
        BrushConfigNew* config = BrushConfigNew::getInstance();
        const float size = config->getSizePx(c->getScaleX() / s, m_smile.width.value, c->getViewWidth());
        const float gap = config->getSizePx(c->getScaleX() / s, m_smile.gap.value, c->getViewWidth());
        effects::IBrushGraphicsBuilder* b = builder();
        effects::ISmileBrush* smile = b ? b->newSmileBrush(m_lineConfig.zOrder) : nullptr;
        if (smile) {
            // A peer's size is any float: past the int range the cast would be undefined, and a
            // negative stamp is inside out, which leaves the stroke's bound (its dirty area) empty.
            smile->setSize(std::max(0, gfx::saturateCoordinate(size)));
            smile->setGap(gfx::saturateCoordinate(gap));
        }
        m_effect = smile;
    }
    // Without a brush the points must not be counted as handed over, so the draw ends before
    // handOver.
    if (!m_effect) return;
    handOver();
}

// Arc

ArcLineShape::ArcLineShape(BrushContext* context) : Shape2D(context)
{
    m_pathConfig.roundCap = false;
    if (BrushProperty* p = propertyOf(context)) {
        m_width = p->normalWidth;
        m_color = p->normalColor;
    }
    m_shapeType = SHAPE_ARC_LINE;
}

ArcLineShape::ArcLineShape(const ArcLineShape& other, BrushContext* context, bool deep)
    : Shape2D(other, context, deep),
      m_center(other.m_center),
      m_arcWidth(other.m_arcWidth),
      m_arcHeight(other.m_arcHeight),
      m_startAngle(other.m_startAngle),
      m_sweepAngle(other.m_sweepAngle)
{
}

std::shared_ptr<Shape> ArcLineShape::clone(BrushContext* context, bool deep)
{
    return std::make_shared<ArcLineShape>(*this, context, deep);
}

// Only stores the values. The new arc shows at the next onDraw that finds m_needsRebuild set, so
// the caller has to ask for the rebuild.
void ArcLineShape::setArc(float cx, float cy, float w, float h, float start, float sweep)
{
    m_center = Point(cx, cy);
    m_arcWidth = w;
    m_arcHeight = h;
    m_startAngle = start;
    m_sweepAngle = sweep;
}

bool ArcLineShape::serialize(BrushProto::Shape& out)
{
    Shape2D::serialize(out);
    BrushProto::LineShape* line = out.MutableExtension(BrushProto::lineShape);
    // The arc travels as three points of the line extension: centre, size, then angles. An arc at
    // (100, 50), sized 40 by 40, from 0 sweeping 90, becomes (100, 50), (40, 40), (0, 90). The
    // reader goes by position, so the order must stay.
    const float values[3][2] = {
        {m_center.x, m_center.y}, {m_arcWidth, m_arcHeight}, {m_startAngle, m_sweepAngle}};
    for (const auto& v : values) {
        BrushProto::Point* p = line->add_points();
        p->set_x(v[0]);
        p->set_y(v[1]);
    }
    return true;
}

bool ArcLineShape::deserialize(const BrushProto::Shape& in)
{
    Shape2D::deserialize(in);
    m_shapeType = SHAPE_ARC_LINE;
    if (!in.HasExtension(BrushProto::lineShape)) return true;
    const BrushProto::LineShape& line = in.GetExtension(BrushProto::lineShape);
    // Too few points leave the present arc unchanged and still count as success; points after the
    // third are ignored.
    if (line.points_size() < 3) return true;
    setArc(line.points(0).x(), line.points(0).y(), line.points(1).x(), line.points(1).y(), line.points(2).x(),
           line.points(2).y());
    return true;
}

void ArcLineShape::onDraw()
{
    if (!m_needsRebuild) return;
    effects::IBrushGraphicsBuilder* b = builder();
    BrushCanvas* c = canvas();
    if (!b || !c) return;
    // Cleared only once builder and canvas are there, so a draw that comes too early leaves the
    // mark for a later one.
    m_needsRebuild = false;
    BrushConfigNew* config = BrushConfigNew::getInstance();
    const float wv = config->getSizePx(c->getScaleX(), m_width.value, c->getViewWidth());
    if (m_pathEffects) {
        // An existing path object is reused with a new width and keeps its z-order; a new level is
        // requested only when the object is first made.
        m_pathEffects->getPathConfig().width = wv;
    } else {
        m_pathConfig.width = wv;
        Scene* scene = m_context->getScene();
        m_pathConfig.zOrder = scene->getZOrderManager()->requestLevel(effects::LEVEL_BRUSH);
        m_pathEffects = b->newPathEffects(m_pathConfig);
        if (!m_pathEffects) return;
    }
    // Removes the previous arc, so that the new one replaces it.
    m_pathEffects->clear();
    // The stored width is the full diameter, so a size of 80 pixels gives a radius of 40.
    const float r = config->getSizePx(c->getScaleX(), m_arcWidth, c->getViewWidth()) / 2;
    float cx = 0, cy = 0;
    c->canvasToView(m_center.x, m_center.y, &cx, &cy);
    m_pathEffects->arcLine(cx, cy, r, m_startAngle, m_sweepAngle);
}

// Hover marker

MouseHoverShape::MouseHoverShape(BrushContext* context) : Shape(context)
{
    Scene* scene = context ? context->getScene() : nullptr;
    effects::IBrushGraphicsBuilder* b = scene ? scene->getGraphicsBuilder() : nullptr;
    if (b) m_timer = b->newBrushTimer();
    if (m_timer) m_timer->setTime(1000);
}

MouseHoverShape::~MouseHoverShape()
{
    delete m_quad;
    if (m_timer) {
        m_timer->stop();
        delete m_timer;
    }
}

// Removes the quad but keeps the timer, so a later setPoint can show the marker again. The timeout
// ends here too, which is why the pointer must be cleared.
void MouseHoverShape::destory()
{
    Shape::destory();
    delete m_quad;
    m_quad = nullptr;
}

void MouseHoverShape::rebuild()
{
    Shape::rebuild();
    if (m_quad) m_quad->clear();
}

void MouseHoverShape::setPoint(Point& p)
{
    m_position = Point(p.x, p.y, p.dt);
    rebuild();
    if (!m_timer) return;
    // The callback holds a weak reference: a strong one would form a ring of shape, timer and
    // callback that keeps the shape alive. If the shape is gone, or was never held by a
    // shared_ptr, lock gives null and the timeout does nothing.
    std::weak_ptr<Shape> weak = weak_from_this();
    m_timer->setTimeOutCallback([weak] {
        if (auto self = std::dynamic_pointer_cast<MouseHoverShape>(weak.lock())) self->destory();
    });
    m_timer->start();
}

effects::IGraphicsShape2d* MouseHoverShape::getGraphicsShape2d()
{
    if (m_quad) return m_quad;
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    effects::IBrushGraphicsBuilder* b = scene ? scene->getGraphicsBuilder() : nullptr;
    // A builder is found only through a scene, so scene can be used below without another check.
    if (!b) return nullptr;
    // One level for the marker's life: a new one per re-show would wrap the 16-bit counter
    // to the bottom layer after a few hundred shows.
    if (m_zOrder < 0) m_zOrder = scene->getZOrderManager()->requestLevel(effects::LEVEL_LASER);
    m_quad = b->newGraphicsShape2d();
    if (!m_quad) return nullptr;
    m_quad->setVisible(true);
    m_quad->setZOrder(m_zOrder);
    m_quad->setLayer(1);
    m_quad->setBlend(2);
    m_quad->setType(5);
    return m_quad;
}

void MouseHoverShape::onDraw()
{
    Shape::onDraw();
    if (!m_needsRebuild) return;
    effects::IGraphicsShape2d* q = getGraphicsShape2d();
    if (!q) return;
    Scene* scene = m_context->getScene();
    effects::IBrushGraphicsBuilder* b = scene->getGraphicsBuilder();
    gfx::IWorld* world = b ? b->getWorld() : nullptr;
    // The texture is looked up once and then kept. While it is still null, each draw that gets
    // this far tries to load it again.
    if (!m_texture && world) {
        world->loadTex("texture\\laser.png", 0, 0, 0);
        m_texture = world->getTex("texture\\laser.png");
    }
    if (!m_texture) return;
    float mx = 0, my = 0, x = 0, y = 0;
    // The position goes through the shape's matrix first and then from canvas to view.
    m_matrix->mapPoint(m_position.x, m_position.y, mx, my);
    scene->getCanvas()->canvasToView(mx, my, &x, &y);
    gfx::PosTexColorVertex v[4];
    // The offsets are added after the mapping to the view, so the marker stays 30 units square at
    // any zoom. Centred on (100, 60), it spans 85 to 115 across and 45 to 75 down.
    v[0].init(x - 15, y - 15, 0, 0, 0xFFFFFFFFu);
    v[1].init(x + 15, y - 15, 1, 0, 0xFFFFFFFFu);
    v[2].init(x + 15, y + 15, 1, 1, 0xFFFFFFFFu);
    v[3].init(x - 15, y + 15, 0, 1, 0xFFFFFFFFu);
    // The quad is reused between draws, so the old corners go before the four new ones are added.
    q->clear();
    for (auto& vertex : v) q->addVertex(vertex);
    q->setTex2d(m_texture);
    q->setVisible(true);
    q->setStable();
}

}  // namespace Brush2
