/*
 * Exercises the gallery's video tiles, their pool, the name bar, the reward overlay and the dock
 * area, with a fake backend and fake render elements in place of real ones. A tile test puts a
 * participant's facts into the fake, tells the registry of the join or the video, takes a record
 * from the registry and subscribes a pooled tile to it. The checks then read the widgets, the fake
 * element's fields and the list of sub and unsub calls. Stream requests that wait for a quiet time
 * are brought out with elapse(). TileFacts::current(), the AppData and AppConfig singletons and
 * the QUIService instance outlive a single test, so the tests that change them put them back at
 * their end.
 */
#include <gtest/gtest.h>

#include <iterator>

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>

#include "AppConfig.h"
#include "AppData.h"
#include "hubs/QUIService.h"
#include "util/Singleton.h"
#include "VideoContainerManager.h"
#include "VideoDockArea.h"
#include "VideoLabelView.h"
#include "VideoFakes.h"
#include "labels/ZUVAduioLabel.h"
#include "labels/AvatarLabel.h"
#include "buttons/ZUVMovieButton.h"

TEST(VideoTile, AvatarSizeAndStreamTypeTables)
{
    // Pairs of tile height and avatar size. The size does not simply follow the height: 100 and
    // 140 both give 60, and 400 and 1000 both give 140.
    const std::pair<int, int> avatars[] = {{50, 42},   {100, 60},  {140, 60},
                                           {300, 128}, {400, 140}, {1000, 140}};
    for (auto [h, s] : avatars) EXPECT_EQ(tileAvatarSize(h), s) << h;
    // One side under 400 is enough for type 1, as 399x720 and 1280x399 show, while exactly 400x400
    // already gives 0. An empty size counts as small and gives 1.
    const struct {
        int w, h, type;
    } streams[] = {{399, 720, 1}, {1280, 399, 1}, {400, 400, 0}, {1280, 720, 0}, {0, 0, 1}};
    for (const auto& row : streams)
        EXPECT_EQ(tileStreamType(row.w, row.h), row.type) << row.w << "x" << row.h;
}

// Gives each test a joined user "a" with the camera "cam", a shown parent widget and an empty
// pool. A test that needs more people adds them itself.
class TileTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<FakeVideoBackend>();
        // The raw pointer is taken before the move, because the unique_ptr is null afterwards. The
        // registry owns the fake from then on; this pointer only looks at it and must not be
        // deleted.
        fake = backend.get();
        registry.setBackend(std::move(backend));
        // Facts come before the join, so that they are there when the registry or a tile looks the
        // user up. The 10 is the join time that the sort key test reads back from the tile.
        fake->participants["a"] = ParticipantFacts{false, false, true, 10, "uc-a"};
        registry.onUserJoined("a", {});
        registry.onVideoAdded("a", "cam");
        host.resize(800, 600);
        // A child widget is visible in Qt only while its ancestors are shown, so the parent must
        // be on screen before a tile can count as seen and ask for a stream.
        host.show();
        pool.setMainContainer(&host);
    }
    // Another participant, joined after "a", with one camera.
    void addCameraUser(const QString& uid, const QString& did)
    {
        // Join time 20 places this user after "a", who has 10. The order is the same as in SetUp:
        // facts, join, then video.
        fake->participants[uid] = ParticipantFacts{false, false, true, 20, "uc-" + uid};
        registry.onUserJoined(uid, {});
        registry.onVideoAdded(uid, did);
    }
    // Members are destroyed in reverse order: the pool first, then the parent widget, the registry
    // and last this scope. It is therefore still there to count when tiles and their elements go
    // away.
    FakeElementScope elements;
    UserVideoManager registry;
    FakeVideoBackend* fake = nullptr;
    QWidget host;
    VideoContainerManager pool;
};

// A tile showing a user takes the picture, the phone call and the network bars from the
// participant; an address that gives no picture keeps the default head; a given-back tile forgets them.
TEST_F(TileTest, AvatarPhoneCallAndNetworkComeFromTheParticipant)
{
    QTemporaryDir dir;
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(qRgb(220, 10, 10));
    // Both names end in .png, but b.png receives HTML below. The address looks right and only the
    // content fails to decode, which must lead to the default head.
    const QString picture = dir.filePath("a.png"), text = dir.filePath("b.png");
    ASSERT_TRUE(red.save(picture));
    QFile notImage(text);
    ASSERT_TRUE(notImage.open(QIODevice::WriteOnly));
    notImage.write("<html>not found</html>");
    notImage.close();
    // A fresh label's picture is the reference for the default head, so the test does not depend
    // on what that picture looks like.
    const QImage head = AvatarLabel().sourcePixmap().toImage();

    struct Case {
        const char* uid;
        QString url;
        bool phone;
        int network;
        bool picture;
    };
    // One good picture, then three ways to get none: a file that is no image, a server that gives
    // nothing, and text that is no address. The network values lie on both sides of the limit: 4
    // and 3 show the bars, 1 and 0 do not.
    const Case cases[] = {
        {"a", picture, true, 4, true},
        {"b", text, false, 1, false},
        {"c", "http://127.0.0.1:1/none.png", false, 3, false},
        {"d", "not a url", true, 0, false},
    };
    for (const Case& c : cases) {
        ParticipantFacts facts{false, false, true, 10, QString("uc-") + c.uid};
        facts.phoneCall = c.phone;
        facts.networkQuality = c.network;
        facts.avatarUrl = c.url;
        fake->participants[c.uid] = facts;
        registry.onUserJoined(c.uid, {});
        VideoContainer* tile = pool.getNormalContainer();
        tile->subscribe(registry.getByUserId(c.uid, {}));
        tile->setPos(QRect(0, 0, 320, 180));
        // The picture is read right after subscribing, without running the event loop here. A
        // local file must therefore be loaded by then, and a web address must show the default
        // head in the meantime.
        const QImage shown = tile->avatar()->sourcePixmap().toImage();
        if (c.picture)
            EXPECT_EQ(shown.pixel(4, 4), qRgb(220, 10, 10)) << c.uid;
        else
            EXPECT_EQ(shown, head) << c.uid;
        // isVisibleTo(tile) asks whether the label would show if the tile did, so the answer does
        // not depend on the state of the windows above it.
        EXPECT_EQ(tile->shareStatusLabel()->isVisibleTo(tile), c.phone) << c.uid;
        EXPECT_EQ(tile->shareStatusLabel()->text(), c.phone ? tile->tr("using phone call") : QString()) << c.uid;
        EXPECT_EQ(tile->label()->findChild<QWidget*>("iconNetwork")->isVisibleTo(tile->label()), c.network > 2)
            << c.uid;
        // Detaching must undo what the case set. Without it the red picture or the phone call text
        // would stay for the tile's next user.
        tile->detachVideo();
        EXPECT_EQ(tile->avatar()->sourcePixmap().toImage(), head) << c.uid;
        EXPECT_FALSE(tile->shareStatusLabel()->isVisibleTo(tile)) << c.uid;
        // The next round gets this same tile back from the pool, so each case also runs on a tile
        // that an earlier user has left.
        pool.pushContainer(tile);
    }
}

TEST_F(TileTest, TileFollowsTheRecordAndGivesItBack)
{
    VideoContainer* tile = pool.getNormalContainer();
    tile->subscribe(registry.getByDeviceId("a", "cam"));
    tile->setPos(QRect(0, 0, 320, 180));
    // element() gives the general interface. The cast reaches the fake's recorded fields, and a
    // null result means the tile was not built with a fake element.
    auto* element = dynamic_cast<FakeElement*>(tile->element());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->did, L"cam");
    EXPECT_FALSE(tile->isShowingAvatar());
    // Subscribing only notes the wish for the stream; the call reaches the backend after the quiet
    // time. The list is checked whole, so a second request would fail the test too.
    fake->elapse();
    EXPECT_EQ(fake->calls, (QStringList{"sub a/cam"}));
    tile->chooseStreamType();
    // The tile is 320 by 180, under 400 on both sides, which is the case tileStreamType answers
    // with 1. The fake notes it as user and type, "a:1".
    EXPECT_EQ(elements.streamTypes, (QStringList{"a:1"}));

    // The record is given back before the tile enters the free list, so that a tile waiting there
    // holds no stream and no user. The unsub follows after the quiet time, like the sub did.
    tile->detachVideo();
    pool.pushContainer(tile);
    fake->elapse();
    EXPECT_EQ(fake->calls.last(), "unsub a/cam");
    EXPECT_TRUE(element->did.empty());
    EXPECT_TRUE(tile->isShowingAvatar());
    EXPECT_EQ(pool.getNormalContainer(), tile);  // reused, not rebuilt
    EXPECT_EQ(pool.totalCount(), 1);
}

// A tile that stops being seen (its page or window hidden) still holds the record, but the stream
// is let go once the quiet time has passed, and asked for again when the tile shows again.
TEST_F(TileTest, AHiddenTileLetsGoOfItsStreamUntilItShowsAgain)
{
    VideoContainer* tile = pool.getNormalContainer();
    tile->subscribe(registry.getByDeviceId("a", "cam"));
    tile->setPos(QRect(0, 0, 320, 180));
    fake->elapse();
    ASSERT_EQ(fake->calls, (QStringList{"sub a/cam"}));

    // The list keeps growing through the test, so each check below proves the order of the calls
    // as well as their number.
    tile->hide();
    fake->elapse();
    EXPECT_EQ(fake->calls, (QStringList{"sub a/cam", "unsub a/cam"}));
    tile->show();
    fake->elapse();
    EXPECT_EQ(fake->calls, (QStringList{"sub a/cam", "unsub a/cam", "sub a/cam"}));
}

// A tile given a video while it cannot be seen (the gallery hidden: the dock, or the whole
// gallery of a meeting joined again with it hidden) does not ask for the stream until it shows.
TEST_F(TileTest, ATileGivenAVideoWhileUnseenAsksForItOnlyOnceItShows)
{
    // The dock is hidden explicitly and stays so although its parent is shown. The tile inside is
    // then not hidden itself, yet cannot be seen.
    QWidget dock(&host);
    dock.hide();
    VideoContainer* tile = pool.getNormalContainer();
    // From here the dock owns the tile. It is a local, so it deletes the tile when the test body
    // ends, before the fixture destroys the pool; the pool drops a destroyed tile by itself.
    tile->setParent(&dock);
    tile->subscribe(registry.getByDeviceId("a", "cam"));
    tile->setPos(QRect(0, 0, 320, 180));
    tile->setViewVisible(true);  // as the gallery's re-layout says of every tile it places
    tile->onUserVideoStatusChange("a", "cam", false);  // the camera's "on" asks nothing either
    EXPECT_TRUE(fake->calls.isEmpty());
    fake->elapse();
    // After the quiet time the backend hears a release and no request, even though no sub came
    // before it: a view that cannot be seen settles on not wanting the stream.
    EXPECT_EQ(fake->calls, (QStringList{"unsub a/cam"}));
    // Showing the dock makes the tile visible without a call on the tile itself, and that alone
    // must bring the request.
    dock.show();
    fake->elapse();
    EXPECT_EQ(fake->calls, (QStringList{"unsub a/cam", "sub a/cam"}));
}

// The render view is one handle: the registry's record and the element know the tile by it, and a
// share tile's is its video pane's, the widget its element was made for.
TEST_F(TileTest, TheRenderViewIsTheHandleTheRecordAndTheElementKnow)
{
    VideoContainer* tile = pool.getNormalContainer();
    const UserVideoPtr record = registry.getByDeviceId("a", "cam");
    tile->subscribe(record);
    auto* element = dynamic_cast<FakeElement*>(tile->element());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(renderHandle(element->host), tile->getRendView());
    // The record keeps its views by handle. Exactly one key proves that the tile registered once
    // and under the same number its element is known by.
    EXPECT_EQ(record->m_views.keys(), QList<quint64>{tile->getRendView()});
    tile->detachVideo();
    EXPECT_TRUE(record->m_views.isEmpty());

    ShareContainer share(2, &host);
    auto* shareElement = dynamic_cast<FakeElement*>(share.element());
    ASSERT_NE(shareElement, nullptr);
    // For a share the element is built for the inner pane and not for the container, so the handle
    // must be taken from the pane. The last check below keeps the two from being mixed up.
    EXPECT_EQ(shareElement->host, share.videoPane());
    EXPECT_EQ(renderHandle(shareElement->host), share.getRendView());
    EXPECT_NE(share.getRendView(), renderHandle(&share));
}

TEST_F(TileTest, AShareShownAsATileReadsPausedOnlyWhilePaused)
{
    // The share has to be announced before shareVideo() is read, since that record is what the
    // tile subscribes to.
    registry.onShareStatusChanged(4, "a", "screen");
    VideoContainer* share = pool.getNormalContainer();
    VideoContainer* camera = pool.getNormalContainer();
    share->subscribe(registry.shareVideo());
    camera->subscribe(registry.getByDeviceId("a", "cam"));
    share->setPos(QRect(0, 0, 320, 180));
    camera->setPos(QRect(320, 0, 320, 180));
    auto* shareElement = dynamic_cast<FakeElement*>(share->element());
    auto* cameraElement = dynamic_cast<FakeElement*>(camera->element());
    ASSERT_TRUE(shareElement && cameraElement);
    EXPECT_FALSE(share->shareStatusLabel()->isVisibleTo(share));

    // Status 7 shows the share paused, 8 and 3 do not. 7 comes twice to prove that the mark
    // returns after it was taken off once.
    const struct {
        int status;
        bool paused;
    } steps[] = {{7, true}, {8, false}, {7, true}, {3, false}};
    for (const auto& step : steps) {
        // The pool passes the status on to its tiles. The camera tile belongs to the same user
        // "a", so it would show the pause too if tiles went by the user instead of by the kind of
        // video.
        pool.onShareStatusChanged(step.status);
        EXPECT_EQ(share->shareStatusLabel()->isVisibleTo(share), step.paused) << step.status;
        EXPECT_EQ(shareElement->paused, step.paused) << step.status;
        EXPECT_FALSE(camera->shareStatusLabel()->isVisibleTo(camera)) << step.status;
        EXPECT_FALSE(cameraElement->paused) << step.status;
    }

    // A tile handed a paused share shows it paused at once.
    registry.onShareStatusChanged(7, "a", {});
    // The last step left the tile not paused, and status 7 then went to the registry without the
    // pool. The paused look can therefore only come from the record at the moment of subscribing.
    share->detachVideo();
    share->subscribe(registry.shareVideo());
    EXPECT_TRUE(share->shareStatusLabel()->isVisibleTo(share));
    EXPECT_TRUE(shareElement->paused);
}

// The tile's sort key: the participant's join time, the host's key after a host change, 0 for a
// share, a day past the local user's join for an invited user; the share caption is cut at 10.
TEST_F(TileTest, JoinTimeKeysAndTheShareCaption)
{
    // This is a reference to the shared facts, not a copy. The hook set below captures a local by
    // reference, so the saved hook must be back in place before the test returns.
    TileFacts& facts = TileFacts::current();
    const auto savedHost = facts.isUserHost;
    bool aIsHost = false;
    facts.isUserHost = [&](const QString& uid) { return uid == "a" && aIsHost; };
    VideoContainer* tile = pool.getNormalContainer();
    tile->subscribe(registry.getByDeviceId("a", "cam"));
    EXPECT_EQ(tile->joinTime(), 10);
    aIsHost = true;
    // Changing the answer of isUserHost does not move the key by itself; the notification makes
    // the tile work it out anew. The key goes from 10 to the local user's join time less 255.
    tile->onHostChangeNotification("a");
    EXPECT_EQ(tile->joinTime(), fake->selfJoin - 255);

    registry.onUserInvited("42", "Zed", {});
    VideoContainer* invited = pool.getNormalContainer();
    invited->subscribe(registry.getByUserId("42"));
    // 86400000 is 24 * 60 * 60 * 1000, a day in milliseconds. The key is checked as a range, from
    // one day up to just under two, because the exact offset is not part of the rule.
    EXPECT_GE(invited->joinTime(), fake->selfJoin + 86400000);
    EXPECT_LT(invited->joinTime(), fake->selfJoin + 2 * 86400000);

    registry.onShareStatusChanged(4, "a", "screen");
    VideoContainer* share = pool.getNormalContainer();
    share->subscribe(registry.shareVideo());
    EXPECT_EQ(share->joinTime(), 0);
    share->onUserNameChanged("a", "Alexandra Smith");
    // The first ten characters of "Alexandra Smith" are the nine letters of the first name and the
    // space, so the caption reads "Alexandra " with "..." and " pause sharing" after it. "Al" is
    // short enough to stay whole.
    EXPECT_EQ(share->shareCaption(), "Alexandra ... pause sharing");
    share->onUserNameChanged("a", "Al");
    EXPECT_EQ(share->shareCaption(), "Al pause sharing");
    EXPECT_TRUE(tile->shareCaption().isEmpty());
    facts.isUserHost = savedHost;
}

// Video coming on asks for the stream at once only where it is seen or spotlighted, never for the
// local user; the spotlighted stream chooses no stream type.
TEST_F(TileTest, VideoOnSubscribesWhereSeenOrSpotlighted)
{
    AppData* data = Singleton<AppData>::instance();
    fake->participants["me"] = ParticipantFacts{false, true, true, 5, "uc-me"};
    registry.onUserJoined("me", {});
    registry.onVideoAdded("me", "mycam");
    VideoContainer* tile = pool.getNormalContainer();
    VideoContainer* own = pool.getNormalContainer();
    tile->subscribe(registry.getByDeviceId("a", "cam"));
    own->subscribe(registry.getByDeviceId("me", "mycam"));
    // In order: unseen; seen; seen but the camera goes off; unseen but spotlighted; unseen with
    // another stream of the same user spotlighted. Only the second and the fourth may ask.
    const struct {
        bool seen;
        QString spotUid, spotSid;
        bool off;
        bool asks;
    } cases[] = {{false, {}, {}, false, false}, {true, {}, {}, false, true}, {true, {}, {}, true, false},
                 {false, "a", "cam", false, true}, {false, "a", "other", false, false}};
    for (const auto& c : cases) {
        // Clearing first drops what subscribing or the previous row left behind. elapse() is not
        // called in the loop, so what appears in the list was asked for at once.
        fake->calls.clear();
        tile->setViewVisible(c.seen);
        own->setViewVisible(c.seen);
        data->spotlightUserId = c.spotUid;
        data->spotlightStreamId = c.spotSid;
        tile->onUserVideoStatusChange("a", "cam", c.off);
        own->onUserVideoStatusChange("me", "mycam", c.off);
        // The local user's tile gets the same visibility and the same event in each row. A "sub
        // me/mycam" would make the list differ, so this check covers both tiles.
        EXPECT_EQ(fake->calls, c.asks ? QStringList{"sub a/cam"} : QStringList{}) << c.seen << c.spotSid.toStdString();
        EXPECT_EQ(tile->isShowingAvatar(), c.off);
    }
    // The loop ends with user "a" spotlighted under the stream "other". That is enough to keep the
    // tile from choosing a type, though its own stream is "cam".
    tile->chooseStreamType();
    EXPECT_TRUE(elements.streamTypes.isEmpty());  // spotlighted user
    // The spotlight lives in a singleton: it is cleared to let the tile choose again, and so that
    // later tests start without one.
    data->spotlightUserId.clear();
    data->spotlightStreamId.clear();
    tile->chooseStreamType();
    EXPECT_EQ(elements.streamTypes, (QStringList{"a:1"}));
}

// A device id names a stream only with its user: another user's first camera ("0", as every
// user's is) in the spotlight leaves the tile choosing its stream type; the user or the user's
// share there does not.
TEST_F(TileTest, TheSpotlightedStreamIsNamedWithItsUser)
{
    addCameraUser("b", "0");
    VideoContainer* tile = pool.getNormalContainer();
    tile->subscribe(registry.getByDeviceId("b", "0"));
    AppData* data = Singleton<AppData>::instance();
    // "a" with "0" has the tile's device id but another user, so the tile still chooses. For "b"
    // the user decides alone: stream "1" stops the choice just as "0" does, and so does the name
    // that marks the share of "b".
    const struct {
        const char* uid;
        const char* sid;
        bool chooses;
    } cases[] = {{"a", "0", true},  {"c", "1", true},  {"", "", true},
                 {"b", "1", false}, {"b", "0", false}, {"SCREEN_CAST_b", "0", false}};
    for (const auto& c : cases) {
        // chooseStreamType adds to the list, so it starts empty in each row; otherwise an earlier
        // "b:1" would hide a missing one.
        elements.streamTypes.clear();
        data->spotlightUserId = c.uid;
        data->spotlightStreamId = c.sid;
        tile->chooseStreamType();
        EXPECT_EQ(elements.streamTypes, c.chooses ? QStringList{"b:1"} : QStringList{}) << c.uid << "/" << c.sid;
    }
    data->spotlightUserId.clear();
    data->spotlightStreamId.clear();
}

TEST_F(TileTest, ResetViewEmptiesTheTileButKeepsItsStream)
{
    VideoContainer* tile = pool.getNormalContainer();
    tile->subscribe(registry.getByDeviceId("a", "cam"));
    tile->setPos(QRect(0, 0, 320, 180));
    // From here to the reset the tile is put into a used state piece by piece, so that each check
    // after resetView() has something that had to be undone.
    tile->moreButton()->show();
    QPushButton* hand = tile->findChild<QPushButton*>("btnVideoHandup");
    ASSERT_TRUE(hand);
    // In a tile 180 high the button ends at 150 + 28 = 178, two pixels above the lower edge.
    EXPECT_EQ(hand->geometry(), QRect(40, 150, 93, 28));
    hand->show();
    tile->avatar()->setExtendText("x");
    tile->avatar()->enableMask(true);
    tile->setPhoneCallStatus(true);
    tile->setSpeaking(1);
    tile->m_bLayered = true;
    tile->clickTimer()->start();
    tile->resetView();
    // The user is gone but the device id stays: resetView clears what the tile shows and, unlike
    // detachVideo, does not give the stream back.
    EXPECT_TRUE(tile->userId().isNull());
    EXPECT_EQ(tile->deviceId(), "cam");
    EXPECT_TRUE(tile->isShowingAvatar());
    EXPECT_TRUE(tile->moreButton()->isHidden());
    EXPECT_TRUE(tile->inviteButton()->isHidden());
    EXPECT_TRUE(hand->isHidden());
    EXPECT_TRUE(tile->avatar()->extendText().isEmpty());
    EXPECT_FALSE(tile->avatar()->maskEnabled());
    EXPECT_FALSE(tile->shareStatusLabel()->isVisibleTo(tile));
    EXPECT_EQ(tile->speakingMark(), "0");
    EXPECT_FALSE(tile->m_bLayered || tile->m_bIsShareVideo || tile->isInvitePlaceholder());
    EXPECT_FALSE(tile->clickTimer()->isActive());
    EXPECT_TRUE(tile->label()->text().isEmpty());
    // The mark has three values in these tests: "0" for silent, "1" for talking and "2" for
    // switched off. A reset goes back to "2" and not to "0" while the mark is disabled.
    tile->enableSpeakingMark(false);
    tile->resetView();
    EXPECT_EQ(tile->speakingMark(), "2");
}

TEST(VideoTile, TheLevelIndicatorsMarginsScaleWithTheDpi)
{
    VideoLabelView bar;
    ZUVAduioLabel* level = bar.levelIndicator();
    level->resize(40, 30);
    // Waiting layout and resize events are handled first, so that the 40 by 30 size is settled
    // before the track is read.
    QCoreApplication::processEvents();
    // At 96 dpi the margins in a 40 by 30 widget are 5 left and right, 1 above and 5.5 below. At
    // 192 they double to 10, 2 and 11, which leaves 40 - 20 = 20 by 30 - 13 = 17. The row with 0
    // dpi must come after 144, because it expects the track to stay as that row left it.
    const struct {
        int dpi;
        QRectF track;
    } rows[] = {{96, {5, 1, 30, 23.5}}, {192, {10, 2, 20, 17}}, {144, {7.5, 1.5, 26, 20.25}}, {0, {7.5, 1.5, 26, 20.25}}};
    for (const auto& r : rows) {
        bar.onDPIChanged(r.dpi);
        EXPECT_EQ(level->track(), r.track) << r.dpi;
    }
}

TEST_F(TileTest, RewardsAndAuthorisationShowInAClassForParticipantsOnly)
{
    // A full copy this time, because two hooks are replaced. Both end with the test, and the room
    // mode hook refers to a local, so the copy must go back at the end.
    TileFacts saved = TileFacts::current();
    int mode = 2;
    TileFacts::current().roomMode = [&] { return mode; };
    TileFacts::current().isUserHost = [](const QString& uid) { return uid == "h"; };
    ParticipantFacts pupil{false, false, true, 20, "uc-p"};
    pupil.reward = 7;
    pupil.authorized = true;
    // The host gets the pupil's reward and authorisation too, so being host is the only reason
    // left for his tile to show neither. Inside this test the name host means these facts and not
    // the fixture's widget.
    ParticipantFacts host = pupil;
    host.host = true;
    fake->participants["p"] = pupil;
    fake->participants["h"] = host;
    registry.onUserJoined("p", {});
    registry.onUserJoined("h", {});
    // Puts the overlay into one string: reward text or "-", "A" or "-", then whether the overlay
    // itself is hidden. isHidden() reads each widget's own flag, so a parent that is not shown
    // does not change the result.
    auto marks = [](VideoContainer* t) {
        auto* reward = t->rewards()->findChild<QToolButton*>("toolButtonReward");
        auto* authorize = t->rewards()->findChild<QToolButton*>("toolButtonAuthorize");
        return QString("%1 %2 %3")
            .arg(reward->isHidden() ? QString("-") : reward->text())
            .arg(authorize->isHidden() ? "-" : "A")
            .arg(t->rewards()->isHidden() ? "hidden" : "shown");
    };
    VideoContainer* p = pool.getNormalContainer();
    VideoContainer* h = pool.getNormalContainer();
    p->subscribe(registry.getByUserId("p"));
    h->subscribe(registry.getByUserId("h"));
    EXPECT_EQ(marks(p), "7 A shown");
    EXPECT_EQ(marks(h), "- - hidden") << "a host's tile shows neither";

    // The rows build on each other. 150 is cut to "99+"; the event for "x" is not this tile's and
    // leaves that text; a negative count hides the reward but not the authorisation; 99 is the
    // largest count shown as a number.
    const struct {
        const char* uid;
        int count;
        const char* shown;
    } rewards[] = {{"p", 150, "99+ A shown"}, {"x", 3, "99+ A shown"}, {"p", -3, "- A shown"}, {"p", 99, "99 A shown"}};
    for (const auto& r : rewards) {
        p->on_slot_rewardChanged(r.uid, r.count);
        EXPECT_EQ(marks(p), r.shown) << r.uid << " " << r.count;
    }
    h->on_slot_rewardChanged("h", 5);
    EXPECT_EQ(marks(h), "- - hidden");

    // Shown by the layouts, a pupil's tile reads the reward again; outside a class nothing shows.
    p->setViewVisible(true);
    // The last event had set 99. Showing the tile reads the participant's facts again, where the
    // reward is still 7, so the facts win over the earlier event.
    EXPECT_TRUE(p->viewVisible() && p->isVisible());
    EXPECT_EQ(marks(p), "7 A shown");
    // The hook reads this variable, so the room stops being a class here. The marks are checked
    // after updateToolsVisible(), which applies the change to the overlay.
    mode = 1;
    p->updateToolsVisible();
    EXPECT_EQ(marks(p), "- - hidden");
    p->setViewVisible(false);
    EXPECT_TRUE(p->isHidden());

    // A share never carries them.
    mode = 2;
    // The sharer is the pupil who has both marks, so their absence can only come from the tile
    // showing a share. The tile goes straight from the camera user to the share, with no detach in
    // between.
    registry.onShareStatusChanged(4, "p", "screen");
    p->subscribe(registry.shareVideo());
    EXPECT_EQ(marks(p), "- - hidden");
    p->setAuthorized(true);  // the share record carries the sharer's user id
    // The user id matches, so the usual test for the tile's own user lets this event through; the
    // tile must still refuse it because of the share.
    p->on_slot_rewardChanged("p", 5);
    EXPECT_EQ(marks(p), "- - hidden");
    p->setViewVisible(true);  // as every gallery re-layout shows its tiles
    EXPECT_EQ(marks(p), "- - hidden");
    TileFacts::current() = saved;
}

TEST_F(TileTest, ResubscribeHandsTheStreamToTheElementAgain)
{
    VideoContainer* tile = pool.getNormalContainer();
    tile->resubscribe();  // nothing to take
    tile->subscribe(registry.getByDeviceId("a", "cam"));
    auto* element = dynamic_cast<FakeElement*>(tile->element());
    ASSERT_TRUE(element);
    // Takes the stream away from the element behind the tile's back. The tile still holds its
    // record, and resubscribe() must fill the element again from that.
    element->unsubscribe(L"a");
    tile->resubscribe();
    EXPECT_EQ(element->uid, L"a");
    EXPECT_EQ(element->did, L"cam");
}

TEST_F(TileTest, DestroyedTileLeavesThePoolAtOnce)
{
    VideoContainer* kept = pool.getNormalContainer();
    // This tile is made directly and then pushed, so it is in the free list when it is deleted.
    // The pool must drop it from that list and from its total, which leaves only the first tile
    // counted.
    VideoContainer* gone = pool.createVideoContainer();
    pool.pushContainer(gone);
    delete gone;
    EXPECT_EQ(pool.freeCount(), 0);
    EXPECT_EQ(pool.totalCount(), 1);
    pool.onUserNameChanged("a", "Ann");  // must not reach the destroyed tile
    EXPECT_EQ(elements.destroyed, 1);
    EXPECT_EQ(pool.getNormalContainer() == kept, false);  // the free list was emptied, a new tile comes
}

TEST_F(TileTest, EventsReachOnlyTheTileOfThatExactUser)
{
    // "ab" begins with "a", so a lookup that compares only the start of an id, or searches for a
    // part of it, would send the name to both tiles.
    fake->participants["ab"] = ParticipantFacts{false, false, true, 20, "uc-ab"};
    registry.onUserJoined("ab", {});
    VideoContainer* a = pool.getNormalContainer();
    VideoContainer* ab = pool.getNormalContainer();
    a->subscribe(registry.getByUserId("a"));
    ab->subscribe(registry.getByUserId("ab"));
    pool.onUserNameChanged("a", "Ann");
    EXPECT_EQ(a->label()->text(), "Ann");
    EXPECT_NE(ab->label()->text(), "Ann");
    // The same user in another letter case is still that user.
    pool.onUserNameChanged("AB", "Abe");
    EXPECT_EQ(ab->label()->text(), "Abe");
    EXPECT_EQ(a->label()->text(), "Ann");
    // The false here means that the microphone is not muted. The tile of "a" got no audio event
    // and stays at muted, the state it started with.
    pool.onUserAudioStatusChange("ab", false);
    EXPECT_FALSE(ab->label()->audioMuted());
    EXPECT_TRUE(a->label()->audioMuted());
}

// A camera's status reaches the tile that shows that stream whatever letter case the event uses, as
// it reaches the record; another camera or another user changes nothing.
TEST_F(TileTest, ACamerasStatusReachesItsTileInAnyLetterCase)
{
    addCameraUser("b", "cam");
    VideoContainer* tile = pool.getNormalContainer();
    tile->subscribe(registry.getByDeviceId("a", "cam"));
    ASSERT_FALSE(tile->isShowingAvatar());
    // "cam2" begins with the right device id and "b" has a camera of the same name, so neither
    // half of the key may be matched loosely or left out. The last two rows differ from the tile's
    // ids only in letter case.
    const struct {
        const char *uid, *did;
        bool reaches;
    } events[] = {{"a", "cam2", false}, {"b", "cam", false}, {"A", "CAM", true}, {"a", "Cam", true}};
    for (const auto& e : events) {
        // Off comes before on, so each row leaves the video running again and the next one starts
        // from the same state.
        for (bool off : {true, false}) {
            // The registry's record is told before the tiles, so that a tile which looks at its
            // record finds the new state there.
            registry.onUserVideoStatusChanged(e.uid, e.did, off);
            pool.onUserVideoStatusChange(e.uid, e.did, off);
            EXPECT_EQ(tile->isShowingAvatar(), e.reaches && off) << e.uid << "/" << e.did << " off:" << off;
        }
    }
}

// The local user's tile says "(me)" after the name, on the name bar and where the element draws it;
// a rename keeps it.
TEST_F(TileTest, TheLocalUsersTileSaysMeAfterItsName)
{
    fake->participants["me"] = ParticipantFacts{false, true, true, 5, "uc-me"};
    registry.onUserJoined("me", {});
    registry.onVideoAdded("me", "mycam");
    VideoContainer* mine = pool.getNormalContainer();
    VideoContainer* other = pool.getNormalContainer();
    mine->subscribe(registry.getByUserId("me"));
    other->subscribe(registry.getByUserId("a"));
    // The name shows in two places. The element gets one string with the suffix in it, while the
    // name bar keeps the name and the "(me)" in separate labels.
    auto drawn = [](VideoContainer* t) { return dynamic_cast<FakeElement*>(t->element())->name; };
    auto role = [](VideoContainer* t) { return t->label()->findChild<QLabel*>("labelRole"); };
    EXPECT_EQ(drawn(mine), L"me(me)");
    EXPECT_FALSE(role(mine)->isHidden());
    EXPECT_EQ(role(mine)->text(), "(me)");
    EXPECT_EQ(drawn(other), L"a");
    EXPECT_TRUE(role(other)->isHidden());
    // The event carries the bare name. The bar's text takes it as it is, and the element's string
    // has to be put together with the suffix again.
    pool.onUserNameChanged("me", "Me Two");
    EXPECT_EQ(mine->label()->text(), "Me Two");
    EXPECT_EQ(drawn(mine), L"Me Two(me)");
}

// A tile handed to another user shows that user's raised hand, not the last user's, and only the
// local user's own video is marked as such (the element mirrors it when the settings ask).
TEST_F(TileTest, AHandedOverTileShowsItsNewUsersHandAndSelf)
{
    fake->participants["me"] = ParticipantFacts{false, true, true, 5, "uc-me"};
    // User "a" joined in SetUp already, so no join event brings the raised hand; the tile has to
    // find it in the participant's facts.
    fake->participants["a"].handUp = true;
    registry.onUserJoined("me", {});
    VideoContainer* tile = pool.getNormalContainer();
    auto* drawn = dynamic_cast<FakeElement*>(tile->element());
    ASSERT_TRUE(drawn);
    // The tile goes from "a" to "me" and back without a detach. The middle step shows that the
    // hand is dropped, the last that it returns and that the self mark is taken off.
    const struct {
        const char* uid;
        bool hand, self;
    } steps[] = {{"a", true, false}, {"me", false, true}, {"a", true, false}};
    for (const auto& step : steps) {
        tile->subscribe(registry.getByUserId(step.uid));
        EXPECT_EQ(drawn->hand, step.hand) << step.uid;
        EXPECT_EQ(tile->handRaised(), step.hand) << step.uid;
        EXPECT_EQ(drawn->self, step.self) << step.uid;
    }
}

TEST_F(TileTest, HandLevelAndSpeakingMarkFollowOnlyTheTilesOwnUser)
{
    fake->participants["b"] = ParticipantFacts{false, false, true, 20, "uc-b"};
    registry.onUserJoined("b", {});
    VideoContainer* a = pool.getNormalContainer();
    VideoContainer* b = pool.getNormalContainer();
    a->subscribe(registry.getByDeviceId("a", "cam"));
    b->subscribe(registry.getByUserId("b"));
    auto* ea = dynamic_cast<FakeElement*>(a->element());
    auto* eb = dynamic_cast<FakeElement*>(b->element());
    ASSERT_TRUE(ea && eb);

    // A second argument of false raises the hand and true lowers it. Both tiles get the event
    // about "a", and the tile of "b" has to ignore it.
    a->onLowOrRaiseHandStatusChanged("a", false, false);
    b->onLowOrRaiseHandStatusChanged("a", false, false);
    EXPECT_TRUE(ea->hand && a->handRaised());
    EXPECT_FALSE(eb->hand || b->handRaised());
    a->onLowOrRaiseHandStatusChanged("a", true, true);
    EXPECT_FALSE(ea->hand);

    a->onAudioVolumeIndication("a", 37);
    b->onAudioVolumeIndication("a", 37);
    EXPECT_EQ(ea->volume, 37);
    // -1 is the value of a fake element that was never given a volume, so it proves more than 0
    // would: no call was made at all.
    EXPECT_EQ(eb->volume, -1);

    // The event lists those who are talking now. A tile whose user is missing from the list goes
    // to "0", so silence needs no event of its own.
    for (VideoContainer* t : {a, b}) t->onUserTalkingStatusChange({"b", "c"});
    EXPECT_EQ(a->speakingMark(), "0");
    EXPECT_EQ(b->speakingMark(), "1");
    // Once the mark is switched off, an event that names the tile's user leaves it at "2".
    b->enableSpeakingMark(false);
    b->onUserTalkingStatusChange({"b"});
    EXPECT_EQ(b->speakingMark(), "2");
    // Handed back: the tile forgets the hand and the mark.
    a->onLowOrRaiseHandStatusChanged("a", false, false);
    // Hand and mark are set once more, so that the detach below has both to clear.
    a->onUserTalkingStatusChange({"a"});
    a->detachVideo();
    EXPECT_FALSE(a->handRaised());
    EXPECT_EQ(a->speakingMark(), "0");
}

TEST_F(TileTest, TheHostMarkFollowsTheHost)
{
    TileFacts saved = TileFacts::current();
    QString host = "a";
    TileFacts::current().isUserHost = [&](const QString& uid) { return uid == host; };
    fake->participants["b"] = ParticipantFacts{false, false, true, 20, "uc-b"};
    registry.onUserJoined("b", {});
    VideoContainer* a = pool.getNormalContainer();
    VideoContainer* b = pool.getNormalContainer();
    a->subscribe(registry.getByDeviceId("a", "cam"));
    b->subscribe(registry.getByUserId("b"));
    auto hostMark = [](VideoContainer* t) { return !t->label()->findChild<QLabel*>("iconHost")->isHidden(); };
    EXPECT_TRUE(hostMark(a));
    EXPECT_FALSE(hostMark(b));
    // The answer of isUserHost changes before the notification goes out, because a tile that asks
    // during the event must already hear the new host.
    host = "b";
    // Told about the new host, the old host's tile loses the mark as well.
    for (VideoContainer* t : {a, b}) t->onHostChangeNotification("b");
    EXPECT_FALSE(hostMark(a));
    EXPECT_TRUE(hostMark(b));
    TileFacts::current() = saved;
}

// The render element draws the name over the video: the tile's own name bar stays hidden (a second
// name drew just above the element's) until it is asked for.
TEST_F(TileTest, TheNameIsTheElementsUnlessTheBarIsAskedFor)
{
    VideoContainer* a = pool.getNormalContainer();
    a->subscribe(registry.getByDeviceId("a", "cam"));
    a->setPos(QRect(0, 0, 400, 300));
    // Lets waiting layout events run, so that a bar shown late by one of them would be noticed by
    // the check below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(a->label()->isVisible());
    a->setNameLabelAvailable(true);
    EXPECT_TRUE(a->label()->isVisible());
}

#include "buttons/ZUVMovieButton.h"

TEST_F(TileTest, InvitedUsersTileRingsAndItsButtonCallsAgain)
{
    TileFacts saved = TileFacts::current();
    bool full = false;
    // Collects the ids that the invite button asks to call, so both a missing and an extra call
    // can be seen.
    QList<qint64> calls;
    TileFacts::current().isMemberFull = [&] { return full; };
    TileFacts::current().inviteAgain = [&](qint64 id) { calls << id; };
    registry.onUserInvited("4711", "Guest", "");
    VideoContainer* tile = pool.getNormalContainer();
    tile->subscribe(registry.getByUserId("4711"));
    tile->setPos(QRect(0, 0, 320, 180));
    ZUVMovieButton* button = tile->inviteButton();
    ASSERT_TRUE(tile->isInvitePlaceholder());
    EXPECT_TRUE(button->isVisible());

    // The button is enabled exactly when it does not ring: 0 and 5 count as calling, 1 to 3 are
    // outcomes after which the user can be called again. Ending with 5 also checks the way back
    // from an outcome to calling.
    const struct {
        int status;
        const char* text;
        bool enabled, ringing;
    } rows[] = {{0, "Guest(calling...)", false, true}, {1, "Guest(busy)", true, false},
                {2, "Guest(rejected)", true, false},   {3, "Guest(no answer)", true, false},
                {5, "Guest(calling...)", false, true}};
    for (const auto& r : rows) {
        tile->updateInviteStatus(r.status);
        // The name and the state are in two labels, so "Guest" and "(busy)" are joined here before
        // they are compared.
        EXPECT_EQ(tile->label()->text() + tile->label()->findChild<QLabel*>("labelRole")->text(), r.text) << r.status;
        EXPECT_EQ(button->isEnabled(), r.enabled) << r.status;
        EXPECT_EQ(button->isPlaying(), r.ringing) << r.status;
    }
    // The button sits on the avatar, two thirds of its size.
    EXPECT_EQ(button->width(), tileAvatarSize(180) * 2 / 3);

    // The last row left the button disabled, and Qt ignores click() on a disabled button. Status 2
    // enables it so that the click can reach the hook.
    tile->updateInviteStatus(2);
    button->click();
    full = true;
    button->click();  // a full meeting calls nobody
    EXPECT_EQ(calls, QList<qint64>{4711});

    // An id that is no account number is never called.
    full = false;
    registry.onUserInvited("uc-x", "Other", "");
    VideoContainer* other = pool.getNormalContainer();
    other->subscribe(registry.getByUserId("uc-x"));
    // The button is enabled here as well, so that the missing call comes from the id, which is no
    // number, and not from a button that cannot be clicked.
    other->updateInviteStatus(2);
    other->inviteButton()->click();
    EXPECT_EQ(calls.size(), 1);

    // The user joined: the tile is an ordinary tile again.
    tile->subscribe(registry.getByDeviceId("a", "cam"));
    EXPECT_FALSE(tile->isInvitePlaceholder());
    EXPECT_FALSE(button->isVisible());
    TileFacts::current() = saved;
}

TEST(VideoTile, NameBarShowsWhatItIsToldAndGrowsWithTheName)
{
    // The bar is never shown, so isVisible() would be false for its icons throughout. The checks
    // use isHidden(), which tells only what the bar decided for each icon.
    VideoLabelView bar;
    auto* role = bar.findChild<QLabel*>("labelRole");
    auto* network = bar.findChild<QLabel*>("iconNetwork");
    auto* mute = bar.findChild<QLabel*>("iconAudioMute");
    auto* level = bar.findChild<QLabel*>("iconAudio");
    auto* share = bar.findChild<QLabel*>("iconShare");
    ASSERT_TRUE(role && network && mute && level && share);

    bar.setUserName("Ann", {});
    EXPECT_TRUE(role->isHidden());
    const int shortWidth = bar.neededWidth();
    const QString longName(60, QChar('W'));
    bar.setUserName(longName, "(me)");
    EXPECT_FALSE(role->isHidden());
    EXPECT_EQ(bar.text(), longName);  // never shortened
    EXPECT_GT(bar.neededWidth(), shortWidth);

    // The warning begins above 2: quality 3 and 5 show it, 2 and 0 hide it. 0 comes last, so the
    // icon has to disappear again.
    for (auto [quality, shown] : {std::pair{2, false}, {3, true}, {5, true}, {0, false}}) {
        bar.setNetworkQuality(quality);
        EXPECT_EQ(!network->isHidden(), shown) << quality;
    }

    bar.changeAudioStatus(false);
    EXPECT_TRUE(mute->isHidden());
    EXPECT_FALSE(level->isHidden());
    bar.setShareIconVisible(true);  // the share mark hides both microphone icons
    EXPECT_TRUE(mute->isHidden() && level->isHidden());
    // A new audio status brings the microphone icon back after the share mark had hidden both, so
    // the later call decides.
    bar.changeAudioStatus(true);
    EXPECT_FALSE(mute->isHidden());
    EXPECT_TRUE(level->isHidden());

    // The network icon is turned on first so that reset() has something to hide. A reset bar shows
    // the muted microphone, the same as a bar whose user has no sound.
    bar.setNetworkQuality(4);
    bar.reset();
    EXPECT_TRUE(bar.text().isEmpty());
    EXPECT_FALSE(mute->isHidden());
    EXPECT_TRUE(share->isHidden() && network->isHidden());
}

TEST(VideoTile, RewardOverlaySaturatesAndHidesWhenEmpty)
{
    QWidget tile;
    // The tile widget owns the overlay as its parent and deletes it, so there is no delete here.
    // The tile is shown because the overlay is checked with isVisible().
    auto* overlay = new RewardsOnVideo(&tile);
    tile.show();
    auto* reward = overlay->findChild<QToolButton*>("toolButtonReward");
    auto* authorize = overlay->findChild<QToolButton*>("toolButtonAuthorize");
    ASSERT_TRUE(reward && authorize);
    // 99 is the last number written out; from 100 on the text stays "99+". A count of 0 with the
    // flag on is still shown as "0", so it is the flag and not the count that hides the reward.
    for (auto [count, text] : {std::pair{99, "99"}, {100, "99+"}, {5000, "99+"}, {0, "0"}}) {
        overlay->setReward(true, count);
        EXPECT_EQ(reward->text(), text) << count;
        EXPECT_TRUE(overlay->isVisible());
    }
    // No authorisation is set yet, so without the reward the overlay is empty and has to hide as a
    // whole.
    overlay->setReward(false, 7);
    EXPECT_FALSE(overlay->isVisible());
    // One mark is enough to bring the overlay back, and the reward must not come back along with
    // it.
    overlay->setAuthorize(true);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(reward->isHidden());
    EXPECT_FALSE(authorize->isHidden());
}

TEST_F(TileTest, TileMadeWithTheCameraOffTakesTheStreamWhenItComesOn)
{
    fake->participants["b"] = ParticipantFacts{false, false, true, 20, "uc-b"};
    registry.onUserJoined("b", {});  // no video yet: device "0", camera off
    VideoContainer* tile = pool.getNormalContainer();
    tile->subscribe(registry.getByUserId("b"));
    auto* element = dynamic_cast<FakeElement*>(tile->element());
    ASSERT_NE(element, nullptr);
    // The tile has its record, but with the camera off the element is given no stream and the
    // avatar shows.
    EXPECT_TRUE(element->did.empty());
    EXPECT_TRUE(tile->isShowingAvatar());

    tile->onUserVideoStatusChange("b", "1", false);  // another device: nothing
    EXPECT_TRUE(element->did.empty());
    tile->onUserVideoStatusChange("b", "0", false);
    EXPECT_EQ(element->uid, L"b");
    EXPECT_EQ(element->did, L"0");
    EXPECT_FALSE(tile->isShowingAvatar());

    // "On" once more (the subscription answered): handed to the element again.
    element->did.clear();
    tile->onUserVideoStatusChange("b", "0", false);
    EXPECT_EQ(element->did, L"0");

    // Off again: the avatar; on again: the same stream once more.
    element->did.clear();
    tile->onUserVideoStatusChange("b", "0", true);
    EXPECT_TRUE(tile->isShowingAvatar());
    EXPECT_TRUE(element->did.empty());
    tile->onUserVideoStatusChange("b", "0", false);
    EXPECT_EQ(element->did, L"0");
}

namespace {

// A layout controller that only answers how many pages there are, the number the dock needs to
// decide about its page buttons. The other methods do nothing or return 0.
struct PagesController : ILayoutController {
    int pages = 1;
    void updateDPIScale(float) override {}
    void onVideoDockAreaResized(const QRect&) override {}
    void showGalleryViewVideo(int) override {}
    int getTotalPages() override { return pages; }
    int getCurrPage() override { return 0; }
    int getViewsInPage() override { return 0; }
};

}  // namespace

namespace {
// One expected placing of the page buttons: the modes to set in order, the size of the dock, the
// value of the buttons' style property and both rectangles.
struct DockRow {
    QList<int> modes;
    QSize size;
    const char* look;
    QRect prev, next;
};
// The buttons mirror each other. In the strip the left one starts at 12 and the right one ends at
// 927 + 61 = 988, 12 short of 1000. In the column they are 220 - 2 * 8 = 204 wide. In the grid
// they touch the sides and sit in the middle: (600 - 41) / 2 is 279.5, placed at 280.
const DockRow kDockRows[] = {
    {{0, 1}, {1000, 200}, "gallery", {12, 0, 61, 180}, {927, 0, 61, 180}},
    {{3}, {220, 500}, "float", {8, 8, 204, 41}, {8, 451, 204, 41}},
    {{2}, {220, 500}, "float", {8, 8, 204, 41}, {8, 451, 204, 41}},
    {{0}, {1000, 600}, "grid", {0, 280, 61, 41}, {939, 280, 61, 41}},
};
}  // namespace

TEST(VideoDockArea, PageButtonsLookAndPlaceByMode)
{
    for (const auto& r : kDockRows) {
        // A new dock for each row, so these results are free of what an earlier mode left. It is
        // not shown, and Qt holds back the resize event of a hidden widget, so the placing has to
        // come with setting the mode.
        VideoDockArea dock;
        dock.resize(r.size);
        for (int mode : r.modes) dock.setVideoLayoutMode(mode);
        EXPECT_EQ(dock.previousPageButton()->property("modeProperty").toString(), r.look) << r.look;
        EXPECT_EQ(dock.nextPageButton()->property("modeProperty").toString(), r.look) << r.look;
        EXPECT_EQ(dock.previousPageButton()->geometry(), r.prev) << r.look;
        EXPECT_EQ(dock.nextPageButton()->geometry(), r.next) << r.look;
    }
    // The look is set again only when it changes.
    VideoDockArea dock;
    // Only the difference is checked, since building the dock may already have set a look. Two
    // identical switches and one direct update must add up to a single change.
    const int before = dock.styleUpdates();
    dock.setVerticalMode(true);
    dock.setVerticalMode(true);
    dock.updatePageButtonStyle();
    EXPECT_EQ(dock.styleUpdates(), before + 1);
    EXPECT_TRUE(dock.isVerticalMode());
}

TEST(VideoDockArea, OneAreaGoingThroughTheModesPlacesItsButtonsAsAFreshOne)
{
    // The strip stretches the arrows to its height and the column widens them to its width: the
    // next mode must not inherit that (a column's page bar as high as the strip, a grid arrow as
    // wide as the column).
    VideoDockArea dock;
    auto check = [&](const DockRow& r) {
        dock.resize(r.size);
        for (int mode : r.modes) dock.setVideoLayoutMode(mode);
        EXPECT_EQ(dock.previousPageButton()->geometry(), r.prev) << r.look;
        EXPECT_EQ(dock.nextPageButton()->geometry(), r.next) << r.look;
    };
    for (const auto& r : kDockRows) check(r);
    // Going back through the table makes each change between neighbouring rows happen in the other
    // direction too, for example from the grid back to the column.
    for (auto it = std::rbegin(kDockRows); it != std::rend(kDockRows); ++it) check(*it);
}

TEST(VideoDockArea, PageButtonsShowWithSeveralPagesAndEnableByDirection)
{
    VideoDockArea dock;
    dock.resize(800, 200);
    dock.show();
    PagesController pages;
    // The dock only points to the controller, which was declared after it and is therefore
    // destroyed first. The pointer is set back to null further down, before that happens.
    dock.m_layoutController = &pages;
    // One page hides the buttons even when a direction is reported as possible. The last row has
    // two pages and no direction: both buttons show, but disabled.
    const struct {
        int total;
        bool up, down, shown;
    } rows[] = {{1, true, false, false}, {3, true, false, true}, {3, false, true, true}, {2, false, false, true}};
    for (const auto& r : rows) {
        pages.pages = r.total;
        dock.onPageStatusChanged(r.up, r.down);
        EXPECT_EQ(dock.previousPageButton()->isVisible(), r.shown) << r.total;
        EXPECT_EQ(dock.nextPageButton()->isVisible(), r.shown) << r.total;
        if (!r.shown) continue;
        EXPECT_EQ(dock.previousPageButton()->isEnabled(), r.up) << r.total;
        EXPECT_EQ(dock.nextPageButton()->isEnabled(), r.down) << r.total;
    }
    // Without a controller the buttons stay hidden.
    dock.m_layoutController = nullptr;
    dock.onPageStatusChanged(true, true);
    EXPECT_FALSE(dock.previousPageButton()->isVisible() || dock.nextPageButton()->isVisible());
}

namespace {
// A hub that exists to be the installed instance and to send the skin signal; its one method does
// nothing.
class SkinHub : public QUIService {
public:
    void notifyPCAudioConnected() override {}
};
}  // namespace

TEST(VideoDockArea, ShowsTheWindowBackgroundUnderItOrWhite)
{
    SkinHub hub;
    QUIService::setInstance(&hub);
    // Declared after the hub, so it is destroyed before it: the instance is null again by the time
    // the hub goes, also when an ASSERT leaves the test early.
    struct Uninstall {
        ~Uninstall() { QUIService::setInstance(nullptr); }
    } uninstall;
    QTemporaryDir dir;
    QImage skin(200, 100, QImage::Format_RGB32);
    skin.fill(QColor(0, 0, 200));
    const QString path = dir.filePath("skin.png");
    ASSERT_TRUE(skin.save(path));
    AppConfig* config = Singleton<AppConfig>::instance();
    AppData* appData = Singleton<AppData>::instance();
    // The content size belongs to the AppData singleton, so it is kept here and written back at
    // the end.
    const QSize content(appData->contentWidth, appData->contentHeight);
    appData->contentWidth = 640;
    appData->contentHeight = 360;
    config->loadBackgroundImage(path, false);

    QWidget window;
    window.resize(640, 360);
    auto* dock = new VideoDockArea(&window);
    dock->setGeometry(100, 50, 300, 200);
    window.show();
    QCoreApplication::processEvents();
    // The configuration's picture itself, scaled to cover the content as it is painted.
    EXPECT_EQ(dock->bkImage().constBits(), config->blurredMainImage().constBits());
    // The covered size is that of the whole content, 640 by 360, and not the dock's own 300 by
    // 200, so the dock shows its part of one picture that runs on behind the window.
    EXPECT_EQ(dock->bkCovered(), QSize(640, 360));
    // The middle of the dock. The skin has no red in it, so red found here can only come from the
    // white painted over it.
    const QColor veiled = dock->grab().toImage().pixelColor(150, 100);
    EXPECT_GT(veiled.blue(), veiled.red());
    EXPECT_GT(veiled.red(), 0);  // the white veil over the blue
    // Another skin chosen in the meeting: the area takes it on the hub's word.
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(QColor(0, 200, 0));
    const QString widePath = dir.filePath("wide.png");
    ASSERT_TRUE(wide.save(widePath));
    // The configuration loads the new picture before the signal goes out, because the dock takes
    // the image from the configuration when it hears it.
    config->loadBackgroundImage(widePath, false);
    emit hub.SgnSkinImageChanged(widePath);
    EXPECT_EQ(dock->bkImage().size(), QSize(400, 100));
    EXPECT_GT(dock->grab().toImage().pixelColor(150, 100).green(), veiled.green());
    // With true as the second argument the dock paints plain white. The test sends no signal for
    // this, so the next painting has to notice it by itself.
    config->loadBackgroundImage(path, true);
    EXPECT_EQ(dock->grab().toImage().pixelColor(150, 100), QColor(Qt::white));
    dock->setVerticalMode(true);  // nothing painted in a column
    EXPECT_NE(dock->grab().toImage().pixelColor(150, 100), QColor(Qt::white));

    // Takes the shared configuration out of the plain white state again by loading with false, so
    // that later tests do not find it there.
    config->loadBackgroundImage(config->backgroundImage(), false);
    appData->contentWidth = content.width();
    appData->contentHeight = content.height();
}
