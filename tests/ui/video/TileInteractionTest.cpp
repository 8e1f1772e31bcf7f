/*
 * Drives a video tile with synthetic mouse events and checks the signals, positions and styles
 * that result. Tiles ask about room mode, host rights, product and identity through TileFacts,
 * whose callbacks the fixture points at its own members, so a test changes the situation by
 * assigning mode or host. Tiles come from the pool, are bound to the one camera in the registry,
 * and go back to the pool when a loop wants a fresh one. No test waits for the click timer:
 * dispatchClicks() is called by hand where it would run out.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "AppData.h"
#include "VideoContainerManager.h"
#include "VideoFakes.h"
#include "VideoLayouts.h"
#include "util/Singleton.h"

namespace {

class TileInteractionTest : public testing::Test {
protected:
    void SetUp() override
    {
        facts.roomMode = [this] { return mode; };
        facts.isMeHost = [this] { return host; };
        facts.productType = [this] { return product; };
        facts.canFullscreenProjector = [this] { return projector; };
        facts.isMySelf = [this](const QString& uid) { return uid == self; };
        facts.showMoreMenu = [this](QWidget*, bool share, const QString& sid, const QString& uid, QPushButton*,
                                    QPoint) { menus << QString("%1 %2/%3").arg(share).arg(uid, sid); };
        auto backend = std::make_unique<FakeVideoBackend>();
        // The participant must be known to the backend before onUserJoined(), because the registry
        // makes no record for a user the backend can't find, and tile() would then have nothing to
        // subscribe to.
        backend->participants["a"] = ParticipantFacts{false, false, true, 10, "uc-a"};
        registry.setBackend(std::move(backend));
        registry.onUserJoined("a", {});
        registry.onVideoAdded("a", "cam");
        strip.resize(1000, 120);
        strip.show();
        pool.setMainContainer(&strip);
        // These values sit in a singleton that outlives the test, and TearDown() puts back only
        // TileFacts. Setting them here undoes what an earlier test left, such as the "stage" layer
        // type.
        Singleton<AppData>::instance()->currentVideoLayout = LayoutListOnTop;
        Singleton<AppData>::instance()->setVideoLayerType("custom");
    }
    // Runs before the fixture's members are destroyed, so the callbacks that capture this are out
    // of TileFacts before the members they read are gone.
    void TearDown() override { TileFacts::current() = saved; }
    VideoContainer* tile()
    {
        VideoContainer* t = pool.getNormalContainer();
        UserVideoPtr record = registry.getByDeviceId("a", "cam");
        // Not an ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_TRUE(record);
        t->subscribe(record);
        // In the 1000 px strip this leaves 400 px free on either side, so a drag has room both
        // ways and x 400 is the place to snap back to.
        t->setPos(QRect(400, 0, 200, 100));
        return t;
    }
    // Sends n presses but a single release at the same point: the tile counts presses, and without
    // movement no drag gets in the way.
    void presses(VideoContainer* t, int n)
    {
        for (int i = 0; i < n; ++i) QTest::mousePress(t, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(50, 50));
    }

    TileFacts saved = TileFacts::current();
    // A reference to the live facts, not a copy; saved above holds the state from before SetUp()
    // changes it.
    TileFacts& facts = TileFacts::current();
    int mode = 1, product = 1;
    bool host = false, projector = false;
    QString self;
    QStringList menus;
    // Declared before registry, strip and pool, so it is destroyed after them and the fake element
    // factory is still installed while they go.
    FakeElementScope elements;
    UserVideoManager registry;
    QWidget strip;
    VideoContainerManager pool;
};

}  // namespace

TEST_F(TileInteractionTest, PressesAreCountedForThreeHundredMsThenDispatchedOnce)
{
    VideoContainer* t = tile();
    QSignalSpy clicks(t, &VideoContainer::sigViewClicked);
    QSignalSpy layers(t, &VideoContainer::sigViewLayered);
    EXPECT_EQ(t->clickTimer()->interval(), 300);
    struct Case {
        int presses, clicks;
    };
    // In meeting mode a double click reports as a single click; three presses report nothing.
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 0}}) {
        clicks.clear();
        presses(t, c.presses);
        EXPECT_TRUE(clicks.isEmpty());  // nothing before the timer runs out
        EXPECT_TRUE(t->clickTimer()->isActive());
        // Dispatching must also reset the count. Otherwise the second case would add its 2 presses
        // to the 1 before it, reach 3 and report nothing instead of one click.
        t->dispatchClicks();
        EXPECT_EQ(clicks.size(), c.clicks) << c.presses;
    }
    EXPECT_TRUE(layers.isEmpty());
}

TEST_F(TileInteractionTest, DoubleClickMovesBetweenStripAndLayerOnlyForTheClassHost)
{
    mode = 2;
    struct Case {
        bool host, layered;
        int layout;
        const char* expected;  // "layered type", or empty for nothing
    };
    Singleton<AppData>::instance()->setVideoLayerType("stage");
    // In the strip layout the host's double click proposes a layer of type "grid"; on a tile
    // already layered it proposes the way back with the type set above. Another layout or a user
    // who isn't host gives no signal at all.
    const Case cases[] = {
        {true, false, LayoutListOnTop, "1 grid"},
        {true, true, LayoutListOnTop, "0 stage"},
        {true, false, LayoutFloat, ""},
        {false, false, LayoutListOnTop, ""},
    };
    for (const Case& c : cases) {
        host = c.host;
        Singleton<AppData>::instance()->currentVideoLayout = c.layout;
        VideoContainer* t = tile();
        t->setLayerStatus(c.layered);
        QSignalSpy clicks(t, &VideoContainer::sigViewClicked);
        QSignalSpy layers(t, &VideoContainer::sigViewLayered);
        presses(t, 2);
        t->dispatchClicks();
        EXPECT_TRUE(clicks.isEmpty());
        const QString expected = c.expected;
        // Fatal, because the checks below index layers[0].
        ASSERT_EQ(layers.size(), expected.isEmpty() ? 0 : 1) << c.host << c.layered << c.layout;
        if (!expected.isEmpty()) {
            EXPECT_EQ(QString("%1 %2").arg(layers[0][0].toBool() ? 1 : 0).arg(layers[0][3].toString()), expected);
            EXPECT_EQ(layers[0][1].toString(), "a");
            EXPECT_EQ(layers[0][2].toString(), "cam");
            EXPECT_EQ(layers[0][4].toPoint(), QPoint(0, 0));
        }
        t->setLayerStatus(false);
        t->detachVideo();
        pool.pushContainer(t);
    }
}

TEST_F(TileInteractionTest, DragStaysInTheStripLeavesItDownwardsOnceAndSnapsBack)
{
    mode = 2;
    host = true;
    VideoContainer* t = tile();
    ASSERT_TRUE(t->canDrag());
    QSignalSpy layers(t, &VideoContainer::sigViewLayered);
    QTest::mousePress(t, Qt::LeftButton, {}, QPoint(100, 50));
    // Takes the point in the tile's own coordinates and maps it when sent, so the same point means
    // another screen position once the tile has moved.
    auto moveTo = [t](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), t->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(t, &move);
    };
    // Grabbed at x 100, the tile would go to 400 - 1000 = -600, so it is held at 0.
    moveTo(QPoint(-900, 50));
    EXPECT_EQ(t->pos(), QPoint(0, 0));
    // The tile is now at 0 and goes 800 to the right, which is the last position that fits: 1000 -
    // 200.
    moveTo(QPoint(900, 50));
    EXPECT_EQ(t->pos(), QPoint(800, 0));  // never past the right edge, never up or down
    moveTo(QPoint(50, 60));
    EXPECT_TRUE(layers.isEmpty());
    t->dispatchClicks();

    QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(50, 60));
    EXPECT_EQ(t->pos(), QPoint(400, 0));  // a drag that stayed in the strip snaps back

    QTest::mousePress(t, Qt::LeftButton, {}, QPoint(100, 50));
    // The tile's top is at 0, so y 200 lies below the 120 px strip and the drag turns into a layer
    // request.
    moveTo(QPoint(100, 200));  // below the strip
    ASSERT_EQ(layers.size(), 1);
    EXPECT_TRUE(layers[0][0].toBool());
    EXPECT_EQ(layers[0][3].toString(), "custom");
    EXPECT_EQ(layers[0][4].toPoint(), QPoint(100, 200));
    EXPECT_FALSE(t->isDragging());
    // Once the request is out the drag is over: later moves with the button still down neither
    // move the tile nor send a second request.
    const QPoint stopped = t->pos();
    moveTo(QPoint(300, 250));
    EXPECT_EQ(t->pos(), stopped);
    EXPECT_EQ(layers.size(), 1);
    t->dispatchClicks();
}

TEST_F(TileInteractionTest, OnlyTheClassHostDrags)
{
    struct Case {
        int mode;
        bool host, drag;
    };
    // Both conditions are needed: a class participant can't drag, and neither can the host of a
    // meeting.
    for (const Case& c : {Case{2, true, true}, Case{2, false, false}, Case{1, true, false}}) {
        mode = c.mode;
        host = c.host;
        VideoContainer* t = tile();
        EXPECT_EQ(t->canDrag(), c.drag) << c.mode << c.host;
        t->detachVideo();
        pool.pushContainer(t);
    }
}

TEST_F(TileInteractionTest, LayerLookFollowsTheStateForProductOne)
{
    VideoContainer* t = tile();
    Singleton<AppData>::instance()->videoBackgroundColor = "#123456";
    t->setLayerStatus(true);
    EXPECT_TRUE(t->borderFrame()->styleSheet().contains("background-color:#123456"));
    EXPECT_FALSE(t->speakingMarkEnabled());
    Singleton<AppData>::instance()->videoBackgroundColor.clear();
    // Without a background colour the layered look comes from the speakingProperty value instead
    // of an inline style sheet.
    t->setLayerStatus(true);
    EXPECT_EQ(t->borderFrame()->property("speakingProperty").toString(), "3");
    t->setLayerStatus(false);
    EXPECT_TRUE(t->borderFrame()->styleSheet().isEmpty());
    EXPECT_EQ(t->borderFrame()->property("speakingProperty").toString(), "0");
    EXPECT_TRUE(t->speakingMarkEnabled());

    product = 2;  // other products only keep the state
    t->setLayerStatus(true);
    EXPECT_TRUE(t->m_bLayered);
    EXPECT_EQ(t->borderFrame()->property("speakingProperty").toString(), "0");

    // The layer window's drag-up proposes the way back.
    QSignalSpy layers(t, &VideoContainer::sigViewLayered);
    t->onSlotDragUp();
    ASSERT_EQ(layers.size(), 1);
    EXPECT_FALSE(layers[0][0].toBool());
    EXPECT_EQ(layers[0][3].toString(), "custom");
}

TEST_F(TileInteractionTest, MoreButtonShowsWhereTheUserMayActOnTheTile)
{
    struct Case {
        int mode;
        bool host, self, tileHost, projector, shown;
    };
    const Case cases[] = {
        {1, false, true, false, false, true},    // own tile in a meeting, without host rights
        {2, false, true, false, false, false},   // own tile in a class: only with projection
        {1, false, false, false, false, false},  // someone else's tile
        {1, false, false, false, true, true},
        {1, true, false, false, false, true},    // the host on a participant
        {1, true, false, true, false, false},    // another host's tile: only with projection
        {1, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        mode = c.mode;
        host = c.host;
        projector = c.projector;
        // The tile belongs to user a, so "me" makes it someone else's.
        self = c.self ? "a" : "me";
        VideoContainer* t = tile();
        t->m_bIsHost = c.tileHost;
        // Hidden first so that a button shown by an earlier case can't satisfy this one.
        t->moreButton()->hide();
        t->mouseEnterTriggered();
        // isHidden() tells whether the button itself was hidden, whatever the state of its
        // parents, which isVisible() would mix in.
        EXPECT_EQ(!t->moreButton()->isHidden(), c.shown)
            << c.mode << c.host << c.self << c.tileHost << c.projector;
        t->detachVideo();
        pool.pushContainer(t);
    }

    host = true;
    VideoContainer* t = tile();
    // The last case left host and projector on, so the button would show; the availability flag
    // overrides that.
    t->setBtnMoreAvailable(false);
    t->mouseEnterTriggered();
    EXPECT_TRUE(t->moreButton()->isHidden());
    t->setBtnMoreAvailable(true);
    t->mouseEnterTriggered();
    ASSERT_FALSE(t->moreButton()->isHidden());
    t->moreButton()->click();
    EXPECT_EQ(menus, QStringList{"0 a/cam"});
    // The menu closing with the cursor away from the tile takes the button with it.
    QCursor::setPos(t->mapToGlobal(QPoint(-50, -50)));
    t->onSlotMenuAboutToHide();
    EXPECT_TRUE(t->moreButton()->isHidden());
}
