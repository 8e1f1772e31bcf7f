/*
 * Pins how an integer event code alone decides its group, the kind built on receipt and the
 * extension that goes on the wire. One table runs all three lookups over the same codes, mostly at
 * the edges of each range. A second test covers the flag that drops the extension and the range of
 * local commands.
 */
#include <gtest/gtest.h>

#include "icore/EventType.h"

using namespace Brush2;

// Range edges are exclusive for several groups: 1001 and 1998 are Tool while 1000 and 1999 fall to
// Other. Group and kind are separate answers: 5001 is in group Net yet is received as a Tool
// event, and within ShapeFrame only 8001 of the three listed codes has the Shape kind and an
// extension.
TEST(EventCodes, CodeDecidesKindAndPayload) {
    struct Case {
        int code;
        EventGroup group;
        EventKind kind;
        WireExtension wire;
    } cases[] = {
        {0, EventGroup::None, EventKind::Event, WireExtension::None},
        {1000, EventGroup::Other, EventKind::Event, WireExtension::None},
        {1001, EventGroup::Tool, EventKind::Tool, WireExtension::ToolEvent},
        {1998, EventGroup::Tool, EventKind::Tool, WireExtension::ToolEvent},
        {1999, EventGroup::Other, EventKind::Event, WireExtension::None},
        {2000, EventGroup::Other, EventKind::Event, WireExtension::None},
        {2001, EventGroup::Motion, EventKind::Motion, WireExtension::MotionEvent},
        {2998, EventGroup::Motion, EventKind::Motion, WireExtension::MotionEvent},
        {2999, EventGroup::Other, EventKind::Event, WireExtension::None},
        {3007, EventGroup::Key, EventKind::Event, WireExtension::None},
        {4003, EventGroup::SelectStep, EventKind::Event, WireExtension::None},
        {5000, EventGroup::Other, EventKind::Event, WireExtension::None},
        {5001, EventGroup::Net, EventKind::Tool, WireExtension::ToolEvent},
        {5999, EventGroup::Other, EventKind::Event, WireExtension::None},
        {6017, EventGroup::Local, EventKind::Event, WireExtension::None},
        {7001, EventGroup::Text, EventKind::Text, WireExtension::TextEvent},
        {7100, EventGroup::Shape2d, EventKind::Shape2d, WireExtension::Shape2dEvent},
        {7101, EventGroup::Shape2d, EventKind::Shape2d, WireExtension::Shape2dEvent},
        {8000, EventGroup::ShapeFrame, EventKind::Event, WireExtension::None},
        {8001, EventGroup::ShapeFrame, EventKind::Shape, WireExtension::ShapeEvent},
        {8002, EventGroup::ShapeFrame, EventKind::Event, WireExtension::None},
        {9000, EventGroup::Other, EventKind::Event, WireExtension::None},
    };
    // The code is streamed into each message, since the line number of a failure is the same for
    // every row.
    for (const auto& c : cases) {
        EXPECT_EQ(eventGroupOf(c.code), c.group) << c.code;
        EXPECT_EQ(receivedKindOf(c.code), c.kind) << c.code;
        EXPECT_EQ(wireExtensionOf(c.code), c.wire) << c.code;
    }
}

// Passing false leaves an offline event with no extension, while true gives the history request a
// ToolEvent one. The table above omits the argument and gets ToolEvent for 5001.
TEST(EventCodes, PlainNetworkEventsTravelWithTheHeaderOnly) {
    EXPECT_EQ(wireExtensionOf(NET_EVENT_OFFLINE, false), WireExtension::None);
    EXPECT_EQ(wireExtensionOf(NET_EVENT_HISTORY_REQUEST, true), WireExtension::ToolEvent);
    // Both ends count as local. ASSERT stops at the first wrong code instead of reporting up to a
    // thousand.
    for (int code = 6000; code <= 6999; ++code) ASSERT_TRUE(isLocalCommand(code)) << code;
    EXPECT_FALSE(isLocalCommand(TOOL_SET_PARAMS));
}
