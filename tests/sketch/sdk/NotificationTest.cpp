/*
 * Calls the two callback adapters directly, as the core would, and checks what the host's
 * delegates receive. DefaultBrushEventCallback handles colours, motion, history sync and canvas
 * moves; BrushV2ShapeCallbackImpl handles shape reports. Both reach the delegates through the
 * view, so they stay silent until delegates are set on it. Seen implements both delegate
 * interfaces and keeps copies of what it is told.
 */
#include "SdkFixture.h"
#include "brush2/sm/core/State.h"
#include "icore/Event.h"
#include "sdk/BrushV2ViewCallbacks.h"

namespace {

class Seen : public BrushV2EventDelegate, public BrushV2ShapeDelegate {
public:
    void onColorChanged(const std::string& id, int, int handle, int color, bool remote) override
    {
        colors.push_back({id, handle, color, remote});
    }
    void onMotionEventChanged(const BrushMotionEvent& e, uint64_t state, bool remote) override
    {
        // Copied, because the event is passed by reference and the checks run after the callback
        // has returned.
        motions.push_back(e);
        lastState = state;
        lastRemote = remote;
    }
    void onSyncHistoryState(bool begins) override { syncs.push_back(begins); }
    void onCanvasMoved(const std::string&, float x, float y, float, float, bool, bool) override { moved = {x, y}; }
    void onShapeChanged(const BrushV2ShapeInfo& info, bool remote) override
    {
        shapes.push_back(info);
        lastRemote = remote;
    }
    struct Color {
        std::string id;
        int handle, color;
        bool remote;
    };
    std::vector<Color> colors;
    std::vector<BrushMotionEvent> motions;
    std::vector<bool> syncs;
    std::vector<BrushV2ShapeInfo> shapes;
    std::pair<float, float> moved;
    uint64_t lastState = 0;
    bool lastRemote = false;
};

using NotificationTest = SdkFixture;

TEST_F(NotificationTest, AdaptersConvertForTheHost)
{
    auto view = BrushV2View::create("me", nextBusinessId(), true, 1800, 1000);
    ASSERT_NE(view, nullptr);
    auto seen = std::make_shared<Seen>();
    // The factor 2 is the screen scale by which motion positions are divided.
    DefaultBrushEventCallback events(view, 2.0f);
    BrushV2ShapeCallbackImpl shapes(view);
    // No delegate yet: nothing is made, nothing fails.
    events.onColorChanged(nullptr, Brush2::STROKE_WIDTH, 1, 2, Brush2::EVENT_SOURCE_LOCAL);
    view->setBrushEventDelegate(seen);
    view->setBrushV2ShapeDelegate(seen);

    events.onColorChanged(nullptr, Brush2::STROKE_WIDTH, 3, 0x11, Brush2::EVENT_SOURCE_LOCAL);
    events.onColorChanged("ctx", Brush2::STROKE_WIDTH, 4, 0x22, Brush2::EVENT_SOURCE_NET);
    ASSERT_EQ(seen->colors.size(), 2u);
    // The null context id arrives as an empty string, so a host need not handle null.
    EXPECT_EQ(seen->colors[0].id, "");
    EXPECT_FALSE(seen->colors[0].remote);
    EXPECT_TRUE(seen->colors[1].remote);

    // The host's pressure is a whole number and the fraction is cut: 0.7 becomes 0 and 1.9 becomes
    // 1.
    const struct {
        float pressure;
        int expected;
    } pressures[] = {{0.7f, 0}, {1.9f, 1}};
    for (const auto& p : pressures) {
        Brush2::MotionEvent e;
        e.setEventType(static_cast<Brush2::EventType>(2002));
        e.setX(300);
        e.setY(91);
        e.setPressure(p.pressure);
        e.setContextId("ctx");
        events.onMotionEventChanged(&e, static_cast<Brush2::EventType>(3), Brush2::EVENT_SOURCE_RESTORE);
        EXPECT_EQ(seen->motions.back().pressure, p.expected);
    }
    // 300 and 91 pixels at scale 2 are 150 and 45.5 points; the half is kept.
    EXPECT_FLOAT_EQ(seen->motions[0].x, 150.0f);
    EXPECT_FLOAT_EQ(seen->motions[0].y, 45.5f);
    EXPECT_EQ(seen->motions[0].uuid, "ctx");
    EXPECT_EQ(seen->lastState, 3u);
    // Restored events count as remote as well, not just those from the network.
    EXPECT_TRUE(seen->lastRemote);

    events.onSyncHistoryState(Brush2::SYNC_HISTORY_BEGIN);
    events.onSyncHistoryState(Brush2::SYNC_HISTORY_END);
    EXPECT_EQ(seen->syncs, (std::vector<bool>{true, false}));
    events.onCanvasMoved("ctx", 7, 9, 1, 1, false, Brush2::EVENT_SOURCE_LOCAL);
    // Unlike motion positions, the canvas offset is passed on without dividing by the scale.
    EXPECT_EQ(seen->moved, (std::pair<float, float>{7, 9}));

    Brush2::BrushShapeChangedInfo info("shape-1", 5, 1);
    info.left = 10;
    info.top = 20;
    info.right = 40;
    info.bottom = 60;
    shapes.onShapeChanged(&info, Brush2::EVENT_SOURCE_LOCAL);
    ASSERT_EQ(seen->shapes.size(), 1u);
    EXPECT_EQ(seen->shapes[0].shapeId, QString("shape-1"));
    // The core reports edges and the host gets position and size: 40 - 10 = 30 wide and 60 - 20 =
    // 40 high, with no scaling.
    EXPECT_EQ(seen->shapes[0].rect, QRectF(10, 20, 30, 40));
    EXPECT_EQ(seen->shapes[0].textMarker, nullptr);
    // The restored motion above left this flag true, so false proves that the shape report set it.
    EXPECT_FALSE(seen->lastRemote);
    EXPECT_FALSE(seen->shapes[0].own) << "no context named";
    // Whose selection a report concerns, whoever's step made it: a peer's clear takes shapes out of
    // this board's own user's selection.
    info.setUuid("me");
    shapes.onShapeChanged(&info, Brush2::EVENT_SOURCE_NET);
    info.setUuid("peer");
    shapes.onShapeChanged(&info, Brush2::EVENT_SOURCE_LOCAL);
    ASSERT_EQ(seen->shapes.size(), 3u);
    // Ownership follows the context id in the report, compared with the "me" the view was created
    // with. The report from the network is the user's own, and the local one that names a peer is
    // not.
    EXPECT_TRUE(seen->shapes[1].own);
    EXPECT_FALSE(seen->shapes[2].own);
    EXPECT_TRUE(view->destroy());
}

}  // namespace
