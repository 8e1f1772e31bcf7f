#pragma once

#include <memory>
#include <vector>

namespace Brush2 {

class BrushContext;
class Shape;

// The shape under a pointer that moves with no button down, one per drawing context.
class MouseMoveNotDownHitManager {
public:
    explicit MouseMoveNotDownHitManager(BrushContext* context) : m_context(context) {}
    // The topmost shape of `shapes` (drawing order) that (x, y), in canvas units, hits; background
    // images and shapes other participants hold selected are passed over.
    std::shared_ptr<Shape> hitTest(const std::vector<std::shared_ptr<Shape>>& shapes, float x, float y);
    void addShape(const std::shared_ptr<Shape>& shape);
    // Clears the mark but keeps the entry, until the next addShape or clearHitShape.
    void removeShape(const std::shared_ptr<Shape>& shape);
    void clearHitShape();
    const std::vector<std::shared_ptr<Shape>>& getHitShapes() const { return m_shapes; }

private:
    BrushContext* m_context;
    std::vector<std::shared_ptr<Shape>> m_shapes;
};

}  // namespace Brush2
