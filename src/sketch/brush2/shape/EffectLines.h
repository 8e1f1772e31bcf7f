/*
 * Declares strokes whose points are fed to brush engines, and two shapes outside that scheme, an
 * arc and a hover picture. The dazzling, magic and smile strokes share one effect pointer and one
 * hand-over through a common base, and each adds its own settings, drawing and written form. The
 * art stroke holds a separate brush pointer because it talks to a different interface. The arc
 * derives from Shape2D and the hover picture from Shape, so neither takes part in the hand-over.
 */
#pragma once

#include "brush2/shape/LineShape.h"
#include "graphics/effects/art/IArtBrush.h"
#include "graphics/effects/brush/IBrushEffect.h"
#include "graphics/effects/timer/IBrushTimer.h"

namespace Brush2 {

// Art pen, marker, crayon and C2H4 strokes: the points go to an art brush as motions.
class ArtLineShape : public LineShape {
public:
    explicit ArtLineShape(BrushContext* context);
    ArtLineShape(const ArtLineShape& other, BrushContext* context);
    ~ArtLineShape() override;

    // The flag has no name here, and the copy constructor takes none, unlike the copyPoints of the
    // dazzling and magic strokes.
    std::shared_ptr<Shape> clone(BrushContext* context, bool) override;
    bool serialize(BrushProto::Shape& out) override;
    bool deserialize(const BrushProto::Shape& in) override;
    void destory() override;
    void rebuild() override;
    void setVisible(bool visible) override;
    void onDraw() override;
    void setLineType(int type);
    int getLineType() const { return m_lineType; }
    int getArtBrushType() const { return m_artBrushType; }

private:
    VirtualPen::IArtBrush* m_artBrush = nullptr;
    int m_lineType = 1;
    // Separate from m_lineType: the line type has a setter, while the brush type can only be read
    // from outside.
    int m_artBrushType = VirtualPen::ART_PEN;
};

// Shared hand-over of the new points to a brush effect as touches.
class EffectLineShape : public LineShape {
public:
    using LineShape::LineShape;
    ~EffectLineShape() override;
    void destory() override;
    void rebuild() override;
    void setVisible(bool visible) override;

protected:
    // Held by its base interface so that the shared methods work for each subclass; null until an
    // effect exists.
    effects::IBrushEffect* m_effect = nullptr;
    // Not virtual: a subclass calls it as it stands and puts its own differences in onDraw.
    void handOver();
    void dropEffect();
};

class DazzlingLineShape : public EffectLineShape {
public:
    explicit DazzlingLineShape(BrushContext* context);
    DazzlingLineShape(const DazzlingLineShape& other, BrushContext* context, bool copyPoints);
    std::shared_ptr<Shape> clone(BrushContext* context, bool copyPoints) override;
    bool serialize(BrushProto::Shape& out) override;
    bool deserialize(const BrushProto::Shape& in) override;
    void onDraw() override;
    // Declaring an init here would hide the inherited overloads, hence the using line that
    // follows; without it, callers of the plain line init would no longer compile.
    void init(int zIndex, int zIndex2, bool star);
    using LineShape::init;

private:
    int m_zIndex2 = 0;
    bool m_enableStar = false;
};

// Each setting is a HandleValue, a handle kept together with a plain value, rather than a bare
// number.
struct MagicBrush {
    HandleValue<float> width;
    HandleValue<unsigned int> fgColor, bgColor, particleColor;
};

class MagicLineShape : public EffectLineShape {
public:
    explicit MagicLineShape(BrushContext* context);
    MagicLineShape(const MagicLineShape& other, BrushContext* context, bool copyPoints);
    std::shared_ptr<Shape> clone(BrushContext* context, bool copyPoints) override;
    bool serialize(BrushProto::Shape& out) override;
    bool deserialize(const BrushProto::Shape& in) override;
    void onDraw() override;
    // The background order comes before the foreground order. Both are plain ints, so swapped
    // arguments would compile without a word.
    virtual void init(PointF first, int bgZOrder, int fgZOrder, bool particles);
    using LineShape::init;

private:
    effects::MagicBrushParams m_params;
    MagicBrush m_magic;
};

struct SmileBrush {
    HandleValue<float> width, gap;
};

class SmileShape : public EffectLineShape {
public:
    explicit SmileShape(BrushContext* context);
    SmileShape(const SmileShape& other, BrushContext* context);
    std::shared_ptr<Shape> clone(BrushContext* context, bool) override;
    bool serialize(BrushProto::Shape& out) override;
    bool deserialize(const BrushProto::Shape& in) override;
    void onDraw() override;
    // Overrides the version in EffectLineShape, so a change to the shared one reaches this shape
    // only if its own body calls it.
    void setVisible(bool visible) override;

private:
    SmileBrush m_smile;
};

// A circular arc of a centre, a diameter (relative to the view width) and two angles. It is
// written as kind 2008 with a lineShape list of three points: the centre, (diameter, second
// size) and (start angle, sweep angle).
class ArcLineShape : public Shape2D {
public:
    explicit ArcLineShape(BrushContext* context);
    ArcLineShape(const ArcLineShape& other, BrushContext* context, bool deep);
    std::shared_ptr<Shape> clone(BrushContext* context, bool deep) override;
    // A point test never finds the arc.
    bool hitTest(float, float) override { return false; }
    // Leaves both outputs untouched, so a caller must give them values beforehand and not rely on
    // them as bounds.
    void getBounds(Point*, Point*) override {}
    void initAnchors() override {}
    bool serialize(BrushProto::Shape& out) override;
    bool deserialize(const BrushProto::Shape& in) override;
    void onDraw() override;
    void drawInner() override {}
    void setArc(float cx, float cy, float w, float h, float start, float sweep);
    Point getArcCenter() const { return m_center; }
    float getArcWidth() const { return m_arcWidth; }
    float getArcHeight() const { return m_arcHeight; }
    float getStartAngle() const { return m_startAngle; }
    float getSweepAngle() const { return m_sweepAngle; }

private:
    Point m_center;
    // With no arc set, the sizes and both angles are zero, so there is no sweep to draw.
    float m_arcWidth = 0, m_arcHeight = 0, m_startAngle = 0, m_sweepAngle = 0;
};

// Where another participant's pointer hovers: a 30 x 30 pixel picture, gone 1000 ms after
// its last position. Never selectable, never written.
class MouseHoverShape : public Shape {
public:
    explicit MouseHoverShape(BrushContext* context);
    ~MouseHoverShape() override;
    bool selectable() const override { return false; }
    bool serializable() const override { return false; }
    void destory() override;
    void rebuild() override;
    void onDraw() override;
    // Takes a non-const reference, so a temporary Point cannot be passed.
    void setPoint(Point& p);
    effects::IGraphicsShape2d* getGraphicsShape2d();
    int getQuadZOrder() const { return m_zOrder; }

private:
    Point m_position;
    gfx::Tex2d* m_texture = nullptr;
    // Null until created, so users of getGraphicsShape2d must not count on an object being there
    // from the start.
    effects::IGraphicsShape2d* m_quad = nullptr;
    timer::IBrushTimer* m_timer = nullptr;
    int m_zOrder = -1;
};

}  // namespace Brush2
