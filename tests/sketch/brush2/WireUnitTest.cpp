// The whiteboard wire unit as a peer reads it: which body each code carries, what absent fields
// read as, and what a text event's frame leaves out.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <google/protobuf/text_format.h>

#include "brush2/event/ProtoEventHelper.h"

namespace {

using Brush2::ProtoEventHelper;

// A message carrying every body at once: the reader must take only the one its code selects.
BrushProto::Event withEveryBody(int code)
{
    // Each body gets one field set, which is enough for HasExtension to be true for all five. A
    // reader that chose by presence instead of by code would then build the wrong type for most
    // codes.
    BrushProto::Event m;
    m.set_eventtype(code);
    m.MutableExtension(BrushProto::toolEvent)->set_intdata1(7);
    m.MutableExtension(BrushProto::motionEvent)->set_x(0.25f);
    m.MutableExtension(BrushProto::textEvent)->mutable_textdata()->set_data("t");
    m.MutableExtension(BrushProto::shape2dEvent)->set_background(true);
    m.MutableExtension(BrushProto::shapeEvent)->add_shapes()->set_shapeid("s");
    return m;
}

// Plain stands for an event that is none of the five typed ones, such as the result for a code
// outside the ranges that carry a body.
enum class Kind { Plain, Tool, Motion, Text, Shape2d, Shape };

// Tells the kind from the dynamic type, not from the event's code, so the table below can set the
// two against each other. The first matching cast wins, so a new event class that derives from one
// of these must be tested before its base.
Kind kindOf(const Brush2::Event& e)
{
    if (dynamic_cast<const Brush2::ToolEvent*>(&e)) return Kind::Tool;
    if (dynamic_cast<const Brush2::MotionEvent*>(&e)) return Kind::Motion;
    if (dynamic_cast<const Brush2::TextEvent*>(&e)) return Kind::Text;
    if (dynamic_cast<const Brush2::Shape2dEvent*>(&e)) return Kind::Shape2d;
    if (dynamic_cast<const Brush2::ShapeEvent*>(&e)) return Kind::Shape;
    return Kind::Plain;
}

}  // namespace

TEST(WireUnit, EachCodeReadsOnlyItsOwnBody)
{
    struct Case {
        int code;
        Kind kind;
    };
    // The codes sit on the edges of their ranges. 1998 is the last tool code listed and 1999
    // already reads plain; motion runs the same way from 2001 to 2998, and 5001 to 5998 gives tool
    // events again. 8001 is the one shape code here, with plain neighbours on both sides.
    const Case cases[] = {
        {1001, Kind::Tool},    {1998, Kind::Tool},    {1999, Kind::Plain},   {2000, Kind::Plain},
        {2001, Kind::Motion},  {2998, Kind::Motion},  {2999, Kind::Plain},   {3008, Kind::Plain},
        {5000, Kind::Plain},   {5001, Kind::Tool},    {5998, Kind::Tool},    {5999, Kind::Plain},
        {7001, Kind::Text},    {7100, Kind::Shape2d}, {7101, Kind::Shape2d}, {8000, Kind::Plain},
        {8001, Kind::Shape},   {8002, Kind::Plain},
    };
    auto* helper = ProtoEventHelper::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        BrushProto::Event m = withEveryBody(c.code);
        // The caller owns what fromProtoEvent returns, hence the unique_ptr around each result.
        std::unique_ptr<Brush2::Event> e(helper->fromProtoEvent(&m, true));
        ASSERT_TRUE(e);
        // 7100 and 7101 share one event type, so the type alone can't tell them apart; the code
        // has to be carried over from the message.
        EXPECT_EQ(e->getEventType(), c.code);  // 7101 keeps its code
        EXPECT_EQ(kindOf(*e), c.kind);
        // Without the body flag every code reads back plain.
        std::unique_ptr<Brush2::Event> plain(helper->fromProtoEvent(&m, false));
        EXPECT_EQ(kindOf(*plain), Kind::Plain);
        // Written back, a unit carries the one body of its kind and nothing else.
        BrushProto::Event out;
        // The output starts empty, so an extension found on it was put there by the writer. For a
        // code of kind Plain, such as 1999, all five checks below expect false.
        helper->toProtoEvent(e.get(), &out, true);
        EXPECT_EQ(out.HasExtension(BrushProto::toolEvent), c.kind == Kind::Tool);
        EXPECT_EQ(out.HasExtension(BrushProto::motionEvent), c.kind == Kind::Motion);
        EXPECT_EQ(out.HasExtension(BrushProto::textEvent), c.kind == Kind::Text);
        EXPECT_EQ(out.HasExtension(BrushProto::shape2dEvent), c.kind == Kind::Shape2d);
        EXPECT_EQ(out.HasExtension(BrushProto::shapeEvent), c.kind == Kind::Shape);
    }
}

TEST(WireUnit, AbsentFieldsReadAsZeroAndFramesAsVisible)
{
    auto* helper = ProtoEventHelper::getInstance();
    BrushProto::Event m;
    // The code alone picks the type: 1030 lies between 1001 and 1998, so a ToolEvent is expected
    // even though the message has no tool extension, and its getters have to work without one.
    m.set_eventtype(1030);  // a tool code without its body
    std::unique_ptr<Brush2::Event> e(helper->fromProtoEvent(&m, true));
    auto* tool = dynamic_cast<Brush2::ToolEvent*>(e.get());
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->getIntData1(), 0);
    EXPECT_EQ(tool->getIntData2(), 0);
    // EXPECT_STREQ tells a null pointer from an empty string, so this also requires that an absent
    // string reads as a real empty one.
    EXPECT_STREQ(tool->getAdditional(), "");
    EXPECT_EQ(tool->getVersion(), 0);
    EXPECT_EQ(tool->getSerialNumber(), 0u);
    EXPECT_EQ(tool->getSessionId(), 0);

    BrushProto::ShapeFrame frame;
    frame.set_shapeid("f");
    // Visibility is the exception to absent meaning zero: a frame is hidden only if the peer sends
    // an explicit false. Reading the field as a plain zero default would hide every frame that
    // leaves it out.
    EXPECT_TRUE(Brush2::protoFrameToBrushFrame(frame).getVisible());
    frame.set_visible(false);
    EXPECT_FALSE(Brush2::protoFrameToBrushFrame(frame).getVisible());

    // Every header field is written, empty ones included.
    Brush2::ToolEvent unset(Brush2::EventType(1045), 0, 0, 0, 0, nullptr, nullptr);
    BrushProto::Event out;
    helper->toProtoEvent(&unset, &out, true);
    // The has_ calls ask whether a field was set, not what it holds, so a writer that skipped
    // zeros to save bytes would fail here.
    EXPECT_TRUE(out.has_contextid() && out.has_serialnumber() && out.has_sessionid() && out.has_sessiontype());
    // The event was built with null for its last two arguments, and both strings must still be
    // present in the message.
    EXPECT_TRUE(out.GetExtension(BrushProto::toolEvent).has_additional());
    EXPECT_TRUE(out.GetExtension(BrushProto::toolEvent).has_additional2());
}

TEST(WireUnit, FrameTreesKeepTheirOrderAndTextFramesLeaveTypeAndChildrenOut)
{
    auto* helper = ProtoEventHelper::getInstance();
    // Depth three, two children a frame: depth first, each frame before its children.
    std::function<Brush2::ShapeFrame(const std::string&, int)> tree = [&](const std::string& id, int depth) {
        // The id spells the path from the root and startX holds its length: "r" gives 1, "rb" 2
        // and "rba" 3. A frame that lands in the wrong place, or takes another's fields, shows up
        // in either value.
        Brush2::ShapeFrame f(id.c_str());
        f.setStartX(static_cast<float>(id.size()));
        if (depth > 1)
            for (const char* s : {"a", "b"}) {
                // The recursion finishes the child's own subtree before the child is added, so
                // each addShape hands over a complete frame. Depth 3 makes 1 + 2 + 4 = 7 frames.
                Brush2::ShapeFrame child = tree(id + s, depth - 1);
                f.addShape(child);
            }
        return f;
    };
    Brush2::ShapeEvent shapes;
    Brush2::ShapeFrame root = tree("r", 3);
    // The reader selects the body by code, so the event needs 8001 to come back as a ShapeEvent.
    shapes.setEventType(Brush2::EventType(8001));
    shapes.addShape(root);
    BrushProto::Event m;
    helper->toProtoEvent(&shapes, &m, true);
    std::unique_ptr<Brush2::Event> back(helper->fromProtoEvent(&m, true));
    auto* read = dynamic_cast<Brush2::ShapeEvent*>(back.get());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1);
    const Brush2::ShapeFrame& r = read->at(0);
    ASSERT_EQ(r.getShapes().size(), 2);
    EXPECT_STREQ(r.getShapes()[1].getShapeId(), "rb");
    // Second child, then its first child: the lookup goes wrong if siblings are swapped or if a
    // grandchild is attached to another parent.
    EXPECT_STREQ(r.getShapes()[1].getShapes()[0].getShapeId(), "rba");
    EXPECT_EQ(r.getShapes()[1].getShapes()[0].getStartX(), 3.0f);

    Brush2::TextEvent text(Brush2::EventType(7001));
    text.shape.setShapeId("t");
    // The type and the child are set on purpose. If they were left at their defaults, their
    // absence from the message would not show that the writer drops them.
    text.shape.setType(5);
    text.shape.setRevert(true);
    text.shape.setDegree(30);
    Brush2::ShapeFrame child("c");
    text.shape.addShape(child);
    BrushProto::Event tm;
    helper->toProtoEvent(&text, &tm, true);
    // Looks at the message itself, before any reading back, so that the omission is pinned on the
    // writer and not on the reader.
    const BrushProto::ShapeFrame& written = tm.GetExtension(BrushProto::textEvent).shape();
    EXPECT_FALSE(written.has_shapetype());
    EXPECT_EQ(written.shapes_size(), 0);
    std::unique_ptr<Brush2::Event> textBack(helper->fromProtoEvent(&tm, true));
    auto* t = dynamic_cast<Brush2::TextEvent*>(textBack.get());
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->shape.getRevert());
    EXPECT_EQ(t->shape.getDegree(), 30.0f);
    // 5 was set above; since the type never went onto the wire, the reader falls back to 0, while
    // revert, degree and id make the trip.
    EXPECT_EQ(t->shape.getType(), 0);
    EXPECT_STREQ(t->shape.getShapeId(), "t");
}

// A unit with every field its body carries set away from its default reads and writes back the
// same: a field that the reader or the writer drops shows in the difference.
TEST(WireUnit, EveryFieldOfEachBodyRoundTrips)
{
    // The event time needs more than 32 bits, so a narrowing anywhere on the way changes it and
    // fails the comparison.
    const std::string header = "versionCode: 3 eventTime: 1700000000123 sceneId: 2 contextId: \"ctx\" businessId: 5 "
                               "sessionId: 6 sessionType: 1 serialNumber: 9 ";
    // visible is false because an absent value reads as true; with true here, a reader that
    // ignored the field would go unnoticed.
    const std::string frame = "shapeId: \"s1\" startX: 0.25 startY: 0.5 endX: 0.75 endY: 1.25 degree: 30 revert: true "
                              "visible: false shapeType: 4";
    // One frame nested in another, so that fields lost only on children are caught too.
    const std::string tree = frame + " shapes { " + frame + " }";
    const std::string markup = "family: \"Serif\" fontSizeI: 12 bold: true italic: true background: true "
                               "underline: true overline: true strikethrough: true fontColor: 1 backgroundColor: 2 "
                               "underlineColor: 3 overlineColor: 4 strikethroughColor: 5 fontSizeF: 12.5";
    const std::string info = "startX: 0.1 startY: 0.2 endX: 0.3 endY: 0.4 name: \"n\" degrees: 45 selected: true "
                             "enableRotate: true userDefined: true path: \"/p.png\" imageAlignType: 2 baseWidth: 640 "
                             "baseHeight: 480 url: \"http://x/p.png\"";
    struct Case {
        int code;
        std::string body;
    };
    // One code for each kind of body. A field added to a body should be added to its text here as
    // well, with a value other than its default.
    const Case cases[] = {
        {1001, "[BrushProto.toolEvent] { additional: \"a\" floatData1: 0.5 floatData2: 1.5 intData1: 3 intData2: 4 "
               "additional2: \"b\" }"},
        {2001, "[BrushProto.motionEvent] { dt: 5 x: 0.25 y: 0.75 pressure: 0.5 pointId: 2 shape { " + tree +
                   " } shape2 { " + frame + " } }"},
        // A text event's frame carries neither a type nor children.
        {7001, "[BrushProto.textEvent] { shape { shapeId: \"t\" startX: 0.25 startY: 0.5 endX: 0.75 endY: 1.25 "
               "degree: 30 revert: true visible: false } textData { data: \"hi\" size: 2 format: 1 } styles { markup { " +
                   markup + " } start: 1 end: 2 } }"},
        {7100, "[BrushProto.shape2dEvent] { background: true shapes { " + info + " } }"},
        {8001, "[BrushProto.shapeEvent] { shapes { " + tree + " } }"},
    };
    auto* helper = ProtoEventHelper::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        BrushProto::Event in;
        // Parsing fails on a misspelt or unknown field name, so a mistake in the text stops the
        // test here instead of quietly testing less.
        ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(
            header + "eventType: " + std::to_string(c.code) + " " + c.body, &in));
        std::unique_ptr<Brush2::Event> e(helper->fromProtoEvent(&in, true));
        ASSERT_TRUE(e);
        BrushProto::Event out;
        helper->toProtoEvent(e.get(), &out, true);
        // The comparison works in both directions: a dropped field is missing from the output, and
        // a field the writer adds by itself is extra. As the writer sets header fields even when
        // they are empty, the header text has to name them all. DebugString prints by field and
        // not in the order of the input text, so that order doesn't matter.
        EXPECT_EQ(out.DebugString(), in.DebugString());
    }
}
