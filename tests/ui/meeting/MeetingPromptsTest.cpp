/*
 * Runs a real MeetingMainWindow over fake meeting services and checks which prompts, toasts and
 * side dialogs it opens, refuses and closes. Each test sets the answers in two shared structs,
 * `st` and `extra`, then calls a window slot or emits a UI hub signal, and reads back what the
 * services logged or which widgets exist. Message boxes are mostly found by their `DlgId`
 * property. Modal ones block the caller, so a timer that answers them has to be armed before the
 * call that opens them. Some reactions are queued or deferred, so those tests run the event loop
 * before checking.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <QTimer>

#include "AppConfig.h"
#include "AppData.h"
#include "LeftPanelView.h"
#include "VideoDockArea.h"
#include <QDir>
#include <QFileInfo>
#include "BreakoutCoordinator.h"
#include "ConferenceManager.h"
#include "MeetingFakes.h"
#include "MeetingApplyJoinListView.h"
#include "MeetingInvitationDialog.h"
#include "MeetingDetailsView.h"
#include "MeetingMainWindow.h"
#include "NameChangeDialog.h"
#include "SettingsDialog.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/CustomMessageDialog.h"
#include "dialogs/ExitOptionDlg.h"
#include "TitleBarView.h"
#include "WindowManagerState.h"
#include "hubs/QUIService.h"
#include "util/Singleton.h"

namespace {

// The live, reward and howling answers on top of the window's usual fake.
class PromptServices : public FakeMeetingServices {
public:
    // Plain values such as `creator` or `liveStatus` are answers a test sets in advance; the
    // counters and lists log what the window asked for. A test may change an answer while the
    // window lives, because the overrides read it at the moment of the call.
    struct Extra {
        bool creator = false;
        int liveUpdates = 0, pcAudioOff = 0;
        QList<bool> howlingNotify;
        QHash<QString, QString> names;
        int liveStatus = 0, customizedShare = 0;
        bool openLive = false;
        QStringList live;  // "start", "stop", "page idle=1"
        QString hostName;
        int reclaims = 0;
        QStringList mutes;  // "mute allow"
        int faceOff = 0, rosterSelf = 0, cloudStarts = 0;
        bool asksCloud = false;
    };
    // Neither pointer is owned. The window owns these services, so both structs must outlive it;
    // the fixture sees to that by deleting the window in TearDown, while its own members still
    // exist.
    PromptServices(State* s, Extra* e) : FakeMeetingServices(s), x(e) {}
    bool isMeCreator() override { return x->creator; }
    QString hostName() override { return x->hostName; }
    void reclaimHost() override { ++x->reclaims; }
    void updateLiveStreamStatus() override { ++x->liveUpdates; }
    // One fixed id counts as ourselves, so "rtc-me" takes the own-reward path and any other id
    // that of another participant.
    bool isMyRtcUserId(const QString& id) override { return id == "rtc-me"; }
    // An id missing from the hash yields an empty string, which is how the reward test gets a
    // nameless participant without setting one up.
    QString participantName(const QString& id) override { return x->names.value(id); }
    void disconnectPcAudio() override { ++x->pcAudioOff; }
    void enableHowlingNotify(bool on) override { x->howlingNotify << on; }
    int currentLiveStatus() override { return x->liveStatus; }
    bool isOpenLive() override { return x->openLive; }
    void startLive() override { x->live << "start"; }
    void stopLive() override { x->live << "stop"; }
    void check2StartCustomizedShare() override { ++x->customizedShare; }
    // The log tells whether a page was really built: reopening a live settings window that still
    // exists must add no entry. The widget has no parent here, so it is up to the caller to take
    // it over.
    QWidget* makeLiveSettingPage(bool idle) override
    {
        x->live << QString("page idle=%1").arg(idle);
        return new QWidget;
    }
    // Both flags are logged as digits, so muting with permission to unmute reads "1 1" and without
    // it "1 0".
    void muteAllUsers(bool mute, bool allow) override { x->mutes << QString("%1 %2").arg(mute).arg(allow); }
    void disableFaceReplace() override { ++x->faceOff; }
    void addMyselfToRoster() override { ++x->rosterSelf; }
    bool meetingAsksCloudRecord() override { return x->asksCloud; }
    void startCloudRecord() override { ++x->cloudStarts; }
    Extra* x;
};

// A concrete hub owned by the fixture. Tests emit its signals directly, as if a bar's button or
// menu had been used, and so reach the window's connections without building a click.
class UiHub : public QUIService {
public:
    void notifyPCAudioConnected() override {}
};

class MeetingPromptsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // This flag sits in a singleton that outlives the single test, so it is put back before a
        // window can read it.
        Singleton<AppData>::instance()->meetingLeft = false;
        makeWindow(true);
    }
    void TearDown() override
    {
        // The window goes first, as it still uses the services' structs and perhaps the hub. The
        // pointer may already be null after a test that deleted the window itself, and deleting
        // null does nothing.
        delete window;
        // The hub is a member of this fixture, so the global pointer to it must not outlast the
        // test. It is cleared only if it is still ours.
        if (QUIService::getInstance() == &hub) QUIService::setInstance(nullptr);
        // Turns the event loop briefly so that deletions and calls still queued run now and not
        // inside the next test.
        QTest::qWait(20);
    }
    // `started`: shown and in the meeting.
    void makeWindow(bool started)
    {
        window = new MeetingMainWindow(std::make_unique<PromptServices>(&st, &extra));
        if (!started) return;
        window->show();
        // Status 3 is the meeting start throughout these tests; sending it again later plays a
        // rejoin. Part of the start's work is deferred to the event loop, so a test can still set
        // answers in `extra` before that part reads them.
        window->onSlotMeetingStatusChanged(3, {}, 0);
        // Toasts raised by the start itself would otherwise be counted in the first comparison of
        // a test.
        st.toasts.clear();
    }
    // The window connects to the UI hub as it is built: it is built again once the hub is there.
    void rebuildWithUiHub(bool started)
    {
        // `st` and `extra` are not reset here: apart from the toasts, what the first window's
        // start logged stays in them. A test that counts calls after a rebuild has to allow for
        // that.
        QUIService::setInstance(&hub);
        delete window;
        makeWindow(started);
    }
    FakeMeetingServices::State st;
    PromptServices::Extra extra;
    UiHub hub;
    MeetingMainWindow* window = nullptr;
};

}  // namespace

TEST_F(MeetingPromptsTest, LiveStatusPromptsByRole)
{
    struct Case {
        int status;
        bool host, creator;
        const char* box;
        const char* title;  // the lifted ban is good news: a hint, not a warning
        const char* toast;
    };
    // Joining the logged boxes and toasts makes an empty string mean "nothing shown", and a second
    // box would add a comma and fail the row. Status 6 prompts the host but not a mere creator,
    // while status 4 is the reverse: the creator gets the toast and the host who is not the
    // creator gets none.
    const Case cases[] = {
        {6, true, false, "DlgLiveBanOff", "hint", ""}, {6, false, true, "", "", ""},
        {5, true, false, "DlgLiveBanOn", "Warning", ""},  {5, false, false, "", "", ""},
        {4, false, true, "", "", "6 Live streaming error"}, {4, true, false, "", "", ""},
        {1, true, true, "", "", ""},
    };
    int updates = 0;
    for (const Case& c : cases) {
        st.boxes.clear();
        st.boxTitles.clear();
        st.toasts.clear();
        st.meHost = c.host;
        extra.creator = c.creator;
        window->onLiveStatusChanged(c.status);
        EXPECT_EQ(extra.liveUpdates, ++updates);  // every status refreshes the live stream state
        EXPECT_EQ(st.boxes.join(','), QString(c.box)) << c.status << c.host;
        EXPECT_EQ(st.boxTitles.join(','), QString(c.title)) << c.status << c.host;
        EXPECT_EQ(st.toasts.join(','), QString(c.toast)) << c.status << c.host;
    }
}

TEST_F(MeetingPromptsTest, DeviceChangesToastAfterTheEventAndOnlyInAMeeting)
{
    window->onDefaultCameraDeviceChanged("id-1", "Cam 2");
    EXPECT_TRUE(st.toasts.isEmpty());  // queued
    QTest::qWait(20);
    window->onDefaultMicphoneDeviceChanged("id-2", "Mic");
    window->onDefaultSpeakerDeviceChanged("id-3", "Spk");
    // The long limit only matters on failure, as the wait ends as soon as the third toast arrives.
    // The list is then compared in order, so the toasts must also come in the order of the calls.
    EXPECT_TRUE(QTest::qWaitFor([&] { return st.toasts.size() >= 3; }, 30000));
    EXPECT_EQ(st.toasts, (QStringList{"0 Your camera has been changed to:Cam 2",
                                      "0 Your microphone has been changed to:Mic",
                                      "0 Your speaker device has been changed to:Spk"}));
    st.toasts.clear();
    st.inMeeting = false;
    window->onDefaultCameraDeviceChanged("id-1", "Cam 3");
    // Since the toast is queued, an empty list straight after the call would prove nothing; the
    // loop has to run first.
    QTest::qWait(20);
    EXPECT_TRUE(st.toasts.isEmpty());
}

TEST_F(MeetingPromptsTest, HowlingPromptIsSingleAndItsButtonsDisconnectOrSilence)
{
    window->onAudioHowlingDetected();
    QWidget* first = GetMessageBoxPtr("AudioEchoHint");
    ASSERT_TRUE(first);
    window->onAudioHowlingDetected();
    EXPECT_EQ(GetMessageBoxPtr("AudioEchoHint"), first);
    int prompts = 0;
    // Looking up by id would give one box even if two existed, so every widget of the application
    // is counted, hidden ones included. Each match adds 1.
    for (QWidget* w : QApplication::allWidgets()) prompts += w->property("DlgId").toString() == "AudioEchoHint";
    EXPECT_EQ(prompts, 1);

    first->findChild<QPushButton*>("btnConfirm")->click();
    EXPECT_EQ(extra.pcAudioOff, 1);
    // The first prompt must be gone before howling is reported again, or the window would keep to
    // the old one and the Cancel path would have no prompt of its own.
    ASSERT_TRUE(QTest::qWaitFor([] { return !IsDialogExist("AudioEchoHint"); }, 30000));

    window->onAudioHowlingDetected();
    QWidget* second = GetMessageBoxPtr("AudioEchoHint");
    ASSERT_TRUE(second);
    second->findChild<QPushButton*>("btnCancel")->click();
    // Cancel only switches the notification off; the audio count staying at 1 shows that it does
    // not disconnect as Confirm did.
    EXPECT_EQ(extra.howlingNotify, QList<bool>{false});
    EXPECT_EQ(extra.pcAudioOff, 1);
}

TEST_F(MeetingPromptsTest, RewardToastsOnlyInTeachingMode)
{
    extra.names["rtc-ann"] = "Ann";
    struct Case {
        int mode;
        bool host;
        const char* uid;
        const char* toast;
    };
    // Mode 2 is the teaching mode here. Our own reward is told in it whether or not we host, but
    // another person's only to a participant, and only when the name lookup gives something:
    // "rtc-gone" is not in the names and stays silent.
    const Case cases[] = {
        {1, false, "rtc-me", ""},
        {2, false, "rtc-me", "0 recieved reward, good job"},
        {2, true, "rtc-me", "0 recieved reward, good job"},
        {2, false, "rtc-ann", "0 Ann recieved a reward"},
        {2, true, "rtc-ann", ""},     // the host sees no toast for others
        {2, false, "rtc-gone", ""},   // unknown or nameless participant
    };
    for (const Case& c : cases) {
        st.toasts.clear();
        st.roomMode = c.mode;
        st.meHost = c.host;
        window->on_slot_rewardChanged(c.uid, 3);
        EXPECT_EQ(st.toasts.join(','), QString(c.toast)) << c.mode << c.host << c.uid;
    }
}

namespace {

// Answers the next modal rename box with a name.
void answerRename(const QString& name)
{
    // Renaming blocks in a modal loop, so the timer is set beforehand and fires inside that loop.
    // The name is captured by value because this function has returned by then.
    QTimer::singleShot(0, [name] {
        auto* box = qobject_cast<NameChangeDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        box->lineEditName->setText(name);
        box->done(1);
    });
}

}  // namespace

TEST_F(MeetingPromptsTest, RenameTrimsAndRefusesBlankNames)
{
    // Only the outer blanks are cut: "  Ann B  " is sent as "Ann B" with its inner space. A name
    // of nothing but blanks sends no rename and leaves a toast instead.
    const struct {
        QString typed;
        QStringList renames, toasts;
    } cases[] = {
        {"  Ann B  ", {"ann=Ann B"}, {}},
        {"   ", {}, {"0 The nickname cannot be spaces."}},
    };
    for (const auto& c : cases) {
        st.renames.clear();
        st.toasts.clear();
        answerRename(c.typed);
        window->onNameChangedMenuClick("ann", "Ann", nullptr);
        EXPECT_EQ(st.renames, c.renames) << c.typed.toStdString();
        EXPECT_EQ(st.toasts, c.toasts) << c.typed.toStdString();
    }
}

// The meeting may end and the program quit while a question of the window waits: the question
// goes with the window, and what it would have done is not done.
TEST_F(MeetingPromptsTest, AQuestionOpenWhenItsWindowGoesDoesNothing)
{
    const struct {
        const char* name;
        const char* box;
        std::function<void(MeetingMainWindow*)> ask;
    } cases[] = {
        {"rename", "NameChangeDialog", [](MeetingMainWindow* w) { w->onNameChangedMenuClick("ann", "Ann", nullptr); }},
        {"mute all", "CustomMessageDialog", [](MeetingMainWindow* w) { w->onMuteAllClicked(); }},
    };
    for (const auto& c : cases) {
        // The case before has deleted the window, so each further one needs its own.
        if (!window) makeWindow(true);
        st.renames.clear();
        extra.mutes.clear();
        QString asked;
        // Runs inside the question's own modal loop. The class name is read first, because the box
        // goes with the window. Capturing by reference holds, as `c.ask` does not return until
        // that loop has ended.
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) asked = box->metaObject()->className();
            delete window;
            window = nullptr;
        });
        // When the modal loop returns, the object whose method is still running has been
        // destroyed. The slot must notice this and leave without touching its members or the
        // services; the empty rename and mute logs check the latter.
        c.ask(window);
        EXPECT_EQ(asked, QString(c.box)) << c.name;
        EXPECT_EQ(window, nullptr) << c.name;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.name;
        EXPECT_TRUE(st.renames.isEmpty()) << c.name;
        EXPECT_TRUE(extra.mutes.isEmpty()) << c.name;
    }
}

TEST_F(MeetingPromptsTest, SideDialogsOpenFromTheBarsOnce)
{
    // The window is built but not shown, and the dialogs must still become visible. Each signal is
    // sent twice, and counting the window's children shows that the second one reuses the dialog,
    // even when the settings are asked for with another argument.
    rebuildWithUiHub(false);
    emit hub.inviteBtnClicked();
    emit hub.inviteBtnClicked();
    const auto invitations = window->findChildren<MeetingInvitationDialog*>();
    ASSERT_EQ(invitations.size(), 1);
    EXPECT_TRUE(invitations[0]->isVisible());
    emit hub.showApplyJoinViewMenuClicked();
    emit hub.showApplyJoinViewMenuClicked();
    const auto requests = window->findChildren<MeetingApplyJoinListView*>();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0]->isVisible());
    emit hub.settingBtnClicked(1);
    emit hub.settingBtnClicked(2);
    const auto settings = window->findChildren<SettingsDialog*>();
    ASSERT_EQ(settings.size(), 1);
    EXPECT_TRUE(settings[0]->isVisible());
}

TEST_F(MeetingPromptsTest, RoleChangesCloseWhatBelongsToTheOtherRole)
{
    // Losing the host role: the join requests go out of sight.
    window->onApplyJoinPanelBtnClicked();
    auto* requests = window->findChild<MeetingApplyJoinListView*>();
    ASSERT_TRUE(requests && requests->isVisible());
    // The role is changed in the fake before the notification goes out, because the notification
    // carries only an id and the window has to ask the services who is host now.
    st.meHost = false;
    window->onRoleChangeNotification("me");
    EXPECT_FALSE(requests->isVisible());
    // Becoming host: an open request to speak is closed.
    CustomMessageBox(window, "MuteRequestToSpeak", "hint", "speak?", QMessageBox::Ok, QMessageBox::NoIcon, 400, 200,
                     false);
    ASSERT_TRUE(GetMessageBoxPtr("MuteRequestToSpeak"));
    st.meHost = true;
    window->onRoleChangeNotification("boss");
    // Deleted and merely hidden both count as closed, hence the null check before the visibility
    // check.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return !(GetMessageBoxPtr("MuteRequestToSpeak") && GetMessageBoxPtr("MuteRequestToSpeak")->isVisible()); },
        30000));
}

// A participant's request to record and the meeting's hint to record ask the host; once we are not
// host, Agree started nothing and Refuse reached nobody. A rejoin tells no role change: its start reads it.
TEST_F(MeetingPromptsTest, TheHostsCloudRecordQuestionsCloseWhenTheRoleGoes)
{
    extra.asksCloud = true;
    const struct {
        const char* how;
        std::function<void()> event;
        bool hostAfter;
    } rows[] = {
        {"someone else's role changes", [&] { window->onRoleChangeNotification("ann"); }, true},
        {"the role is handed on", [&] { window->onRoleChangeNotification("me"); }, false},
        {"a rejoined start as a participant", [&] { window->onSlotMeetingStatusChanged(3, {}, 0); }, false},
        {"a rejoined start as host", [&] { window->onSlotMeetingStatusChanged(3, {}, 0); }, true},
    };
    for (const auto& r : rows) {
        st.meHost = true;
        // The participant's request is built by hand; its parent and its `DlgId` are what the
        // window has to find it by. Deleting on close matches a dialog that vanishes for good,
        // which is why QPointers watch it and the hint.
        auto* request = new CustomMessageDialog(window);
        request->setAttribute(Qt::WA_DeleteOnClose);
        request->setProperty("DlgId", "RequestCloudRecord");
        request->setNonModal();
        request->show();
        QPointer<QWidget> asked(request);
        window->offerCloudRecord();
        QPointer<QWidget> hint(GetMessageBoxPtr("StartCloudRecordHint"));
        ASSERT_TRUE(hint && hint->isVisible()) << r.how;

        st.meHost = r.hostAfter;
        r.event();
        if (r.hostAfter) {
            // A wrong close might come through the event loop, so it gets time to happen before
            // both questions are expected to be still open. The other branch has no wait on
            // purpose.
            QTest::qWait(20);
            EXPECT_TRUE(asked && asked->isVisible()) << r.how << ": the host still answers the request";
            EXPECT_TRUE(hint && hint->isVisible()) << r.how << ": the host still answers the hint";
        } else {
            // Closed at once, not by a later offer.
            EXPECT_FALSE(asked && asked->isVisible()) << r.how << ": the request stays open";
            EXPECT_FALSE(hint && hint->isVisible()) << r.how << ": the hint stays open";
        }
        // Rows where we stay host leave both dialogs open. They are removed here so that the next
        // row's offer makes a fresh hint; for a dialog already gone the pointer is null and
        // nothing happens.
        delete asked.data();
        delete hint.data();
    }
}

TEST_F(MeetingPromptsTest, TheCreatorIsOfferedTheRoleBackUntilItIsTheirs)
{
    // Read when the start's deferred steps run.
    extra.creator = true;
    extra.hostName = "Boss";
    // SetUp has already started the meeting, but the offer is made in a deferred step that first
    // runs in this wait, so the creator flag and host name set just above are in time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->reclaimDialog() && window->reclaimDialog()->isVisible(); }, 30000));
    auto* dialog = qobject_cast<ReclaimDialog*>(window->reclaimDialog());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->size(), QSize(450, 250));
    // Accepting asks the services for the role once but does not close the dialog. It stays until
    // the role is really ours, as the checks below show.
    emit dialog->sgnAccepted();
    EXPECT_EQ(extra.reclaims, 1);
    // Someone else becoming host keeps the offer; our own promotion closes it.
    window->onRoleChangeNotification("ann");
    EXPECT_TRUE(dialog->isVisible());
    st.meHost = true;
    window->onRoleChangeNotification("me");
    EXPECT_FALSE(window->reclaimDialog() && window->reclaimDialog()->isVisible());
}

TEST_F(MeetingPromptsTest, AnOfferStillOpenAtTheNextStartReadsTheRoomModeAsItIsThen)
{
    extra.creator = true;
    extra.hostName = "Boss";
    ConferenceManager* cm = ConferenceManager::getInstance();
    // The detail text follows the real ConferenceManager, a singleton shared with other tests, and
    // not the fake's `roomMode`. Mode 1 is set first so that the starting text is known.
    cm->changeRoomMode(1, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->reclaimDialog() && window->reclaimDialog()->isVisible(); }, 30000));
    auto* dialog = qobject_cast<ReclaimDialog*>(window->reclaimDialog());
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->lbDetail->text(), "AlsoInMemberlist");
    // Unanswered, the offer meets the start of a rejoin, the room now a class.
    cm->changeRoomMode(2, false, false);
    extra.hostName = "Ann";
    window->onSlotMeetingStatusChanged(3, {}, 0);
    const bool retold = QTest::qWaitFor([&] { return dialog->lbDetail->text() == "AlsoInRoster"; }, 30000);
    // The mode is put back before the result is checked, with the outcome kept in `retold`. The
    // asserts further up run while the mode is still 1, so leaving early there does not pass a
    // class on to later tests either.
    cm->changeRoomMode(1, false, false);
    EXPECT_TRUE(retold) << dialog->lbDetail->text().toStdString();
    // The open dialog is rewritten in place: the same object must now carry the new texts.
    EXPECT_EQ(window->reclaimDialog(), dialog);
    EXPECT_EQ(dialog->lbText->text(), "Are you sure to reclaim lecturer?");
}

TEST_F(MeetingPromptsTest, AnOfferThatNoLongerAppliesClosesAtTheRejoinedStart)
{
    // A rejoin's join tells no role change: the start's own offer step closes what was left open.
    struct Case {
        const char* offer;
        bool creator, asksCloud, hostBefore;
    };
    // The two offers need opposite roles. Reclaiming is offered to a creator who is not host and
    // ends once we host; the record hint is offered to the host and ends once we do not. Flipping
    // `hostBefore` therefore makes either one lapse.
    const Case cases[] = {{"reclaim", true, false, false}, {"cloud record", false, true, true}};
    for (const Case& c : cases) {
        const auto open = [&] {
            if (c.asksCloud) return GetMessageBoxPtr("StartCloudRecordHint") != nullptr;
            return window->reclaimDialog() && window->reclaimDialog()->isVisible();
        };
        extra.creator = c.creator;
        extra.asksCloud = c.asksCloud;
        extra.hostName = "Boss";
        st.meHost = c.hostBefore;
        window->onSlotMeetingStatusChanged(3, {}, 0);
        ASSERT_TRUE(QTest::qWaitFor(open, 30000)) << c.offer;
        st.meHost = !c.hostBefore;
        window->onSlotMeetingStatusChanged(3, {}, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !open(); }, 30000)) << c.offer;
    }
    // Closing a lapsed offer must not count as accepting it.
    EXPECT_EQ(extra.reclaims, 0);
    EXPECT_EQ(extra.cloudStarts, 0);
}

TEST_F(MeetingPromptsTest, OurOwnRoleChangeClosesTheBreakoutPrompts)
{
    // The coordinator is a shared instance, so the spy counts from here on. A change for "boss"
    // must leave it silent and one for "me" must signal exactly once.
    QSignalSpy closes(BreakoutCoordinator::instance(), &BreakoutCoordinator::SgnCloseBreakoutRoomDlg);
    window->onRoleChangeNotification("boss");
    EXPECT_EQ(closes.count(), 0);
    window->onRoleChangeNotification("me");
    EXPECT_EQ(closes.count(), 1);
}

TEST_F(MeetingPromptsTest, LiveButtonOpensTheSettingsOrStartsAndStopsTheStream)
{
    const struct {
        bool openLive;
        int status;
        // With `openLive` false the button opens the settings page, idle for every tried status
        // but 1. With it true the button acts on the stream: status 1 stops it, while 0 and 7
        // start it.
        const char* action;
    } rows[] = {{false, 0, "page idle=1"}, {false, 7, "page idle=1"}, {false, 1, "page idle=0"},
                {true, 1, "stop"},         {true, 0, "start"},        {true, 7, "start"}};
    for (const auto& r : rows) {
        extra.live.clear();
        extra.openLive = r.openLive;
        extra.liveStatus = r.status;
        // A settings window left from the row before would just be shown again without building a
        // page, and the log of this row would stay empty.
        if (window->liveSettingDialog()) delete window->liveSettingDialog();
        window->onLiveBtnClicked();
        EXPECT_EQ(extra.live.join(','), QString(r.action)) << r.openLive << r.status;
    }
    // The settings window is made once and shown again while it lives.
    extra.openLive = false;
    extra.live.clear();
    window->onLiveBtnClicked();
    QWidget* first = window->liveSettingDialog();
    ASSERT_TRUE(first && first->isVisible());
    window->onLiveBtnClicked();
    EXPECT_EQ(window->liveSettingDialog(), first);
    EXPECT_EQ(extra.live.size(), 1);
    // Losing the host role closes it.
    st.meHost = false;
    window->onRoleChangeNotification("boss");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->liveSettingDialog(); }, 30000));
}

TEST_F(MeetingPromptsTest, TheLiveTimerRunsOnlyWhileWeHostARunningStream)
{
    const struct {
        bool host;
        int status;
        bool ticking;
        // The rows share one window and their order counts. The second repeats the first to show
        // that a repeated status keeps the timer going; the last starts it again so that the role
        // change below has something to stop. The share check runs on each status we get as host,
        // even 0, but not as a participant.
        int shareChecks;
    } rows[] = {{true, 1, true, 1}, {true, 1, true, 1}, {true, 0, false, 1}, {false, 1, false, 0},
                {true, 1, true, 1}};
    for (const auto& r : rows) {
        extra.customizedShare = 0;
        st.meHost = r.host;
        window->onLiveStreamStatusChanged(r.status);
        EXPECT_EQ(window->liveTimer()->isActive(), r.ticking) << r.host << r.status;
        EXPECT_EQ(window->liveTimer()->interval(), 1000);
        EXPECT_EQ(extra.customizedShare, r.shareChecks) << r.host << r.status;
    }
    // A change of our own role stops it.
    window->onRoleChangeNotification("me");
    EXPECT_FALSE(window->liveTimer()->isActive());
}

TEST_F(MeetingPromptsTest, AMinimisedClassPausesItsLiveStreamUnlessItShares)
{
    const struct {
        int roomMode;
        bool sharing;
        // Only a class, mode 2, that is not sharing pauses on minimising and resumes on restoring.
        // The other two rows must log nothing.
        QList<bool> pauses;
    } rows[] = {{2, false, {true, false}}, {1, false, {}}, {2, true, {}}};
    for (const auto& r : rows) {
        st.roomMode = r.roomMode;
        st.sharing = r.sharing;
        st.livePauses.clear();
        // Each change waits until the window manager has made it and Qt has read its answer:
        // Qt's own state changes at once, and its late reading of the window manager's answer
        // to the change before would undo the next one (the window minimised twice, or not
        // minimised at all).
        const auto settled = [&](bool minimised) {
            // Three sources have to agree: the window manager's own state (3 when minimised,
            // otherwise 1), Qt's idea of it, and whether the native window is exposed.
            return QTest::qWaitFor([&] {
                return windowManagerState(window->winId()) == (minimised ? 3 : 1) && window->isMinimized() == minimised &&
                       window->windowHandle()->isExposed() != minimised;
            }, 20000);
        };
        ASSERT_TRUE(settled(false));
        window->showMinimized();
        EXPECT_TRUE(settled(true)) << windowManagerState(window->winId());
        window->showNormal();
        EXPECT_TRUE(settled(false)) << windowManagerState(window->winId());
        // Keeps only the changes, so a log of true, true, false counts as true, false.
        QList<bool> changes;  // a repeated state is no change of the live stream
        for (bool pause : st.livePauses)
            if (changes.isEmpty() || changes.last() != pause) changes << pause;
        EXPECT_EQ(changes, r.pauses) << r.roomMode << " " << r.sharing;
    }
}

TEST_F(MeetingPromptsTest, RenamesAndTheMeetingTimeSwitchFromTheUiHub)
{
    rebuildWithUiHub(true);
    // The hub's rename follows the same rules as the menu's: trimmed when there is a name, refused
    // with a toast when blank.
    emit hub.SgnModifyNickName("ann", "  Ann B ");
    emit hub.SgnModifyNickName("ann", "   ");
    EXPECT_EQ(st.renames, QStringList{"ann=Ann B"});
    EXPECT_EQ(st.toasts, QStringList{"0 The nickname cannot be spaces."});
    QWidget* time = window->titleBar()->findChild<QWidget*>("labelTime");
    ASSERT_TRUE(time);
    emit hub.meetingDurationShownBtnClicked(false);
    // `isHidden` tells whether the label itself was hidden, whatever the state of its parents, so
    // the check rests on the switch alone.
    EXPECT_TRUE(time->isHidden());
    emit hub.meetingDurationShownBtnClicked(true);
    EXPECT_FALSE(time->isHidden());
}

TEST_F(MeetingPromptsTest, TheDetailsPopUpOpensFromTheUiHubAndTheTitleBarMayRefuseAClose)
{
    rebuildWithUiHub(true);
    emit hub.SgnShowMeetingDetails(window->mapToGlobal(QPoint(40, 40)), 20, int(Qt::AlignBottom));
    EXPECT_FALSE(window->titleBar()->detailsView());  // queued
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return window->titleBar()->detailsView() && window->titleBar()->detailsView()->isVisible();
    }));
    // The title bar watches the window: a receiver of its finish() may refuse the close.
    const QMetaObject::Connection veto =
        QObject::connect(window->titleBar(), &TitleBarView::finish, [](bool& ok) { ok = false; });
    // `finish` hands out a reference to the caller's flag. The lambda is connected without a
    // context object and so runs directly, which means the refusal is in place before the emit
    // returns and `close` can report false.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    QObject::disconnect(veto);
}

namespace {

// Answers the next modal message box; optionally flips its check box first. Returns what it saw.
struct BoxSeen {
    // `id` stays empty until a box has been met, so tests can wait on it or on `text`. `checked`
    // is the state the box opened with, before any flip.
    QString id, text;
    bool checked = false;
};
// Polls because the box may open later than the first shot: with 50 retries 10 ms apart it gives
// up after about half a second. `seen` is kept as a bare pointer across the timers, so the
// caller's struct must live until the box has been answered.
void answerBox(BoxSeen* seen, bool confirm, bool flipCheck = false, int tries = 50)
{
    QTimer::singleShot(10, [=] {
        auto* box = qobject_cast<CustomMessageDialog*>(QApplication::activeModalWidget());
        if (!box) {
            if (tries > 0) answerBox(seen, confirm, flipCheck, tries - 1);
            return;
        }
        seen->id = box->property("DlgId").toString();
        if (auto* text = box->findChild<QLabel*>("lbText")) seen->text = text->text();
        // Read before the toggle, and everything is read before the click, since the click ends
        // the box.
        seen->checked = box->isBoxChecked();
        if (flipCheck) box->findChild<QCheckBox*>("checkBox")->toggle();
        box->findChild<QPushButton*>(confirm ? "btnConfirm" : "btnCancel")->click();
    });
}

}  // namespace

TEST_F(MeetingPromptsTest, MuteAllAndUnmuteAllAreConfirmedFirst)
{
    rebuildWithUiHub(false);
    const struct {
        bool mute, confirm, flip;
        bool startsChecked;
        // The check box becomes the second argument. Muting opens it checked, so plain confirming
        // logs "1 1" and a flip "1 0"; unmuting opens it unchecked and a flip gives "0 1".
        // Declining must log no call at all.
        QStringList calls;
    } rows[] = {{true, true, false, true, {"1 1"}},
                {true, true, true, true, {"1 0"}},
                {false, true, true, false, {"0 1"}},
                {false, false, false, false, {}}};
    for (const auto& r : rows) {
        extra.mutes.clear();
        BoxSeen seen;
        answerBox(&seen, r.confirm, r.flip);
        if (r.mute)
            emit hub.SgnMuteAll();
        else
            emit hub.SgnUnMuteAll();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.text.isEmpty(); }, 30000)) << r.mute;
        EXPECT_EQ(seen.checked, r.startsChecked) << r.mute;
        EXPECT_EQ(seen.text, r.mute ? "All and newly added users will be muted"
                                    : "All and newly added users will be unmute");
        EXPECT_EQ(extra.mutes, r.calls) << r.mute << r.confirm << r.flip;
    }
}

TEST_F(MeetingPromptsTest, VirtualBackgroundFailuresTurnTheEffectOffAndSayWhy)
{
    QSignalSpy turnedOff(window, &MeetingMainWindow::sgnTurnOffVirtualBG);
    window->onVirtualBGPlayEvent(0);
    EXPECT_EQ(extra.faceOff, 0);

    BoxSeen seen;
    // Status 7 is a question and not yet a failure: declined, the effect stays; confirmed, it is
    // turned off and the signal carries 6. The camera is left alone in both cases.
    answerBox(&seen, false);
    window->onVirtualBGPlayEvent(7);  // declined: the effect stays
    EXPECT_EQ(seen.id, "cpu_too_high");
    EXPECT_EQ(extra.faceOff, 0);
    answerBox(&seen, true);
    window->onVirtualBGPlayEvent(7);
    EXPECT_EQ(extra.faceOff, 1);
    ASSERT_EQ(turnedOff.count(), 1);
    EXPECT_EQ(turnedOff.at(0).at(0).toInt(), 6);
    EXPECT_TRUE(st.devices.isEmpty()) << "the camera stays on when the user turned the effect off";

    for (const auto& [status, text] : {std::pair{8, "VirtualBGTimeout"}, std::pair{3, "FailedStartVirtualBG"}}) {
        // Without the reset the wait below would be satisfied at once by the id of the box before.
        seen = {};
        answerBox(&seen, true);
        window->onVirtualBGPlayEvent(status);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.id.isEmpty(); }, 30000));
        QTest::qWait(20);  // the closed box goes before the next one
        EXPECT_EQ(seen.id, "vbg_err");
        EXPECT_EQ(seen.text, QString(text));
    }
    // One from the confirmed question and one from each of the two failures.
    EXPECT_EQ(extra.faceOff, 3);
    // A background that did not start turns the camera off first: the room is not sent unasked.
    EXPECT_EQ(st.devices, QStringList({"camera off", "camera off"}));

    // A bare, unshown widget with the right `DlgId` is enough to pass for the open question. While
    // it exists a further failure is ignored, so the count stays at 3.
    QWidget open;  // the overload question still open
    open.setProperty("DlgId", "cpu_too_high");
    window->onVirtualBGPlayEvent(3);
    EXPECT_EQ(extra.faceOff, 3);
}

TEST_F(MeetingPromptsTest, TheCloudRecordHintIsOfferedOnceAndClosesWhenTheRecordingChanges)
{
    EXPECT_EQ(extra.rosterSelf, 1);  // the own record went into the roster at the start
    extra.asksCloud = true;
    st.meHost = false;
    // The meeting asks for the recording, but a participant is not offered the hint; the same call
    // works as soon as we are host.
    window->offerCloudRecord();
    EXPECT_FALSE(GetMessageBoxPtr("StartCloudRecordHint"));
    st.meHost = true;
    window->offerCloudRecord();
    window->offerCloudRecord();
    int hints = 0;
    for (QWidget* w : QApplication::allWidgets()) hints += w->property("DlgId").toString() == "StartCloudRecordHint";
    EXPECT_EQ(hints, 1);
    const int updates = extra.liveUpdates;
    window->onCloudRecordStatus(true);
    EXPECT_TRUE(QTest::qWaitFor([] { return !GetMessageBoxPtr("StartCloudRecordHint"); }, 30000));
    EXPECT_EQ(extra.liveUpdates, updates + 1);

    // The hint closed by the recording change does not block a new one: single means one at a
    // time, not one per meeting.
    window->offerCloudRecord();
    auto* hint = qobject_cast<CustomMessageDialog*>(GetMessageBoxPtr("StartCloudRecordHint"));
    ASSERT_TRUE(hint);
    hint->findChild<QPushButton*>("btnConfirm")->click();
    EXPECT_EQ(extra.cloudStarts, 1);
    window->onCloudRecordStatus(true);  // accepted: nothing left to close
    QTest::qWait(20);
}

namespace {

struct PaintCounter : QObject {
    int paints = 0;
    // Returning false lets the event go on to the watched widget, so counting does not keep it
    // from painting.
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

}  // namespace

TEST_F(MeetingPromptsTest, AnAllWhiteSkinGivesAClassTheDefaultBackgroundAndTheBarsRepaint)
{
    rebuildWithUiHub(true);
    AppConfig* config = Singleton<AppConfig>::instance();
    const QString skin = config->backgroundImage();
    QSignalSpy skins(&hub, &QUIService::SgnSkinImageChanged);
    QSignalSpy transparent(&hub, &QUIService::SgnTransparenceChanged);
    config->loadBackgroundImage(skin, false);
    window->leftPanel()->onMeetingModeChanged(2);
    EXPECT_EQ(skins.count(), 0);
    // The second argument marks the skin as all white. Without the mark, entering a class changes
    // nothing. With it, mode 2 announces the file "default" from the skin's own folder, so
    // "/s/blue" becomes "/s/default", and going back to mode 1 announces the user's skin again.
    config->loadBackgroundImage(skin, true);
    window->leftPanel()->onMeetingModeChanged(2);
    window->leftPanel()->onMeetingModeChanged(1);
    ASSERT_EQ(skins.count(), 2);
    EXPECT_EQ(skins.at(0).at(0).toString(), QDir::cleanPath(QFileInfo(skin).absolutePath() + "/default"));
    EXPECT_EQ(skins.at(1).at(0).toString(), skin);
    EXPECT_EQ(transparent.count(), 2);
    // The config is shared by the whole process, so the mark is taken off again.
    config->loadBackgroundImage(skin, false);

    auto* dock = window->findChild<VideoDockArea*>();
    ASSERT_TRUE(dock);
    // Paints still pending from the skin changes are let through before counting starts; otherwise
    // one of them could pass for the answer to the signal below.
    QTest::qWait(50);
    PaintCounter counter;
    dock->installEventFilter(&counter);
    emit hub.SgnTransparenceChanged(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 30000));
}

// In a breakout room the exit options open once, centred on the window, stay while another window
// is active, and their closing is announced (the bottom bar puts its exit button back).
TEST_F(MeetingPromptsTest, TheBreakoutExitOptionsOpenOnceCentredAndTellTheirClosing)
{
    rebuildWithUiHub(true);
    QSignalSpy closed(&hub, &QUIService::SgnExitOptionDlgClosed);
    window->showExitOptionDlg();
    QPointer<QWidget> options = window->exitOptionDialog();
    ASSERT_TRUE(options);
    window->showExitOptionDlg();
    EXPECT_EQ(window->exitOptionDialog(), options.data());
    EXPECT_EQ(window->findChildren<ExitOptionDlg*>().size(), 1);
    EXPECT_TRUE(options->isVisible());
    const QRect g = window->geometry();
    // `right()` is `left() + width() - 1`, and the halves are integer divisions, so the expected
    // point must be built the same way. With left 100, window width 800 and dialog width 300 it is
    // (100 + 899) / 2 - 150 = 349.
    EXPECT_EQ(options->pos(), QPoint((g.left() + g.right()) / 2 - options->width() / 2,
                                     (g.top() + g.bottom()) / 2 - options->height() / 2));
    // Sent by hand to play another window becoming active, without depending on the window
    // manager.
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(options, &activation);
    EXPECT_TRUE(options->isVisible());
    EXPECT_EQ(closed.count(), 0);
    options->close();
    EXPECT_EQ(closed.count(), 1);
    // Deleted on close: the next opening makes it again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return options.isNull(); }, 30000));
}

// The raise-hand tip's coming or going shows the bottom bar again.
TEST_F(MeetingPromptsTest, TheRaiseHandTipBringsTheBottomBarBack)
{
    rebuildWithUiHub(true);
    // The bar is hidden directly, past the panel's own logic, so only the hub signal can bring it
    // back. False is the tip going away, and even that must show the bar.
    QWidget* bar = window->leftPanel()->d()->m_pBottomBar;
    ASSERT_TRUE(bar);
    bar->hide();
    emit hub.SgnHandupTipVisibleChanged(false);
    EXPECT_FALSE(bar->isVisible());  // queued
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 30000));
}
