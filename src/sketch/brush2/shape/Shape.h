#pragma once

#include <memory>
#include <string>
#include <vector>

#include "brush2/BrushGeometry.h"

namespace BrushProto {
class Shape;
}

namespace Brush2 {

class BrushContext;
struct BrushShapeChangedInfo;

// A shape of a page: a node of the page's shape tree. This is the plain shape a page uses as
// its root; the drawing shapes derive from it and add their graphics.
class Shape : public std::enable_shared_from_this<Shape> {
public:
    explicit Shape(BrushContext* context);
    virtual ~Shape();

    const std::string& getShapeId() const { return m_shapeId; }
    void setShapeId(std::string id) { m_shapeId = std::move(id); }
    int getShapeType() const { return m_shapeType; }
    int getZIndex() const { return m_zIndex; }
    void setZIndex(int z) { m_zIndex = z; }
    Shape* getParent() const { return m_parent; }
    BrushContext* getContext() const { return m_context; }

    // "%s_%d": the context's random id and a process-wide running number from 1.
    void createId();

    // append: push last, no check. Otherwise a listed child is not added again, a negative
    // z-index takes the next one, and the child goes after the last child not above it.
    void addShape(std::shared_ptr<Shape> child, bool append);
    void removeShape(const std::shared_ptr<Shape>& child);
    std::vector<std::shared_ptr<Shape>>& getChildShapes() { return m_children; }
    int getChildCount() const { return static_cast<int>(m_children.size()); }
    // Empty for an empty id; this shape for its own id; else the last direct child with it.
    std::shared_ptr<Shape> findShape(const std::string& id);

    // Tells the host through the page that this shape changed (operation types 0 to 8).
    void onShapeChanged(int operationType, bool isUp, const char* uuid);
    virtual void doShapeChanged(BrushShapeChangedInfo& info);

    virtual std::shared_ptr<Shape> clone(BrushContext* context, bool flag);
    virtual void serialize(BrushProto::Shape* out);
    virtual void deserialize(const BrushProto::Shape& in);
    virtual void rebuild() {}
    virtual void setVisible(bool visible) { m_visible = visible; }
    virtual bool getEnableClean() const { return true; }
    virtual bool isGroupType() const { return false; }
    // The shape's bounds in view pixels; a plain shape has none and leaves the region alone.
    virtual void getScreenBounds(Region&) {}
    // Canvas corners of the shape's local box (0, 0)-(1, 1), through its matrix.
    virtual void getBounds(Point* low, Point* high)
    {
        if (low) *low = Point(0, 0);
        if (high) *high = Point(1, 1);
    }
    virtual float getRotate() const { return 0; }
    // Anchors (handles) arrive with the drawing shapes; a plain shape has none.
    virtual bool hasAnchor(int) const { return false; }
    virtual Point getAnchorPoint(int) const { return Point(0.5f, 0.5f); }
    virtual void didAddToSuperview() {}
    virtual void didRemoveFromSuperview() {}

protected:
    BrushContext* m_context;
    Shape* m_parent = nullptr;
    std::string m_shapeId;
    int m_shapeType = 0;
    int m_zIndex = -1;
    bool m_visible = true;
    int m_nextChildZ = 0;
    std::vector<std::shared_ptr<Shape>> m_children;
};

// Makes an empty shape of a kind for restoring a record; kind 0 is the plain shape, the other
// kinds arrive with the drawing shapes (null until then).
class ShapeFactory {
public:
    static std::shared_ptr<Shape> getShape(int kind, BrushContext* context);
};

}  // namespace Brush2
