#include <gtest/gtest.h>
#include <functional>
#include <utility>

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QJsonDocument>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppData.h"
#include "QBrushHelper.h"
#include "FloatModeView.h"
#include "LeftPanelViewPrivate.h"
#include "MeetingVideoManagerEx.h"
#include "ShareContainer.h"
#include "SyncDataMgr.h"
#include "VideoDockArea.h"
#include "VideoFakes.h"
#include "VideoLabelView.h"
#include "base/ZUVMainWidget.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/CustomMessageDialog.h"
#include "hubs/MenuManager.h"
#include "hubs/QUIService.h"
#include "QuietRecordService.h"
#include "hubs/RecordService.h"
#include "hubs/ToastManager.h"
#include "hubs/StudentInfo.h"
#include "hubs/ToolPanelHub.h"
#include "util/MeetingSession.h"
#include "util/Singleton.h"

namespace {

class UiHub : public QUIService {
public:
    void notifyPCAudioConnected() override {}
};

class FakeSync : public FreeLayoutSync {
public:
    QList<bool> screenCast, videoArea;
    QStringList layerTypes;
    void sendVideoLayerTypeChanged(const QString& type) override { layerTypes << type; }
    void syncFreeLayouts() override {}
    void sendLayerScreenCastEnabled(bool visible) override { screenCast << visible; }
    void sendVideoAreaEnabled(bool enabled) override { videoArea << enabled; }
};

// The meeting as the video manager sees it.
struct FakeMeeting {
    int roomMode = 1;
    bool host = false;
    QString sharer;  // the share's id ("SCREEN_CAST_<owner>") while another participant shares
    QString speaker;
    QStringList hosts{"host"};
    QStringList notices;
    bool dual = false;
    bool stage = false;
    bool selfSharing = false;
    QWidget* main = nullptr;
    QWidget* second = nullptr;

    VideoManagerRoad road()
    {
        VideoManagerRoad r;
        r.roomMode = [this] { return roomMode; };
        r.isMeHost = [this] { return host; };
        r.isUserHost = [this](const QString& uid) { return hosts.contains(uid); };
        r.isViewOtherSharing = [this] { return !sharer.isEmpty(); };
        r.isSelfSharing = [this] { return selfSharing; };
        r.isMeetingInSharing = [this] { return selfSharing || !sharer.isEmpty(); };
        r.isMySelf = [](const QString& uid) { return uid == "me"; };
        r.isDualScreenEnabled = [this] { return dual; };
        r.setDualScreenEnabled = [this](bool on) { dual = on; };
        r.mainWindow = [this] { return main; };
        r.secondWindow = [this] { return second; };
        r.sharingStatus = [this] { return sharer.isEmpty() ? 0 : 4; };
        r.shareHostUserId = [this] { return sharer; };
        r.screenTrackOf = [this](const QString& uid) -> std::optional<QString> {
            if (uid.startsWith("SCREEN_CAST_") && uid == sharer) return QStringLiteral("screen-1");
            if (uid == "me" || uid == "alice" || uid == "bob") return QString();
            return std::nullopt;
        };
        r.sharerIsSelf = [this]() -> std::optional<bool> {
            if (sharer.isEmpty()) return std::nullopt;
            return false;
        };
        r.isSharingStream = [](const QString& uid, const QString&) { return uid.startsWith("SCREEN_CAST_"); };
        r.activeSpeaker = [this] { return speaker; };
        r.myself = [] { return std::make_optional(std::make_pair(QStringLiteral("me"), QStringLiteral("me-ext"))); };
        r.spotlightNotice = [this](const QString& uid, const QString& sid) { notices << uid + "/" + sid; };
        r.mainSpeakerChanged = [](const QString&) {};
        r.log = [](int, const QString&) {};
        r.isInMeeting = [] { return true; };
        r.isMeetingStageEnabled = [this] { return stage; };
        return r;
    }
};

class VideoManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        QUIService::setInstance(&hub);
        auto backend = std::make_unique<FakeVideoBackend>();
        videoBackend = backend.get();
        for (const char* uid : {"me", "alice", "bob"}) videoBackend->participants[uid] = ParticipantFacts{};
        shareFacts.add("SCREEN_CAST_alice", "Alice");
        shareFacts.add("alice", "Alice");
        videoBackend->participants["me"].self = true;
        registry()->setBackend(std::move(backend));
        area = new QWidget;
        area->resize(1280, 720);
        Singleton<AppData>::instance()->contentWidget = area;
        Singleton<AppData>::instance()->currentVideoLayout = VideoLayoutGrid;
        Singleton<AppData>::instance()->videoAreaEnabled = true;
        d.m_pBkWidget = area;
        d.m_pVideoDockArea = new VideoDockArea(area);
        d.m_rect = QRect(0, 0, 1280, 720);
        d.m_bVisible = true;
        d.m_pSyncData = sync;
        manager = std::make_unique<MeetingVideoManagerEx>(meeting.road());
        manager->init(area, &d);
        area->show();
    }
    void TearDown() override
    {
        manager.reset();
        delete d.m_pFloatVideoView.data();
        delete area;
        registry()->uninit();
        registry()->setBackend(makeConferenceUserVideoBackend());
        Singleton<AppData>::instance()->contentWidget = nullptr;
        QUIService::setInstance(nullptr);
    }
    static UserVideoManager* registry() { return Singleton<UserVideoManager>::instance(); }
    quint64 activeViewId() { return quint64(quintptr(manager->activeView())); }
    FakeElement* activeElement() { return dynamic_cast<FakeElement*>(manager->activeView()->element()); }
    void addCamera(const QString& uid, const QString& did)
    {
        registry()->onUserJoined(uid, {});
        registry()->onVideoAdded(uid, did);
    }

    UiHub hub;
    FakeElementScope elements;
    ShareFactsScope shareFacts;
    FakeMeeting meeting;
    FakeVideoBackend* videoBackend = nullptr;
    std::shared_ptr<FakeSync> sync = std::make_shared<FakeSync>();
    LeftPanelViewPrivate d;
    QWidget* area = nullptr;
    std::unique_ptr<MeetingVideoManagerEx> manager;
};

TEST_F(VideoManagerTest, InitMakesTheWindowSet)
{
    QToolButton* button = manager->showGalleryButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->objectName(), "toolButtonShowGallery");
    EXPECT_TRUE(button->isHidden());
    EXPECT_TRUE(button->isCheckable());
    EXPECT_EQ(button->focusPolicy(), Qt::ClickFocus);
    FloatModeView* view = manager->floatView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isWindow());
    EXPECT_TRUE(view->isHidden());
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    EXPECT_EQ(view->pos(), QPoint(screenWidth - view->width() - 10, 60));
    ASSERT_TRUE(manager->activeView());
    EXPECT_TRUE(manager->activeView()->isHidden());
    EXPECT_EQ(manager->activeView()->parentWidget(), area);
}

namespace {
QJsonObject cameraAddMessage(const QString& uid, const QString& did)
{
    return QJsonObject{{"type", "add"}, {"component", "camera"}, {"id", uid + "_" + did},
                       {"data", QJsonObject{{"uid", uid}, {"did", did}}}};
}
}  // namespace

// The strip starts 98 pixels high at the panel's scale and as wide as the video area.
TEST_F(VideoManagerTest, TheDockStartsAsHighAsTheScaleSays)
{
    EXPECT_EQ(d.m_pVideoDockArea->geometry(), QRect(0, 0, 1280, 98));
    LeftPanelViewPrivate twice;
    twice.m_scale = 2.0f;
    twice.m_pSyncData = sync;
    QWidget other;
    other.resize(800, 600);
    MeetingVideoManagerEx second(meeting.road());
    second.init(&other, &twice);
    ASSERT_TRUE(twice.m_pVideoDockArea);
    EXPECT_EQ(twice.m_pVideoDockArea->geometry(), QRect(0, 0, 800, 196));
    second.unInit();
    delete twice.m_pFloatVideoView.data();
}

// A rejoined meeting starts without the last one's videos, layer, spotlight or pin.
TEST_F(VideoManagerTest, ReInitForgetsTheLastMeeting)
{
    addCamera("alice", "cam-a");
    Singleton<AppData>::instance()->currentVideoLayout = VideoLayoutListTop;
    manager->onReLayoutUserVideo();
    manager->onTileClicked("alice", "cam-a", false);
    ASSERT_TRUE(manager->isPinned());
    manager->onRecvLayerAdded(cameraAddMessage("bob", "cam-b"), LayerLayout(), true);
    ASSERT_EQ(manager->layerList().getLayerItemCount(), 1);
    manager->resetGalleryVideoLayout();
    manager->reInit();
    EXPECT_FALSE(manager->isPinned());
    EXPECT_FALSE(manager->isReLayoutPending());
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 0);
    EXPECT_TRUE(manager->videoContainers().isEmpty());
    EXPECT_EQ(registry()->getCount(), 0);
    EXPECT_TRUE(Singleton<AppData>::instance()->spotlightUserId.isEmpty());
    EXPECT_TRUE(manager->showGalleryButton()) << "the window set stays";
}

// A rejoin finds the active view empty: its first spotlight, the own preview as in the meeting
// that went, is a change that attaches the new record and tells the meeting and the tiles.
TEST_F(VideoManagerTest, TheRejoinedMeetingsOwnPreviewTakesTheActiveViewAgain)
{
    manager->startPreviewVideo();
    ASSERT_EQ(manager->activeView()->userId(), "me");
    ASSERT_EQ(manager->activeView()->deviceId(), "0");
    meeting.notices.clear();
    manager->reInit();
    EXPECT_TRUE(manager->activeView()->userId().isEmpty()) << "the left meeting's stream stays in the view";
    EXPECT_TRUE(activeElement()->uid.empty());
    manager->startPreviewVideo();
    UserVideoPtr me = registry()->getByUserId("me");
    ASSERT_TRUE(me);
    EXPECT_TRUE(me->m_views.contains(activeViewId()));
    EXPECT_EQ(Singleton<AppData>::instance()->spotlightUserId, "me");
    EXPECT_EQ(Singleton<AppData>::instance()->spotlightStreamId, "0");
    EXPECT_EQ(meeting.notices, QStringList{"me/0"});
}

// A meeting joined again with the gallery hidden (the choice stays) has its videos off, as the left
// one had: the tiles made in the hidden dock ask for no stream until the gallery shows.
TEST_F(VideoManagerTest, TheRejoinedMeetingKeepsAHiddenGallerysVideosOff)
{
    Singleton<AppData>::instance()->currentVideoLayout = VideoLayoutListTop;
    addCamera("alice", "cam-a");
    manager->onReLayoutUserVideo();
    QToolButton* gallery = manager->showGalleryButton();
    gallery->click();  // hides it
    ASSERT_TRUE(d.m_pVideoDockArea->isHidden());
    manager->reInit();
    videoBackend->calls.clear();
    addCamera("alice", "cam-a");
    manager->onReLayoutUserVideo();
    ASSERT_EQ(manager->videoContainers().size(), 1);
    videoBackend->elapse();
    EXPECT_FALSE(videoBackend->calls.contains("sub alice/cam-a")) << videoBackend->calls.join(", ").toStdString();
    EXPECT_TRUE(registry()->getByDeviceId("alice", "cam-a")->isNeedMuteVideo());
    gallery->click();
    ASSERT_TRUE(d.m_pVideoDockArea->isVisible());
    videoBackend->calls.clear();
    videoBackend->elapse();
    EXPECT_FALSE(registry()->getByDeviceId("alice", "cam-a")->isNeedMuteVideo());
    EXPECT_TRUE(videoBackend->calls.contains("sub alice/cam-a"));
}

TEST_F(VideoManagerTest, ARemoteShareFillsTheActiveViewUnderTheStrip)
{
    addCamera("alice", "cam-a");
    meeting.sharer = "SCREEN_CAST_alice";
    // The left panel switches to the strip first, then tells the manager.
    manager->onVideoLayoutChanged(VideoLayoutListTop);
    manager->onShareStatusChanged(4, "SCREEN_CAST_alice");
    ShareContainer* active = manager->activeView();
    EXPECT_TRUE(active->isVisible());
    EXPECT_TRUE(active->isShareVideo());
    EXPECT_EQ(active->userId(), "SCREEN_CAST_alice");
    EXPECT_EQ(active->deviceId(), "screen-1");
    EXPECT_EQ(activeElement()->uid, L"SCREEN_CAST_alice");
    EXPECT_EQ(activeElement()->did, L"screen-1");
    // Strip of 98 on top, the share below it down to the bottom bar.
    EXPECT_EQ(d.m_pVideoDockArea->geometry(), QRect(0, 0, 1280, 98));
    EXPECT_EQ(active->geometry(), QRect(QPoint(0, 98), QPoint(1279, 719 - 56)));
    EXPECT_TRUE(registry()->hasShareVideoView());
    EXPECT_TRUE(manager->isPinned());
    EXPECT_TRUE(active->shareLabel()->isVisible());
    // What the live-settings preview shows of another's share.
    EXPECT_EQ(Singleton<AppData>::instance()->otherShareView, active);

    // The share ends: the active speaker takes the view again.
    meeting.sharer.clear();
    meeting.speaker = "alice";
    manager->onShareStatusChanged(5, "SCREEN_CAST_alice");
    EXPECT_EQ(Singleton<AppData>::instance()->otherShareView, nullptr);
    EXPECT_FALSE(registry()->hasShareVideoView());
    EXPECT_EQ(active->userId(), "alice");
    EXPECT_EQ(active->deviceId(), "cam-a");
    EXPECT_FALSE(active->isShareVideo());
    EXPECT_TRUE(active->shareLabel()->isHidden());
}

// A share that stops while a screen-cast source still shares hands the share entry to that
// source, whatever the case of its id; the view is left to the next share event.
TEST_F(VideoManagerTest, AShareThatStopsWhileAScreenCastStillSharesHandsItTheShareEntry)
{
    meeting.sharer = "SCREEN_CAST_alice";
    manager->onShareStatusChanged(4, "SCREEN_CAST_alice");
    ASSERT_TRUE(registry()->shareVideo());
    meeting.sharer = "screen_cast_bob";
    manager->onShareStatusChanged(5, "SCREEN_CAST_alice");
    ASSERT_TRUE(registry()->shareVideo());
    EXPECT_EQ(registry()->shareVideo()->m_uid, "screen_cast_bob");
    EXPECT_EQ(manager->activeView()->userId(), "SCREEN_CAST_alice");
}

TEST_F(VideoManagerTest, AShareOfAnUnknownUserFallsBackToTheSpeaker)
{
    addCamera("bob", "cam-b");
    meeting.speaker = "bob";
    manager->onShareStatusChanged(4, "SCREEN_CAST_ghost");
    EXPECT_FALSE(registry()->hasShareVideoView());
    EXPECT_EQ(manager->activeView()->userId(), "bob");
    EXPECT_EQ(manager->activeView()->deviceId(), "cam-b");
}

TEST_F(VideoManagerTest, ThePinnedStreamLetsGoOfTheActiveView)
{
    addCamera("alice", "cam-a");
    addCamera("bob", "cam-b");
    Singleton<AppData>::instance()->currentVideoLayout = VideoLayoutListTop;
    manager->onTileClicked("alice", "cam-a", false);
    ASSERT_TRUE(manager->isPinned());
    UserVideoPtr alice = registry()->getByDeviceId("alice", "cam-a");
    EXPECT_TRUE(alice->m_views.contains(activeViewId()));
    // A speaker change while pinned moves the view without a click.
    manager->spotlightVideo(false, "bob", "cam-b", false);
    EXPECT_EQ(manager->activeView()->userId(), "bob");
    EXPECT_FALSE(alice->m_views.contains(activeViewId()));
    EXPECT_TRUE(registry()->getByDeviceId("bob", "cam-b")->m_views.contains(activeViewId()));
}

// The speaker takes the active view unless the user pinned a video there or views another's share
// (the pin is this manager's own: nothing upstream drops the speaker's news for it).
TEST_F(VideoManagerTest, TheSpeakerTakesTheActiveViewUnlessAVideoIsPinnedOrAShareViewed)
{
    addCamera("alice", "cam-a");
    addCamera("bob", "cam-b");
    Singleton<AppData>::instance()->currentVideoLayout = VideoLayoutListTop;
    manager->onActiveVideoUserChanged("alice");
    EXPECT_EQ(manager->activeView()->userId(), "alice");
    manager->onTileClicked("alice", "cam-a", false);
    manager->onActiveVideoUserChanged("bob");
    EXPECT_EQ(manager->activeView()->userId(), "alice") << "pinned";
    meeting.sharer = "SCREEN_CAST_alice";
    manager->onShareStatusChanged(4, "SCREEN_CAST_alice");
    manager->setVideoLockStatus(false, false);  // the share pins itself; unpinned it still stays
    manager->onActiveVideoUserChanged("bob");
    EXPECT_EQ(manager->activeView()->userId(), "SCREEN_CAST_alice") << "share viewed";
}

// The meeting's road: the speaker chosen here is the one a recording of the main speaker follows.
TEST(VideoManagerRoad, TheChosenMainSpeakerReachesTheRecording)
{
    struct Recorder : QuietRecordService {
        QStringList speakers;
        void mainSpeakerChanged(const QString& uid) override { speakers << uid; }
    } recorder;
    RecordService::setInstance(&recorder);
    makeDefaultVideoManagerRoad().mainSpeakerChanged("alice");
    RecordService::setInstance(nullptr);
    EXPECT_EQ(recorder.speakers, QStringList{"alice"});
}

TEST_F(VideoManagerTest, SpotlightOfTheShownStreamChangesNothing)
{
    addCamera("alice", "cam-a");
    manager->spotlightVideo(false, "alice", "cam-a", false);
    meeting.notices.clear();
    manager->spotlightVideo(false, "alice", "cam-a", false);
    EXPECT_TRUE(meeting.notices.isEmpty());
}

TEST_F(VideoManagerTest, TheWhiteboardButtonHidesTheScreenCastLayerForTheHostOnly)
{
    const struct {
        bool host, checked;
        QList<bool> sent;
    } cases[] = {{true, true, {false}}, {true, false, {true}}, {false, true, {}}, {false, false, {}}};
    for (const auto& c : cases) {
        meeting.host = c.host;
        sync->screenCast.clear();
        emit hub.viewWhiteboardBtnClicked(c.checked);
        EXPECT_EQ(sync->screenCast, c.sent) << c.host << c.checked;
    }
}

TEST_F(VideoManagerTest, CameraWindowsOnlyFromTheHostAndSixAtMost)
{
    auto add = [](const QString& id, const QString& uid, const QString& did) {
        return QJsonObject{{"type", "add"},
                           {"component", "camera"},
                           {"id", id},
                           {"data", QJsonObject{{"uid", uid}, {"did", did}}},
                           {"layout", QJsonObject{{"left", 0.1}, {"top", 0.2}, {"width", 0.3}, {"height", 0.3}}}};
    };
    addCamera("alice", "cam-a");
    manager->onRecvSyncData("alice", add("alice_cam-a", "alice", "cam-a"));
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 0);
    EXPECT_FALSE(registry()->getByDeviceId("alice", "cam-a")->m_bInLayer);
    manager->onRecvSyncData("host", add("alice_cam-a", "alice", "cam-a"));
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 1);
    EXPECT_TRUE(registry()->getByDeviceId("alice", "cam-a")->m_bInLayer);
    for (int i = 0; i < 8; ++i) manager->onRecvSyncData("host", add(QString("u%1_0").arg(i), QString("u%1").arg(i), "0"));
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 6);
    // Removals too are the host's.
    manager->onRecvSyncData("alice", QJsonObject{{"type", "remove"}, {"component", "camera"}, {"id", "alice_cam-a"}});
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 6);
    manager->onRecvSyncData("host", QJsonObject{{"type", "remove"}, {"component", "camera"}, {"id", "alice_cam-a"}});
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 5);
    EXPECT_FALSE(registry()->getByDeviceId("alice", "cam-a")->m_bInLayer);
}

TEST_F(VideoManagerTest, FloatLayoutOpensTheFloatWindowWithTheGallery)
{
    manager->onMeetingStarted();
    EXPECT_EQ(manager->activeView()->userId(), "me");
    manager->onVideoLayoutChanged(VideoLayoutFloating);
    FloatModeView* view = manager->floatView();
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->inFloatMode());
    EXPECT_TRUE(view->isAncestorOf(d.m_pVideoDockArea));
    manager->onVideoLayoutChanged(VideoLayoutGrid);
    EXPECT_FALSE(view->inFloatMode());
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(d.m_pVideoDockArea->parentWidget(), area);
    EXPECT_EQ(d.m_pVideoDockArea->geometry(), QRect(0, 0, 1280, 720));
    // Grid without another's share empties the active view.
    EXPECT_TRUE(manager->activeView()->userId().isEmpty());
}

TEST_F(VideoManagerTest, TheFloatWindowPagesItsThumbnailsUpAndDown)
{
    d.m_pVideoDockArea->setVideoLayoutMode(VideoLayoutGrid);
    ASSERT_FALSE(d.m_pVideoDockArea->isVerticalMode());
    manager->setFloatVideoMode(true);
    EXPECT_TRUE(d.m_pVideoDockArea->isVerticalMode());
    manager->setFloatVideoMode(false);
}

}  // namespace

namespace {

QJsonObject cameraAdd(const QString& uid, const QString& did)
{
    return QJsonObject{{"type", "add"},
                       {"component", "camera"},
                       {"id", uid + "_" + did},
                       {"data", QJsonObject{{"uid", uid}, {"did", did}}},
                       {"layout", QJsonObject{{"left", 0.5}, {"top", 0.5}, {"width", 0.2}, {"height", 0.2}}}};
}

}  // namespace

TEST(LayerGridTest, CellsByCount)
{
    const struct {
        int k, n;
        float left, top, width, height;
    } cases[] = {
        {0, 1, 0, 0, 1, 1},
        {1, 2, 0.5f, 0, 0.5f, 1},
        {2, 3, 2 / 3.0f, 0, 1 / 3.0f, 1},
        {3, 4, 0, 0.5f, 1 / 3.0f, 0.5f},
        {6, 7, 0, 2 / 3.0f, 1 / 3.0f, 1 / 3.0f},
    };
    for (const auto& c : cases) {
        const LayerLayout l = layerGridCell(c.k, c.n);
        EXPECT_FLOAT_EQ(l.left, c.left) << c.k << "/" << c.n;
        EXPECT_FLOAT_EQ(l.top, c.top) << c.k << "/" << c.n;
        EXPECT_FLOAT_EQ(l.width, c.width) << c.k << "/" << c.n;
        EXPECT_FLOAT_EQ(l.height, c.height) << c.k << "/" << c.n;
    }
}

TEST_F(VideoManagerTest, TheGridPutsTheNewestWindowFirst)
{
    for (const char* uid : {"u1", "u2", "u3", "u4"}) manager->onRecvSyncData("host", cameraAdd(uid, "0"));
    manager->updateToolWidgetsLayout();
    const QList<LayerView>& items = manager->layerList().items();
    ASSERT_EQ(items.size(), 4);
    // u4 is the newest: top left; u1 the oldest: second row.
    EXPECT_FLOAT_EQ(items[3].layout.left, 0);
    EXPECT_FLOAT_EQ(items[3].layout.top, 0);
    EXPECT_FLOAT_EQ(items[2].layout.left, 1 / 3.0f);
    EXPECT_FLOAT_EQ(items[0].layout.left, 0);
    EXPECT_FLOAT_EQ(items[0].layout.top, 0.5f);
    for (const LayerView& v : items) EXPECT_FALSE(v.layout.scalable);
}

TEST_F(VideoManagerTest, ReconnectionEmptiesTheLayer)
{
    addCamera("alice", "cam-a");
    manager->onRecvSyncData("host", cameraAdd("alice", "cam-a"));
    manager->onMeetingReconnected();
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 0);
    EXPECT_FALSE(registry()->getByDeviceId("alice", "cam-a")->m_bInLayer);
}

TEST_F(VideoManagerTest, TheHostIsOfferedToHideTheCameraAreaOnAShareInClass)
{
    const struct {
        int mode;
        bool host, offered;
    } cases[] = {{2, true, true}, {2, false, false}, {1, true, false}};
    for (const auto& c : cases) {
        meeting.roomMode = c.mode;
        meeting.host = c.host;
        d.m_pVideoDockArea->show();
        manager->onShareStatusChanged(4, "SCREEN_CAST_alice");
        EXPECT_EQ(GetMessageBoxPtr("TavoraHideDockHint") != nullptr, c.offered) << c.mode << c.host;
        manager->onShareStatusChanged(5, "SCREEN_CAST_alice");
        // The close is posted, the deletion follows it.
        EXPECT_TRUE(QTest::qWaitFor([] { return !GetMessageBoxPtr("TavoraHideDockHint"); }, 30000));
    }
    // "Hide now" hides the camera area for the class.
    meeting.roomMode = 2;
    meeting.host = true;
    QSignalSpy gallery(&hub, &QUIService::showGalleryBtnClicked);
    manager->onShareStatusChanged(4, "SCREEN_CAST_alice");
    manager->onShareStatusChanged(4, "SCREEN_CAST_alice");  // one hint at a time
    QWidget* hint = GetMessageBoxPtr("TavoraHideDockHint");
    ASSERT_TRUE(hint);
    QMetaObject::invokeMethod(hint, "on_btnConfirm_clicked");
    EXPECT_TRUE(d.m_pVideoDockArea->isHidden());
    EXPECT_EQ(sync->videoArea, QList<bool>{false});
    ASSERT_EQ(gallery.size(), 1);
    EXPECT_TRUE(gallery[0][0].toBool());
}

// A meeting's end or a rejoin need not bring the share's stop: the hint goes with the meeting.
TEST_F(VideoManagerTest, TheCameraAreaHintClosesWithTheMeeting)
{
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"meeting end", [this] { manager->onMeetingEnded(); }},
        {"rejoin", [this] { manager->reInit(); }},
    };
    meeting.roomMode = 2;
    meeting.host = true;
    for (const auto& [name, end] : cases) {
        SCOPED_TRACE(name);
        // A hint closed before (here or by an earlier case) is deleted later; until then no new one opens.
        ASSERT_TRUE(QTest::qWaitFor([] { return !GetMessageBoxPtr("TavoraHideDockHint"); }, 30000));
        d.m_pVideoDockArea->show();
        manager->onShareStatusChanged(4, "SCREEN_CAST_alice");
        QPointer<QWidget> hint = GetMessageBoxPtr("TavoraHideDockHint");
        ASSERT_TRUE(hint);
        ASSERT_FALSE(hint->isHidden());
        end();
        ASSERT_TRUE(!hint || hint->isHidden());
        EXPECT_TRUE(QTest::qWaitFor([] { return !GetMessageBoxPtr("TavoraHideDockHint"); }, 30000));
    }
}

TEST_F(VideoManagerTest, OnlyTheHostShowsOrHidesTheClassVideoArea)
{
    meeting.roomMode = 2;
    d.m_pVideoDockArea->show();
    auto change = [](bool enabled) {
        return QJsonObject{{"type", "change"},
                           {"id", "layer_video_list_id"},
                           {"component", "layer_video_list"},
                           {"data", QJsonObject{{"videoAreaEnabled", enabled}}}};
    };
    manager->onRecvSyncData("alice", change(false));
    EXPECT_TRUE(d.m_pVideoDockArea->isVisible());
    manager->onRecvSyncData("host", change(false));
    EXPECT_TRUE(d.m_pVideoDockArea->isHidden());
    EXPECT_TRUE(manager->showGalleryButton()->isChecked());
    manager->onRecvSyncData("host", change(true));
    EXPECT_TRUE(d.m_pVideoDockArea->isVisible());
    EXPECT_FALSE(manager->showGalleryButton()->isChecked());
}

TEST_F(VideoManagerTest, ANewGridPageSizePagesTheGalleryAgain)
{
    for (const char* uid : {"u1", "u2", "u3", "u4", "u5"}) {
        videoBackend->participants[uid] = ParticipantFacts{};
        addCamera(uid, "0");
    }
    manager->onReLayoutUserVideo();
    EXPECT_EQ(manager->getTotalPages(), 1);
    emit hub.SgnMaxMemberPerPageChanged(4);
    EXPECT_TRUE(manager->isReLayoutPending());
    manager->onReLayoutUserVideo();
    EXPECT_EQ(manager->getTotalPages(), 2);
}

// A meeting allowing fewer than nine a page pages by its limit, but the stored choice (nine, or a
// maximum above it) is the one the next meeting starts from.
TEST_F(VideoManagerTest, AMeetingsSmallLimitLeavesTheStoredPageSize)
{
    int stored = 9;
    int limit = 4;  // the meeting's most tiles per page
    VideoManagerRoad road = meeting.road();
    road.gridPerPage = [&] { return stored; };
    road.setGridPerPage = [&](int n) { stored = n; };
    road.meetingPerPage = [&] { return limit; };
    LeftPanelViewPrivate own;
    own.m_pSyncData = sync;
    own.m_rect = QRect(0, 0, 1280, 720);
    own.m_bVisible = true;
    QWidget other;
    other.resize(1280, 720);
    MeetingVideoManagerEx limited(road);
    limited.init(&other, &own);
    for (const char* uid : {"u1", "u2", "u3", "u4", "u5"}) {
        videoBackend->participants[uid] = ParticipantFacts{};
        addCamera(uid, "0");
    }
    emit hub.SgnMaxMemberPerPageChanged(4);
    limited.onReLayoutUserVideo();
    EXPECT_EQ(limited.getTotalPages(), 2);
    EXPECT_EQ(stored, 9);
    // The start of a meeting that allows nine lowers a stored maximum to nine, for that meeting
    // only; where the settings offer a choice (a meeting allowing more), it is stored.
    const struct {
        int before, limit, sent, after;
    } sizes[] = {{16, 9, 9, 16}, {9, 25, 25, 25}, {25, 16, 16, 16}};
    for (const auto& c : sizes) {
        stored = c.before;
        limit = c.limit;
        emit hub.SgnMaxMemberPerPageChanged(c.sent);
        EXPECT_EQ(stored, c.after) << c.before << " stored, " << c.sent << " sent in a meeting allowing " << c.limit;
    }
    limited.unInit();
    delete own.m_pFloatVideoView.data();
}

TEST_F(VideoManagerTest, TheSecondScreenTakesTheGalleryAndGivesItBack)
{
    ZUVMainWidget second;
    second.contentLayout = new QVBoxLayout(&second);  // as the second screen's window has
    meeting.main = area;
    meeting.second = &second;
    addCamera("alice", "cam-a");
    meeting.speaker = "alice";
    manager->onVideoLayoutChanged(VideoLayoutListTop);
    Singleton<AppData>::instance()->videoAreaEnabled = false;  // a class had hidden the gallery
    manager->onDualMonitorEnabled(true);
    EXPECT_TRUE(meeting.dual);
    EXPECT_TRUE(Singleton<AppData>::instance()->videoAreaEnabled) << "the gallery is shown on the second screen";
    EXPECT_TRUE(second.isVisible());
    EXPECT_TRUE(second.isAncestorOf(d.m_pVideoDockArea));
    EXPECT_EQ(Singleton<AppData>::instance()->currentVideoLayout, int(VideoLayoutGrid));
    // The active view fills the meeting window's panel.
    EXPECT_EQ(manager->activeView()->geometry(), d.m_rect);
    EXPECT_TRUE(manager->activeView()->isVisible());

    manager->onDualMonitorEnabled(false);
    EXPECT_FALSE(meeting.dual);
    EXPECT_TRUE(second.isHidden());
    EXPECT_EQ(d.m_pVideoDockArea->parentWidget(), area);
    EXPECT_EQ(Singleton<AppData>::instance()->currentVideoLayout, Singleton<AppData>::instance()->preferredVideoLayout);
}

TEST_F(VideoManagerTest, TheActiveViewFollowsTheCameraItShows)
{
    addCamera("alice", "cam-a");
    registry()->onUserVideoStatusChanged("alice", "cam-a", true);
    manager->spotlightVideo(false, "alice", "cam-a", false);
    ShareContainer* active = manager->activeView();
    EXPECT_TRUE(active->showsAvatar());
    manager->onUserVideoStatusChange("alice", "cam-b", false);
    EXPECT_TRUE(active->showsAvatar());
    manager->onUserVideoStatusChange("alice", "cam-a", false);
    EXPECT_FALSE(active->showsAvatar());
    manager->onUserVideoStatusChange("alice", "cam-a", true);
    EXPECT_TRUE(active->showsAvatar());
}

// The active view starts with what the stream's record says of its camera, whatever the stream
// it showed before.
TEST_F(VideoManagerTest, TheActiveViewShowsASpotlightedCameraAsItsRecordSays)
{
    addCamera("alice", "cam-a");
    addCamera("bob", "cam-b");
    shareFacts.add("bob", "Bob");
    shareFacts.add("carol", "Carol");
    registry()->onUserVideoStatusChanged("bob", "cam-b", true);
    ShareContainer* active = manager->activeView();
    manager->spotlightVideo(false, "alice", "cam-a", false);
    EXPECT_FALSE(active->showsAvatar()) << "camera on";
    manager->spotlightVideo(false, "bob", "cam-b", false);
    EXPECT_TRUE(active->showsAvatar()) << "camera off";
    manager->spotlightVideo(false, "alice", "cam-a", false);
    EXPECT_FALSE(active->showsAvatar()) << "camera on after one that was off";
    manager->spotlightVideo(false, "carol", "cam-c", false);
    EXPECT_TRUE(active->showsAvatar()) << "no record";
    // A camera that stops and starts again comes back into the view that showed it.
    manager->spotlightVideo(false, "alice", "cam-a", false);
    manager->onUserVideoRemoved("alice", "cam-a", 0);
    EXPECT_TRUE(active->showsAvatar());
    manager->onUserVideoAdded("alice", "cam-a2");
    EXPECT_EQ(active->deviceId(), "cam-a2");
    EXPECT_FALSE(active->showsAvatar()) << "camera started again";
}

// The active view shows a user without a camera by the placeholder stream "0" (the own preview,
// a click on a tile without a camera) or by no stream once the camera went. The camera that comes
// for that user, which the registry gives the placeholder's record, takes the view; and the view
// lets go of that record when it moves on.
TEST_F(VideoManagerTest, ACameraThatComesForTheUserInTheActiveViewShowsThere)
{
    struct Case {
        const char* how;
        std::function<void(MeetingVideoManagerEx&)> showWithoutCamera;
        QString uid, did;  // the camera as it comes
    };
    const Case cases[] = {
        {"own preview", [](MeetingVideoManagerEx& m) { m.startPreviewVideo(); }, "me", "cam-m"},
        {"clicked tile", [](MeetingVideoManagerEx& m) { m.onTileClicked("bob", "0", false); }, "bob", "cam-b"},
        {"clicked tile, ids in another case",
         [](MeetingVideoManagerEx& m) { m.onTileClicked("bob", "0", false); }, "BOB", "cam-b"},
    };
    shareFacts.add("me", "Me");
    shareFacts.add("bob", "Bob");
    Singleton<AppData>::instance()->currentVideoLayout = VideoLayoutListTop;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        registry()->uninit();
        manager->reInit();
        for (const char* uid : {"me", "alice", "bob"}) registry()->onUserJoined(uid, {});
        addCamera("alice", "cam-a");
        c.showWithoutCamera(*manager);
        ShareContainer* active = manager->activeView();
        ASSERT_TRUE(sameId(active->userId(), c.uid));
        ASSERT_TRUE(isNoCameraId(active->deviceId())) << active->deviceId().toStdString();
        EXPECT_TRUE(active->showsAvatar());
        UserVideoPtr shown = registry()->getByUserId(c.uid.toLower());
        ASSERT_TRUE(shown);

        manager->onUserVideoAdded(c.uid, c.did);
        EXPECT_EQ(active->userId(), shown->m_uid);
        EXPECT_EQ(active->deviceId(), c.did);
        EXPECT_FALSE(active->showsAvatar()) << "the camera is on";
        EXPECT_TRUE(shown->m_views.contains(activeViewId()));
        manager->spotlightVideo(false, "alice", "cam-a", true);
        EXPECT_FALSE(shown->m_views.contains(activeViewId())) << "the left record stays subscribed";
    }
    // The camera in the view went: the view shows its user by no stream, and still lets go of the
    // record, now the placeholder again, when it moves on.
    addCamera("bob", "cam-b");
    manager->spotlightVideo(false, "bob", "cam-b", true);
    manager->onUserVideoRemoved("bob", "cam-b", 0);
    ASSERT_TRUE(manager->activeView()->deviceId().isEmpty());
    UserVideoPtr bob = registry()->getByUserId("bob");
    ASSERT_TRUE(bob->m_views.contains(activeViewId()));
    manager->spotlightVideo(false, "alice", "cam-a", true);
    EXPECT_FALSE(bob->m_views.contains(activeViewId()));
}

// The own camera runs on stream "0": the view showing it keeps it when a second camera comes,
// while a view on the placeholder "0" still takes that camera.
TEST_F(VideoManagerTest, ASecondCameraLeavesTheViewOnTheFirstCameraZero)
{
    shareFacts.add("me", "Me");
    manager->startPreviewVideo();
    manager->onUserVideoAdded("me", "0");
    ShareContainer* active = manager->activeView();
    ASSERT_EQ(active->deviceId(), "0");
    ASSERT_TRUE(registry()->getByDeviceId("me", "0")->m_bHasVideo);
    manager->onUserVideoAdded("me", "cam-2");
    EXPECT_EQ(active->deviceId(), "0") << "the view left the first camera";
    EXPECT_TRUE(registry()->getByDeviceId("me", "0")->m_views.contains(activeViewId()));
}

// The meeting's events may name a user or a stream in another letter case than the records the
// views show: they still reach the active view and the tile that show them.
TEST_F(VideoManagerTest, EventsInAnotherLetterCaseReachTheViewsThatShowTheirStream)
{
    addCamera("alice", "cam-a");
    addCamera("bob", "cam-b");
    shareFacts.add("bob", "Bob");
    manager->spotlightVideo(false, "alice", "cam-a", false);
    ShareContainer* active = manager->activeView();
    ASSERT_FALSE(active->showsAvatar());
    manager->onUserVideoStatusChange("ALICE", "CAM-A", true);
    EXPECT_TRUE(active->showsAvatar()) << "camera off";
    manager->onUserVideoRemoved("Alice", "Cam-A", 0);
    EXPECT_TRUE(active->deviceId().isEmpty()) << "camera gone";
    manager->onUserOffline("ALICE");
    EXPECT_EQ(active->userId(), "bob") << "user gone";
}

// The same for the gallery's tiles: a camera's removal and a shown user's departure reach the
// tiles whatever letter case the event uses.
TEST_F(VideoManagerTest, EventsInAnotherLetterCaseReachTheGalleryTiles)
{
    for (const char* uid : {"u1", "u2", "u3", "u4", "u5"}) {
        videoBackend->participants[uid] = ParticipantFacts{};
        registry()->onUserJoined(uid, {});
    }
    emit hub.SgnMaxMemberPerPageChanged(2);
    manager->onReLayoutUserVideo();
    ASSERT_EQ(manager->videoContainers().size(), 2);
    const QString shown = manager->videoContainers().value(0)->userId();
    manager->onUserVideoAdded(shown, "cam-2");
    manager->onReLayoutUserVideo();
    VideoContainer* tile = nullptr;
    for (VideoContainer* t : manager->videoContainers())
        if (t->deviceId() == "cam-2") tile = t;
    ASSERT_TRUE(tile);
    manager->onUserVideoRemoved(shown.toUpper(), "CAM-2", 0);
    EXPECT_TRUE(tile->userId().isEmpty()) << "the tile let go of the camera that went";
    manager->onReLayoutUserVideo();
    ASSERT_FALSE(manager->isReLayoutPending());
    manager->onUserOffline(manager->videoContainers().value(0)->userId().toUpper());
    EXPECT_TRUE(manager->isReLayoutPending()) << "a shown user left";
}

TEST_F(VideoManagerTest, TheShowGalleryButtonHidesTheStripOrTheClassArea)
{
    QSignalSpy gallery(&hub, &QUIService::showGalleryBtnClicked);
    // Meeting mode, strip on top: the strip goes, the active view takes the panel.
    manager->onVideoLayoutChanged(VideoLayoutListTop);
    manager->showGalleryButton()->click();
    EXPECT_FALSE(manager->isGalleryViewShown());
    EXPECT_FALSE(Singleton<AppData>::instance()->videoAreaEnabled) << "a class started now opens without it";
    EXPECT_TRUE(d.m_pVideoDockArea->isHidden());
    // In class it is the camera area of everybody.
    meeting.roomMode = 2;
    meeting.host = true;
    d.m_pVideoDockArea->show();
    manager->showGalleryButton()->setChecked(false);
    manager->showGalleryButton()->click();
    EXPECT_TRUE(d.m_pVideoDockArea->isHidden());
    EXPECT_EQ(sync->videoArea, QList<bool>{false});
    ASSERT_EQ(gallery.size(), 2);
    EXPECT_TRUE(gallery[1][0].toBool());
}

TEST_F(VideoManagerTest, ResettingAllFreeLayoutVideosEmptiesTheLayer)
{
    meeting.roomMode = 2;
    addCamera("alice", "cam-a");
    manager->onRecvSyncData("host", cameraAdd("alice", "cam-a"));
    manager->onResetAllFreeLayoutVideos();
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 0);
    EXPECT_FALSE(registry()->getByDeviceId("alice", "cam-a")->m_bInLayer);
    EXPECT_EQ(sync->layerTypes, QStringList{"custom"});
    // In a meeting the layer type is not sent.
    meeting.roomMode = 1;
    manager->onResetAllFreeLayoutVideos();
    EXPECT_EQ(sync->layerTypes.size(), 1);
}

// The right to draw shows in class on its participant's tile; never in a meeting, never on a host's.
TEST_F(VideoManagerTest, TheRightToDrawShowsOnTheParticipantsTiles)
{
    const TileFacts saved = TileFacts::current();
    int mode = 2;
    QStringList hosts;
    TileFacts::current().roomMode = [&mode] { return mode; };
    TileFacts::current().isUserHost = [&hosts](const QString& uid) { return hosts.contains(uid); };
    for (const char* uid : {"alice", "bob"}) videoBackend->participants[uid] = ParticipantFacts{};
    addCamera("alice", "cam-a");
    addCamera("bob", "cam-b");
    manager->onReLayoutUserVideo();
    ASSERT_EQ(d.m_pVideoDockArea->shownTiles().size(), 2);
    const struct {
        const char* name;
        int mode;
        QStringList hosts;
        QString marked;
    } cases[] = {
        {"class", 2, {}, "alice"},
        {"meeting", 1, {}, ""},
        {"alice hosts the class", 2, {"alice"}, ""},
    };
    for (const auto& c : cases) {
        mode = c.mode;
        hosts = c.hosts;
        for (VideoContainer* tile : d.m_pVideoDockArea->shownTiles()) tile->updateToolsVisible();
        manager->onUserAuthorizedChanged("alice", true);
        for (VideoContainer* tile : d.m_pVideoDockArea->shownTiles())
            EXPECT_EQ(tile->rewards()->isVisible(), tile->userId() == c.marked)
                << c.name << ": " << tile->userId().toStdString();
        manager->onUserAuthorizedChanged("alice", false);
        for (VideoContainer* tile : d.m_pVideoDockArea->shownTiles())
            EXPECT_FALSE(tile->rewards()->isVisible()) << c.name;
    }
    TileFacts::current() = saved;
}

// Hands, levels, speakers, phone calls and network bars reach only the tiles of their user.
TEST_F(VideoManagerTest, ParticipantMarksReachOnlyTheirUsersTiles)
{
    addCamera("alice", "cam-a");
    addCamera("bob", "cam-b");
    manager->onReLayoutUserVideo();
    ASSERT_EQ(d.m_pVideoDockArea->shownTiles().size(), 2);
    manager->onLowOrRaiseHandStatusChanged("alice", false, false);
    manager->onAudioVolumeIndication("alice", 7, 255);
    manager->onUserActiveAudioChange({"alice"});
    manager->onUserPhoneCallChanged("alice", true);
    manager->onUserNetworkQualityChanged("alice", 4);
    for (VideoContainer* tile : d.m_pVideoDockArea->shownTiles()) {
        const bool a = tile->userId() == "alice";
        auto* el = dynamic_cast<FakeElement*>(tile->element());
        ASSERT_NE(el, nullptr);
        EXPECT_EQ(el->hand, a);
        EXPECT_EQ(el->volume, a ? 7 : -1);
        EXPECT_EQ(tile->speakingMark(), a ? "1" : "0") << tile->userId().toStdString();
        EXPECT_EQ(tile->shareStatusLabel()->isVisibleTo(tile), a);
        EXPECT_EQ(tile->shareStatusLabel()->text(), a ? tile->tr("using phone call") : QString());
        EXPECT_EQ(tile->label()->findChild<QWidget*>("iconNetwork")->isVisibleTo(tile->label()), a);
    }
    manager->onUserPhoneCallChanged("alice", false);
    manager->onUserNetworkQualityChanged("alice", 1);
    for (VideoContainer* tile : d.m_pVideoDockArea->shownTiles()) {
        EXPECT_FALSE(tile->shareStatusLabel()->isVisibleTo(tile));
        EXPECT_TRUE(tile->shareStatusLabel()->text().isEmpty());
        EXPECT_FALSE(tile->label()->findChild<QWidget*>("iconNetwork")->isVisibleTo(tile->label()));
    }
}

// Our own bad network asks once whether to turn the camera off; a good one closes the question;
// "Ignore" or a camera already off ask nothing; somebody else's network asks nothing.
TEST_F(VideoManagerTest, OwnBadNetworkAsksOnceToTurnTheCameraOff)
{
    QWidget window;
    meeting.main = &window;
    int mutes = 0;
    VideoManagerRoad road = meeting.road();
    road.isMySelf = [](const QString& uid) { return uid == "me"; };
    road.muteLocalVideo = [&mutes](bool mute) { mutes += mute ? 1 : 0; };
    manager.reset();
    manager = std::make_unique<MeetingVideoManagerEx>(road);
    manager->init(area, &d);
    AppData* app = Singleton<AppData>::instance();
    app->networkHintDismissed = false;
    app->selfVideoMuted = false;
    auto box = [] { return qobject_cast<CustomMessageDialog*>(GetMessageBoxPtr("MyNetworkBad")); };

    manager->onUserNetworkQualityChanged("alice", 5);
    EXPECT_EQ(box(), nullptr);
    manager->onUserNetworkQualityChanged("me", 3);
    CustomMessageDialog* first = box();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), &window);
    EXPECT_EQ(first->size(), QSize(450, 240));
    manager->onUserNetworkQualityChanged("me", 4);
    EXPECT_EQ(box(), first);
    QMetaObject::invokeMethod(first, "on_btnConfirm_clicked");
    EXPECT_EQ(mutes, 1);
    manager->onUserNetworkQualityChanged("me", 2);
    EXPECT_EQ(box(), nullptr);

    app->selfVideoMuted = true;
    manager->onUserNetworkQualityChanged("me", 5);
    EXPECT_EQ(box(), nullptr);
    app->selfVideoMuted = false;
    manager->onUserNetworkQualityChanged("me", 5);
    ASSERT_NE(box(), nullptr);
    QMetaObject::invokeMethod(box(), "on_btnCancel_clicked");
    EXPECT_TRUE(app->networkHintDismissed);
    manager->onUserNetworkQualityChanged("me", 1);
    manager->onUserNetworkQualityChanged("me", 5);
    EXPECT_EQ(box(), nullptr);
    app->networkHintDismissed = false;
    app->selfVideoMuted = true;
    manager.reset();
    meeting.main = nullptr;
}

namespace {

QStringList shownIds(VideoDockArea* dock)
{
    QStringList out;
    for (VideoContainer* t : dock->shownTiles()) out << t->userId();
    out.sort();
    return out;
}

}  // namespace

// The panel of 1280 x 720 in each layout: where the dock and the active view go, and how many
// pages the gallery has for its page size, the share taking a tile or not.
TEST_F(VideoManagerTest, TheVideoAreaPlacesAndPagesByLayout)
{
    struct Case {
        int layout, perPage, entries;
        bool share;
        QRect dock, active;
        int pages;
    };
    const QRect none;
    const Case cases[] = {
        {VideoLayoutListRight, 9, 3, false, QRect(1122, 0, 158, 720), QRect(0, 0, 1122, 664), 1},
        {VideoLayoutListTop, 9, 3, false, QRect(0, 0, 1280, 98), QRect(0, 98, 1280, 566), 1},
        {VideoLayoutGrid, 9, 20, false, QRect(0, 0, 1280, 720), none, 3},
        {VideoLayoutGrid, 9, 18, false, QRect(0, 0, 1280, 720), none, 2},
        {VideoLayoutGrid, 9, 18, true, QRect(0, 0, 1280, 720), none, 3},
        // One tile a page, and the share takes it: still a page per participant.
        {VideoLayoutGrid, 1, 3, true, QRect(0, 0, 1280, 720), none, 3},
    };
    for (const Case& c : cases) {
        registry()->uninit();
        meeting.sharer.clear();
        for (int k = 0; k < c.entries; ++k) {
            const QString uid = QString("p%1").arg(k);
            videoBackend->participants[uid] = ParticipantFacts{};
            addCamera(uid, "0");
        }
        if (c.share) {
            meeting.sharer = "SCREEN_CAST_alice";
            registry()->onShareStatusChanged(4, "SCREEN_CAST_alice", "screen-1");
            registry()->showShareVideoInGallery(true);
        }
        emit hub.SgnMaxMemberPerPageChanged(c.perPage);
        manager->onVideoLayoutChanged(c.layout);
        manager->onReLayoutUserVideo();
        const std::string row = std::to_string(c.layout) + "/" + std::to_string(c.perPage) + "/" +
                                std::to_string(c.entries) + (c.share ? " share" : "");
        EXPECT_EQ(d.m_pVideoDockArea->geometry(), c.dock) << row;
        if (c.active.isNull())
            EXPECT_TRUE(manager->activeRect().isEmpty()) << row;
        else
            EXPECT_EQ(manager->activeView()->geometry(), c.active) << row;
        EXPECT_EQ(manager->getTotalPages(), c.pages) << row;
        EXPECT_EQ(manager->getCurrPage(), 1) << row;
    }
    // The operate area under the strip, clear of the bar and the right edge.
    manager->onVideoLayoutChanged(VideoLayoutListTop);
    EXPECT_EQ(manager->operateArea(), QRect(0, 98, 1280 - Singleton<AppData>::instance()->Scale(50), 566));
}

// Teaching mode with the stage: pages hold those on stage, the buttons follow the registry, and a
// page that empties gives way to the one before.
TEST_F(VideoManagerTest, TheGalleryPagesThroughTheStage)
{
    meeting.roomMode = 2;
    meeting.stage = true;
    for (int i = 0; i < 6; ++i) {
        const QString id = QString("u%1").arg(i);
        videoBackend->participants[id] = ParticipantFacts{false, false, true, 100 + i, {}};
        registry()->onUserJoined(id, {});
    }
    registry()->onUserStageStatusChanged("u2", false);
    emit hub.SgnMaxMemberPerPageChanged(4);
    manager->onReLayoutUserVideo();
    VideoDockArea* dock = d.m_pVideoDockArea;
    EXPECT_EQ(manager->getTotalPages(), 2);
    EXPECT_EQ(shownIds(dock), (QStringList{"u0", "u1", "u3", "u4"}));
    EXPECT_FALSE(dock->previousPageButton()->isEnabled());
    EXPECT_TRUE(dock->nextPageButton()->isEnabled());

    dock->nextPageButton()->click();
    EXPECT_TRUE(manager->isReLayoutPending());
    manager->onReLayoutUserVideo();
    EXPECT_EQ(manager->getCurrPage(), 2);
    EXPECT_EQ(shownIds(dock), (QStringList{"u5"}));
    EXPECT_TRUE(dock->previousPageButton()->isEnabled());
    EXPECT_FALSE(dock->nextPageButton()->isEnabled());

    registry()->onUserOffline("u5");
    manager->onReLayoutUserVideo();
    EXPECT_EQ(manager->getCurrPage(), 1);
    EXPECT_EQ(manager->beginPos(), 0);
    EXPECT_EQ(shownIds(dock).size(), 4);
}

// A meeting shows every participant, on stage or not; the class only those on stage.
TEST_F(VideoManagerTest, AMeetingShowsEveryoneAndAClassOnlyTheStage)
{
    videoBackend->participants["host"] = ParticipantFacts{true, false, true, 100, {}};
    videoBackend->participants["guest"] = ParticipantFacts{false, false, false, 101, {}};
    registry()->onUserJoined("host", {});
    registry()->onUserJoined("guest", {});
    emit hub.SgnMaxMemberPerPageChanged(1);
    manager->onReLayoutUserVideo();
    QStringList seen = shownIds(d.m_pVideoDockArea);
    EXPECT_EQ(manager->getTotalPages(), 2);
    d.m_pVideoDockArea->nextPageButton()->click();
    manager->onReLayoutUserVideo();
    seen << shownIds(d.m_pVideoDockArea);
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"guest", "host"}));
    EXPECT_FALSE(d.m_pVideoDockArea->nextPageButton()->isEnabled());

    meeting.roomMode = 2;
    meeting.stage = true;
    manager->onVideoLayoutChanged(VideoLayoutGrid);
    manager->showGalleryViewVideo(GALLERY_PREV_PAGE);
    manager->onReLayoutUserVideo();
    EXPECT_EQ(manager->getTotalPages(), 1);
    EXPECT_EQ(shownIds(d.m_pVideoDockArea), (QStringList{"host"}));
}

// The gallery's order, read across the grid: the viewed share first, then the host, the local user
// and the others by their sort keys (someone who joined before the local user's key goes ahead of
// The bottom bar lies over the dock's lower edge: the grid's tiles, and the names at their feet,
// end above it, at any size of the window.
TEST_F(VideoManagerTest, GridTilesEndAboveTheBottomBar)
{
    auto* bar = new QWidget(area);
    d.m_pBottomBar = bar;
    for (const char* uid : {"alice", "bob"}) addCamera(uid, "0");
    manager->onMeetingStarted();
    manager->onVideoLayoutChanged(VideoLayoutGrid);
    for (const QSize size : {QSize(1280, 720), QSize(800, 500)}) {
        d.m_pVideoDockArea->resize(size);
        manager->onVideoDockAreaResized(QRect(QPoint(0, 0), size));
        manager->onReLayoutUserVideo();
        const QList<VideoContainer*> tiles = d.m_pVideoDockArea->shownTiles();
        ASSERT_FALSE(tiles.isEmpty());
        for (VideoContainer* tile : tiles)
            EXPECT_LE(tile->geometry().bottom(), size.height() - 1 - 56) << tile->userId().toStdString();
    }
    d.m_pBottomBar = nullptr;
    delete bar;
}

// it), invited users last; a new host moves to the front. The tiles' own keys rise along the page.
TEST_F(VideoManagerTest, TheGalleryIsOrderedByTheSortKeys)
{
    TileFacts savedFacts = TileFacts::current();
    QStringList hosts;
    TileFacts::current().isUserHost = [&hosts](const QString& uid) { return hosts.contains(uid); };
    const std::pair<const char*, qint64> joins[] = {{"alice", 3000}, {"bob", 2000}, {"carol", 1200}, {"dave", 900}};
    videoBackend->participants["me"].joinTime = 5000;  // the local user's key is the meeting's less 15
    for (const auto& [uid, at] : joins) {
        videoBackend->participants[uid] = ParticipantFacts{};
        videoBackend->participants[uid].joinTime = at;
    }
    for (const char* uid : {"alice", "me", "bob", "carol", "dave"}) addCamera(uid, "0");
    manager->onUserInvited("4711", "Guest", "");
    meeting.sharer = "SCREEN_CAST_alice";
    registry()->onShareStatusChanged(4, "SCREEN_CAST_alice", "screen-1");
    registry()->showShareVideoInGallery(true);
    emit hub.SgnMaxMemberPerPageChanged(9);

    const struct {
        const char* step;
        std::function<void()> act;
        QStringList order;
    } rows[] = {
        {"joined", [] {}, {"SCREEN_CAST_alice", "dave", "me", "carol", "bob", "alice", "4711"}},
        {"bob hosts",
         [&] {
             videoBackend->participants["bob"].host = true;
             hosts = QStringList{"bob"};
             manager->onUserRoleChanged("bob");
         },
         {"SCREEN_CAST_alice", "bob", "dave", "me", "carol", "alice", "4711"}},
        {"share ends",
         [&] {
             meeting.sharer.clear();
             registry()->onShareStatusChanged(5, "SCREEN_CAST_alice", "screen-1");
         },
         {"bob", "dave", "me", "carol", "alice", "4711"}},
    };
    for (const auto& row : rows) {
        row.act();
        manager->onReLayoutUserVideo();
        QList<VideoContainer*> tiles = d.m_pVideoDockArea->shownTiles();
        std::sort(tiles.begin(), tiles.end(), [](VideoContainer* a, VideoContainer* b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        QStringList order;
        QList<qint64> keys;
        for (VideoContainer* tile : tiles) {
            order << tile->userId();
            keys << tile->joinTime();
        }
        EXPECT_EQ(order, row.order) << row.step;
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << row.step;
        EXPECT_EQ(keys.value(0) == 0, order.value(0).startsWith("SCREEN_CAST_")) << row.step;
    }
    TileFacts::current() = savedFacts;
}

// A re-layout keeps the tiles that still show their video, gives back what the page no longer
// needs, drops tiles destroyed elsewhere, and a begin position past the end moves to the last page.
TEST_F(VideoManagerTest, TheReLayoutReusesTilesAndFollowsTheRegistry)
{
    for (const char* uid : {"u1", "u2", "u3", "u4", "u5"}) {
        videoBackend->participants[uid] = ParticipantFacts{};
        addCamera(uid, "0");
    }
    emit hub.SgnMaxMemberPerPageChanged(2);
    manager->onReLayoutUserVideo();
    const QList<VideoContainer*> first = manager->videoContainers();
    ASSERT_EQ(first.size(), 2);
    manager->onReLayoutUserVideo();
    EXPECT_EQ(manager->videoContainers(), first);
    EXPECT_EQ(manager->getViewsInPage(), 2);

    // To the last page (one tile), then two leave: the begin position is past the end.
    manager->showGalleryViewVideo(GALLERY_NEXT_PAGE);
    manager->onReLayoutUserVideo();
    manager->showGalleryViewVideo(GALLERY_NEXT_PAGE);
    manager->onReLayoutUserVideo();
    EXPECT_EQ(manager->getCurrPage(), 3);
    EXPECT_EQ(manager->videoContainers().size(), 1);
    EXPECT_EQ(manager->videoContainerManager().freeCount(), 1);
    registry()->onUserOffline("u4");
    registry()->onUserOffline("u5");
    manager->onReLayoutUserVideo();
    EXPECT_EQ(manager->getCurrPage(), 2);
    EXPECT_EQ(manager->beginPos(), 2);
    EXPECT_EQ(shownIds(d.m_pVideoDockArea), (QStringList{"u3"}));

    delete manager->videoContainers().value(0);
    registry()->uninit();
    manager->onReLayoutUserVideo();
    EXPECT_TRUE(manager->videoContainers().isEmpty());
    EXPECT_EQ(manager->getViewsInPage(), 0);
    EXPECT_FALSE(d.m_pVideoDockArea->previousPageButton()->isEnabled());
}

// A tile whose stream went shows nobody: the next page takes it before a tile that still shows a
// video off the page, and that one goes back to the pool.
TEST_F(VideoManagerTest, TheReLayoutTakesAFreeTileFirst)
{
    for (const char* uid : {"u1", "u2", "u3"}) videoBackend->participants[uid] = ParticipantFacts{};
    addCamera("u1", "0");
    addCamera("u2", "cam-2");
    addCamera("u3", "0");
    emit hub.SgnMaxMemberPerPageChanged(2);
    manager->onReLayoutUserVideo();
    const QList<VideoContainer*> first = manager->videoContainers();
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(first[1]->deviceId(), "cam-2");
    manager->onUserVideoRemoved("u2", "cam-2", 0);
    ASSERT_TRUE(first[1]->userId().isEmpty());
    manager->showGalleryViewVideo(GALLERY_NEXT_PAGE);
    manager->onReLayoutUserVideo();
    EXPECT_EQ(manager->videoContainers(), QList<VideoContainer*>{first[1]});
    EXPECT_EQ(first[1]->userId(), "u3");
    EXPECT_TRUE(first[0]->userId().isEmpty()) << "the tile off the page let go of its video";
}

// Requests within the coalescing window give one re-layout; ending the meeting cancels it.
TEST_F(VideoManagerTest, ReLayoutRequestsCoalesceAndStopWithTheMeeting)
{
    addCamera("alice", "cam-a");
    QSignalSpy pages(manager.get(), &MeetingVideoManagerEx::sgnPageBtnStatus);
    for (int i = 0; i < 3; ++i) manager->resetGalleryVideoLayout();
    EXPECT_TRUE(manager->isReLayoutPending());
    EXPECT_TRUE(pages.wait(30000));
    EXPECT_EQ(pages.size(), 1);
    manager->resetGalleryVideoLayout();
    manager->onMeetingEnded();
    EXPECT_FALSE(manager->isReLayoutPending());
}

// The window's own synchronised-data manager, made by the video manager, carries the host's camera
// windows and class video area into it; anybody else's change nothing.
TEST_F(VideoManagerTest, TheSyncManagerOfTheWindowBringsTheHostsLayers)
{
    LeftPanelViewPrivate own;
    own.m_pVideoDockArea = new VideoDockArea(area);
    own.m_rect = d.m_rect;
    own.m_bVisible = true;
    VideoManagerRoad road = meeting.road();
    road.makeSyncData = [this] {
        SyncDataRoad r;
        r.isUserHost = [this](const QString& uid) { return meeting.hosts.contains(uid); };
        r.selfUserId = [] { return QStringLiteral("me"); };
        return std::make_shared<SyncDataMgr>(nullptr, r);
    };
    MeetingVideoManagerEx second(road);
    second.init(area, &own);
    ASSERT_TRUE(dynamic_cast<SyncDataMgr*>(own.m_pSyncData.get()));
    addCamera("alice", "cam-a");
    const QJsonObject add{{"type", "add"},
                          {"component", "camera"},
                          {"id", "alice_cam-a"},
                          {"data", QJsonObject{{"uid", "alice"}, {"did", "cam-a"}}},
                          {"layout", QJsonObject{{"left", 0.1}, {"width", 0.3}}}};
    own.m_pSyncData->recvData("alice", add);
    EXPECT_EQ(second.layerList().getLayerItemCount(), 0);
    own.m_pSyncData->recvData("host", add);
    ASSERT_EQ(second.layerList().getLayerItemCount(), 1);
    EXPECT_FLOAT_EQ(second.layerList().items()[0].layout.left, 0.1f);
    EXPECT_TRUE(registry()->getByDeviceId("alice", "cam-a")->m_bInLayer);
    own.m_pSyncData->recvData("host", QJsonObject{{"type", "remove"}, {"component", "camera"}, {"id", "alice_cam-a"}});
    EXPECT_EQ(second.layerList().getLayerItemCount(), 0);

    meeting.roomMode = 2;
    own.m_pSyncData->recvData("host", QJsonObject{{"type", "change"},
                                                   {"id", "layer_video_list_id"},
                                                   {"data", QJsonObject{{"videoAreaEnabled", false}}}});
    EXPECT_FALSE(second.isGalleryViewShown());
    delete own.m_pFloatVideoView.data();
}

// The window's rejoin keeps what its board drew during the drop for the rejoined meeting: sent
// when the reconnection ended, it went into the left meeting's gone link.
TEST_F(VideoManagerTest, ARejoinKeepsTheBoardsDrawingForTheRejoinedMeeting)
{
    LeftPanelViewPrivate own;
    own.m_pVideoDockArea = new VideoDockArea(area);
    own.m_rect = d.m_rect;
    own.m_bVisible = true;
    bool reconnecting = false;
    QStringList sent;
    VideoManagerRoad road = meeting.road();
    road.makeSyncData = [&] {
        SyncDataRoad r;
        r.selfUserId = [] { return QStringLiteral("me"); };
        r.reconnecting = [&] { return reconnecting; };
        r.sendFreeLayout = [&](const QString& json) {
            const QJsonObject m = QJsonDocument::fromJson(json.toUtf8()).object();
            for (const QJsonValue& v : m.value("data").toObject().value("items").toArray())
                sent << QString::fromLatin1(QByteArray::fromBase64(v.toObject().value("data").toString().toLatin1()));
        };
        r.getFreeLayouts = [&] { sent << QStringLiteral("list"); };
        return std::make_shared<SyncDataMgr>(nullptr, r);
    };
    MeetingVideoManagerEx second(road);
    second.init(area, &own);
    auto* sync = dynamic_cast<SyncDataMgr*>(own.m_pSyncData.get());
    ASSERT_TRUE(sync);
    reconnecting = true;
    sync->onBrushDataSended("c", "drawn during the drop", 0);
    reconnecting = false;  // the window ends the reconnection, then rejoins
    second.reInit();
    sync->flushBoardData();
    EXPECT_TRUE(sent.isEmpty()) << sent.join(", ").toStdString();
    sync->syncFreeLayouts();
    EXPECT_EQ(sent, (QStringList{"drawn during the drop", "list"}));
    delete own.m_pFloatVideoView.data();
}

// Arrivals, departures and new cameras lay the gallery out again only where the page shown
// changes; elsewhere the page count follows.
TEST_F(VideoManagerTest, ParticipantsChangeThePageOnlyWhereItIsShown)
{
    for (const char* uid : {"u1", "u2", "u3", "u4", "u5", "u6", "host"}) videoBackend->participants[uid] = ParticipantFacts{};
    for (const char* uid : {"u1", "u2", "u3", "u4", "u5"}) registry()->onUserJoined(uid, {});
    emit hub.SgnMaxMemberPerPageChanged(2);
    manager->onReLayoutUserVideo();
    ASSERT_EQ(manager->getTotalPages(), 3);
    ASSERT_EQ(manager->getCurrPage(), 1);

    manager->onUserOnline("u6", {});
    EXPECT_FALSE(manager->isReLayoutPending());
    manager->onUserOnline("host", {});
    EXPECT_TRUE(manager->isReLayoutPending());
    manager->onReLayoutUserVideo();
    const int pages = manager->getTotalPages();

    // Not on the page shown: only the page count changes.
    manager->onUserOffline("u6");
    EXPECT_FALSE(manager->isReLayoutPending());
    EXPECT_LE(manager->getTotalPages(), pages);
    const QString shown = manager->videoContainers().value(0)->userId();
    manager->onUserOffline(shown);
    EXPECT_TRUE(manager->isReLayoutPending());
    manager->onReLayoutUserVideo();

    // The first camera of a user on the page: the page shows it after a re-layout.
    const QString other = manager->videoContainers().value(0)->userId();
    manager->onUserVideoAdded(other, "cam-2");
    EXPECT_TRUE(manager->isReLayoutPending());
    manager->onReLayoutUserVideo();
    bool seen = false;
    for (VideoContainer* t : manager->videoContainers()) seen |= t->userId() == other && t->deviceId() == "cam-2";
    EXPECT_TRUE(seen);
}

// A camera told before its user's arrival makes the user's record: it is placed as that arrival
// would be, also when the meeting's first layout has run already.
TEST_F(VideoManagerTest, ACameraBeforeItsUsersArrivalIsPlacedAsTheArrival)
{
    manager->onReLayoutUserVideo();
    ASSERT_TRUE(manager->videoContainers().isEmpty());
    manager->onUserVideoAdded("me", "cam-0");
    EXPECT_TRUE(manager->isReLayoutPending());
    manager->onReLayoutUserVideo();
    ASSERT_EQ(manager->videoContainers().size(), 1);
    EXPECT_EQ(manager->videoContainers()[0]->deviceId(), "cam-0");

    // On a page the user does not look at it changes nothing there.
    for (const char* uid : {"u1", "u2", "u3", "u4", "u6"}) videoBackend->participants[uid] = ParticipantFacts{};
    for (const char* uid : {"u1", "u2", "u3", "u4"}) registry()->onUserJoined(uid, {});
    emit hub.SgnMaxMemberPerPageChanged(2);
    manager->onReLayoutUserVideo();
    ASSERT_GE(manager->getTotalPages(), 2);
    ASSERT_EQ(manager->getCurrPage(), 1);
    manager->onUserVideoAdded("u6", "cam-6");
    EXPECT_FALSE(manager->isReLayoutPending());
}

// A stage change takes the user's videos out of the layer; in a meeting nothing else follows.
TEST_F(VideoManagerTest, AStageChangeInAMeetingLeavesTheGalleryAlone)
{
    addCamera("alice", "cam-a");
    manager->onReLayoutUserVideo();
    ASSERT_EQ(manager->videoContainers().size(), 1);
    VideoContainer* tile = manager->videoContainers().front();
    sync->layerTypes.clear();
    manager->onRecvSyncData("host", QJsonObject{{"type", "add"},
                                                {"component", "camera"},
                                                {"id", "alice_cam-a"},
                                                {"data", QJsonObject{{"uid", "alice"}, {"did", "cam-a"}}}});
    ASSERT_EQ(manager->layerList().getLayerItemCount(), 1);
    manager->onUserStageStatusChanged("alice", false);
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 0);
    EXPECT_FALSE(manager->isReLayoutPending());
    EXPECT_TRUE(tile->viewVisible()) << "the gallery tile stays shown";
    meeting.roomMode = 2;
    meeting.host = true;
    manager->onUserStageStatusChanged("alice", true);
    EXPECT_TRUE(manager->isReLayoutPending());
}

namespace {

// The tool host's panel as the layering sees it: windows made around the tiles, closed by id.
struct FakeWindow : ToolWidget {
    QString id;
    QWidget* content = nullptr;
    QJsonObject lay{{"left", 0.25}, {"top", 0.5}, {"width", 0.25}, {"height", 0.25}};
    bool movable = false, minimised = false;
    int raised = 0;
    QJsonObject shown;
    void raise() override { ++raised; }
    void setWindowData(const QJsonObject& data) override { shown = data; }
    QJsonObject windowData() const override { return shown; }
    bool isMinimized() const override { return minimised; }
    void activate() override { minimised = false; }
    QWidget* centerWidget() const override { return content; }
    IToolPlugin* toolPlugin() const override { return nullptr; }
    QString widgetId() const override { return id; }
    QString pluginId() const override { return QStringLiteral("camera"); }
    QJsonObject layout() const override { return lay; }
    void setLayoutEx(const QJsonObject& l) override { lay = l; }
    void setMovable(bool m) override { movable = m; }
};

struct FakeToolPanel : ToolPanelHub {
    std::map<QString, std::unique_ptr<FakeWindow>> windows;
    QStringList created, removed;
    ToolWidget* find(const QString& widgetId, const QString&) const override
    {
        auto it = windows.find(widgetId);
        return it == windows.end() ? nullptr : it->second.get();
    }
    QWidget* getCloudDiskWidget() override { return nullptr; }
    ToolWidget* create(const QString& widgetId, const QString&, QWidget* content, const QPoint*,
                       const QJsonObject&) override
    {
        auto w = std::make_unique<FakeWindow>();
        w->id = widgetId;
        w->content = content;
        return (windows[widgetId] = std::move(w)).get();
    }
    void removeToolWidget(const QString& widgetId, bool, bool, const QString&) override
    {
        if (windows.erase(widgetId)) removed << widgetId;
    }
    void notifyCreated(ToolWidget* window) override { created << window->widgetId(); }
    void onShareToolWidgetMinimized() override { calls << "minimise"; }
    void restoreToolWidgets(int) override { calls << "restore"; }
    void updateTaskBarStatus() override { calls << "taskbar"; }
    void onRecvToolLayoutChanged(ToolWidget* window, const QJsonObject& message, const QJsonObject&) override
    {
        calls << "layout " + (window ? window->widgetId() : "held " + message.value("id").toString());
    }
    ToolPanelEvents* events() override { return &announcements; }
    void resizeToolWidgets() override { calls << "resize"; }
    void setToolWidgetsVisible(bool visible) override { calls << QString("visible %1").arg(int(visible)); }
    void onMeetingStarted() override { calls << "started"; }
    QStringList calls;
    ToolPanelEvents announcements;
};

struct FakeToasts : ToastManager {
    QStringList texts;
    void showToast(int, const QString& text, QPoint, int) override { texts << text; }
};

}  // namespace

// The class host puts tiles into camera windows: six at most with one notice a second, the first
// window sets the grid, a free drag is refused while the windows stand in the grid, and taking a
// video out closes its window.
TEST_F(VideoManagerTest, TheHostLayersTilesIntoCameraWindowsSixAtMost)
{
    FakeToolPanel panel;
    FakeToasts toasts;
    ToolPanelHub::setInstance(&panel);
    ToastManager::setInstance(&toasts);
    qint64 now = 10'000;
    VideoManagerRoad road = meeting.road();
    road.now = [&now] { return now; };
    road.cursorInContent = [] { return QPoint(); };
    manager.reset();
    manager = std::make_unique<MeetingVideoManagerEx>(road);
    manager->init(area, &d);
    meeting.roomMode = 2;
    meeting.host = true;
    for (int i = 0; i < 8; ++i) {
        const QString uid = QString("s%1").arg(i);
        videoBackend->participants[uid] = ParticipantFacts{};
        addCamera(uid, "0");
    }
    manager->onReLayoutUserVideo();
    sync->layerTypes.clear();
    manager->setVideoVidewLayer(true, "s0", "0", "grid", QPoint());
    EXPECT_EQ(sync->layerTypes, QStringList{"grid"});
    EXPECT_EQ(panel.created, QStringList{"s0_0"});
    // Without its plug-in the window carries what the others look the video up by.
    EXPECT_EQ(panel.windows["s0_0"]->shown, (QJsonObject{{"no", 0}, {"uid", "s0"}, {"did", "0"}}));
    EXPECT_TRUE(registry()->getByDeviceId("s0", "0")->m_bInLayer);
    ASSERT_EQ(manager->layerList().getLayerItemCount(), 1);
    // One window fills the operate area.
    EXPECT_FLOAT_EQ(manager->layerList().items()[0].layout.width, 1.0f);
    Singleton<AppData>::instance()->setVideoLayerType("grid");
    manager->setVideoVidewLayer(true, "s1", "0", "custom", QPoint(4, 4));
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 1);
    for (int i = 1; i < 6; ++i) manager->setVideoVidewLayer(true, QString("s%1").arg(i), "0", "grid", QPoint());
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 6);
    EXPECT_TRUE(toasts.texts.isEmpty());

    manager->setVideoVidewLayer(true, "s6", "0", "grid", QPoint());
    now += 500;
    manager->setVideoVidewLayer(true, "s7", "0", "grid", QPoint());
    now += 600;
    manager->setVideoVidewLayer(true, "s7", "0", "grid", QPoint());
    EXPECT_EQ(toasts.texts.size(), 2);
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 6);
    EXPECT_FALSE(registry()->getByDeviceId("s6", "0")->m_bInLayer);

    manager->setVideoVidewLayer(false, "s2", "0", "grid", QPoint());
    EXPECT_EQ(panel.removed, QStringList{"s2_0"});
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 5);
    EXPECT_FALSE(registry()->getByDeviceId("s2", "0")->m_bInLayer);
    EXPECT_TRUE(manager->isReLayoutPending());
    ToolPanelHub::setInstance(nullptr);
    ToastManager::setInstance(nullptr);
}

// Every client keeps the entry of a participant who leaves, the host's too: his window closes and
// comes back with his return, and the layer type stays as it was.
TEST_F(VideoManagerTest, TheLayerFollowsParticipantsWhoLeaveAndComeBack)
{
    FakeToolPanel panel;
    ToolPanelHub::setInstance(&panel);
    meeting.roomMode = 2;
    addCamera("alice", "cam-a");
    manager->onRecvSyncData("host", cameraAdd("alice", "cam-a"));
    for (const bool host : {false, true}) {
        SCOPED_TRACE(host ? "host" : "student");
        meeting.host = host;
        sync->layerTypes.clear();
        ASSERT_EQ(panel.windows.count("alice_cam-a"), 1u);
        manager->removeLayerItemByUid("alice");
        EXPECT_EQ(panel.windows.count("alice_cam-a"), 0u);
        EXPECT_EQ(manager->layerList().getLayerItemCount(), 1);
        registry()->getByDeviceId("alice", "cam-a")->m_bInLayer = false;
        manager->checkUserInLayer("alice");
        EXPECT_TRUE(registry()->getByDeviceId("alice", "cam-a")->m_bInLayer);
        ASSERT_EQ(panel.windows.count("alice_cam-a"), 1u);
        auto* tile = qobject_cast<VideoContainer*>(panel.windows["alice_cam-a"]->content);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->userId(), "alice");
        EXPECT_TRUE(sync->layerTypes.isEmpty());
    }
    ToolPanelHub::setInstance(nullptr);
}

// A participant's camera window that the host made resizable, with a bar-less frame on the video
// layer, comes back so when its owner returns.
TEST_F(VideoManagerTest, AReturningParticipantsCameraWindowKeepsItsLayout)
{
    FakeToolPanel panel;
    ToolPanelHub::setInstance(&panel);
    meeting.roomMode = 2;
    addCamera("alice", "cam-a");
    QJsonObject message = cameraAddMessage("alice", "cam-a");
    message.insert("layout", QJsonObject{{"left", 0.1},
                                         {"top", 0.2},
                                         {"width", 0.3},
                                         {"height", 0.3},
                                         {"z", 5},
                                         {"scalable", true},
                                         {"actionBarVisible", false},
                                         {"layer", "layer_video_id"}});
    manager->onRecvSyncData("host", message);
    ASSERT_EQ(manager->layerList().getLayerItemCount(), 1);
    manager->removeLayerItemByUid("alice");
    ASSERT_TRUE(panel.windows.empty());
    registry()->getByDeviceId("alice", "cam-a")->m_bInLayer = false;
    manager->checkUserInLayer("alice");
    ASSERT_EQ(panel.windows.count("alice_cam-a"), 1u);
    const QJsonObject back = panel.windows["alice_cam-a"]->lay;
    EXPECT_TRUE(back.value("scalable").toBool());
    EXPECT_FALSE(back.value("actionBarVisible").toBool(true));
    EXPECT_EQ(back.value("layer").toString(), "layer_video_id");
    EXPECT_EQ(back.value("z").toInt(), 5);
    ToolPanelHub::setInstance(nullptr);
}

// A camera window that takes mouse presses, as the tool host's frames do.
struct PressedFrame : QWidget, FakeWindow {
    QList<QPoint> presses;
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) presses << e->position().toPoint();
    }
};
struct FramePanel : FakeToolPanel {
    ToolWidget* create(const QString& widgetId, const QString&, QWidget* content, const QPoint*,
                       const QJsonObject&) override
    {
        auto w = std::make_unique<PressedFrame>();
        w->id = widgetId;
        w->content = content;
        return (windows[widgetId] = std::move(w)).get();
    }
};

TEST_F(VideoManagerTest, ATileDraggedOutOfTheStripGoesOnBeingDraggedAsItsWindow)
{
    FramePanel panel;
    ToolPanelHub::setInstance(&panel);
    manager.reset();
    manager = std::make_unique<MeetingVideoManagerEx>(meeting.road());
    manager->init(area, &d);
    meeting.roomMode = 2;
    meeting.host = true;
    videoBackend->participants["s0"] = ParticipantFacts{};
    addCamera("s0", "0");
    manager->onReLayoutUserVideo();
    Singleton<AppData>::instance()->setVideoLayerType("custom");
    manager->setVideoVidewLayer(true, "s0", "0", "custom", QPoint(12, 7));
    auto* frame = dynamic_cast<PressedFrame*>(panel.windows["s0_0"].get());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->presses, QList<QPoint>{QPoint(12, 7)}) << "the frame's drag starts where the tile was held";
    ToolPanelHub::setInstance(nullptr);
}

TEST_F(VideoManagerTest, LeavingTakesOurOwnCameraWindowOffTheBoard)
{
    FakeToolPanel panel;
    ToolPanelHub::setInstance(&panel);
    manager.reset();
    manager = std::make_unique<MeetingVideoManagerEx>(meeting.road());
    manager->init(area, &d);
    meeting.roomMode = 2;
    meeting.host = true;
    ParticipantFacts me;
    me.host = me.self = true;
    videoBackend->participants["me"] = me;
    addCamera("me", "0");
    manager->onReLayoutUserVideo();
    Singleton<AppData>::instance()->setVideoLayerType("custom");
    manager->setVideoVidewLayer(true, "me", "0", "custom", QPoint());
    ASSERT_EQ(panel.created, QStringList{"me_0"});
    manager->onMeetingEnded();
    EXPECT_EQ(panel.removed, QStringList{"me_0"});
    ToolPanelHub::setInstance(nullptr);
}

// After a reconnection or a rejoin nobody's camera windows are left: ours close without telling
// the others (they lost theirs too) and their videos are back in the strip. The panel's clearing
// keeps camera windows, so a rejoin that left them found the old window for its new tile.
TEST_F(VideoManagerTest, AReconnectionOrRejoinClosesTheCameraWindowsAndPutsTheirVideosBackInTheStrip)
{
    const struct {
        const char* name;
        std::function<void(MeetingVideoManagerEx&)> step;
    } cases[] = {
        {"reconnected", [](MeetingVideoManagerEx& m) { m.onMeetingReconnected(); }},
        {"rejoined", [](MeetingVideoManagerEx& m) { m.reInit(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeToolPanel panel;
        ToolPanelHub::setInstance(&panel);
        manager.reset();
        manager = std::make_unique<MeetingVideoManagerEx>(meeting.road());
        manager->init(area, &d);
        meeting.roomMode = 2;
        meeting.host = true;
        addCamera("alice", "0");
        manager->onReLayoutUserVideo();
        Singleton<AppData>::instance()->setVideoLayerType("custom");
        manager->setVideoVidewLayer(true, "alice", "0", "custom", QPoint());
        ASSERT_EQ(panel.created, QStringList{"alice_0"});
        QPointer<QWidget> tile = panel.windows["alice_0"]->content;
        ASSERT_NE(tile, nullptr);
        c.step(*manager);
        EXPECT_EQ(panel.removed, QStringList{"alice_0"});
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->parentWidget(), d.m_pVideoDockArea.data());
        EXPECT_EQ(manager->layerList().getLayerItemCount(), 0);
        ToolPanelHub::setInstance(nullptr);
    }
}

// A video the host layers while no window can take it (no tool panel, or the panel makes none)
// stays in the gallery: out of the gallery it would be seen nowhere.
TEST_F(VideoManagerTest, AVideoLayeredWithoutAToolWindowStaysInTheGallery)
{
    struct RefusingPanel : FakeToolPanel {
        ToolWidget* create(const QString&, const QString&, QWidget*, const QPoint*, const QJsonObject&) override
        {
            return nullptr;
        }
    };
    VideoManagerRoad road = meeting.road();
    road.cursorInContent = [] { return QPoint(); };
    manager.reset();
    manager = std::make_unique<MeetingVideoManagerEx>(road);
    manager->init(area, &d);
    meeting.roomMode = 2;
    meeting.host = true;
    videoBackend->participants["s0"] = ParticipantFacts{};
    addCamera("s0", "0");
    manager->onReLayoutUserVideo();
    RefusingPanel refusing;
    for (ToolPanelHub* panel : {static_cast<ToolPanelHub*>(nullptr), static_cast<ToolPanelHub*>(&refusing)}) {
        ToolPanelHub::setInstance(panel);
        ASSERT_EQ(manager->videoContainers().size(), 1);
        VideoContainer* tile = manager->videoContainers().front();
        manager->setVideoVidewLayer(true, "s0", "0", "grid", QPoint());
        EXPECT_EQ(manager->layerList().getLayerItemCount(), 0) << panel;
        EXPECT_FALSE(registry()->getByDeviceId("s0", "0")->m_bInLayer) << panel;
        EXPECT_FALSE(tile->m_bLayered) << panel;
        EXPECT_EQ(tile->parentWidget(), d.m_pVideoDockArea.data()) << panel;
        EXPECT_TRUE(manager->isReLayoutPending()) << panel;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !manager->isReLayoutPending(); }, 30000));
        EXPECT_EQ(manager->videoContainers().size(), 1) << "the gallery shows it again";
    }
    ToolPanelHub::setInstance(nullptr);
}

// On a student's client the class's camera windows come from the host; one whose owner leaves
// closes, and returns with its layout when the owner comes back.
TEST_F(VideoManagerTest, AStudentsCameraWindowReturnsWithItsOwner)
{
    FakeToolPanel panel;
    ToolPanelHub::setInstance(&panel);
    meeting.roomMode = 2;
    addCamera("alice", "cam-a");
    manager->onRecvSyncData("host", QJsonObject{{"type", "add"},
                                                {"component", "camera"},
                                                {"id", "alice_cam-a"},
                                                {"data", QJsonObject{{"uid", "alice"}, {"did", "cam-a"}}},
                                                {"layout", QJsonObject{{"left", 0.5}, {"width", 0.5}, {"height", 0.5}}}});
    ASSERT_TRUE(panel.find("alice_cam-a", "camera"));
    EXPECT_DOUBLE_EQ(panel.windows["alice_cam-a"]->lay.value("left").toDouble(), 0.5);
    auto* tile = qobject_cast<VideoContainer*>(panel.find("alice_cam-a", "camera")->centerWidget());
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->m_bLayered);
    EXPECT_EQ(tile->parentWidget(), area);

    manager->onUserOffline("alice");
    EXPECT_FALSE(panel.find("alice_cam-a", "camera"));
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 1);
    EXPECT_FALSE(tile->m_bLayered);
    addCamera("alice", "cam-a");
    manager->onUserOnline("alice", {});
    ASSERT_TRUE(panel.find("alice_cam-a", "camera"));
    EXPECT_DOUBLE_EQ(panel.windows["alice_cam-a"]->lay.value("left").toDouble(), 0.5);

    manager->onRecvLayerRemoved("alice_cam-a");
    EXPECT_FALSE(panel.find("alice_cam-a", "camera"));
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 0);
    ToolPanelHub::setInstance(nullptr);
}

// In class another participant's share shows in a share window of the meeting area, which closes
// when the share ends.
TEST_F(VideoManagerTest, AShareInClassOpensTheShareWindow)
{
    FakeToolPanel panel;
    ToolPanelHub::setInstance(&panel);
    meeting.roomMode = 2;
    addCamera("alice", "cam-a");
    meeting.sharer = "SCREEN_CAST_alice";
    manager->onShareStatusChanged(4, "SCREEN_CAST_alice");
    ToolWidget* window = panel.find("sharevideo", "share");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->centerWidget(), manager->activeView());
    EXPECT_TRUE(manager->activeView()->isVisible());
    meeting.sharer.clear();
    manager->onShareStatusChanged(5, "SCREEN_CAST_alice");
    EXPECT_FALSE(panel.find("sharevideo", "share"));
    EXPECT_TRUE(manager->activeView()->isHidden());
    ToolPanelHub::setInstance(nullptr);
}

// The host's whiteboard in front minimises the share window, the shared screen in front restores it;
// a share window already in that state is left alone, a missing one still gets the notice.
TEST_F(VideoManagerTest, TheHostsScreenCastLayerMinimisesOrRestoresTheShareWindow)
{
    FakeToolPanel panel;
    FakeToasts toasts;
    ToolPanelHub::setInstance(&panel);
    ToastManager::setInstance(&toasts);
    auto front = [&](bool visible) {
        manager->onRecvLayoutChanged(QJsonObject{{"type", "layoutChange"},
                                                 {"component", "layer_screen_cast"},
                                                 {"id", "layer_screen_cast_id"},
                                                 {"data", QJsonObject{{"type", "custom"}}}},
                                     QJsonObject{{"z", 300500}, {"visible", visible}});
    };
    front(false);
    EXPECT_EQ(panel.calls, (QStringList{"minimise", "taskbar"}));
    EXPECT_EQ(toasts.texts, QStringList{"whiteboard displaying"});

    panel.create("sharevideo", "share", nullptr, nullptr, {});
    panel.windows["sharevideo"]->minimised = true;
    panel.calls.clear();
    toasts.texts.clear();
    front(false);
    EXPECT_TRUE(panel.calls.isEmpty());
    EXPECT_TRUE(toasts.texts.isEmpty());
    front(true);
    EXPECT_EQ(panel.calls, (QStringList{"restore", "taskbar"}));
    EXPECT_EQ(toasts.texts, QStringList{"screen cast displaying"});
    // Back for a class's student too, whose panel restores only the windows he may open himself.
    EXPECT_FALSE(panel.windows["sharevideo"]->minimised);

    // Another tool's window is laid out by the tool panel.
    panel.create("clock_1", "clock", nullptr, nullptr, {});
    panel.calls.clear();
    manager->onRecvLayoutChanged(QJsonObject{{"type", "layoutChange"}, {"component", "clock"}, {"id", "clock_1"}}, {});
    EXPECT_EQ(panel.calls, QStringList{"layout clock_1"});
    // One with no window goes to the panel all the same: a tool held back at the limit keeps the move.
    panel.calls.clear();
    manager->onRecvLayoutChanged(QJsonObject{{"type", "layoutChange"}, {"component", "browser"}, {"id", "quiz_1"}}, {});
    EXPECT_EQ(panel.calls, QStringList{"layout held quiz_1"});
    ToolPanelHub::setInstance(nullptr);
    ToastManager::setInstance(nullptr);
}

// What the host put in front reaches a share window made after it: a joiner's stored choice waits
// silently for the window, a live one has told already; the window opens minimised once, not again
// at each re-layout, and a shared screen in front opens it as it is.
TEST_F(VideoManagerTest, AShareWindowMadeLaterOpensBehindTheHostsWhiteboard)
{
    FakeToolPanel panel;
    FakeToasts toasts;
    ToolPanelHub::setInstance(&panel);
    ToastManager::setInstance(&toasts);
    meeting.roomMode = 2;
    addCamera("alice", "cam-a");
    const struct {
        bool fromList, visible;
        QStringList before, opened;
    } rows[] = {
        {true, false, {}, {"minimise"}},
        {false, false, {"minimise", "taskbar"}, {"minimise"}},
        {true, true, {}, {}},
    };
    for (const auto& row : rows) {
        const QString name = QString("list %1, visible %2").arg(row.fromList).arg(row.visible);
        panel.calls.clear();
        toasts.texts.clear();
        manager->onRecvLayoutChanged(QJsonObject{{"type", row.fromList ? "add" : "layoutChange"},
                                                 {"component", "layer_screen_cast"},
                                                 {"id", "layer_screen_cast_id"},
                                                 {"fromSnap", row.fromList}},
                                     QJsonObject{{"z", 300500}, {"visible", row.visible}});
        EXPECT_EQ(panel.calls, row.before) << name.toStdString();
        EXPECT_EQ(toasts.texts.isEmpty(), row.fromList) << name.toStdString();
        panel.calls.clear();
        meeting.sharer = "SCREEN_CAST_alice";
        manager->onShareStatusChanged(4, "SCREEN_CAST_alice");
        ASSERT_TRUE(panel.find("sharevideo", "share")) << name.toStdString();
        manager->resetShareViewLayout(true);
        panel.calls.removeAll("resize");
        EXPECT_EQ(panel.calls, row.opened) << name.toStdString();
        meeting.sharer.clear();
        manager->onShareStatusChanged(5, "SCREEN_CAST_alice");
        ASSERT_FALSE(panel.find("sharevideo", "share"));
    }
    // The choice goes with its share and its meeting: the next share, or the first after a rejoin
    // or a new meeting, opens in front until the host chooses again.
    const struct {
        const char* between;
        std::function<void()> step;
    } ends[] = {
        {"the share ended", [&] {
             meeting.sharer = "SCREEN_CAST_alice";
             manager->onShareStatusChanged(4, "SCREEN_CAST_alice");
             meeting.sharer.clear();
             manager->onShareStatusChanged(5, "SCREEN_CAST_alice");
         }},
        {"a rejoin", [&] { manager->reInit(); addCamera("alice", "cam-a"); }},
        {"the meeting ended", [&] { manager->onMeetingEnded(); }},
    };
    for (const auto& end : ends) {
        manager->onRecvLayoutChanged(QJsonObject{{"type", "add"},
                                                 {"component", "layer_screen_cast"},
                                                 {"id", "layer_screen_cast_id"},
                                                 {"fromSnap", true}},
                                     QJsonObject{{"z", 300500}, {"visible", false}});
        end.step();
        panel.calls.clear();
        meeting.sharer = "SCREEN_CAST_alice";
        manager->onShareStatusChanged(4, "SCREEN_CAST_alice");
        ASSERT_TRUE(panel.find("sharevideo", "share")) << end.between;
        EXPECT_FALSE(panel.calls.contains("minimise")) << "after " << end.between;
        meeting.sharer.clear();
        manager->onShareStatusChanged(5, "SCREEN_CAST_alice");
    }
    ToolPanelHub::setInstance(nullptr);
    ToastManager::setInstance(nullptr);
}

// A moved camera window gives its layer entry the new layout, whatever the case of its id; other
// tool windows change no entry.
TEST_F(VideoManagerTest, MovedCameraWindowsKeepTheirLayoutInTheLayer)
{
    addCamera("alice", "cam-a");
    manager->onRecvSyncData("host", QJsonObject{{"type", "add"},
                                                {"component", "camera"},
                                                {"id", "alice_cam-a"},
                                                {"data", QJsonObject{{"uid", "alice"}, {"did", "cam-a"}}}});
    FakeWindow camera;
    camera.id = "alice_cam-a";
    struct Other : FakeWindow {
        QString pluginId() const override { return QStringLiteral("clock"); }
    } other;
    other.id = "alice_cam-a";
    other.lay = QJsonObject{{"left", 0.9}};
    manager->onToolWidgetLayoutChanged(&other);
    EXPECT_FLOAT_EQ(manager->layerList().items()[0].layout.left, 0.0f);
    camera.id = "ALICE_CAM-A";
    manager->onToolWidgetLayoutChanged(&camera);
    EXPECT_FLOAT_EQ(manager->layerList().items()[0].layout.left, 0.25f);
}

// Every layout of the meeting window hands the operate area to the tool windows, which follow it
// when the window, the bar or the class's video area changes; in class the tool windows hear when
// the area is shown or hidden.
TEST_F(VideoManagerTest, TheToolWindowsFollowTheOperateArea)
{
    FakeToolPanel panel;
    ToolPanelHub::setInstance(&panel);
    ToolWidget::updateOperateArea(0, 0, 0, 0);
    manager->calculateViewsRect();
    EXPECT_EQ(ToolWidget::operateArea(), QRect(0, 98, 1230, 566));
    EXPECT_EQ(ToolWidget::operateArea(), manager->operateArea());

    manager->onUpdateGeometry();
    EXPECT_EQ(panel.calls, QStringList{"resize"});
    panel.calls.clear();
    emit hub.SgnBottomBarVisible(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.calls, QStringList{"resize"});

    // A meeting has no operate area to show.
    panel.calls.clear();
    manager->onUpdateVisible(true);
    EXPECT_TRUE(panel.calls.isEmpty());
    meeting.roomMode = 2;
    manager->onUpdateVisible(false);
    EXPECT_EQ(panel.calls, QStringList{"visible 0"});

    // The class's video area closed: the area grows by the strip and the windows follow.
    panel.calls.clear();
    manager->onRecvVideoAreaEnabled(false, true, true);
    EXPECT_EQ(panel.calls, QStringList{"resize"});
    EXPECT_LT(ToolWidget::operateArea().top(), 98);
    EXPECT_EQ(ToolWidget::operateArea(), manager->operateArea());

    // Back in a meeting with the strip shown again: a re-layout takes the area below the strip.
    meeting.roomMode = 1;
    manager->setGalleryViewStatus(true);
    EXPECT_TRUE(Singleton<AppData>::instance()->videoAreaEnabled);
    manager->onResizeEvent(QRect());
    EXPECT_EQ(ToolWidget::operateArea().top(), 98);

    panel.calls.clear();
    manager->onMeetingStarted();
    EXPECT_TRUE(panel.calls.contains("started"));
    ToolPanelHub::setInstance(nullptr);
}

// The share window goes on top in class only; a camera window the panel reports as moved keeps
// its layout in the layer list.
TEST_F(VideoManagerTest, TheShareWindowIsRaisedInClassAndMovedCameraWindowsAreHeard)
{
    FakeToolPanel panel;
    ToolPanelHub::setInstance(&panel);
    manager.reset();
    manager = std::make_unique<MeetingVideoManagerEx>(meeting.road());
    manager->init(area, &d);
    manager->raiseShareToolWidget();
    panel.create("sharevideo", "share", nullptr, nullptr, {});
    manager->raiseShareToolWidget();
    EXPECT_EQ(panel.windows["sharevideo"]->raised, 0);
    meeting.roomMode = 2;
    manager->raiseShareToolWidget();
    EXPECT_EQ(panel.windows["sharevideo"]->raised, 1);

    addCamera("alice", "cam-a");
    manager->onRecvSyncData("host", QJsonObject{{"type", "add"},
                                                {"component", "camera"},
                                                {"id", "alice_cam-a"},
                                                {"data", QJsonObject{{"uid", "alice"}, {"did", "cam-a"}}}});
    ASSERT_EQ(manager->layerList().getLayerItemCount(), 1);
    FakeWindow* camera = panel.windows["alice_cam-a"].get();
    ASSERT_TRUE(camera);
    camera->lay = QJsonObject{{"left", 0.75}, {"width", 0.25}, {"height", 0.25}};
    emit panel.announcements.layoutChanged(camera);
    EXPECT_FLOAT_EQ(manager->layerList().items()[0].layout.left, 0.75f);
    ToolPanelHub::setInstance(nullptr);
}

// Invited users are kept while they are called: a new call of a known user keeps what we knew of
// them, their call's outcome reaches the record and the calling tile, and the record goes when
// the user, having joined, leaves; a failed call to nobody in particular only tells the user.
TEST_F(VideoManagerTest, InvitedUsersAreKeptWhileTheyAreCalled)
{
    FakeToasts toasts;
    ToastManager::setInstance(&toasts);
    QHash<QString, QSharedPointer<StudentInfo>>& invited = Singleton<AppData>::instance()->invitedUsers;
    invited.clear();
    manager->onUserInvited("4711", "Guest", "g.png");
    ASSERT_TRUE(invited.value("4711"));
    EXPECT_EQ(invited.value("4711")->inviteStatus, 0);
    manager->onReLayoutUserVideo();
    VideoContainer* tile = nullptr;
    for (VideoContainer* t : manager->videoContainers())
        if (t->userId() == "4711") tile = t;
    ASSERT_TRUE(tile);
    ASSERT_TRUE(tile->isInvitePlaceholder());

    manager->onInvitedStatusChanged("4711", 2);
    EXPECT_EQ(invited.value("4711")->inviteStatus, 2);
    EXPECT_EQ(registry()->getByUserId("4711")->m_inviteStatus, 2);
    EXPECT_EQ(tile->label()->text() + tile->label()->findChild<QLabel*>("labelRole")->text(), "Guest(rejected)");
    manager->onInvitedStatusChanged("0", -2);
    EXPECT_EQ(toasts.texts, QStringList{"The invitation failed. Please check Parlo is online!"});
    EXPECT_EQ(invited.value("4711")->inviteStatus, 2);

    // Called again without a name: the known name and picture, calling once more.
    registry()->onUserOffline("4711");
    manager->onUserInvited("4711", "", "");
    EXPECT_EQ(invited.size(), 1);
    EXPECT_EQ(invited.value("4711")->inviteStatus, 0);
    EXPECT_EQ(registry()->getByUserId("4711")->m_name, "Guest");
    EXPECT_EQ(registry()->getByUserId("4711")->m_avatar, "g.png");

    // The guest answers and joins under a meeting id; leaving ends the record.
    registry()->onUserOffline("4711");
    videoBackend->participants["guest"] = ParticipantFacts{};
    manager->onUserOnline("guest", "4711");
    manager->onUserOffline("guest");
    EXPECT_FALSE(invited.contains("4711"));
    ToastManager::setInstance(nullptr);
}

// The active view is the pool's tile; the page's tiles know whether they are shown.
TEST_F(VideoManagerTest, TheActiveViewIsThePoolsAndPageTilesKnowTheyAreShown)
{
    EXPECT_EQ(manager->activeView(), manager->videoContainerManager().getActiveContainer().data());
    VideoContainerManager pool;
    QWidget host;
    pool.setMainContainer(&host);
    QPointer<ShareContainer> first = pool.getActiveContainer();
    ASSERT_TRUE(first);
    EXPECT_EQ(pool.getActiveContainer(), first);
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(first->parentWidget(), &host);
    delete first.data();
    QPointer<ShareContainer> second = pool.getActiveContainer();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isHidden());
    EXPECT_EQ(pool.totalCount(), 0);  // in neither list

    for (const char* uid : {"u1", "u2"}) {
        videoBackend->participants[uid] = ParticipantFacts{};
        addCamera(uid, "0");
    }
    manager->onReLayoutUserVideo();
    ASSERT_EQ(manager->videoContainers().size(), 2);
    VideoContainer* tile = manager->videoContainers().value(0);
    VideoContainer* freed = manager->videoContainers().value(1);
    EXPECT_TRUE(tile->viewVisible());
    EXPECT_TRUE(freed->viewVisible());
    registry()->onUserOffline(freed->userId());
    manager->onReLayoutUserVideo();
    EXPECT_FALSE(freed->viewVisible());
    manager->updateViewLayerStatus(true, tile);
    EXPECT_TRUE(tile->viewVisible());
    manager->updateViewLayerStatus(false, tile);
    EXPECT_FALSE(tile->viewVisible());
}

// During a share a click on a participant's tile pins them and brings the share into the gallery;
// a click on the share's tile takes it out again, as does choosing the active view anew.
TEST_F(VideoManagerTest, ClicksTradeTheShareBetweenTheGalleryAndTheActiveView)
{
    addCamera("alice", "cam-a");
    addCamera("bob", "cam-b");
    meeting.sharer = "SCREEN_CAST_alice";
    registry()->onShareStatusChanged(4, "SCREEN_CAST_alice", "screen-1");
    manager->onVideoLayoutChanged(VideoLayoutListTop);
    manager->onReLayoutUserVideo();
    ASSERT_FALSE(registry()->isShareVideoViewShowing());

    manager->onTileClicked("bob", "cam-b", false);
    EXPECT_EQ(manager->activeView()->userId(), "bob");
    EXPECT_TRUE(registry()->isShareVideoViewShowing());
    EXPECT_TRUE(manager->isReLayoutPending());
    manager->onReLayoutUserVideo();
    manager->onTileClicked("SCREEN_CAST_alice", "screen-1", true);
    EXPECT_EQ(manager->activeView()->userId(), "SCREEN_CAST_alice");
    EXPECT_FALSE(registry()->isShareVideoViewShowing());
    EXPECT_TRUE(manager->isReLayoutPending());

    manager->onTileClicked("bob", "cam-b", false);
    manager->onReLayoutUserVideo();
    manager->resetActiveViewVideo();
    EXPECT_EQ(manager->activeView()->userId(), "SCREEN_CAST_alice");
    EXPECT_FALSE(registry()->isShareVideoViewShowing());
    EXPECT_TRUE(manager->isReLayoutPending()) << "the share's gallery tile goes";
}

namespace {
struct RecordHub : QuietRecordService {
    QStringList speakers;
    void mainSpeakerChanged(const QString& uid) override { speakers << uid; }
};
}  // namespace

// A speaker layout's recording follows the stream the active view is switched to.
TEST_F(VideoManagerTest, TheRecordingFollowsTheActiveView)
{
    RecordHub record;
    RecordService::setInstance(&record);
    VideoManagerRoad road = meeting.road();
    road.mainSpeakerChanged = makeDefaultVideoManagerRoad().mainSpeakerChanged;
    manager.reset();
    manager = std::make_unique<MeetingVideoManagerEx>(road);
    manager->init(area, &d);
    addCamera("alice", "cam-a");
    manager->spotlightVideo(false, "alice", "cam-a", false);
    EXPECT_EQ(record.speakers, QStringList{"alice"});
    RecordService::setInstance(nullptr);
}

// Only the class host drags a tile out of the strip; a tile in a camera window is moved by its
// window, also after the gallery was laid out again.
TEST_F(VideoManagerTest, TilesInCameraWindowsAreNotDraggedOutOfThem)
{
    TileFacts saved = TileFacts::current();
    TileFacts::current().roomMode = [this] { return meeting.roomMode; };
    TileFacts::current().isMeHost = [this] { return meeting.host; };
    FakeToolPanel panel;
    ToolPanelHub::setInstance(&panel);
    VideoManagerRoad road = meeting.road();
    road.cursorInContent = [] { return QPoint(); };
    manager.reset();
    manager = std::make_unique<MeetingVideoManagerEx>(road);
    manager->init(area, &d);
    meeting.roomMode = 2;
    meeting.host = true;
    videoBackend->participants["s0"] = ParticipantFacts{};
    addCamera("s0", "0");
    manager->onReLayoutUserVideo();
    ASSERT_EQ(manager->videoContainers().size(), 1);
    VideoContainer* tile = manager->videoContainers().front();
    EXPECT_TRUE(tile->canDrag());
    manager->setVideoVidewLayer(true, "s0", "0", "grid", QPoint());
    ASSERT_TRUE(tile->m_bLayered);
    EXPECT_FALSE(tile->canDrag());
    manager->onReLayoutUserVideo();
    manager->onUserVideoAdded("s0", "0");
    EXPECT_FALSE(tile->canDrag()) << "still in its window";
    manager->setVideoVidewLayer(false, "s0", "0", "grid", QPoint());
    EXPECT_TRUE(tile->canDrag());
    // A student's tile never drags, in a window or out of it.
    meeting.host = false;
    manager->onRecvSyncData("host", cameraAdd("s0", "0"));
    ASSERT_TRUE(tile->m_bLayered);
    manager->onRecvLayerRemoved("s0_0");
    EXPECT_FALSE(tile->canDrag());
    ToolPanelHub::setInstance(nullptr);
    TileFacts::current() = saved;
}

namespace {
struct Menus : MenuManager {
    QList<bool> multiCamera;
    VideoContainerManager* pool = nullptr;
    void setMultiCameraStatus(bool on) override { multiCamera << on; }
    void setVideoViewManager(VideoContainerManager* tiles) override { pool = tiles; }
};

class HandBarStub : public QWidget {
    Q_OBJECT
public:
    int closed = 0;
    Q_INVOKABLE void closeToolTip() { ++closed; }
};
}  // namespace

// The menus get the meeting's tile pool when the video manager starts.
TEST_F(VideoManagerTest, InitHandsTheTilePoolToTheMenus)
{
    Menus menus;
    MenuManager::setInstance(&menus);
    MeetingVideoManagerEx other(meeting.road());
    LeftPanelViewPrivate data;
    data.m_pBkWidget = area;
    other.init(area, &data);
    EXPECT_EQ(menus.pool, &other.videoContainerManager());
    MenuManager::setInstance(nullptr);
    delete data.m_pFloatVideoView.data();
    delete data.m_pBtnShowGallery.data();
}

// A stage change, on or off, closes the participant's camera windows and gives the tiles back to
// the strip; in class going on stage closes the hand bar's tip, and leaving it ends our second
// cameras.
TEST_F(VideoManagerTest, AStageChangeClosesTheParticipantsCameraWindows)
{
    FakeToolPanel panel;
    ToolPanelHub::setInstance(&panel);
    Menus menus;
    MenuManager::setInstance(&menus);
    auto* hand = new HandBarStub;
    hand->setParent(area);
    d.m_pHandBar = hand;
    meeting.roomMode = 2;
    for (const char* uid : {"alice", "me"}) {
        addCamera(uid, "cam");
        manager->onRecvSyncData("host", cameraAdd(uid, "cam"));
        ASSERT_TRUE(panel.find(QString(uid) + "_cam", "camera")) << uid;
    }
    auto* tile = qobject_cast<VideoContainer*>(panel.find("alice_cam", "camera")->centerWidget());
    ASSERT_TRUE(tile);

    manager->onUserStageStatusChanged("alice", true);
    EXPECT_EQ(panel.removed, QStringList{"alice_cam"});
    EXPECT_FALSE(tile->m_bLayered);
    EXPECT_EQ(tile->parentWidget(), d.m_pVideoDockArea.data());
    EXPECT_FALSE(registry()->getByDeviceId("alice", "cam")->m_bInLayer) << "the strip shows it again";
    EXPECT_EQ(hand->closed, 1);
    EXPECT_TRUE(menus.multiCamera.isEmpty());

    manager->onUserStageStatusChanged("me", false);
    EXPECT_EQ(panel.removed, (QStringList{"alice_cam", "me_cam"}));
    EXPECT_EQ(manager->layerList().getLayerItemCount(), 0);
    EXPECT_EQ(menus.multiCamera, QList<bool>{false});
    d.m_pHandBar = nullptr;
    delete hand;
    MenuManager::setInstance(nullptr);
    ToolPanelHub::setInstance(nullptr);
}

// A camera window received in class takes the tile out of the page, which closes up; without a
// tool panel to take it the tile stays in the strip and the video is shown there.
TEST_F(VideoManagerTest, AReceivedCameraWindowLaysThePageOutAgain)
{
    meeting.roomMode = 2;
    addCamera("alice", "cam-a");
    manager->onReLayoutUserVideo();
    ASSERT_EQ(manager->videoContainers().size(), 1);
    VideoContainer* tile = manager->videoContainers().front();
    FakeToolPanel panel;
    for (ToolPanelHub* hub : {static_cast<ToolPanelHub*>(&panel), static_cast<ToolPanelHub*>(nullptr)}) {
        ToolPanelHub::setInstance(hub);
        manager->onRecvSyncData("host", cameraAdd("alice", "cam-a"));
        EXPECT_TRUE(manager->isReLayoutPending()) << hub;
        EXPECT_EQ(tile->m_bLayered, hub != nullptr);
        manager->onReLayoutUserVideo();
        if (hub) {
            manager->onRecvLayerRemoved("alice_cam-a");
            manager->onReLayoutUserVideo();
        }
    }
    EXPECT_EQ(tile->parentWidget(), d.m_pVideoDockArea.data());
    EXPECT_FALSE(registry()->getByDeviceId("alice", "cam-a")->m_bInLayer);
    EXPECT_TRUE(d.m_pVideoDockArea->shownTiles().contains(tile));
    ToolPanelHub::setInstance(nullptr);
}

// In class the strip shows with the window unless the host hid it; the host's own share puts the
// share toolbar in place of the bottom bar.
TEST_F(VideoManagerTest, TheClassStripFollowsTheChoiceAndTheOwnShareHidesTheBottomBar)
{
    auto* bar = new QWidget(area);
    bar->show();
    d.m_pBottomBar = bar;
    meeting.roomMode = 2;
    meeting.host = true;
    d.m_pVideoDockArea->hide();
    manager->calculateViewsRect();
    EXPECT_TRUE(d.m_pVideoDockArea->isVisible());
    manager->onRecvVideoAreaEnabled(false, true, true);
    manager->calculateViewsRect();
    EXPECT_TRUE(d.m_pVideoDockArea->isHidden());
    EXPECT_TRUE(bar->isVisible());
    meeting.selfSharing = true;
    manager->calculateViewsRect();
    EXPECT_TRUE(bar->isHidden());
    meeting.roomMode = 1;
    bar->show();
    manager->calculateViewsRect();
    EXPECT_TRUE(bar->isVisible()) << "a meeting keeps it";
    d.m_pBottomBar = nullptr;
    delete bar;
}

namespace {
struct Board : QBrushHelper {
    QList<bool> shown;
    void setVisible(bool visible) override { shown << visible; }
};
}  // namespace

// The side bar hangs 3 pixels inside the right edge, centred between the strip and the bottom
// bar's reserve (ceil(56 x scale)).
TEST_F(VideoManagerTest, TheSideBarHangsBetweenTheStripAndTheBottomBar)
{
    struct Bar : QWidget {
        using QWidget::QWidget;
        QSize sizeHint() const override { return QSize(40, 300); }
    };
    auto* side = new Bar(area);
    side->setGeometry(0, 0, 40, 300);
    d.m_pSideBar = side;
    d.m_scale = 1.5f;
    d.m_rect = QRect(0, 0, 1280, 800);
    manager->onVideoDockAreaResized(QRect(0, 0, 1280, 147));
    manager->updateSideBarPos();
    EXPECT_EQ(side->pos(), QPoint(1279 - 40 - 3, 147 + (799 - 147 - 84 - 300 + 1) / 2));
    manager->setGalleryViewStatus(false);
    manager->updateSideBarPos();
    EXPECT_EQ(side->y(), (799 - 84 - 300 + 1) / 2) << "no strip";
    d.m_pSideBar = nullptr;
    delete side;
}

// The whiteboard shows with the panel in class only, and the side bar takes its place at the
// right edge once the panel has settled.
TEST_F(VideoManagerTest, TheBoardAndTheSideBarFollowThePanelsVisibility)
{
    Board board;
    d.m_pBrushHelper = &board;
    auto* side = new QWidget(area);
    side->setGeometry(0, 0, 40, 200);
    d.m_pSideBar = side;
    const struct {
        int mode;
        bool visible, shown;
    } cases[] = {{2, true, true}, {2, false, false}, {1, true, false}};
    for (const auto& c : cases) {
        meeting.roomMode = c.mode;
        board.shown.clear();
        manager->onUpdateVisible(c.visible);
        EXPECT_EQ(board.shown, QList<bool>{c.shown}) << c.mode << c.visible;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return side->x() == 1279 - 40 - 3; }, 30000));
    d.m_pSideBar = nullptr;
    delete side;
    d.m_pBrushHelper = nullptr;
}

namespace {
// The tool panel as the video area tells it: what it heard, in order.
class ToolNews : public QWidget {
    Q_OBJECT
public:
    QStringList heard;
public slots:
    void onUserJoined(QString userId) { heard << "joined " + userId; }
    void onUserOffline(QString userId, QString meetingUserId, QString) { heard << "left " + userId + " " + meetingUserId; }
    void onUserInfoUpdate(QString userId, QString name) { heard << "update " + userId + " " + name; }
};
}  // namespace

// The tools' news is the session's it was queued in: a rejoin before it is delivered drops it, so the
// rejoined meeting's tools never hear of the old one's users; news queued after the rejoin arrives.
TEST_F(VideoManagerTest, ToolNewsQueuedBeforeARejoinIsDropped)
{
    ToolNews tools;
    d.m_pMoreToolPanel = &tools;
    const struct {
        const char* news;
        std::function<void()> queue;
        QString heard;
    } rows[] = {
        {"arrival", [&] { manager->onUserOnline("bob", {}); }, "joined bob"},
        {"departure", [&] { manager->onUserOffline("bob", false, "m-bob"); }, "left bob m-bob"},
        {"rename", [&] { manager->onUserNameChanged("alice", "Al"); }, "update alice Al"},
        {"role", [&] { manager->onUserRoleChanged("alice"); }, "update alice "},
    };
    for (const auto& r : rows) {
        r.queue();
        MeetingSession::advance();  // the meeting window's rejoin, before the news is delivered
        QCoreApplication::sendPostedEvents(&tools, QEvent::MetaCall);
        EXPECT_EQ(tools.heard.join("; ").toStdString(), "") << r.news << ", queued before the rejoin";
        r.queue();
        QCoreApplication::sendPostedEvents(&tools, QEvent::MetaCall);
        EXPECT_EQ(tools.heard.join("; ").toStdString(), r.heard.toStdString()) << r.news << ", queued after the rejoin";
        tools.heard.clear();
    }
    d.m_pMoreToolPanel = nullptr;
}

#include "VideoManagerTest.moc"

namespace {

// A meeting window serves meeting after meeting: the next meeting starts in its own first layout
// (grid, or list on top while someone already shares), not in the one the last meeting ended in.
TEST_F(VideoManagerTest, ANewMeetingStartsInItsFirstLayoutNotInTheLastMeetings)
{
    struct Case {
        QString sharer;
        int layout;
        bool dockFillsTheArea;
    } cases[] = {{QString(), VideoLayoutGrid, true}, {"SCREEN_CAST_alice", VideoLayoutListTop, false}};
    const AppDataHooks saved = AppData::hooks();
    AppDataHooks hooks = saved;
    hooks.isViewOtherSharing = [this] { return !meeting.sharer.isEmpty(); };
    AppData::setHooks(hooks);
    for (const Case& c : cases) {
        meeting.sharer.clear();
        manager->onMeetingStarted();
        manager->onVideoLayoutChanged(VideoLayoutListRight);
        manager->onMeetingEnded();
        Singleton<AppData>::instance()->reset();
        meeting.sharer = c.sharer;
        manager->onMeetingStarted();
        EXPECT_EQ(Singleton<AppData>::instance()->currentVideoLayout, c.layout) << c.sharer.toStdString();
        EXPECT_EQ(d.m_pVideoDockArea->videoLayoutMode(), c.layout) << c.sharer.toStdString();
        EXPECT_EQ(d.m_pVideoDockArea->geometry() == QRect(0, 0, 1280, 720), c.dockFillsTheArea)
            << c.sharer.toStdString();
    }
    AppData::setHooks(saved);
}

}  // namespace

namespace {

// At the start the small speaker window stays hidden whatever the display mode (it stands over
// the screen in float layout only), the whiteboard shows in class only, and the active view is the meeting's even before the panel has its size; the side bar is
// at the right edge at once, not only after the panel is next shown.
TEST_F(VideoManagerTest, AMeetingStartShowsTheSpeakerWindowTheBoardAndTheSideBarAsItsModesSay)
{
    Board board;
    d.m_pBrushHelper = &board;
    auto* side = new QWidget(area);
    side->setGeometry(0, 0, 40, 200);
    d.m_pSideBar = side;
    const struct {
        int roomMode, displayMode;
        bool floatShown, activeShown, boardShown;
    } cases[] = {{1, 1, false, true, false}, {1, 0, false, true, false}, {2, 1, false, false, true}};
    for (const auto& c : cases) {
        const QString label = QStringLiteral("room %1 display %2").arg(c.roomMode).arg(c.displayMode);
        meeting.roomMode = c.roomMode;
        Singleton<AppData>::instance()->displayMode = c.displayMode;
        board.shown.clear();
        side->move(0, 0);
        manager->onMeetingStarted();
        EXPECT_EQ(manager->floatView()->isVisible(), c.floatShown) << label.toStdString();
        EXPECT_EQ(board.shown.value(board.shown.size() - 1, !c.boardShown), c.boardShown) << label.toStdString();
        EXPECT_EQ(side->x(), 1279 - 40 - 3) << label.toStdString();
        manager->onMeetingEnded();

        // Before the panel is laid out nothing else decides the active view.
        d.m_rect = QRect();
        manager->onMeetingStarted();
        EXPECT_EQ(manager->activeView()->isVisible(), c.activeShown) << label.toStdString();
        manager->onMeetingEnded();
        d.m_rect = QRect(0, 0, 1280, 720);
    }
    Singleton<AppData>::instance()->displayMode = 1;
    d.m_pSideBar = nullptr;
    delete side;
    d.m_pBrushHelper = nullptr;
}

}  // namespace

namespace {

// The whiteboard comes with a switch to class and goes with a switch back to a meeting.
TEST_F(VideoManagerTest, TheBoardFollowsTheRoomMode)
{
    Board board;
    d.m_pBrushHelper = &board;
    for (int mode : {2, 1}) {
        meeting.roomMode = mode;
        board.shown.clear();
        manager->onMeetingModeChanged(mode);
        EXPECT_EQ(board.shown, QList<bool>{mode == 2}) << mode;
    }
    d.m_pBrushHelper = nullptr;
}

// A change of room mode takes the strip down until the next layout places it again; back in a
// meeting the strip starts from an empty rectangle, not from the class's strip.
TEST_F(VideoManagerTest, ARoomModeChangeTakesTheStripDownUntilItIsLaidOutAgain)
{
    d.m_rect = QRect();  // the panel not laid out yet: nothing places the strip again here
    const QRect strip(0, 0, 1280, 120);
    for (int mode : {2, 1}) {
        meeting.roomMode = mode;
        d.m_pVideoDockArea->setGeometry(strip);
        d.m_pVideoDockArea->show();
        manager->onMeetingModeChanged(mode);
        EXPECT_TRUE(d.m_pVideoDockArea->isHidden()) << mode;
        EXPECT_EQ(d.m_pVideoDockArea->geometry(), mode == 1 ? QRect(QPoint(0, 0), QPoint(0, 0)) : strip) << mode;
    }
    d.m_rect = QRect(0, 0, 1280, 720);
}

}  // namespace
