// The toolbar's computer-sound checks and alerts, with computer sound itself on a private
// PulseAudio daemon and the conference behind fakes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "AppData.h"
#include "ConferenceFakes.h"
#include "AudioTestSupport.h"
#include "PrivatePulse.h"
#include "native/DesktopAudio.h"
#include "native/MeetingShareManagerMac.h"
#include "ZUVFlatButton.h"
#include "native/ShareToolbarVC.h"
#include "rtcadapter/canvas/VideoCanvas.h"
#include "platform/system/UserDefaults.h"
#include "rtcadapter/manager/ZUVRTCPrivacyManager.h"
#include "util/Singleton.h"

using namespace conference_test;
using zuv::test::PrivatePulse;
using zuv::test::Shell;

namespace {

// Stays null when main cannot start a daemon. SetUp then skips the test, so the bodies may use the
// daemon without asking.
PrivatePulse* g_pulse = nullptr;

// Keeps the requests for computer sound in the order they come, true for start and false for stop,
// so a test can compare the whole sequence and notice one too many.
struct RecordingShare : FakeShare {
    using FakeShare::FakeShare;
    std::vector<bool> pcSound;
    ZUVSDK::SDKError enableShareComputerSound(bool on) override
    {
        pcSound.push_back(on);
        return ZUVSDK::SDKERR_SUCCESS;
    }
};

class Refusing : public zuv::rtc::adapter::PrivacyPlatform {
public:
    // Read when the request arrives, so a test can still change it after SetUp. The answer comes
    // on the caller's own stack, before requestAccess returns.
    bool grant = true;
    void requestAccess(Media, std::function<void(bool)> answer) override { answer(grant); }
    void showAlert(const std::string&, const std::string&) override {}
    void openSettings(const std::string&) override {}
};

struct Alert {
    QString message;
    QStringList buttons;
};

// Alerts are recorded here instead of shown. The latest one waits in pending until the test plays
// the user through answer().
class ShareToolbarVCTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp with nothing installed. GoogleTest still calls TearDown, which
        // therefore has to work without a finished SetUp.
        if (!g_pulse) GTEST_SKIP() << "no PulseAudio daemon here";
        meeting.audio = &audio;
        meeting.share = &share;
        ZUVSDK::tagInitParam param;
        ZUVSDK::tagSDKEngine engine;
        engine.meetingService = &meeting;
        ConferenceManager::getInstance()->init(param, engine);
        ConferenceManager::getInstance()->reInit();
        QUIService::setInstance(&uiHub);
        privacy = std::make_shared<Refusing>();
        zuv::rtc::adapter::ZUVRTCPrivacyManager::setPlatform(privacy);
        // The completion is stored, not called, so a test can look at the toolbar while the alert
        // is up. The lambda holds this, so TearDown has to take the presenter away before the
        // fixture goes.
        ShareToolbarVC::setAlertPresenter([this](QWidget*, const QString& m, const QStringList& b,
                                                 std::function<void(bool)> done) {
            alerts.push_back({m, b});
            pending = std::move(done);
        });
        // The hint is a stored setting that outlasts a test. Removing it makes the hint alert due
        // again, unless the test calls hinted().
        zuv::platform::UserDefaults::standard().remove("DesktopAudioShareHint");
        Singleton<AppData>::instance()->pcAudioConnected = true;
        // The daemon is shared by all the tests, so each one begins from the same default sink.
        // The saved and restored names are compared with this one.
        Shell("pactl set-default-sink speakers");
        DesktopAudio::resetLastDefaultOutputFlag();
    }
    void TearDown() override
    {
        DesktopAudio::restoreAfterMeeting();
        ShareToolbarVC::setAlertPresenter(nullptr);
        zuv::rtc::adapter::ZUVRTCPrivacyManager::setPlatform(nullptr);
        QUIService::setInstance(nullptr);
        ZUVSDK::tagInitParam param;
        // An empty engine replaces the one that points at meeting, which is destroyed with the
        // fixture.
        ConferenceManager::getInstance()->init(param, ZUVSDK::tagSDKEngine{});
    }
    void answer(bool confirmed)
    {
        ASSERT_TRUE(pending);
        // pending is emptied before the call because the completion may open the next alert and
        // fill it again. Clearing it afterwards would lose that second completion.
        auto done = std::exchange(pending, nullptr);
        done(confirmed);
    }
    // Marks the hint as already seen, so that a click goes straight on to the checks behind it.
    void hinted() { zuv::platform::UserDefaults::standard().setValue("DesktopAudioShareHint", true); }

    // The fakes below are built on the log, so it is declared first. The toolbar comes last and is
    // therefore destroyed before everything it may use.
    CallLog log;
    FakeAudio audio{log};
    RecordingShare share{log};
    FakeMeeting meeting;
    RecordingUiHub uiHub{log};
    std::shared_ptr<Refusing> privacy;
    std::vector<Alert> alerts;
    std::function<void(bool)> pending;
    ShareToolbarVC toolbar;
};

TEST_F(ShareToolbarVCTest, WithoutComputerAudioOnlyTheJoinAlert)
{
    Singleton<AppData>::instance()->pcAudioConnected = false;
    toolbar.desktopAudioClicked();
    // The hint is due as well, since SetUp removed it, so a single alert shows that the check for
    // joined audio comes first.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "In order to share audio, use your device to join.");
    EXPECT_TRUE(toolbar.isShowingAlert);
    answer(true);
    EXPECT_FALSE(toolbar.isShowingAlert);
    EXPECT_TRUE(log.has("connectComputerAudio"));
    EXPECT_TRUE(log.has("ui.pcAudioConnected"));
    EXPECT_TRUE(share.pcSound.empty());
    // An empty name means that no default output was put aside: the switch to our sink had not
    // begun.
    EXPECT_EQ(DesktopAudio::savedDefaultOutput(), "");
}

TEST_F(ShareToolbarVCTest, TheHintIsStoredEvenWhenCancelled)
{
    toolbar.desktopAudioClicked();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "DesktopAudioShareHint");
    // Checked while the alert is still unanswered, so it is showing the hint that stores it and
    // not the confirmation.
    EXPECT_TRUE(zuv::platform::UserDefaults::standard().value("DesktopAudioShareHint").toBool());
    answer(false);
    EXPECT_EQ(alerts.size(), 1u);
    // Confirming goes on at once with the next check.
    zuv::platform::UserDefaults::standard().remove("DesktopAudioShareHint");
    toolbar.isShareOn = false;
    toolbar.desktopAudioClicked();
    answer(true);
    // One alert from the cancelled click, then the hint again, then the next check opened from
    // inside answer(true): three, with the newest at index 2.
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[2].message, "Please resume share first");
    EXPECT_EQ(alerts[2].buttons.size(), 1);
    answer(true);
    EXPECT_EQ(toolbar.autohideStarts, 1);
}

TEST_F(ShareToolbarVCTest, AForeignSinkOfOurNameMeansCreatePlayerFailed)
{
    hinted();
    // The test loads this sink itself, so the toolbar finds the name taken by something it did not
    // create.
    const std::string foreign = PrivatePulse::load("module-null-sink sink_name=ZUVMeetingOutput");
    toolbar.desktopAudioClicked();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "Create player failed");
    answer(true);
    EXPECT_TRUE(share.pcSound.empty());
    // Leaving the meeting removes only a sink of ours.
    DesktopAudio::restoreAfterMeeting();
    EXPECT_EQ(Shell("pactl list short sinks | grep -c ZUVMeetingOutput"), "1");
    // The daemon outlives this test, and a leftover sink would make the later ones fail to create
    // theirs.
    PrivatePulse::unload(foreign);
}

TEST_F(ShareToolbarVCTest, RefusedMicrophonePermissionStartsNothing)
{
    hinted();
    privacy->grant = false;
    toolbar.desktopAudioClicked();
    // Runs the event loop for a while, so that a start that was merely queued would show up in the
    // checks below.
    QTest::qWait(200);
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(share.pcSound.empty());
}

TEST_F(ShareToolbarVCTest, GrantedStartsThenFollowsTheConferenceAndEnds)
{
    hinted();
    toolbar.desktopAudioClicked();
    // The request arrives some time after the click, so the event loop has to run until it does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !share.pcSound.empty(); }, 30000));
    EXPECT_EQ(share.pcSound, std::vector<bool>{true});
    // The default from before the switch is kept here. It is the name that has to come back when
    // the sound is turned off.
    EXPECT_EQ(DesktopAudio::savedDefaultOutput(), "speakers");
    EXPECT_FALSE(toolbar.isDesktopAudioOn);  // until the conference reports it

    toolbar.updateDesktopAudioState(true);
    EXPECT_TRUE(toolbar.isDesktopAudioOn);
    EXPECT_EQ(toolbar.desktopAudioBtn->property("image").toString(), "images/toolbar_ShareAudioOn");
    EXPECT_EQ(Shell("pactl get-default-sink"), "ZUVMeetingOutput");
    toolbar.updateDesktopAudioState(true);  // a second report starts nothing more

    toolbar.desktopAudioClicked();  // the button toggles
    EXPECT_FALSE(toolbar.isDesktopAudioOn);
    // Comparing the full list also proves the repeated report harmless: a second start would read
    // true, true, false.
    EXPECT_EQ(share.pcSound, (std::vector<bool>{true, false}));
    EXPECT_EQ(toolbar.desktopAudioBtn->property("image").toString(), "images/toolbar_ShareAudioOff");
    EXPECT_EQ(Shell("pactl get-default-sink"), "speakers");
}

// The conference starts computer sound with or without a share: an alert answered after the share
// ended must not start it, and the alerts themselves go with the share.
TEST_F(ShareToolbarVCTest, AnAlertAnsweredAfterTheShareEndedStartsNothing)
{
    // The manager's own panel is used and not the fixture's toolbar, because hiding the toolbar
    // window acts on the panel.
    ShareToolbarVC* panel = MacShareManager::shareInstance()->shareToolbarVC();
    panel->desktopAudioClicked();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "DesktopAudioShareHint");
    MeetingShareManagerMac::hideShareToolbarWindow();
    // A copy taken after the hide, so that anything the late answer adds makes the two lists
    // differ.
    const auto ended = share.pcSound;  // the end tells the conference to stop
    answer(true);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(share.pcSound, ended);
    EXPECT_EQ(DesktopAudio::loopbackTarget(), "");  // our sink is not wired up for a start either

    // With no presenter set, the panel opens a real message box as its child, which is what the
    // rest of the test looks for.
    ShareToolbarVC::setAlertPresenter(nullptr);
    Singleton<AppData>::instance()->pcAudioConnected = false;
    panel->desktopAudioClicked();
    ASSERT_EQ(panel->findChildren<QMessageBox*>().size(), 1);
    MeetingShareManagerMac::hideShareToolbarWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->findChildren<QMessageBox*>().isEmpty(); }));
    EXPECT_FALSE(panel->isShowingAlert);
    // A box that goes away with the share must not count as confirmed, or computer audio would be
    // joined after the end.
    EXPECT_FALSE(log.has("connectComputerAudio"));
}

TEST_F(ShareToolbarVCTest, PcAudioSwapsTheButtons)
{
    toolbar.updatePCAudioConnected(false);
    // isHidden asks for the widget's own flag. The toolbar is not shown in this test, so isVisible
    // would be false for all of these buttons.
    EXPECT_TRUE(toolbar.audioBtn->isHidden());
    EXPECT_TRUE(toolbar.micViewInButton->isHidden());
    EXPECT_FALSE(toolbar.pcAudioBtn->isHidden());
    toolbar.updatePCAudioConnected(true);
    EXPECT_FALSE(toolbar.audioBtn->isHidden());
    EXPECT_TRUE(toolbar.pcAudioBtn->isHidden());
}

// The microphone's level bar sits on its button and never takes a click meant for the camera
// button beside it.
TEST_F(ShareToolbarVCTest, ClicksReachTheButtonsUnderTheMicLevel)
{
    toolbar.show();
    // The positions compared below are settled once the window has been laid out and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toolbar));
    QWidget* buttons = toolbar.micViewInButton->parentWidget();
    EXPECT_TRUE(toolbar.audioBtn->geometry().contains(toolbar.micViewInButton->geometry().topLeft()));
    for (ZUVFlatButton* b : {toolbar.audioBtn, toolbar.videoBtn})
        EXPECT_EQ(buttons->childAt(b->geometry().center()), b) << b->objectName().toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before the first widget, and the fixture holds a toolbar as
    // a member.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    PrivatePulse pulse;
    if (pulse.start()) {
        g_pulse = &pulse;
        PrivatePulse::load("module-null-sink sink_name=speakers");
    }
    // The result is kept so that the daemon can be stopped before main returns.
    const int rc = RUN_ALL_TESTS();
    pulse.stop();
    return rc;
}
