/*
 * Declares the common base of flat shapes, which keeps position, size and turn in one matrix and
 * leaves the inside to subclasses. Changes go through a fixed sequence of beforeModify,
 * moveAnchorTo and afterModify, with roolbackModify to return to the saved state. The static
 * callbacks run that sequence for a dragged frame anchor, while onDraw rebuilds the path effects
 * later.
 */
#pragma once

#include "brush2/draw2d/BrushCanvas.h"
#include "brush2/shape/Shape.h"
#include "graphics/IBrushGraphicsBuilder.h"

namespace Brush2 {

// The frame every two-dimensional shape shares: a local unit square (0, 0)-(1, 1) that the
// matrix maps onto the canvas, its anchors, the modify protocol and the selection frame.
class Shape2D : public Shape {
public:
    explicit Shape2D(BrushContext* context);
    Shape2D(const Shape2D& other, BrushContext* context, bool deep);
    ~Shape2D() override;

    // Yields null here, so a subclass that is to be copied must override it, as the group classes
    // do.
    std::shared_ptr<Shape> clone(BrushContext*, bool) override { return nullptr; }
    bool hitTest(float x, float y) override;
    void getBounds(Point* first, Point* second) override;
    void setBounds(Point first, Point second) override;
    void getScreenBounds(Region& region) override;
    Point getAnchorPoint(int type) const override;
    void initAnchors() override;
    void updateAnchors() override;
    bool serialize(BrushProto::Shape& out) override;
    void destory() override;
    void rebuild() override;
    void setVisible(bool visible) override;
    void setSelected(bool selected) override;
    Anchor* newAnchor(int type, Point point, AnchorCallback callback, bool hidden) override;
    void onDraw() override;

    // Canvas position in, matrix change out; the turn is kept.
    virtual void moveAnchorTo(int type, Point target);
    virtual void beforeModify(int type);
    // False means the change made the shape too small and the matrix is back at its saved state.
    virtual bool afterModify(int type, bool flag);
    virtual void roolbackModify();
    virtual void moveComp(float dx, float dy);
    virtual void scaleComp(float sx, float sy, float px, float py);
    virtual void resetComp();
    virtual void drawOuter();
    // Called by onDraw after the frame, possibly with null path effects.
    virtual void drawInner() = 0;

    // Canvas image of a local point.
    Point getAnchorPoint(float x, float y) const;
    float getRotationDist() const;
    void resetMinDistanceBegin(float value);
    void resetMinDistanceEnd();
    // A squared length.
    float getMinDistance() const { return m_minDistance; }
    effects::PathConfig& getPathConfig() { return m_pathConfig; }
    // Owned by the shape and null until a draw makes it; do not keep it past destory.
    effects::IPathEffects* getPathEffects() const { return m_pathEffects; }
    static Point pointProjectionAtLine(const Point& p, const Point& a, const Point& b);

    static void onBottomRightAnchorChanged(Shape*, Anchor*, const char*);
    static void onTopRightAnchorChanged(Shape*, Anchor*, const char*);
    static void onTopLeftAnchorChanged(Shape*, Anchor*, const char*);
    static void onBottomLeftAnchorChanged(Shape*, Anchor*, const char*);
    static void onRightAnchorChanged(Shape*, Anchor*, const char*);
    static void onLeftAnchorChanged(Shape*, Anchor*, const char*);
    static void onBottomAnchorChanged(Shape*, Anchor*, const char*);
    static void onTopAnchorChanged(Shape*, Anchor*, const char*);
    static void onRotate(Shape*, Anchor*, const char*);
    static void onSizeChangeCallback(Shape*, const char*);

protected:
    effects::PathConfig m_pathConfig;
    // Deleted by destory and the destructor.
    effects::IPathEffects* m_pathEffects = nullptr;
    // ShapeCombination replaces this with 0.
    unsigned int m_frameColor = 0xFF646263u;
    unsigned int m_hoverFrameColor = 0xFFD2D2D2u;
    unsigned int m_clickedFrameColor = 0xFF1941EEu;
    unsigned int m_rotateLineColor = 0xFF646263u;
    // This matrix and the two squared edge lengths below are written by beforeModify and hold for
    // one change at a time.
    Draw2d::Matrix m_savedMatrix;
    float m_savedHeightSq = 0;
    float m_savedWidthSq = 0;
    float m_minDistance = 0;
    // Holds the former limit between resetMinDistanceBegin and resetMinDistanceEnd.
    float m_lastMinDistance = 0;
    // Set when the shape's own path effects hold nothing but its frame: they are then made at
    // the first draw that shows the frame (a page holds thousands of strokes never framed).
    bool m_pathEffectsFrameOnly = false;

    // Like canvas(), null without a context or scene.
    effects::IBrushGraphicsBuilder* builder() const;
    BrushCanvas* canvas() const;
    bool toView(const Point& canvasPoint, float& x, float& y) const;
    bool showsFrames() const;
    bool inLocalSelection() const;
    static void frameAnchorChanged(Shape* shape, Anchor* anchor, const char* contextId, int type);
};

}  // namespace Brush2
