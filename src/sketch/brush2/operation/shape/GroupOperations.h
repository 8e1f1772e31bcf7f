#pragma once

#include <memory>
#include <vector>

#include "brush2/operation/OperationHistory.h"

namespace Brush2 {

class Shape;
class ShapeGroup;

// The selected shapes become the children of one new group, which stands where the topmost
// of them stood.
class GroupOperation : public Operation {
public:
    explicit GroupOperation(BrushContext* context) : Operation(context) {}
    void exec() override;
    void reExec() override;
    void unExec() override;
    bool undoable() override { return true; }
    std::shared_ptr<ShapeGroup> getGroup() const { return m_group; }

private:
    std::vector<std::shared_ptr<Shape>> m_shapes;
    std::shared_ptr<ShapeGroup> m_group;
};

// Every selected group gives way to its children.
class UnGroupOperation : public Operation {
public:
    explicit UnGroupOperation(BrushContext* context) : Operation(context) {}
    void exec() override;
    void reExec() override;
    void unExec() override;
    bool undoable() override { return true; }

private:
    void dissolve(const std::shared_ptr<ShapeGroup>& group);
    std::vector<std::shared_ptr<ShapeGroup>> m_groups;
};

// Removes every top-level shape that allows clearing (backgrounds and masks do not).
class ClearOperation : public Operation {
public:
    ClearOperation(BrushContext* context, bool withEffect);
    void reExec() override;
    void unExec() override;
    bool undoable() override { return true; }
    size_t size() const { return m_shapes.size(); }

private:
    bool m_withEffect;
    std::vector<std::shared_ptr<Shape>> m_shapes;
};

// Takes every shape but SVG shapes and fill lines off the page, for good.
class ClearBasicShapeOperation : public Operation {
public:
    explicit ClearBasicShapeOperation(BrushContext* context) : Operation(context) {}
    void exec() override;
    void reExec() override {}
    void unExec() override {}

private:
    std::vector<std::shared_ptr<Shape>> m_shapes;
};

}  // namespace Brush2
