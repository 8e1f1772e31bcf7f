#pragma once

#include <vector>

#include "brush2/shape/Shape.h"
#include "graphics/effects/path/IPathEffects.h"

namespace Brush2 {

struct LinePoint {
    Point point, cp1, cp2;
    int pointType = 0;  // 0 starts a sub-path, 1 a normal point, 3 a cubic point from SVG
};

float cubic(float t, float a, float b, float c, float d);

// One stroke of an SVG shape: line points in the SVG shape's unit square, under its matrix.
class SvgLineShape : public Shape {
public:
    explicit SvgLineShape(BrushContext* context);
    SvgLineShape(const SvgLineShape& other, BrushContext* context, bool flag);
    ~SvgLineShape() override;

    std::shared_ptr<Shape> clone(BrushContext* context, bool flag) override;
    bool serialize(BrushProto::Shape& out) override;
    bool deserialize(const BrushProto::Shape& in) override;
    void destory() override;
    void rebuild() override;
    void setVisible(bool visible) override;
    void updateColor(HandleValue<unsigned int>& colour) override;
    void updateWidth(HandleValue<float>& width) override;
    void onDraw() override;
    virtual void moveTo(const LinePoint& p) { addPoint(p); }
    virtual void close() { m_closed = true; }
    virtual float getLineWidth();
    float getLineWidth(bool) override { return getLineWidth(); }
    virtual void addPoint(const LinePoint& p) { m_points.push_back(p); }

    void init(int zIndex, HandleValue<float> width, HandleValue<unsigned int> colour, int layer);
    // False (nothing changed) for an index outside the points.
    bool updatePointAt(const Point* p, int index);
    LinePoint* getPointAt(int index);
    int getPointCount() const { return static_cast<int>(m_points.size()); }
    // A line made all at once (a drawing's path, a record) gives back the room it does not use.
    void fitPoints() { m_points.shrink_to_fit(); }
    size_t getPointCapacity() const { return m_points.capacity(); }
    bool getClosed() const { return m_closed; }
    bool pathHitTest(const PointF* points, int count);
    const effects::PathConfig& getPathConfig() const { return m_config; }

private:
    bool m_closed = false;
    effects::PathConfig m_config;
    effects::IPathEffects* m_effects = nullptr;
    std::vector<LinePoint> m_points;
    int m_drawn = 0;

    // The matrix the points are drawn through: inset by the stroke for SVG-made lines.
    std::shared_ptr<Draw2d::Matrix> drawMatrix();
};

}  // namespace Brush2
