#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace BrushProto {
class SelectionManager;
}

namespace Brush2 {

class Anchor;
class BrushContext;
class Shape;
class ShadowShape2D;

// The shapes one participant has selected on a page, the shadows a drag preview moves in their
// place, and the hit tests the selection tools use. Render thread only.
class SelectionManager {
public:
    using Shapes = std::vector<std::shared_ptr<Shape>>;

    explicit SelectionManager(BrushContext* context) : m_context(context) {}
    ~SelectionManager();
    SelectionManager(const SelectionManager&) = delete;
    SelectionManager& operator=(const SelectionManager&) = delete;

    void addSelectedShapes(const Shapes& shapes);
    void addSelectedShapes(std::initializer_list<std::shared_ptr<Shape>> shapes);
    // A shape another participant still holds keeps its selected mark.
    void clearSelection(bool notify);
    void unselectedShapes(const std::shared_ptr<Shape>& shape, const char* uuid, bool notify);
    void removeSelectedShape(const std::shared_ptr<Shape>& shape);
    // Shadows first, then the selected shapes; `out` is not cleared.
    void saveSelectionTo(Shapes& out) const;
    void restoreSelectionFrom(const Shapes& in);
    void onSelectionChanged(const Shapes& list);

    Shapes* getSelectedShapes() { return &m_selected; }
    const Shapes& getSelected() const { return m_selected; }
    bool inSelectedShapes(std::shared_ptr<Shape> shape) const { return isInSelectedShapes(shape); }
    bool isInSelectedShapes(const std::shared_ptr<Shape>& shape) const;
    bool hasShape(const Shape* shape) const;
    size_t shadowCount() const { return m_shadows.size(); }
    std::shared_ptr<Shape> findShape(const std::string& id) const;
    Anchor* findAnchor(const std::shared_ptr<Shape>& shape, const std::string& name) const;

    // Canvas coordinates; a selected shape wins over an unselected one above it.
    std::shared_ptr<Shape> hitTest(float x, float y);
    std::shared_ptr<Shape> selectedHitTest(float x, float y);
    std::shared_ptr<Shape> hitTest(const Shapes& list, float x, float y);
    Anchor* hitAnchorTest(float x, float y);
    Anchor* hitAnchorTest(const Shapes& list, float x, float y);

    void startShadow();
    std::shared_ptr<ShadowShape2D> addShadow(const std::shared_ptr<Shape>& shape);
    void endShadow();

    void serialize(BrushProto::SelectionManager& out) const;
    void serialize(BrushProto::SelectionManager* out) const
    {
        if (out) serialize(*out);
    }
    void deserialize(const BrushProto::SelectionManager& in);
    // Kept for callers that select one shape.
    void select(const std::shared_ptr<Shape>& shape) { addSelectedShapes({shape}); }

private:
    std::shared_ptr<ShadowShape2D> makeShadow(const std::shared_ptr<Shape>& shape);

    BrushContext* m_context;
    Shapes m_selected;
    Shapes m_shadows;
};

}  // namespace Brush2
