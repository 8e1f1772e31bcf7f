/*
 * Drives the participant list, its rows, name labels and kick dialog through Qt events and slot
 * calls, and checks the texts, button states and calls that follow. Roster changes enter through a
 * RosterRegistry, often from a worker thread, and reach the widgets as queued signals, so a test
 * has to turn the event loop before it looks. The list rebuilds its rows at a refresh tick, which
 * the tests trigger themselves by calling on_refresh_timeout. What the widgets ask or order goes
 * through the callbacks of a RosterRoad, which Meeting answers from its fields and records as
 * short strings.
 */
#include <QUIService.h>
#include <RosterItem.h>
#include "dialogs/RosterKickDialog.h"
#include <RosterListView.h>
#include <RosterNameLabel.h>
#include <RosterPanel.h>
#include "CustomMenu.h"
#include "labels/ArrowWidget.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QPushButton>
#include <QRegularExpression>
#include <QImage>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <memory>
#include <optional>

namespace {

// The command hub, only for its signals.
struct TestUi : QUIService {
    void notifyPCAudioConnected() override {}
};

// Takes the four values the tests vary and fixes the rest by position, so a change to the
// StudentInfo constructor has to be followed here and in the one test that spells out its own
// record. joinTime is cast to an unsigned type and must not be negative.
QSharedPointer<StudentInfo> record(const QString& uid, const QString& name, qint64 joinTime,
                                   bool onStage = true)
{
    return QSharedPointer<StudentInfo>::create(QString(), uid, QString(), QString(), name, onStage, false,
                                               false, false, true, true, false, 0, 0,
                                               static_cast<quint64>(joinTime), false, false, false);
}

// The meeting, scripted: what the list asks and what it was told to do.
struct Meeting {
    int roomMode = 1;
    bool meHost = true;
    bool meCreator = false;
    // A record with this uid is the local user's own row, because isMySelf compares against it.
    QString self = QStringLiteral("me");
    // No value makes the list show "-" as the host, and a host with an empty name shows
    // "TeacherNotJoined".
    std::optional<RosterRoad::Host> host =
        RosterRoad::Host{QStringLiteral("h"), QStringLiteral("Hostess"), false};
    std::optional<RosterRoad::Meeting> meeting = RosterRoad::Meeting{1, false};
    bool locked = false;
    // No value means the question was dismissed. A value means kick, and says whether for good.
    std::optional<bool> kickAnswer;
    QStringList calls;
    // Held by note and take while they touch calls, as a callback may run on another thread than
    // the test's.
    QMutex lock;
    QStringList warnings;

    // The callbacks capture this, so the Meeting has to outlive every widget that holds the road.
    // They read the fields when they are called, so a test can change meHost or host later and the
    // next question gets the new answer.
    RosterRoad road()
    {
        RosterRoad r;
        r.roomMode = [this] { return roomMode; };
        r.isMeHost = [this] { return meHost; };
        r.isMeCreator = [this] { return meCreator; };
        // Tied to the same flag as isMeHost, so taking the host role away also takes away the
        // right to edit names.
        r.isNameLabelEditable = [this] { return meHost; };
        r.isBrushEnabledWithAuthorize = [] { return true; };
        r.isChatModuleValid = [] { return true; };
        r.isMeetingLocked = [this] { return locked; };
        r.isMeetingStageEnabled = [] { return true; };
        r.inBreakoutRoom = [] { return false; };
        r.isMySelf = [this](const QString& uid) { return uid == self; };
        r.ownUserId = [this] { return self; };
        r.host = [this] { return host; };
        r.meeting = [this] { return meeting; };
        // The callbacks below capture note by value, because this local is gone once road returns.
        // The copies still write to the same Meeting through the captured pointer.
        auto note = [this](const QString& text) {
            QMutexLocker l(&lock);
            calls << text;
        };
        r.lockMeeting = [note](bool on) { note(on ? "lock" : "unlock"); };
        r.reclaimHost = [note] { note("reclaim"); };
        r.downstageAll = [note] { note("downstageAll"); };
        r.putDownAllHands = [note] { note("handsDown"); };
        // The order is turned round in the text: uid first, then 1 for a lasting kick or 0, so a
        // lasting kick of u1 reads kick:u1:1.
        r.kickoutUser = [note](bool permanent, const QString& uid) {
            note(QStringLiteral("kick:%1:%2").arg(uid).arg(int(permanent)));
        };
        r.authorize = [note](const QString& uid, bool on) {
            note(QStringLiteral("authorize:%1:%2").arg(uid).arg(on));
        };
        r.controlUserDevice = [note](const QString& uid, int device, bool mute) {
            note(QStringLiteral("device:%1:%2:%3").arg(uid).arg(device).arg(int(mute)));
        };
        r.reward = [note](const QString& uid, int v) {
            note(QStringLiteral("reward:%1:%2").arg(uid).arg(v));
        };
        r.raiseUserHand = [note](const QString& uid, bool up) {
            note(QStringLiteral("hand:%1:%2").arg(uid).arg(up));
        };
        r.downstage = [note](const QString& uid, bool on) {
            note(QStringLiteral("stage:%1:%2").arg(uid).arg(on));
        };
        r.makeNewHost = [note](const QString& uid) { note("host:" + uid); };
        r.setUserChatMuted = [note](const QString& uid, bool mute) {
            note(QStringLiteral("chat:%1:%2").arg(uid).arg(int(mute)));
            return true;
        };
        // Answers at once from the field, so no modal dialog opens and holds up the test.
        r.askKick = [this](QWidget*) { return kickAnswer; };
        r.warn = [this](QWidget*, const QString& text) { warnings << text; };
        r.usage = [](const std::string&, const std::string&, const std::string&, int) {};
        r.log = [](int, const QString&) {};
        return r;
    }
    // Hands out the recorded calls and empties the list, so each expectation sees just what was
    // recorded since the last take.
    QStringList take()
    {
        // Released after the return value is built, so no other thread can add an entry between
        // handing out the list and clearing it.
        QMutexLocker l(&lock);
        return std::exchange(calls, {});
    }
};

// Gives neutral answers: nobody is host, the participant list is empty and a look-up by id yields
// null. The records in the registry are then the ones a test passes to notifyUserJoined.
RosterSource quietSource()
{
    RosterSource s;
    s.isHost = [](const QString&) { return false; };
    s.participants = [] { return std::vector<ZUVSDK::IParticipantInfo*>(); };
    s.participantById = [](const QString&) -> ZUVSDK::IParticipantInfo* { return nullptr; };
    s.log = [](int, const QString&) {};
    return s;
}

// A miss is recorded as a failure with the wanted name, but EXPECT does not stop the test and null
// is returned. Callers that use the result directly rely on the object name and type being right.
template <typename T>
T* child(QWidget* w, const char* name)
{
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Joins on a worker, as the SDK's callback thread delivers them, and waits for the queued signals.
void joinOnWorker(RosterRegistry& registry, int from, int to)
{
    // The range is half open, so 0 and 11 give u0 to u10. The index doubles as the join time,
    // which gives later users a later time.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (int i = from; i < to; ++i)
            registry.notifyUserJoined(
                record(QStringLiteral("u%1").arg(i), QStringLiteral("User %1").arg(i), i));
    }));
    worker->start();
    // Once wait returns, every join has been announced, so one processEvents can deliver all
    // signals queued for this thread. It also keeps the variables captured by reference alive
    // while the worker uses them.
    worker->wait();
    QCoreApplication::processEvents();
}

// The view points at the registry and calls into the meeting, so it is declared last and goes
// first. TearDown drops it even earlier, while the QUIService instance is still installed.
struct Fixture : ::testing::Test {
    TestUi ui;
    Meeting meeting;
    RosterRegistry registry{quietSource()};
    std::unique_ptr<RosterListView> view;

    void SetUp() override
    {
        // Installed before the view is built, so the hub is already there for the view's
        // constructor.
        QUIService::setInstance(&ui);
        view = std::make_unique<RosterListView>(nullptr, &registry, meeting.road());
    }
    void TearDown() override
    {
        view.reset();
        QUIService::setInstance(nullptr);
    }
    QString pageText() { return child<QLabel>(view.get(), "pageLabel")->text(); }
    bool enabled(const char* name) { return child<QPushButton>(view.get(), name)->isEnabled(); }
    // The index counts within the shown page, not the whole roster: with eleven users on page two,
    // row(0) is the one left over from the first ten.
    RosterItem* row(int i)
    {
        return qobject_cast<RosterItem*>(view->listWidget()->itemWidget(view->listWidget()->item(i)));
    }
};

TEST_F(Fixture, EmptyRosterShowsNoPages)
{
    view->show();
    EXPECT_EQ(pageText(), "0/0");
    EXPECT_FALSE(enabled("preBtn"));
    EXPECT_FALSE(enabled("nextBtn"));
    // The empty area belongs to a search without a match. A roster with nobody in it leaves it
    // hidden.
    EXPECT_TRUE(child<QWidget>(view.get(), "emptyWidget")->isHidden());
    EXPECT_EQ(child<QLabel>(view.get(), "lbhdStudentNumber")->text(), "Student(0)");
}

TEST_F(Fixture, ElevenParticipantsMakeTwoPagesAndALeaveGoesBack)
{
    joinOnWorker(registry, 0, 11);
    view->show();
    // A page holds ten rows, so eleven users are the smallest roster that needs a second page.
    EXPECT_EQ(view->listWidget()->count(), 10);
    EXPECT_EQ(pageText(), "1/2");
    EXPECT_FALSE(enabled("preBtn"));
    EXPECT_TRUE(enabled("nextBtn"));
    QTest::mouseClick(child<QPushButton>(view.get(), "nextBtn"), Qt::LeftButton);
    EXPECT_EQ(view->listWidget()->count(), 1);
    EXPECT_EQ(pageText(), "2/2");
    EXPECT_FALSE(enabled("nextBtn"));
    EXPECT_EQ(child<QLabel>(view.get(), "lbhdStudentNumber")->text(), "Student(11)");

    // The only participant of the last page leaves: the previous page at the next tick.
    const QString last = row(0)->rtcUid();
    // The uid was read from the row beforehand, so the worker thread touches no widget.
    std::unique_ptr<QThread> worker(QThread::create([&] { registry.notifyUserOffline(last, {}); }));
    worker->start();
    worker->wait();
    QCoreApplication::processEvents();
    // currentPage counts from zero and moves from 1 to 0 as soon as the signal is handled. The
    // page label and the rows follow at the tick.
    EXPECT_EQ(view->currentPage(), 0u);
    EXPECT_EQ(view->listWidget()->count(), 1);  // not rebuilt yet
    view->on_refresh_timeout();
    EXPECT_EQ(pageText(), "1/1");
    EXPECT_EQ(view->listWidget()->count(), 10);
}

TEST_F(Fixture, PageBeyondTheLastIsClampedAtTheRebuild)
{
    joinOnWorker(registry, 0, 25);
    view->show();
    view->on_nextBtn_clicked();
    view->on_nextBtn_clicked();
    EXPECT_EQ(pageText(), "3/3");
    // The 25 users fill pages of 10, 10 and 5. Twelve leave and 13 remain, so page index 2 is gone
    // and the rebuild settles on index 1 with 13 - 10 = 3 rows.
    for (int i = 0; i < 12; ++i) registry.notifyUserOffline(QStringLiteral("u%1").arg(i), {});
    QCoreApplication::processEvents();
    view->on_refresh_timeout();
    EXPECT_EQ(pageText(), "2/2");
    EXPECT_EQ(view->currentPage(), 1u);
    EXPECT_EQ(view->listWidget()->count(), 3);
}

TEST_F(Fixture, BurstsCostOneRebuildATick)
{
    view->show();
    ASSERT_NE(view->refreshTimer(), nullptr);
    EXPECT_EQ(view->refreshTimer()->interval(), 1000);
    // Taken after show, so rebuilds made while the view was built or shown do not count.
    const int before = view->rebuilds();
    joinOnWorker(registry, 0, 40);
    // The joins have been delivered by now and have only marked the list as stale; no row has been
    // built for them.
    EXPECT_EQ(view->rebuilds(), before);
    EXPECT_TRUE(view->needRefresh());
    EXPECT_EQ(child<QLabel>(view.get(), "lbhdStudentNumber")->text(), "Student(40)");  // counts at once
    view->on_refresh_timeout();
    // The second tick finds nothing new and must not rebuild, which is why the count rises by one
    // and not two. Forty users make 40 / 10 = 4 pages.
    view->on_refresh_timeout();
    EXPECT_EQ(view->rebuilds(), before + 1);
    EXPECT_EQ(pageText(), "1/4");
}

TEST_F(Fixture, SearchWithoutMatchShowsTheEmptyArea)
{
    joinOnWorker(registry, 0, 3);
    view->show();
    child<QLineEdit>(view.get(), "searchEdit")->setText("nobody");
    view->on_refresh_timeout();
    EXPECT_FALSE(child<QWidget>(view.get(), "emptyWidget")->isHidden());
    EXPECT_TRUE(view->listWidget()->isHidden());
    // During a search without a match the labels lose their numbers: "Student", where an empty
    // roster without a search shows "Student(0)".
    EXPECT_EQ(child<QLabel>(view.get(), "lbhdStudentNumber")->text(), "Student");
    EXPECT_EQ(child<QLabel>(view.get(), "lbhdHandup")->text(), "Handup");
    // The lower-case text finds "User 2", so the match ignores case.
    child<QLineEdit>(view.get(), "searchEdit")->setText("user 2");
    view->on_refresh_timeout();
    EXPECT_EQ(view->listWidget()->count(), 1);
    EXPECT_FALSE(view->listWidget()->isHidden());
}

// Matches leave while a later search page is shown: the last page that still has matches, not an
// empty list beside a page label that counts them.
TEST_F(Fixture, ASearchPageThatNoLongerExistsShowsTheLastPageOfMatches)
{
    joinOnWorker(registry, 0, 25);
    view->show();
    child<QLineEdit>(view.get(), "searchEdit")->setText("user 1");  // u1, u10..u19
    view->on_refresh_timeout();
    view->on_nextBtn_clicked();
    EXPECT_EQ(pageText(), "2/2");
    // Eleven matches less u10, u11 and u12 leave eight, which fit on one page. The roster still
    // has 22 users, enough for three pages, so the page has to be limited by the number of
    // matches; limited by the roster, index 1 would stay and show no rows.
    for (int i = 10; i < 13; ++i) registry.notifyUserOffline(QStringLiteral("u%1").arg(i), {});
    QCoreApplication::processEvents();
    view->on_refresh_timeout();
    EXPECT_EQ(pageText(), "1/1");
    EXPECT_EQ(view->currentPage(), 0u);
    EXPECT_EQ(view->listWidget()->count(), 8);
    EXPECT_TRUE(child<QWidget>(view.get(), "emptyWidget")->isHidden());
}

// The list opens in the meeting's own window, not a bare dialog: Escape leaves it open and its title
// is the list's.
TEST(RosterPanelTest, TheListOpensInTheMeetingWindowThatEscapeDoesNotClose)
{
    TestUi ui;
    QUIService::setInstance(&ui);
    {
        // The inner scope ends the owner's life before the last check: the dialog goes with its
        // owner, and dialog() must then give null and not a dangling pointer.
        QWidget owner;
        owner.show();
        RosterPanel::open(&owner);
        QDialog* dialog = RosterPanel::dialog();
        ASSERT_NE(dialog, nullptr);
        // Waiting until the window is exposed makes the later isVisible check speak of the Escape
        // key and not of a window that had yet to appear.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(dialog->objectName(), "MeetingDialog");
        EXPECT_EQ(dialog->windowTitle(), RosterPanel::view()->windowTitle());
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible());
        RosterPanel::open(&owner);
        EXPECT_EQ(RosterPanel::dialog(), dialog);  // kept for the meeting
    }
    EXPECT_EQ(RosterPanel::dialog(), nullptr);
    QUIService::setInstance(nullptr);
}

// At the panel's size the rows take the spare height: the search field stays one line high.
TEST_F(Fixture, TheRowsNotTheSearchFieldTakeTheSpareHeight)
{
    joinOnWorker(registry, 0, 3);
    view->resize(760, 660);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto* search = child<QLineEdit>(view.get(), "searchEdit");
    // Twice the size hint leaves room for differences between styles, but not for a field that was
    // stretched to fill the 660 pixels.
    EXPECT_LE(search->height(), 2 * search->sizeHint().height()) << search->height();
    EXPECT_GT(view->listWidget()->height(), 300);
}

TEST_F(Fixture, HostAreaAndControls)
{
    struct Case {
        std::optional<RosterRoad::Host> host;
        bool meHost, meCreator;
        QString shown;
        bool reclaim, mute;
    };
    // Reclaiming is offered to a creator who is not the host. The second case is a creator too,
    // but already host, so it gets the mute button and no reclaim button. In the third the user is
    // neither and sees just the host's name.
    const Case cases[] = {
        {std::nullopt, false, true, "-", true, false},
        {RosterRoad::Host{"h", "", false}, true, true, "TeacherNotJoined", false, true},
        {RosterRoad::Host{"h", "Hostess", false}, false, false, "Hostess", false, false},
    };
    for (const Case& c : cases) {
        meeting.host = c.host;
        meeting.meHost = c.meHost;
        meeting.meCreator = c.meCreator;
        // A new view for each case reads the changed answers from the start and carries nothing
        // over from the case before.
        RosterListView v(nullptr, &registry, meeting.road());
        v.show();
        EXPECT_EQ(child<QLabel>(&v, "lbTeacherName")->text(), c.shown);
        // isHidden tells the button's own state, whereas isVisible would also depend on its
        // parents being shown.
        EXPECT_EQ(!child<QWidget>(&v, "reclaimControlBtn")->isHidden(), c.reclaim) << c.shown.toStdString();
        EXPECT_EQ(!child<QWidget>(&v, "audioControlBtn")->isHidden(), c.mute);
        EXPECT_EQ(!child<QWidget>(&v, "lockControlBtn")->isHidden(), c.meHost);
    }
}

TEST_F(Fixture, LockButtonFollowsItsProperty)
{
    view->show();
    auto* lockBtn = child<QPushButton>(view.get(), "lockControlBtn");
    // With an invalid value in the property, the first click asks to lock.
    lockBtn->setProperty("lockProperty", QVariant());
    view->on_lockControlBtn_clicked();
    // meeting.locked stays false throughout, so the "unlock" of the next click comes from this
    // notification and not from asking isMeetingLocked.
    view->onMeetingLockedChanged(true);
    EXPECT_EQ(lockBtn->toolTip(), "Unlock Meeting");
    view->on_lockControlBtn_clicked();
    EXPECT_EQ(meeting.take(), (QStringList{"lock", "unlock"}));
}

TEST_F(Fixture, KickAsksFirst)
{
    joinOnWorker(registry, 0, 2);
    view->show();
    meeting.kickAnswer = std::nullopt;
    // The row's signal is emitted directly, as if its kick entry had been chosen; the view then
    // asks askKick and acts on the answer. This first request is dismissed and leaves no call.
    emit row(0)->kickout(row(0)->rtcUid());
    meeting.kickAnswer = true;
    emit row(1)->kickout(row(1)->rtcUid());
    meeting.kickAnswer = false;
    // Kicks are only recorded and nobody leaves the registry, so row 0 is still there. The answer
    // false is not a refusal: it kicks, with 0 at the end.
    emit row(0)->kickout(row(0)->rtcUid());
    EXPECT_EQ(meeting.take(), (QStringList{"kick:u1:1", "kick:u0:0"}));
}

TEST(RosterKickDialog, ResultsOfTheButtonsAndOfClosing)
{
    struct Case {
        const char* button;  // null: Escape
        int result;
        bool permanent;
    };
    // The results 1 and 0 are QDialog's Accepted and Rejected. Both kick buttons accept, so the
    // caller can tell them apart only by kickForever.
    const Case cases[] = {{"btnKick", 1, false}, {"btnKickForever", 1, true}, {nullptr, 0, false}};
    for (const Case& c : cases) {
        RosterKickDialog dialog;
        // The dialog lives on the stack and kickForever is read after it closes, so Qt must not
        // delete it on closing.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(dialog.size(), QSize(400, 150));
        EXPECT_EQ(dialog.findChild<QPushButton*>("btnKick")->property("role").toString(), "confirm");
        // exec blocks in its own event loop, so the input has to be queued first; it runs once
        // that loop is turning.
        QTimer::singleShot(0, &dialog, [&] {
            if (c.button)
                QTest::mouseClick(dialog.findChild<QPushButton*>(c.button), Qt::LeftButton);
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.exec(), c.result);
        EXPECT_EQ(dialog.kickForever, c.permanent);
    }
}

// A name that came with markup (from a peer or the server) shows as it is in its label and tip.
TEST_F(Fixture, ANameWithMarkupShowsAsItIs)
{
    RosterNameLabel label;
    const QString name = "<img src=\"x.png\"><b>Ann</b>";
    label.setText(name, QString());
    label.resize(400, 30);
    label.show();
    // A tool tip has no text format of its own: Qt guesses from the content whether it is rich
    // text. The tip therefore has to carry the name escaped, and the document turns it back into
    // what a person reads. With the raw name in the tip, the tags would vanish and just "Ann"
    // would remain.
    QTextDocument tip;
    tip.setHtml(label.nameLabel()->toolTip());
    ASSERT_TRUE(Qt::mightBeRichText(label.nameLabel()->toolTip()));
    EXPECT_EQ(tip.toPlainText(), name);
    // The label needs no escaping, since plain text format draws the angle brackets as characters.
    EXPECT_EQ(label.nameLabel()->textFormat(), Qt::PlainText);
}

TEST_F(Fixture, RenameRefusesMarkupAndLongNames)
{
    RosterNameLabel label;
    label.setText("Ann", QString());
    label.setEditable(true);
    label.show();
    label.startEdit();
    QLineEdit* edit = label.lineEdit();
    struct Case {
        QString typed, kept;
    };
    // Refused characters drop out one by one and the rest stays, so "<b>" leaves "b". Of 31
    // letters the last is cut, as 30 is the limit.
    const Case cases[] = {{"<b>", "b"}, {"50%", "50"}, {"a?b", "ab"}, {QString(31, 'x'), QString(30, 'x')}};
    for (const Case& c : cases) {
        edit->clear();
        // Sent key by key as a user would type; QLineEdit's setText would bypass a validator.
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text(), c.kept) << c.typed.toStdString();
    }

    QStringList asked;
    // The finished edit leaves the label as a signal of the hub with the uid and the new name.
    QObject::connect(&ui, &QUIService::SgnModifyNickName,
                     [&](const QString& uid, const QString& name) { asked << uid + "=" + name; });
    joinOnWorker(registry, 0, 1);
    view->show();
    RosterNameLabel* name = row(0)->nameLabel();
    name->startEdit();
    name->lineEdit()->setText("Bea");
    QTest::keyClick(name->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(name->isEditing());
    EXPECT_EQ(asked, QStringList{"u0=Bea"});
    // Six characters are the length of "User 0", so whatever the label may add after the name does
    // not matter.
    EXPECT_EQ(name->nameLabel()->text().left(6), "User 0");  // until the roster reports the name
}

TEST_F(Fixture, RowButtonsFollowTheRecordAndTheRole)
{
    // Spelled out because it differs from what record builds in two places: the 9 before the join
    // time and the true at the end.
    auto sip =
        QSharedPointer<StudentInfo>::create(QString(), "s", QString(), QString(), "Sip", true, false, false,
                                            false, true, true, false, 0, 9, 1, false, false, true);
    registry.notifyUserJoined(sip);
    registry.notifyUserJoined(record("off", "Off", 2, false));
    registry.notifyUserJoined(record("me", "Me", 3, true));
    QCoreApplication::processEvents();

    meeting.meHost = false;
    // The rows in this test stand alone, without a list, so their buttons can be checked without a
    // page rebuild.
    RosterItem sipRow(sip, nullptr, nullptr, &registry, meeting.road());
    EXPECT_FALSE(child<QPushButton>(&sipRow, "forbidBtn")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&sipRow, "cameraBtn")->isEnabled());
    EXPECT_EQ(child<QPushButton>(&sipRow, "machineBtn")->property("os").toString(), "100");
    EXPECT_TRUE(child<QPushButton>(&sipRow, "microphoneBtn")->styleSheet().contains("mute_off_student"));

    RosterItem offRow(registry.getStudentByRtcUid("off"), nullptr, nullptr, &registry, meeting.road());
    EXPECT_FALSE(child<QPushButton>(&offRow, "microphoneBtn")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(&offRow, "cameraBtn")->styleSheet().contains("none.svg"));
    // The slot is called directly, because a click on the disabled button would be swallowed. It
    // has to warn and send no device order, which the take further down confirms.
    offRow.on_microphoneBtn_clicked();
    EXPECT_EQ(meeting.warnings, QStringList{"StageOnFirst"});
    // The row already exists, so its camera picture can change only by way of the registry's
    // signal, which processEvents delivers.
    registry.notifyOnStageStatusChanged("off", true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(child<QPushButton>(&offRow, "cameraBtn")->styleSheet().contains("camera_on_student"));

    RosterItem ownRow(registry.getStudentByRtcUid("me"), nullptr, nullptr, &registry, meeting.road());
    EXPECT_TRUE(child<QPushButton>(&ownRow, "microphoneBtn")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(&ownRow, "handupBtn")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(&ownRow, "handupBtn")->styleSheet().contains("handup_off_self"));
    ownRow.on_microphoneBtn_clicked();
    EXPECT_EQ(child<QPushButton>(&ownRow, "prizeBtn")->text(), "x0");
    // The one entry is the user's own row: without the host role a user may still work their own
    // microphone. The last 1 asks for muting, since the microphone was open.
    EXPECT_EQ(meeting.take(), QStringList{"device:me:2:1"});

    meeting.meHost = true;
    RosterItem hostView(registry.getStudentByRtcUid("off"), nullptr, nullptr, &registry, meeting.road());
    hostView.on_prizeBtn_clicked();
    hostView.on_forbidBtn_clicked();
    // The orders need not be recorded by the time the slots return, so they are awaited. The
    // reward still has to come before the chat order.
    EXPECT_TRUE(QTest::qWaitFor([&] { return meeting.calls.size() == 2; }, 30000));
    EXPECT_EQ(meeting.take(), (QStringList{"reward:off:1", "chat:off:1"}));
}

// The host's more-menu on a row: every entry is a row entry with its id, and the stage entry's help
// tip stands beside its icon on the screen (the tip is a window of its own), wherever the
// participant list's window stands; leaving the icon closes it.
TEST_F(Fixture, MoreMenuEntriesAndTheStageTipBesideItsIcon)
{
    registry.notifyUserJoined(record("off", "Off", 2, false));
    QCoreApplication::processEvents();
    meeting.meHost = true;
    QWidget window(nullptr, Qt::Tool);
    window.setGeometry(320, 240, 500, 120);
    auto* item = new RosterItem(registry.getStudentByRtcUid("off"), nullptr, &window, &registry, meeting.road());
    item->setGeometry(0, 0, 500, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // With the window in the screen's corner, window and screen coordinates would be equal, and a
    // tip placed by the wrong ones would pass unnoticed.
    ASSERT_NE(window.mapToGlobal(QPoint(0, 0)), QPoint(0, 0));

    auto* menu = new CustomMenu(item);
    // The new menu is handed over empty; the row's slot fills it, and it may open a moment later,
    // hence the wait.
    item->on_sig_nameMoreBtn_clicked(menu, item->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 30000));
    QList<int> ids;
    CustomMenuItemAction* stage = nullptr;
    for (QAction* a : menu->actions()) {
        auto* entry = qobject_cast<CustomMenuItemAction*>(a);
        ASSERT_NE(entry, nullptr) << qPrintable(a->text());
        ids << a->property("id").toInt();
        if (ids.back() == 2) stage = entry;
    }
    // The list comparison checks the order of the entries as well as their ids.
    EXPECT_EQ(ids, (QList<int>{0, 1, 2, 3}));
    ASSERT_NE(stage, nullptr);
    // The participant is off the stage, so the entry offers to bring them on.
    EXPECT_EQ(stage->row()->textLabel()->text(), "Set as Participant");
    QLabel* icon = stage->row()->iconLabel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return icon->isVisible(); }, 30000));
    ASSERT_FALSE(icon->pixmap().isNull());

    QEvent enter(QEvent::Enter);
    // sendEvent returns after the icon has handled the event, so the tip can be looked up at once
    // and no real pointer has to move.
    QCoreApplication::sendEvent(icon, &enter);
    ArrowWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<ArrowWidget*>(w); a && a->isVisible()) tip = a;
    ASSERT_NE(tip, nullptr);
    // The tip's anchor lies 34 pixels right of and 12 below the icon's top left corner on the
    // screen. The tip's own height goes into placeFor, so the check holds whatever height the font
    // gives it.
    const QPoint at = icon->mapToGlobal(QPoint(0, 0)) + QPoint(34, 12);
    EXPECT_EQ(tip->pos(), ArrowWidget::placeFor(at.x(), at.y(), tip->height()));
    // A QPointer turns null when its widget is destroyed, so the wait below proves deletion and
    // not mere hiding, even if it happens later from the event loop.
    QPointer<ArrowWidget> gone(tip);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(icon, &leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 30000));
    menu->close();
}

TEST_F(Fixture, AudioEventsFromAWorkerReachTheRow)
{
    joinOnWorker(registry, 0, 1);
    view->show();
    auto* mic = child<QPushButton>(row(0), "microphoneBtn");
    // The picture names speak of muting: mute_off is an open microphone and mute_on a closed one.
    EXPECT_TRUE(mic->styleSheet().contains("mute_off.svg"));
    std::unique_ptr<QThread> worker(
        QThread::create([&] { registry.notifyUserAudioStatusChanged("u0", true, false, false); }));
    worker->start();
    worker->wait();
    // The row changes on this thread, and only while its event loop turns. qWaitFor turns it until
    // the picture changes or 30 seconds have passed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return mic->styleSheet().contains("mute_on.svg"); }, 30000));
}

// The microphone column shows what a person reads: an open microphone while it is on, one struck
// through in red while it is off, on the rows the local user controls and on the others alike.
TEST_F(Fixture, TheMicrophoneColumnDrawsAnOpenMicrophoneOnlyWhileItIsOn)
{
    joinOnWorker(registry, 0, 1);
    view->show();
    const auto struckThrough = [](QPushButton* mic) {
        // Cuts the path out of the style sheet, so url(:/a.svg) gives :/a.svg. A picture that
        // cannot be loaded is reported as a failure, as it would otherwise pass for one without
        // red.
        const QRegularExpressionMatch m = QRegularExpression(R"(url\(([^)]+)\))").match(mic->styleSheet());
        const QImage picture(m.captured(1));
        EXPECT_FALSE(picture.isNull()) << mic->styleSheet().toStdString();
        int red = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // Counts pixels that are more than half opaque and clearly red: (220, 40, 40)
                // counts, while white does not, because its green and blue are above 120. A single
                // such pixel makes the picture struck through.
                red += c.alpha() > 128 && c.red() > 180 && c.green() < 120 && c.blue() < 120;
            }
        return red > 0;
    };
    auto* mic = child<QPushButton>(row(0), "microphoneBtn");
    EXPECT_FALSE(struckThrough(mic)) << "an open microphone drawn struck through";
    meeting.meHost = false;
    {
        // Built after the role changed, so it draws the row as someone without the host role sees
        // it.
        RosterItem other(registry.getStudentByRtcUid("u0"), nullptr, nullptr, &registry, meeting.road());
        EXPECT_FALSE(struckThrough(child<QPushButton>(&other, "microphoneBtn")));
    }
    meeting.meHost = true;
    registry.notifyUserAudioStatusChanged("u0", true, false, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mic->styleSheet().contains("mute_on.svg"); }, 30000));
    EXPECT_TRUE(struckThrough(mic)) << "a closed microphone drawn open";
    meeting.meHost = false;
    // Made after the change, so it never got the signal and must draw the closed microphone from
    // the record alone.
    RosterItem other(registry.getStudentByRtcUid("u0"), nullptr, nullptr, &registry, meeting.road());
    EXPECT_TRUE(struckThrough(child<QPushButton>(&other, "microphoneBtn")));
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to exist before a test makes a widget. It also takes Qt's own options out of argv before
    // GoogleTest reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
