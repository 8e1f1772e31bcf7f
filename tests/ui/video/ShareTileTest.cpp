/*
 * Checks the share tile and its caption bar with zoom button against fakes that record what they
 * are asked to do. A test subscribes the tile to a user and stream, or feeds it status, rename and
 * audio events, then reads the fake element, the recorded stream requests and zoom scales, and the
 * widgets. An id with the SCREEN_CAST_ prefix names a user's share, the bare id the same user's
 * camera. The caption bar is also tested alone, partly with a real zoom menu.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include "AppData.h"
#include "CustomMenu.h"
#include "MeetingMenuManager.h"
#include "ShareContainer.h"
#include "VideoContainerManager.h"
#include "VideoFakes.h"
#include "labels/AvatarLabel.h"
#include "util/Singleton.h"

namespace {

// The two scopes are members, so the fakes are in place before SetUp builds the tile and are still
// there when TearDown deletes it.
class ShareTileTest : public testing::Test {
protected:
    void SetUp() override
    {
        bk = new QWidget;
        bk->resize(1280, 720);
        // Must be set before the tile is made: the tile hangs its caption on this widget, and
        // without it holds the caption itself.
        Singleton<AppData>::instance()->contentWidget = bk;
        facts.add("SCREEN_CAST_alice", "Alice");
        facts.add("alice", "Alice");
        facts.add("me", "Me", true);
        facts.add("SCREEN_CAST_me", "Me", true);
        tile = new ShareContainer(2, bk);
        tile->setGeometry(0, 98, 1280, 566);
    }
    void TearDown() override
    {
        // Takes the tile along as its child, so the tile needs no delete of its own.
        delete bk;
        Singleton<AppData>::instance()->contentWidget = nullptr;
    }
    // Gives null if the tile's element is not the fake.
    FakeElement* element() { return dynamic_cast<FakeElement*>(tile->element()); }

    FakeElementScope elements;
    ShareFactsScope facts;
    QWidget* bk = nullptr;
    ShareContainer* tile = nullptr;
};

TEST_F(ShareTileTest, ARemoteShareIsDrawnWithItsCaption)
{
    // A child counts as visible only when its ancestors are shown, so the background must be shown
    // for the isVisible check below.
    bk->show();
    tile->setShareVideo(true);
    tile->subscribe("SCREEN_CAST_alice", "s1");
    tile->show();
    EXPECT_EQ(element()->uid, L"SCREEN_CAST_alice");
    EXPECT_EQ(element()->did, L"s1");
    EXPECT_TRUE(element()->sharing);
    EXPECT_FALSE(tile->showsAvatar());
    ASSERT_TRUE(tile->shareLabel());
    EXPECT_TRUE(tile->shareLabel()->isVisible());
    EXPECT_EQ(tile->shareLabel()->infoLabel()->text(), "Alice is sharing");
    EXPECT_TRUE(tile->shareLabel()->zoomButton()->isEnabled());
    // A share gets no stream-type request of its own.
    EXPECT_TRUE(elements.streamRequests.isEmpty());
    // Centred at the top of the background widget.
    EXPECT_EQ(tile->shareLabel()->y(), 0);
    // 640 is half of the 1280 wide background: a caption 300 wide would start at 490.
    EXPECT_EQ(tile->shareLabel()->x(), 640 - tile->shareLabel()->width() / 2);
}

TEST_F(ShareTileTest, TheOwnShareShowsNoCaptionAndNoZoom)
{
    tile->setShareVideo(true);
    tile->subscribe("SCREEN_CAST_me", "s2");
    // The background is never shown here, so isVisible would be false in any case; isHidden tells
    // whether the caption itself was hidden.
    EXPECT_TRUE(tile->shareLabel()->isHidden());
    EXPECT_FALSE(tile->shareLabel()->zoomButton()->isEnabled());
}

TEST_F(ShareTileTest, CameraStreamsAreRaisedAndTheLeftOneLowered)
{
    tile->subscribe("alice", "cam");
    // A recorded request reads user/stream:type:size. Nothing was shown before, so there is only
    // the raise and no lowering.
    EXPECT_EQ(elements.streamRequests, QList<QString>{"alice/cam:0:1920x1080"});
    EXPECT_EQ(element()->uid, L"alice");
    EXPECT_TRUE(tile->showsAvatar());
    tile->onUserVideoStatusChange("alice", "cam", false);
    EXPECT_FALSE(tile->showsAvatar());
    // The same stream again: lowered and raised again, the zoom untouched.
    elements.streamRequests.clear();
    facts.scales.clear();
    tile->subscribe("alice", "cam");
    // The order matters: for one and the same stream, lowering last would leave it at 160x120.
    EXPECT_EQ(elements.streamRequests, (QList<QString>{"alice/cam:1:160x120", "alice/cam:0:1920x1080"}));
    EXPECT_TRUE(facts.scales.isEmpty());
    // The camera stream going: the avatar, no stream.
    tile->detachRenderStreamId();
    EXPECT_TRUE(tile->showsAvatar());
    EXPECT_TRUE(tile->deviceId().isEmpty());
    EXPECT_TRUE(element()->uid.empty());
}

TEST_F(ShareTileTest, ANewShareResetsTheZoomToFit)
{
    tile->setShareVideo(true);
    tile->subscribe("SCREEN_CAST_alice", "s1");
    QAction zoom200;
    // Entry ids count from 617, so 621 is index 4, the 200% entry.
    zoom200.setProperty("id", 621);
    tile->shareLabel()->onMoreMenuClicked(&zoom200);
    EXPECT_EQ(tile->shareLabel()->zoomButton()->text(), "200%");
    facts.scales.clear();
    // The same sharer with another stream id counts as a new share, so the zoom of the old one
    // must not carry over.
    tile->subscribe("SCREEN_CAST_alice", "s9");
    EXPECT_EQ(facts.scales, QList<int>{0});
    EXPECT_EQ(tile->shareLabel()->zoomIndex(), 0);
    EXPECT_EQ(tile->shareLabel()->zoomButton()->text(), "AutoFit window");
}

// Each entry id leads to a scale, a button text and an index. The scale 0 stands for fitting the
// window; id 619 gives scale 100, text "100%" and index 2.
TEST(ShareLabelTest, ZoomEntries)
{
    ShareFactsScope facts;
    ShareLabelView bar;
    const struct {
        int id, percent;
        const char* text;
    } cases[] = {{617, 0, "AutoFit window"}, {618, 50, "50%"},   {619, 100, "100%"},
                 {620, 150, "150%"},          {621, 200, "200%"}, {622, 300, "300%"}};
    for (const auto& c : cases) {
        facts.scales.clear();
        QAction action;
        action.setProperty("id", c.id);
        bar.onMoreMenuClicked(&action);
        EXPECT_EQ(facts.scales, QList<int>{c.percent}) << c.id;
        EXPECT_EQ(bar.zoomButton()->text(), c.text) << c.id;
        EXPECT_EQ(bar.zoomIndex(), c.id - 617);
    }
    // Another id, one of none (a row without an id) or no action changes nothing: the next menu
    // still marks the zoom in use.
    facts.scales.clear();
    // 616 and 623 lie just outside the valid range on either side. The empty QVariant leaves the
    // action without the property, which would read as 0 if only converted to a number.
    for (const QVariant& id : {QVariant(600), QVariant(616), QVariant(623), QVariant()}) {
        QAction other;
        other.setProperty("id", id);
        bar.onMoreMenuClicked(&other);
    }
    bar.onMoreMenuClicked(nullptr);
    EXPECT_TRUE(facts.scales.isEmpty());
    // Still index 5, from id 622 in the last row of the table.
    EXPECT_EQ(bar.zoomIndex(), 5);
    EXPECT_EQ(bar.zoomButton()->text(), "300%");
}

// The zoom menu's header is no zoom: a click on it leaves the menu open, and the zoom chosen before
// is marked when the menu opens again.
TEST(ShareLabelTest, AClickOnTheZoomHeaderKeepsTheChosenZoom)
{
    ShareFactsScope facts;
    MeetingMenuManager menus(makeDefaultMenuRoad());
    // Becomes null by itself when the menu is deleted, so the checks below can tell a deleted menu
    // from an open one.
    QPointer<CustomMenu> open;
    // Joins the button to a real menu and keeps hold of the menu it opens, so that real clicks can
    // be sent to it.
    ShareTileFacts::current().showZoomMenu = [&](QWidget* bar, QToolButton* button, QPoint point, int current) {
        open = menus.showShareVideoZoomMenu(bar, button, point, current);
    };
    // Moves the pointer onto the target before the click, as a hand would, because a QMenu follows
    // the pointer to choose its current entry.
    auto click = [](QWidget* target, QPoint at) {
        QTest::mouseMove(target, at);
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
    };
    auto entry = [&](int id) -> QAction* {
        for (QAction* a : open->actions())
            if (a->property("id").toInt() == id) return a;
        return nullptr;
    };
    ShareLabelView bar;
    bar.zoomButton()->click();
    ASSERT_TRUE(open && QTest::qWaitForWindowExposed(open));
    ASSERT_TRUE(entry(621));
    click(open, open->actionGeometry(entry(621)).center());
    EXPECT_EQ(bar.zoomButton()->text(), "200%");
    EXPECT_EQ(facts.scales, QList<int>{200});
    // Closing may hide the menu or delete it; either will do, but it must be over before the
    // button opens the next one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 30000));

    bar.zoomButton()->click();
    ASSERT_TRUE(open && QTest::qWaitForWindowExposed(open));
    // The header is the menu's first action and carries a widget, so the click goes to that widget
    // and not to an action's rectangle.
    auto* header = qobject_cast<QWidgetAction*>(open->actions().value(0));
    ASSERT_TRUE(header && header->defaultWidget());
    EXPECT_TRUE(header->defaultWidget()->isEnabled()) << "a disabled header greys its picture";
    click(header->defaultWidget(), header->defaultWidget()->rect().center());
    EXPECT_TRUE(open->isVisible());
    open->close();

    bar.zoomButton()->click();
    ASSERT_TRUE(open);
    QList<int> marked;
    // Collects the entries that have both an id and an icon, the icon being the mark. Exactly one
    // must be left, so a second mark fails as well as a missing one.
    for (QAction* a : open->actions())
        if (a->property("id").isValid() && !a->icon().isNull()) marked << a->property("id").toInt();
    EXPECT_EQ(marked, QList<int>{621});
    EXPECT_EQ(bar.zoomButton()->text(), "200%");
    EXPECT_EQ(facts.scales, QList<int>{200});
    open->close();
}

TEST(ShareLabelTest, CaptionByStatusAndNameLength)
{
    ShareFactsScope facts;
    ShareLabelView bar;
    // Names of up to 30 characters stay whole. The 31st character here is a different letter, so
    // the expected text shows that it is cut and replaced by dots.
    const QString thirty(30, 'a'), thirtyOne = QString(30, 'b') + 'c';
    const struct {
        int status;
        QString name, text;
        bool paused;
    } cases[] = {
        {4, thirty, thirty + " is sharing", false},
        {4, thirtyOne, QString(30, 'b') + "... is sharing", false},
        {7, "Alice", "Alice pause sharing", true},
        {8, "Alice", "Alice is sharing", false},
    };
    // The order of the rows matters: the last one leaves Alice sharing, and the renames below
    // start from that state.
    for (const auto& c : cases) {
        bar.setShareStatus(c.status, "SCREEN_CAST_alice", c.name);
        EXPECT_EQ(bar.infoLabel()->text(), c.text) << c.status;
        EXPECT_EQ(bar.frame()->property("pause").toBool(), c.paused) << c.status;
        EXPECT_EQ(bar.line()->isHidden(), c.paused) << c.status;
        EXPECT_EQ(bar.zoomButton()->isHidden(), c.paused) << c.status;
    }
    // A rename reaches the caption for the sharer only, by its id in any letter case.
    bar.updateUserName("ALICE", "Alicia");
    EXPECT_EQ(bar.infoLabel()->text(), "Alicia is sharing");
    bar.updateUserName("bob", "Bob");
    EXPECT_EQ(bar.infoLabel()->text(), "Alicia is sharing");
    // A user whose id is only a part of the sharer's is somebody else.
    bar.updateUserName("ali", "Ali");
    // This is the very end of the sharer's id SCREEN_CAST_alice, so a match on the tail alone
    // would wrongly rename the caption.
    bar.updateUserName("CAST_alice", "Cast");
    EXPECT_EQ(bar.infoLabel()->text(), "Alicia is sharing");
    // A stop puts the zoom back to fit.
    QAction zoom;
    zoom.setProperty("id", 622);
    bar.onMoreMenuClicked(&zoom);
    // The zoom was just set to index 5, so index 0 afterwards can only come from the stop.
    bar.setShareStatus(5, "", "");
    EXPECT_EQ(bar.zoomIndex(), 0);
    EXPECT_EQ(bar.zoomButton()->text(), "AutoFit window");
}

TEST_F(ShareTileTest, AvatarSizeByTileHeight)
{
    const struct {
        // The rows fit three sevenths of the height, cut to a whole number and held between 60 and
        // 140: 326 gives 139.7, so 139, while 327 gives 140.1, so 140.
        int h, size;
    } cases[] = {{139, 60}, {140, 60}, {200, 85}, {326, 139}, {327, 140}, {700, 140}};
    // Qt holds back resize events for hidden widgets, so the tile must be shown for each resize to
    // lay out the avatar at once.
    bk->show();
    tile->show();
    for (const auto& c : cases) {
        EXPECT_EQ(shareTileAvatarSize(c.h), c.size) << c.h;
        tile->resize(400, c.h);
        EXPECT_EQ(tile->avatar()->width(), c.size) << c.h;
        // Centred, then raised by 5. At height 200 the avatar is 85 wide, so x is 315 / 2 = 157
        // and y is 115 / 2 - 5 = 52.
        EXPECT_EQ(tile->avatar()->pos(), QPoint((400 - c.size) / 2, (c.h - c.size) / 2 - 5)) << c.h;
    }
}

TEST_F(ShareTileTest, ShareStatusReachesCaptionAndStopHidesIt)
{
    bk->show();
    tile->setShareVideo(true);
    tile->subscribe("SCREEN_CAST_alice", "s1");
    // The status call carries no name or id, so the sharer has to be set in the facts before it.
    facts.sharer = "SCREEN_CAST_alice";
    tile->handleShareStatusChanged(7);
    EXPECT_EQ(tile->shareLabel()->infoLabel()->text(), "Alice pause sharing");
    tile->handleShareStatusChanged(8);
    EXPECT_EQ(tile->shareLabel()->infoLabel()->text(), "Alice is sharing");
    tile->handleShareStatusChanged(5);
    EXPECT_TRUE(tile->shareLabel()->isHidden());
    EXPECT_EQ(tile->shareLabel()->shareStatus(), 5);
}

// The pool tells the active view every rename (its caption names the sharer) and its own user's level.
TEST_F(ShareTileTest, ThePoolTellsTheActiveViewRenamesAndLevels)
{
    bk->show();
    // Local to the test, so the pool is gone before TearDown deletes the background it was given.
    VideoContainerManager pool;
    pool.setMainContainer(bk);
    ShareContainer* active = pool.getActiveContainer();
    active->setGeometry(0, 98, 1280, 566);
    active->setShareVideo(true);
    active->subscribe("SCREEN_CAST_alice", "s1");
    auto* drawn = dynamic_cast<FakeElement*>(active->element());
    ASSERT_TRUE(drawn);
    facts.people["SCREEN_CAST_alice"].name = "Alicia";
    // The rename comes with the bare user id although the tile shows SCREEN_CAST_alice; the
    // caption must follow all the same.
    pool.onUserNameChanged("alice", "Alicia");
    EXPECT_EQ(active->shareLabel()->infoLabel()->text(), "Alicia is sharing");
    // The caption changes at once, but the name may reach the drawn element only through the event
    // loop, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(drawn->name, std::wstring(L"Alicia"), 30000);
    pool.onAudioVolumeIndication("bob", 30, 0);
    // -1 is the level before any report; another user's level must leave it alone.
    EXPECT_EQ(drawn->volume, -1);
    pool.onAudioVolumeIndication("SCREEN_CAST_alice", 30, 0);
    EXPECT_EQ(drawn->volume, 30);
}

TEST_F(ShareTileTest, NameRefreshByTheIdInAnyCaseAudioByExactId)
{
    tile->subscribe("alice", "cam");
    facts.people["alice"].name = "Alicia";
    tile->onUserNameChanged("ALICE", "Alicia");
    QCoreApplication::processEvents();
    EXPECT_EQ(element()->name, L"Alicia");
    // Another user whose id is a part of this one's refreshes nothing.
    facts.people["alice"].name = "Changed";
    // The facts already hold "Changed", so a wrong refresh would show up as that name on the
    // element.
    tile->onUserNameChanged("ali", "Ali");
    QCoreApplication::processEvents();
    EXPECT_EQ(element()->name, L"Alicia");
    facts.people["alice"].audioMuted = false;
    tile->onUserAudioStatusChange("ALICE", false, false, false);
    QCoreApplication::processEvents();
    // The facts now say unmuted, yet the flag holds: unlike a rename, an audio event in another
    // letter case is not taken for this user.
    EXPECT_TRUE(element()->mic);
    tile->onUserAudioStatusChange("alice", false, false, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(element()->mic);
}

TEST_F(ShareTileTest, ProjectorButtonOnHoverWhenAllowed)
{
    for (bool allowed : {false, true}) {
        facts.projector = allowed;
        // The events are sent straight to the tile, so the test does not depend on where the real
        // pointer is.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(tile, &enter);
        EXPECT_EQ(!tile->projectorButton()->isHidden(), allowed);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(tile, &leave);
        EXPECT_TRUE(tile->projectorButton()->isHidden());
    }
}

TEST_F(ShareTileTest, UnknownUserShowsTheAvatar)
{
    tile->subscribe("nobody", "x");
    EXPECT_TRUE(tile->showsAvatar());
    // The id is kept even though the facts know no such user.
    EXPECT_EQ(tile->userId(), "nobody");
}

// A camera in the share's place shows the participant's picture while the video is off.
TEST_F(ShareTileTest, TheAvatarShowsTheParticipantsPicture)
{
    QTemporaryDir dir;
    QImage red(8, 8, QImage::Format_RGB32);
    // A plain colour in a lossless PNG comes back exactly, so a single pixel is enough to
    // recognise the picture.
    red.fill(qRgb(220, 10, 10));
    const QString picture = dir.filePath("alice.png");
    ASSERT_TRUE(red.save(picture));
    // Set before subscribing, so that the picture is known when the tile takes up the user.
    facts.people["alice"].avatarUrl = picture;
    facts.people["alice"].meetingUid = "m-alice";
    tile->subscribe("alice", "cam");
    EXPECT_EQ(tile->avatar()->sourcePixmap().toImage().pixel(4, 4), qRgb(220, 10, 10));
}

// The meeting window's content may go before the share tiles do: the application data lets go of
// it, and a tile made afterwards holds its caption itself.
TEST(ShareLabelTest, ATileMadeAfterTheContentWentHoldsItsOwnCaption)
{
    FakeElementScope elements;
    ShareFactsScope facts;
    auto* content = new QWidget;
    Singleton<AppData>::instance()->contentWidget = content;
    delete content;
    // The application data must see the deletion by itself; a plain pointer would still hold the
    // old address, and the next tile would use it as a parent.
    EXPECT_TRUE(static_cast<QWidget*>(Singleton<AppData>::instance()->contentWidget) == nullptr);
    ShareContainer tile(2);
    ASSERT_NE(tile.shareLabel(), nullptr);
    EXPECT_EQ(tile.shareLabel()->parentWidget(), &tile);
}

}  // namespace

// The pin button lets go of the pinned stream and reports it as a usage event.
TEST_F(ShareTileTest, ThePinButtonUnpinsAndIsCounted)
{
    QSignalSpy pinned(tile, &ShareContainer::sigVideoPinned);
    tile->on_btnVideoPin_clicked();
    ASSERT_EQ(pinned.count(), 1);
    // The signal's first argument is the new pinned state; false says that the stream was let go.
    EXPECT_FALSE(pinned.at(0).at(0).toBool());
    EXPECT_EQ(facts.events, QStringList{"com_meeting_change_voice_stimulation_pinned_status status=0"});
}
