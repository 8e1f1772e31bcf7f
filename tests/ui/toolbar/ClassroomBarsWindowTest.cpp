// The meeting window as the program readies it: every bar in both room modes, shown by the mode.
#include <gtest/gtest.h>

#include <ConferenceUiBinding.h>
#include <zuvsdk/IOtherSettingContexts.h>
#include <zuvsdk/ISettingService.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "AppData.h"
#include "AppConfig.h"
#include "BottomBar.h"
#include "ConferenceManager.h"
#include "CustomMenu.h"
#include "MeetingToolbarManager.h"
#include "HandBar.h"
#include "LeftPanelView.h"
#include "MeetingFakes.h"
#include "MeetingMainWindow.h"
#include "MeetingToastManager.h"
#include "MeetingWindows.h"
#include "SideBar.h"
#include "SideTaskbar.h"
#include "UiResources.h"
#include "UserVideoManager.h"
#include "VideoDockArea.h"
#include "VideoFakes.h"
#include "hubs/ToastManager.h"
#include "util/Singleton.h"

namespace {

class ClassroomBarsWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { installMeetingWindows(&installConferenceUi); }
    void SetUp() override
    {
        auto backend = std::make_unique<FakeVideoBackend>();
        backend->participants["me"] = ParticipantFacts{false, true, true, 100, {}};
        Singleton<UserVideoManager>::instance()->setBackend(std::move(backend));
    }
    void TearDown() override
    {
        delete window;
        QTest::qWait(20);  // queued close requests of the leave
        Singleton<UserVideoManager>::instance()->uninit();
        ConferenceManager::getInstance()->changeRoomMode(1, false, false);
    }
    void start(int roomMode)
    {
        st.roomMode = roomMode;
        ConferenceManager::getInstance()->changeRoomMode(roomMode, false, false);
        window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->onSlotMeetingStatusChanged(3, {}, 0);
    }
    LeftPanelViewPrivate* d() const { return window->leftPanel()->d(); }

    FakeMeetingServices::State st;
    MeetingMainWindow* window = nullptr;
};

TEST_F(ClassroomBarsWindowTest, EveryBarInBothModesShownByTheMode)
{
    for (const int roomMode : {2, 1}) {
        SCOPED_TRACE(roomMode);
        const bool classroom = roomMode == 2;
        start(roomMode);
        auto* bar = qobject_cast<BottomBar*>(d()->m_pBottomBar.data());
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 30000));
        auto* side = qobject_cast<SideBar*>(d()->m_pSideBar.data());
        auto* hand = qobject_cast<HandBar*>(d()->m_pHandBar.data());
        ASSERT_NE(side, nullptr);
        ASSERT_NE(hand, nullptr);
        ASSERT_NE(qobject_cast<SideTaskbar*>(d()->m_pSideTaskbar.data()), nullptr);
        EXPECT_NE(d()->m_pMoreToolPanel.data(), nullptr);
        // The local user is a student: the side bar and the raise-hand bar show in a class only.
        EXPECT_EQ(side->isVisible(), classroom);
        EXPECT_EQ(hand->isVisible(), classroom);
        // The roster button's word follows the mode.
        const QString member = bar->button("toolButtonMember")->text();
        EXPECT_TRUE(member.startsWith(classroom ? QLatin1String("Roster(") : QLatin1String("Participants(")))
            << member.toStdString();
        delete window;
        window = nullptr;
        QTest::qWait(20);
    }
}

// The bottom bar and the video area each draw their part of the window's blurred background from
// the configuration's picture, scaled as they paint, not from a copy of the window's size each
// (3.5 MB at 1280 x 720).
TEST_F(ClassroomBarsWindowTest, TheBottomBarAndTheVideoAreaDrawFromTheConfigurationsPicture)
{
    start(2);
    auto* bar = qobject_cast<BottomBar*>(d()->m_pBottomBar.data());
    auto* dock = window->findChild<VideoDockArea*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 30000));
    ASSERT_FALSE(bar->backgroundImage().isNull());
    const uchar* picture = Singleton<AppConfig>::instance()->blurredMainImage().constBits();
    EXPECT_EQ(bar->backgroundImage().constBits(), picture);
    EXPECT_EQ(dock->bkImage().constBits(), picture);
}

// A meeting turned into a class keeps its bottom bar, which follows the new mode.
TEST_F(ClassroomBarsWindowTest, AMeetingTurnedClassKeepsItsBottomBar)
{
    start(1);
    QPointer<BottomBar> bar = qobject_cast<BottomBar*>(d()->m_pBottomBar.data());
    ASSERT_TRUE(bar);
    ConferenceManager::getInstance()->changeRoomMode(2, false, false);
    st.roomMode = 2;
    window->leftPanel()->toolbarManager()->onMeetingModeChanged(2);
    ASSERT_TRUE(bar);
    EXPECT_EQ(d()->m_pBottomBar.data(), bar.data());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->button("toolButtonMember")->text().startsWith(QLatin1String("Roster(")))
        << bar->button("toolButtonMember")->text().toStdString();
    // Its events arrive: the toolbar manager hands the bar the chat's unread count.
    window->leftPanel()->toolbarManager()->onRefreshChatUnreadBadge(QStringLiteral("3"));
    EXPECT_EQ(bar->getChatUnreadNum(), 3);
}

// A conference that allows local recording and nothing else of the settings.
struct LocalRecording : ZUVSDK::IRecordingSettingContext {
    ZUVSDK::SDKError setRecordPath(const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    const wchar_t* getRecordPath() override { return L""; }
    ZUVSDK::SDKError setRecordFlag(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool getRecordFlag() override { return false; }
    bool isCloudRecordEnabled() override { return false; }
    bool isLocalRecordEnabled() override { return true; }
};
struct RecordingSettings : ZUVSDK::ISettingService {
    LocalRecording recording;
    ZUVSDK::SDKError showSettingDlg(ZUVSDK::tagShowSettingDlgParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError hideSettingDlg() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::IGeneralSettingContext* getGeneralSettings() override { return nullptr; }
    ZUVSDK::IParticipantSettingContext* getParticipantSettings() override { return nullptr; }
    ZUVSDK::IAudioSettingContext* getAudioSettings() override { return nullptr; }
    ZUVSDK::IVideoSettingContext* getVideoSettings() override { return nullptr; }
    ZUVSDK::IRecordingSettingContext* getRecordingSettings() override { return &recording; }
    ZUVSDK::IAccessibilitySettingContext* getAccessibilitySettings() override { return nullptr; }
    ZUVSDK::IChatSettingContext* getChatSettings() override { return nullptr; }
};

// The bottom bar's record button opens the record-type menu in both modes; its local entries are
// the single and the multi-stream recording in a meeting (commands 19 and 20 of the menu road,
// which start the local recording), the multi-stream one only in a class.
TEST_F(ClassroomBarsWindowTest, RecordOpensTheLocalRecordingMenu)
{
    RecordingSettings settings;
    ZUVSDK::tagSDKEngine engine;
    engine.settingService = &settings;
    ConferenceManager::getInstance()->init(ZUVSDK::tagInitParam(), engine);
    const struct {
        int roomMode;
        QList<int> local;
    } cases[] = {{2, {20}}, {1, {19, 20}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.roomMode);
        start(c.roomMode);
        auto* bar = qobject_cast<BottomBar*>(d()->m_pBottomBar.data());
        ASSERT_NE(bar, nullptr);
        QToolButton* record = bar->button("toolButtonRecord");
        ASSERT_TRUE(QTest::qWaitFor([&] { return record->isVisible(); }, 30000));
        record->click();
        CustomMenu* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (CustomMenu* m : bar->findChildren<CustomMenu*>(Qt::FindDirectChildrenOnly))
                    if (m->isVisible()) menu = m;
                return menu != nullptr;
            },
            3000));
        QList<int> local;
        for (QAction* entry : menu->actions())
            if (QMenu* sub = entry->menu())
                for (QAction* item : sub->actions()) local << item->property("id").toInt();
        EXPECT_EQ(local, c.local);
        menu->hide();
        delete window;
        window = nullptr;
        QTest::qWait(20);
    }
    ConferenceManager::getInstance()->init(ZUVSDK::tagInitParam(), ZUVSDK::tagSDKEngine());
}

// Under the program's base sheet the full-screen hint is light text on a dark band, readable over
// the video (without it, dark text on a transparent window).
TEST_F(ClassroomBarsWindowTest, TheExitHintIsLightTextOnADarkBandUnderTheProgramsSheet)
{
    loadRccFile();
    const QString before = qApp->styleSheet();
    loadQssStyle();
    {
        ExitScreenToastWidget hint(nullptr);
        hint.showToast();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&hint));
        auto* text = hint.findChild<QLabel*>("labelDoubleClick");
        auto* band = hint.findChild<QFrame*>("frameFullToast");
        ASSERT_TRUE(text && band);
        EXPECT_EQ(text->palette().color(QPalette::WindowText), QColor(Qt::white));
        const QColor corner = band->grab().toImage().pixelColor(6, band->height() / 2);
        EXPECT_GT(corner.alpha(), 100);
        EXPECT_LT(corner.lightness(), 60);
    }
    qApp->setStyleSheet(before);
}

TEST_F(ClassroomBarsWindowTest, FullScreenShowsTheExitHintAndLeavingClosesIt)
{
    start(1);
    auto* toasts = dynamic_cast<MeetingToastManager*>(ToastManager::getInstance());
    ASSERT_NE(toasts, nullptr);
    window->onFullScreenBtnClicked(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isFullScreen(); }, 30000));
    QPointer<ExitScreenToastWidget> hint = toasts->exitScreenToast();
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    // Its own 3 s held: only the leave may close it.
    for (QTimer* timer : hint->findChildren<QTimer*>()) timer->stop();
    window->onFullScreenBtnClicked(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hint; }, 30000)) << "leaving full screen left the hint";
}

}  // namespace
