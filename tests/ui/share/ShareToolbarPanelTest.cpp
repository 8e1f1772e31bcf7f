// The sharer's native toolbar panel under Xvfb: what its controls show for the meeting's state, its
// placement, the raise-hand toast and the tool icon paths; the conference behind fakes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QTest>

#include "AppConfig.h"
#include "AppData.h"
#include "ChatHub.h"
#include "UiCommandHub.h"
#include "ConferenceFakes.h"
#include "MenuFakes.h"
#include "MeetingMenuManager.h"
#include "RosterRegistry.h"
#include "ShareToolbarWidget.h"
#include "ToolsList.h"
#include "ZUVFlatButton.h"
#include "hubs/ToastManager.h"
#include "native/MacWindowPicker.h"
#include "native/MeetingShareManagerMac.h"
#include "native/ShareToolbarVC.h"
#include "rtcadapter/canvas/VideoCanvas.h"
#include "util/Singleton.h"

using namespace conference_test;

namespace {

// Stands in for the real toast service and shows nothing. Each showToast call is appended in call
// order, so a test can check how many toasts came, which came first and where each was placed. The
// last int argument is not recorded.
struct Toasts : ToastManager {
    struct Call {
        int kind;
        QString text;
        QPoint at;
    };
    std::vector<Call> calls;
    void showToast(int kind, const QString& text, QPoint at, int) override { calls.push_back({kind, text, at}); }
};

// The code under test reaches its services through process-wide instances, so SetUp installs this
// fixture's fakes there and TearDown takes them out again. The share manager and its controller
// are shared instances that outlive a test: a flag one test leaves on them is still there for the
// next, so tests set what they depend on and put back what would disturb others.
class ShareToolbarPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns before any fake is installed and leaves manager null. TearDown still
        // runs after a skipped SetUp, which is why it checks manager first.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X server";
        // The meeting fake hands out its sibling fakes, so it is wired up before init receives it
        // through the engine.
        meeting.participants = &participants;
        meeting.audio = &audio;
        meeting.tenantInfo = &tenant;
        ZUVSDK::tagInitParam param;
        ZUVSDK::tagSDKEngine engine;
        engine.meetingService = &meeting;
        ConferenceManager::getInstance()->init(param, engine);
        ConferenceManager::getInstance()->reInit();
        ToastManager::setInstance(&toasts);
        QUIService::setInstance(&commands);
        ChatService::setInstance(&chat);
        Singleton<AppData>::instance()->pcAudioConnected = true;
        participants.selfId = L"me";
        manager = MacShareManager::shareInstance();
        vc = manager->shareToolbarVC();
    }
    void TearDown() override
    {
        // The panel window survives the test, so it is hidden here to keep it from being visible
        // when the next one starts.
        if (manager && manager->window()) manager->window()->hide();
        // The fakes are members of the fixture and die with it. Clearing the instances first keeps
        // the process-wide pointers from referring to destroyed objects.
        ToastManager::setInstance(nullptr);
        QUIService::setInstance(nullptr);
        ChatService::setInstance(nullptr);
        ZUVSDK::tagInitParam param;
        // An empty engine replaces the one that pointed at this fixture's meeting, before that
        // meeting is destroyed.
        ConferenceManager::getInstance()->init(param, ZUVSDK::tagSDKEngine{});
    }
    // Makes the local user the sole participant, as host or not. It empties the whole roster
    // first, so a test that needs other people has to add them after this call, and again after
    // each later one. The id must match the selfId given in SetUp.
    void beMe(bool host)
    {
        participants.records.clear();
        participants.add(L"me", L"Me", host);
        ConferenceManager::getInstance()->getMyselfInfo();  // learns the own user id
    }
    // Buttons carry their picture's name in a dynamic property, so looks can be compared as text
    // without loading or comparing pixels.
    static QString image(QWidget* w) { return w->property("image").toString(); }

    // Declared before the fakes that keep a reference to it: members are built in declaration
    // order and destroyed in reverse, so the log exists for the fakes' whole life.
    CallLog log;
    FakeParticipants participants{log};
    FakeAudio audio{log};
    FakeTenant tenant;
    FakeMeeting meeting;
    Toasts toasts;
    UiCommandHub commands;
    ChatHub chat;
    MacShareManager* manager = nullptr;
    ShareToolbarVC* vc = nullptr;
};

TEST_F(ShareToolbarPanelTest, MemberCountByRoomMode)
{
    // Four others, u0 to u3, plus the own record make the 5 in both labels. The count stays the
    // same across the mode change; the word in front of it is what differs.
    for (int i = 0; i < 4; ++i) participants.add(L"u" + std::to_wstring(i), L"n");
    participants.add(L"me", L"Me");
    ConferenceManager::getInstance()->changeRoomMode(2, false, false);
    vc->updateMemberCount();
    EXPECT_EQ(vc->participantBtn->text(), "Roster(5)");
    ConferenceManager::getInstance()->changeRoomMode(1, false, false);
    vc->updateMemberCount();
    EXPECT_EQ(vc->participantBtn->text(), "Participants(5)");
}

TEST_F(ShareToolbarPanelTest, MicrophoneAndCameraLooks)
{
    // A level of 60 is set before muting, so the later check for 0 shows that muting resets the
    // meter. The flag passed to updateAudioState means muted: true leaves isAudioOn false.
    // updateVideoState takes its flag the same way round.
    vc->updateAudioVolumn(60);
    vc->updateAudioState(true);
    EXPECT_EQ(image(vc->audioBtn), "images/toolbar_AudioOff");
    EXPECT_FALSE(vc->isAudioOn);
    EXPECT_EQ(vc->micView->volumn(), 0);
    EXPECT_FALSE(vc->micView->isMicOpen());
    EXPECT_FALSE(vc->micViewInButton->isMicOpen());
    vc->updateAudioState(false);
    EXPECT_EQ(image(vc->audioBtn), "images/toolbar_AudioOn");
    EXPECT_TRUE(vc->isAudioOn);
    EXPECT_TRUE(vc->micView->isMicOpen());
    EXPECT_TRUE(vc->micViewInButton->isMicOpen());
    vc->updateAudioVolumn(40);
    // One volume report feeds both microphone views, the separate one and the one inside the
    // button, so both are read.
    EXPECT_EQ(vc->micView->volumn(), 40);
    EXPECT_EQ(vc->micViewInButton->volumn(), 40);
    vc->updateVideoState(true);
    EXPECT_EQ(image(vc->videoBtn), "images/toolbar_VideoOff");
    EXPECT_FALSE(vc->isVideoOn);
    vc->updateVideoState(false);
    EXPECT_EQ(image(vc->videoBtn), "images/toolbar_VideoOn");
    EXPECT_TRUE(vc->isVideoOn);
}

TEST_F(ShareToolbarPanelTest, PauseLooksAndHints)
{
    // The last column is the invalid flag after the update. Pausing keeps it, since it still
    // explains the pause. In the third row the share runs again, so a flag that went in as true
    // comes out false and the ordinary hint shows.
    struct Case {
        bool paused, invalid;
        const char *image, *hint;
        bool invalidAfter;
    } cases[] = {
        {true, false, "images/toolbar_ShareContinue", "Share Pause Hint", false},
        {true, true, "images/toolbar_ShareContinue", "Share stopped, please bring ur window front most", true},
        {false, true, "images/toolbar_SharePause", "Share Hint", false},
    };
    // HexArgb keeps the alpha in the name, so the style check covers the strip's translucency as
    // well as its colour. The strip must write the colour in this same form for contains() to find
    // it.
    const QString pausedStrip = QColor::fromRgbF(1, 157 / 255.0, 16 / 255.0, 0.7).name(QColor::HexArgb);
    for (const Case& c : cases) {
        // Set before the update, because updatePauseStatus reads the flag to choose between the
        // two paused hints and may clear it.
        vc->stopBecauseInvalid = c.invalid;
        vc->updatePauseStatus(c.paused);
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(vc->shareStatusBtn->text(), c.paused ? "Resume Share" : "Pause Share");
        EXPECT_EQ(image(vc->shareStatusBtn), c.image);
        EXPECT_EQ(vc->infoLabel->text(), c.hint);
        EXPECT_EQ(vc->stopBecauseInvalid, c.invalidAfter);
        EXPECT_EQ(vc->infoContainer->styleSheet().contains(pausedStrip), c.paused);
    }
}

TEST_F(ShareToolbarPanelTest, RecordingAndLiveMarks)
{
    // Covers the four combinations of recording and live, each with its own layout constant: -8
    // for neither, 8 for recording, 16 for live, 32 for both. The host column does not affect the
    // constant; it decides whether the recording menu button shows.
    struct Case {
        bool host, recording, live;
        int constant;
    } cases[] = {
        {false, false, false, -8}, {true, true, false, 8}, {false, false, true, 16}, {true, true, true, 32}};
    for (const Case& c : cases) {
        // The role is set before the states are updated, so that it is already known when the
        // recording controls are refreshed.
        beMe(c.host);
        vc->updateLivingState(c.live);
        vc->updateRecordingState(c.recording);
        SCOPED_TRACE(c.constant);
        EXPECT_EQ(vc->recordViewRC, c.constant);
        EXPECT_EQ(vc->recordBtn->text(), c.recording ? "Complete" : "Record");
        EXPECT_EQ(image(vc->recordBtn), c.recording ? "images/toolbar_recordstop" : "images/toolbar_record");
        // isHidden() reports the widget's own hidden state, so it is meaningful even while the
        // panel window is not on screen. isVisible() would be false for every child then.
        EXPECT_EQ(vc->recordingView->isHidden(), !c.recording);
        EXPECT_EQ(vc->liveView->isHidden(), !c.live);
        // Only the host gets the recording menu.
        EXPECT_EQ(vc->recordMoreBtn->isHidden(), !c.host);
    }
}

TEST_F(ShareToolbarPanelTest, ShownAtTheBottomCentreOfTheFirstScreenWithTheStoredMarks)
{
    // The number of screens is one past the last valid index. Showing must then leave nothing
    // visible, whether there is no window at all or a hidden one from an earlier test.
    manager->initWindows(int(QGuiApplication::screens().size()));
    manager->showShareToolbar();
    EXPECT_TRUE(!manager->window() || !manager->window()->isVisible());
    beMe(false);
    manager->initWindows(0);
    ASSERT_NE(manager->window(), nullptr);
    // The marks are set through the facade before the panel is shown. The checks after the show
    // confirm that the controller carries them.
    MeetingShareManagerMac::updateRecordingState(true);
    MeetingShareManagerMac::updateLivingState(true);
    // Cleared on purpose, so the later check proves that showing the toolbar turns it on.
    vc->isShareOn = false;
    manager->showShareToolbar();
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect whole = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(manager->window()->isVisible());
    // Centred on the whole screen's width but resting on the bottom of the available area, so it
    // stays clear of a desktop bar there. QRect::bottom() is the last row inside the rectangle,
    // hence the + 1. On a bare 1280 x 1024 screen this gives x = (1280 - 720) / 2 = 280 and y =
    // 1023 + 1 - 72 = 952.
    EXPECT_EQ(manager->window()->geometry(),
              QRect(whole.left() + (whole.width() - 720) / 2, free.bottom() + 1 - 72, 720, 72));
    EXPECT_EQ(vc->windowPosition, manager->window()->geometry());
    EXPECT_TRUE(vc->isShareOn);
    EXPECT_TRUE(vc->isRecording);
    EXPECT_FALSE(vc->liveView->isHidden());
    MeetingShareManagerMac::updateRecordingState(false);
    MeetingShareManagerMac::updateLivingState(false);
    // The facade's pause tells the toolbar whether the window watch made it.
    MeetingShareManagerMac::pauseShare(false);
    EXPECT_TRUE(vc->stopBecauseInvalid);
    MeetingShareManagerMac::pauseShare(true);
    EXPECT_FALSE(vc->stopBecauseInvalid);
    MeetingShareManagerMac::resumeShare(true);
    MacWindowPicker::setShareWid(77);
    // The picked window id lands in the controller's own field. The manager's shareWid() is a
    // separate value and stays 0.
    EXPECT_EQ(vc->shareWid, 77u);
    EXPECT_EQ(manager->shareWid(), 0u);
}

// The panel lives for the process, the widget toolbar for one meeting: the next meeting's first
// share shows none of the last meeting's marks.
TEST_F(ShareToolbarPanelTest, TheNextMeetingStartsWithoutTheLastOnesMarks)
{
    beMe(false);
    // The earlier meeting's marks are set and deliberately not reset. Building a
    // ShareToolbarWidget in its own block stands for the next meeting's start; the widget is gone
    // again before the panel shows, so the clearing has to last without it.
    MeetingShareManagerMac::updateRecordingState(true);
    MeetingShareManagerMac::updateLivingState(true);
    MeetingShareManagerMac::updateReconnecting(true);
    { ShareToolbarWidget nextMeeting; }
    manager->initWindows(0);
    manager->showShareToolbar();
    EXPECT_FALSE(vc->isRecording);
    EXPECT_TRUE(vc->liveView->isHidden());
    EXPECT_FALSE(vc->isReconnecting);
    EXPECT_EQ(vc->infoLabel->text(), "Share Hint");
}

TEST_F(ShareToolbarPanelTest, RaisedHandsToastForTheHostWhileShown)
{
    participants.add(L"u1", L"Anna");
    manager->initWindows(0);
    ASSERT_NE(manager->window(), nullptr);
    manager->window()->hide();
    beMe(true);
    // beMe emptied the roster, so Anna has to be added again. Without her record the call below
    // would be silent for the wrong reason.
    participants.add(L"u1", L"Anna");
    manager->onUserHandStatusChanged("u1", false);  // hidden
    EXPECT_TRUE(toasts.calls.empty());
    manager->showShareToolbar();
    // An id that is not in the roster gives no toast, even for a host with the panel shown.
    manager->onUserHandStatusChanged("nobody", false);
    EXPECT_TRUE(toasts.calls.empty());
    // Calls the timer's handler directly to collapse the panel at once, so the next raised hand
    // has something to expand.
    vc->autoHideFired();
    ASSERT_TRUE(vc->isCollapsed);
    manager->onUserHandStatusChanged("u1", false);
    EXPECT_FALSE(vc->isCollapsed);  // the whole toolbar shows with the toast
    manager->onUserHandStatusChanged("u1", true);
    ASSERT_EQ(toasts.calls.size(), 2u);
    const QRect panel = manager->window()->geometry();
    EXPECT_EQ(toasts.calls[0].kind, 1);
    EXPECT_EQ(toasts.calls[0].text, "u1");
    // The toast sits seven tenths of the panel's width from its left edge, at a fixed height of
    // 62. The sum is converted to int as a whole: truncating the product first could land one
    // pixel off.
    EXPECT_EQ(toasts.calls[0].at, QPoint(int(panel.width() * 0.7 + panel.x()), 62));
    EXPECT_EQ(toasts.calls[1].kind, 2);
    // A flag of true gives the second kind of toast, sent to a far negative position instead of
    // one beside the panel.
    EXPECT_EQ(toasts.calls[1].at, QPoint(-4000, -2500));
    toasts.calls.clear();
    beMe(false);
    participants.add(L"u1", L"Anna");
    manager->onUserHandStatusChanged("u1", false);
    EXPECT_TRUE(toasts.calls.empty());
}

// While the user shares, the widget toolbar stays hidden and the panel is what the host sees: a
// raised hand still reaches the panel's toast through the widget.
TEST_F(ShareToolbarPanelTest, TheHiddenWidgetToolbarRelaysHandsToThePanel)
{
    beMe(true);
    participants.add(L"u1", L"Anna");
    manager->initWindows(0);
    manager->showShareToolbar();
    // Built after the panel is up and kept hidden, so the toast counted below comes from the panel
    // alone.
    ShareToolbarWidget widget;
    widget.hide();
    widget.onUserHandStatusChanged("u1", false);
    ASSERT_EQ(toasts.calls.size(), 1u);
    EXPECT_EQ(toasts.calls[0].kind, 1);
    EXPECT_EQ(toasts.calls[0].text, "u1");
    widget.onUserHandStatusChanged("nobody", false);
    EXPECT_EQ(toasts.calls.size(), 1u);
    // Shown, the widget has its own toast below its member button, and the panel still hears.
    widget.show();
    // Runs the widget's auto-hide first, so the topFrame check below shows that the raised hand
    // brought the bar back.
    widget.on_slot_timeout_autoHide();
    widget.onUserHandStatusChanged("u1", false);
    // One from before plus two for this hand: the widget's own toast comes first, at index 1, and
    // the panel's follows at index 2.
    ASSERT_EQ(toasts.calls.size(), 3u);
    const QRect member = widget.toolButtonMember->rect();
    EXPECT_EQ(toasts.calls[1].at, widget.toolButtonMember->mapToGlobal(QPoint(member.center().x(), member.bottom())));
    EXPECT_FALSE(widget.topFrame->isHidden());
    EXPECT_EQ(toasts.calls[2].kind, 1);
    toasts.calls.clear();
    widget.hide();
    beMe(false);
    participants.add(L"u1", L"Anna");
    widget.onUserHandStatusChanged("u1", false);
    EXPECT_TRUE(toasts.calls.empty());
}

// The roster registry's reports reach the panel through the hidden widget: the own microphone
// (which decides the re-mute after computer sound) and raised hands.
TEST_F(ShareToolbarPanelTest, TheRosterFeedsThePanelThroughTheWidget)
{
    beMe(true);
    participants.add(L"u1", L"Anna");
    manager->initWindows(0);
    manager->showShareToolbar();
    RosterRegistry roster;
    // The registry is the current instance just while the widget is built. The reports below still
    // arrive after it is cleared, so the widget must connect to the registry during construction.
    // The roster is declared first and therefore outlives the widget.
    RosterService::setInstance(&roster);
    ShareToolbarWidget widget;
    RosterService::setInstance(nullptr);
    // The first flag means muted, so false turns the own microphone on. The same report about u1
    // must not change it; the following one about "me" does.
    roster.notifyUserAudioStatusChanged("me", false, false, false);
    EXPECT_TRUE(vc->isAudioOn);
    roster.notifyUserAudioStatusChanged("u1", true, false, false);
    EXPECT_TRUE(vc->isAudioOn);
    roster.notifyUserAudioStatusChanged("me", true, false, false);
    EXPECT_FALSE(vc->isAudioOn);
    roster.notifyUserRaiseHandStatusChanged("u1", false, false);
    ASSERT_EQ(toasts.calls.size(), 1u);
    EXPECT_EQ(toasts.calls[0].kind, 1);
}

// Starts each test with the panel shown and expanded for an ordinary participant, with its
// collapse timer running.
class ShownPanel : public ShareToolbarPanelTest {
protected:
    void SetUp() override
    {
        ShareToolbarPanelTest::SetUp();
        // A skip in the base SetUp returns from that function alone. Without this check the lines
        // below would use a null manager.
        if (IsSkipped()) return;
        beMe(false);
        manager->initWindows(0);
        ASSERT_NE(manager->window(), nullptr);
        // The controller keeps this flag between tests, and a leftover true would stop the panel
        // from collapsing.
        vc->isShowingAlert = false;
        manager->showShareToolbar();
        panel = manager->window();
    }
    // What the timer does when it runs out.
    void timerRunsOut()
    {
        // Checks that the timer is running, then stops it and calls its handler, so no test waits
        // the real interval. A failed assertion here leaves this helper but not the test that
        // called it.
        ASSERT_TRUE(vc->autoCollapseTimer.isActive());
        vc->autoCollapseTimer.stop();
        vc->autoHideFired();
    }
    QWidget* panel = nullptr;
};

TEST_F(ShownPanel, CollapsesToTheStripThreeSecondsAfterShowingUnlessAnAlertIsOpen)
{
    EXPECT_FALSE(vc->isCollapsed);
    EXPECT_EQ(vc->autoCollapseTimer.interval(), 3000);
    const QRect frame = panel->geometry();
    timerRunsOut();
    EXPECT_TRUE(vc->isCollapsed);
    EXPECT_TRUE(vc->btnContainer->isHidden());
    EXPECT_FALSE(vc->micView->isHidden());
    EXPECT_EQ(panel->geometry(), frame);  // only the buttons go
    vc->uncollapse();
    EXPECT_FALSE(vc->isCollapsed);
    EXPECT_FALSE(vc->btnContainer->isHidden());
    EXPECT_TRUE(vc->micView->isHidden());
    // uncollapse() restarted the timer, which lets it run out a second time. With an alert open
    // the handler neither collapses the panel nor starts the timer again.
    vc->isShowingAlert = true;
    timerRunsOut();
    EXPECT_FALSE(vc->isCollapsed);
    EXPECT_FALSE(vc->btnContainer->isHidden());
    EXPECT_FALSE(vc->autoCollapseTimer.isActive());
    vc->uncollapse();  // expanded already: starts nothing
    EXPECT_FALSE(vc->autoCollapseTimer.isActive());
    vc->isShowingAlert = false;
}

TEST_F(ShownPanel, ThePointerOnTheStripExpandsUntilItLeavesAgain)
{
    timerRunsOut();
    // While collapsed, the button area is still part of the panel but its buttons are hidden. A
    // pointer entering there must not expand it; entering the strip does.
    const QPoint onButtons = vc->btnContainer->geometry().center();
    QEnterEvent overButtons(onButtons, onButtons, vc->mapToGlobal(onButtons));
    QApplication::sendEvent(vc, &overButtons);
    EXPECT_TRUE(vc->isCollapsed);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(vc->infoContainer, &enter);
    EXPECT_FALSE(vc->isCollapsed);
    EXPECT_FALSE(vc->autoCollapseTimer.isActive());
    // Moved while expanded, as a drag would do. The leave event then has two effects: it starts
    // the collapse timer and records the new geometry as the panel's place.
    panel->move(panel->x() + 40, panel->y() - 30);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(vc, &leave);
    EXPECT_TRUE(vc->autoCollapseTimer.isActive());
    EXPECT_EQ(vc->windowPosition, panel->geometry());
}

// Dragged by its strip, down onto the buttons and back onto the strip without leaving: it stays
// where the drag put it.
TEST_F(ShownPanel, TheStripReenteredAfterADragKeepsTheDraggedPlace)
{
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(vc->infoContainer, &enter);
    ASSERT_FALSE(vc->isCollapsed);
    // The panel moves with no leave event in between, so the new place has not been recorded that
    // way. An enter that put the panel back at its remembered place would undo the drag.
    const QPoint dragged = panel->pos() + QPoint(60, 40);
    panel->move(dragged);
    QApplication::sendEvent(vc->infoContainer, &enter);
    EXPECT_EQ(panel->pos(), dragged);
    EXPECT_FALSE(vc->isCollapsed);
}

TEST_F(ShownPanel, ADragIsPushedBackInsideTheScreen)
{
    // Limits come from the whole screen, not the available area, so the panel may cover a desktop
    // bar. On a screen 1280 wide starting at 0, the second case begins at x = 1279 - 360 = 919 and
    // would end at 1639; it is pushed back to 1279 + 1 - 720 = 560.
    const QRect s = panel->screen()->geometry();
    struct Case {
        const char* name;
        QPoint at, expected;
    } cases[] = {
        {"above the top", QPoint(s.left() + 100, s.top() - 30), QPoint(s.left() + 100, s.top())},
        {"half off the right", QPoint(s.right() - 360, s.top() + 200), QPoint(s.right() + 1 - 720, s.top() + 200)},
        {"below the bottom", QPoint(s.left() + 100, s.bottom() - 10), QPoint(s.left() + 100, s.bottom() + 1 - 72)},
        {"off the left", QPoint(s.left() - 100, s.top() + 200), QPoint(s.left(), s.top() + 200)},
    };
    for (const Case& c : cases) {
        panel->move(c.at);
        // The correction happens on release. Moving the panel by itself leaves it outside the
        // screen.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(c.at + QPoint(5, 5)), Qt::LeftButton,
                            {}, {});
        QApplication::sendEvent(vc, &release);
        EXPECT_EQ(panel->pos(), c.expected) << c.name;
    }
    // Menus open downwards from the upper half.
    manager->showShareToolbar();
    EXPECT_FALSE(vc->p_isInUpper());
    panel->move(s.left(), s.top());
    EXPECT_TRUE(vc->p_isInUpper());
}

TEST_F(ShownPanel, ADisplayChangePutsTheExpandedToolbarBackAtItsPlace)
{
    // The remembered place, not the current position, is what a display change restores. The move
    // below does not alter it.
    const QRect place = vc->windowPosition;
    panel->move(place.topLeft() + QPoint(50, -50));
    MacShareManager::displayFollowUp(vc);
    EXPECT_EQ(panel->geometry(), place);
}

TEST_F(ShownPanel, MicrophoneAndCameraButtonsAskTheOpposite)
{
    struct Case {
        bool on;
        const char* call;
    } cases[] = {{true, "muteAudio(me)"}, {false, "unMuteAudio(me)"}};
    for (const Case& c : cases) {
        // The argument means muted, so it is the inverse of the state wanted for the case.
        vc->updateAudioState(!c.on);
        // Empties the log, so the comparison after the click sees just what the click caused.
        log.take();
        vc->audioBtnClicked();
        EXPECT_EQ(log.take(), (std::vector<std::string>{c.call}));
    }
    // Back on computer audio, the microphone gets the state it had when computer audio left.
    Singleton<AppData>::instance()->micMutedToRestore = true;
    vc->pcAudioBtnClicked();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"muteAudio(me)"}));
}

TEST_F(ShownPanel, PauseKeepsComputerSoundForTheResumeAndAGoneWindowStaysPaused)
{
    // Each case clicks the button twice: once to pause, once to resume. Window 0 stands for a
    // shared screen and resumes at once. An id with no window behind it keeps the share paused and
    // raises a single toast.
    struct Case {
        bool soundOn;
        unsigned window;
        bool resumed;
        size_t toasts;
    } cases[] = {
        {true, 0, true, 0},  // a screen: no bounds to check
        {false, 0, true, 0},
        {true, 0xdead0001u, false, 1},  // no such window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        vc->isShareOn = true;
        vc->shareWid = c.window;
        vc->isDesktopAudioOn = c.soundOn;
        toasts.calls.clear();
        vc->shareStatusBtnClicked();
        EXPECT_FALSE(vc->isShareOn);
        EXPECT_TRUE(MeetingShareManagerMac::pausedByUser());
        EXPECT_FALSE(vc->isDesktopAudioOn);
        // Pausing turns computer sound off but remembers whether it was on, so a resume can bring
        // it back.
        EXPECT_EQ(vc->shouldStartDesktopAudioWhileResumeShare, c.soundOn);
        EXPECT_EQ(vc->shareStatusBtn->text(), "Resume Share");
        vc->shouldStartDesktopAudioWhileResumeShare = false;  // the facade's restart is tested on its own
        vc->shareStatusBtnClicked();
        EXPECT_EQ(vc->isShareOn, c.resumed);
        EXPECT_EQ(vc->shareStatusBtn->text(), c.resumed ? "Pause Share" : "Resume Share");
        ASSERT_EQ(toasts.calls.size(), c.toasts);
        if (c.toasts) {
            EXPECT_EQ(toasts.calls[0].text, "MakeShareWindowTopmost");
        }
    }
    // The window id and the pause outlive the test, so both are reset for the tests that follow.
    vc->shareWid = 0;
    MeetingShareManagerMac::resumeShare(true);
}

// A share's window goes with its end: a later share that names none resumes by hand whatever became
// of the earlier share's window.
TEST_F(ShownPanel, AnEndedSharesWindowIsNotTheNextSharesToResumeInto)
{
    vc->shareWid = 0xdead0001u;  // the earlier share's window, closed since
    // Ending the share has to drop the stale window id. The share started below names screen 0 and
    // no window, so its resume must behave as for a screen, with no bounds check and no toast.
    MeetingShareManagerMac::hideShareToolbarWindow();
    MeetingShareManagerMac::setShareScreenIndex(0);
    MeetingShareManagerMac::showShareToolbarWindow();
    toasts.calls.clear();
    vc->shareStatusBtnClicked();
    ASSERT_FALSE(vc->isShareOn);
    vc->shareStatusBtnClicked();
    EXPECT_TRUE(vc->isShareOn);
    // The streamed text is evaluated just when the check fails, and then the list is not empty, so
    // indexing it is valid.
    EXPECT_TRUE(toasts.calls.empty()) << toasts.calls[0].text.toStdString();
    vc->shareWid = 0;
    MeetingShareManagerMac::resumeShare(true);
}

TEST_F(ShownPanel, CommandsGoToTheMeetingWindow)
{
    // Pairs each button handler with the signal it must emit once on the command hub. Starting and
    // stopping a live stream share one signal, so the receiver has to tell them apart by the
    // current state.
    struct Case {
        void (ShareToolbarVC::*action)();
        void (QUIService::*signal)();
    } cases[] = {
        {&ShareToolbarVC::participantBtnClicked, &QUIService::participantListBtnClicked},
        {&ShareToolbarVC::invitationClicked, &QUIService::inviteBtnClicked},
        {&ShareToolbarVC::applyJoinClicked, &QUIService::showApplyJoinViewMenuClicked},
        {&ShareToolbarVC::startLiveClicked, &QUIService::startLiveBtnClicked},
        {&ShareToolbarVC::stopLiveClicked, &QUIService::startLiveBtnClicked},
        {&ShareToolbarVC::exitClicked, &QUIService::endMeetingBtnClicked},
        {&ShareToolbarVC::notesClicked, &QUIService::openNoteMenuClicked},
        {&ShareToolbarVC::chatClicked, &QUIService::meetingChatBtnClicked},
    };
    for (const Case& c : cases) {
        QSignalSpy spy(&commands, c.signal);
        (vc->*c.action)();
        EXPECT_EQ(spy.count(), 1);
    }
    // Checked apart from the table because this signal carries an argument, which does not fit the
    // table's plain signal type.
    QSignalSpy settings(&commands, &QUIService::settingBtnClicked);
    vc->settingClicked();
    ASSERT_EQ(settings.count(), 1);
    EXPECT_EQ(settings[0][0].toInt(), 0);
}

TEST_F(ShownPanel, TheMoreMenuRows)
{
    // Builds the menu without opening it and copies out each row's text and picture name. The
    // caller owns the menu, so it is deleted here. No menu at all comes back as an empty list.
    auto rows = [this] {
        std::vector<std::pair<QString, QString>> out;
        QMenu* menu = vc->buildMoreMenu();
        if (!menu) return out;
        for (QAction* a : menu->actions()) out.emplace_back(a->text(), a->property("image").toString());
        delete menu;
        return out;
    };
    using Rows = std::vector<std::pair<QString, QString>>;
    participants.records.clear();
    EXPECT_TRUE(rows().empty());  // no own record: no menu
    beMe(false);
    // The chat row depends on this query. ConferenceManager outlives the test, so the query is
    // removed again further down.
    ConferenceManager::getInstance()->setChatToolEnabledQuery([] { return true; });
    chat.updateUnreadBadge(QString());
    const Rows plain = rows();
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain.back(), std::make_pair(QString("Settings"), QString("images/menu_settings")));
    for (const auto& row : plain) EXPECT_NE(row.first, "ApplyJoin");  // never for a participant
    chat.updateUnreadBadge(QStringLiteral("3"));
    const Rows badged = rows();
    auto chatRow = std::find_if(badged.begin(), badged.end(), [](const auto& r) { return r.first == "Chat"; });
    ASSERT_NE(chatRow, badged.end());
    EXPECT_EQ(chatRow->second, "images/icon_chat_badge");
    // Opening the chat also clears the unread badge.
    vc->chatClicked();
    EXPECT_TRUE(chat.unreadBadge.isEmpty());
    ConferenceManager::getInstance()->setChatToolEnabledQuery({});
    // Opening it: downwards from the lower edge in the upper half, else resting on the button row.
    vc->moreBtnClicked();
    ASSERT_TRUE(vc->moreMenu);
    // The second argument is the menu's height. With the panel at the bottom of the screen, the
    // menu starts 100 above the button row, so its lower edge touches the row. Once the panel is
    // at the top, it starts at the panel's lower edge instead.
    EXPECT_EQ(vc->menuPoint(vc->moreBtn, 100),
              vc->mapToGlobal(QPoint(vc->moreBtn->mapTo(vc, QPoint()).x(), vc->btnContainer->y() - 100)));
    vc->moreMenu->close();
    panel->move(panel->x(), panel->screen()->geometry().top());
    EXPECT_EQ(vc->menuPoint(vc->moreBtn, 100),
              vc->mapToGlobal(QPoint(vc->moreBtn->mapTo(vc, QPoint()).x(), vc->height())));
}

// A tool that passes the visibility rules by default. Tests then change one field at a time, so a
// refusal can be traced to that field.
ToolConfig tool(const QString& id, int sort = 0)
{
    ToolConfig c;
    c.id = c.component = c.title = id;
    c.sort = sort;
    c.showInToolBox = c.enable = true;
    return c;
}

TEST(AppsMenuRules, TheVisibilityWordAndCategoryInAnyCase)
{
    // A visibility word is matched in any case, and an unknown or empty one restricts nobody.
    // Modes are matched exactly, so "Class" does not admit a "class" meeting. An empty set of
    // modes or scenes admits all; otherwise the viewer's own must be in it. The category "Others"
    // is never offered.
    struct Case {
        QString visibleMode, category;
        QSet<QString> modes, scenes;
        bool host, teaching, inBreakout, offered;
    } cases[] = {
        {"HOST", "", {}, {}, false, false, false, false},
        {"HOST", "", {}, {}, true, false, false, true},
        {"host", "", {}, {}, false, false, false, false},
        {"None", "", {}, {}, true, false, false, false},
        {"", "", {}, {}, false, false, false, true},
        {"anything", "", {}, {}, false, false, false, true},
        {"NON_HOST", "", {}, {}, true, false, false, false},
        {"", "", {"class"}, {}, false, true, false, true},
        {"", "", {"class"}, {}, false, false, false, false},
        {"", "", {"Class"}, {}, false, true, false, false},
        {"", "", {}, {"group"}, false, false, true, true},
        {"", "", {}, {"group"}, false, false, false, false},
        {"", "", {}, {"conference"}, false, false, false, true},
        {"", "Others", {}, {}, false, false, false, false},
    };
    for (const Case& c : cases) {
        ToolConfig config = tool("t");
        config.visibleMode = c.visibleMode;
        config.category = c.category;
        config.modes = c.modes;
        config.activeScenes = c.scenes;
        // Turns the flags into the words the rules compare. For the row with scene "group",
        // inBreakout true gives the viewer "group" and a match, while false gives "conference" and
        // a refusal.
        const ToolViewer viewer{c.host, c.teaching ? "class" : "meeting", c.inBreakout ? "group" : "conference", true};
        EXPECT_EQ(toolOffered(toolBoxItem(config), viewer, true, true), c.offered)
            << c.visibleMode.toStdString() << "/" << c.category.toStdString();
    }
    // A tool kept out of the tool box is refused even for a host who meets the other conditions.
    ToolConfig hidden = tool("h");
    hidden.showInToolBox = false;
    EXPECT_FALSE(toolOffered(toolBoxItem(hidden), ToolViewer{true, "meeting", "conference", true}, true, true));
}

TEST_F(ShownPanel, AppsListsPluginsThenCustomBoxesAndOpensThePick)
{
    auto road = std::make_shared<FakeMenuRoad>();
    MeetingMenuManager menus(road);
    MenuManager::setInstance(&menus);
    // Finds the menu currently on screen. Closed menus may still be children of the controller, so
    // visibility is checked too.
    auto opened = [this] {
        QMenu* last = nullptr;
        for (QMenu* m : vc->findChildren<QMenu*>())
            if (m->isVisible()) last = m;
        return last;
    };
    vc->applicationBtnClicked();
    EXPECT_EQ(opened(), nullptr);  // no tool plug-in: no menu
    road->registry.plugins = {{"b", tool("b")}, {"a", tool("a")}};
    road->registry.plugins["b"].visibleMode = "HOST";
    // The per-user icon of "a" is larger than a row: the row shows it at 16 x 16.
    QDir icons(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // The icons live beside the application's own data folder, under the product name. The path is
    // created first because cd() fails on a missing folder.
    icons.cdUp();
    const QString product = Singleton<AppConfig>::instance()->GetStringValue(QStringLiteral("product_name"));
    ASSERT_TRUE(icons.mkpath(product + "/icons") && icons.cd(product) && icons.cd("icons"));
    QImage big(64, 64, QImage::Format_ARGB32);
    big.fill(Qt::blue);
    ASSERT_TRUE(big.save(icons.filePath("pen.png")));
    road->registry.iconsFolder = icons.path();
    // The icon is found locally by the file name in the address: pen.png, without the query after
    // it.
    road->registry.plugins["a"].icon = "https://127.0.0.1/tools/pen.png?v=2";
    road->registry.customs = {{"c", tool("c", 2)}, {"d", tool("d", 1)}, {"e", tool("e", 3)}};
    road->registry.customs["d"].category = "Others";
    road->host = true;
    vc->applicationBtnClicked();
    QMenu* menu = opened();
    ASSERT_NE(menu, nullptr);
    QStringList ids;
    for (QAction* a : menu->actions()) ids << a->property("PluginId").toString();
    // Plug-ins come first, with "a" before "b" although they were given the other way round; "b"
    // needs a host, which the viewer is. Custom boxes follow by rising sort: c with 2, then e with
    // 3. The one with sort 1, "d", is dropped for its category.
    EXPECT_EQ(ids, QStringList({"a", "b", "c", "e"}));
    EXPECT_EQ(menu->actions()[0]->icon().availableSizes(), QList<QSize>{QSize(16, 16)});
    EXPECT_TRUE(menu->actions()[1]->icon().isNull());  // no icon file: no image
    // The third row is the custom box "c". Picking it has to reach the road as an opened tool.
    menu->actions()[2]->trigger();
    EXPECT_TRUE(road->calls.contains("tool c")) << road->calls.join(',').toStdString();
    menu->close();
    // The manager is local to this test and the fixture's TearDown does not clear it, so it is
    // taken out before it goes out of scope.
    MenuManager::setInstance(nullptr);
}

TEST_F(ShareToolbarPanelTest, ToolIconPathsStayInTheirFolders)
{
    const QString bundled = QCoreApplication::applicationDirPath() + "/../Resources/pluginIcons/";
    // Just a plain file name is turned into a path under the bundled folder. A name with a slash
    // or a backslash, "..", or an empty name gives an empty path, so a tool's icon name cannot
    // lead out of that folder.
    struct Case {
        const char* name;
        QString path;
    } cases[] = {{"", QString()},
                 {"tool.png", bundled + "tool.png"},
                 {"../../.ssh/id", QString()},
                 {"a/b.png", QString()},
                 {"a\\b.png", QString()},
                 {"..", QString()}};
    for (const Case& c : cases) EXPECT_EQ(ShareToolbarVC::p_iconPath(c.name), c.path) << c.name;
    // A null image stays null instead of becoming a blank picture of the requested size.
    EXPECT_TRUE(ShareToolbarVC::p_imageResize(QImage(), QSize(20, 20)).isNull());
    QImage square(64, 64, QImage::Format_ARGB32);
    square.fill(Qt::red);
    EXPECT_EQ(ShareToolbarVC::p_imageResize(square, QSize(20, 20)).size(), QSize(20, 20));
}

}  // namespace

int main(int argc, char** argv)
{
    // Created before any test runs, because widgets need an application object. It keeps using
    // argc and argv, which live until main returns.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
