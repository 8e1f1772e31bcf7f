#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BrushShape.pb.h"
#include "ShapeFixture.h"
#include "brush2/shape/EffectLines.h"
#include "brush2/shape/ImageShape.h"
#include "brush2/shape/RectShape.h"
#include "brush2/shape/ShapeGroup.h"
#include "brush2/shape/StrokeShapes.h"
#include "brush2/shape/anchor/Anchor.h"
#include "brush2/shape/factory/ShapeFactory.h"

using namespace Brush2;

namespace {

std::string bytesOf(Shape& s)
{
    BrushProto::Shape rec;
    s.serialize(rec);
    return rec.SerializeAsString();
}

template <typename T>
std::shared_ptr<T> stroke(test::Page& page, std::initializer_list<PointF> points)
{
    auto s = std::make_shared<T>(page.context());
    s->init(-1, HandleValue<float>{-1, 0.003f}, HandleValue<unsigned int>{2, 0xff336699u}, 1);
    for (const PointF& p : points) s->moveTo(p);
    s->up(PointF{70, 80, 12});
    return s;
}

}  // namespace

// Every kind the factory makes comes back from its own record as the same record.
TEST(Factory, SerializeThenRebuildGivesTheSameRecord)
{
    struct Case {
        int code;
        std::function<std::shared_ptr<Shape>(test::Page&)> make;
    } cases[] = {
        {0, [](test::Page& p) { return std::make_shared<Shape>(p.context()); }},
        {1006,
         [](test::Page& p) {
             auto r = std::make_shared<RectShape>(p.context());
             r->init(Point(10, 20), Point(110, 70));
             r->rotate(30);
             return r;
         }},
        {2001,
         [](test::Page& p) {
             return stroke<LineShape>(p, {{1, 2, 0}, {30, 4, 16}, {9, 50, 16}});
         }},
        {2002,
         [](test::Page& p) {
             auto s = stroke<LineShape>(p, {{5, 5, 0}, {6, 9, 3}});
             s->setShapeType(2002);
             return s;
         }},
        {2005,
         [](test::Page& p) {
             return stroke<StraightLineShape>(p, {{0, 0, 0}, {40, 10, 5}});
         }},
        {2007,
         [](test::Page& p) {
             return stroke<PenLineShape>(p, {{0, 0, 0}, {3, 1, 7}, {20, 9, 7}, {44, 30, 7}});
         }},
        {2010,
         [](test::Page& p) {
             return stroke<DottedLineShape>(p, {{2, 2, 0}, {8, 2, 9}, {8, 8, 9}});
         }},
    };
    for (const Case& c : cases) {
        test::Page page;
        std::shared_ptr<Shape> original = c.make(page);
        ASSERT_EQ(original->getShapeType(), c.code);
        BrushProto::Shape rec;
        original->serialize(rec);
        std::shared_ptr<Shape> back = ShapeFactory::getInstance().getShape(page.context(), rec);
        ASSERT_NE(back, nullptr) << c.code;
        EXPECT_EQ(back->getShapeType(), c.code);
        EXPECT_EQ(bytesOf(*back), bytesOf(*original)) << c.code;
    }
}

// The arc's numbers travel with it; before, it was written as a plain frame and lost them.
TEST(Factory, ArcComesBackWithItsGeometry)
{
    test::Page page;
    ArcLineShape arc(page.context());
    arc.setArc(300, 200, 0.1f, 0.05f, 0.5f, -2.0f);
    BrushProto::Shape rec;
    arc.serialize(rec);
    EXPECT_EQ(rec.shapetype(), 2008);
    auto back =
        std::dynamic_pointer_cast<ArcLineShape>(ShapeFactory::getInstance().getShape(page.context(), rec));
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getArcCenter().x, 300);
    EXPECT_FLOAT_EQ(back->getArcCenter().y, 200);
    EXPECT_FLOAT_EQ(back->getArcWidth(), 0.1f);
    EXPECT_FLOAT_EQ(back->getArcHeight(), 0.05f);
    EXPECT_FLOAT_EQ(back->getStartAngle(), 0.5f);
    EXPECT_FLOAT_EQ(back->getSweepAngle(), -2.0f);
}

TEST(Factory, ArtLineTypesGiveTheirCodes)
{
    struct Case {
        int lineType, code, brush;
    } cases[] = {{3, 2014, 2}, {4, 2013, 1}, {7, 2011, 4}, {2, 2012, 3}};
    for (const Case& c : cases) {
        test::Page page;
        BrushProto::Shape rec;
        rec.set_shapetype(2013);
        rec.MutableExtension(BrushProto::artLineShape)->set_linetype(c.lineType);
        auto art = std::dynamic_pointer_cast<ArtLineShape>(
            ShapeFactory::getInstance().getShape(page.context(), rec));
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->getShapeType(), c.code);
        EXPECT_EQ(art->getArtBrushType(), c.brush);
        BrushProto::Shape again;
        art->serialize(again);
        EXPECT_EQ(again.GetExtension(BrushProto::artLineShape).linetype(), c.lineType);
    }
}

TEST(Factory, CodesWithoutACreatorGiveNull)
{
    test::Page page;
    for (int code : {2015, 1000, 3001, 1, 99999, -5}) {
        BrushProto::Shape rec;
        rec.set_shapetype(code);
        EXPECT_EQ(ShapeFactory::getInstance().getShape(page.context(), rec), nullptr) << code;
    }
}

TEST(Factory, RebuiltShapeHasItsAnchors)
{
    test::Page page;
    RectShape r(page.context());
    r.init(Point(0, 0), Point(100, 50));
    BrushProto::Shape rec;
    r.serialize(rec);
    auto back = ShapeFactory::getInstance().getShape(page.context(), rec);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getAnchors().size(), 9u);  // four corners, four sides, rotation
    const Point br = back->getAnchor(ANCHOR_BOTTOM_RIGHT)->getCenterPoint();
    EXPECT_NEAR(br.x, 100, 1e-3);
    EXPECT_NEAR(br.y, 50, 1e-3);
}

TEST(Factory, UnknownChildIsLeftOutAndTheRestKept)
{
    test::Page page;
    Shape parent(page.context());
    auto rect = std::make_shared<RectShape>(page.context());
    rect->setZIndex(1);
    auto line = stroke<LineShape>(page, {{1, 1, 0}});
    line->setZIndex(3);
    parent.addShape(rect, false);
    parent.addShape(line, false);
    BrushProto::Shape rec;
    parent.serialize(rec);
    BrushProto::Shape* odd = rec.add_childshapes();
    odd->set_shapetype(2015);
    odd->set_zindex(2);
    rec.mutable_childshapes()->SwapElements(1, 2);
    auto back = ShapeFactory::getInstance().getShape(page.context(), rec);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getChildCount(), 2);
    EXPECT_EQ(back->getChildShapes()[0]->getShapeId(), rect->getShapeId());
    EXPECT_EQ(back->getChildShapes()[1]->getShapeId(), line->getShapeId());
}

TEST(Factory, NonSerializableChildIsNotWritten)
{
    test::Page page;
    Shape parent(page.context());
    auto lasso = std::make_shared<DottedLineShape>(page.context());
    lasso->setSerializable(false);
    parent.addShape(lasso, false);
    parent.addShape(std::make_shared<RectShape>(page.context()), false);
    BrushProto::Shape rec;
    parent.serialize(rec);
    ASSERT_EQ(rec.childshapes_size(), 1);
    EXPECT_EQ(rec.childshapes(0).shapetype(), 1006);
}

// Records from files and peers are parsed with protobuf's nesting limit, so the factory's
// recursion never meets a tree deeper than that.
TEST(Factory, DeeplyNestedRecordIsRefusedByTheParser)
{
    BrushProto::Shape root;
    BrushProto::Shape* at = &root;
    for (int i = 0; i < 150; ++i) at = at->add_childshapes();
    const std::string bytes = root.SerializeAsString();
    BrushProto::Shape parsed;
    EXPECT_FALSE(parsed.ParseFromString(bytes));
}
