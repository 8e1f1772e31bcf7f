#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "AppData.h"
#include "MeetingShareManager.h"
#include "hubs/ToastManager.h"
#include "native/MeetingShareManagerMac.h"
#include "native/ShareToolbarVC.h"
#include "util/MacWidgetHelper.h"
#include "util/Singleton.h"

namespace {

class FakeShareRoad : public ShareRoad {
public:
    bool permission = true, canStart = true, sharing = false, border = true;
    QStringList calls;
    bool hasPermission() override { return permission; }
    bool canStartShare() override { return canStart; }
    bool isSelfSharing() override { return sharing; }
    bool isShowGreenBorderWhenShare() override { return border; }
    void startMonitorShare(int index, const QString&) override { calls << QString("screen %1").arg(index); }
    void startAppShare(quint64 window) override { calls << QString("window %1").arg(window); }
    void stopShare() override { calls << "stop"; }
    void blockWindowFromScreenShare(QWidget* w) override { calls << "block " + w->objectName(); }
    void leaveFullScreen() override { calls << "leave full screen"; }
    QRect primaryAvailableGeometry() override { return QRect(0, 0, 1000, 700); }
    void log(int, const QString&) override {}
};

// Stands in for the share layer's widgets: records the slots the manager drives.
class FakeShareWidget : public QWidget {
    Q_OBJECT
public:
    bool paused = false, watching = false;
    QRect placedFor;
    int listUpdates = 0;
public slots:
    void updateShareStatus(bool p) { paused = p; }
    void watchUnshown(bool on) { watching = on; }
    void on_slot_updatePos(const QRect& r) { placedFor = r; }
    void setRecordToolbarRect(const QRect& r) { placedFor = r; }
    void setShareInfo() {}
    void updateItemList() { ++listUpdates; }
    void on_toolButtonSharePCAudio_clicked() { ++soundClicks; }

public:
    int soundClicks = 0;
signals:
    void sgnShareBegined();
};

class ShareManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ShareWidgetMakers m;
        m.toolbar = [] {
            auto* w = new FakeShareWidget;
            w->setObjectName("toolbar");
            return w;
        };
        m.frame = [] {
            auto* w = new FakeShareWidget;
            w->setObjectName("frame");
            return w;
        };
        setShareWidgetMakers(m);
        road = std::make_shared<FakeShareRoad>();
        manager = std::make_unique<MeetingShareManager>(road);
        manager->init(nullptr, &data);
        Singleton<AppData>::instance()->shareSource = ShareSourceInfo{};
    }
    void TearDown() override
    {
        manager.reset();
        delete data.m_pShareToolbar.data();
        delete data.m_pShareFrame.data();
        delete data.m_pShareSelectDialog.data();
        setShareWidgetMakers({});
    }
    static QWidget* panel() { return MacShareManager::shareInstance()->window(); }
    FakeShareWidget* toolbar() { return static_cast<FakeShareWidget*>(data.m_pShareToolbar.data()); }
    FakeShareWidget* frame() { return static_cast<FakeShareWidget*>(data.m_pShareFrame.data()); }

    LeftPanelViewPrivate data;
    std::shared_ptr<FakeShareRoad> road;
    std::unique_ptr<MeetingShareManager> manager;
};

TEST_F(ShareManagerTest, ShareStartedHereShowsFrameAndToolbarUntilItStops)
{
    ASSERT_NE(toolbar(), nullptr);
    EXPECT_TRUE(toolbar()->isHidden());
    manager->showShareSelectUI();
    EXPECT_EQ(road->calls, QStringList({"screen 0"}));
    const QRect screen = Singleton<AppData>::instance()->shareSource.rect;
    road->calls.clear();
    road->sharing = true;
    manager->onShareStatusChanged(2);
    EXPECT_TRUE(frame()->isVisible());
    // The user sees the native panel; the widget toolbar is only placed and relays.
    ASSERT_NE(panel(), nullptr);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_FALSE(toolbar()->isVisible());
    EXPECT_EQ(toolbar()->placedFor, screen);
    EXPECT_EQ(road->calls, QStringList({"block frame", "block toolbar"}));
    manager->onShareStatusChanged(7);
    EXPECT_TRUE(toolbar()->paused);
    EXPECT_TRUE(frame()->paused);
    EXPECT_FALSE(MacShareManager::shareInstance()->shareToolbarVC()->isShareOn);
    manager->onShareStatusChanged(8);
    EXPECT_FALSE(toolbar()->paused);
    EXPECT_TRUE(MacShareManager::shareInstance()->shareToolbarVC()->isShareOn);
    manager->onShareStatusChanged(3);
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_FALSE(toolbar()->isVisible());
    EXPECT_FALSE(panel()->isVisible());
}

// The float window stays the small window of its own while the own share runs: handed to the
// active-speaker panel it showed no thumbnails in a panel sized for a tile per participant.
TEST_F(ShareManagerTest, TheFloatWindowStaysItsOwnWindowWhileSharing)
{
    QStringList seen;
    NativeWindowHandlers saved = MacWidgetHelper::nativeWindowHandlers();
    NativeWindowHandlers handlers;
    handlers.showVoiceActiveWindow = [&seen](QWidget* view) { seen << "show " + (view ? view->objectName() : "none"); };
    handlers.hideVoiceActiveWindow = [&seen] { seen << "hide"; };
    MacWidgetHelper::setNativeWindowHandlers(handlers);
    QWidget floating;
    floating.setObjectName("float");
    floating.show();
    data.m_pFloatVideoView = &floating;
    road->sharing = true;
    manager->onShareStatusChanged(2);
    EXPECT_TRUE(floating.isWindow());
    EXPECT_TRUE(floating.isVisible());
    manager->onShareStatusChanged(3);
    manager->onShareStatusChanged(2);
    manager->onMeetingEnded();
    MacWidgetHelper::setNativeWindowHandlers(saved);
    EXPECT_TRUE(seen.isEmpty()) << seen.join(", ").toStdString();
    EXPECT_TRUE(floating.isVisible());
}

TEST_F(ShareManagerTest, WindowShareLeavesFullScreenAndPlacesForTheScreen)
{
    ShareSourceInfo& source = Singleton<AppData>::instance()->shareSource;
    source.type = 1;
    source.id = 77;
    manager->onSelfShareStarted();
    EXPECT_EQ(road->calls, QStringList({"leave full screen", "window 77"}));
    road->border = false;
    manager->onShareStatusChanged(2);
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_EQ(toolbar()->placedFor, QRect(0, 0, 1000, 700));
    // Without a frame too the panel learns the shared window, which it checks before a hand resume,
    // and the unshown frame watches it: nothing else ends the share once the window closes.
    EXPECT_EQ(MacShareManager::shareInstance()->shareToolbarVC()->shareWid, 77u);
    EXPECT_TRUE(frame()->watching);
    manager->onShareStatusChanged(3);
    EXPECT_FALSE(frame()->watching);
}

TEST_F(ShareManagerTest, RefusedChecksOpenNothingAndLeavingStopsTheShare)
{
    road->permission = false;
    manager->showShareSelectUI();
    road->permission = true;
    road->canStart = false;
    manager->showShareSelectUI();
    EXPECT_TRUE(road->calls.isEmpty());
    road->sharing = true;
    manager->onShareStatusChanged(2);
    manager->onMeetingEnded();
    EXPECT_EQ(road->calls.last(), "stop");
    EXPECT_FALSE(toolbar()->isVisible());
}

TEST_F(ShareManagerTest, SourceDialogOpensOnceAndClosesWhenAnotherShares)
{
    ShareWidgetMakers m;
    m.selectDialog = [](QWidget*) { return new FakeShareWidget; };
    setShareWidgetMakers(m);
    manager->showShareSelectUI();
    auto* dialog = static_cast<FakeShareWidget*>(data.m_pShareSelectDialog.data());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    manager->showShareSelectUI();
    EXPECT_EQ(dialog->listUpdates, 1);
    Singleton<AppData>::instance()->shareSource.type = 2;
    emit dialog->sgnShareBegined();
    EXPECT_EQ(road->calls, QStringList({"screen 0"}));
    manager->onShareStatusChanged(4);
    EXPECT_FALSE(dialog->isVisible());
}

// The meeting's end takes the source choice with it, shared or not, so no source is confirmed into
// a meeting that is gone.
TEST_F(ShareManagerTest, TheMeetingsEndClosesTheSourceDialog)
{
    ShareWidgetMakers m;
    m.selectDialog = [](QWidget*) { return new FakeShareWidget; };
    setShareWidgetMakers(m);
    for (const bool sharing : {false, true}) {
        road->sharing = false;
        manager->showShareSelectUI();
        QWidget* dialog = data.m_pShareSelectDialog.data();
        ASSERT_TRUE(dialog && dialog->isVisible()) << sharing;
        road->sharing = sharing;
        manager->onMeetingEnded();
        EXPECT_FALSE(dialog->isVisible()) << sharing;
    }
}

struct ToastTexts : ToastManager {
    QStringList texts;
    void showToast(int, const QString& text, QPoint, int) override { texts << text; }
};

// A source confirmed while the own share runs. Window to window the capture changes in place with
// no new status, so the manager moves the panel and the toolbar itself; from a screen to a window
// the share starts anew (its statuses follow); a screen or the whiteboard is never taken over a
// running share: refused with a word, the record naming the running source again.
TEST_F(ShareManagerTest, ASourcePickedWhileSharingIsSwitchedOrRefused)
{
    struct Case {
        int runningType;
        quint64 runningId;
        int pickedType;
        quint64 pickedId;
        QStringList calls;
        bool refused;
    } cases[] = {
        {1, 5, 1, 9, {"leave full screen", "window 9"}, false},
        {2, 0, 1, 9, {"leave full screen", "window 9"}, false},
        {1, 5, 2, 0, {}, true},
        {2, 0, 2, 1, {}, true},
        {1, 5, 3, 0, {}, true},
    };
    ToastTexts toasts;
    ToastManager::setInstance(&toasts);
    ShareSourceInfo& source = Singleton<AppData>::instance()->shareSource;
    for (const Case& c : cases) {
        const std::string row = QString("%1 -> %2").arg(c.runningType).arg(c.pickedType).toStdString();
        source = ShareSourceInfo{};
        source.type = c.runningType;
        source.id = c.runningId;
        road->sharing = true;
        manager->onShareStatusChanged(2);
        road->calls.clear();
        toasts.texts.clear();
        toolbar()->placedFor = QRect();
        source.type = c.pickedType;
        source.id = c.pickedId;
        manager->onSelfShareStarted();
        EXPECT_EQ(road->calls, c.calls) << row;
        EXPECT_EQ(source.type, c.refused ? c.runningType : c.pickedType) << row;
        EXPECT_EQ(source.id, c.refused ? c.runningId : c.pickedId) << row;
        EXPECT_EQ(toasts.texts.size(), c.refused ? 1 : 0) << row;
        if (c.runningType == 1 && !c.refused) {
            EXPECT_EQ(MacShareManager::shareInstance()->shareToolbarVC()->shareWid, c.pickedId) << row;
            EXPECT_EQ(toolbar()->placedFor, QRect(0, 0, 1000, 700)) << row;
        }
        manager->onShareStatusChanged(3);
    }
    ToastManager::setInstance(nullptr);
}

// The captured window changes in place and no share status comes: a paused share stays paused on
// the frame, the widget toolbar and the panel; a running one stays running.
TEST_F(ShareManagerTest, AWindowSwitchedToKeepsTheSharesPause)
{
    ShareSourceInfo& source = Singleton<AppData>::instance()->shareSource;
    ShareToolbarVC* panelVC = MacShareManager::shareInstance()->shareToolbarVC();
    for (const bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        source = ShareSourceInfo{};
        source.type = 1;
        source.id = 5;
        road->sharing = true;
        manager->onShareStatusChanged(2);
        manager->onShareStatusChanged(paused ? 7 : 8);
        source.id = 9;
        manager->onSelfShareStarted();
        EXPECT_EQ(frame()->paused, paused);
        EXPECT_EQ(toolbar()->paused, paused);
        EXPECT_EQ(panelVC->isShareOn, !paused);
        manager->onShareStatusChanged(3);
    }
    // A new share starts running, whatever the last one ended in.
    manager->onShareStatusChanged(2);
    manager->onShareStatusChanged(7);
    manager->onShareStatusChanged(3);
    source.id = 5;
    manager->onShareStatusChanged(2);
    source.id = 9;
    manager->onSelfShareStarted();
    EXPECT_FALSE(frame()->paused);
    EXPECT_TRUE(panelVC->isShareOn);
    manager->onShareStatusChanged(3);
}

// The computer's sound ticked for a window switched to goes along as it does with a new share.
TEST_F(ShareManagerTest, TheSoundTickedForASwitchedWindowGoesAlong)
{
    QStringList alerts;
    ShareToolbarVC::setAlertPresenter(
        [&alerts](QWidget*, const QString& text, const QStringList&, std::function<void(bool)>) { alerts << text; });
    Singleton<AppData>::instance()->pcAudioConnected = false;  // the start asks to join with the device
    ShareSourceInfo& source = Singleton<AppData>::instance()->shareSource;
    source.type = 1;
    source.id = 5;
    road->sharing = true;
    manager->onShareStatusChanged(2);
    ASSERT_TRUE(alerts.isEmpty());
    source.id = 9;
    source.shareComputerSound = true;
    manager->onSelfShareStarted();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(toolbar()->soundClicks, 1);
    EXPECT_EQ(alerts.size(), 1);
    manager->onShareStatusChanged(3);
    ShareToolbarVC::setAlertPresenter({});
}

// The toolbar and the frame are windows of their own, made for one meeting: they go with its
// manager. Windows that the manager found in the window set are not its own to delete.
TEST_F(ShareManagerTest, TheShareWindowsGoWithTheirMeeting)
{
    const QPointer<QWidget> madeToolbar = toolbar(), madeFrame = frame();
    ASSERT_TRUE(madeToolbar && madeFrame);
    EXPECT_FALSE(madeToolbar->parent());
    EXPECT_FALSE(madeFrame->parent());
    manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(madeToolbar) << "the share toolbar outlives its meeting";
    EXPECT_FALSE(madeFrame) << "the share frame outlives its meeting";

    FakeShareWidget found;
    data.m_pShareToolbar = &found;
    manager = std::make_unique<MeetingShareManager>(road);
    manager->init(nullptr, &data);
    EXPECT_EQ(data.m_pShareToolbar, &found);
    manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(data.m_pShareToolbar, &found);
    data.m_pShareToolbar = nullptr;
}

}  // namespace

#include "ShareManagerTest.moc"
