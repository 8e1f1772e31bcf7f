#pragma once

#include <vector>

#include "brush2/callback/BrushShapeCallback.h"
#include "brush2/shape/RectShape.h"

namespace Brush2 {

// Holds its children as one element of the page; its frame follows their bounding box.
class ShapeGroup : public RectShape {
public:
    explicit ShapeGroup(BrushContext* context);
    ShapeGroup(const ShapeGroup& other, BrushContext* context, bool deep) : RectShape(other, context, deep) {}

    std::shared_ptr<Shape> clone(BrushContext* context, bool deep) override;
    void getScreenBounds(Region& region) override;
    bool isGroupType() const override { return true; }
    void addShape(std::shared_ptr<Shape> child, bool append) override;
    void removeShape(const std::shared_ptr<Shape>& child) override;
    void setMatrix(std::shared_ptr<Draw2d::Matrix> m) override;
    void destory() override;
    void rebuild() override;
    // Both fit the frame once to all the children they add, not after each one (a peer's record
    // or drawing of n children would cost n * n).
    bool deserialize(const BrushProto::Shape& in) override;
    void init(std::vector<std::shared_ptr<Shape>>& shapes);
    void updateBounds();

private:
    bool m_deferBounds = false;
};

struct CombinationChildShapeInfo {
    explicit CombinationChildShapeInfo(std::shared_ptr<Shape> s) : shape(std::move(s)) {}
    std::shared_ptr<Shape> shape;
    PointF lt, lb, rb, rt;
};

// Frames a multiple selection: refers to shapes that stay on the page and keeps each one at its
// place inside the frame. Only a copy owns its (cloned) children.
class ShapeCombination : public RectShape {
public:
    explicit ShapeCombination(BrushContext* context);
    ShapeCombination(const ShapeCombination& other, BrushContext* context, bool deep);

    std::shared_ptr<Shape> clone(BrushContext* context, bool deep) override;
    void rotate(float angle) override;
    void move(float dx, float dy) override;
    void didAddToSuperview() override;
    bool serialize(BrushProto::Shape& out) override;
    bool deserialize(const BrushProto::Shape& in) override;
    void destory() override;
    void rebuild() override;
    void setShapeId(std::string id) override;
    void setSelected(bool selected) override;
    void doShapeChanged(BrushShapeChangedInfo& info) override;
    void onDraw() override;
    void beforeModify(int type) override;
    bool afterModify(int type, bool replay) override;

    void init(std::vector<std::shared_ptr<Shape>>& shapes);
    void updateBounds(std::vector<std::shared_ptr<Shape>>& shapes, bool moveFrame);
    void updateChild(float angle, bool skipText);
    void roolbackChildPos();
    void destoryChild();
    void rebuildChild();
    bool hasChild(const std::shared_ptr<Shape>& shape) const;
    bool allChildRemove() const;
    int getState() const { return m_state; }
    const std::vector<CombinationChildShapeInfo>& getChildInfos() const { return m_childInfos; }

private:
    // The children's kinds, and the meta type they allow the frame.
    void noteChildren(const std::vector<std::shared_ptr<Shape>>& shapes);
    // Takes the shapes as children where they stand inside the frame as it is (turned or not);
    // false, taking none, for a frame that cannot be inverted.
    bool placeInFrame(const std::vector<std::shared_ptr<Shape>>& shapes);
    std::vector<CombinationChildShapeInfo> m_childInfos;
    BrushShapeTypeVector m_childShapeTypes;
    int m_state = 0;
    bool m_hasTextShape = false;
};

}  // namespace Brush2
