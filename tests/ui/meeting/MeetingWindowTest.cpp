#include <tuple>
#include <gtest/gtest.h>

#include <QRubberBand>
#include <zuvsdk/IMeetingVideoController.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <thread>

#include "base/FramelessHelper.h"
#include "AppData.h"
#include "BreakoutCoordinator.h"
#include "CaptureMac.h"
#include "ChatHub.h"
#include "ChatPanel.h"
#include "PluginMgr.h"
#include "ConferenceManager.h"
#include "ConferencePrompts.h"
#include "LeftPanelView.h"
#include "LocalRecordService.h"
#include "FreedObjectWatch.h"
#include "MeetingFakes.h"
#include "MeetingMainWindow.h"
#include "MeetingMenuManager.h"
#include "MeetingToastManager.h"
#include "ToastWidgets.h"
#include "MeetingVideoManagerEx.h"
#include "ShareContainer.h"
#include "ShareFrameWidget.h"
#include "MeetingShareManager.h"
#include "native/MeetingShareManagerMac.h"
#include "TitleBarView.h"
#include "UserVideoManager.h"
#include "VideoDockArea.h"
#include "VideoFakes.h"
#include "MeetingChatView.h"
#include "MeetingDialog.h"
#include "RosterRegistry.h"
#include "hubs/QUIService.h"
#include "hubs/RecordService.h"
#include "hubs/StudentInfo.h"
#include "hubs/ToolPanelHub.h"
#include "WebBridge.h"
#include "VideoLabelView.h"
#include "WindowManagerState.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/CustomMessageDialog.h"
#include "labels/ZUVLoadingWidget.h"
#include "util/Singleton.h"
#include "AdmissionService.h"
#include "hubs/ApplyJoinService.h"

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(10);
    return done();
}

// Delivers what the left panel queued to itself (its toasts go through its own queued signal).
void settle(QObject* panel)
{
    // Twice: a hop to the main thread may queue the toast in its turn.
    for (int i = 0; i < 2; ++i) QCoreApplication::sendPostedEvents(panel, QEvent::MetaCall);
}

// Runs `fn` on a thread of its own, as the SDK's callback queue would.
void fromWorker(std::function<void()> fn)
{
    std::thread(std::move(fn)).join();
}

class SdkVideo : public ZUVSDK::IUserVideo {
public:
    SdkVideo(std::wstring u, std::wstring d, int left = 1) : uid(std::move(u)), did(std::move(d)), count(left) {}
    const wchar_t* getUserId() override { return uid.c_str(); }
    const wchar_t* getDeviceId() override { return did.c_str(); }
    int getVideoStatus() override { return 0; }
    int getVideoType() override { return 0; }
    int getVideoCount() override { return count; }
    std::wstring uid, did;
    int count;
};

class MeetingWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<FakeVideoBackend>();
        videos = backend.get();
        for (const char* id : {"me", "boss", "ann"})
            videos->participants[id] =
                ParticipantFacts{QString(id) == "boss", QString(id) == "me", true, 100, {}};
        Singleton<UserVideoManager>::instance()->setBackend(std::move(backend));
        Singleton<AppData>::instance()->closeFlag = true;
        Singleton<AppData>::instance()->meetingLeft = false;
        window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
    }
    void TearDown() override
    {
        delete window;
        QTest::qWait(20);  // queued close requests of the leave
        Singleton<UserVideoManager>::instance()->uninit();
    }
    // Installs the meeting hub and rebuilds the window so that it connects to it.
    struct HubScope {
        ~HubScope() { QMeetingService::setInstance(nullptr); }
    };
    [[nodiscard]] HubScope withHub(TestMeetingHub& hub)
    {
        QMeetingService::setInstance(&hub);
        delete window;
        window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
        return {};
    }
    void start()
    {
        window->show();
        window->onSlotMeetingStatusChanged(3, {}, 0);
    }

    FakeMeetingServices::State st;
    FakeVideoBackend* videos = nullptr;
    MeetingMainWindow* window = nullptr;
};

}  // namespace

TEST_F(MeetingWindowTest, OpensDisabledAndStartsOnStatusThreeFromTheSdkThread)
{
    TestMeetingHub hub;
    const HubScope scope = withHub(hub);
    window->show();
    EXPECT_FALSE(window->isEnabled());
    EXPECT_TRUE(window->loadingWidget()->isVisible());
    EXPECT_FALSE(window->titleBar()->isVisible());

    fromWorker(
        [] { ConferenceManager::getInstance()->onMeetingStatusChanged(ZUVSDK::MeetingStatus(3), "", 0); });
    ASSERT_TRUE(waitFor([&] { return window->isEnabled(); }));
    EXPECT_TRUE(window->titleBar()->isVisible());
    EXPECT_TRUE(waitFor([&] { return !window->loadingWidget()->isVisible(); }));
    EXPECT_TRUE(waitFor([&] { return window->meetingStarted(); }));
}

// A meeting starts with no published cameras and multi-camera mode off, whatever the last one left;
// so does a rejoin, whose new engine publishes only the chosen camera (the dropped one reported no stop).
TEST_F(MeetingWindowTest, AMeetingStartsWithoutTheLastMeetingsCameras)
{
    MeetingMenuManager* menus = Singleton<MeetingMenuManager>::instance();
    for (const bool rejoin : {false, true}) {
        SCOPED_TRACE(rejoin ? "rejoin" : "start");
        menus->onExternalVideoCaptureStateChanged("cam-2", 1);
        Singleton<AppData>::instance()->multiCameraEnabled = true;
        if (rejoin) {
            window->onSlotMeetingStatusChanged(7, {}, 10);
            ASSERT_TRUE(waitFor([&] { return st.rejoins == 1; }));
            window->onSlotMeetingStatusChanged(3, {}, 0);
        } else {
            start();
        }
        EXPECT_TRUE(menus->selectedCameras().isEmpty());
        EXPECT_FALSE(Singleton<AppData>::instance()->multiCameraEnabled);
    }
}

TEST_F(MeetingWindowTest, TilesAppearForParticipantsAndTheirVideo)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    panel->onUserOnline("me");
    panel->onUserOnline("ann");
    VideoDockArea* dock = panel->d()->m_pVideoDockArea;
    ASSERT_TRUE(waitFor([&] { return dock->shownTiles().size() == 2; }));
    EXPECT_TRUE(dock->isVisible());

    fromWorker([] { ConferenceManager::getInstance()->onUserVideoAvalible(new SdkVideo(L"ann", L"cam-1")); });
    ASSERT_TRUE(waitFor([&] {
        for (VideoContainer* t : dock->shownTiles())
            if (t->deviceId() == "cam-1") return true;
        return false;
    }));
    for (VideoContainer* t : dock->shownTiles()) EXPECT_FALSE(t->geometry().isEmpty());

    panel->onUserOffline("ann");
    EXPECT_TRUE(waitFor([&] { return dock->shownTiles().size() == 1; }));
}

TEST_F(MeetingWindowTest, ANewHostLeadsTheGallery)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    videos->participants["boss"].joinTime = 1500;  // both after us
    videos->participants["ann"].joinTime = 2000;
    for (const char* id : {"me", "boss", "ann"}) panel->onUserOnline(id);
    UserVideoManager* registry = Singleton<UserVideoManager>::instance();
    ASSERT_TRUE(waitFor([&] { return registry->getByUserId("ann") != nullptr; }));
    ASSERT_EQ(registry->getByIndex(0)->m_uid, "boss");
    videos->participants["boss"].host = false;
    videos->participants["ann"].host = true;
    panel->onHostChangeNotification("boss");  // each role change is told
    panel->onHostChangeNotification("ann");
    EXPECT_EQ(registry->getByIndex(0)->m_uid, "ann");
}

namespace {

class CountingRecorder : public RecordService {
public:
    int streams = 0, participants = 0, hosts = 0;
    QList<int> layouts;
    void setIsLocalRecording(bool, int) override {}
    void setIsCloudRecording(bool) override {}
    bool isCloudRecording() override { return false; }
    void onRecordPrivilegeChanged(bool) override {}
    void videoStreamChanged() override { ++streams; }
    void participantChanged() override { ++participants; }
    void layoutChanged(int mode) override { layouts << mode; }
    void meetingHostChanged() override { ++hosts; }
};

}  // namespace

TEST_F(MeetingWindowTest, StreamsAndParticipantsThatChangeAreToldToTheRecorder)
{
    TestMeetingHub hub;
    const HubScope scope = withHub(hub);
    CountingRecorder recorder;
    RecordService::setInstance(&recorder);
    struct Uninstall {
        ~Uninstall() { RecordService::setInstance(nullptr); }
    } uninstall;
    start();
    LeftPanelView* panel = window->leftPanel();
    fromWorker([] { ConferenceManager::getInstance()->onUserVideoAvalible(new SdkVideo(L"ann", L"cam-1")); });
    EXPECT_TRUE(waitFor([&] { return recorder.streams == 1; }));
    fromWorker([] { ConferenceManager::getInstance()->onUserVideoRemoved(new SdkVideo(L"ann", L"cam-1")); });
    EXPECT_TRUE(waitFor([&] { return recorder.streams == 2; }));
    emit hub.videoCaptureStateChanged("cam-9", 1);
    EXPECT_TRUE(waitFor([&] { return recorder.streams == 3; }));

    panel->onUserJoinNotification("ann", {}, true);
    EXPECT_EQ(recorder.participants, 1);
    panel->onUserLeaveNotification("ghost", nullptr);  // no record: nobody the recording showed
    EXPECT_EQ(recorder.participants, 1);
    auto info = QSharedPointer<StudentInfo>::create(QString(), QStringLiteral("Ann"), QString());
    panel->onUserLeaveNotification("ann", info);
    EXPECT_EQ(recorder.participants, 2);
    EXPECT_EQ(recorder.streams, 3);
    panel->onHostChangeNotification("boss");
    EXPECT_EQ(recorder.hosts, 1);

    // The layout: chosen on the title bar, or our own share's.
    window->titleBar()->onLayoutSelected(1);
    panel->handleUserShareStatusChanged(2, "me");
    EXPECT_EQ(recorder.layouts, (QList<int>{1, 3}));
    st.inMeeting = false;
    panel->changeVideoLayout(0);
    EXPECT_EQ(recorder.layouts.size(), 2) << "out of the meeting nothing records";
    Singleton<AppData>::instance()->reset();
}

TEST_F(MeetingWindowTest, ArrivalsAndDeparturesFromTheSdkThreadMakeAndDropTiles)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    VideoDockArea* dock = panel->d()->m_pVideoDockArea;
    auto hasDevice = [&](const QString& uid, const QString& did) {
        for (VideoContainer* t : dock->shownTiles())
            if (t->userId() == uid && t->deviceId() == did) return true;
        return false;
    };
    std::vector<ZUVSDK::IParticipantInfo*> none;
    // The local camera came before the local arrival: the arrival keeps its device.
    fromWorker([] { ConferenceManager::getInstance()->onUserVideoAvalible(new SdkVideo(L"me", L"cam-0")); });
    ASSERT_TRUE(waitFor([&] { return hasDevice("me", "cam-0"); }));
    fromWorker([&] { panel->onUserJoin(none, L"me", nullptr); });
    fromWorker([&] { panel->onUserJoin(none, L"ann", nullptr); });
    ASSERT_TRUE(waitFor([&] { return dock->shownTiles().size() == 2; }));
    EXPECT_TRUE(hasDevice("me", "cam-0"));
    EXPECT_TRUE(hasDevice("ann", "0"));

    fromWorker([] { ConferenceManager::getInstance()->onUserVideoAvalible(new SdkVideo(L"ann", L"cam-1")); });
    EXPECT_TRUE(waitFor([&] { return hasDevice("ann", "cam-1"); }));
    fromWorker([&] { panel->onUserLeft(none, L"ann", nullptr); });
    EXPECT_TRUE(waitFor([&] { return dock->shownTiles().size() == 1; }));
    EXPECT_TRUE(hasDevice("me", "cam-0"));
}

// A drop's rejoin clears the registry: an arrival or camera of the old session still queued then
// is dropped, or a user who left during the drop would keep a tile; the new session's still count.
TEST_F(MeetingWindowTest, EventsQueuedBeforeARejoinDoNotBringBackTheOldSessionsUsers)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    VideoDockArea* dock = panel->d()->m_pVideoDockArea;
    UserVideoManager* registry = Singleton<UserVideoManager>::instance();
    auto hasTile = [&](const QString& uid) {
        for (VideoContainer* t : dock->shownTiles())
            if (t->userId() == uid) return true;
        return false;
    };
    std::vector<ZUVSDK::IParticipantInfo*> none;
    panel->onUserJoin(none, L"ann", nullptr);
    SdkVideo camera(L"ann", L"cam-1");
    panel->onUserVideoAvalible(&camera);
    window->onSlotMeetingStatusChanged(7, {}, 10);
    settle(panel);
    EXPECT_EQ(registry->getByUserId("ann"), nullptr);
    EXPECT_FALSE(hasTile("ann"));

    panel->onUserJoin(none, L"boss", nullptr);
    EXPECT_TRUE(waitFor([&] { return registry->getByUserId("boss") != nullptr && hasTile("boss"); }));
    EXPECT_TRUE(waitFor([&] { return st.rejoins == 1; }));
}

// Work queued in a session that a rejoin then resets belongs to it: once the queue runs, the host's
// requests, a toast, a join request and an invitation of the old session show nothing in the new
// one, while the new session's own still show. An invitation queued before its window closed shows
// nothing in the next window either.
TEST_F(MeetingWindowTest, WorkQueuedBeforeARejoinShowsNothingOfTheOldSession)
{
    AdmissionService* admission = AdmissionService::instance();
    TestMeetingHub hub;
    const HubScope scope = withHub(hub);
    UserVideoManager* registry = Singleton<UserVideoManager>::instance();
    BreakoutCoordinator* rooms = BreakoutCoordinator::instance();
    // A box of the host's request waits for its answer: it is seen and refused.
    QStringList boxes;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        LeftPanelView* panel = window->leftPanel();
        for (const auto& [name, box] :
             {std::pair{"microphone", panel->audioRequestDialog()}, std::pair{"camera", panel->videoRequestDialog()}})
            if (box) {
                boxes << name;
                box->close();
            }
    });
    auto runQueue = [&] {
        answer.start();
        // Twice: a hop to the main thread may queue the toast in its turn.
        for (int i = 0; i < 2; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        answer.stop();
    };
    auto applier = QSharedPointer<ApplyUserInfo>::create();
    applier->userName = "Zoe";
    const QString joinToast = "0 " + LeftPanelView::tr("IDS_SOMEONE_APPLY_LINK").arg("Zoe");
    const std::function<void()> rejoin = [&] {
        window->onSlotMeetingStatusChanged(7, {}, 10);
        window->onSlotMeetingStatusChanged(3, {}, 0);
    };
    const std::function<void()> nextWindow = [&] {
        delete window;
        registry->uninit();
        window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
        start();
    };
    const std::function<void()> invite = [] {
        fromWorker([] { MeetingMainWindow::addParticipantInvited("uc-queued", "Guest", ""); });
    };
    const std::function<bool()> invited = [&] { return registry->getByUserId("uc-queued") != nullptr; };
    const struct {
        const char* work;
        bool host;
        std::function<void()> queue, reset;
        std::function<bool()> shown;
    } rows[] = {
        {"microphone request", false, [&] { emit hub.hostRequestStartAudio(); }, rejoin,
         [&] { return boxes.contains("microphone"); }},
        {"camera request", false, [&] { emit hub.hostRequestStartVideo(); }, rejoin,
         [&] { return boxes.contains("camera"); }},
        {"toast", false, [&] { window->leftPanel()->onHostMuteAllAudio(true, false); }, rejoin,
         [&] { return st.toasts.contains("0 Host has set all mutes"); }},
        {"join request", true, [&] { emit admission->sig_addUserItem(applier); }, rejoin,
         [&] { return st.toasts.contains(joinToast); }},
        {"invitation", false, invite, rejoin, invited},
        {"invitation, window closed", false, invite, nextWindow, invited},
        {"board snapshot", false, [&] { fromWorker([&] { window->leftPanel()->onSnapFileReceived(L"", L""); }); },
         rejoin, [&] { return !st.snaps.isEmpty(); }},
        {"board data", false,
         [&] { fromWorker([&] { window->leftPanel()->onSyncDataReceived(L"ann", LR"({"layout":1})"); }); }, rejoin,
         [&] { return st.syncs.contains("ann"); }},
        // The mode's change puts our hand down.
        {"room mode", false, [&] { fromWorker([&] { window->leftPanel()->onRoomModeChanged("class", false); }); },
         rejoin, [&] { return st.handsDown > 0; }},
        {"breakout room assignment", false,
         [&] {
             rooms->inBreakoutRoom = false;
             emit rooms->SgnBreakoutRoomAssigned(5, "Green");
         },
         rejoin, [&] { return rooms->inBreakoutRoom.load(); }},
        {"room mode locked", false, [&] { window->onRoomModeReceived(st.roomMode, true); }, rejoin,
         [&] { return st.toasts.contains("0 " + MeetingMainWindow::tr("IDS_MODE_BE_LOCKED_BY_HOST")); }},
    };
    start();
    for (const auto& r : rows) {
        st.meHost = r.host;
        r.queue();
        r.reset();
        st.toasts.clear();
        st.snaps.clear();
        st.syncs.clear();
        st.handsDown = 0;
        boxes.clear();
        runQueue();
        EXPECT_FALSE(r.shown()) << r.work << ": the old session's";
        r.queue();
        runQueue();
        EXPECT_TRUE(r.shown()) << r.work << ": the new session's";
    }
    rooms->inBreakoutRoom = false;
}

// A request still open when the connection drops is the old session's: the host's boxes to open our
// microphone and camera (the second's loop runs inside the first's) and our own asks to speak close at
// the drop, unanswered; an Accept now would unmute us or raise our hand where nobody asked.
TEST_F(MeetingWindowTest, ADropClosesTheRequestsOfTheOldSession)
{
    TestMeetingHub hub;
    const HubScope scope = withHub(hub);
    bool spoke = false;
    const auto askToSpeak = [&](const char* id) {
        ConferencePrompts::makeDefault()->showRequestToSpeak(window, id, "Request to speak", {}, [&] { spoke = true; });
    };
    const auto named = [](const char* id) { return [id] { return QList<QWidget*>{GetMessageBoxPtr(id)}; }; };
    const struct {
        const char* box;
        std::function<void()> open;
        std::function<QList<QWidget*>()> find;
    } rows[] = {
        {"microphone and camera",
         [&] {
             emit hub.hostRequestStartAudio();
             emit hub.hostRequestStartVideo();
         },
         [&] {
             return QList<QWidget*>{window->leftPanel()->audioRequestDialog(), window->leftPanel()->videoRequestDialog()};
         }},
        {"muted, ask to speak", [&] { askToSpeak("MuteRequestToSpeak"); }, named("MuteRequestToSpeak")},
        {"off stage, ask to speak", [&] { askToSpeak("StageRequestToSpeak"); }, named("StageRequestToSpeak")},
    };
    start();
    for (const auto& r : rows) {
        st.devices.clear();
        spoke = false;
        bool dropped = false, outlived = false;
        // The host's boxes run their own loop: the drop, and an Accept on what outlives it, come from there.
        QTimer answer;
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            const QList<QWidget*> boxes = r.find();
            if (!dropped) {
                if (boxes.contains(nullptr)) return;  // not all open yet
                dropped = true;
                window->onSlotMeetingStatusChanged(7, {}, 10);
                return;
            }
            for (QWidget* box : boxes)
                if (auto* dialog = qobject_cast<CustomMessageDialog*>(box)) {
                    outlived = true;
                    dialog->confirmButton()->click();
                    return;
                }
        });
        answer.start();
        r.open();
        ASSERT_TRUE(waitFor([&] { return dropped; })) << r.box;
        QCoreApplication::processEvents();
        answer.stop();
        for (QWidget* box : r.find())
            if (box) box->close();
        EXPECT_FALSE(outlived) << r.box << ": the box outlived the drop";
        EXPECT_TRUE(st.devices.isEmpty()) << r.box << ": " << st.devices.join(", ").toStdString();
        EXPECT_FALSE(spoke) << r.box;
        window->onSlotMeetingStatusChanged(3, {}, 0);
    }
}

// The conference manager takes an event in on the SDK's thread and hands it on through the main
// queue: a rejoin handled before that hop makes it the old session's. The old start does not end the
// rejoin under its overlay; the rejoined meeting's own start does.
TEST_F(MeetingWindowTest, AStartTakenInBeforeARejoinDoesNotStartTheRejoinedMeeting)
{
    TestMeetingHub hub;
    const HubScope scope = withHub(hub);
    start();
    const auto started = [] { ConferenceManager::getInstance()->onMeetingStatusChanged(ZUVSDK::MeetingStatus(3), "", 0); };
    fromWorker(started);
    window->onSlotMeetingStatusChanged(7, {}, 10);
    const int starts = st.autoLiveChecks;  // one a start
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(st.autoLiveChecks, starts) << "the old session's start started the rejoined meeting";
    fromWorker(started);
    EXPECT_TRUE(waitFor([&] { return st.autoLiveChecks == starts + 1; }));
    EXPECT_TRUE(waitFor([&] { return !window->loadingWidget()->isVisible(); }));
}

namespace {
// The tool panel as the video area reaches it: the departures it is told, with their records.
class ToldDepartures : public QWidget {
    Q_OBJECT
public:
    QStringList told;
public slots:
    void onUserOffline(QString userId, QString, QString participantJson) { told << userId + " " + participantJson; }
};
}  // namespace

// A departure's record waits for its leave to reach the video area. A rejoin that drops the leave
// drops the record too, else the same user's departure in the new session, told without a record,
// would hand the open tools the old session's.
TEST_F(MeetingWindowTest, ARejoinForgetsTheRecordOfADepartureItDropped)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    panel->onUserOnline("ann");
    auto record = QSharedPointer<StudentInfo>::create("ann", "ann", QString());
    record->userName = "Ann";
    record->participantJson = R"({"id":"ann","role":"host"})";
    panel->onUserLeaveNotification("ann", record);
    std::vector<ZUVSDK::IParticipantInfo*> none;
    panel->onUserLeft(none, L"ann", L"m-ann");
    window->onSlotMeetingStatusChanged(7, {}, 10);
    window->onSlotMeetingStatusChanged(3, {}, 0);
    settle(panel);

    ToldDepartures tools;
    panel->d()->m_pMoreToolPanel = &tools;
    panel->onUserOnline("ann");
    panel->onUserOffline("ann", "m-ann");
    ASSERT_TRUE(waitFor([&] { return !tools.told.isEmpty(); }));
    EXPECT_EQ(tools.told, QStringList{"ann "});
}

namespace {
// The meeting's toast manager, installed for one test.
struct InstalledToasts {
    MeetingToastManager toasts;
    InstalledToasts() { ToastManager::setInstance(&toasts); }
    ~InstalledToasts() { ToastManager::setInstance(nullptr); }
};
}  // namespace

// A connection dropped just after the start, twice within the second: the start's delayed steps
// neither hide the rejoin's overlay nor speak of the dropped meeting, one rejoin is asked, and the
// raised hands of the dropped session go.
TEST_F(MeetingWindowTest, ADropJustAfterTheStartLeavesTheRejoinItsOwnSteps)
{
    InstalledToasts installed;
    MeetingToastManager& toasts = installed.toasts;
    st.speakerMuted = true;
    start();
    toasts.showToast(TOAST_HAND_RAISED, "ann", QPoint(0, 0), Qt::AlignBottom);
    QPointer<RaiseHandToastWidget> hands = toasts.raiseHandToast();
    ASSERT_TRUE(hands && hands->isVisible());
    // The host's offers to open a tool, one shown and one queued: their tools go with the session.
    toasts.showOpenPluginTip("vote", "", "Vote", QJsonObject{{"id", "vote"}});
    toasts.showOpenPluginTip("dice", "", "Dice", QJsonObject{{"id", "dice"}});
    const auto toolTips = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<CommonToastWidget*>(w); t && (t->queuedTips() > 0 || !t->currentTipId().isEmpty())) ++n;
        return n;
    };
    ASSERT_EQ(toolTips(), 1);
    window->onSlotMeetingStatusChanged(7, {}, 10);
    EXPECT_TRUE(!hands || !hands->isVisible());
    EXPECT_EQ(toolTips(), 0) << "the old session's offers to open a tool outlived the drop";
    window->onSlotMeetingStatusChanged(7, {}, 10);
    ASSERT_TRUE(waitFor([&] { return st.rejoins >= 1; }));
    EXPECT_TRUE(window->loadingWidget()->isVisible()) << "the rejoin's overlay stays until its start";
    const QString muted = "6 Speaker device is muted";
    window->onSlotMeetingStatusChanged(3, {}, 0);
    ASSERT_TRUE(waitFor([&] { return st.toasts.contains(muted); }));
    EXPECT_EQ(st.toasts.count(muted), 1) << st.toasts.join(" | ").toStdString();
    EXPECT_EQ(st.rejoins, 1);
    delete window;
    window = nullptr;
}

// A removed camera is told to the roster on the SDK's thread, with what the user still publishes.
TEST_F(MeetingWindowTest, ARemovedCameraIsToldToTheRoster)
{
    start();
    RosterRegistry* roster = RosterRegistry::instance();
    ASSERT_EQ(RosterService::getInstance(), roster);
    QSignalSpy removed(roster, &RosterRegistry::sig_userVideoRemoved);
    LeftPanelView* panel = window->leftPanel();
    fromWorker([&] {
        SdkVideo video(L"ann", L"cam-1");
        panel->onUserVideoRemoved(&video);
        panel->onUserVideoRemoved(nullptr);
    });
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toString(), "ann");
    EXPECT_EQ(removed.at(0).at(1).toString(), "cam-1");
    EXPECT_EQ(removed.at(0).at(2).toInt(), 1);
}

// What the user still publishes is the removal's own word, not what the window has counted so far:
// ann's second camera is still in the window's registry, but the record says none is left, so the
// large view lets go of her stream instead of looking for her next one.
TEST_F(MeetingWindowTest, ARemovedCameraLeavesWhatTheRecordSaysIsLeft)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    MeetingVideoManagerEx* videoManager = panel->videoManager();
    ASSERT_TRUE(videoManager);
    videoManager->onUserOnline("ann", {});
    videoManager->onUserVideoAdded("ann", "cam-1");
    videoManager->onUserVideoAdded("ann", "cam-2");
    ASSERT_EQ(Singleton<UserVideoManager>::instance()->getVideoCount("ann"), 2);
    videoManager->spotlightVideo(false, "ann", "cam-1", true);
    auto* active = qobject_cast<ShareContainer*>(panel->d()->m_pActiveVideoView.data());
    ASSERT_TRUE(active);
    ASSERT_EQ(active->deviceId(), "cam-1");
    fromWorker([&] {
        SdkVideo video(L"ann", L"cam-1", 0);
        panel->onUserVideoRemoved(&video);
    });
    settle(panel);
    EXPECT_EQ(active->userId(), "ann");
    EXPECT_EQ(active->deviceId(), "") << "its stream let go, nothing else picked";
}

TEST_F(MeetingWindowTest, InvitationsFromAnotherThreadQueueAndOutliveTheWindow)
{
    start();
    fromWorker([] { MeetingMainWindow::addParticipantInvited("uc-9", "Guest", "http://a/g.png"); });
    ASSERT_TRUE(
        waitFor([] { return Singleton<UserVideoManager>::instance()->getByUserId("uc-9") != nullptr; }));
    fromWorker([] { MeetingMainWindow::updateUserInviteStatus("uc-9", 2); });
    EXPECT_TRUE(waitFor(
        [] { return Singleton<UserVideoManager>::instance()->getByUserId("uc-9")->m_inviteStatus == 2; }));

    fromWorker([] { MeetingMainWindow::addParticipantInvited("uc-10", "Late", ""); });
    delete window;
    window = nullptr;
    QTest::qWait(30);  // the queued call finds no window and is dropped
    EXPECT_EQ(Singleton<UserVideoManager>::instance()->getByUserId("uc-10"), nullptr);
    window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
}

TEST_F(MeetingWindowTest, PerPageNeverExceedsTheMeetingMaximum)
{
    const struct {
        int configured, meeting;
        QList<int> emitted;
    } table[] = {{16, 25, {25}}, {16, 9, {9}}, {9, 9, {}}, {9, 25, {}}, {9, 4, {4}}};
    for (const auto& row : table) {
        st.perPage.clear();
        st.configuredMax = row.configured;
        st.meetingMax = row.meeting;
        window->onSlotMeetingStatusChanged(3, {}, 0);
        EXPECT_EQ(st.perPage, row.emitted) << row.configured << "/" << row.meeting;
    }
}

TEST_F(MeetingWindowTest, StatusTable)
{
    TestMeetingHub hub;
    const HubScope scope = withHub(hub);
    QSignalSpy reconnected(&hub, &QMeetingService::meetingReconnected);
    // Whoever hears of the reconnection (the board's resynchronisation among them) finds the link back.
    QList<bool> reconnectingWhenHeard;
    QObject::connect(&hub, &QMeetingService::meetingReconnected, &hub,
                     [this, &reconnectingWhenHeard] { reconnectingWhenHeard << st.reconnecting; });
    start();
    EXPECT_EQ(reconnected.count(), 0);
    window->onSlotMeetingStatusChanged(5, {}, 0);
    EXPECT_TRUE(window->warningBoard()->isVisible());
    EXPECT_TRUE(st.reconnecting);
    window->onSlotMeetingStatusChanged(3, {}, 0);
    EXPECT_FALSE(window->warningBoard()->isVisible());
    EXPECT_FALSE(st.reconnecting);
    EXPECT_EQ(st.toasts, (QStringList{"6 Network reconnect successfully"}));
    EXPECT_EQ(reconnected.count(), 1) << "the title bar's quality waits for it";
    EXPECT_EQ(reconnectingWhenHeard, QList<bool>{false});
    for (int ignored : {4, 8, 42}) window->onSlotMeetingStatusChanged(ignored, {}, 0);
    EXPECT_EQ(st.toasts.size(), 1);
    st.roomMode = 2;
    window->onSlotMeetingStatusChanged(9, {}, 0);
    st.roomMode = 1;
    window->onSlotMeetingStatusChanged(10, {}, 0);
    EXPECT_EQ(st.toasts.mid(1), (QStringList{"0 Class is locked", "0 Meeting is unlocked"}));
}

TEST_F(MeetingWindowTest, EndReasonsAndFailedJoins)
{
    const struct {
        int reason;
        bool host;
        int roomMode;
        QStringList messages;
        bool left;
    } table[] = {
        {2, false, 2, {"Class has been closed by host"}, true},
        {1, false, 1, {"You have been hung up by host"}, true},
        {2, true, 1, {}, true},
        {7, false, 1, {"server interrupted"}, true},
        {9, false, 1, {"The meeting was left because the computer went to sleep"}, true},
        {3, false, 1, {}, true},
        {10, false, 1, {}, false},
    };
    for (const auto& row : table) {
        FakeMeetingServices::State s;
        s.meHost = row.host;
        s.roomMode = row.roomMode;
        MeetingMainWindow w(std::make_unique<FakeMeetingServices>(&s));
        w.onSlotMeetingStatusChanged(3, {}, 0);
        w.onSlotMeetingStatusChanged(7, {}, row.reason);
        EXPECT_EQ(s.messages, row.messages) << row.reason;
        EXPECT_EQ(!s.leaves.isEmpty(), row.left) << row.reason;
        if (row.reason == 10) {
            EXPECT_FALSE(w.loadingWidget()->isHidden());
            EXPECT_EQ(s.rejoinResets, 1) << "the roster, the own recording and the live link start afresh";
            EXPECT_TRUE(waitFor([&] { return s.rejoins == 1; }));
        }
        if (row.reason == 7) {
            EXPECT_TRUE(w.meetingFinished());
        }
    }

    const struct {
        QString text;
        int code;
        QString shown;
    } failures[] = {{"", 12345, "failed to join the meeting"},
                    {"", 404, "Meeting not found"},
                    {"Room full", 404, "Room full"}};
    for (const auto& row : failures) {
        FakeMeetingServices::State s;
        MeetingMainWindow w(std::make_unique<FakeMeetingServices>(&s));
        w.onSlotMeetingStatusChanged(6, row.text, row.code);
        EXPECT_EQ(s.messages, QStringList{row.shown});
        EXPECT_EQ(s.leaves, QStringList{QString("0 %1").arg(row.code)});
    }
}

// The rejoin's own reset, not a stand-in: a room the user was in when the connection dropped is
// not his after the rejoin (the rooms may have ended meanwhile).
TEST_F(MeetingWindowTest, ARejoinStartsOutsideTheBreakoutRooms)
{
    struct RejoinServices : FakeMeetingServices {
        using FakeMeetingServices::FakeMeetingServices;
        void resetForRejoin() override { MeetingServices::resetForRejoin(); }
    };
    FakeMeetingServices::State s;
    MeetingMainWindow w(std::make_unique<RejoinServices>(&s));
    w.onSlotMeetingStatusChanged(3, {}, 0);
    BreakoutCoordinator* rooms = BreakoutCoordinator::instance();
    rooms->inBreakoutRoom = true;
    rooms->breakoutId = 3;
    w.onSlotMeetingStatusChanged(7, {}, 10);
    EXPECT_FALSE(rooms->isInBreakoutRoom());
    EXPECT_EQ(rooms->currentRoomId(), -1);
    EXPECT_TRUE(waitFor([&] { return s.rejoins == 1; }));
}

// A cloud recording that ended during the drop reports no end: the title bar's mark follows
// only what the rejoin's join lists as still running.
TEST_F(MeetingWindowTest, ARejoinShowsOnlyTheRecordsItsJoinLists)
{
    struct RejoinServices : FakeMeetingServices {
        using FakeMeetingServices::FakeMeetingServices;
        void resetForRejoin() override { MeetingServices::resetForRejoin(); }
    };
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "listed" : "ended during the drop");
        FakeMeetingServices::State s;
        MeetingMainWindow w(std::make_unique<RejoinServices>(&s));
        w.onSlotMeetingStatusChanged(3, {}, 0);
        LocalRecordService* record = LocalRecordService::instance();
        record->isOtherLocalRecording = true;
        record->setIsCloudRecording(true);
        auto* mark = w.titleBar()->findChild<QFrame*>(QStringLiteral("frameRecording"));
        ASSERT_TRUE(mark);
        ASSERT_FALSE(mark->isHidden());
        w.onSlotMeetingStatusChanged(7, {}, 10);
        ASSERT_TRUE(waitFor([&] { return s.rejoins == 1; }));
        if (listed) {
            ConferenceManager::getInstance()->onCloudRecordingStatus(false, ZUVSDK::Recording_Start);
            ASSERT_TRUE(waitFor([&] { return record->isCloudRecording(); }));
        }
        EXPECT_EQ(record->isCloudRecording(), listed);
        EXPECT_FALSE(record->isOtherLocalRecording);
        EXPECT_EQ(mark->isHidden(), !listed);
        record->setIsCloudRecording(false);
    }
}

TEST_F(MeetingWindowTest, TheStartUpEndsAResizeBandOfTheJoiningWindow)
{
    FakeMeetingServices::State s;
    MeetingMainWindow w(std::make_unique<FakeMeetingServices>(&s));
    ASSERT_NE(w.framelessHelper, nullptr);
    w.framelessHelper->setRubberBandOnResize(true);
    QRubberBand* band = w.framelessHelper->rubberBandOf(&w);
    ASSERT_NE(band, nullptr);
    band->show();
    w.onSlotMeetingStatusChanged(3, {}, 0);
    EXPECT_FALSE(band->isVisible());
}

TEST_F(MeetingWindowTest, ANewWindowDoesNotInheritTheLastMeetingsRecordingState)
{
    auto* record = dynamic_cast<LocalRecordService*>(RecordService::getInstance());
    ASSERT_TRUE(record);
    record->hasLocalRecord = true;
    record->recordCount = 2;
    record->setIsCloudRecording(true);
    delete window;
    window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
    EXPECT_FALSE(record->hasLocalRecord);
    EXPECT_EQ(record->recordCount, 0);
    EXPECT_FALSE(record->isCloudRecording());
}

// The chat hub outlives the meeting; the next meeting's chat page starts with nothing unread, and
// the share bars' chat entries read the hub.
TEST_F(MeetingWindowTest, ANewWindowDoesNotInheritTheLastMeetingsUnreadChat)
{
    ChatHub* chat = ChatHub::instance();
    chat->updateUnreadBadge(QStringLiteral("3"));
    QSignalSpy refreshed(chat, &ChatHub::sigRefreshUnreadBadge);
    delete window;
    window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
    EXPECT_TRUE(chat->unreadBadge.isEmpty());
    ASSERT_EQ(refreshed.size(), 1);
    EXPECT_TRUE(refreshed.first().first().toString().isEmpty());
}

TEST_F(MeetingWindowTest, OurOwnShareClosesTheRaisedHandsList)
{
    InstalledToasts installed;
    MeetingToastManager& toasts = installed.toasts;
    delete window;
    window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
    start();
    toasts.showToast(TOAST_HAND_RAISED, "ann", QPoint(0, 0), Qt::AlignBottom);
    QPointer<RaiseHandToastWidget> hands = toasts.raiseHandToast();
    ASSERT_TRUE(hands && hands->isVisible());
    window->onSlotShareStatusChanged(2, "me");
    EXPECT_TRUE(!hands || !hands->isVisible());
    delete window;
    window = nullptr;
}

// A meeting ended from outside reports no share end: the own share's frame, its window watch and the
// toolbar panel must be gone by the time the end box opens.
TEST_F(MeetingWindowTest, AMeetingEndedFromOutsideEndsTheOwnSharesWindowsBeforeItsBox)
{
    for (const bool border : {false, true}) {
        QPointer<ShareFrameWidget> frame;
        setShareWidgetMakers({{}, [&] { return static_cast<QWidget*>(frame = new ShareFrameWidget); }, {}});
        struct Uninstall {
            ~Uninstall() { setShareWidgetMakers({}); }
        } uninstall;
        delete window;
        window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
        start();
        // A window share: the one the frame watches.
        ShareSourceInfo& source = Singleton<AppData>::instance()->shareSource;
        source = ShareSourceInfo{};
        source.type = 1;
        source.id = window->winId();
        source.rect = QRect(0, 0, 800, 600);
        MeetingShareManagerMac::setAppShareIndex(unsigned(source.id));  // as the chosen source does
        window->onSlotShareStatusChanged(2, "me");
        ASSERT_TRUE(frame);
        // No green-border setting reaches this window: the shown frame stands for the border on.
        if (border) frame->show();
        QWidget* panel = MacShareManager::shareInstance()->window();
        ASSERT_TRUE(panel && panel->isVisible()) << border;
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->monitorTimer()->isActive(); })) << border;
        bool checked = false;
        st.whileAsking = [&] {
            checked = true;
            EXPECT_FALSE(frame && frame->isVisible()) << border;
            EXPECT_FALSE(frame && frame->monitorTimer()->isActive()) << border;
            EXPECT_FALSE(panel->isVisible()) << border;
        };
        window->onSlotMeetingStatusChanged(7, {}, 2);
        EXPECT_TRUE(checked) << border;
        st.whileAsking = {};
        delete window;
        window = nullptr;
        delete frame.data();
        Singleton<AppData>::instance()->shareSource = ShareSourceInfo{};
        window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
    }
}

// A screenshot's panels cover every screen and hold the keyboard: a meeting ended from outside takes
// them down before its box, and the capture ends cancelled, so the next one opens.
TEST_F(MeetingWindowTest, AMeetingEndedUnderAScreenshotTakesItsPanelsDownFirst)
{
    const auto panels = [] {
        int shown = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "SnipWindow" && w->isVisible()) ++shown;
        return shown;
    };
    start();
    CaptureMac::shareInstance()->startCapture();
    ASSERT_GT(panels(), 0);
    int whileAsked = -1;
    st.whileAsking = [&] { whileAsked = panels(); };
    window->onSlotMeetingStatusChanged(7, {}, 2);
    st.whileAsking = {};
    EXPECT_EQ(whileAsked, 0);
    CaptureMac::shareInstance()->startCapture();
    EXPECT_GT(panels(), 0) << "the ended capture kept the next from opening";
    CaptureMac::shareInstance()->cancelCapture();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panels() == 0; }, 5000));
}

TEST_F(MeetingWindowTest, LeaveDecisionTable)
{
    const struct {
        const char* name;
        int valid;
        bool host;
        int hosts;
        bool breakout, canGoMain, answer;
        QStringList asked;
        QStringList leaves;
    } table[] = {
        {"alone host ends", 1, true, 1, false, false, true, {"close"}, {"1 Meeting is over"}},
        {"alone participant leaves", 1, false, 0, false, false, true, {"close"}, {"0 Leave meeting"}},
        {"only host picks in the leave dialog",
         3,
         true,
         1,
         false,
         false,
         true,
         {"leave"},
         {"1 Meeting is over"}},
        {"one of two hosts only leaves", 3, true, 2, false, false, true, {"close"}, {"0 Leave meeting"}},
        {"participant leaves", 3, false, 1, false, false, true, {"close"}, {"0 Leave meeting"}},
        {"cancelled", 3, false, 1, false, false, false, {"close"}, {}},
        {"breakout room with way back", 3, false, 1, true, true, true, {"exit options"}, {}},
        {"breakout host", 3, true, 1, true, false, true, {"exit options"}, {}},
        {"breakout without way back", 3, false, 1, true, false, true, {"close"}, {"0 Leave meeting"}},
    };
    for (const auto& row : table) {
        FakeMeetingServices::State s;
        s.valid = row.valid;
        s.meHost = row.host;
        s.hosts = row.hosts;
        s.inBreakout = row.breakout;
        s.canGoMain = row.canGoMain;
        s.closeAnswer = s.leaveAnswer = row.answer;
        MeetingMainWindow w(std::make_unique<FakeMeetingServices>(&s));
        w.onSlotMeetingStatusChanged(3, {}, 0);
        const bool closes = w.checkIfLeaveMeeting();
        EXPECT_EQ(s.asked, row.asked) << row.name;
        EXPECT_EQ(s.leaves, row.leaves) << row.name;
        EXPECT_EQ(closes, !row.leaves.isEmpty()) << row.name;
    }
}

// The only host leaving a live meeting whose tenant wants the live stopped first is asked so; either
// answer goes on to the leave question.
TEST_F(MeetingWindowTest, TheOnlyHostOfALiveMeetingIsAskedToStopTheLiveFirst)
{
    const struct {
        const char* name;
        bool host, living, stopFirst;
        int valid, hosts;
        bool answer;
        QStringList asked;
        int stops;
    } table[] = {
        {"stops", true, true, true, 3, 1, true, {"stop live", "leave"}, 1},
        {"keeps it", true, true, true, 3, 1, false, {"stop live", "leave"}, 0},
        {"tenant leaves it running", true, true, false, 3, 1, true, {"leave"}, 0},
        {"not live", true, false, true, 3, 1, true, {"leave"}, 0},
        {"alone", true, true, true, 1, 1, true, {"close"}, 0},
        {"another host stays", true, true, true, 3, 2, true, {"close"}, 0},
        {"not host", false, true, true, 3, 1, true, {"close"}, 0},
    };
    for (const auto& row : table) {
        FakeMeetingServices::State s;
        s.meHost = row.host;
        s.living = row.living;
        s.stopLiveFirst = row.stopFirst;
        s.valid = row.valid;
        s.hosts = row.hosts;
        s.stopLiveAnswer = row.answer;
        MeetingMainWindow w(std::make_unique<FakeMeetingServices>(&s));
        w.onSlotMeetingStatusChanged(3, {}, 0);
        w.checkIfLeaveMeeting();
        EXPECT_EQ(s.asked, row.asked) << row.name;
        EXPECT_EQ(s.liveStops, row.stops) << row.name;
        EXPECT_EQ(s.leaves.size(), 1) << row.name;
    }
}

// The start-up gives the analytics its meeting id, lets the meeting start its live stream, takes the
// second screen only in a meeting, reports a live-link join either way, and says when the speaker is
// muted once the meeting counts as started.
TEST_F(MeetingWindowTest, TheStartUpTellsTheAnalyticsTheLiveAndTheSecondScreen)
{
    struct : QUIService {
        void notifyPCAudioConnected() override {}
    } ui;
    QUIService::setInstance(&ui);
    QSignalSpy dualOn(&ui, &QUIService::dualMonitorEnabledBtnClicked);
    const struct {
        int roomMode;
        bool dual;
        int startType;
        bool speakerMuted;
        int dualOnCount;
        QList<bool> dualSet;
        QStringList events, toasts;
    } rows[] = {
        {1, true, 3, true, 1, {}, {"com_meeting_live_link_join_meeting mid=m-1 client_type=mac status=1"},
         {"6 Speaker device is muted"}},
        {2, true, 0, false, 0, {false}, {}, {}},
    };
    for (const auto& row : rows) {
        dualOn.clear();
        Singleton<AppData>::instance()->startType = row.startType;
        FakeMeetingServices::State s;
        s.roomMode = row.roomMode;
        s.dualScreen = row.dual;
        s.speakerMuted = row.speakerMuted;
        MeetingMainWindow w(std::make_unique<FakeMeetingServices>(&s));
        w.onSlotMeetingStatusChanged(3, {}, 0);
        EXPECT_EQ(s.usageMeetingId, "m-1") << row.roomMode;
        EXPECT_EQ(s.autoLiveChecks, 1) << row.roomMode;
        EXPECT_EQ(dualOn.count(), row.dualOnCount) << row.roomMode;
        EXPECT_EQ(s.dualScreenSet, row.dualSet) << row.roomMode;
        EXPECT_EQ(s.events, row.events) << row.roomMode;
        ASSERT_TRUE(waitFor([&] { return w.meetingStarted(); }));
        EXPECT_EQ(s.toasts.filter("Speaker"), row.toasts) << row.roomMode;
        w.onSlotMeetingStatusChanged(7, {}, 0);  // ends quietly before the window goes
    }
    // A live-link join that fails says why.
    Singleton<AppData>::instance()->startType = 3;
    FakeMeetingServices::State s;
    MeetingMainWindow w(std::make_unique<FakeMeetingServices>(&s));
    w.onSlotMeetingStatusChanged(6, {}, 404);
    EXPECT_EQ(s.events,
              QStringList{"com_meeting_live_link_join_meeting mid=m-1 client_type=mac reason=Meeting not found status=0"});
    Singleton<AppData>::instance()->startType = 0;
    QUIService::setInstance(nullptr);
}

// The leave's usage event names how the meeting was left, once in a process run and only after the
// meeting began.
TEST_F(MeetingWindowTest, TheLeaveUsageEventGoesOutOncePerRun)
{
    Singleton<AppData>::instance()->leaveEventSent = false;
    window->leaveMeeting(0, "Leave meeting");  // not begun yet
    EXPECT_TRUE(st.events.isEmpty());
    const struct {
        int cmd;
        QStringList events;
    } rows[] = {{1, {"com_meeting_finish_meeting reason="}}, {0, {"com_meeting_leave_meeting reason=Leave meeting"}}};
    for (const auto& row : rows) {
        Singleton<AppData>::instance()->leaveEventSent = false;
        FakeMeetingServices::State s;
        MeetingMainWindow first(std::make_unique<FakeMeetingServices>(&s));
        MeetingMainWindow second(std::make_unique<FakeMeetingServices>(&s));
        first.onSlotMeetingStatusChanged(3, {}, 0);
        second.onSlotMeetingStatusChanged(3, {}, 0);
        ASSERT_TRUE(waitFor([&] { return first.meetingStarted() && second.meetingStarted(); }));
        first.leaveMeeting(row.cmd, row.cmd == 1 ? "Meeting is over" : "Leave meeting");
        second.leaveMeeting(0, "Leave meeting");
        EXPECT_EQ(s.events, row.events) << row.cmd;
    }
}

TEST_F(MeetingWindowTest, AfterABrokenNetworkClosingAsksNothing)
{
    start();
    window->onSlotMeetingStatusChanged(7, {}, 7);
    st.leaves.clear();
    EXPECT_TRUE(window->checkIfLeaveMeeting());
    EXPECT_TRUE(st.asked.isEmpty());
}

TEST_F(MeetingWindowTest, AnEndedMeetingClosesItsWindowsAndLeavesTheHomeWindowOpen)
{
    // The home window, shown again when the meeting ends, quits the client when it closes.
    QWidget home;
    home.setObjectName("PreMeetingWC");
    QWidget other;  // a window the meeting opened
    start();
    home.show();
    other.show();
    window->onSlotMeetingStatusChanged(7, {}, 2);
    EXPECT_EQ(st.leaves.size(), 1);
    EXPECT_TRUE(waitFor([&] { return !other.isVisible(); }));
    EXPECT_TRUE(home.isVisible());  // both were asked in the same turn
}

// A meeting fills the window; turned class in the meeting it keeps 16:9, and back again fills it.
TEST_F(MeetingWindowTest, AModeChangeInTheMeetingSwitchesTheSixteenByNineRule)
{
    start();
    EXPECT_EQ(window->size(), window->minimumSize());  // its first show fits it to the screen
    window->setMinimumSize(0, 0);
    // The window system answers a resize in its own time.
    auto background = [this](QSize size) {
        return QTest::qWaitFor([&] { return window->backgroundWidget()->size() == size; }, 30000);
    };
    window->resize(1280, 900);
    EXPECT_TRUE(background(QSize(1280, 900))) << window->backgroundWidget()->size().height();
    window->onRoomModeChosen(2, false);
    EXPECT_EQ(window->backgroundWidget()->size(), QSize(1280, 720));
    window->resize(1400, 900);
    EXPECT_TRUE(background(QSize(1400, 787))) << window->backgroundWidget()->size().height();
    window->onRoomModeChosen(1, false);
    EXPECT_EQ(window->backgroundWidget()->size(), QSize(1400, 900));
}

TEST_F(MeetingWindowTest, OnlyTheOthersAreToldTheHostClosedTheMeeting)
{
    // By the time the end arrives the participant list is cleared, so nobody reads as host any more.
    const struct {
        bool host;
        QStringList messages;
    } rows[] = {{true, {}}, {false, {"Meeting has been closed by host."}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.host);
        delete window;
        st.messages.clear();
        st.meHost = row.host;
        window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
        start();
        st.meHost = false;
        window->onSlotMeetingStatusChanged(7, {}, 2);
        EXPECT_EQ(st.messages, row.messages);
    }
}

TEST_F(MeetingWindowTest, AWindowClosedUnderAnOpenQuestionAsksAndLeavesNothingMore)
{
    // A quit closes and deletes the meeting window while a box of it waits for the user.
    struct Case {
        const char* name;
        std::function<void(MeetingMainWindow*)> open;
    } cases[] = {
        {"end message", [](MeetingMainWindow* w) { w->onSlotMeetingStatusChanged(7, {}, 7); }},
        {"failed join", [](MeetingMainWindow* w) { w->onSlotMeetingStatusChanged(6, "Room full", 404); }},
        {"leave question", [](MeetingMainWindow* w) { w->checkIfLeaveMeeting(); }},
        {"microphone error", [](MeetingMainWindow* w) { w->onSlotMeetingError(19, ""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete window;
        st.leaves.clear();
        window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
        start();
        st.whileAsking = [this] {
            delete window;
            window = nullptr;
        };
        // Nothing writes to the window after it went.
        freed_watch::watch(window, sizeof(MeetingMainWindow));
        c.open(window);
        st.whileAsking = nullptr;
        EXPECT_EQ(window, nullptr);
        EXPECT_TRUE(st.leaves.isEmpty()) << st.leaves.join(", ").toStdString();
        EXPECT_TRUE(freed_watch::deleted());
        EXPECT_TRUE(freed_watch::untouched()) << "the window wrote to its memory after it was deleted";
        freed_watch::release();
        window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
    }
}

TEST_F(MeetingWindowTest, ClosingWhileJoiningCancelsTheJoin)
{
    st.inMeeting = false;
    window->show();
    EXPECT_TRUE(window->isJoining());
    window->close();
    EXPECT_EQ(st.leaves, (QStringList{"0 Leave meeting"}));
    EXPECT_TRUE(st.asked.isEmpty());
}

// A rejoin that hangs is cancelled by a close as the first join is: the window never stays open
// for good under its loading overlay.
TEST_F(MeetingWindowTest, ClosingWhileRejoiningCancelsTheRejoin)
{
    window->show();
    window->onSlotMeetingStatusChanged(3, {}, 0);
    st.inMeeting = false;
    window->onSlotMeetingStatusChanged(7, {}, 10);
    window->close();
    EXPECT_EQ(st.leaves, (QStringList{"0 Leave meeting"}));
    EXPECT_TRUE(st.asked.isEmpty());
    // The finished meeting is what keeps the pending request back.
    EXPECT_TRUE(window->meetingFinished());
    EXPECT_EQ(st.rejoins, 0);
}

// Also when the window has gone before the recorder reports its files closed (the program closed
// it meanwhile): the conversion starts in this run, not at the next start.
TEST_F(MeetingWindowTest, TranscoderStartsOnceTheRecorderHasStopped)
{
    for (const bool windowGoesFirst : {false, true}) {
        FakeMeetingServices::State s;
        s.localRecord = true;
        QPointer<MeetingMainWindow> w(new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&s)));
        w->show();
        w->onSlotMeetingStatusChanged(3, {}, 0);
        w->leaveMeeting(0, "Leave meeting");
        EXPECT_TRUE(s.started.isEmpty());
        ASSERT_TRUE(s.recorderStopped);
        if (windowGoesFirst) delete w.data();
        s.recorderStopped();
        ASSERT_EQ(s.started.size(), 1) << windowGoesFirst;
        const QStringList parts = s.started[0].split(' ');
        ASSERT_EQ(parts.size(), 5);
        EXPECT_EQ(parts[0], "zuvtranscode");
        EXPECT_EQ(QByteArray::fromBase64(parts[1].toLatin1()), "rec");
        EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()), "/rec//");
        EXPECT_EQ(parts[3], "2");
        EXPECT_TRUE(s.pending.isEmpty());
        if (w) {
            s.started.clear();
            w->leaveMeeting(0, "Leave meeting");  // the recording was handed over already
            EXPECT_TRUE(s.started.isEmpty());
            delete w.data();
        }
        QTest::qWait(20);  // queued close requests of the leave
    }
}

TEST_F(MeetingWindowTest, AnEndedOrFailedMeetingStopsTheRecordingBeforeItsBox)
{
    // The status and its value: an end by the host, a failed join.
    const std::pair<int, int> table[] = {{7, 2}, {6, 404}};
    for (const auto& [status, value] : table) {
        for (const bool windowGoesUnderTheBox : {false, true}) {
            FakeMeetingServices::State s;
            s.localRecord = true;
            auto* w = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&s));
            w->onSlotMeetingStatusChanged(3, {}, 0);
            bool stoppedBeforeTheBox = false;
            s.whileAsking = [&] {
                stoppedBeforeTheBox = bool(s.recorderStopped);
                if (windowGoesUnderTheBox) delete w;
            };
            QPointer<MeetingMainWindow> alive(w);
            w->onSlotMeetingStatusChanged(status, {}, value);
            EXPECT_EQ(s.messages.size(), 1) << status;
            EXPECT_TRUE(stoppedBeforeTheBox) << status << " " << windowGoesUnderTheBox;
            EXPECT_EQ(alive.isNull(), windowGoesUnderTheBox);
            if (!windowGoesUnderTheBox) {
                // The leave after the box hands nothing over a second time.
                ASSERT_TRUE(s.recorderStopped);
                s.recorderStopped();
                EXPECT_EQ(s.started.size(), 1) << status;
                delete w;
            }
        }
    }
}

TEST_F(MeetingWindowTest, ForcedQuitFinishesTheRecordingForTheNextStart)
{
    start();
    st.localRecord = true;
    window->forceQuit();
    // The recorder closes its files before the program goes, with no conversion to wait for.
    EXPECT_EQ(st.recorderStops, 1);
    EXPECT_EQ(st.leaves, (QStringList{"0 "}));
    EXPECT_TRUE(st.started.isEmpty());
    ASSERT_EQ(st.pending.size(), 1);
    EXPECT_TRUE(st.pending[0].endsWith(QString::fromLatin1(QByteArray("/logs").toBase64())));
}

// The breakout room's exit leaves without this window: when the service then closes it, the
// recording made in the room is still finished and converted in this run, once.
TEST_F(MeetingWindowTest, AMeetingLeftFromTheBreakoutExitConvertsItsRecordingAtTheClose)
{
    start();
    st.inBreakout = true;
    st.canGoMain = true;
    st.localRecord = true;
    window->close();  // the leave button: the exit options, nothing else
    EXPECT_EQ(st.asked, (QStringList{"exit options"}));
    EXPECT_EQ(st.recorderStops, 0);
    // Their "Leave Meeting" has left; the service ends the meeting UI and closes the window.
    st.inMeeting = false;
    Singleton<AppData>::instance()->meetingLeft = true;
    window->close();
    EXPECT_TRUE(window->isVisible());  // the service deletes it
    EXPECT_EQ(st.recorderStops, 1);
    ASSERT_TRUE(st.recorderStopped);
    st.recorderStopped();
    ASSERT_EQ(st.started.size(), 1);
    EXPECT_TRUE(st.started[0].startsWith("zuvtranscode "));
    EXPECT_TRUE(st.leaves.isEmpty());  // already left
    window->close();
    EXPECT_EQ(st.recorderStops, 1);
    EXPECT_TRUE(st.pending.isEmpty());
}

// The conference manager's calls by name must land on the window.
TEST(MeetingWindowByName, TheConferenceManagersCallsAreOnTheMetaObject)
{
    for (const char* method : {"forceQuit()", "delayDetectLiveWndOnTop()"})
        EXPECT_GE(MeetingMainWindow::staticMetaObject.indexOfMethod(method), 0) << method;
}

// The application asks for the forced quit by name; after it the window's close never asks and
// never holds the quit back, whoever we are in the meeting.
TEST_F(MeetingWindowTest, AForcedQuitAskedByNameLeavesAndLetsTheWindowClose)
{
    const struct {
        const char* name;
        int valid;
        bool host, breakout;
    } table[] = {
        {"only host with others", 3, true, false},
        {"alone host", 1, true, false},
        {"participant", 3, false, false},
        {"breakout host", 3, true, true},
    };
    for (const auto& row : table) {
        FakeMeetingServices::State s;
        s.valid = row.valid;
        s.meHost = row.host;
        s.inBreakout = row.breakout;
        s.closeAnswer = s.leaveAnswer = false;  // a question would hold the close back
        MeetingMainWindow w(std::make_unique<FakeMeetingServices>(&s));
        w.show();
        w.onSlotMeetingStatusChanged(3, {}, 0);
        ASSERT_TRUE(QMetaObject::invokeMethod(&w, "forceQuit")) << row.name;
        EXPECT_TRUE(QMetaObject::invokeMethod(&w, "forceQuit")) << row.name;  // a repeated quit
        EXPECT_EQ(s.leaves, (QStringList{"0 "})) << row.name;
        EXPECT_TRUE(w.close()) << row.name;
        EXPECT_TRUE(s.asked.isEmpty()) << row.name << s.asked.join(',').toStdString();
        EXPECT_FALSE(w.isVisible()) << row.name;
    }
}

TEST_F(MeetingWindowTest, RecordRequestsAndRefusals)
{
    start();
    const auto deny = QString(R"({"type":"custom","data":{"action":"deny_request_record"}})");
    const auto request = QString(R"({"data":"{\"action\":\"Request_Record\"}"})");
    window->onSlotTextMessageReceived("ann", deny);  // not the host: ignored
    window->onSlotTextMessageReceived("me", deny);
    EXPECT_TRUE(st.boxes.isEmpty());
    window->onSlotTextMessageReceived("boss", deny);
    st.roomMode = 2;
    window->onSlotTextMessageReceived("boss", deny);
    st.cloudRecording = true;
    window->onSlotTextMessageReceived("boss", deny);
    EXPECT_EQ(st.boxes, (QStringList{"DlgDenyRecord2", "DlgDenyRecord1"}));

    window->onSlotTextMessageReceived("ann", request);
    st.meHost = true;
    window->onSlotTextMessageReceived("ann", request);
    window->onSlotTextMessageReceived("me", request);
    for (const char* bad : {"not json", "[1]", R"({"data":""})", R"({"data":{}})", R"({"data":7})"})
        window->onSlotTextMessageReceived("ann", bad);
    EXPECT_EQ(st.recordRequests, (QStringList{"ann"}));
}

TEST_F(MeetingWindowTest, NotificationsReachThePresenterWithTheChatNeverOpened)
{
    start();
    ChatPanelRoad road = ChatPanelRoad::conference();
    road.participantJson = [](const QString& uid) -> std::optional<QJsonObject> {
        if (uid != "ann") return std::nullopt;
        return QJsonObject{{"uid", uid}};
    };
    ChatPanel::setRoad(&road);
    QList<QJsonObject> shown;
    setCustomMessagePresenter([&](const QJsonObject& m) { shown << m; });
    const auto note =
        QString(R"({"data":{"action":"Notification","senderId":"boss","data":{"title":"Vote now"}}})");
    window->onSlotTextMessageReceived("ann", note);
    window->onSlotTextMessageReceived("stranger", note);  // not in the meeting
    setCustomMessagePresenter(nullptr);
    ChatPanel::setRoad(nullptr);

    EXPECT_EQ(ChatPanel::view(), nullptr);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]["senderId"].toString(), "ann");
    EXPECT_EQ(shown[0]["data"].toObject()["title"].toString(), "Vote now");
}

TEST_F(MeetingWindowTest, WhiteboardSnapshotsOnlyFromOurDownloads)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath("download");
    st.downloads = root.filePath("download");
    const QString inside = root.filePath("download/board.snap"), outside = root.filePath("elsewhere.snap");
    for (const QString& p : {inside, outside}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    start();
    LeftPanelView* panel = window->leftPanel();
    const std::wstring in = inside.toStdWString(), out = outside.toStdWString(),
                       sneaky = (st.downloads + "/../elsewhere.snap").toStdWString();
    fromWorker([&] {
        // The conference layer reports its downloads without a sender.
        panel->onSnapFileReceived(L"", in.c_str());
        panel->onSnapFileReceived(L"ann", in.c_str());
        // Refused or damaged, the restore goes on without a snapshot rather than waiting for good.
        panel->onSnapFileReceived(L"boss", out.c_str());
        panel->onSnapFileReceived(L"boss", sneaky.c_str());
        panel->onSnapFileReceived(L"", L"");
        panel->onSyncDataReceived(L"ann", LR"({"layout":1})");
        panel->onSyncDataReceived(L"boss", LR"({"layout":1})");
        panel->onSyncDataReceived(L"boss", L"{broken");
    });
    EXPECT_TRUE(st.snaps.isEmpty());  // nothing on the SDK thread
    EXPECT_TRUE(QTest::qWaitFor([&] { return st.snaps.size() >= 5; }, 30000));
    const QString snap = QFileInfo(inside).canonicalFilePath();
    EXPECT_EQ(st.snaps, (QStringList{snap, snap, QString(), QString(), QString()}));
    // Who may change what is the synchronised-data manager's to judge, message by message.
    EXPECT_EQ(st.syncs, (QStringList{"ann", "boss"}));
    EXPECT_EQ(st.errors, QStringList{"ERROR-PARSE-FREELAYOUTS-FAIL"});
}

TEST_F(MeetingWindowTest, FullScreenAndBack)
{
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->onFullScreenBtnClicked(true);
    EXPECT_TRUE(waitFor([&] { return window->isFullScreen(); }));
    EXPECT_TRUE(Singleton<AppData>::instance()->fullScreen);
    EXPECT_FALSE(window->titleBar()->isVisible());  // meeting mode gives the room to the videos
    AppData* appData = Singleton<AppData>::instance();
    EXPECT_TRUE(window->leftPanel()->fullScreenMode());
    EXPECT_EQ(appData->currentVideoLayout, int(VideoLayoutFloating)) << "the speakers float over the view";
    window->onFullScreenBtnClicked(false);
    EXPECT_TRUE(waitFor([&] { return !window->isFullScreen(); }));
    EXPECT_TRUE(window->titleBar()->isVisible());
    EXPECT_FALSE(appData->fullScreen);
    EXPECT_FALSE(window->leftPanel()->fullScreenMode());
    EXPECT_EQ(appData->currentVideoLayout, appData->GetInitalLayoutByRoomMode(1));

    // A class keeps its title bar and its layout.
    st.roomMode = 2;
    const int before = appData->currentVideoLayout;
    window->onFullScreenBtnClicked(true);
    EXPECT_TRUE(waitFor([&] { return window->isFullScreen(); }));
    EXPECT_TRUE(window->titleBar()->isVisible());
    EXPECT_EQ(appData->currentVideoLayout, before);
    window->onFullScreenBtnClicked(false, false);
    EXPECT_TRUE(waitFor([&] { return !window->isFullScreen(); }));
    EXPECT_EQ(appData->currentVideoLayout, before);
}

// A meeting whose window went while in full screen leaves the next one's window out of it: the
// next one's first share from someone else still moves the speakers out of the grid.
TEST_F(MeetingWindowTest, AWindowClosedInFullScreenLeavesTheNextMeetingOutOfIt)
{
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->onFullScreenBtnClicked(true);
    ASSERT_TRUE(waitFor([&] { return window->isFullScreen(); }));
    delete window;
    window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
    start();
    AppData* appData = Singleton<AppData>::instance();
    EXPECT_FALSE(appData->fullScreen);
    ASSERT_EQ(appData->currentVideoLayout, int(VideoLayoutGrid));
    window->leftPanel()->handleUserShareStatusChanged(4, "ann");
    EXPECT_NE(appData->currentVideoLayout, int(VideoLayoutGrid)) << "the share was taken for one in full screen";
}

namespace {
// A view that takes every key and click itself, as the video's own view does (it pans by dragging).
class EatsKeysAndClicks : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};
}  // namespace

// Full screen is left the way its hint says wherever the focus is: Escape in the float window that
// full screen shows (it takes the focus), in the record bar over the video or in the video's own
// view, which eats keys, and a double click on the video, whose view eats clicks. The window
// manager's own way out brings the title bar and the layout back too, and its way in gives the
// window the look the menu's full screen gives it.
TEST_F(MeetingWindowTest, FullScreenIsLeftByEscapeInItsWindowsByADoubleClickAndByTheWindowManager)
{
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    LeftPanelView* panel = window->leftPanel();
    AppData* appData = Singleton<AppData>::instance();
    QWidget* floatWindow = panel->d()->m_pFloatVideoView;
    QWidget* recordBar = panel->d()->m_pRecordToolbar;
    QWidget* active = panel->d()->m_pActiveVideoView;
    ASSERT_TRUE(floatWindow && recordBar && active);
    auto* videoView = new EatsKeysAndClicks(active);
    videoView->setGeometry(active->rect());
    const auto full = [&](bool on) {
        return waitFor([&] {
            // The window manager's word too, and the whole screen (the program has heard it then): a
            // request to it before it has done the last one is lost.
            return windowManagerFullScreen(window->winId()) == on &&
                   (window->geometry() == window->screen()->geometry()) == on && window->isFullScreen() == on &&
                   window->titleBar()->isVisible() != on && appData->fullScreen == on &&
                   panel->fullScreenMode() == on &&
                   (appData->currentVideoLayout == int(VideoLayoutFloating)) == on;
        }, 30000);
    };
    // Where a key typed into that window goes: its focus widget, or itself.
    const auto escapeIn = [](QWidget* w) { QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape); };
    const struct {
        const char* way;
        std::function<void()> leave;
    } ways[] = {
        {"Escape in the float window", [&] { escapeIn(floatWindow); }},
        {"Escape in the record bar", [&] { escapeIn(recordBar); }},
        {"Escape in the video's view", [&] { QTest::keyClick(videoView, Qt::Key_Escape); }},
        {"a double click on the video", [&] { QTest::mouseDClick(videoView, Qt::LeftButton, {}, videoView->rect().center()); }},
        {"the window manager", [&] { askWindowManagerFullScreen(window->winId(), false); }},
    };
    for (const auto& w : ways) {
        window->onFullScreenBtnClicked(true);
        ASSERT_TRUE(full(true)) << w.way;
        EXPECT_TRUE(floatWindow->isVisible()) << "no float window in full screen";
        videoView->show();  // the layout may have hidden the view's pane
        w.leave();
        EXPECT_TRUE(full(false)) << w.way << " left the window in full screen, or without its title bar";
    }
    // Out of full screen neither asks for anything.
    QSignalSpy asked(panel, &LeftPanelView::sgnEnterFullscreen);
    escapeIn(floatWindow);
    QTest::mouseDClick(videoView, Qt::LeftButton, {}, videoView->rect().center());
    EXPECT_EQ(asked.count(), 0);

    askWindowManagerFullScreen(window->winId(), true);
    EXPECT_TRUE(full(true)) << "the window manager's full screen kept the title bar or the layout";
    window->onFullScreenBtnClicked(false);
    EXPECT_TRUE(full(false));

    // Minimised from full screen (its state holds both), a request to leave still leaves.
    window->onFullScreenBtnClicked(true);
    ASSERT_TRUE(full(true));
    window->showMinimized();
    ASSERT_TRUE(waitFor([&] { return window->isMinimized() && window->isFullScreen(); }, 30000));
    window->onFullScreenBtnClicked(false);
    EXPECT_TRUE(full(false)) << "a window minimised from full screen stayed in it";
    delete videoView;
}

TEST_F(MeetingWindowTest, ErrorCodesToTextsAndForms)
{
    const struct {
        int code;
        QString message, text;
    } table[] = {
        {1, "", "No playback device exists"},
        {3, "ignored", "No camera device exists"},
        {12, "", "Failed to start Live streaming."},
        {12, "Live server down", "Live server down"},
        {19, "", "Mic error, please change the mic or upgrade the audio driver"},
        {22, "", "Failed to start local record as network error, please retry later"},
        {26, "x", "No enough storage space for cloud recording"},
        {28, "Not allowed", "Not allowed"},
        {33, "", "Failed to unmute all chats"},
        {38, "media", "Your camera and microphone could not be sent again. Others see your avatar; the meeting goes on."},
        {40, "", "The sound of a participant could not be received again. The meeting goes on."},
        {4, "As the server said", "As the server said"},
        {27, "", "Unknown error"},
        {99, "", "Unknown error"},
    };
    for (const auto& row : table)
        EXPECT_EQ(MeetingMainWindow::meetingErrorText(row.code, row.message), row.text) << row.code;

    window->onSlotMeetingError(24, "");
    window->onSlotMeetingError(19, "");
    window->onSlotMeetingError(2, "");
    EXPECT_EQ(st.messages, (QStringList{"Failed to start cloud record as network error, please retry later",
                                        "Mic error, please change the mic or upgrade the audio driver"}));
    EXPECT_EQ(st.toasts, (QStringList{"0 No recording device exists"}));
    // A participant's stream lost for good names the participant, found by user id.
    st.names["ubob"] = "Bob";
    st.toasts.clear();
    window->onSlotMeetingError(39, "ubob");
    EXPECT_EQ(st.toasts,
              QStringList{"0 The video of Bob could not be received again. You see the avatar; the meeting goes on."});

    // No camera: the own video goes off as well.
    window->onSlotMeetingError(3, "");
    EXPECT_EQ(st.devices, QStringList{"camera off"});
    // A live stream that failed: the host of an automatically live meeting may try again.
    const struct {
        bool autoLive, host, retry;
        QStringList asked;
        int checks;
        bool toast;
    } live[] = {
        {false, true, true, {}, 0, true},
        {true, false, true, {}, 0, true},
        {true, true, false, {"retry Live server down"}, 0, false},
        {true, true, true, {"retry Live server down"}, 1, false},
    };
    for (const auto& row : live) {
        st.autoLive = row.autoLive;
        st.meHost = row.host;
        st.retryLiveAnswer = row.retry;
        st.asked.clear();
        st.toasts.clear();
        st.autoLiveChecks = 0;
        window->onSlotMeetingError(12, "Live server down");
        EXPECT_EQ(st.asked, row.asked);
        EXPECT_EQ(st.autoLiveChecks, row.checks);
        EXPECT_EQ(!st.toasts.isEmpty(), row.toast);
    }
}

TEST_F(MeetingWindowTest, RecordingByOthersOffersToLeave)
{
    start();
    window->onUserStartRecording(0, true);  // before the meeting counts as started
    EXPECT_TRUE(st.prompts.isEmpty());
    ASSERT_TRUE(waitFor([&] { return window->meetingStarted(); }));
    EXPECT_TRUE(st.prompts.isEmpty());  // the check at start finds nobody recording
    const struct {
        int kind;
        bool started, host, noPrompt, cloud, otherLocal;
        QList<int> prompts;
    } table[] = {
        {1, true, false, false, false, false, {4}}, {0, true, false, false, false, false, {3}},
        {2, true, false, false, true, false, {4}},  {2, true, false, false, false, true, {3}},
        {2, true, false, false, false, false, {}},  {0, false, false, false, false, false, {}},
        {0, true, true, false, false, false, {}},   {0, true, false, true, false, false, {}},
    };
    for (const auto& row : table) {
        st.prompts.clear();
        st.meHost = row.host;
        st.noPrompt = row.noPrompt;
        st.cloudRecording = row.cloud;
        st.otherLocalRecording = row.otherLocal;
        window->onUserStartRecording(row.kind, row.started);
        EXPECT_EQ(st.prompts, row.prompts) << row.kind;
    }
    ASSERT_TRUE(st.promptLeave);
    st.promptLeave();
    EXPECT_EQ(st.leaves, QStringList{"0 Leave meeting"});

    // The recorder's own announcement of someone else's recording reaches the window.
    auto* record = dynamic_cast<LocalRecordService*>(RecordService::getInstance());
    ASSERT_TRUE(record);
    st.prompts.clear();
    st.meHost = st.noPrompt = st.cloudRecording = st.otherLocalRecording = false;
    emit record->sig_otherRecording(0, true);
    EXPECT_EQ(st.prompts, QList<int>{3});
}

// The notice came while we were not host; the role handed to us since, its Leave takes the
// host's way out: the only host is asked whom to hand over to, and nobody leaves unasked.
TEST_F(MeetingWindowTest, TheRecordingNoticeOfANewOnlyHostAsksForASuccessor)
{
    const struct {
        bool answer;
        QStringList leaves;
    } table[] = {{false, {}}, {true, {"0 Leave meeting"}}};  // a refused hand-over keeps us in
    start();
    ASSERT_TRUE(waitFor([&] { return window->meetingStarted(); }));
    for (const auto& row : table) {
        st.meHost = false;
        st.asked.clear();
        st.promptLeave = nullptr;
        window->onUserStartRecording(1, true);
        ASSERT_TRUE(st.promptLeave);
        st.meHost = true;
        st.hosts = 1;
        st.leaveDialogCmd = 0;
        st.leaveAnswer = row.answer;
        st.promptLeave();
        EXPECT_TRUE(st.leaves.isEmpty());  // not from inside the notice's own button
        ASSERT_TRUE(waitFor([&] { return !st.asked.isEmpty(); })) << row.answer;
        // What follows a leave (the close of the windows) asks the fake again, which stays in.
        EXPECT_EQ(st.asked.first(), "leave");
        EXPECT_EQ(st.leaves.mid(0, 1), row.leaves);
    }
}

TEST(TitleBar, ElapsedTimeTexts)
{
    const struct {
        qint64 elapsed;
        int roomMode;
        QString suffix, text;
    } table[] = {
        {307, 1, "", "Meeting Started: 05:07"},
        {720, 1, "(1 hour 30 minute)", "Meeting Started: 12:00(1 hour 30 minute)"},
        {3599, 2, "", "Started: 59:59"},
        {3600, 1, "", "Meeting Started: 01:00:00"},
        {360000, 1, "", "Meeting Started: 100:00:00"},
        {-65, 2, "", "Start in: 01:05"},
        {-65, 1, "", "Meeting Start in: 01:05"},
    };
    for (const auto& row : table)
        EXPECT_EQ(TitleBarView::elapsedText(row.elapsed, row.roomMode, row.suffix), row.text) << row.elapsed;
}

TEST_F(MeetingWindowTest, AnotherParticipantsShareMovesTheVideosIntoTheStripOverTheActiveView)
{
    TestMeetingHub hub;
    const HubScope scope = withHub(hub);
    start();
    LeftPanelView* panel = window->leftPanel();
    panel->onUserOnline("ann");
    MeetingVideoManagerEx* videos = panel->videoManager();
    ASSERT_TRUE(videos && videos->activeView());
    EXPECT_FALSE(videos->activeView()->isVisible());

    emit hub.sharingStatusChanged(4, "SCREEN_CAST_ann");
    EXPECT_EQ(Singleton<AppData>::instance()->currentVideoLayout, int(VideoLayoutListTop));
    const QRect strip = panel->d()->m_pVideoDockArea->geometry();
    EXPECT_EQ(strip.top(), panel->geometry().top());
    EXPECT_LT(strip.height(), panel->geometry().height() / 3);
    ASSERT_TRUE(videos->activeView()->isVisible());
    EXPECT_EQ(videos->activeView()->geometry().top(), strip.bottom() + 1);

    emit hub.sharingStatusChanged(5, "SCREEN_CAST_ann");
    EXPECT_EQ(Singleton<AppData>::instance()->currentVideoLayout, int(VideoLayoutGrid));
    EXPECT_EQ(panel->d()->m_pVideoDockArea->geometry(), panel->geometry());
    EXPECT_FALSE(videos->activeView()->isVisible());
}

namespace {

class SpeakerList : public ZUVSDK::IList<wchar_t*> {
public:
    explicit SpeakerList(std::vector<std::wstring> ids) : m_ids(std::move(ids)) {}
    int count() override { return int(m_ids.size()); }
    wchar_t* item(int i) override { return m_ids[size_t(i)].data(); }

private:
    std::vector<std::wstring> m_ids;
};

}  // namespace

TEST_F(MeetingWindowTest, NamesHandsLevelsAndSpeakersFromTheSdkThreadReachTheTiles)
{
    FakeElementScope elements;
    start();
    LeftPanelView* panel = window->leftPanel();
    panel->onUserOnline("me");
    panel->onUserOnline("ann");
    VideoDockArea* dock = panel->d()->m_pVideoDockArea;
    // The video manager fills the page on its next re-layout.
    ASSERT_TRUE(waitFor([&] { return dock->shownTiles().size() == 2; }));
    auto tileOf = [&](const QString& uid) -> VideoContainer* {
        for (VideoContainer* t : dock->shownTiles())
            if (t->userId() == uid) return t;
        return nullptr;
    };
    VideoContainer *ann = tileOf("ann"), *me = tileOf("me");
    ASSERT_TRUE(ann && me);
    auto* annElement = dynamic_cast<FakeElement*>(ann->element());
    ASSERT_TRUE(annElement);
    // Renames come through the roster, which the window relays.
    RosterRegistry roster;
    RosterService::setInstance(&roster);
    struct RosterScope {
        MeetingMainWindow*& window;
        ~RosterScope()
        {
            delete window;
            window = nullptr;
            RosterService::setInstance(nullptr);
        }
    } rosterScope{window};
    delete window;
    window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
    start();
    panel = window->leftPanel();
    panel->onUserOnline("me");
    panel->onUserOnline("ann");
    dock = panel->d()->m_pVideoDockArea;
    ASSERT_TRUE(waitFor([&] { return dock->shownTiles().size() == 2; }));
    ann = tileOf("ann"), me = tileOf("me");
    ASSERT_TRUE(ann && me);
    annElement = dynamic_cast<FakeElement*>(ann->element());
    ASSERT_TRUE(annElement);
    roster.notifyNameChanged("ann", "Annie");
    fromWorker([&] {
        panel->onLowOrRaiseHandStatusChanged(L"ann", false, false);
        panel->onAudioVolumeIndication(L"ann", 40, 40);
        SpeakerList speakers({L"ann"});
        panel->onUserActiveAudioChange(&speakers);
    });
    ASSERT_TRUE(waitFor([&] { return ann->speakingMark() == "1"; }));
    EXPECT_EQ(ann->label()->text(), "Annie");
    EXPECT_NE(me->label()->text(), "Annie");
    EXPECT_TRUE(annElement->hand);
    EXPECT_EQ(annElement->volume, 40);
    EXPECT_FALSE(me->handRaised());
    EXPECT_EQ(me->speakingMark(), "0");
    EXPECT_TRUE(st.toasts.isEmpty());  // another's name and hand: no toast for a participant

    roster.notifyNameChanged("me", "Me Two");
    EXPECT_TRUE(waitFor([&] { return me->label()->text() == "Me Two" && !st.toasts.isEmpty(); }));
    EXPECT_EQ(st.toasts, QStringList{"0 Your name has been changed toMe Two"});
}

TEST_F(MeetingWindowTest, HandToastsByRoleAndWhoseHand)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    st.strangers = {"ghost"};
    const struct {
        const char* uid;
        bool lowered, byOther, host;
        QStringList toasts;
    } rows[] = {
        {"ann", true, false, false, {"2 ann"}},
        {"ann", false, false, true, {"1 ann"}},
        {"ann", false, false, false, {}},
        {"me", true, true, false, {"2 me", "0 Please put down you hand"}},
        {"me", true, true, true, {"2 me"}},
        {"me", true, false, false, {"2 me"}},
        {"ghost", false, false, true, {}},
    };
    for (const auto& r : rows) {
        st.toasts.clear();
        st.meHost = r.host;
        panel->onHandStatusChangeNotification(r.uid, r.lowered, r.byOther);
        settle(panel);
        EXPECT_EQ(st.toasts, r.toasts) << r.uid << r.lowered << r.byOther << r.host;
    }
    // The own hand put down closes the hint that it is up already.
    auto* hint = new CustomMessageDialog(window);
    hint->setProperty("DlgId", QStringLiteral("HandRaisedAlready"));
    hint->setNonModal();
    hint->show();
    st.meHost = false;
    panel->onHandStatusChangeNotification("me", true, false);
    EXPECT_EQ(GetMessageBoxPtr("HandRaisedAlready"), nullptr);
}

namespace {

// Answers the next modal box with its confirm or cancel button, after running `meanwhile` in it.
void answerBox(bool confirm, std::function<void()> meanwhile = {})
{
    QTimer::singleShot(0, [confirm, meanwhile] {
        auto* box = qobject_cast<CustomMessageDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        if (meanwhile) meanwhile();
        box->findChild<QPushButton*>(confirm ? "btnConfirm" : "btnCancel")->click();
    });
}

}  // namespace

TEST_F(MeetingWindowTest, TheHostsRequestsToOpenOurMicrophoneAndCamera)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    // No box while the microphone is on, off stage or when we host: the hand goes down instead.
    const struct {
        bool muted, onStage, host;
    } refused[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const auto& r : refused) {
        st.myAudioMuted = r.muted;
        st.onStage = r.onStage;
        st.meHost = r.host;
        st.handsDown = 0;
        panel->on_slot_requestAudioEnabled();
        EXPECT_EQ(st.handsDown, 1) << r.muted << r.onStage << r.host;
        EXPECT_TRUE(st.devices.isEmpty());
    }
    st.myAudioMuted = true;
    st.onStage = true;
    st.meHost = false;
    st.handsDown = 0;
    QString text;
    answerBox(true, [&] {
        if (QLabel* label = panel->audioRequestDialog()->findChild<QLabel*>("lbText")) text = label->text();
        panel->on_slot_requestAudioEnabled();  // a second request while the first is open
    });
    panel->on_slot_requestAudioEnabled();
    EXPECT_EQ(text, "The host want to open your microphone");
    EXPECT_EQ(st.devices, QStringList{"mic on"});
    EXPECT_EQ(st.handsDown, 1);
    EXPECT_EQ(panel->audioRequestDialog(), nullptr);

    st.devices.clear();
    answerBox(false);
    panel->on_slot_requestVideoEnabled();
    EXPECT_TRUE(st.devices.isEmpty());  // "Keep off"
    answerBox(true);
    panel->on_slot_requestVideoEnabled();
    EXPECT_EQ(st.devices, QStringList{"camera on"});
    st.onStage = false;
    panel->on_slot_requestVideoEnabled();  // the audience is never asked
    EXPECT_EQ(st.devices.size(), 1);
}

// The content area's filter, on the active view and the panel: double clicks are swallowed, Escape
// leaves full screen and is consumed, a pointer over it brings the bottom bar back, and the record
// bar follows the active view's corner.
TEST_F(MeetingWindowTest, TheActiveViewSwallowsDoubleClicksAndEscapeLeavesFullScreen)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    QWidget* active = panel->d()->m_pActiveVideoView;
    ASSERT_TRUE(active);
    QObject* filter = panel;
    QSignalSpy leaveFullScreen(panel, &LeftPanelView::sgnEnterFullscreen);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    EXPECT_TRUE(filter->eventFilter(active, &dbl));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier), other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_TRUE(filter->eventFilter(active, &esc));
    EXPECT_TRUE(filter->eventFilter(panel, &esc));
    ASSERT_EQ(leaveFullScreen.count(), 2);
    EXPECT_FALSE(leaveFullScreen.at(0).at(0).toBool());
    EXPECT_FALSE(filter->eventFilter(active, &other));
    QTest::qWait(20);  // the queued leave finds no full screen to leave
    EXPECT_FALSE(window->isFullScreen());

    QWidget* bar = panel->d()->m_pBottomBar;
    ASSERT_TRUE(bar);
    bar->hide();  // as the bar's own timer hides it
    QEvent enter(QEvent::Enter);
    EXPECT_FALSE(filter->eventFilter(active, &enter));
    EXPECT_TRUE(bar->isVisible());

    if (QWidget* record = panel->d()->m_pRecordToolbar) {
        QResizeEvent resize(active->size(), active->size());
        filter->eventFilter(active, &resize);
        EXPECT_EQ(record->pos(), active->mapToGlobal(QPoint(0, 0)) + QPoint(10, 10));
    } else {
        ADD_FAILURE() << "no record bar";
    }
}

// Sharing our own screen keeps our floating speakers out of it; nobody else's share does.
TEST_F(MeetingWindowTest, OurOwnShareKeepsTheFloatingSpeakersOutOfIt)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    QWidget* floatView = panel->d()->m_pFloatVideoView;
    ASSERT_TRUE(floatView);
    panel->handleUserShareStatusChanged(4, "ann");
    EXPECT_TRUE(st.blocked.isEmpty());
    panel->handleUserShareStatusChanged(2, "me");
    EXPECT_EQ(st.blocked, QList<QWidget*>{floatView});
}

// The bars that are windows of their own follow the meeting window when it moves.
TEST_F(MeetingWindowTest, TheRecordBarFollowsAMovedWindow)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    QWidget* record = panel->d()->m_pRecordToolbar;
    QWidget* active = panel->d()->m_pActiveVideoView;
    ASSERT_TRUE(record && active);
    record->move(record->pos() + QPoint(37, 41));
    QMoveEvent moved(window->pos(), window->pos());
    QApplication::sendEvent(window, &moved);
    EXPECT_EQ(record->pos(), active->mapToGlobal(QPoint(0, 0)) + QPoint(10, 10));
}

// Leaving ends a request of the host that is still open, unanswered.
TEST_F(MeetingWindowTest, LeavingClosesTheHostsOpenRequest)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    st.onStage = true;
    QTimer::singleShot(0, panel, [panel] {
        if (panel->videoRequestDialog()) panel->handleMeetingLeave();
    });
    // Had the leave left it open, it would be accepted here, so the test fails instead of waiting.
    QTimer::singleShot(3000, panel, [panel] {
        if (QWidget* box = panel->videoRequestDialog()) box->findChild<QPushButton*>("btnConfirm")->click();
    });
    panel->on_slot_requestVideoEnabled();
    EXPECT_TRUE(st.devices.isEmpty());
    EXPECT_EQ(panel->videoRequestDialog(), nullptr);
}

namespace {

// The tool host's panel as the meeting window reaches it: what it was told, in order.
struct ToldToolPanel : ToolPanelHub {
    QStringList told;
    ToolWidget* find(const QString&, const QString&) const override { return nullptr; }
    QWidget* getCloudDiskWidget() override { return nullptr; }
    void initWidgets() override { told << "init"; }
    void clearToolWidgets() override { told << "clear"; }
    void onMeetingEnded() override { told << "ended"; }
    void onMeetingModeChanged(int mode) override { told << QString("mode %1").arg(mode); }
    void onRecvShareStatusChanged(int status) override { told << QString("share %1").arg(status); }
};

}  // namespace

TEST_F(MeetingWindowTest, TheToolPanelHearsTheMeetingsLife)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    ToldToolPanel tools;
    ToolPanelHub::setInstance(&tools);
    const struct {
        const char* step;
        std::function<void()> act;
        QStringList told;
    } rows[] = {
        {"remote share", [&] { panel->handleUserShareStatusChanged(4, "ann"); }, {"share 4"}},
        {"its end", [&] { panel->handleUserShareStatusChanged(5, "ann"); }, {"share 5"}},
        {"class", [&] { panel->onMeetingModeChanged(2); }, {"mode 2"}},
        {"reconnected", [&] { panel->onMeetingReconnected(); }, {"clear"}},
        {"rejoin", [&] { panel->reInit(); }, {"clear"}},
        {"out of a room", [&] { panel->closeAllPluginWidgets(); }, {"clear"}},
        {"into a room", [&] { panel->onBreakroomStatusChanged(); }, {"init"}},
        {"leave", [&] { panel->handleMeetingLeave(); }, {"ended"}},
    };
    for (const auto& row : rows) {
        tools.told.clear();
        row.act();
        EXPECT_EQ(tools.told, row.told) << row.step;
    }
    ToolPanelHub::setInstance(nullptr);
}

TEST_F(MeetingWindowTest, AReconnectCarriesNoChatUnreadCount)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    panel->toolbarManager()->onRefreshChatUnreadBadge(QStringLiteral("3"));
    Singleton<AppData>::instance()->unreadChatCount = 0;
    panel->onMeetingReconnected();
    // The chat page stays loaded and goes on counting: a carried count would be added twice.
    EXPECT_EQ(Singleton<AppData>::instance()->unreadChatCount, 0);
}

TEST_F(MeetingWindowTest, MovedToTheAudienceTheOpenRequestGoesAndOneHintSaysSo)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    panel->onUserOnline("me");
    bool requestClosed = false;
    QWidget* hint = nullptr;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(panel->audioRequestDialog());
        panel->onUserStageStatusChanged("me", false);
        requestClosed = panel->audioRequestDialog() == nullptr;
        hint = GetMessageBoxPtr("StageStatusHint");
    });
    panel->on_slot_requestAudioEnabled();
    EXPECT_TRUE(requestClosed);
    EXPECT_TRUE(st.devices.isEmpty());
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->size(), QSize(400, 200));
    EXPECT_FALSE(Singleton<UserVideoManager>::instance()->getByUserId("me")->m_bOnStage);
    // Back on stage in a class: the same hint with the class text.
    st.roomMode = 2;
    panel->onUserStageStatusChanged("me", true);
    EXPECT_EQ(GetMessageBoxPtr("StageStatusHint"), hint);
    bool classText = false;
    for (QLabel* l : hint->findChildren<QLabel*>())
        classText |= l->text() == "You have been set as a class participant";
    EXPECT_TRUE(classText);
    hint->close();
    delete hint;
    // The host is told nothing.
    st.meHost = true;
    panel->onUserStageStatusChanged("me", false);
    EXPECT_EQ(GetMessageBoxPtr("StageStatusHint"), nullptr);
}

TEST_F(MeetingWindowTest, MutedByTheHostTwiceToldOnce)
{
    start();
    Singleton<AppData>::instance()->selfAudioMuted = false;
    LeftPanelView* panel = window->leftPanel();
    fromWorker([&] {
        panel->onUserAudioStatusChange(L"me", true, true, false);
        panel->onUserAudioStatusChange(L"me", true, true, false);
        panel->onUserAudioStatusChange(L"ann", true, true, false);
    });
    QTest::qWait(30);
    settle(panel);
    EXPECT_EQ(st.toasts, QStringList{"0 Your microphone has been closed by host"});
    EXPECT_TRUE(Singleton<AppData>::instance()->selfAudioMuted);
}

#include "hubs/ApplyJoinService.h"
#include "hubs/StudentInfo.h"

TEST_F(MeetingWindowTest, ArrivalDepartureHostAndMuteAllToasts)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    st.names = {{"ann", "Ann"}, {"boss", "Boss"}};
    st.earlier = {"old"};
    auto record = [](const QString& uid, const QString& name, bool host, bool self = false) {
        return QSharedPointer<StudentInfo>::create("m-" + uid, uid, uid, "uc-" + uid, name, true, false, false,
                                                   false, true, false, false, 0, 0, 0, host, self, false);
    };
    const struct {
        std::function<void()> event;
        int roomMode;
        bool host, creator;
        QStringList toasts;
    } rows[] = {
        {[&] { window->onUserJoinNotification(record("ann", "Ann", false)); }, 1, false, false,
         {"4 Ann join the meeting"}},
        {[&] { window->onUserJoinNotification(record("ann", "Ann", false)); }, 2, false, false,
         {"4 Ann join the class"}},
        {[&] { window->onUserJoinNotification(record("old", "Old", false)); }, 1, false, false, {}},
        {[&] { window->onUserJoinNotification(record("me", "Me", false, true)); }, 1, false, false, {}},
        {[&] { window->onUserLeaveNotification("ann", record("ann", "Ann", false)); }, 1, false, false,
         {"2 ann", "5 Ann leave the meeting"}},
        {[&] { window->onUserLeaveNotification("gone", {}); }, 1, false, false, {"2 gone"}},
        {[&] { panel->onHostChangeNotification("boss"); }, 1, false, false, {"0 Host has been changed to Boss"}},
        {[&] { panel->onHostChangeNotification("boss"); }, 2, false, false, {"0 Teacher has been changed to Boss"}},
        {[&] { panel->onHostChangeNotification("ann"); }, 1, false, false, {}},  // not the host
        {[&] { panel->onHostMuteAllAudio(true, false); }, 1, false, false, {"0 Host has set all mutes"}},
        {[&] { panel->onHostMuteAllAudio(false, false); }, 2, false, false, {"0 Teacher has removed all muting"}},
        {[&] { panel->onHostMuteAllAudio(true, false); }, 1, true, false, {}},
    };
    for (const auto& r : rows) {
        st.toasts.clear();
        st.roomMode = r.roomMode;
        st.meHost = r.host;
        r.event();
        settle(panel);
        EXPECT_EQ(st.toasts, r.toasts) << (&r - rows);
    }
    // Becoming host ourselves: the stage hint goes and the toast says how.
    st.toasts.clear();
    st.roomMode = 1;
    st.meHost = false;
    panel->onUserStageStatusChanged("me", false);
    st.hostIds = {"me"};
    ASSERT_TRUE(GetMessageBoxPtr("StageStatusHint"));
    panel->onHostChangeNotification("me");
    EXPECT_EQ(GetMessageBoxPtr("StageStatusHint"), nullptr);
    EXPECT_EQ(st.toasts, QStringList{"0 You have been host"});
    EXPECT_EQ(st.modeChecks, 1);
    st.hostIds = {"boss"};
    panel->onHostChangeNotification("boss");
    EXPECT_EQ(st.modeChecks, 1) << "only our own promotion checks the room mode";
}

// The participants' toasts take the panel's one toast route: they come after the event, and in a
// meeting each brings back the bottom bar that had hidden itself.
TEST_F(MeetingWindowTest, ParticipantToastsComeAfterTheEventAndBringTheBottomBarBack)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    QWidget* bar = panel->d()->m_pBottomBar;
    ASSERT_TRUE(bar);
    st.names = {{"ann", "Ann"}};
    auto info = QSharedPointer<StudentInfo>::create(QString(), QStringLiteral("Ann"), QString());
    const struct {
        const char* what;
        std::function<void()> event;
        QString toast;
    } rows[] = {
        {"join", [&] { panel->onUserJoinNotification("ann", {}, true); }, "4 Ann join the meeting"},
        {"leave", [&] { panel->onUserLeaveNotification("ann", info); }, "5 Ann leave the meeting"},
        {"mute all", [&] { panel->onHostMuteAllAudio(true, false); }, "0 Host has set all mutes"},
        {"rename", [&] { panel->onNameChangeNotification("me", "Zed"); }, "0 Your name has been changed toZed"},
        {"camera", [&] { panel->onUserVideoStatusNotification("me", "cam", true, true); },
         "0 Your camera has been closed by host"},
        {"hand", [&] { panel->onHandStatusChangeNotification("me", true, true); }, "0 Please put down you hand"},
    };
    for (bool inMeeting : {true, false}) {
        st.inMeeting = inMeeting;
        for (const auto& r : rows) {
            bar->hide();
            st.toasts.clear();
            r.event();
            EXPECT_FALSE(st.toasts.contains(r.toast)) << r.what << ": not at once";
            settle(panel);
            EXPECT_TRUE(st.toasts.contains(r.toast)) << r.what;
            EXPECT_EQ(bar->isVisible(), inMeeting) << r.what;
        }
    }
    st.inMeeting = true;
}

TEST_F(MeetingWindowTest, HostChangesReachTheOpenedChat)
{
    start();
    bool host = false;
    ChatPanelRoad road = ChatPanelRoad::conference();
    road.isMeHost = [&] { return host; };
    road.allowedOrigins = [] { return QSet<QString>(); };
    ChatPanel::setRoad(&road);
    ChatPanel::open();
    MeetingChatView* chat = ChatPanel::view();
    ASSERT_TRUE(chat);
    auto* muteAll = chat->findChild<QToolButton*>("toolButtonChatMuteAll");
    ASSERT_TRUE(muteAll);
    EXPECT_FALSE(muteAll->isVisible());
    host = st.meHost = true;
    window->onRoleChangeNotification("me");
    EXPECT_TRUE(muteAll->isVisible()) << "the new host gets the chat's mute-all";
    delete chat;
    ChatPanel::setRoad(nullptr);
}

// Made hidden at the start, so its pages load before anyone opens it; opening shows that window.
TEST_F(MeetingWindowTest, TheChatOpensInItsWindowWhoseExtendButtonIsTheHosts)
{
    QStringList told;
    ChatPanelRoad road = ChatPanelRoad::conference();
    road.chatEnabled = [] { return true; };
    road.isMeHost = [&] { return st.meHost; };
    road.allowedOrigins = [] { return QSet<QString>(); };
    road.participantJson = [&](const QString& uid) -> std::optional<QJsonObject> {
        told << uid;
        return QJsonObject{{"uid", uid}};
    };
    ChatPanel::setRoad(&road);
    start();
    auto* dialog = qobject_cast<MeetingDialog*>(window->chatDialog());
    ASSERT_TRUE(dialog) << "no chat made at the start";
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(ChatPanel::view());
    EXPECT_EQ(ChatPanel::view()->window(), dialog);
    window->onChatPanelBtnClicked();
    EXPECT_EQ(window->chatDialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->toolButtonChatMuteAll->isHidden());

    st.meHost = true;
    window->onRoleChangeNotification("me");
    EXPECT_TRUE(waitFor([&] { return !dialog->toolButtonChatMuteAll->isHidden(); }));
    st.meHost = false;
    window->onRoleChangeNotification("me");
    EXPECT_TRUE(waitFor([&] { return dialog->toolButtonChatMuteAll->isHidden(); }));

    dialog->hide();
    window->onChatPanelBtnClicked();
    EXPECT_EQ(window->chatDialog(), dialog) << "made once, shown again";
    EXPECT_TRUE(dialog->isVisible());

    told.clear();
    window->onNameChangeNotification("ann", "Annie");
    EXPECT_EQ(told, QStringList{"ann"}) << "the chat hears the rename";
    ChatPanel::setRoad(nullptr);
}

// Popped out on top the chat is a window of its own; it still goes with its meeting, and the next
// meeting's chat is a new one in that meeting's window.
TEST_F(MeetingWindowTest, APoppedOutChatGoesWithItsMeeting)
{
    ChatPanelRoad road = ChatPanelRoad::conference();
    road.chatEnabled = [] { return true; };
    road.allowedOrigins = [] { return QSet<QString>(); };
    ChatPanel::setRoad(&road);
    start();
    QPointer<MeetingChatView> first = ChatPanel::view();
    ASSERT_TRUE(first);
    window->onChatPanelBtnClicked();
    emit first->sig_popup(true);
    ASSERT_TRUE(first->isWindow());
    ASSERT_NE(first->window(), window->chatDialog());

    delete window;
    window = nullptr;
    EXPECT_FALSE(first) << "the popped-out chat outlived its meeting";
    EXPECT_FALSE(ChatPanel::view());

    window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
    start();
    MeetingChatView* next = ChatPanel::view();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->window(), window->chatDialog());
    EXPECT_FALSE(next->isWindow());
    ChatPanel::setRoad(nullptr);
}

// The join's wait for the tool list ran out: the list that comes later brings the chat, made
// hidden as at the start.
TEST_F(MeetingWindowTest, AChatThatComesWithALateToolListIsMadeThen)
{
    bool listed = false;
    ChatPanelRoad road = ChatPanelRoad::conference();
    road.chatEnabled = [&] { return listed; };
    road.allowedOrigins = [] { return QSet<QString>(); };
    ChatPanel::setRoad(&road);
    start();
    EXPECT_FALSE(window->chatDialog());
    listed = true;
    emit PluginMgr::events()->loaded();
    auto* dialog = qobject_cast<MeetingDialog*>(window->chatDialog());
    ASSERT_TRUE(dialog) << "no chat made when the list came";
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(ChatPanel::view()->window(), dialog);
    emit PluginMgr::events()->loaded();
    EXPECT_EQ(window->chatDialog(), dialog) << "made once";
    ChatPanel::setRoad(nullptr);
}

TEST_F(MeetingWindowTest, WithoutTheChatModuleTheChatCommandOpensNothing)
{
    ChatPanelRoad road = ChatPanelRoad::conference();
    road.chatEnabled = [] { return false; };
    ChatPanel::setRoad(&road);
    start();
    EXPECT_FALSE(ChatPanel::view()) << "a chat made at the start";
    if (QUIService* ui = QUIService::getInstance()) emit ui->meetingChatBtnClicked();
    window->onChatPanelBtnClicked();
    EXPECT_FALSE(window->chatDialog());
    EXPECT_FALSE(ChatPanel::view());
    ChatPanel::setRoad(nullptr);
}

TEST_F(MeetingWindowTest, PageWindowsShowOnlyInAClassAndCloseWithTheMeeting)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    QPointer<QWidget> a = new QWidget, b = new QWidget;
    b->setAttribute(Qt::WA_DeleteOnClose);
    g_mapWebWindows.insert("a", a);
    g_mapWebWindows.insert("b", b);
    g_mapWebWindows.insert("gone", nullptr);
    ConferenceManager* cm = ConferenceManager::getInstance();
    cm->changeRoomMode(2, false, false);
    panel->onRoomModeChanged("2", false);
    EXPECT_TRUE(waitFor([&] { return a->isVisible() && b->isVisible(); }));
    cm->changeRoomMode(1, false, false);
    panel->onRoomModeChanged("1", false);
    EXPECT_TRUE(waitFor([&] { return a->isHidden() && b->isHidden(); }));
    window->leaveMeeting(0, "Leave meeting");
    EXPECT_TRUE(a.isNull() && b.isNull());
    EXPECT_TRUE(g_mapWebWindows.isEmpty());
}

TEST_F(MeetingWindowTest, AnImposedRoomModeFromOthersTurnsTheWindowIntoAClass)
{
    TestMeetingHub hub;
    const HubScope scope = withHub(hub);
    start();
    QWidget* layoutButton = window->titleBar()->findChild<QWidget*>("toolButtonLayoutType");
    ASSERT_TRUE(layoutButton);
    st.toasts.clear();
    emit hub.sgnRoomModeChanged(2, false);  // offered, not imposed
    QTest::qWait(20);
    EXPECT_EQ(st.roomMode, 1);
    EXPECT_FALSE(layoutButton->isHidden());
    EXPECT_TRUE(st.toasts.isEmpty());

    st.selfSharing = true;  // imposed while we share: the meeting's mode changes, the window waits
    emit hub.sgnRoomModeChanged(2, true);
    EXPECT_EQ(st.roomMode, 2);
    EXPECT_FALSE(layoutButton->isHidden());
    EXPECT_TRUE(waitFor([&] { return st.toasts == QStringList{"0 IDS_MODE_BE_LOCKED_BY_HOST"}; }));

    st.roomMode = 1;
    st.selfSharing = false;
    st.meHost = true;
    st.toasts.clear();
    emit hub.sgnRoomModeChanged(2, true);
    EXPECT_EQ(st.roomMode, 2);
    EXPECT_TRUE(layoutButton->isHidden()) << "no layout choice in a class";
    EXPECT_EQ(Singleton<AppData>::instance()->currentVideoLayout,
              Singleton<AppData>::instance()->GetInitalLayoutByRoomMode(2));
    QTest::qWait(20);
    EXPECT_TRUE(st.toasts.isEmpty()) << "the host is not told";
}

TEST_F(MeetingWindowTest, JoinRequestsAreToldToTheHostOnly)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    auto applier = QSharedPointer<ApplyUserInfo>::create();
    applier->userName = "Zoe";
    const QString told = "0 " + LeftPanelView::tr("IDS_SOMEONE_APPLY_LINK").arg("Zoe");
    const struct {
        bool host, withApplier;
        QStringList toasts;
    } rows[] = {{true, true, {told}}, {false, true, {}}, {true, false, {}}};
    for (const auto& r : rows) {
        st.toasts.clear();
        st.meHost = r.host;
        panel->onApplyJoinRequest(r.withApplier ? applier : nullptr);
        EXPECT_EQ(st.toasts, r.toasts) << r.host << r.withApplier;
    }
}

TEST_F(MeetingWindowTest, CameraClosedByTheHostIsToldAndStopsEveryCamera)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    AppData* appData = Singleton<AppData>::instance();
    const struct {
        const char* uid;
        bool off, byHost, multi;
        QStringList toasts, devices;
        bool stored;
    } rows[] = {
        {"me", true, true, false, {"0 Your camera has been closed by host"}, {}, true},
        {"me", true, true, true, {"0 Your camera has been closed by host"}, {"camera off"}, true},
        {"me", false, true, true, {"0 Your camera has been opened by host"}, {}, false},
        {"me", true, false, true, {}, {}, true},
        {"ann", false, true, false, {}, {}, true},  // another's camera changes nothing of ours
    };
    for (const auto& r : rows) {
        st.toasts.clear();
        st.devices.clear();
        appData->multiCameraEnabled = r.multi;
        if (QString(r.uid) == "me") st.myVideoOn = !r.off;
        panel->onUserVideoStatusNotification(r.uid, "cam", r.off, r.byHost);
        settle(panel);
        EXPECT_EQ(st.toasts, r.toasts) << (&r - rows);
        EXPECT_EQ(st.devices, r.devices) << (&r - rows);
        EXPECT_EQ(appData->selfVideoMuted, r.stored) << (&r - rows);
    }
    appData->multiCameraEnabled = false;
}

// The kept "video off" that a rejoin asks for follows the user's record, on while any of his
// cameras sends, not whichever camera the last event named.
TEST_F(MeetingWindowTest, TheKeptVideoOffFollowsEveryCameraOfTheUser)
{
    // {device named, its state off, the record says on, kept video-off}
    const std::tuple<const char*, bool, bool, bool> rows[] = {
        {"cam2", true, true, false},   // a second camera off while the first still sends
        {"cam2", false, true, false},
        {"cam", true, false, true},    // the last sending camera off
        {"cam", false, false, true},   // an "on" the record does not hold (the camera failed since)
    };
    start();
    bool& kept = Singleton<AppData>::instance()->selfVideoMuted;
    for (const auto& [device, off, recordOn, stored] : rows) {
        st.myVideoOn = recordOn;
        kept = !stored;
        window->leftPanel()->onUserVideoStatusNotification("me", device, off, false);
        settle(window->leftPanel());
        EXPECT_EQ(kept, stored) << device << off << recordOn;
    }
    st.myVideoOn = false;
    kept = true;
}

TEST_F(MeetingWindowTest, TheVideoAreaNeverHidesItsTiles)
{
    FakeElementScope elements;
    start();
    LeftPanelView* panel = window->leftPanel();
    panel->onUserOnline("me");
    panel->onUserOnline("ann");
    VideoDockArea* dock = panel->d()->m_pVideoDockArea;
    ASSERT_TRUE(waitFor([&] { return dock->shownTiles().size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return !window->loadingWidget()->isVisible(); }));
    const QImage shot = window->grab().toImage();
    for (VideoContainer* tile : dock->shownTiles()) {
        const QPoint centre = tile->mapTo(window, tile->rect().center() + QPoint(0, tile->height() / 3));
        // The tile's own dark ground shows, not the area's background over it.
        EXPECT_LT(qGray(shot.pixel(centre)), 100) << tile->userId().toStdString();
    }
}

// At twice the DPI the strip over a share and its tiles follow the scale: eight tiles a page in
// (1278 - 64 * 2 - 7 * 16 * 2) / 8 = 116 px, 9:16 high.
TEST_F(MeetingWindowTest, TheVideoStripFollowsTheScreensDpi)
{
    TestMeetingHub hub;
    const HubScope scope = withHub(hub);
    start();
    LeftPanelView* panel = window->leftPanel();
    panel->onUserOnline("ann");
    emit hub.sharingStatusChanged(4, "SCREEN_CAST_ann");
    VideoDockArea* dock = panel->d()->m_pVideoDockArea;
    ASSERT_TRUE(waitFor([&] { return !dock->shownTiles().isEmpty(); }));
    panel->onDPIChanged(192);
    EXPECT_FLOAT_EQ(panel->d()->m_scale, 2.0f);
    const QRect r = panel->geometry();
    panel->setGeometry(r.x(), r.y(), r.width(), r.height());
    ASSERT_EQ(dock->geometry().width(), 1278);
    EXPECT_EQ(dock->shownTiles().front()->size(), QSize(116, 65));
    EXPECT_EQ(panel->d()->m_pBtnShowGallery->height(), 32);
}

TEST_F(MeetingWindowTest, PopupToastsArriveAfterTheEventAndBlankOnesAreDropped)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    st.toasts.clear();
    emit panel->sgnPopupToast(4, "Ann join the meeting");
    emit panel->sgnPopupToast(0, "");
    emit panel->sgnPopupToast(1, "ann");
    EXPECT_TRUE(st.toasts.isEmpty());  // queued
    EXPECT_TRUE(waitFor([&] { return st.toasts.size() == 2; }));
    EXPECT_EQ(st.toasts, (QStringList{"4 Ann join the meeting", "1 ann"}));
}

// The zoom button over a shared screen opens the zoom menu once a meeting window exists; a
// choice sets the shown zoom.
TEST_F(MeetingWindowTest, TheSharedScreensZoomButtonOpensTheZoomMenu)
{
    ShareLabelView label;
    label.show();
    label.zoomButton()->click();
    auto* menu = label.findChild<QMenu*>();
    ASSERT_TRUE(menu);
    QStringList texts;
    QAction* twice = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->property("id").toInt() >= 617) texts << a->text();
        if (a->property("id").toInt() == 621) twice = a;
    }
    EXPECT_EQ(texts, (QStringList{"AutoFit window", "50%", "100%", "150%", "200%", "300%"}));
    ASSERT_TRUE(twice);
    twice->trigger();
    EXPECT_EQ(label.zoomButton()->text(), "200%");
    EXPECT_EQ(label.zoomIndex(), 4);
    menu->close();
}

// A raised hand seen by the host of a meeting: the notice hangs at the participants button of the
// meeting's own bar, as it does at the class bar's.
TEST_F(MeetingWindowTest, TheRaiseHandNoticeHangsAtTheParticipantsButtonInAMeeting)
{
    start();
    LeftPanelView* panel = window->leftPanel();
    QWidget* bar = panel->d()->m_pBottomBar;
    ASSERT_TRUE(bar);
    auto* member = bar->findChild<QToolButton*>("toolButtonMember");
    ASSERT_TRUE(member);
    st.meHost = true;
    st.toastPoints.clear();
    panel->onHandStatusChangeNotification("ann", false, false);
    settle(panel);
    ASSERT_EQ(st.toastPoints.size(), 1);
    EXPECT_EQ(st.toastPoints[0], member->mapToGlobal(QPoint(member->width() / 2, 0)));
}

#include "MeetingWindowTest.moc"
