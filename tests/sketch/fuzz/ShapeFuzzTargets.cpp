// Fuzz targets of the shape layer: the SVG reader and the shape factory over shape records.
#include <string>

#include "BrushShape.pb.h"
#include "FuzzTargets.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/shape/Shape.h"
#include "brush2/shape/SvgShape.h"
#include "brush2/shape/addins/svg/SvgReader.h"
#include "brush2/shape/factory/ShapeFactory.h"

void fuzzSvgReader(const uint8_t* data, size_t size)
{
    // nsvgParse needs a writable, null-terminated string because it cuts up its input while
    // parsing; data is const and has no terminator, so it is copied.
    std::string text(reinterpret_cast<const char*>(data), size);
    NSVGimage* image = nsvgParse(text.data(), "px", 96);
    nsvgDelete(image);
    // Built on the first call and kept for later inputs, so a run does not pay for a scene per
    // input.
    static Brush2::Scene scene("fuzz", nullptr);
    Brush2::ShapeParser parser(scene.getLocalContext(), text.c_str());
    if (auto shape = parser.parseShape(Brush2::Point(1, 2)).getShape()) {
        BrushProto::Shape rec;
        shape->serialize(rec);
    }
}

void fuzzShapeFactory(const uint8_t* data, size_t size)
{
    BrushProto::Shape rec;
    if (!rec.ParseFromArray(data, static_cast<int>(size))) return;  // the parser's nesting limit applies
    static Brush2::Scene scene("fuzz", nullptr);
    std::shared_ptr<Brush2::Shape> shape =
        Brush2::ShapeFactory::getInstance().getShape(scene.getLocalContext(), rec);
    if (!shape) return;
    BrushProto::Shape again;
    // The results are dropped: what counts is that a shape built from arbitrary fields survives
    // being written, copied and rebuilt before it is torn down.
    shape->serialize(again);
    shape->clone(scene.getLocalContext(), true);
    shape->rebuild();
    shape->destory();
}
