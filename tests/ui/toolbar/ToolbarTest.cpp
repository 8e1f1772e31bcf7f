#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "AppData.h"
#include "BottomBar.h"
#include "ClassroomFakes.h"
#include "MeetingMenuManager.h"
#include "MeetingToolbarManager.h"
#include "RecordToolbarWidget.h"
#include "SideBar.h"
#include "labels/AuthorLabel.h"
#include "QBrushHelper.h"
#include "hubs/ChatOverlayHub.h"
#include "hubs/PluginMgr.h"
#include "ToolbarFakes.h"
#include "util/Singleton.h"

namespace {

// The bars' services of a test, with the board the toolbar manager gives the meeting window.
struct ToolbarClassroom : FakeClassroomServices {
    QBrushHelper* meetingBoard() override { return ClassroomHost::meetingBoard(); }
};

class ToolbarTest : public testing::Test {
protected:
    void SetUp() override
    {
        road = std::make_shared<FakeToolbarRoad>();
        parent = new QWidget;
        parent->resize(1280, 720);
        manager = std::make_unique<MeetingToolbarManager>(road);
        manager->init(parent, &data);
        bar = qobject_cast<BottomBar*>(data.m_pBottomBar.data());
    }
    void TearDown() override
    {
        manager.reset();
        delete parent;
    }
    QToolButton* tool(const char* name) { return parent->findChild<QToolButton*>(name); }

    ToolbarClassroom classroom;
    std::shared_ptr<FakeToolbarRoad> road;
    QWidget* parent = nullptr;
    LeftPanelViewPrivate data;
    std::unique_ptr<MeetingToolbarManager> manager;
    BottomBar* bar = nullptr;
};

TEST_F(ToolbarTest, BottomBarSitsOnTheAreaBottomAndScalesWithDpi)
{
    ASSERT_NE(bar, nullptr);
    struct Case {
        float scale;
        QRect area;
        QRect expected;
    };
    const Case cases[] = {
        {1.0f, QRect(1, 30, 1278, 700), QRect(1, 730 - 56, 1278, 56)},
        {2.0f, QRect(1, 30, 1278, 700), QRect(1, 730 - 112, 1278, 112)},
        {1.25f, QRect(0, 0, 800, 600), QRect(0, 600 - 70, 800, 70)},
    };
    for (const Case& c : cases) {
        data.m_scale = c.scale;
        manager->onSizeChanged(c.area);
        EXPECT_EQ(bar->geometry(), c.expected) << c.scale;
        // The collapse button sits ceil(20 s) above the bar's top.
        QPushButton* button = manager->collapseButton();
        EXPECT_EQ(button->y(), c.expected.top() - static_cast<int>(std::ceil(20 * c.scale)));
        EXPECT_EQ(button->x(), c.area.width() / 2 - button->width() / 2 + 1);
    }
}

TEST_F(ToolbarTest, CollapsedBarStaysBelowTheAreaAndTwoClicksRestoreIt)
{
    const QRect area(1, 30, 1278, 700);
    manager->onSizeChanged(area);
    QPushButton* button = manager->collapseButton();
    button->click();
    EXPECT_TRUE(manager->isBottomBarHidden());
    EXPECT_EQ(button->property("sideFlag").toString(), "up");
    EXPECT_FALSE(bar->m_bBarExpanded);
    manager->onSizeChanged(area);
    EXPECT_EQ(bar->y(), area.bottom() + 1);
    EXPECT_EQ(button->y(), area.bottom() - 1 - 20);
    button->click();
    EXPECT_FALSE(manager->isBottomBarHidden());
    EXPECT_EQ(button->property("sideFlag").toString(), "down");
    EXPECT_TRUE(bar->m_bBarExpanded);
    EXPECT_TRUE(button->isHidden());
}

TEST_F(ToolbarTest, HandBarWithoutTaskBarGoesAboveTheTop)
{
    auto* hand = new QWidget(parent);
    hand->resize(40, 120);
    data.m_pHandBar = hand;
    manager->onSizeChanged(QRect(0, 0, 1000, 600));
    EXPECT_EQ(hand->pos(), QPoint(1000 - 40 - 4, -120 - 10));
    auto* task = new QWidget(parent);
    task->resize(60, 30);
    data.m_pSideTaskbar = task;
    manager->onSizeChanged(QRect(0, 0, 1000, 600));
    EXPECT_EQ(hand->pos(), QPoint(956, 599 - 56 - 30 - 4 - 120 - 10));
}

TEST_F(ToolbarTest, ChatTipWithoutBottomBarIsLeftAlone)
{
    auto* tip = new QWidget(parent);
    tip->move(5, 5);
    data.m_pMainChatTip = tip;
    delete data.m_pBottomBar.data();
    manager->onMoveTipView();
    EXPECT_EQ(tip->pos(), QPoint(5, 5));
}

// One bottom bar in both room modes; the mode only decides what it and the other bars show.
TEST_F(ToolbarTest, TheSameBottomBarInBothModes)
{
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        road->mode = classroom.mode = mode;
        LeftPanelViewPrivate panel;
        QWidget area;
        MeetingToolbarManager made(road);
        made.init(&area, &panel);
        EXPECT_NE(qobject_cast<BottomBar*>(panel.m_pBottomBar.data()), nullptr);
        EXPECT_NE(panel.m_pRecordToolbar.data(), nullptr);
    }
}

// In a meeting the bar shows what the role and the rights allow, from the start: the host who made
// it has every button; a participant without the right to go live or to open rooms has no Live and
// no Breakout.
TEST_F(ToolbarTest, AMeetingsBarShowsWhatTheRoleAndRightsAllow)
{
    const QStringList all{"toolButtonAudio", "toolButtonCamera", "toolButtonShare", "toolButtonInvite",
                          "toolButtonMember", "toolButtonChat", "toolButtonRecord", "toolButtonLive",
                          "toolButtonBreakout", "toolButtonMore"};
    const struct {
        bool host, startLive;
        QStringList hidden;
    } cases[] = {
        {true, true, {}},
        {false, false, {"toolButtonLive", "toolButtonBreakout"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        classroom.meHost = road->host = c.host;
        classroom.startLive = c.startLive;
        LeftPanelViewPrivate panel;
        QWidget area;
        MeetingToolbarManager made(road);
        made.init(&area, &panel);
        made.onMeetingStarted();
        QCoreApplication::processEvents();
        QStringList hidden;
        for (const QString& name : all)
            if (area.findChild<QToolButton*>(name)->isHidden()) hidden << name;
        EXPECT_EQ(hidden, c.hidden);
        EXPECT_FALSE(area.findChild<QPushButton*>("pushButtonExit")->isHidden());
    }
}

// The local user's own audio and video events reach the bar's buttons, from the event loop; others'
// do not.
TEST_F(ToolbarTest, TheBarFollowsTheLocalUsersOwnMediaEvents)
{
    QToolButton* audio = tool("toolButtonAudio");
    QToolButton* camera = tool("toolButtonCamera");
    ASSERT_TRUE(audio && camera);
    manager->onUserAudioStatusChange(L"ann", false, false, false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(audio->property("mute").toBool());
    manager->onUserAudioStatusChange(L"me", false, false, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(audio->property("mute").toBool());
    road->videoOn = true;
    manager->onUserVideoStatusChange(L"me", true, false, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(camera->property("mute").toBool());
    road->videoOn = false;
    manager->onUserVideoStatusChange(L"me", true, false, false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(camera->property("mute").toBool());
}

TEST_F(ToolbarTest, VisibilityFollowsModeShareAndMenus)
{
    parent->show();
    manager->setBottomBarVisible(false);
    EXPECT_FALSE(bar->isVisible());
    manager->setBottomBarVisible(true);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(manager->isAutoHideTimerActive());  // meeting mode, pointer outside
    road->mode = 2;
    road->sharing = true;
    bar->onSlotMenuAboutToShow();
    manager->setBottomBarVisible(true);
    EXPECT_TRUE(bar->isVisible());
    bar->onSlotMenuAboutToHide();
    manager->setBottomBarVisible(true);
    EXPECT_FALSE(bar->isVisible());
    road->sharing = false;
    manager->setBottomBarVisible(true);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(manager->isAutoHideTimerActive());  // never in teaching mode
}

TEST_F(ToolbarTest, SideAndHandBarsByRoleInTeachingMode)
{
    auto* side = new QWidget(parent);
    auto* hand = new QWidget(parent);
    data.m_pSideBar = side;
    data.m_pHandBar = hand;
    parent->show();
    struct Case {
        int mode;
        bool host, auth, free, side, hand;
    };
    const Case cases[] = {
        {1, false, false, false, false, false}, {2, true, true, false, true, false},
        {2, false, false, false, true, true},   {2, false, true, false, false, true},
        {2, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        road->mode = c.mode;
        road->host = c.host;
        road->brushAuth = c.auth;
        road->freeLayout = c.free;
        manager->onUserPermissionChanged();
        EXPECT_EQ(side->isVisible(), c.side) << c.mode << c.host << c.auth << c.free;
        EXPECT_EQ(hand->isVisible(), c.hand) << c.mode << c.host << c.auth << c.free;
    }
}

// The views hidden as a class ends (its box up over the window), a student's window keeps neither
// the hand to raise nor the collapse button; shown again, the hand is back.
TEST_F(ToolbarTest, HiddenMeetingViewsTakeTheHandAndTheCollapseButton)
{
    auto* hand = new QWidget(parent);
    data.m_pHandBar = hand;
    parent->show();
    road->mode = 2;
    road->host = false;
    manager->onUserPermissionChanged();
    ASSERT_TRUE(hand->isVisible());
    QPushButton* button = manager->collapseButton();
    ASSERT_TRUE(button);
    button->show();  // as the pointer over the bottom bar shows it
    manager->onUpdateVisible(false);
    EXPECT_FALSE(hand->isVisible()) << "the hand stayed over the ended class";
    EXPECT_FALSE(button->isVisible()) << "the collapse button stayed over the ended class";
    manager->onUpdateVisible(true);
    EXPECT_TRUE(hand->isVisible());
}

}  // namespace

#include <QLabel>
#include <QSignalSpy>

#include "DisplayModeWidget.h"
#include "RecordToolbarWidget.h"

namespace {

class FakeRecordBarRoad : public RecordBarRoad {
public:
    bool cloud = false, other = false, paused = false, host = false, liveShown = true, allowPause = true;
    int status = 1;
    QStringList calls;
    bool isCloudRecording() override { return cloud; }
    int localRecordStatus() override { return status; }
    bool isOtherLocalRecording() override { return other; }
    bool isPaused() override { return paused; }
    bool isMeHost() override { return host; }
    bool canShowLiveStatus() override { return liveShown; }
    void stopRecord() override { calls << "stop"; }
    bool beforeStopLocalRecord(QWidget*) override { return allowPause; }
    void pauseRecord() override { calls << "pause"; }
    void resumeRecord() override { calls << "resume"; }
    void startDurationTimer() override { calls << "timer"; }
    void log(int, const QString&) override {}
    QObject* recordSignals() override { return nullptr; }
    QObject* meetingSignals() override { return nullptr; }
};

TEST(RecordToolbarTest, IconsFollowTheRecordStateAndPauseCanBeRefused)
{
    auto road = std::make_shared<FakeRecordBarRoad>();
    RecordToolbarWidget bar(nullptr, road);
    bar.show();
    auto* pin = bar.findChild<QToolButton*>("toolButtonVideoPin");
    auto* icons = bar.findChild<QFrame*>("frameStatusIcon");
    EXPECT_FALSE(pin->isVisible());
    EXPECT_FALSE(icons->isVisible());
    EXPECT_FALSE(bar.findChild<QFrame*>("bgFrame")->isVisible());
    bar.setLockBtnVisible(true);
    bar.setIconFrameVisible(true);
    EXPECT_TRUE(pin->isVisible());
    auto* recording = bar.findChild<QPushButton*>("iconNewRecording");
    struct Case {
        bool cloud, other;
        int status;
        bool shown;
    };
    for (const Case& c : {Case{false, false, 1, false}, Case{true, false, 1, true}, Case{false, true, 1, true},
                          Case{false, false, 2, true}}) {
        road->cloud = c.cloud;
        road->other = c.other;
        road->status = c.status;
        bar.onRecordLabelStatusUpdated();
        EXPECT_EQ(recording->isVisible(), c.shown) << c.cloud << c.other << c.status;
    }
    auto* living = bar.findChild<QPushButton*>("iconLiving");
    bar.onLiveStatusChanged(1);
    EXPECT_TRUE(living->isVisible());
    road->liveShown = false;
    bar.onLiveStatusChanged(1);
    EXPECT_FALSE(living->isVisible());
    // A host while cloud recording gets complete but no pause.
    road->host = true;
    road->cloud = true;
    bar.onHostChanged();
    EXPECT_TRUE(bar.findChild<QPushButton*>("btnPauseRecord")->isHidden());
    EXPECT_FALSE(bar.findChild<QPushButton*>("btnCompleteRecord")->isHidden());
    auto* pause = bar.findChild<QPushButton*>("btnPauseRecord");
    road->allowPause = false;
    pause->setChecked(true);
    bar.on_btnPauseRecord_clicked();
    EXPECT_FALSE(pause->isChecked());
    EXPECT_TRUE(road->calls.isEmpty());
    QSignalSpy pinned(&bar, &RecordToolbarWidget::videoPinned);
    pin->click();
    EXPECT_EQ(pinned.count(), 1);
}

TEST(DisplayModeTest, ChoicesEmitOnlyOnChange)
{
    DisplayModeWidget widget;
    QSignalSpy selected(&widget, &DisplayModeWidget::selected);
    auto* gallery = widget.findChild<QToolButton*>("toolButtonGongGe");
    auto* speaker = widget.findChild<QToolButton*>("toolButtonSpeaker");
    speaker->click();
    EXPECT_EQ(selected.count(), 0);
    gallery->click();
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 0);
    EXPECT_TRUE(gallery->property("selected").toBool());
    widget.on_layoutMode_changed(3);
    EXPECT_EQ(widget.mode(), 1);
    widget.on_layoutMode_changed(1);
    widget.on_layoutMode_changed(0);
    EXPECT_EQ(widget.mode(), 0);
    speaker->click();
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.at(1).at(0).toInt(), 1);
    EXPECT_EQ(selected.count(), 2);
}

}  // namespace

#include <condition_variable>
#include <mutex>

#include "hubs/ToastManager.h"

namespace {

// Blocks inside the resynchronisation until the test opens the gate; notes a destruction that
// happens while a call is still running.
class LaterSync : public FreeLayoutSync {
public:
    void syncFreeLayouts() override { ++direct; }
    void syncFreeLayoutsLater() override { ++later; }
    int direct = 0, later = 0;
};

class RecordingToasts : public ToastManager {
public:
    QStringList shown;
    void showToast(int type, const QString& text, QPoint, int) override { shown << QString("%1 %2").arg(type).arg(text); }
};

// The manager runs the resynchronisation on a worker it owns and joins; the toolbar only asks.
TEST_F(ToolbarTest, HistorySyncIsHandedToTheSyncManagersOwnWorker)
{
    RecordingToasts toasts;
    ToastManager::setInstance(&toasts);
    auto sync = std::make_shared<LaterSync>();
    data.m_pSyncData = sync;
    road->mode = 2;
    manager->checkIfNeedSyncHistory();
    EXPECT_EQ(sync->later, 1);
    EXPECT_EQ(sync->direct, 0);
    EXPECT_EQ(toasts.shown, QStringList({"7 History data syncing, please wait"}));
    ToastManager::setInstance(nullptr);
    // Without a sync manager nothing is asked.
    data.m_pSyncData.reset();
    road->mode = 1;
    manager->checkIfNeedSyncHistory();
    EXPECT_EQ(sync->later, 1);
}

// A rejoin closes every tool window: the rejoined meeting's start fetches the stored list again,
// in a meeting as in a class (where the board's making asks too).
TEST_F(ToolbarTest, ARejoinedMeetingsStartFetchesTheToolsAgain)
{
    auto sync = std::make_shared<LaterSync>();
    data.m_pSyncData = sync;
    road->mode = 1;
    manager->onMeetingStarted();
    EXPECT_EQ(sync->later, 1);
    manager->onMeetingStarted();
    EXPECT_EQ(sync->later, 1) << "asked once per meeting";
    manager->onRejoin();
    manager->onMeetingStarted();
    EXPECT_EQ(sync->later, 2);
}

}  // namespace

namespace {

TEST_F(ToolbarTest, ChatRequestsSendWithTheLocalRoleOnly)
{
    const QJsonObject claim{{"cmd", "onSendChatMsg"}, {"uid", "all"}, {"content", "hi"}, {"role", "teacher"}};
    manager->sendChatMessage(claim);
    manager->sendChatMessage(QJsonObject{{"cmd", "onSendchatmsg"}, {"uid", "all"}, {"content", "x"}});
    road->host = true;
    manager->sendChatMessage(QJsonObject{{"cmd", "onSendChatMsg"}, {"content", "class"}});
    EXPECT_EQ(road->calls, QStringList({"chat to all: hi []", "chat to : class [teacher]"}));
}

}  // namespace

namespace {

// The chat overlay plug-in: widgets it made and the events it was handed.
class FakeChatPlugin : public IToolPlugin {
public:
    QList<QWidget*> made;
    QList<QPair<QWidget*, QJsonObject>> received;
    QWidget* createWidget(QSize, bool) override
    {
        auto* w = new QWidget;
        w->resize(340, 540);
        made << w;
        return w;
    }
    void recvData(QWidget* w, const QJsonObject& e) override { received << qMakePair(w, e); }
    bool init() override { return true; }
    void unInit() override {}
    void stop() override {}
    QWidget* start(const QString*) override { return nullptr; }
    void closeWidget(QWidget*) override {}
    void setLocale(const QLocale&) override {}
    QJsonObject data(QWidget*) override { return {}; }
};

class FakePlugins : public PluginMgr {
public:
    QSharedPointer<IToolPlugin> chat;
    ToolPluginConfig findCustomPluginConfig(const QString&) override { return {}; }
    QSharedPointer<IToolPlugin> find(const QString& id) override
    {
        return id == "chat_overlay_id" ? chat : QSharedPointer<IToolPlugin>();
    }
};

class ChatTipsTest : public ToolbarTest {
protected:
    void SetUp() override
    {
        ToolbarTest::SetUp();
        plugins.chat = plugin;
        PluginMgr::setInstance(&plugins);
        data.m_pMoreToolPanel = new QWidget(parent);
        road->chatModule = true;
    }
    void TearDown() override
    {
        PluginMgr::setInstance(nullptr);
        delete data.m_pDesktopChatTip.data();
        ToolbarTest::TearDown();
    }
    QSharedPointer<FakeChatPlugin> plugin = QSharedPointer<FakeChatPlugin>::create();
    FakePlugins plugins;
};

}  // namespace

TEST_F(ChatTipsTest, TwoTipsFromTheOverlayPlugin)
{
    manager->createChatOverlayBar();
    QWidget* main = data.m_pMainChatTip;
    QWidget* desktop = data.m_pDesktopChatTip;
    ASSERT_TRUE(main && desktop);
    EXPECT_EQ(plugin->made.size(), 2);
    EXPECT_EQ(main->parentWidget(), parent);
    EXPECT_TRUE(main->windowFlags() & Qt::Tool);
    EXPECT_TRUE(main->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(desktop->parentWidget(), nullptr);
    EXPECT_TRUE(desktop->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(desktop->property("movable").toBool());
    EXPECT_TRUE(main->isHidden());
    EXPECT_TRUE(desktop->isHidden());
    // A second call makes nothing new.
    manager->createChatOverlayBar();
    EXPECT_EQ(plugin->made.size(), 2);
}

// Received chat messages find the tips through the overlay hub, as long as the manager lives.
TEST_F(ChatTipsTest, TheTipsAreTheOverlaysOfTheMeetingWindow)
{
    manager->createChatOverlayBar();
    ChatOverlayHub* hub = ChatOverlayHub::getInstance();
    ASSERT_EQ(hub, static_cast<ChatOverlayHub*>(manager.get()));
    EXPECT_EQ(hub->mainChatOverlay(), data.m_pMainChatTip.data());
    EXPECT_EQ(hub->desktopChatOverlay(), data.m_pDesktopChatTip.data());
    delete data.m_pDesktopChatTip.data();
    EXPECT_EQ(hub->desktopChatOverlay(), nullptr);
    manager.reset();
    EXPECT_EQ(ChatOverlayHub::getInstance(), nullptr);
}

// The desktop tip is a window of its own, made for one meeting: it goes with the meeting's
// manager (the main tip goes with the meeting window, its parent).
TEST_F(ChatTipsTest, TheDesktopTipGoesWithItsMeeting)
{
    manager->createChatOverlayBar();
    const QPointer<QWidget> desktop = data.m_pDesktopChatTip.data();
    ASSERT_TRUE(desktop);
    manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(desktop) << "the desktop chat tip outlives its meeting";
}

TEST_F(ChatTipsTest, NoTipsWithoutTheChatModuleOrTheToolPanel)
{
    road->chatModule = false;
    manager->createChatOverlayBar();
    road->chatModule = true;
    delete data.m_pMoreToolPanel.data();
    manager->createChatOverlayBar();
    EXPECT_TRUE(plugin->made.isEmpty());
    EXPECT_FALSE(data.m_pMainChatTip);
}

TEST_F(ChatTipsTest, TipsShowOnceTheRoomIsReadyByModeAndShare)
{
    manager->createChatOverlayBar();
    parent->show();
    data.m_bVisible = true;  // the meeting's views show
    const struct {
        bool ready, sharing;
        int mode;
        bool main, desktop;
    } cases[] = {
        {false, false, 1, false, false}, {false, true, 1, false, false}, {true, false, 1, true, false},
        {true, true, 1, false, true},    {true, true, 2, true, false},   {true, false, 2, true, false},
    };
    for (const auto& c : cases) {
        road->chatReady = c.ready;
        road->sharing = c.sharing;
        road->mode = c.mode;
        manager->onChatroomReady();
        EXPECT_EQ(data.m_pMainChatTip->isVisible(), c.main) << c.ready << c.sharing << c.mode;
        EXPECT_EQ(data.m_pDesktopChatTip->isVisible(), c.desktop) << c.ready << c.sharing << c.mode;
    }
}

// The room may get ready late, its page loading slowly: once the meeting's views are hidden (the
// meeting ended, its box up) the main tip stays away rather than stand alone over the desktop.
TEST_F(ChatTipsTest, TheMainTipGoesWithTheMeetingViews)
{
    manager->createChatOverlayBar();
    parent->show();
    road->chatReady = true;
    const auto panelShows = [&](bool shows) {  // as the left panel tells it
        data.m_bVisible = shows;
        manager->onUpdateVisible(shows);
    };
    panelShows(true);
    manager->onChatroomReady();
    EXPECT_TRUE(data.m_pMainChatTip->isVisible());
    panelShows(false);
    EXPECT_FALSE(data.m_pMainChatTip->isVisible());
    manager->onChatroomReady();
    EXPECT_FALSE(data.m_pMainChatTip->isVisible()) << "a late ready room brought the tip back";
    road->sharing = true;
    road->mode = 2;
    manager->onChatroomReady();
    EXPECT_FALSE(data.m_pMainChatTip->isVisible()) << "a late ready room brought the tip back over a share";
    road->sharing = false;
    road->mode = 1;
    panelShows(true);
    EXPECT_TRUE(data.m_pMainChatTip->isVisible());
}

TEST_F(ChatTipsTest, EachTipSendsItsOwnRequestsOnly)
{
    manager->createChatOverlayBar();
    road->host = true;
    const QJsonObject request{{"cmd", "onSendChatMsg"}, {"uid", "all"}, {"content", "hi"}};
    QWidget other;
    emit plugin->dataRequested(&other, request);
    EXPECT_TRUE(road->calls.isEmpty());
    emit plugin->dataRequested(data.m_pMainChatTip, request);
    emit plugin->dataRequested(data.m_pDesktopChatTip, request);
    EXPECT_EQ(road->calls, (QStringList{"chat to all: hi [teacher]", "chat to all: hi [teacher]"}));
}

TEST_F(ChatTipsTest, TheMuteStateReachesBothTips)
{
    manager->createChatOverlayBar();
    for (bool muted : {true, false}) {
        plugin->received.clear();
        road->chatMuted = muted;
        manager->updateChatPluginStatus(false);
        ASSERT_EQ(plugin->received.size(), 2);
        EXPECT_EQ(plugin->received[0].first, data.m_pMainChatTip.data());
        EXPECT_EQ(plugin->received[1].first, data.m_pDesktopChatTip.data());
        for (const auto& r : plugin->received) EXPECT_EQ(r.second, QJsonObject({{"chatMute", muted}}));
    }
    // Without the records nothing is sent.
    plugin->received.clear();
    road->chatMuted.reset();
    manager->updateChatPluginStatus(false);
    EXPECT_TRUE(plugin->received.isEmpty());
    // Only the local user's own chat mute counts.
    road->chatMuted = true;
    manager->onChatMutedStatusChanged("ann");
    EXPECT_TRUE(plugin->received.isEmpty());
    manager->onChatMutedStatusChanged("me");
    EXPECT_EQ(plugin->received.size(), 2);
}

// The tips are made as the meeting starts, after the room's mute was told: each reads it as it is
// made, as the room's handler would (a host is not held by the room's mute).
TEST_F(ChatTipsTest, TipsMadeInAMutedRoomReadItsMute)
{
    const struct {
        std::optional<bool> muted;
        bool host;
        int told;
        bool mute;  // what they are told
    } cases[] = {{true, false, 2, true}, {false, false, 2, false}, {true, true, 2, false}, {std::nullopt, false, 0, false}};
    for (const auto& c : cases) {
        delete data.m_pMainChatTip.data();
        delete data.m_pDesktopChatTip.data();
        plugin->received.clear();
        road->chatMuted = c.muted;
        road->host = c.host;
        manager->createChatOverlayBar();
        ASSERT_EQ(plugin->received.size(), c.told) << c.host;
        for (const auto& r : plugin->received) EXPECT_EQ(r.second, QJsonObject({{"chatMute", c.mute}}));
    }
    // Tips already there are not told again by a second call.
    plugin->received.clear();
    road->host = false;
    road->chatMuted = true;
    manager->createChatOverlayBar();
    EXPECT_TRUE(plugin->received.isEmpty());
}

// A rejoin keeps the tips, and the rejoined meeting's chat mute comes as its state, not as a
// change: each start tells the tips kept from before it once, as it stands now.
TEST_F(ChatTipsTest, TipsKeptThroughARejoinReadTheRejoinedMeetingsMute)
{
    manager->onMeetingStarted();
    ASSERT_EQ(plugin->made.size(), 2);
    for (bool muted : {true, false}) {
        plugin->received.clear();
        road->chatMuted = muted;
        manager->onMeetingStarted();  // the rejoin's start
        EXPECT_EQ(plugin->made.size(), 2);
        ASSERT_EQ(plugin->received.size(), 2) << muted;
        for (const auto& r : plugin->received) EXPECT_EQ(r.second, QJsonObject({{"chatMute", muted}}));
    }
}

// All chat muted and the host role moves: at each role change and each change of the room's mute
// both tips read the mute as it then stands, the host's open, and a muted tip's Send goes nowhere.
TEST_F(ChatTipsTest, EveryRoleChangeAndRoomMuteRereadsTheMute)
{
    manager->createChatOverlayBar();
    road->chatMuted = true;
    const auto told = [&] {
        std::vector<bool> mutes;
        for (const auto& r : plugin->received) mutes.push_back(r.second.value("chatMute").toBool());
        plugin->received.clear();
        return mutes;
    };
    const QJsonObject send{{"cmd", "onSendChatMsg"}, {"uid", "all"}, {"content", "muted msg"}};
    const struct {
        bool host;
        bool muted;       // the lists' say
        bool roleChange;  // else the room's mute changed
        bool mute;        // what both tips are told
    } steps[] = {{false, true, true, true}, {true, true, true, false}, {true, false, false, false},
                 {true, true, false, false}, {false, true, true, true}, {false, false, false, false}};
    for (const auto& step : steps) {
        told();
        road->host = step.host;
        road->chatMuted = step.muted;
        if (step.roleChange)
            manager->onUserRoleChanged("me");
        else
            manager->onChatroomMuteStatusChanged(step.muted);
        EXPECT_EQ(told(), (std::vector<bool>{step.mute, step.mute})) << step.host << step.muted << step.roleChange;
        road->calls.clear();
        manager->sendChatMessage(send);
        EXPECT_EQ(road->calls.size(), step.mute ? 0 : 1) << step.host << step.muted << step.roleChange;
    }
}

namespace {

// A board that records what the toolbar manager gives it.
class FakeBoard : public QBrushHelper {
public:
    using QBrushHelper::QBrushHelper;
    QStringList calls;
    void setMoxAppId(const QString& v) override { calls << "app " + v; }
    void setMeetingToken(const QString& v) override { calls << "token " + v; }
    void setMeetingDomain(const QString& v) override { calls << "domain " + v; }
    void setBackgroundImage(const QString& image, const QString& thumbs, QSize) override
    {
        calls << "background " + image + " " + thumbs;
    }
    void setPenWidth(int w) override { calls << QString("pen width %1").arg(w); }
    void setFontSize(int s) override { calls << QString("font size %1").arg(s); }
    void setEraserSize(int s) override { calls << QString("eraser %1").arg(s); }
    void setPenColor(const QColor& c) override { calls << "pen colour " + c.name(); }
    void setFontColor(const QColor& c) override { calls << "font colour " + c.name(); }
    void changeMode(Mode m) override { calls << QString("mode %1").arg(int(m)); }
    // A board's isVisible() tells whether its drawing surface exists; this one has none.
    void setVisible(bool v) override
    {
        shown = v;
        QBrushHelper::setVisible(v);
    }
    bool shown = false;
};

class BoardTest : public ToolbarTest {
protected:
    void SetUp() override
    {
        ToolbarTest::SetUp();
        QSketchSdk::instance()->setMaker([this](const QString& id, bool, int, QWidget* parent) -> QBrushHelper* {
            ++made;
            boardIds << id;
            return new FakeBoard(parent);
        });
        side = new SideBar(parent);
        data.m_pSideBar = side;
        road->mode = 2;
    }
    void TearDown() override
    {
        delete data.m_pBrushHelper.data();
        QSketchSdk::instance()->setMaker({});
        ToolbarTest::TearDown();
    }
    FakeBoard* board() { return dynamic_cast<FakeBoard*>(data.m_pBrushHelper.data()); }
    int made = 0;
    QStringList boardIds;
    SideBar* side = nullptr;
};

}  // namespace

TEST_F(BoardTest, TeachingModeMakesOneBoardWithTheMeetingsValues)
{
    manager->onMeetingStarted();
    ASSERT_TRUE(board());
    EXPECT_EQ(boardIds, QStringList{"me"});
    EXPECT_EQ(board()->calls,
              (QStringList{"app app-1", "token token-1", "domain example.org", "background bg.png /tmp/thumb"}));
    EXPECT_TRUE(board()->shown);
    EXPECT_FALSE(board()->isEnabled());
    // Again: the same board, given the values again, drawing off until the history is in.
    board()->setEnabled(true);
    board()->calls.clear();
    manager->createBrushHelper();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(board()->calls.size(), 4);
    EXPECT_FALSE(board()->isEnabled());
    // A mode change to teaching mode with a board makes none.
    manager->onMeetingModeChanged(2);
    EXPECT_EQ(made, 1);
}

// The side bar's tools act on the board the manager made.
TEST_F(BoardTest, TheSideBarsToolsDrawOnTheBoardItMade)
{
    manager->createBrushHelper();
    ASSERT_TRUE(board());
    board()->calls.clear();
    side->button("toolButtonMouse")->click();
    side->button("toolButtonEraser")->click();
    EXPECT_EQ(board()->calls, (QStringList{"mode 5", "mode 8"}));
}

TEST_F(BoardTest, MeetingModeStartMakesNoBoard)
{
    road->mode = 1;
    manager->onMeetingStarted();
    EXPECT_EQ(made, 0);
    manager->onMeetingModeChanged(2);
    EXPECT_EQ(made, 1);
}

TEST_F(BoardTest, TheFirstHistoryGivesTheDefaultPensAndTheRightToDraw)
{
    manager->createBrushHelper();
    road->brush = true;
    emit board()->historySyncFinished();
    EXPECT_EQ(board()->calls.mid(4), (QStringList{"pen width 8", "font size 30", "eraser 30", "pen colour #fd2c0a",
                                                  "font colour #fd2c0a", "mode 1"}));
    EXPECT_TRUE(board()->isEnabled());
    // Once the board reported its tool, a later history keeps the user's pens.
    emit board()->modeChanged(QBrushHelper::Line);
    board()->calls.clear();
    road->brush = false;
    emit board()->historySyncFinished();
    EXPECT_TRUE(board()->calls.isEmpty());
    EXPECT_FALSE(board()->isEnabled());
}

namespace {
class MissedSnapshotSync : public FreeLayoutSync {
public:
    void syncFreeLayouts() override {}
    bool takeSnapshotMissed() override { return std::exchange(missed, false); }
    bool missed = false;
};
}  // namespace

// A restore that ended without its snapshot reset the board under the user's tools: the history's
// end gives it those the side bar shows; any other end leaves the board's own.
TEST_F(BoardTest, AHistoryWithoutItsSnapshotGetsTheSideBarsToolsAgain)
{
    auto sync = std::make_shared<MissedSnapshotSync>();
    data.m_pSyncData = sync;
    manager->createBrushHelper();
    emit board()->historySyncFinished();
    side->penPanel()->onPenWidthChanged(12);
    emit board()->modeChanged(QBrushHelper::Eraser);
    board()->calls.clear();
    sync->missed = true;
    emit board()->historySyncFinished();
    EXPECT_EQ(board()->calls, (QStringList{"pen width 12", "eraser 30", "mode 8"}));
    board()->calls.clear();
    emit board()->historySyncFinished();
    EXPECT_TRUE(board()->calls.isEmpty());
}

// A new board reports tools of its own before its first history is in (drawing off, the replay's
// reset): the history still gives it the default pens, the text's red among them.
TEST_F(BoardTest, ToolsANewBoardReportsBeforeItsFirstHistoryKeepItsDefaultPens)
{
    manager->createBrushHelper();
    emit board()->modeChanged(QBrushHelper::Mouse);
    emit board()->modeChanged(QBrushHelper::FreePen);
    emit board()->historySyncFinished();
    EXPECT_TRUE(board()->calls.contains("font colour #fd2c0a")) << board()->calls.join(", ").toStdString();
    EXPECT_TRUE(board()->calls.contains("mode 1"));
    // A board made anew is a new board.
    road->mode = 1;
    manager->recreateBrushHelper();
    manager->createBrushHelper();
    ASSERT_TRUE(board());
    emit board()->modeChanged(QBrushHelper::Mouse);
    emit board()->historySyncFinished();
    EXPECT_TRUE(board()->calls.contains("font colour #fd2c0a")) << board()->calls.join(", ").toStdString();
}

// A student given or refused the right to draw during the class: the board follows at once,
// without waiting for the next history.
TEST_F(BoardTest, ARightToDrawChangedDuringTheClassReachesTheBoard)
{
    manager->createBrushHelper();
    ASSERT_TRUE(board());
    road->brush = true;
    manager->onAuthorizedChanged("me", true);
    EXPECT_TRUE(board()->isEnabled());
    road->brush = false;
    manager->onUserRoleChanged("me");
    EXPECT_FALSE(board()->isEnabled());
}

TEST_F(BoardTest, AnotherBoardInMeetingModeOnlyDropsTheOldOne)
{
    manager->createBrushHelper();
    side->m_bNeedInitBrush = false;
    road->mode = 1;
    manager->recreateBrushHelper();
    EXPECT_FALSE(data.m_pBrushHelper);
    EXPECT_TRUE(side->m_bNeedInitBrush);
    EXPECT_EQ(made, 1);
}

TEST_F(BoardTest, TheBreakoutHubsBoardAnnouncementDropsTheOldBoard)
{
    // The hub is wired when the manager is made: make one that sees it.
    FakeBreakoutHub hub;
    BreakoutHelper::setInstance(&hub);
    manager = std::make_unique<MeetingToolbarManager>(road);
    BreakoutHelper::setInstance(nullptr);
    manager->init(parent, &data);
    manager->createBrushHelper();
    ASSERT_TRUE(data.m_pBrushHelper);
    side->m_bNeedInitBrush = false;
    road->mode = 1;
    emit hub.SgnBlackboardId(7);
    QCoreApplication::processEvents();
    EXPECT_FALSE(data.m_pBrushHelper);
    EXPECT_TRUE(side->m_bNeedInitBrush);
}

TEST_F(BoardTest, BoardErrorsAreReported)
{
    manager->createBrushHelper();
    const struct {
        int error;
        QStringList reports;
    } cases[] = {
        {1, {"ERROR-CREATE-BLACKBOARD-FAIL:EnvLessThanWin7"}},
        {2, {"ERROR-CREATE-BLACKBOARD-FAIL:EnvDWMDisable"}},
        {3, {}},
        {4, {"ERROR-CREATE-BLACKBOARD-FAIL:DirectXVersionTooOld",
             "warn:Your DirectX version is too low, please upgrade to the latest one."}},
        {5, {}},
        {6, {}},
    };
    for (const auto& c : cases) {
        road->errors.clear();
        emit board()->brushError(QBrushHelper::Error(c.error));
        EXPECT_EQ(road->errors, c.reports) << c.error;
    }
    road->errors.clear();
    emit board()->loadSnapFinished(false, 42);
    emit board()->loadSnapFinished(true, 0);
    EXPECT_EQ(road->errors, QStringList{"ERROR-OPEN-SNAPSHOT-FAIL:42"});
}

// Neighbours reach these by name; a plain member would make the call a logged no-op.
TEST(ToolbarByName, MethodsCalledByNameAreOnTheMetaObjects)
{
    const struct {
        const QMetaObject* meta;
        const char* signature;
    } cases[] = {
        {&MeetingToolbarManager::staticMetaObject, "recreateBrushHelper()"},
        {&RecordToolbarWidget::staticMetaObject, "setLockBtnVisible(bool)"},
    };
    for (const auto& c : cases)
        EXPECT_GE(c.meta->indexOfMethod(c.signature), 0) << c.meta->className() << "::" << c.signature;
}

// The application data takes the meeting window by its class name.
class MeetingMainWindow : public QWidget {
    Q_OBJECT
};

namespace {

// A remote drawer's label stands where his pen is: the board reports the point on its own drawing
// surface, which lies inside the meeting window away from its corner.
TEST_F(ToolbarTest, AnAuthorLabelStandsAtTheRemotePen)
{
    road->mode = 2;
    MeetingMainWindow main;
    main.resize(1280, 760);
    auto* content = new QWidget(&main);
    content->setGeometry(20, 40, 1240, 700);
    AppData* app = Singleton<AppData>::instance();
    app->modalWidgetParent = &main;
    app->contentWidget = content;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    manager->createBrushHelper();
    auto* board = qobject_cast<QBrushHelper*>(data.m_pBrushHelper.data());
    ASSERT_TRUE(board && board->surface());
    const QPoint pen(100, 50);
    emit board->updateAuthorLabel("ann", pen.x(), pen.y());
    auto* label = main.findChild<AuthorLabel*>();
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->pos(), board->surface()->mapTo(&main, pen));
    EXPECT_NE(label->pos(), pen);
    // Another board (a breakout room's) takes the labels of the old one's drawers along: its
    // pen-up, which hides a label, never comes. A drawer on the new board gets a label again.
    manager->recreateBrushHelper();
    EXPECT_FALSE(data.m_pBrushHelper);
    EXPECT_FALSE(label->isVisible());
    manager->createBrushHelper();
    board = qobject_cast<QBrushHelper*>(data.m_pBrushHelper.data());
    ASSERT_TRUE(board);
    emit board->updateAuthorLabel("ann", pen.x(), pen.y());
    const QList<AuthorLabel*> shown = [&main] {
        QList<AuthorLabel*> out;
        for (AuthorLabel* l : main.findChildren<AuthorLabel*>())
            if (l->isVisible()) out << l;
        return out;
    }();
    EXPECT_EQ(shown.size(), 1);
    delete board;
    app->modalWidgetParent = nullptr;
    app->contentWidget = nullptr;
}

}  // namespace

#include "ToolbarTest.moc"
