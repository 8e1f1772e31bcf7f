/*
 * Checks the event, state and view messages against hand-written bytes and through round trips.
 * The motion record in kMotionEvent serves three purposes: it is parsed, compared with an event
 * built by setters, and cut short to see the parse fail. Further tests cover data from a peer with
 * a different schema, the meaning of absent fields and the nesting limit. The golden bytes depend
 * on explicit presence: a field set to 0 is still written.
 */
#include <gtest/gtest.h>

#include "BrushView.pb.h"
#include "SchemaBytes.h"
#include "proto/SchemaReaders.h"

using namespace BrushProto;

namespace {
// The header takes 20 bytes, and its D1 0F is 81 + 15 * 128 = 2001, the event type. AA 01 is then
// 170 = 21 * 8 + 2, extension field 21 with a length, and 0x13 announces the 19 payload bytes that
// follow, 42 bytes in total.
const std::string kMotionEvent = bytes({0x08, 0x03, 0x10, 0x00, 0x18, 0x00, 0x20, 0xD1, 0x0F, 0x2A, 0x01, 0x75, 0x30,
                                        0x01, 0x38, 0x00, 0x40, 0x00, 0x48, 0x01, 0xAA, 0x01, 0x13, 0x08, 0x00, 0x15,
                                        0x00, 0x00, 0x00, 0x3F, 0x1D, 0x00, 0x00, 0x80, 0x3E, 0x25, 0x00, 0x00, 0x00,
                                        0x00, 0x28, 0x00});
}  // namespace

TEST(EventSchema, HeaderAndMotionPayloadGoldenBytes) {
    Event event;
    ASSERT_TRUE(event.ParseFromArray(kMotionEvent.data(), static_cast<int>(kMotionEvent.size())));
    EXPECT_EQ(event.versioncode(), 3);
    EXPECT_EQ(event.eventtype(), 2001);
    EXPECT_EQ(event.contextid(), "u");
    EXPECT_EQ(event.businessid(), 1);
    EXPECT_EQ(event.serialnumber(), 1u);
    ASSERT_TRUE(event.HasExtension(motionEvent));
    EXPECT_FLOAT_EQ(event.GetExtension(motionEvent).x(), 0.5f);
    EXPECT_FLOAT_EQ(event.GetExtension(motionEvent).y(), 0.25f);
    EXPECT_FALSE(event.HasExtension(toolEvent));

    Event built;
    built.set_versioncode(3);
    // The zeros have to be set explicitly; a field left unset would be missing from the output and
    // the comparison would fail.
    built.set_eventtime(0);
    built.set_sceneid(0);
    built.set_eventtype(2001);
    built.set_contextid("u");
    built.set_businessid(1);
    built.set_sessionid(0);
    built.set_sessiontype(0);
    built.set_serialnumber(1);
    MotionEvent* m = built.MutableExtension(motionEvent);
    m->set_dt(0);
    m->set_x(0.5f);
    m->set_y(0.25f);
    m->set_pressure(0);
    m->set_pointid(0);
    EXPECT_EQ(hex(built.SerializeAsString()), hex(kMotionEvent));
}

TEST(EventSchema, CutShortRecordFailsAsAWhole) {
    Event event;
    // The record is 42 bytes long. A cut at 41 leaves the payload one byte short, 22 ends before
    // the payload length, and 8 ends inside the event type varint. A cut on a field boundary, such
    // as 20, would parse, so it does not belong in this list.
    for (size_t cut : {kMotionEvent.size() - 1, size_t(22), size_t(8)})
        EXPECT_FALSE(event.ParseFromArray(kMotionEvent.data(), static_cast<int>(cut))) << cut;
}

TEST(EventSchema, UnknownFieldsAndWrongWireTypesSurvive) {
    const std::string wire = bytes({0x08, 0x03,                          // versionCode 3
                                    0x25, 0xD1, 0x07, 0x00, 0x00,        // eventType sent as fixed32
                                    0xA0, 0x01, 0x05,                    // extension 20, nobody registered
                                    0x90, 0x03, 0x07});                  // field 50
    Event event;
    ASSERT_TRUE(event.ParseFromString(wire));
    // Field 4 arrives with wire type 5 instead of a varint, so the parser keeps it as an unknown
    // field. The event type therefore reads as absent, while its bytes are still written back.
    EXPECT_FALSE(event.has_eventtype());
    EXPECT_EQ(event.eventtype(), 0);
    EXPECT_EQ(hex(event.SerializeAsString()), hex(wire));
}

TEST(EventSchema, AbsentFieldsAndFrameVisibility) {
    Event event;
    ASSERT_TRUE(event.ParseFromString(bytes({0x20, 0xD1, 0x0F})));  // only the code
    EXPECT_EQ(event.versioncode(), 0);
    EXPECT_EQ(event.serialnumber(), 0u);
    // Reading an extension that is not there yields its default instance, so the zero does not
    // prove presence.
    EXPECT_EQ(event.GetExtension(toolEvent).intdata1(), 0);

    ShapeFrame frame;
    // A frame without the field counts as visible, although the plain getter of an unset bool
    // gives false. Callers need frameVisible to get this default.
    EXPECT_TRUE(frameVisible(frame));
    frame.set_visible(false);
    EXPECT_FALSE(frameVisible(frame));
    frame.set_visible(true);
    EXPECT_TRUE(frameVisible(frame));
}

TEST(EventSchema, FramesNestedPastTheLimitFailToParse) {
    auto nested = [](int depth) {
        ShapeFrame root;
        ShapeFrame* at = &root;
        // Every pass adds one child to the frame made last, which gives a single chain of the
        // given depth.
        for (int i = 0; i < depth; ++i) at = at->add_shapes();
        at->set_shapeid("deep");
        return root.SerializeAsString();
    };
    ShapeFrame parsed;
    // The protobuf parser stops at 100 nested messages by default. Serializing has no such limit,
    // so the lambda can produce the record of depth 150 that parsing then rejects.
    EXPECT_TRUE(parsed.ParseFromString(nested(50)));
    EXPECT_FALSE(parsed.ParseFromString(nested(150)));
}

TEST(StateSchema, SelectingStateExtensionGoldenBytes) {
    std::string sub = bytes({0x0A, 0x0F}) + "PressShapeState";
    // The lengths are taken from the inner strings, so the record is assembled from the inside
    // out: sub has 17 bytes and selecting 21. One length byte is enough while a part stays below
    // 128 bytes.
    std::string selecting = bytes({0x08, 0x01, 0x1A, static_cast<int>(sub.size())}) + sub;
    const std::string golden =
        bytes({0x0A, 0x0E}) + "SelectingState" + bytes({0xD2, 0x0C, static_cast<int>(selecting.size())}) + selecting;
    State state;
    ASSERT_TRUE(state.ParseFromString(golden));
    EXPECT_EQ(state.name(), "SelectingState");
    ASSERT_TRUE(state.HasExtension(selectingState));
    const SelectingState& s = state.GetExtension(selectingState);
    EXPECT_TRUE(s.israngeselection());
    // Field 2 is missing between 0x08 and 0x1A, so the flag is absent even though the substate
    // itself is present.
    EXPECT_FALSE(s.has_hassubstate());
    ASSERT_TRUE(s.has_substate());
    EXPECT_EQ(s.substate().name(), "PressShapeState");
    EXPECT_EQ(hex(state.SerializeAsString()), hex(golden));
}

TEST(ViewSchema, PageRecordCarriesRootShapeAndLevels) {
    Scene scene;
    scene.set_nextscenesize(0);
    scene.mutable_rootshape()->add_childshapes()->set_shapetype(1006);
    scene.mutable_zindexmanager()->set_brushlevel(1011);
    // Indexes 0, 4 and 8 are the multiples of 4, so this writes an identity matrix.
    for (int i = 0; i < 9; ++i) scene.mutable_canvas()->add_matrix(i % 4 == 0 ? 1.0f : 0.0f);
    Scene back;
    ASSERT_TRUE(back.ParseFromString(scene.SerializeAsString()));
    EXPECT_TRUE(back.has_nextscenesize());
    EXPECT_EQ(back.rootshape().childshapes(0).shapetype(), 1006);
    EXPECT_EQ(back.zindexmanager().brushlevel(), 1011);
    EXPECT_EQ(bytes({0x08, 0x00}), scene.SerializeAsString().substr(0, 2));  // present although 0

    View view;
    view.mutable_lastevent()->set_eventtype(2001);
    Property* property = view.add_contexts()->mutable_property();
    property->mutable_straightlinecolor()->set_handle(-1);
    property->mutable_textmarker()->set_fontsizef(0.02f);
    View viewBack;
    ASSERT_TRUE(viewBack.ParseFromString(view.SerializeAsString()));
    // A negative handle has to survive three levels of nesting, and the sibling width that was not
    // set has to stay absent.
    EXPECT_EQ(viewBack.contexts(0).property().straightlinecolor().handle(), -1);
    EXPECT_FALSE(viewBack.contexts(0).property().has_normalwidth());
}
