/*
 * Runs a title bar widget against a set of callbacks that read and write one plain struct. A test
 * changes a field, calls a slot or emits a hub signal, and then looks up child widgets by object
 * name to see what they show. The callbacks keep a pointer to the struct, so it is declared before
 * the window in each test and outlives it. Tests that touch process-wide state, such as the
 * conference manager, the meeting service, registered resources or the application's style sheet,
 * set it back as their last step.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResource>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "AppData.h"
#include "ConferenceManager.h"
#include "DisplayModeWidget.h"
#include "LocalRecordService.h"
#include "MeetingDetailsView.h"
#include "MeetingFakes.h"
#include "RosterRegistry.h"
#include "TitleBarView.h"
#include "util/Singleton.h"

namespace {

// The meeting as the title bar sees it; the answers come from the fields.
struct BarFacts {
    // Mode 1 allows the 3D button and mode 2 does not; the countdown test uses 2 for a class.
    int mode = 1;
    bool host = false, showId = true, showTitle = true, showLive = true, duration = true, can3D = false,
         in3D = false;
    QString id = "123456789";
    std::optional<QString> name = QString("Weekly");
    // Unset and empty are different answers: the timer test sets a null QString here to give a
    // start text with nothing in it.
    std::optional<QString> start;
    // Server time minus local time in milliseconds, positive when the server is ahead.
    qint64 offsetMs = 0;
    // Two counts of minutes that are added up: {60, 30} is shown as "(1 hour 30 minute)".
    std::pair<int, int> autoEnd{0, 0};
    TitleRecordState record;
    // Three answers: true accepts the switch, false declines it, and no value means the question
    // is already open on screen.
    std::optional<bool> answer3D = false;
    bool started3D = false;
    int asked3D = 0, minimized = 0;
    QList<QPoint> closes;
    bool allWhite = false;
    QImage blurred, veil;
};

// The lambdas capture the pointer and not a copy, so a field changed after setRoad() counts the
// next time the bar asks. It also lets a test assign a fresh BarFacts to the same variable without
// setting the road again.
TitleBarRoad facts(BarFacts* f)
{
    TitleBarRoad r;
    r.roomMode = [f] { return f->mode; };
    r.isMeHost = [f] { return f->host; };
    r.isMySelf = [](const QString& uid) { return uid == "me"; };
    r.meetingId = [f] { return f->id; };
    r.canShowMeetingID = [f] { return f->showId; };
    r.canShowAppTitle = [f] { return f->showTitle; };
    r.recordName = [f] { return f->name; };
    r.canShowLiveStatus = [f] { return f->showLive; };
    r.showDuration = [f] { return f->duration; };
    r.canSwitchTo3D = [f] { return f->can3D; };
    r.isCurrentIn3DUI = [f] { return f->in3D; };
    r.recordStartText = [f] { return f->start; };
    // Server time comes first and local time second. The 5000 is in both and cancels out, so the
    // difference is exactly offsetMs: 3600000 gives 3605000 and 5000.
    r.serverClock = [f] { return std::pair<qint64, qint64>(f->offsetMs + 5000, 5000); };
    r.breakoutAutoEnd = [f] { return f->autoEnd; };
    r.recordState = [f] { return f->record; };
    r.askSwitchTo3D = [f](QWidget*) {
        // Counted before the answer is given, so a question that finds its box already open counts
        // as asked too.
        ++f->asked3D;
        return f->answer3D;
    };
    r.start3DClient = [f] { return f->started3D; };
    r.closeClicked = [f](QPoint p) { f->closes << p; };
    r.minimized = [f] { ++f->minimized; };
    r.backgroundAllWhite = [f] { return f->allWhite; };
    r.blurredBackground = [f] { return f->blurred; };
    r.overlay = [f] { return f->veil; };
    r.contentSize = [] { return QSize(200, 200); };
    return r;
}

// A shown window holding one title bar run by `f`.
struct Shown {
    explicit Shown(BarFacts* f) : bar(new TitleBarView(&window))
    {
        // The road is in place before the window is shown, so the first layout and paint already
        // get their answers from `f`.
        bar->setRoad(facts(f));
        window.resize(900, 200);
        window.show();
        // The ASSERT macros return from the function, which a constructor does not allow, so a
        // window that never appears only records a failure here and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    template <typename T = QWidget>
    T* child(const char* name)
    {
        // Searches the whole tree under the bar and gives null when no child has both this name
        // and this type.
        return bar->findChild<T*>(name);
    }
    // Must stay declared before `bar`: members are built in this order, and the bar is given this
    // window as its parent. The window then owns the bar and deletes it, so `bar` needs no delete.
    QWidget window;
    TitleBarView* bar;
};

}  // namespace

// Our share's end tells the meeting window the record's mode with the sync flag of the last mode
// change the meeting sent; while it holds, a participant (no host here) may not switch.
TEST(TitleBarViewTest, TheStandardRoadReadsTheSyncFlagOfTheLastModeChange)
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    const TitleBarRoad road = TitleBarRoad::standard();
    // A road without one of these callbacks stops the test here, before the loop calls it.
    ASSERT_TRUE(road.roomModeSynced && road.canSwitchRoomMode);
    // The second true shows that the flag follows each change and does not stick at false once it
    // has been cleared.
    for (bool synced : {true, false, true}) {
        cm->onRoomModeChanged("class", synced);
        EXPECT_EQ(road.roomModeSynced(), synced);
        EXPECT_EQ(road.canSwitchRoomMode(), !synced);
    }
    // The manager is shared by the whole process, so the flag is left false for the tests that run
    // later.
    cm->onRoomModeChanged("meeting", false);
}

TEST(TitleBarViewTest, BreakoutSuffixesStartTextsAndTheDetailsPopUpsPlace)
{
    // The two counts are added first: 50 + 10 = 60 minutes, which is 1 hour and 0 minutes. With a
    // first count of 0 there is no suffix, even though the second is 10.
    EXPECT_EQ(TitleBarView::breakoutSuffix(50, 10), "(1 hour 0 minute)");
    EXPECT_EQ(TitleBarView::breakoutSuffix(45, 0), "(45 minute)");
    EXPECT_EQ(TitleBarView::breakoutSuffix(90, 0), "(1 hour 30 minute)");
    EXPECT_EQ(TitleBarView::breakoutSuffix(0, 10), "");
    // Digits alone are milliseconds and are cut to seconds, not rounded: the 999 at the end does
    // not make it 1700000001.
    EXPECT_EQ(TitleBarView::startTimeFrom("1700000000999"), 1700000000);
    // The trailing Z means UTC, so the result is one fixed number. The form below names no zone
    // and is read as local time, so its expected value is worked out on the running machine.
    EXPECT_EQ(TitleBarView::startTimeFrom("2024-03-01T10:00:00.000Z"), 1709287200);
    // The meeting service writes its times without a fraction.
    EXPECT_EQ(TitleBarView::startTimeFrom("2024-03-01 10:00:00"),
              QDateTime(QDate(2024, 3, 1), QTime(10, 0)).toSecsSinceEpoch());
    EXPECT_EQ(TitleBarView::startTimeFrom("soon"), 0);  // unreadable: the timer counts from now

    // The anchor is 20 high and the gap is 8. From y = 100 the pop-up would end at 128 + 300 =
    // 428, inside 1000, so it goes below; from 800 it would end at 1128, so it moves up to 492.
    // With AlignTop, 400 leaves room above at 92, while 200 would give -108 and falls back to 228.
    const struct {
        int y, height, bottom;
        Qt::Alignment align;
        int top;
    } table[] = {
        {100, 300, 1000, Qt::AlignBottom, 100 + 20 + 8},  // room below: under the anchor
        {800, 300, 1000, Qt::AlignBottom, 800 - 300 - 8},  // near the bottom: above it
        {400, 300, 1000, Qt::AlignTop, 400 - 300 - 8},
        {200, 300, 1000, Qt::AlignTop, 200 + 20 + 8},      // no room above: below
    };
    for (const auto& row : table)
        EXPECT_EQ(TitleBarView::detailsTop(QPoint(50, row.y), 20, row.height, row.bottom, row.align), row.top)
            << row.y;
}

TEST(TitleBarViewTest, AfterConstructionOnlyTheDetailsStatusThreeDLayoutAndMoreButtonsShow)
{
    BarFacts f;
    Shown s(&f);
    QStringList shown;
    // The names are the widgets' object names, so renaming one in the bar fails the lookup. The
    // list's order matters too, because `shown` is compared as an ordered list.
    for (const char* name : {"toolButtonDetail", "lineA", "labelSubject", "labelTime", "lineB", "labelSignal",
                             "labelMeetingID", "frameRecording", "frameLiving", "labelStatus", "toolButtonSwitchTo3D",
                             "toolButtonLayoutType", "toolButtonSkin", "toolbuttonFullScreen", "toolButtonMore",
                             "toolButtonMini", "toolButtonRestore", "toolButtonMaximize", "toolButtonClose"}) {
        QWidget* w = s.child(name);
        ASSERT_TRUE(w) << name;
        if (w->isVisible()) shown << name;
    }
    EXPECT_EQ(shown, QStringList({"toolButtonDetail", "labelStatus", "toolButtonSwitchTo3D", "toolButtonLayoutType",
                                  "toolButtonMore"}));
    s.bar->onDPIChanged(96);
    EXPECT_EQ(s.bar->height(), 32);
    // 144 / 96 = 1.5, so the height of 32 becomes 48. By the same factor the pop-up's 300 by 96 is
    // 200 by 64 at 96 DPI.
    s.bar->onDPIChanged(144);
    EXPECT_EQ(s.bar->height(), 48);
    EXPECT_EQ(s.bar->displayModeWidget()->size(), QSize(300, 96));
}

TEST(TitleBarViewTest, MeetingIdSubjectAndTheSeparatorBetweenTimeAndMarks)
{
    BarFacts f;
    // A name can carry markup: the tags are dropped and the entity is decoded. The 20 characters
    // that remain are too long for the button, which keeps the first 15 and adds three dots.
    f.name = QString("<b>Tea</b> &amp; a long subject");
    Shown s(&f);
    auto* detail = s.child<QPushButton>("toolButtonDetail");
    auto* lineB = s.child("lineB");
    s.bar->updateMeetingID();
    EXPECT_EQ(s.child<QLabel>("labelMeetingID")->text(), "Meeting ID:123-456-789");
    EXPECT_EQ(s.child<QLabel>("labelSubject")->text(), "Tea & a long subject");
    EXPECT_EQ(detail->text(), "Tea & a long su...");
    // Exactly 15 characters, the longest text the button shows whole.
    f.name = QString("Fifteen chars!!");
    s.bar->updateMeetingID();
    EXPECT_EQ(detail->text(), "Fifteen chars!!");
    // The name changes together with the flag, so an unchanged button text shows that the new name
    // was not taken over.
    f.showTitle = false;
    f.name = QString("Other");
    s.bar->updateMeetingID();
    EXPECT_TRUE(s.child<QLabel>("labelSubject")->text().isEmpty());
    EXPECT_EQ(detail->text(), "Fifteen chars!!") << "the button keeps its text";

    // Recording with the time and the details button hidden: no separator.
    f.showId = false;
    s.bar->updateMeetingID();
    s.bar->showMeetingTime(false);
    // The separator needs something on both sides: a mark alone does not bring it, and the time
    // alone does not either, as the steps after this one show.
    f.record.cloud = true;
    s.bar->onRecordLabelStatusUpdated();
    EXPECT_TRUE(s.child("frameRecording")->isVisible());
    EXPECT_FALSE(lineB->isVisible());
    s.bar->showMeetingTime(true);
    EXPECT_TRUE(lineB->isVisible());
    f.record = {};
    s.bar->onRecordLabelStatusUpdated();
    EXPECT_FALSE(lineB->isVisible());
    s.bar->showInLiving(true);
    EXPECT_TRUE(lineB->isVisible());
    s.bar->reInit();
    EXPECT_FALSE(s.child("frameLiving")->isVisible());
    // showInLiving(true) is only a request; the road's canShowLiveStatus has the last word.
    f.showLive = false;
    s.bar->showInLiving(true);
    EXPECT_FALSE(s.child("frameLiving")->isVisible()) << "the tenant hides the live mark";
}

// The meeting window keeps its title bar hidden until the start has run, and hides it in full
// screen: the separators decided meanwhile must be right once the bar shows.
TEST(TitleBarViewTest, SeparatorsDecidedWhileTheBarIsHiddenShowWithIt)
{
    BarFacts f;
    f.record.cloud = true;
    Shown s(&f);
    // Under a hidden parent isVisible() is false for each child. Separators decided by asking
    // isVisible() of their neighbours would therefore be left out here and still be missing after
    // show().
    s.bar->hide();
    s.bar->onMeetingStarted();
    s.bar->onRecordLabelStatusUpdated();
    s.bar->show();
    EXPECT_TRUE(s.child("lineA")->isVisible()) << "between the details button and the time";
    EXPECT_TRUE(s.child("lineB")->isVisible()) << "between the time and the recording mark";

    s.bar->hide();
    // The recording mark goes first, so only the live mark can be the reason for the separator
    // below.
    f.record = {};
    s.bar->onRecordLabelStatusUpdated();
    s.bar->showInLiving(true);
    s.bar->show();
    EXPECT_TRUE(s.child("lineB")->isVisible()) << "a live mark set in full screen";
}

TEST(TitleBarViewTest, RecordingMarkTextsAndOwnNetworkQuality)
{
    BarFacts f;
    Shown s(&f);
    auto* text = s.child<QLabel>("labelRecording");
    // The third flag means paused and counts only with the second set and the first clear. With
    // the first set the text stays "Recording", and the third flag alone shows no mark at all.
    const struct {
        TitleRecordState st;
        bool shown;
        const char* text;
    } marks[] = {
        {{false, true, true, false}, true, "Recording paused"},
        {{true, true, true, false}, true, "Recording"},  // the cloud recording goes on
        {{false, true, false, false}, true, "Recording"},
        {{false, false, false, true}, true, "Recording"},
        {{false, false, true, false}, false, "Recording"},
    };
    for (const auto& row : marks) {
        f.record = row.st;
        s.bar->onRecordLabelStatusUpdated();
        EXPECT_EQ(s.child("frameRecording")->isVisible(), row.shown) << row.text;
        EXPECT_EQ(text->text(), row.text);
    }

    auto* signal = s.child("labelSignal");
    // The order matters at the end: -1 follows 6, so the mark really has to go back from "break"
    // to "good". That also leaves "good" as the start for the check on another user.
    const std::pair<int, const char*> qualities[] = {{0, "good"}, {2, "good"}, {3, "weak"}, {4, "weak"},
                                                     {5, "bad"},  {6, "break"}, {-1, "good"}};
    for (auto [q, word] : qualities) {
        s.bar->onNetworkQualityChanged("me", q);
        EXPECT_EQ(signal->property("quality").toString(), word) << q;
    }
    // A 6 would turn the mark to "break" if the bar did not first ask the road whether this id is
    // its own.
    s.bar->onNetworkQualityChanged("someone", 6);
    EXPECT_EQ(signal->property("quality").toString(), "good") << "others' links are not ours";
}

// The bar's own sheet, as the program ships it, gives the quality mark a picture of its own for
// each quality word.
TEST(TitleBarViewTest, TheQualityMarkHasAPicturePerQuality)
{
    // The path is put together at compile time from the build directory. The resource is
    // registered before the bar is made, so the sheet can be found whenever the bar comes to read
    // it.
    const QString styles = QStringLiteral(ZUV_BINARY_DIR "/Resources/styles/default.rcc");
    ASSERT_TRUE(QResource::registerResource(styles));
    BarFacts f;
    Shown s(&f);
    s.bar->onDPIChanged(96);
    auto* signal = s.child<QLabel>("labelSignal");
    QList<QImage> pictures;
    // One number for each word: 2 is good, 3 weak, 5 bad and 6 break.
    for (int quality : {2, 3, 5, 6}) {
        // A style sheet rule that selects on a property is not applied again just because the
        // property changes. The bar has to restyle the label as well, or the pictures would all be
        // the same.
        s.bar->onNetworkQualityChanged("me", quality);
        const QImage picture = signal->grab().toImage();
        const QString word = signal->property("quality").toString();
        EXPECT_EQ(picture.size(), QSize(16, 16)) << word.toStdString();
        // Comparing the pictures with each other would let one blank picture through, so at least
        // one pixel has to be more than fully transparent.
        bool drawn = false;
        for (int y = 0; y < picture.height() && !drawn; ++y)
            for (int x = 0; x < picture.width() && !drawn; ++x) drawn = qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << word.toStdString();
        EXPECT_FALSE(pictures.contains(picture)) << word.toStdString() << " looks like another quality";
        pictures << picture;
    }
    QResource::unregisterResource(styles);
}

TEST(TitleBarViewTest, TheTimeCountsOnTheServersClockAndInBreakoutRooms)
{
    BarFacts f;
    Shown s(&f);
    auto* time = s.child<QLabel>("labelTime");
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    // The server runs an hour ahead of us and the meeting began at our now.
    f.offsetMs = 3600 * 1000;
    // The start is given in milliseconds as text, while startTime() answers in whole seconds.
    f.start = QString::number(nowMs);
    s.bar->onMeetingStarted();
    EXPECT_EQ(s.bar->startTime(), nowMs / 1000);
    EXPECT_TRUE(time->isVisible());
    // The meeting began at our now and the server is 3600 s ahead, so one hour has already passed.
    // The last digit is left open, which gives a slow machine up to 9 seconds.
    EXPECT_TRUE(time->text().startsWith("Meeting Started: 01:00:0")) << time->text().toStdString();

    // A class that begins in ten minutes counts down.
    f.offsetMs = 0;
    f.mode = 2;
    f.start = QString::number(nowMs + 600 * 1000);
    s.bar->startMeetingTimer();
    // Room -1 stands for the main session, where the meeting's own start time counts.
    s.bar->enterBreakoutRoom(-1, {}, 0);
    EXPECT_TRUE(time->text().startsWith("Start in: ")) << time->text().toStdString();

    f.autoEnd = {60, 30};
    // The room opened 720 s ago, which is 12 minutes, and below one hour the text has no hours
    // part. The suffix comes from autoEnd: 60 + 30 = 90 minutes.
    s.bar->enterBreakoutRoom(3, "Green", nowMs - 720 * 1000);
    EXPECT_TRUE(time->text().startsWith("Discuss Started: 12:0")) << time->text().toStdString();
    EXPECT_TRUE(time->text().endsWith("(1 hour 30 minute)"));
    // Back in the main session the room's name goes.
    s.bar->enterBreakoutRoom(-1, {}, 0);
    EXPECT_EQ(s.bar->detailText(), "Weekly");
    EXPECT_TRUE(time->text().startsWith("Start in: "));

    f.start = QString();
    s.bar->startMeetingTimer();
    // At least `nowMs`, and not equal to it, because the clock has moved on since that value was
    // taken.
    EXPECT_GE(s.bar->startTime(), nowMs / 1000) << "an empty start counts from now, not from the epoch";

    f.duration = false;
    s.bar->onMeetingStarted();
    EXPECT_FALSE(time->isVisible()) << "the user or the tenant hides the time";
}

TEST(TitleBarViewTest, TheThreeDButtonIsTheHostsAndTheOfferGoesToParticipants)
{
    BarFacts f;
    Shown s(&f);
    auto* button = s.child("toolButtonSwitchTo3D");
    // The button needs mode 1 and a meeting that can switch, and then either the host or a user
    // already in the 3D view. Each of the three hidden rows breaks one of these conditions.
    const struct {
        int mode;
        bool can, host, in3D, shown;
    } table[] = {
        {1, true, true, false, true},  {1, true, false, true, true},   {1, true, false, false, false},
        {1, false, true, true, false}, {2, true, true, true, false},
    };
    for (const auto& row : table) {
        f.mode = row.mode;
        f.can3D = row.can;
        f.host = row.host;
        f.in3D = row.in3D;
        s.bar->update3DButtonStatus();
        EXPECT_EQ(button->isVisible(), row.shown) << row.mode << row.can << row.host << row.in3D;
    }

    // The mode's own rule leaves out a participant already in the 3D view.
    f.mode = 1;
    f.can3D = true;
    f.host = false;
    f.in3D = true;
    // Same facts as the second row above, where the button showed, but this path asks for the host
    // alone.
    s.bar->updateMeetingModeText(1);
    EXPECT_FALSE(button->isVisible());
    f.host = true;
    s.bar->updateMeetingModeText(1);
    EXPECT_TRUE(button->isVisible());

    // Back to the defaults, so can3D is false from here on. The button still appears after the
    // declined offer below, which shows that the offer does not depend on that answer.
    f = BarFacts{};
    f.host = true;
    s.bar->offerSwitchTo3D();
    EXPECT_EQ(f.asked3D, 0) << "the host is not asked";
    f.host = false;
    f.answer3D = std::nullopt;  // the box is already open
    // Hidden by hand, so that a visible button later can only come from the offer.
    button->hide();
    s.bar->offerSwitchTo3D();
    EXPECT_EQ(f.asked3D, 1);
    EXPECT_FALSE(button->isVisible());
    f.answer3D = true;
    f.started3D = true;
    s.bar->offerSwitchTo3D();
    EXPECT_FALSE(button->isVisible());
    f.answer3D = false;
    s.bar->offerSwitchTo3D();
    EXPECT_TRUE(button->isVisible()) << "declined: the button stays on offer";
}

TEST(TitleBarViewTest, WindowButtonsCloseVetoEscapeAndMousePresses)
{
    BarFacts f;
    Shown s(&f);
    // The slots are called directly because these window buttons start out hidden. Qt's
    // windowState() changes as soon as it is asked to, so no wait is needed before the checks.
    s.bar->on_toolButtonMaximize_clicked();
    EXPECT_TRUE(s.window.windowState() & Qt::WindowMaximized);
    s.bar->on_toolButtonRestore_clicked();
    EXPECT_FALSE(s.window.windowState() & Qt::WindowMaximized);
    s.bar->on_toolButtonMini_clicked();
    EXPECT_TRUE(s.window.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(f.minimized, 1);
    s.window.showNormal();
    auto* close = s.child("toolButtonClose");
    s.bar->on_toolButtonClose_clicked();
    ASSERT_EQ(f.closes.size(), 1);
    // The point handed on is the button's lower right corner in screen coordinates: its top left
    // corner plus its width and height.
    EXPECT_EQ(f.closes[0], close->mapToGlobal(QPoint(0, 0)) + QPoint(close->width(), close->height()));
    // A spy records only what is emitted after it was made, so it has to come before the click.
    QSignalSpy full(s.bar, &TitleBarView::fullScreen);
    s.bar->on_toolbuttonFullScreen_clicked();
    ASSERT_EQ(full.size(), 1);
    EXPECT_TRUE(full[0][0].toBool());

    // A watched window: Escape does not close it, and a refused close keeps it.
    QDialog dialog(&s.window);
    dialog.installEventFilter(s.bar);
    dialog.show();
    // A QDialog closes itself on Escape, so the bar, as its event filter, has to swallow the key
    // before the dialog sees it.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &esc);
    EXPECT_TRUE(dialog.isVisible());
    bool refuse = true;
    // The signal passes its bool by reference and the slot runs inside the emit, so the answer is
    // written before the filter goes on. close() then returns false if the close event was
    // refused.
    QObject::connect(s.bar, &TitleBarView::finish, s.bar, [&](bool& ok) { ok = !refuse; });
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    refuse = false;
    EXPECT_TRUE(dialog.close());

    // Presses and double clicks on the bar stop there.
    struct Parent : QWidget {
        int presses = 0;
        // A mouse event that a child ignores is passed on to its parent, and plain widgets ignore
        // presses. The count stays 0 only if the bar accepts them itself.
        void mousePressEvent(QMouseEvent*) override { ++presses; }
        void mouseDoubleClickEvent(QMouseEvent*) override { ++presses; }
    } parent;
    auto* bar = new TitleBarView(&parent);
    parent.resize(900, 100);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(300, 5));
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(300, 5));
    EXPECT_EQ(parent.presses, 0);
}

TEST(TitleBarViewTest, PaintsWhiteOrTheBlurredBackgroundUnderItsVeil)
{
    BarFacts f;
    f.blurred = QImage(100, 50, QImage::Format_RGB32);
    f.blurred.fill(Qt::red);
    Shown s(&f);
    // grab() paints the bar anew on each call, so a changed field shows without an update().
    auto colourAt = [&] { return s.bar->grab().toImage().pixelColor(2, 2); };
    EXPECT_EQ(colourAt(), QColor(Qt::red));
    f.veil = QImage(4, 4, QImage::Format_ARGB32);
    // An alpha of 153 is 153 / 255 = 0.6 white over red: red stays 255 and green rises from 0 to
    // 0.6 * 255 = 153. The tolerance of 2 allows for rounding in the blend.
    f.veil.fill(QColor(255, 255, 255, 153));
    const QColor veiled = colourAt();
    EXPECT_EQ(veiled.red(), 255);
    EXPECT_NEAR(veiled.green(), 153, 2);
    // Both images are still set, so this shows that all white wins over them.
    f.allWhite = true;
    EXPECT_EQ(colourAt(), QColor(Qt::white));
}

TEST(TitleBarViewTest, TheHubsReachTheMarksAndTheDetailsOpenUnderTheirButton)
{
    TestMeetingHub hub;
    // Set before the bar is made, so that the bar finds this hub when it connects. The inner block
    // then destroys the bar before the instance is taken away and the hub goes.
    QMeetingService::setInstance(&hub);
    BarFacts f;
    {
        Shown s(&f);
        auto* signal = s.child("labelSignal");
        emit hub.QMeetingService::meetingStatusChanged(5, {}, 0);
        EXPECT_EQ(signal->property("quality").toString(), "break") << "a dropped meeting breaks our link";
        emit hub.meetingReconnected(true);
        EXPECT_EQ(signal->property("quality").toString(), "good");
        emit RosterRegistry::instance()->sig_networkQuality("me", 5);
        EXPECT_EQ(signal->property("quality").toString(), "bad");
        emit hub.liveStatusChanged(1);
        EXPECT_TRUE(s.child("frameLiving")->isVisible());
        emit hub.liveStatusChanged(0);
        EXPECT_FALSE(s.child("frameLiving")->isVisible());
        // The field has to change before the emit, because the bar reads the record state from the
        // road when the signal reaches it.
        f.record.otherLocal = true;
        emit LocalRecordService::instance()->sig_otherRecording(1, true);
        EXPECT_TRUE(s.child("frameRecording")->isVisible());

        auto* detail = s.child<QPushButton>("toolButtonDetail");
        detail->click();
        MeetingDetailsView* view = s.bar->detailsView();
        ASSERT_TRUE(view);
        EXPECT_TRUE(view->isVisible());
        // The same gap of 8 below the button that detailsTop() leaves when there is room.
        EXPECT_EQ(view->y(), detail->mapToGlobal(QPoint(0, 0)).y() + detail->height() + 8);
    }
    QMeetingService::setInstance(nullptr);
}

TEST(TitleBarViewTest, TheLayoutPopUpClosesWhenThePointerLeavesButtonAndPopUp)
{
    BarFacts f;
    Shown s(&f);
    auto* button = s.child("toolButtonLayoutType");
    DisplayModeWidget* popUp = s.bar->displayModeWidget();
    s.bar->on_toolButtonLayoutType_clicked();
    ASSERT_TRUE(popUp->isVisible());
    // QRect::right() is x + width - 1, hence the - 1: the right edges of pop-up and button line
    // up.
    EXPECT_EQ(popUp->geometry().right(), button->mapToGlobal(QPoint(button->width(), 0)).x() - 1);
    EXPECT_EQ(popUp->y(), button->mapToGlobal(QPoint(0, 0)).y() + button->height() + 10);

    // On its way to the pop-up the pointer leaves the button: the pop-up stays.
    QCursor::setPos(popUp->geometry().center());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    // Long enough for a delayed close to show itself; a check made at once could pass too early.
    QTest::qWait(300);
    EXPECT_TRUE(popUp->isVisible());
    QCursor::setPos(QPoint(5, 900));
    QApplication::sendEvent(popUp, &leave);
    // Returns as soon as the pop-up is hidden, so the long limit costs time only when the test
    // fails.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popUp->isVisible(); }, 30000));
    s.bar->on_toolButtonLayoutType_clicked();
    EXPECT_TRUE(popUp->isVisible());
    s.bar->on_toolButtonLayoutType_clicked();
    EXPECT_FALSE(popUp->isVisible()) << "a second click closes it";
}

// The application's sheet makes every tool button under the title bar see-through, the pop-up's
// two as well (it is the title bar's child); the pop-up's own sheet gives them a face. On a screen
// without a compositor whatever stays see-through shows black.
TEST(TitleBarViewTest, TheLayoutPopUpShowsBothChoicesOnAFaceOfItsOwn)
{
    // The sheet belongs to the whole application, so it is kept and put back once the block below
    // has destroyed its widgets.
    const QString appSheet = qApp->styleSheet();
    qApp->setStyleSheet("#TitleBarView QToolButton { border: none; background: transparent; }");
    {
        BarFacts f;
        Shown s(&f);
        DisplayModeWidget* popUp = s.bar->displayModeWidget();
        s.bar->on_toolButtonLayoutType_clicked();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popUp));
        const QImage face = popUp->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Each comparison adds 0 or 1, so this counts the pixels that are not fully opaque; a
        // single one fails the test.
        int seeThrough = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x) seeThrough += qAlpha(face.pixel(x, y)) < 255;
        EXPECT_EQ(seeThrough, 0) << "of " << face.width() * face.height() << " pixels";
        for (const char* name : {"toolButtonGongGe", "toolButtonSpeaker"}) {
            auto* button = popUp->findChild<QToolButton*>(name);
            ASSERT_TRUE(button);
            EXPECT_FALSE(button->icon().isNull()) << name;
            // Its picture and words stand out from its face.
            const QImage look = button->grab().toImage();
            // Looks at every second pixel in both directions. A bare face would give one colour,
            // or a few with a border, so more than three means that something is drawn on it.
            QSet<QRgb> colours;
            for (int y = 0; y < look.height(); y += 2)
                for (int x = 0; x < look.width(); x += 2) colours.insert(look.pixel(x, y));
            EXPECT_GT(colours.size(), 3) << name;
        }
        // A choice closes it and reaches the title bar.
        QSignalSpy layouts(s.bar, &TitleBarView::layoutChanged);
        // click() runs the connected slots before it returns, so the pop-up and the spy can be
        // checked right after it.
        popUp->findChild<QToolButton*>("toolButtonGongGe")->click();
        EXPECT_FALSE(popUp->isVisible());
        ASSERT_EQ(layouts.size(), 1);
        EXPECT_EQ(layouts[0][0].toInt(), 0);
    }
    qApp->setStyleSheet(appSheet);
}
