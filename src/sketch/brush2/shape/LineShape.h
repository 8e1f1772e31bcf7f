#pragma once

#include <vector>

#include "brush2/shape/Shape2D.h"

namespace Brush2 {

// The freehand stroke and the base of every stroke kind: points in a local frame whose origin
// is the stroke's smallest corner; each frame hands only the new points to its path effects.
class LineShape : public Shape2D {
public:
    explicit LineShape(BrushContext* context);
    LineShape(const LineShape& other, BrushContext* context, bool copyPoints);
    ~LineShape() override;

    std::shared_ptr<Shape> clone(BrushContext* context, bool copyPoints) override;
    void setZIndex(int z) override;
    bool hitTest(float x, float y) override;
    void getBounds(Point* first, Point* second) override;
    // The upright box around all four corners of the frame: the two of getBounds span it only
    // while the stroke is not turned.
    void getUprightBounds(Point* low, Point* high);
    void setBounds(Point first, Point second) override;
    void getScreenBounds(Region& region) override;
    Point getAnchorPoint(int type) const override;
    using Shape2D::getAnchorPoint;
    bool serialize(BrushProto::Shape& out) override;
    bool deserialize(const BrushProto::Shape& in) override;
    void destory() override;
    void rebuild() override;
    void setVisible(bool visible) override;
    void updateColor(HandleValue<unsigned int>& colour) override;
    void updateWidth(HandleValue<float>& width) override;
    bool isDraw() override;
    void onDraw() override;
    void drawOuter() override;
    void drawInner() override {}

    virtual void init(int zIndex, HandleValue<float> width, HandleValue<unsigned int> colour, int layer);
    virtual bool moveTo(PointF p);
    virtual void up(PointF p);
    virtual void resetPoint() { m_points.clear(); }
    virtual void setPointsWidth(std::vector<float>&) {}
    virtual std::vector<float>* getPointsWidth() { return nullptr; }
    virtual bool getIsVirtualWidth() const { return m_isVirtualWidth; }
    virtual int getLayer() const { return m_lineConfig.layer; }
    virtual int getCompositeOperation() const { return 0; }
    virtual bool isEndPoint(int index) const
    {
        return m_isClose && index == static_cast<int>(m_points.size()) - 1;
    }
    virtual bool addPoint(const PointF& p);
    virtual void addPointWidth(float) {}
    virtual float getPointWidth(int, bool inView) { return getLineWidth(inView); }
    virtual void pointResult(unsigned int, effects::IPathEffects::Result&) {}

    std::vector<PointF>* getPoints() { return &m_points; }
    Point getMinCorner() const { return m_minPoint; }
    Point getMaxCorner() const { return m_maxPoint; }
    bool getIsClose() const { return m_isClose; }
    effects::PathConfig& getLineConfig() { return m_lineConfig; }
    effects::IPathEffects* getLineEffects() const { return m_lineEffects; }

    static Point getMatSize(const std::shared_ptr<Draw2d::Matrix>& m);
    static Point getMatCenter(const std::shared_ptr<Draw2d::Matrix>& m);
    static std::shared_ptr<Draw2d::Matrix> getScaleMat(const std::shared_ptr<Draw2d::Matrix>& m, float sx,
                                                       float sy);

protected:
    bool m_isClose = false;
    effects::PathConfig m_lineConfig;
    effects::IPathEffects* m_lineEffects = nullptr;
    std::vector<PointF> m_points;
    int m_handedCount = 0;
    // The path before the last handed point, and whether that point was handed as a middle one
    // before the up closed the stroke on it (a pen that pauses, then lifts where it stands).
    effects::IPathEffects::Result m_beforeLast;
    bool m_endUnhanded = false;
    Point m_minPoint;
    Point m_maxPoint;
    bool m_isVirtualWidth = false;
    // While a record is read: the smallest corner of all its points, taken as the origin by the
    // first point, so no later point moves the origin (and every stored point) again.
    bool m_hasOrigin = false;
    Point m_origin;

    float boxWidth() const { return m_maxPoint.x - m_minPoint.x; }
    float boxHeight() const { return m_maxPoint.y - m_minPoint.y; }
    bool localToView(const PointF& p, float& x, float& y) const;
    bool repeatsLast(const PointF& p) const;
    void resetGradient(unsigned int colour);
};

}  // namespace Brush2
