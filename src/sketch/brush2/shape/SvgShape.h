#pragma once

#include <memory>
#include <string>

#include "brush2/shape/Shape2D.h"

struct NSVGimage;
struct NSVGshape;

namespace Brush2 {

// A two-dimensional shape drawn from an SVG drawing: one group per SVG shape, one SVG line per
// path, all under this shape's matrix.
class SvgShape : public Shape2D {
public:
    explicit SvgShape(BrushContext* context);
    SvgShape(const SvgShape& other, BrushContext* context, bool flag);
    ~SvgShape() override;

    std::shared_ptr<Shape> clone(BrushContext* context, bool flag) override;
    void move(float dx, float dy) override;
    bool serialize(BrushProto::Shape& out) override;
    bool deserialize(const BrushProto::Shape& in) override;
    void drawInner() override {}

    void portFromSvgImage(NSVGimage* image);
    std::shared_ptr<Shape> toLineShape(NSVGshape* shape, float sx, float sy);
    static void onCustomAnchorChanged(Shape* shape, Anchor* anchor, const char* contextId);
    bool pathHitTest(const PointF* points, int count);
    bool pathHitTest(const PointF* points, int count, const std::shared_ptr<Shape>& shape);

private:
    void shareMatrix();
};

// Reads a custom shape folder ("shape.svg" and "extension.xml") or SVG text into an SVG shape.
// Folders are read only from the shape library under the resource root.
class ShapeParser {
public:
    ShapeParser(BrushContext* context, std::string& folder);
    ShapeParser(BrushContext* context, const char* svgText);
    ShapeParser& parseShape(Point p);
    ShapeParser& parseLua();
    std::shared_ptr<SvgShape> getShape() const { return m_shape; }
    // The canonical folder inside "<resource root>/shape/", or "" for any other folder.
    static std::string libraryFolder(const std::string& folder);

private:
    std::string m_svgPath;
    std::string m_extensionPath;
    const char* m_svgText = "";
    std::shared_ptr<SvgShape> m_shape;
    BrushContext* m_context;
    bool m_refused = false;
};

}  // namespace Brush2
