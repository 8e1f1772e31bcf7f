#pragma once

#include <functional>
#include <map>
#include <memory>

namespace BrushProto {
class Shape;
}

namespace Brush2 {

class BrushContext;
class Shape;

// Turns a shape record back into a shape: one creator per kind code; codes without one give null.
class ShapeFactory {
public:
    static ShapeFactory& getInstance();
    std::shared_ptr<Shape> getShape(BrushContext* context, const BrushProto::Shape& message);
    // An empty shape of a kind (null for a code without a creator).
    std::shared_ptr<Shape> make(int kind, BrushContext* context) const;

private:
    ShapeFactory();
    std::map<int, std::function<std::shared_ptr<Shape>(BrushContext*)>> m_creators;
};

}  // namespace Brush2
