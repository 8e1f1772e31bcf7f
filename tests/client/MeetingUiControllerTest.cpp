/*
 * Drives the process-wide meeting UI controller through its entry points and methods, and compares
 * its state with what the environment it calls was told. The Controller fixture installs a
 * recording FakeUi before each test, then destroys the controller before taking that environment
 * away. One test uses an environment built on AppDataUiEnvironment instead and reads the shared
 * AppData singleton. The last test needs no controller: it loads style sheets and translators into
 * the QApplication made in main, which also has to exist before a test creates a widget.
 */
#include "AppConfig.h"
#include "AppData.h"
#include "AppDataUiEnvironment.h"
#include "CZUVUIApp.h"
#include "util/Singleton.h"
#include "MeetingUIEntry.h"
#include "MeetingUiEnvironment.h"
#include "UiResources.h"
#include "ZuvmeetingManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <QWidget>

#include <thread>

namespace {

// The controller holds this window only as a QWidget pointer, and FakeUi has no call for the
// switch back to 2-D. backTo2D therefore rises only when the slot is invoked on the window by
// name, which is why Q_OBJECT and the slot's exact name matter.
class MeetingWindow : public QWidget
{
    Q_OBJECT
public:
    int backTo2D = 0;
    int deviceTests = 0;
    QStringList invites;
public slots:
    void onBackTo2DMeeting() { ++backTo2D; }
};

// Counts calls and keeps the last pointers it was given. The start values are chosen so that a
// missing call shows: startType begins at -1, a value the tests do not pass, and closeFlag begins
// true so that the false after a close must come from the controller.
class FakeUi : public MeetingUiEnvironment
{
public:
    int appDataInits = 0, appDataUninits = 0, reInits = 0, unInits = 0, confInits = 0, fixedRatio = 0;
    bool closeFlag = true;
    int startType = -1;
    QWidget* second = nullptr;
    QWidget* registered = nullptr;
    int mainWindowsMade = 0;
    // Not reset when a window closes, so read it only while the controller still reports a main
    // window.
    MeetingWindow* lastMain = nullptr;

    void initializeAppData() override { ++appDataInits; }
    void uninitializeAppData() override { ++appDataUninits; }
    void beginMeetingUi(ZUVSDK::StartType type) override { startType = type; }
    void setCloseFlag(bool flag) override { closeFlag = flag; }
    void setSecondMainWindow(QWidget* w) override { second = w; }
    void clearModalWidgetParent() override {}
    void conferenceInit(const ZUVSDK::tagInitParam&, const ZUVSDK::tagSDKEngine&) override { ++confInits; }
    void conferenceReInit() override { ++reInits; }
    void conferenceUnInit() override { ++unInits; }
    QString meetingUid() override { return {}; }
    QString moxAppId() override { return {}; }
    QWidget* createMainWindow() override
    {
        ++mainWindowsMade;
        lastMain = new MeetingWindow;
        // A fixed size gives the centring test known numbers to calculate with.
        lastMain->resize(640, 360);
        return lastMain;
    }
    QWidget* createSecondWindow() override { return new QWidget; }
    void registerMainWindow(QWidget* w) override { registered = w; }
    void makeMainWindowFixedRatio(QWidget*) override { ++fixedRatio; }
    // The cast holds only for windows from createMainWindow; a plain QWidget, such as the second
    // window, must not be passed here.
    void showDeviceTestWnd(QWidget* w) override { ++static_cast<MeetingWindow*>(w)->deviceTests; }
    void addParticipantInvited(QWidget* w, ZUVSDK::tagInvitedUser* u) override
    {
        static_cast<MeetingWindow*>(w)->invites << QString::fromWCharArray(u->userId);
    }
    void updateUserInviteStatus(QWidget* w, const QString& id, ZUVSDK::InviteStatus) override
    {
        // Shares one list with addParticipantInvited, so a single comparison covers both calls and
        // their order.
        static_cast<MeetingWindow*>(w)->invites << id;
    }
};

class Controller : public ::testing::Test {
protected:
    // The user's settings file of every test here (the settings object is made once a process).
    static QTemporaryDir& settingsFolder()
    {
        // Made on first use and kept until the process ends, so the path stays valid for tests
        // after the one that first needed it.
        static QTemporaryDir dir;
        return dir;
    }
    // Runs once, before the first test of this fixture, so the locations are in place before a
    // controller writes settings.
    static void SetUpTestSuite() { AppConfig::setLocations(settingsFolder().path(), settingsFolder().path()); }
    void SetUp() override { CZUVUIApp::setEnvironment(&ui); }
    void TearDown() override
    {
        // The order matters: destroying the controller still calls the environment (EntryPoints
        // counts one conferenceUnInit), so ui has to be installed until that is over.
        destoryMeetingUIController();
        CZUVUIApp::setEnvironment(nullptr);
    }
    // Creates the controller on the first call and returns the same one until it is destroyed, so
    // tests can call app() repeatedly instead of keeping a pointer.
    CZUVUIApp* app() { return static_cast<CZUVUIApp*>(getMeetingUIController()); }
    FakeUi ui;
};

}  // namespace

TEST_F(Controller, EntryPoints)
{
    EXPECT_EQ(std::wstring(getUIVersion()), L"1.0.1.0105");
    destoryMeetingUIController();  // none yet: nothing happens
    ZUVSDK::IMeetingUIController* first = getMeetingUIController();
    EXPECT_EQ(first, getMeetingUIController());
    // g_pMeetingUIApp has the class type, so it is converted to the interface first; the two
    // addresses can differ for one object.
    EXPECT_EQ(static_cast<ZUVSDK::IMeetingUIController*>(g_pMeetingUIApp), first);
    destoryMeetingUIController();
    EXPECT_EQ(g_pMeetingUIApp, nullptr);
    EXPECT_EQ(ui.unInits, 1);
    // A destroyed controller can be made again; TearDown removes this second one.
    EXPECT_NE(getMeetingUIController(), nullptr);
}

TEST_F(Controller, ShowBeforeInitCreatesBothWindowsAndCentresTheMainOne)
{
    EXPECT_EQ(app()->showMeetingUIWnd(), ZUVSDK::SDKERR_SUCCESS);
    ASSERT_NE(app()->mainWindow(), nullptr);
    ASSERT_NE(app()->secondMainWindow(), nullptr);
    EXPECT_TRUE(app()->mainWindow()->isVisible());
    EXPECT_FALSE(app()->secondMainWindow()->isVisible());
    EXPECT_EQ(ui.second, app()->secondMainWindow());
    EXPECT_EQ(ui.registered, app()->mainWindow());
    const QRect area = app()->mainWindow()->screen()->availableGeometry();
    // QRect counts its last pixel as inside, hence the -1. With a 1920x1080 area at 0,0, right is
    // 1919 and bottom 1079, so the expected position is 959 - 319 = 640 across and 539 - 179 = 360
    // down, in integer division.
    const int right = area.left() + area.width() - 1, bottom = area.top() + area.height() - 1;
    EXPECT_EQ(app()->mainWindow()->pos(),
              QPoint((area.left() + right) / 2 - (640 - 1) / 2, (area.top() + bottom) / 2 - (360 - 1) / 2));
    EXPECT_EQ(app()->hideMeetingUIWnd(), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_FALSE(app()->mainWindow()->isVisible());
}

TEST_F(Controller, InitRecordsTheStartTypeAndWindowButtonsFollowTheAppMode)
{
    app()->initMeetingUI(2);
    EXPECT_EQ(ui.startType, 2);
    EXPECT_EQ(ui.reInits, 1);
    ASSERT_NE(app()->mainWindow(), nullptr);
    // Initialising creates the window but leaves it hidden, unlike showMeetingUIWnd in the test
    // above.
    EXPECT_FALSE(app()->mainWindow()->isVisible());
    // App mode 0 (no join yet): minimise and maximise, fixed ratio.
    EXPECT_TRUE(app()->mainWindow()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(ui.fixedRatio, 1);
    // Outside processes find the meeting window by its handle in the user's settings file.
    QSettings stored(settingsFolder().path() + "/MeetSettings.ini", QSettings::IniFormat);
    // The handle is stored as hexadecimal digits without a prefix: a handle of 255 would read
    // "ff".
    EXPECT_EQ(stored.value("hwnd/inmeeting").toString(), QString::number(app()->mainWindow()->winId(), 16));
    QWidget* before = app()->mainWindow();
    app()->initMeetingUI(0);
    // A second init keeps the existing window, shown both by the equal pointer and by the count
    // that stays at one.
    EXPECT_EQ(app()->mainWindow(), before);
    EXPECT_EQ(ui.mainWindowsMade, 1);

    app()->closeMeetingUIWnd(false);
    EXPECT_FALSE(ui.closeFlag);
    // Closing drops both windows and passes null for each to the environment, so the show that
    // follows has to build a second main window.
    EXPECT_EQ(app()->mainWindow(), nullptr);
    EXPECT_EQ(ui.registered, nullptr);
    EXPECT_EQ(ui.second, nullptr);
    app()->showMeetingUIWnd();
    EXPECT_EQ(ui.mainWindowsMade, 2);
    EXPECT_TRUE(app()->mainWindow()->isVisible());
}

TEST_F(Controller, CallsFromAnotherThreadRunOnTheControllerThread)
{
    CZUVUIApp* controller = app();
    std::thread sdk([controller] {
        controller->showMeetingUIWnd();
        controller->backTo2DMeeting();
    });
    // The join comes before any event is processed. Calls that waited for the controller's thread
    // would hang here, since that thread is blocked in this join.
    sdk.join();
    EXPECT_EQ(controller->mainWindow(), nullptr);  // nothing yet: queued
    // Several rounds, because handling one queued call can post further events.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    ASSERT_NE(controller->mainWindow(), nullptr);
    EXPECT_TRUE(controller->mainWindow()->isVisible());
    EXPECT_TRUE(ui.closeFlag);
    EXPECT_EQ(ui.lastMain->backTo2D, 1);
}

TEST_F(Controller, WindowOperationsNeedTheMainWindow)
{
    ZUVSDK::tagInvitedUser user;
    user.userId = L"u-1";
    // Without a main window these calls report success but do nothing. Each is made twice in this
    // test, yet deviceTests ends at 1 and "u-1" is listed once.
    EXPECT_EQ(app()->showDeviceTestWnd(), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_EQ(app()->addParticipantInvited(&user), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_EQ(app()->updateUserInviteStatus(nullptr, 1), ZUVSDK::SDKERR_INVALID_PARAMETER);
    app()->initMeetingUI(0);
    app()->showDeviceTestWnd();
    app()->addParticipantInvited(&user);
    EXPECT_EQ(app()->updateUserInviteStatus(L"u-2", 1), ZUVSDK::SDKERR_SUCCESS);
    // A null id is refused with a window as well as without one; here the error is compared as a
    // plain number.
    EXPECT_EQ(app()->updateUserInviteStatus(nullptr, 1), 3);
    EXPECT_EQ(ui.lastMain->deviceTests, 1);
    EXPECT_EQ(ui.lastMain->invites, (QStringList{"u-1", "u-2"}));
    EXPECT_EQ(app()->showLivePlayerWnd(L"x", true), ZUVSDK::SDKERR_SUCCESS);
}

TEST_F(Controller, ServiceWithoutApplicationLoadsNoResources)
{
    ZUVSDK::tagInitParam param;
    // A null hInstance is the case under test: the style sheet must stay as it was, while
    // application data and conference are still initialised.
    param.hInstance = nullptr;
    param.strAppName = L"Meet";
    const QString sheet = qApp->styleSheet();
    app()->setService(param, ZUVSDK::tagSDKEngine{});
    EXPECT_EQ(qApp->styleSheet(), sheet);
    EXPECT_EQ(ui.appDataInits, 1);
    EXPECT_EQ(ui.confInits, 1);
    app()->initMeetingUI(0);
    // The title comes from strAppName, so the controller has to keep the name from setService
    // until the window is created.
    EXPECT_EQ(app()->mainWindow()->windowTitle(), "Meet");
}

namespace {

// Leaves the app data, start type, close flag, second window and modal parent calls to
// AppDataUiEnvironment, so the test below runs that class's own code against AppData.
class AppDataUi : public AppDataUiEnvironment
{
public:
    void conferenceInit(const ZUVSDK::tagInitParam&, const ZUVSDK::tagSDKEngine&) override {}
    void conferenceReInit() override {}
    void conferenceUnInit() override {}
    QString meetingUid() override { return {}; }
    QString moxAppId() override { return {}; }
    QWidget* createMainWindow() override { return new QWidget; }
    QWidget* createSecondWindow() override { return new QWidget; }
    void registerMainWindow(QWidget*) override {}
    void makeMainWindowFixedRatio(QWidget*) override {}
    void showDeviceTestWnd(QWidget*) override {}
    void addParticipantInvited(QWidget*, ZUVSDK::tagInvitedUser*) override {}
    void updateUserInviteStatus(QWidget*, const QString&, ZUVSDK::InviteStatus) override {}
};

}  // namespace

// Uses no fixture, so it installs and removes the environment itself and has to undo what it
// leaves in the AppData singleton.
TEST(ControllerOnAppData, StartTypeCloseFlagAndSecondWindow)
{
    AppDataUi ui;
    CZUVUIApp::setEnvironment(&ui);
    auto* app = static_cast<CZUVUIApp*>(getMeetingUIController());
    AppData* data = Singleton<AppData>::instance();
    data->meetingLeft = true;
    // The last meeting ended with a call ringing, in the grid.
    data->invitedUsers.insert("ringing", QSharedPointer<StudentInfo>());
    data->setVideoLayerType("grid");
    // With meetingLeft set, init counts as a new meeting and clears what the last one left: the
    // ringing call goes and the layer returns from "grid" to "custom".
    app->initMeetingUI(2);
    EXPECT_TRUE(data->isStartType2);
    EXPECT_EQ(data->startType, 2);
    EXPECT_FALSE(data->meetingLeft);
    EXPECT_TRUE(data->invitedUsers.isEmpty());
    EXPECT_EQ(data->videoLayerType(), "custom");
    EXPECT_EQ(data->secondMainWindow, app->secondMainWindow());
    app->initMeetingUI(0);
    EXPECT_FALSE(data->isStartType2);
    // To 3-D and back within one meeting keeps the meeting's own.
    data->invitedUsers.insert("ringing", QSharedPointer<StudentInfo>());
    data->setVideoLayerType("grid");
    app->closeMeetingUIWnd(false);
    EXPECT_FALSE(data->closeFlag);
    EXPECT_EQ(data->secondMainWindow, nullptr);
    // meetingLeft is false by now, so coming back keeps the ringing call and the "grid" layer that
    // were set before the close.
    app->backTo2DMeeting();
    EXPECT_TRUE(data->closeFlag);
    EXPECT_EQ(data->invitedUsers.size(), 1);
    EXPECT_EQ(data->videoLayerType(), "grid");
    // AppData outlives this test, so the leftovers are cleared by hand.
    data->invitedUsers.clear();
    data->setVideoLayerType("custom");
    destoryMeetingUIController();
    CZUVUIApp::setEnvironment(nullptr);
}

TEST(UiResourcesTest, StyleSheetAndTranslations)
{
    const QString res = uiResourcesFolder();
    // Stops the test when the resource file is absent, as the later checks depend on its contents.
    ASSERT_TRUE(QFile::exists(res + "/styles/default.rcc")) << res.toStdString();
    loadRccFile();
    EXPECT_TRUE(QFile::exists(":/qss/Common.qss"));
    const QString before = qApp->styleSheet();
    loadQssStyle();
    const QString once = qApp->styleSheet();
    // The sheet is appended after a blank line and not swapped in, so a style set earlier by the
    // application survives. A second load appends the base sheet once more.
    EXPECT_TRUE(once.startsWith(before + "\n\n"));
    EXPECT_TRUE(once.contains("QScrollBar:vertical"));  // fragment spliced in
    // The placeholder name must be gone after splicing, as Qt would not understand it as style
    // sheet text.
    EXPECT_FALSE(once.contains("$QScrollBarV"));
    loadQssStyle();
    EXPECT_EQ(qApp->styleSheet(), once + "\n\n" + readBaseStyleSheet());

    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    loadLanguage(*app, ZUVSDK::LANGUAGE_Chinese_Simplified);
    EXPECT_EQ(QApplication::translate("QApplication", "Send"), QString::fromUtf8("发送"));
    EXPECT_EQ(QApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));
    loadLanguage(*app, ZUVSDK::LANGUAGE_English);
    // With no translation found, translate() returns the source text, so "Send" comes back
    // unchanged.
    EXPECT_EQ(QApplication::translate("QApplication", "Send"), "Send");
    // The Qt translators stay installed after a switch back to English.
    EXPECT_EQ(QApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));
    initQAppTranslate();
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "MeetingUiControllerTest.moc"
