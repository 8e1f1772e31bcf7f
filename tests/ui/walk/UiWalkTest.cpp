// The screens a user reads, in English and in Chinese, with the program's own translations, style
// sheets and pictures: each is shown on the test's X display, saved as a picture under
// <build>/test-artifacts/ui_screens_walk/<language>/, and read for raw translation keys, Chinese
// in the English run, check boxes and buttons with neither text nor picture, buttons that show as
// a blank box, and widgets of one layout lying over each other.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCursor>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QResource>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <zuvsdk/IMeetingVideoController.h>
#include <zuvsdk/ISettingService.h>

#include "AppData.h"
#include "BreakoutCoordinator.h"
#include "BreakoutInvitedTip.h"
#include "BreakoutMessageBoxDlg.h"
#include "BrushPanels.h"
#include "DisplayModeWidget.h"
#include "ToastRoad.h"
#include "ToastWidgets.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/meeting/MeetingDialog.h"
#include "BottomBar.h"
#include "ChatHub.h"
#include "ClassroomFakes.h"
#include "ConferenceFakes.h"
#include "ArrowTooltip.h"
#include "SkinManageDlg.h"
#include "HandBar.h"
#include "MeetingChatView.h"
#include "MeetingDetailsView.h"
#include "MeetingToastManager.h"
#include "LeftPanelView.h"
#include "MeetingFakes.h"
#include "MiniHttpServer.h"
#include "ShareSelectDialog.h"
#include "ShareToolbarWidget.h"
#include "SideBar.h"
#include "UserVideoManager.h"
#include "RecordToolbarWidget.h"
#include "FloatModeView.h"
#include "VideoLabelView.h"
#include "ShareContainer.h"
#include "VideoContainer.h"
#include "VideoDockArea.h"
#include "VideoFakes.h"
#include "WebProfile.h"
#include "WebView.h"
#include "WalkSupport.h"
#include "ZUVWebWidget.h"
#include "dialogs/meeting/MeetingInvitationDialog.h"
#include "dialogs/meeting/MeetingLeaveDialog.h"
#include "native/MacVAManager.h"
#include "native/MeetingShareManagerMac.h"
#include "preview/ImageView.h"
#include "settings/OtherSettingContexts.h"
#include "MeetingBreakoutFlow.h"
#include "MeetingMainWindow.h"
#include "MeetingMenuManager.h"
#include "MenuFakes.h"
#include "CustomMenu.h"
#include "QUIService.h"
#include "dialogs/RosterKickDialog.h"
#include "RosterListView.h"
#include "dialogs/ExitOptionDlg.h"
#include "labels/ZUVLoadingWidget.h"
#include "dialogs/meeting/MeetingCloseDialog.h"
#include "settings/SettingsDialog.h"
#include "util/Singleton.h"
#include "util/Utils.h"
#include "WalkStyle.h"
#include "platform/media/I420Buffer.h"
#include "rtcadapter/adapter/ZuvrtcEngineAdapter.h"
#include "rtcadapter/canvas/VideoRenderElement.h"

namespace {

using namespace ui_walk;


struct TestUi : QUIService {
    void notifyPCAudioConnected() override {}
};

RosterSource quietSource()
{
    RosterSource s;
    s.isHost = [](const QString&) { return false; };
    s.participants = [] { return std::vector<ZUVSDK::IParticipantInfo*>(); };
    s.participantById = [](const QString&) -> ZUVSDK::IParticipantInfo* { return nullptr; };
    s.log = [](int, const QString&) {};
    return s;
}

RosterRoad rosterRoad(int roomMode)
{
    RosterRoad r;
    r.roomMode = [roomMode] { return roomMode; };
    r.isMeHost = [] { return true; };
    r.isMeCreator = [] { return true; };
    r.isNameLabelEditable = [] { return true; };
    r.isBrushEnabledWithAuthorize = [] { return true; };
    r.isChatModuleValid = [] { return true; };
    r.isMeetingLocked = [] { return false; };
    r.isMeetingStageEnabled = [] { return true; };
    r.inBreakoutRoom = [] { return false; };
    r.isMySelf = [](const QString& uid) { return uid == QLatin1String("me"); };
    r.ownUserId = [] { return QStringLiteral("me"); };
    r.host = [] { return std::optional<RosterRoad::Host>(RosterRoad::Host{"me", "Alice", false}); };
    r.meeting = [roomMode] { return std::optional<RosterRoad::Meeting>(RosterRoad::Meeting{roomMode, false}); };
    r.lockMeeting = [](bool) {};
    r.reclaimHost = [] {};
    r.downstageAll = [] {};
    r.putDownAllHands = [] {};
    r.kickoutUser = [](bool, const QString&) {};
    r.authorize = [](const QString&, bool) {};
    r.controlUserDevice = [](const QString&, int, bool) {};
    r.reward = [](const QString&, int) {};
    r.raiseUserHand = [](const QString&, bool) {};
    r.downstage = [](const QString&, bool) {};
    r.makeNewHost = [](const QString&) {};
    r.setUserChatMuted = [](const QString&, bool) { return true; };
    r.askKick = [](QWidget*) { return std::optional<bool>(); };
    r.warn = [](QWidget*, const QString&) {};
    r.usage = [](const std::string&, const std::string&, const std::string&, int) {};
    r.log = [](int, const QString&) {};
    return r;
}

QSharedPointer<StudentInfo> participant(const QString& uid, const QString& name, qint64 joined)
{
    return QSharedPointer<StudentInfo>::create(QString(), uid, QString(), QString(), name, true, false, false,
                                               false, true, true, false, 0, 0, static_cast<quint64>(joined),
                                               false, false, false);
}

// The tiles' render elements as the program has them: the RTC adapter's video canvases, installed
// as the program installs them, each drawing the frames handed to its picture view through the frame
// sink a stream hands them to.
class CanvasTiles {
public:
    CanvasTiles() : m_saved(VideoElementFactory::current())
    {
        zuv::rtc::canvas::installVideoCanvases();
        VideoElementFactory& f = VideoElementFactory::current();
        f.create = [this](int type, QWidget* host) {
            ZUVSDK::IVideoRenderElement* element = nullptr;
            m_adapter.createVideoRender(&element, type, host);
            return element;
        };
        f.destroy = [this](ZUVSDK::IVideoRenderElement* element) { m_adapter.destroyVideoRender(element); };
        // A camera's pace: a view whose frames stop shows its spinner over the picture.
        m_camera.setInterval(40);
        QObject::connect(&m_camera, &QTimer::timeout, [this] {
            for (auto& [tile, yuv] : m_playing)
                if (tile) draw(tile, yuv);
        });
    }
    ~CanvasTiles()
    {
        m_camera.stop();
        VideoElementFactory::current() = m_saved;
        zuv::rtc::adapter::setVideoRenderHooks({});
    }
    // Hands a tile's canvas frames all of one colour (Y, U, V) from now on; false when it has no canvas.
    bool play(VideoContainer* tile, const std::array<uint8_t, 3>& yuv)
    {
        if (!draw(tile, yuv)) return false;
        m_playing.emplace_back(tile, yuv);
        m_camera.start();
        return true;
    }

private:
    static bool draw(VideoContainer* tile, const std::array<uint8_t, 3>& yuv)
    {
        auto* element = dynamic_cast<zuv::rtc::canvas::VideoRenderElement*>(tile->element());
        if (!element || !element->canvas() || !element->canvas()->renderView()) return false;
        auto buffer = zuv::media::I420Buffer::create(320, 180);
        std::memset(buffer->mutableDataY(), yuv[0], size_t(320) * 180);
        std::memset(buffer->mutableDataU(), yuv[1], size_t(buffer->chromaWidth()) * buffer->chromaHeight());
        std::memset(buffer->mutableDataV(), yuv[2], size_t(buffer->chromaWidth()) * buffer->chromaHeight());
        zuv::media::VideoFrame frame;
        frame.buffer = buffer;
        zuv::rtc::canvas::ViewFrameSink(element->canvas()->renderView()).onFrame(frame);
        return true;
    }

    VideoElementFactory m_saved;
    zuv::rtc::adapter::ZuvrtcEngineAdapter m_adapter;
    QTimer m_camera;
    std::vector<std::pair<QPointer<VideoContainer>, std::array<uint8_t, 3>>> m_playing;
};

// A camera as the SDK announces it.
struct Camera : ZUVSDK::IUserVideo {
    Camera(std::wstring uid, std::wstring did) : uid(std::move(uid)), did(std::move(did)) {}
    const wchar_t* getUserId() override { return uid.c_str(); }
    const wchar_t* getDeviceId() override { return did.c_str(); }
    int getVideoStatus() override { return 0; }
    int getVideoType() override { return 0; }
    int getVideoCount() override { return 1; }
    std::wstring uid, did;
};

// Where the display's picture of a window does not show a tile's frame of `colour`: the middle of the
// tile, clear of the name bar at its foot, mostly of another colour.
QString tileMisses(const QImage& shown, QWidget* top, QWidget* tile, QColor colour)
{
    const QRect r(tile->mapTo(top, QPoint(0, 0)), tile->size());
    const QRect middle = r.adjusted(r.width() / 6, r.height() / 6, -r.width() / 6, -std::max(r.height() / 6, 24));
    if (middle.isEmpty() || !shown.rect().contains(middle))
        return QStringLiteral("its tile at %1,%2 %3x%4 is not in the picture").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    qint64 same = 0, red = 0, green = 0, blue = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const QRgb p = shown.pixel(x, y);
            red += qRed(p), green += qGreen(p), blue += qBlue(p);
            same += qAbs(qRed(p) - colour.red()) + qAbs(qGreen(p) - colour.green()) + qAbs(qBlue(p) - colour.blue()) < 60;
        }
    const qint64 n = qint64(middle.width()) * middle.height();
    if (same * 10 >= n * 9) return {};
    return QStringLiteral("its tile shows %1% of its frame's colour %2, mean rgb(%3,%4,%5)")
        .arg(same * 100 / n).arg(colour.name()).arg(red / n).arg(green / n).arg(blue / n);
}

class UiWalk : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        applyProgramStyle();
    }
    const Language& language() const { return kLanguages[GetParam()]; }
};

TEST_P(UiWalk, LeaveAndEndDialogs)
{
    Translations t(language());
    Walk walk(language());
    const std::pair<LeaveInfoType, const char*> kinds[] = {{CloseNoRecording, "leave"},
                                                           {CloseWhileRecording, "leave-while-recording"},
                                                           {OtherLocalRecording, "leave-other-records"},
                                                           {OtherCloudRecording, "leave-cloud-recording"}};
    for (const auto& [kind, name] : kinds) {
        MeetingCloseDialog dialog(kind);
        walk.look(&dialog, name);
    }
    // It deletes itself when it closes (it closes once another window is active); kept here, so
    // the walk can show it again and delete it itself.
    auto* exitOption = new ExitOptionDlg;
    exitOption->setAttribute(Qt::WA_DeleteOnClose, false);
    walk.look(exitOption, "leave-breakout");
    delete exitOption;
}

TEST_P(UiWalk, ParticipantsList)
{
    Translations t(language());
    Walk walk(language());
    TestUi ui;
    QUIService::setInstance(&ui);
    {
        RosterRegistry registry{quietSource()};
        registry.notifyUserJoined(participant("me", "Alice", 1));
        registry.notifyUserJoined(participant("u2", "Bob", 2));
        QCoreApplication::processEvents();
        RosterListView list(nullptr, &registry, rosterRoad(1));
        list.resize(845, 431);
        walk.look(&list, "participants");
        RosterKickDialog kick;
        walk.look(&kick, "participants-remove");
    }
    QUIService::setInstance(nullptr);
}

TEST_P(UiWalk, MeetingWindow)
{
    Translations t(language());
    Walk walk(language());
    // Two in the meeting: the local user and Ann, each with a tile in the gallery.
    auto backend = std::make_unique<FakeVideoBackend>();
    for (const char* id : {"me", "ann"})
        backend->participants[id] = ParticipantFacts{false, QString(id) == "me", true, 100, {}};
    Singleton<UserVideoManager>::instance()->setBackend(std::move(backend));
    FakeMeetingServices::State st;
    st.names = {{"me", "Alice"}, {"ann", "Ann"}};
    {
        // The tiles draw their pictures as the program's do: made in the meeting window, they carry
        // them into the float window while one shares.
        CanvasTiles canvases;
        MeetingMainWindow window(std::make_unique<FakeMeetingServices>(&st));
        window.resize(1024, 640);
        window.show();
        window.onSlotMeetingStatusChanged(3, {}, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.loadingWidget()->isVisible(); }, 20000));
        window.leftPanel()->onUserOnline("me");
        window.leftPanel()->onUserOnline("ann");
        VideoDockArea* dock = window.leftPanel()->d()->m_pVideoDockArea;
        ASSERT_TRUE(QTest::qWaitFor([&] { return dock->shownTiles().size() == 2; }, 20000));
        // The pointer rests on the title bar: one entering a tile while the screen is read would
        // show and move that tile's menu button behind the walk's back.
        QCursor::setPos(window.mapToGlobal(QPoint(window.width() / 2, 8)));
        walk.look(&window, "meeting-two");
        // A tile under the pointer shows the host its menu button, with its picture.
        const TileFacts facts = TileFacts::current();
        TileFacts::current().isMeHost = [] { return true; };
        TileFacts::current().roomMode = [] { return 1; };
        VideoContainer* hovered = nullptr;
        for (VideoContainer* tile : dock->shownTiles()) {
            tile->mouseEnterTriggered();
            if (!tile->moreButton()->isHidden()) {
                hovered = tile;
                break;
            }
        }
        ASSERT_NE(hovered, nullptr) << "no tile shows its menu button";
        walk.look(&window, "meeting-tile-menu");
        hovered->moreButton()->hide();
        // In a class, the tile of a participant the teacher lets draw carries the mark of it.
        TileFacts::current().roomMode = [] { return 2; };
        hovered->setAuthorized(true);
        auto* authorized = hovered->rewards()->findChild<QToolButton*>("toolButtonAuthorize");
        ASSERT_NE(authorized, nullptr);
        EXPECT_TRUE(authorized->isVisible());
        walk.look(&window, "meeting-tile-authorized");
        hovered->setAuthorized(false);
        TileFacts::current() = facts;
        // The float window of the speakers, which stands over the screen in float layout.
        QWidget* floating = window.leftPanel()->d()->m_pFloatVideoView;
        ASSERT_NE(floating, nullptr);
        walk.look(floating, "meeting-float");
        // In float mode the pointer over it shows the title's choices.
        auto* floatView = qobject_cast<FloatModeView*>(floating);
        ASSERT_NE(floatView, nullptr);
        floatView->enterMode(nullptr);
        auto* choice = floatView->findChild<QPushButton*>("btnAll");
        ASSERT_NE(choice, nullptr);
        // The mode shows the whole list a moment after it is entered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return choice->isChecked(); }, 30000));
        QEnterEvent over(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QCoreApplication::sendEvent(floatView, &over);
        EXPECT_TRUE(choice->isVisible());
        walk.look(floatView, "meeting-float-title");
        floatView->leaveMode(nullptr);
        floating->hide();
        // Both cameras on: each tile shows its stream's frames, Alice's red and Ann's blue.
        for (const wchar_t* uid : {L"me", L"ann"}) {
            Camera camera(uid, std::wstring(L"cam-") + uid);
            window.leftPanel()->onUserVideoAvalible(&camera);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QList<VideoContainer*> tiles = dock->shownTiles();
            return tiles.size() == 2 &&
                   std::none_of(tiles.begin(), tiles.end(), [](VideoContainer* t) { return t->isShowingAvatar(); });
        }, 10000)) << "the tiles show no video";
        const std::map<QString, std::pair<std::array<uint8_t, 3>, QColor>> frames = {
            {QStringLiteral("me"), {{82, 90, 240}, QColor(255, 0, 0)}}, {QStringLiteral("ann"), {{41, 240, 110}, QColor(0, 0, 255)}}};
        // Sharing our own screen hides the meeting window (the walk has it hidden already) and
        // floats the speakers: in its list mode the float window holds the gallery with the page's
        // tiles, also when the meeting window's hiding is heard after.
        window.leftPanel()->changeVideoLayout(VideoLayoutFloating);
        window.leftPanel()->setVisible(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return choice->isChecked(); }, 30000));
        auto* thumbnails = floatView->findChild<QWidget*>("thumbnailVideoContainer");
        ASSERT_NE(thumbnails, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dock->isVisibleTo(floatView) && dock->window() == floatView; }, 30000))
            << "the float window holds no gallery";
        EXPECT_TRUE(thumbnails->isVisibleTo(floatView));
        EXPECT_TRUE(QTest::qWaitFor([&] { return dock->shownTiles().size() == 2; }, 10000));
        for (VideoContainer* tile : dock->shownTiles()) {
            const auto frame = frames.find(tile->userId());
            ASSERT_NE(frame, frames.end()) << tile->userId().toStdString();
            ASSERT_TRUE(canvases.play(tile, frame->second.first)) << tile->userId().toStdString() << "'s tile has no canvas";
        }
        // The window paints the pictures (its own painting) before the display is read.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QImage own = floatView->grab().toImage();
            const QList<VideoContainer*> tiles = dock->shownTiles();
            return std::all_of(tiles.begin(), tiles.end(), [&](VideoContainer* t) {
                return tileMisses(own, floatView, t, frames.at(t->userId()).second).isEmpty();
            });
        }, 10000)) << "the float window's tiles paint no pictures";
        walk.look(floatView, "meeting-float-sharing");
        // Each tile of the float window shows its camera's picture on the display, never a black pane.
        for (VideoContainer* tile : dock->shownTiles()) {
            EXPECT_TRUE(tile->isVisible() && dock->rect().contains(tile->geometry()))
                << tile->userId().toStdString() << " is not among the float window's thumbnails";
            const QString missed = tileMisses(walk.picture(), floatView, tile, frames.at(tile->userId()).second);
            EXPECT_TRUE(missed.isEmpty()) << language().name << " meeting-float-sharing: " << tile->userId().toStdString()
                                          << ": " << missed.toStdString();
        }
        window.leftPanel()->changeVideoLayout(VideoLayoutListTop);
        floating->hide();
        // The howling prompt, its choices laid out whole.
        window.onAudioHowlingDetected();
        QWidget* echo = GetMessageBoxPtr(QStringLiteral("AudioEchoHint"));
        ASSERT_NE(echo, nullptr);
        walk.look(echo, "meeting-echo-hint");
        echo->close();
        // A shared screen under the pointer shows its projector button where the tenant allows it.
        const ShareTileFacts shareFacts = ShareTileFacts::current();
        ShareTileFacts::current().canFullscreenProjector = [] { return true; };
        // On a plain host: the tile's own frame is dark until a picture arrives.
        QWidget host;
        host.resize(560, 350);
        auto* share = new ShareContainer(2, &host);
        share->setGeometry(40, 40, 480, 270);
        share->show();
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QCoreApplication::sendEvent(share, &enter);
        walk.look(&host, "meeting-share-projector");
        auto* projector = share->findChild<QPushButton*>("btnProjector");
        ASSERT_NE(projector, nullptr);
        EXPECT_TRUE(projector->isVisible());
        host.hide();
        ShareTileFacts::current() = shareFacts;
        // The record bar's mark while this user records, in the view that shows the bar's marks.
        struct Recording : RecordBarRoad {
            bool isCloudRecording() override { return false; }
            int localRecordStatus() override { return 2; }
            bool isOtherLocalRecording() override { return false; }
            bool isPaused() override { return false; }
            bool isMeHost() override { return true; }
            bool canShowLiveStatus() override { return true; }
            void stopRecord() override {}
            bool beforeStopLocalRecord(QWidget*) override { return true; }
            void pauseRecord() override {}
            void resumeRecord() override {}
            void startDurationTimer() override {}
            void log(int, const QString&) override {}
            QObject* recordSignals() override { return nullptr; }
            QObject* meetingSignals() override { return nullptr; }
        };
        RecordToolbarWidget record(nullptr, std::make_shared<Recording>());
        record.onRecordLabelStatusUpdated();
        record.onLiveStatusChanged(1);
        record.setIconFrameVisible(true);
        // The bar has no plate: the video shows between and through its line-drawn marks, by design.
        walk.look(&record, "meeting-recording-bar", nullptr, QRegion(record.rect()));
        EXPECT_TRUE(record.findChild<QPushButton*>("iconNewRecording")->isVisible());
        EXPECT_TRUE(record.findChild<QPushButton*>("iconLiving")->isVisible());
        record.hide();
    }
    Singleton<UserVideoManager>::instance()->uninit();
    MeetingMainWindow window(std::make_unique<FakeMeetingServices>(&st));
    window.resize(1024, 640);
    window.show();
    window.onSlotMeetingStatusChanged(3, {}, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.loadingWidget()->isVisible(); }, 20000));
    walk.look(&window, "meeting");
    // The link drops: the bar across the top says so, sized to its line.
    st.reconnecting = false;
    window.onSlotMeetingStatusChanged(5, {}, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.warningBoard()->isVisible(); }, 30000));
    walk.look(&window, "reconnecting");
    auto* line = window.warningBoard()->findChild<QLabel*>("labelText");
    ASSERT_NE(line, nullptr);
    EXPECT_GE(line->height(), line->sizeHint().height()) << "the reconnecting line is cut";
    EXPECT_GE(window.warningBoard()->height(), window.warningBoard()->sizeHint().height());
    window.warningBoard()->hide();
    // The settings open over the meeting window, and take its look.
    auto* settings = new SettingsDialog(&window);
    settings->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* stack = settings->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    ASSERT_NE(stack, nullptr);
    const char* pages[] = {"settings-general", "settings-audio", "settings-video", "settings-recording"};
    for (int i = 0; i < 4; ++i) {
        settings->setCurrPageIndex(i);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack->currentIndex() == i; }, 10000)) << pages[i];
        walk.look(settings, pages[i]);
    }
    // The camera backgrounds, the add square last (this machine may offer no replacement: the page
    // is shown as its button would show it).
    auto* videoPages = settings->findChild<QStackedWidget*>(QStringLiteral("stackedWidget_2"));
    ASSERT_NE(videoPages, nullptr);
    settings->setCurrPageIndex(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->currentIndex() == 2; }, 10000));
    // Each page choice switches 200 ms later; an earlier one's switch may have shown the page, and
    // this one's, still to come, would turn the video page back to the camera's part.
    QTest::qWait(300);
    videoPages->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* add = settings->findChild<QPushButton*>(QStringLiteral("CameraBgAddButton"));
        return add && add->isVisible();
    }, 10000)) << "the backgrounds show no add square";
    walk.look(settings, "settings-backgrounds");
    delete settings;
}

TEST_P(UiWalk, RecordMenu)
{
    Translations t(language());
    Walk walk(language());
    auto road = std::make_shared<FakeMenuRoad>();
    road->state.localRecordEnabled = true;
    road->state.cloudRecordEnabled = true;
    MeetingMenuManager manager(road);
    QWidget parent;
    parent.resize(640, 480);
    parent.show();
    CustomMenu* menu = manager.showRecordTypeMenuEx(&parent, nullptr, QPoint(200, 300), Qt::AlignTop);
    ASSERT_NE(menu, nullptr);
    walk.look(menu, "record-menu");
    menu->hide();
}

// The conference manager in a class for the while it lives: the dialogs read "class" texts.
struct InClass {
    InClass() { ConferenceManager::getInstance()->changeRoomMode(2, false, false); }
    ~InClass() { ConferenceManager::getInstance()->changeRoomMode(1, false, false); }
};

TEST_P(UiWalk, Class)
{
    Translations t(language());
    Walk walk(language());
    FakeClassroomServices svc;
    FakeUiHub ui;
    FakeBoard board;
    InClass inClass;
    svc.mode = 2;
    svc.meHost = true;
    svc.board = &board;
    svc.people["me"] = ClassroomParticipant{true, false, false, false, 0, 1};
    ClassroomMeetingRecord record;
    record.conferenceId = "123456789";
    record.name = "Physics";
    record.attendeeKey = "4321";
    record.creator = "Alice";
    record.joinUrl = "https://meet.example/j/1";
    svc.record = record;

    // The class window's bars as the meeting window places them: the bottom bar along the foot, the
    // board's side bar at the right, a student's hand bar above the bottom bar's right end.
    QWidget area;
    area.setObjectName("classArea");
    area.resize(1280, 720);
    auto* bottom = new BottomBar(&area);
    bottom->setGeometry(0, 660, 1280, 60);
    auto* side = new SideBar(&area);
    side->setBrushHelper(&board);
    side->move(1280 - side->width() - 8, 160);
    auto* hand = new HandBar(&area);
    hand->move(1280 - hand->width() - 16, 660 - hand->height() - 16);
    // A video tile asks for its window id, which makes its neighbours, the bars, native windows
    // of the X server as in the class window.
    auto* tile = new QWidget(&area);
    tile->setGeometry(560, 8, 160, 90);
    (void)tile->winId();
    walk.look(&area, "class");
    // The bars' balloon is dark: its line is written light on it.
    ArrowTooltip tip(QCoreApplication::translate("BottomBar", "You can join breakout room here"), ArrowPos::Bottom,
                     nullptr);
    tip.setAttribute(Qt::WA_DeleteOnClose, false);
    // Its half-dark fill is see-through as the balloon paints it.
    walk.look(&tip, "class-tip", nullptr, QRegion(tip.rect()));
    EXPECT_GT(tip.findChild<QLabel*>("labArrowTip")->palette().color(QPalette::WindowText).lightness(), 200);
    // The hand bar's first hint and the skins box: fixed sizes, their texts within.
    HandBarTooltip handTip(nullptr);
    walk.look(&handTip, "class-hand-tip", nullptr, QRegion(handTip.rect()));
    handTip.hide();
    SkinManageDlg skins(nullptr);
    walk.look(&skins, "class-skins");
    skins.hide();

    InClass again;  // the dialogs read the mode when they are made
    MeetingCloseDialog leave(CloseNoRecording);
    walk.look(&leave, "class-leave");
    MeetingLeaveDialog end;
    walk.look(&end, "class-end");
    MeetingDetailsView details(nullptr);
    walk.look(&details, "class-details");

    TestUi roster;
    QUIService::setInstance(&roster);
    {
        RosterRegistry registry{quietSource()};
        registry.notifyUserJoined(participant("me", "Alice", 1));
        registry.notifyUserJoined(participant("u2", "Bob", 2));
        QCoreApplication::processEvents();
        RosterListView list(nullptr, &registry, rosterRoad(2));
        list.resize(845, 431);
        walk.look(&list, "class-participants");
    }
    QUIService::setInstance(nullptr);
}

// A settings service with general settings only: the share picker lists the screens from them.
class ShareSettings : public ZUVSDK::ISettingService {
public:
    ZUVSDK::CGeneralSettingContext general;
    ZUVSDK::SDKError showSettingDlg(ZUVSDK::tagShowSettingDlgParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError hideSettingDlg() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::IGeneralSettingContext* getGeneralSettings() override { return &general; }
    ZUVSDK::IParticipantSettingContext* getParticipantSettings() override { return nullptr; }
    ZUVSDK::IAudioSettingContext* getAudioSettings() override { return nullptr; }
    ZUVSDK::IVideoSettingContext* getVideoSettings() override { return nullptr; }
    ZUVSDK::IRecordingSettingContext* getRecordingSettings() override { return nullptr; }
    ZUVSDK::IAccessibilitySettingContext* getAccessibilitySettings() override { return nullptr; }
    ZUVSDK::IChatSettingContext* getChatSettings() override { return nullptr; }
};

TEST_P(UiWalk, SharePickerAndToolbars)
{
    Translations t(language());
    Walk walk(language());
    conference_test::CallLog log;
    conference_test::FakeParticipants participants{log};
    conference_test::FakeShare share{log};
    conference_test::FakeMeeting meeting;
    ShareSettings settings;
    settings.general.enableShareApplication(false);  // the screens only: no other test's windows
    meeting.participants = &participants;
    meeting.share = &share;
    participants.selfId = L"me";
    participants.add(L"me", L"Alice", true);
    // A meeting of a dozen: the member count takes two digits on the toolbars.
    for (int i = 2; i <= 12; ++i) participants.add(L"u" + std::to_wstring(i), L"Guest " + std::to_wstring(i));
    ZUVSDK::tagInitParam param;
    ZUVSDK::tagSDKEngine engine;
    engine.meetingService = &meeting;
    engine.settingService = &settings;
    ConferenceManager::getInstance()->init(param, engine);
    ConferenceManager::getInstance()->reInit();
    TestUi ui;
    QUIService::setInstance(&ui);
    {
        ShareSelectDialog picker;
        picker.updateItemList();
        walk.look(&picker, "share-picker");
        picker.hide();

        share.status = 2;
        ShareToolbarWidget toolbar;
        // The status strip stands over the middle of the row: beside it the desktop shows.
        walk.look(&toolbar, "share-toolbar", nullptr, leftClear(&toolbar));
        toolbar.hide();

        MacShareManager* manager = MacShareManager::shareInstance();
        manager->initWindows(0);
        ASSERT_NE(manager->window(), nullptr);
        manager->showShareToolbar();
        walk.look(manager->window(), "share-toolbar-panel");
        manager->window()->hide();

        // Who is talking, in the corner while sharing.
        MacVAManager* talking = MacVAManager::shareInstance();
        talking->initWindows(0);
        ASSERT_NE(talking->window(), nullptr);
        talking->showNormal();
        talking->updateSpeakerContent(MacVAManager::talkingText({"Bob"}));
        // Its panel shows the talking bar alone; the rest of it is clear.
        QWidget* bar = talking->window()->findChild<QWidget*>(QStringLiteral("activeView"));
        ASSERT_TRUE(bar && bar->isVisible());
        QCoreApplication::processEvents();  // laid out as the normal look has it
        walk.look(talking->window(), "share-talking", nullptr,
                  QRegion(talking->window()->rect()) - QRect(bar->mapTo(talking->window(), QPoint(0, 0)), bar->size()));
        talking->window()->hide();
    }
    QUIService::setInstance(nullptr);
    ConferenceManager::getInstance()->init(param, ZUVSDK::tagSDKEngine{});
}

// The chat dialog with the meeting's chat page, as the local meeting service serves it.
TEST_P(UiWalk, ChatDialog)
{
    Translations t(language());
    Walk walk(language());
    QFile file(QStringLiteral(ZUV_SOURCE_DIR "/tools/servers/toolpages/chat.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    MiniHttpServer server;
    server.pages["/chat"] = file.readAll();
    const QString base = server.base();
    ChatPanelRoad road;
    road.toolConfig = [base](const QString& id) -> std::optional<ChatToolConfig> {
        if (id == "chat_id") return ChatToolConfig{true, base + "/chat?lang={lang}", "", {}};
        return std::nullopt;
    };
    const QString lang = language().english ? QStringLiteral("en-US") : QStringLiteral("zh-CN");
    road.replaceUrlParam = [lang](const QString& url) { return QString(url).replace("{lang}", lang); };
    road.roomMode = [] { return 1; };
    road.isMeHost = [] { return true; };
    road.productType = [] { return 7; };
    road.meetingUid = [] { return std::optional<QString>("me"); };
    road.participantJson = [](const QString&) { return std::optional<QJsonObject>(); };
    road.muteAllChat = [](bool) {};
    road.allowedOrigins = [base] { return QSet<QString>{ZUVWebWidget::originOf(QUrl(base))}; };
    road.showNotification = [](const QJsonObject&) {};
    road.toCloudDrive = [](const QString&, const QString&) {};
    road.toTool = [](const QString&, const QString&, const QJsonObject&) {};
    road.log = [](int, const QString&) {};
    ChatRoad bridge;
    bridge.isInMeeting = [] { return true; };
    bridge.isMeHost = [] { return true; };
    bridge.muteUserChat = bridge.unmuteUserChat = bridge.updateUnreadBadge = bridge.setQuestionTitle =
        [](const QString&) {};
    bridge.carriedUnread = [] { return 0; };
    bridge.startCapture = [] {};
    bridge.showImages = [](const QStringList&, int) {};
    bridge.switchBadgeMonitor = [](bool) {};
    bridge.log = [](int, const QString&) {};
    ChatHub hub;
    RosterRegistry roster{quietSource()};
    MeetingChatView chat(nullptr, road, bridge, zuv::platform::WebProfile::create("ui-walk-chat"), &hub, &roster);
    chat.resize(500, 520);
    chat.onMeetingStarted();
    zuv::platform::WebView* page = chat.chatPage()->view();
    QVariant ready;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bool got = false;
        page->evaluateJavaScript("document.readyState === 'complete' && !!window.chat", [&](const QVariant& v, bool) {
            ready = v;
            got = true;
        });
        return QTest::qWaitFor([&] { return got; }, 30000) && ready.toBool();
    }, 30000)) << "the chat page did not load";
    walk.look(&chat, "chat", page);

    // A picture of the conversation in the preview: its dark frame around the picture is
    // see-through by design, the picture is not.
    ImageView preview;
    QImage picture(640, 360, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(40 + x / 4, 90 + y / 4, 160));
    preview.setImage(picture);
    preview.showWnd();
    const QSize shown = preview.displayedSize();
    const QRect drawn(preview.displayWidth() / 2 - shown.width() / 2, preview.displayHeight() / 2 - shown.height() / 2,
                      shown.width(), shown.height());
    walk.look(&preview, "chat-image-preview", nullptr, QRegion(preview.rect()) - drawn.adjusted(1, 1, -1, -1));
}

// A page in a meeting dialog with its reload in the footer, as the live settings have it.
TEST_P(UiWalk, ReloadableMeetingDialog)
{
    Translations t(language());
    Walk walk(language());
    auto* page = new QLabel(QStringLiteral("Alice's meeting"));
    MeetingDialog dialog(page, QCoreApplication::translate("LiveSettingDialog", "Live settings"), nullptr, true);
    dialog.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    dialog.setReloadable(true);
    dialog.resize(550, 600);
    walk.look(&dialog, "meeting-dialog-reloadable");
}

// The class window as a teacher has it, with the settings' pages over it (the debug page too),
// and the invitation.
TEST_P(UiWalk, ClassWindowSettingsAndInvitation)
{
    Translations t(language());
    Walk walk(language());
    InClass inClass;
    FakeMeetingServices::State st;
    st.roomMode = 2;
    st.names = {{"me", "Alice"}};
    MeetingMainWindow window(std::make_unique<FakeMeetingServices>(&st));
    window.resize(1280, 720);
    window.show();
    window.onSlotMeetingStatusChanged(3, {}, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.loadingWidget()->isVisible(); }, 20000));
    walk.look(&window, "class-window");
    // The tab over the bottom bar, as the pointer on the bar shows it, and once it hid the bar.
    auto* bar = window.findChild<BottomBar*>();
    ASSERT_NE(bar, nullptr);
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(bar->mapToGlobal(QPoint(4, 4))));
    QApplication::sendEvent(bar, &enter);
    auto* tab = window.findChild<QPushButton*>(QStringLiteral("BottomBarCtlBtn"));
    ASSERT_TRUE(tab && tab->isVisible()) << "the pointer on the bottom bar shows no tab";
    EXPECT_EQ(tab->geometry().bottom() + 1, bar->geometry().top()) << "the tab does not stand on the bar";
    EXPECT_LE(std::abs(tab->geometry().center().x() - bar->geometry().center().x()), 2) << "the tab is off the bar's middle";
    walk.look(&window, "class-window-bar-tab");
    tab->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->y() >= bar->parentWidget()->height() - 1; }, 30000)) << "the bar stays";
    EXPECT_EQ(tab->property("sideFlag").toString(), QStringLiteral("up"));
    walk.look(&window, "class-window-bar-hidden");
    tab->click();

    AppData* app = Singleton<AppData>::instance();
    const bool debug = app->debugPageEnabled;
    app->debugPageEnabled = true;
    auto* settings = new SettingsDialog(&window);
    settings->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* stack = settings->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->count(), 5);
    const char* pages[] = {"class-settings-general", "class-settings-audio", "class-settings-video",
                           "class-settings-recording", "class-settings-debug"};
    for (int i = 0; i < 5; ++i) {
        settings->setCurrPageIndex(i);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack->currentIndex() == i; }, 10000)) << pages[i];
        walk.look(settings, pages[i]);
    }
    delete settings;
    app->debugPageEnabled = debug;

    MeetingInvitationDialog invite(&window, MeetingInvitationDialog::Invitation{
        "Alice", "Physics", "2026-12-28 15:45", "123456789", "https://meet.example/j/1", {}});
    walk.look(&invite, "invitation");
}

// The sharer's toolbar menus: devices, the tools and "more".
TEST_P(UiWalk, ShareToolbarMenus)
{
    Translations t(language());
    Walk walk(language());
    auto road = std::make_shared<FakeMenuRoad>();
    road->state.localRecordEnabled = true;
    road->state.invitationEnabled = true;
    road->users["me"] = MenuUser{"me", "Alice", true, true};
    road->users["u2"] = MenuUser{"u2", "Bob", false, false};
    road->host = true;
    road->micList = QList<MenuDevice>{{"mic0", "Built-in Microphone", true}, {"mic1", "Headset Microphone"}};
    road->speakerList = QList<MenuDevice>{{"spk0", "Built-in Speakers", true}};
    road->cameraList = QList<MenuDevice>{{"cam0", "Integrated Camera", true}};
    MeetingMenuManager manager(road);
    QWidget bar;
    bar.resize(640, 80);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const QPoint at = bar.mapToGlobal(QPoint(200, 400));
    std::pair<CustomMenu*, const char*> menus[] = {
        {manager.showAudioDeviceMenu(&bar, nullptr, at, Qt::AlignTop), "share-menu-audio"},
        {manager.showVideoDeviceMenu(&bar, nullptr, at, Qt::AlignTop), "share-menu-video"},
        {manager.showShareMoreMenu(&bar, nullptr, at, Qt::AlignTop), "share-menu-more"},
        {manager.showInviteMenu(&bar, nullptr, at, Qt::AlignTop), "menu-invite"},
        {manager.showLiveMenu(&bar, nullptr, at, Qt::AlignTop), "menu-live"},
        {manager.showRecordSettingMenu(&bar, nullptr, at, Qt::AlignTop), "menu-record-setting"},
        {manager.showBottomMoreMenu(&bar, nullptr, at, Qt::AlignTop), "menu-bottom-more"},
        {manager.showTitlebarMoreMenu(&bar, nullptr, at), "menu-title-more"},
        // A participant's row in the list.
        {manager.showMoreMenuEx(L"u2", &bar, nullptr, at, Qt::AlignTop), "menu-roster-row"},
    };
    for (auto& [menu, name] : menus) {
        if (!menu) {
            ADD_FAILURE() << name << ": no menu";
            continue;
        }
        menu->setAttribute(Qt::WA_DeleteOnClose, false);
        walk.look(menu, name);
        menu->hide();
        delete menu;
    }
}

// The meeting's small windows over its window: the layout pop-up, toasts, balloons, the breakout
// boxes, the whiteboard's panels and the About box.
TEST_P(UiWalk, PopUpsToastsAndBalloons)
{
    Translations t(language());
    Walk walk(language());
    DisplayModeWidget layouts;
    walk.look(&layouts, "layout-popup");
    layouts.hide();

    auto road = makeDefaultToastRoad();
    CommonToastWidget toast(nullptr, road);
    toast.showToast(QCoreApplication::translate("MeetingToastManager", "Recording started"), false, ICON_SUCCESS);
    walk.look(&toast, "toast");
    toast.hide();
    // A raised hand, over the host's bar: its balloon and arrow, with room for its shadow.
    struct HandRoad : ToastRoad {
        std::optional<QString> userName(const QString&) override { return QStringLiteral("Bob"); }
        void putDownAllHands() override {}
        bool isUserOnStage(const QString&) override { return false; }
        void putOnStage(const QString&) override {}
        void unmuteMicrophone(const QString&) override {}
        void showParticipantList() override {}
        void log(int, const QString&) override {}
        qint64 now() override { return 0; }
    };
    auto* hand = new RaiseHandToastWidget(Qt::AlignBottom, nullptr, std::make_shared<HandRoad>());
    hand->setAttribute(Qt::WA_DeleteOnClose, false);
    hand->addNewUser(QStringLiteral("u2"));
    walk.look(hand, "toast-hand", nullptr, leftClear(hand));
    hand->hide();
    delete hand;
    ExitScreenToastWidget exitScreen(nullptr);
    exitScreen.showToast();
    // A dark band its style leaves see-through, to read over any video.
    walk.look(&exitScreen, "toast-exit-full-screen", nullptr, QRegion(exitScreen.rect()));
    exitScreen.hide();

    BreakoutInvitedTip invited(nullptr, [](int) {}, [] {});
    invited.recvInvited(3, "Blue", "p2");
    // Room for its shadow around the balloon it paints.
    walk.look(&invited, "breakout-invited", nullptr, leftClear(&invited));
    invited.hide();
    BreakoutMessageBoxDlg countdown(nullptr, [] { return 1; });
    countdown.setBreakoutDlgType(2);
    countdown.setAutoGoMainTime(60);
    // Room for the plate's shadow around it.
    walk.look(&countdown, "breakout-countdown", nullptr, leftClear(&countdown));
    countdown.hide();

    // With their sheets, as the board's side bar gives them.
    PenSettingsPanel pen;
    FontSettingsPanel font;
    BrushDeletePanel eraser;
    const std::pair<QWidget*, const char*> panels[] = {{&pen, "board-pen"}, {&font, "board-font"}, {&eraser, "board-eraser"}};
    for (const auto& [panel, name] : panels) {
        ReloadStyleSheet(panel, QStringLiteral(":/qss/%1.qss").arg(panel->metaObject()->className()), 96);
        walk.look(panel, name);
        panel->hide();
    }
    BrushClearPromptDlg clear(nullptr);
    walk.look(&clear, "board-clear");
    clear.hide();

    AboutDialog about;
    walk.look(&about, "about");
}

// The meeting's breakout flow with the real modal box, the conference left out.
class BoxServices : public FakeMeetingServices {
public:
    using FakeMeetingServices::FakeMeetingServices;
    BreakoutFlowRoad breakoutFlowRoad() override
    {
        BreakoutFlowRoad r;
        r.isMeHost = [] { return false; };
        r.roomMode = [this] { return st->roomMode; };
        r.joinRoom = [](int) {};
        r.leaveRoom = r.getRooms = r.continueRooms = r.finishRooms = [] {};
        r.roomName = [] { return QString(); };
        r.meetingEnded = [] { return false; };
        r.toast = [](const QString&) {};
        r.windowToast = [](const QString&, QWidget*) {};
        r.execBox = [](BreakoutMessageBoxDlg* box) { return box->exec(); };
        r.joinDelayMs = [] { return 0; };
        r.closeRosterDialog = r.chatRoomEntered = [] {};
        return r;
    }
};

// Runs `open`, which shows a box and may wait in it, and meanwhile reads the box as the modal or
// active window over `owner` once it shows, then closes it.
// `shadowed`: the box leaves the room of its shadow clear.
void readOpenedBox(Walk& walk, QWidget* owner, const QString& name, const std::function<void()>& open,
                   bool shadowed = false)
{
    bool read = false;
    QTimer::singleShot(0, owner, [&] {
        QPointer<QWidget> box;
        const bool shown = QTest::qWaitFor([&] {
            box = QApplication::activeModalWidget();
            return box && box->isVisible();
        }, 10000);
        read = true;
        if (!shown) {
            ADD_FAILURE() << name.toStdString() << ": no box shows";
            return;
        }
        walk.lookOver(box, owner, name, shadowed ? leftClear(box) : QRegion());
        if (auto* dialog = qobject_cast<QDialog*>(box.data())) dialog->reject();
    });
    open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return read; }, 15000)) << name.toStdString();
}

// The boxes a participant gets over the meeting and the class window: each on its own window (the
// window away from the screen's middle, where a box centred on the screen would also be centred on
// it), above it, its texts whole.
TEST_P(UiWalk, BoxesOnTheirWindow)
{
    Translations t(language());
    Walk walk(language());
    for (const int mode : {1, 2}) {
        FakeMeetingServices::State st;
        st.roomMode = mode;
        st.names = {{"me", "Alice"}};
        std::optional<InClass> inClass;
        if (mode == 2) inClass.emplace();
        MeetingMainWindow window(std::make_unique<BoxServices>(&st));
        window.resize(1024, 640);
        window.move(40, 60);
        window.show();
        window.onSlotMeetingStatusChanged(3, {}, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.loadingWidget()->isVisible(); }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return zuv::platform::frameOf(&window).topLeft().x() < 200; }, 30000));
        walk.look(&window, mode == 2 ? "boxes-class-window" : "boxes-meeting-window");
        const QString prefix = mode == 2 ? QStringLiteral("class-") : QStringLiteral("meeting-");
        // Back to the main session when the group discussion is over.
        BreakoutCoordinator* breakout = BreakoutCoordinator::instance();
        breakout->inBreakoutRoom = true;
        breakout->autoGoMainTime = 60;
        readOpenedBox(walk, &window, prefix + "breakout-countdown", [&] { window.breakoutFlow()->onRoomsExited(0); },
                      true);
        breakout->inBreakoutRoom = false;
        // The host asks for the microphone and the camera.
        st.myAudioMuted = true;
        st.onStage = true;
        readOpenedBox(walk, &window, prefix + "ask-microphone", [&] { window.leftPanel()->on_slot_requestAudioEnabled(); });
        readOpenedBox(walk, &window, prefix + "ask-camera", [&] { window.leftPanel()->on_slot_requestVideoEnabled(); });
        // Moved to the audience and back on stage: the hint stays until it is answered.
        for (const bool onStage : {false, true}) {
            window.leftPanel()->onUserStageStatusChanged(QStringLiteral("me"), onStage);
            QWidget* hint = GetMessageBoxPtr(QStringLiteral("StageStatusHint"));
            ASSERT_NE(hint, nullptr);
            walk.lookOver(hint, &window, prefix + (onStage ? "stage-on" : "stage-off"));
            delete hint;
        }
        // Full screen: its hint over the window as full screen has made it, shown while the
        // window was still being made full. The meeting's toasts for this step only.
        MeetingToastManager* toasts = installToastManager();
        toasts->setParent(QRect(), &window);
        const auto uninstall = qScopeGuard([toasts] {
            toasts->setParent(QRect(), nullptr);
            ToastManager::setInstance(nullptr);
        });
        window.onFullScreenBtnClicked(true);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // The window itself: its frame's margins may still be the decorated window's for a while.
            return window.isFullScreen() && window.geometry() == window.screen()->geometry();
        }, 10000));
        QPointer<QWidget> exitHint = toasts->exitScreenToast();
        ASSERT_NE(exitHint, nullptr);
        // Held while it is read: it closes itself after 3 s.
        for (QTimer* timer : exitHint->findChildren<QTimer*>()) timer->stop();
        // Its fill is half see-through, blended by a compositor over whatever the window has
        // painted by then: read for its place and its texts, not for its ink.
        for (const QString& fault : readBox(exitHint, &window) + read(exitHint, language().english))
            ADD_FAILURE() << language().name << " " << prefix.toStdString() << "full-screen-hint: "
                          << fault.toStdString();
        window.onFullScreenBtnClicked(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isFullScreen(); }, 30000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return exitHint.isNull(); }, 30000)) << "the hint stays after full screen";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, UiWalk, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(kLanguages[info.param].name); });

}  // namespace
