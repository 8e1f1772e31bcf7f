#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "AppData.h"
#include "FloatModeView.h"
#include "LeftPanelViewPrivate.h"
#include "MeetingVideoManagerEx.h"
#include "ShareContainer.h"
#include "VideoDockArea.h"
#include "VideoFakes.h"
#include "hubs/QUIService.h"
#include "util/Singleton.h"

namespace {

class UiHub : public QUIService {
public:
    void notifyPCAudioConnected() override {}
};

class FakeSync : public FreeLayoutSync {
public:
    QList<bool> screenCast;
    void syncFreeLayouts() override {}
    void sendLayerScreenCastEnabled(bool visible) override { screenCast << visible; }
};

// The meeting as the video manager sees it.
struct FakeMeeting {
    int roomMode = 1;
    bool host = false;
    QString sharer;  // the share's id ("SCREEN_CAST_<owner>") while another participant shares
    QString speaker;
    QStringList hosts{"host"};
    QStringList notices;

    VideoManagerRoad road()
    {
        VideoManagerRoad r;
        r.roomMode = [this] { return roomMode; };
        r.isMeHost = [this] { return host; };
        r.isUserHost = [this](const QString& uid) { return hosts.contains(uid); };
        r.isViewOtherSharing = [this] { return !sharer.isEmpty(); };
        r.isSelfSharing = [] { return false; };
        r.isDualScreenEnabled = [] { return false; };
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

    // The share ends: the active speaker takes the view again.
    meeting.sharer.clear();
    meeting.speaker = "alice";
    manager->onShareStatusChanged(5, "SCREEN_CAST_alice");
    EXPECT_FALSE(registry()->hasShareVideoView());
    EXPECT_EQ(active->userId(), "alice");
    EXPECT_EQ(active->deviceId(), "cam-a");
    EXPECT_FALSE(active->isShareVideo());
    EXPECT_TRUE(active->shareLabel()->isHidden());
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

}  // namespace
