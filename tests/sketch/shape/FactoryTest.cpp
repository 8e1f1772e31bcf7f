/*
 * Checks that shapes survive being written as protobuf records and rebuilt from them by
 * ShapeFactory. The usual path is to make a shape on a test page, serialize it into a
 * BrushProto::Shape, hand that record to getShape with the page's context, and compare the result
 * with the original. Some tests fill records by hand instead, to pin down how absent fields,
 * unknown codes and unknown children are read. The last test holds a stroke to bytes put together
 * by small wire-format encoders, so the format is checked apart from serialize. Shapes are made
 * with a page's context, so the page is declared before them and outlives them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "BrushShape.pb.h"
#include "ShapeFixture.h"
#include "brush2/shape/DragShapes.h"
#include "brush2/shape/EffectLines.h"
#include "brush2/shape/ImageShape.h"
#include "brush2/shape/PageImages.h"
#include "brush2/shape/RectShape.h"
#include "brush2/shape/ShapeGroup.h"
#include "brush2/shape/StrokeShapes.h"
#include "brush2/shape/SvgLineShape.h"
#include "brush2/shape/SvgShape.h"
#include "brush2/shape/TextShape.h"
#include "brush2/shape/anchor/Anchor.h"
#include "brush2/shape/factory/ShapeFactory.h"

using namespace Brush2;

namespace {

// Serializes into a fresh record and flattens it, so that two shapes can be compared with one
// string equality whatever their class.
std::string bytesOf(Shape& s)
{
    BrushProto::Shape rec;
    s.serialize(rec);
    return rec.SerializeAsString();
}

// T needs the four-argument init as well as moveTo and up. Width and colour are the same for every
// stroke made here, so callers vary just the class and the points. The release at (70, 80, 12) is
// added after the points passed in.
template <typename T>
std::shared_ptr<T> stroke(test::Page& page, std::initializer_list<PointF> points)
{
    auto s = std::make_shared<T>(page.context());
    s->init(-1, HandleValue<float>{-1, 0.003f}, HandleValue<unsigned int>{2, 0xff336699u}, 1);
    for (const PointF& p : points) s->moveTo(p);
    s->up(PointF{70, 80, 12});
    return s;
}

// A brush stroke given a move and a release after its first point.
template <typename T>
std::shared_ptr<T> drawn(std::shared_ptr<T> s)
{
    s->moveTo(PointF{20, 30, 5});
    s->up(PointF{40, 10, 5});
    return s;
}

}  // namespace

// Every kind the factory makes comes back from its own record as the same record.
TEST(Factory, SerializeThenRebuildGivesTheSameRecord)
{
    // The maker takes the page as an argument because the loop below creates a new page for each
    // case. The code is what the made shape must report before its record is even written.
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
             // LineShape serves two codes. It reports 2001 by itself, as the case above shows, so
             // 2002 has to be set by hand, and the factory must bring that code back too.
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
        // The SVG line and the dazzling line: their own records carry points, z-orders, the star.
        {2006,
         [](test::Page& p) {
             auto s = std::make_shared<SvgLineShape>(p.context());
             s->init(4, HandleValue<float>{-1, 0.003f}, HandleValue<unsigned int>{-1, 0xff00ff00u}, 1);
             s->moveTo(LinePoint{Point(0.1f, 0.2f), Point(), Point(), 0});
             s->moveTo(LinePoint{Point(0.9f, 0.8f), Point(0.3f, 0.1f), Point(0.7f, 0.9f), 3});
             return s;
         }},
        {2009,
         [](test::Page& p) {
             auto s = std::make_shared<DazzlingLineShape>(p.context());
             s->init(5, 6, true);
             s->moveTo(PointF{8, 9, 0});
             s->moveTo(PointF{18, 29, 7});
             return s;
         }},
        // The brush strokes' own records: z-orders, widths and colours of the brush.
        {2003,
         [](test::Page& p) {
             auto s = std::make_shared<MagicLineShape>(p.context());
             // This init already takes the first point, so drawn() adds the second point and the
             // release.
             s->init(PointF{1, 2, 0}, 7, 8, true);
             return drawn(s);
         }},
        {2004, [](test::Page& p) { return drawn(std::make_shared<SmileShape>(p.context())); }},
        // The box kinds: text with every run attribute, pictures, a mask layer's six settings,
        // a drag rectangle's handles and a group's children.
        {1005,
         [](test::Page& p) {
             auto t = std::make_shared<TextShape>(p.context());
             t->setWordWarp(true);
             gfx::TextMarker m;
             const std::u16string words = u"abc";
             m.text.setData(reinterpret_cast<const short*>(words.data()), 3);
             m.padding = 9;
             gfx::TextStyleField run;
             run.start = 1;
             run.end = 3;
             run.markup.family = "Noto Sans";
             run.markup.fontSizeF = 0.02f;
             run.markup.bold = run.markup.underline = run.markup.strikethrough = true;
             run.markup.fontColor = -16777216;
             run.markup.underlineColor = 5;
             run.markup.strikethroughColor = 6;
             m.styles.push_back(run);
             Point lt(10, 10), rb(200, 60);
             t->remoteUpdateText(lt, rb, m);
             return t;
         }},
        {1003,
         [](test::Page& p) {
             auto s = std::make_shared<ImageShape>(p.context());
             s->init(Point(10, 10), Point(100, 80), 12, 1, "http://host/a.png", false, false);
             return s;
         }},
        {1004,
         [](test::Page& p) {
             auto s = std::make_shared<BackgroundImageShape>(p.context());
             s->init(Point(10, 10), Point(100, 80), 12, 0, "http://host/a.png", false, false);
             return s;
         }},
        {1010,
         [](test::Page& p) {
             auto s = std::make_shared<ImageMaskLayerShape>(p.context());
             s->init(Point(10, 10), Point(100, 80), 51, 0, false);
             s->setImage("/masks/a.png", "a.png", 1, false, 300, 150);
             return s;
         }},
        {1007,
         [](test::Page& p) {
             auto s = std::make_shared<DragRectShape>(p.context());
             s->init(Point(10, 10), Point(100, 80), 20, true, true, false);
             return s;
         }},
        {1011,
         [](test::Page& p) {
             auto g = std::make_shared<ShapeGroup>(p.context());
             auto a = std::make_shared<RectShape>(p.context());
             a->init(Point(0, 0), Point(10, 10));
             auto b = std::make_shared<RectShape>(p.context());
             b->init(Point(20, 0), Point(30, 10));
             // One child gets a z-index of its own, so that the two children differ in more than
             // their place.
             b->setZIndex(4);
             std::vector<std::shared_ptr<Shape>> kids{a, b};
             g->init(kids);
             return g;
         }},
    };
    for (const Case& c : cases) {
        // Declared before the shapes, so it is destroyed after them at the end of each turn.
        test::Page page;
        std::shared_ptr<Shape> original = c.make(page);
        // A failed ASSERT leaves the whole test, so a maker with the wrong code ends the run here,
        // while the EXPECTs further down let the remaining cases go on.
        ASSERT_EQ(original->getShapeType(), c.code);
        BrushProto::Shape rec;
        original->serialize(rec);
        std::shared_ptr<Shape> back = ShapeFactory::getInstance().getShape(page.context(), rec);
        ASSERT_NE(back, nullptr) << c.code;
        EXPECT_EQ(back->getShapeType(), c.code);
        // Both sides come out of serialize, so this proves that reading and writing agree with
        // each other. A field that serialize does not write would go unnoticed here; the base
        // fields are held against a hand-filled record in EveryBaseFieldRoundTrips.
        EXPECT_EQ(bytesOf(*back), bytesOf(*original)) << c.code;
    }
}

// A record read as written: a shape whose switches are absent is hidden, not selectable, not
// removed by clearing and on layer 0; present ones are taken.
TEST(Factory, AbsentSwitchesReadAsZero)
{
    test::Page page;
    BrushProto::Shape bare;
    bare.set_shapetype(1006);
    // Copied after the type is set, so both records describe the same kind and differ in just the
    // four fields set below.
    BrushProto::Shape full = bare;
    full.set_visible(true);
    full.set_enableselect(true);
    full.set_enableclean(true);
    full.set_layertype(2);
    struct Case {
        // A reference, so the records must be filled in before the loop and live as long as the
        // table.
        const BrushProto::Shape& rec;
        bool on;
        int layer;
    } cases[] = {{bare, false, 0}, {full, true, 2}};
    for (const Case& c : cases) {
        std::shared_ptr<Shape> s = ShapeFactory::getInstance().getShape(page.context(), c.rec);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getVisible(), c.on);
        EXPECT_EQ(s->selectable(), c.on);
        EXPECT_EQ(s->getEnableClean(), c.on);
        EXPECT_EQ(s->getLayerType(), c.layer);
    }
}

// Every field the base of a shape writes, each away from its default, is read back and written
// again the same (a shape is never written selected).
TEST(Factory, EveryBaseFieldRoundTrips)
{
    test::Page page;
    BrushProto::Shape rec;
    rec.set_version(1);
    rec.set_shapetype(1006);
    rec.set_shapeid("s-1");
    rec.set_visible(true);
    // Set although it is false: the record tracks presence, and DebugString prints a field that
    // was set explicitly. The comparison therefore also demands that serialize writes this field
    // rather than leaving it out.
    rec.set_selected(false);
    rec.set_enableselect(true);
    rec.set_enableclean(true);
    rec.set_zindex(7);
    rec.set_layertype(2);
    rec.mutable_color()->set_handle(2);
    rec.mutable_color()->set_value(0xff336699u);
    rec.mutable_width()->set_handle(1);
    rec.mutable_width()->set_value(0.5f);
    // Row by row: scale 2 and 3 on the diagonal, with the shift (5, 6) in the third and sixth
    // places. All the numbers differ where it matters, so swapped rows and columns would show.
    for (float v : {2.0f, 0.0f, 5.0f, 0.0f, 3.0f, 6.0f, 0.0f, 0.0f, 1.0f}) rec.add_matrix(v);
    rec.set_degrees(30);
    rec.set_metatype(3);
    std::shared_ptr<Shape> back = ShapeFactory::getInstance().getShape(page.context(), rec);
    ASSERT_NE(back, nullptr);
    BrushProto::Shape again;
    back->serialize(again);
    // This shape's end points are worked out of the matrix for other readers; it reads none.
    again.clear_startpoint();
    again.clear_endpoint();
    // Compared as text, so a failure names the fields that differ.
    EXPECT_EQ(again.DebugString(), rec.DebugString());
}

// The arc's numbers travel with it; before, it was written as a plain frame and lost them.
TEST(Factory, ArcComesBackWithItsGeometry)
{
    test::Page page;
    ArcLineShape arc(page.context());
    // The negative sweep checks that the direction of the arc survives as well as its size.
    arc.setArc(300, 200, 0.1f, 0.05f, 0.5f, -2.0f);
    BrushProto::Shape rec;
    arc.serialize(rec);
    EXPECT_EQ(rec.shapetype(), 2008);
    auto back =
        std::dynamic_pointer_cast<ArcLineShape>(ShapeFactory::getInstance().getShape(page.context(), rec));
    // The cast gives null both when the factory returned nothing and when it returned another
    // class, so this one check covers both.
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
        // The record says 2013 in every case, and the line type in the extension decides the final
        // code. Line type 3, for example, must turn 2013 into 2014 with brush 2, and must be
        // written out as 3 again. Just line type 4 agrees with the code in the record.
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

// The 100 x 50 box has its centre at (50, 25), and a turn about that centre leaves it there. A
// turn about the corner (0, 0) by x cos - y sin would have moved it to about (30.8, 46.7), so the
// centre check tells the two apart.
TEST(DragRect, TurnedAboutItsCentreWithTheChosenHandles)
{
    test::Page page;
    DragRectShape d(page.context());
    d.init(Point(0, 0), Point(100, 50), 30, true, false, false);
    const Point c = d.getCenterPoint();
    EXPECT_NEAR(c.x, 50, 1e-3);
    EXPECT_NEAR(c.y, 25, 1e-3);
    EXPECT_FLOAT_EQ(d.getRotate(), 30);
    EXPECT_EQ(d.getAnchors().size(), 2u);  // the hidden corners only
    EXPECT_EQ(d.getAnchor(ANCHOR_ROTATE), nullptr);
    // The parent is handed to the shadow but not added to root, so the shadow is the one child
    // that could turn up in the record.
    auto parent = std::make_shared<RectShape>(page.context());
    Shape root(page.context());
    root.addShape(std::make_shared<ShadowShape2D>(page.context(), parent), false);
    BrushProto::Shape rec;
    root.serialize(rec);
    EXPECT_EQ(rec.childshapes_size(), 0);  // a drag preview is never written
}

// An unknown code must yield null and not a plain Shape, which has its own code 0. 2015 is a real
// kind, the code FreeEraserShape reports, yet it cannot be rebuilt from a record.
TEST(Factory, CodesWithoutACreatorGiveNull)
{
    test::Page page;
    for (int code : {2015, 1000, 3001, 1, 99999, -5}) {
        BrushProto::Shape rec;
        rec.set_shapetype(code);
        EXPECT_EQ(ShapeFactory::getInstance().getShape(page.context(), rec), nullptr) << code;
    }
}

// Anchors are not just counted: the bottom right one must sit on the corner (100, 50), which shows
// that they were placed from the geometry read back and not left where a new shape has them.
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
    // The odd child was appended last. Swapping it with the line gives rect, odd, line with
    // z-indexes 1, 2, 3, so the factory has to carry on past the unknown record to reach the line.
    rec.mutable_childshapes()->SwapElements(1, 2);
    auto back = ShapeFactory::getInstance().getShape(page.context(), rec);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getChildCount(), 2);
    // Ids travel in the record, so comparing them proves which children were kept and in which
    // order.
    EXPECT_EQ(back->getChildShapes()[0]->getShapeId(), rect->getShapeId());
    EXPECT_EQ(back->getChildShapes()[1]->getShapeId(), line->getShapeId());
}

TEST(Factory, NonSerializableChildIsNotWritten)
{
    test::Page page;
    Shape parent(page.context());
    auto lasso = std::make_shared<DottedLineShape>(page.context());
    // A DottedLineShape is normally written, with code 2010, so this switch is what keeps it out.
    // The rectangle added after it shows that skipping one child does not end the loop.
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
    // Each step moves down into the child just added, which its parent owns, giving a chain of 151
    // records. That is beyond the 100 levels protobuf's C++ parser accepts by default. Writing has
    // no such limit, so the refusal comes from parsing.
    for (int i = 0; i < 150; ++i) at = at->add_childshapes();
    const std::string bytes = root.SerializeAsString();
    BrushProto::Shape parsed;
    EXPECT_FALSE(parsed.ParseFromString(bytes));
}

namespace {

// A hand-written encoder for the golden record: tag, varint, fixed32 float, length-delimited.
std::string varint(uint64_t n)
{
    std::string out;
    // Seven bits a byte, lowest first. 2007 gives 0xd7 and then 0x0f: its low bits 0x57 with the
    // top bit set, then the remaining 15. Testing at the end makes zero come out as one byte, not
    // as an empty string.
    do {
        const uint8_t b = n & 0x7f;
        // Shifted before the byte is stored, because the top bit says whether anything is left to
        // follow.
        n >>= 7;
        out.push_back(static_cast<char>(n ? b | 0x80 : b));
    } while (n);
    return out;
}
// The tag is the field number shifted by three with wire type 0 in the low bits. Zero values are
// written too, unlike a field that is absent.
std::string number(int field, uint64_t value)
{
    return varint(static_cast<uint64_t>(field) << 3) + varint(value);
}
// Wire type 5 is four bytes, lowest first. The float's bytes are copied as they lie in memory, so
// this matches the format on a little-endian machine.
std::string real(int field, float value)
{
    std::string out = varint(static_cast<uint64_t>(field) << 3 | 5);
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    return out + std::string(bytes, 4);
}
// Wire type 2 has the same shape for strings and messages, so this serves both. nested(3, "p")
// gives 0x1a, 0x01, 0x70: tag, length, text. The length counts the bytes of the finished body, so
// inner parts must be encoded first.
std::string nested(int field, const std::string& body)
{
    return varint(static_cast<uint64_t>(field) << 3 | 2) + varint(body.size()) + body;
}

}  // namespace

// One pen stroke of one point at (10, 20), width 0.005 of a 1000-wide canvas, as it goes to
// files and peers.
TEST(Factory, PenStrokeGoldenBytes)
{
    test::Page page;
    PenLineShape pen(page.context());
    // The id is part of the record, so it must be a known one for the bytes to match.
    pen.setShapeId("p");
    pen.init(3, HandleValue<float>{2, 0.005f}, HandleValue<unsigned int>{1, 0xff0000ffu}, 1);
    pen.moveTo(PointF{10, 20, 0});
    // Released where it began: the expected record still has a single point and a single width.
    pen.up(PointF{10, 20, 0});
    // The parts follow rising field numbers, the order in which protobuf writes them, with the
    // extensions 201 and 204 at the end. The comparison is byte for byte, so a part in another
    // place would fail even with the right value.
    std::string golden = number(1, 1) + number(2, 2007) + nested(3, "p") + number(4, 1) + number(5, 0) +
                         number(6, 1) + number(7, 1) + number(8, 3) + number(9, 1) +
                         nested(10, number(1, 1) + number(2, 0xff0000ffu)) +
                         nested(11, number(1, 2) + real(2, 0.005f));
    // Every number carries its own tag, since this repeated field is not packed. The shift (10,
    // 20) is the place of the stroke's point.
    for (float m : {1.f, 0.f, 10.f, 0.f, 1.f, 20.f, 0.f, 0.f, 1.f}) golden += real(12, m);
    golden += real(13, 0) + real(14, 1);
    // The unit square's corners put through that matrix: (0, 0) lands on (10, 20) and (1, 1) on
    // (11, 21).
    golden += nested(17, real(1, 10) + real(2, 20)) + nested(18, real(1, 11) + real(2, 21));
    golden += nested(201, nested(1, real(1, 10) + real(2, 20) + real(3, 0)) + number(2, 1));
    // The point's width in pixels, 0.005 x 1000 = 5, while field 11 above keeps the fraction.
    golden += nested(204, real(1, 5) + number(2, 0));
    BrushProto::Shape rec;
    pen.serialize(rec);
    EXPECT_EQ(rec.SerializeAsString(), golden);
    BrushProto::Shape parsed;
    // Parses the hand-made bytes and not the pen's own output, so reading is checked even if
    // writing has changed.
    ASSERT_TRUE(parsed.ParseFromString(golden));
    auto back =
        std::dynamic_pointer_cast<PenLineShape>(ShapeFactory::getInstance().getShape(page.context(), parsed));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getPointsWidth()->size(), 1u);
    EXPECT_FLOAT_EQ((*back->getPointsWidth())[0], 5);
    EXPECT_FLOAT_EQ(back->getAnchorPoint(0.0f, 0.0f).x, 10);
}
