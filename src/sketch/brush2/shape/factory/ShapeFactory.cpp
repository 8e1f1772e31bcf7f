#include "brush2/shape/factory/ShapeFactory.h"

#include "BrushShape.pb.h"
#include "brush2/shape/EffectLines.h"
#include "brush2/shape/ImageShape.h"
#include "brush2/shape/RectShape.h"
#include "brush2/shape/ShapeGroup.h"
#include "brush2/shape/StrokeShapes.h"

namespace Brush2 {

namespace {
template <typename T>
std::function<std::shared_ptr<Shape>(BrushContext*)> creator()
{
    return [](BrushContext* context) -> std::shared_ptr<Shape> { return std::make_shared<T>(context); };
}
}  // namespace

ShapeFactory::ShapeFactory()
{
    m_creators[SHAPE_BASE] = creator<Shape>();
    m_creators[SHAPE_RECT] = creator<RectShape>();
    m_creators[SHAPE_IMAGE] = creator<ImageShape>();
    m_creators[SHAPE_GROUP] = creator<ShapeGroup>();
    m_creators[SHAPE_COMBINATION] = creator<ShapeCombination>();
    m_creators[SHAPE_LINE] = creator<LineShape>();
    m_creators[SHAPE_LINE2] = creator<LineShape>();
    m_creators[SHAPE_STRAIGHT_LINE] = creator<StraightLineShape>();
    m_creators[SHAPE_PEN_LINE] = creator<PenLineShape>();
    m_creators[SHAPE_DOTTED_LINE] = creator<DottedLineShape>();
    m_creators[SHAPE_MAGIC_LINE] = creator<MagicLineShape>();
    m_creators[SHAPE_SMILE_LINE] = creator<SmileShape>();
    m_creators[SHAPE_ARC_LINE] = creator<ArcLineShape>();
    m_creators[SHAPE_DAZZLING_LINE] = creator<DazzlingLineShape>();
    for (int code : {SHAPE_ART_LINE1, SHAPE_ART_LINE2, SHAPE_ART_LINE4, SHAPE_ART_LINE3})
        m_creators[code] = creator<ArtLineShape>();
}

ShapeFactory& ShapeFactory::getInstance()
{
    static ShapeFactory factory;
    return factory;
}

std::shared_ptr<Shape> ShapeFactory::make(int kind, BrushContext* context) const
{
    auto it = m_creators.find(kind);
    if (it == m_creators.end() || !it->second) return nullptr;
    return it->second(context);
}

// Records come from files and peers through protobuf's parser, whose default nesting limit (100)
// bounds how deep this recursion (through deserialize) can go.
std::shared_ptr<Shape> ShapeFactory::getShape(BrushContext* context, const BrushProto::Shape& message)
{
    std::shared_ptr<Shape> shape = make(message.shapetype(), context);
    if (!shape) return nullptr;
    if (!shape->deserialize(message)) return nullptr;
    shape->initAnchors();
    shape->updateAnchors();
    return shape;
}

}  // namespace Brush2
