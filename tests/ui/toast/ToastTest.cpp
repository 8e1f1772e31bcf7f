/*
 * Shows toasts through MeetingToastManager over a real reference window and checks their place,
 * text, reuse and end. FakeToastRoad stands between the manager and the meeting: it supplies
 * names, roles and a hand-moved clock and records the commands that buttons give. Spacing and age
 * are tested by moving that clock, while fading, closing and following the window use real timers
 * and wait with qWaitFor(). Closed toasts are removed by deferred deletion, so the tests send
 * those events themselves before they look for a null pointer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QPointer>

#include "AppData.h"
#include "MeetingToastManager.h"
#include "ToastRoad.h"
#include "util/Singleton.h"

namespace {

// Commands land in calls as short texts in the order they were given, so one comparison of the
// list shows both what was done and that nothing else was.
class FakeToastRoad : public ToastRoad {
public:
    QMap<QString, QString> names;
    QMap<QString, bool> onStage;
    QStringList calls;
    // Stands still until a test moves it, counted in milliseconds. It has no effect on the
    // QTimers, which run in real time.
    qint64 clock = 1'000'000;
    std::optional<QString> userName(const QString& id) override
    {
        // An unknown id gives no name at all, which is different from a user whose name is empty.
        if (!names.contains(id)) return std::nullopt;
        return names.value(id);
    }
    void putDownAllHands() override { calls << "all hands down"; }
    // An id that isn't in the map counts as not on stage.
    bool isUserOnStage(const QString& id) override { return onStage.value(id); }
    void putOnStage(const QString& id) override { calls << "on stage " + id; }
    void unmuteMicrophone(const QString& id) override { calls << "unmute " + id; }
    void showParticipantList() override { calls << "participants"; }
    void log(int, const QString&) override {}
    qint64 now() override { return clock; }
    bool classroom = false;
    bool inClass() override { return classroom; }
};

class ToastTest : public testing::Test {
protected:
    void SetUp() override
    {
        // AppData is shared by the whole process and one test below uninitialises it, a state in
        // which showToast() does nothing.
        Singleton<AppData>::instance()->reset();
        road = std::make_shared<FakeToastRoad>();
        manager = std::make_unique<MeetingToastManager>(road);
        reference = new QWidget;
        // The window's middle is at x = 100 + 640 = 740 and its top at y = 50; the positions
        // expected below are worked out from these.
        reference->setGeometry(100, 50, 1280, 720);
        reference->show();
        manager->setParent(QRect(), reference);
    }
    // The order matters: the slots are asked for while the manager still exists, and the reference
    // window goes last because the manager was given it as parent. Empty slots give null and are
    // passed over.
    void TearDown() override
    {
        for (int slot = 0; slot < 4; ++slot)
            if (QWidget* w = manager->commonToast(slot)) delete w;
        manager.reset();
        delete reference;
    }
    // Shared with the manager, so a test can change names, stage and clock after the manager is
    // built.
    std::shared_ptr<FakeToastRoad> road;
    std::unique_ptr<MeetingToastManager> manager;
    QWidget* reference = nullptr;
};

TEST_F(ToastTest, CommonToastsStackInFourSlotsBelowTheTopLine)
{
    for (int k = 0; k < 4; ++k) {
        // Gives each notice its own time, so that "shown longest ago" has a single answer once all
        // four slots are taken.
        road->clock += 10;
        manager->showToast(TOAST_COMMON, QString("notice %1").arg(k), QPoint(), Qt::AlignBottom);
        CommonToastWidget* toast = manager->commonToast(k);
        ASSERT_NE(toast, nullptr) << k;
        const int h = toast->height();
        // The toast is centred by the larger of its present width and the width its text asks for,
        // so the expected x has to use the same one.
        const int w = std::max(toast->width(), toast->sizeHint().width());
        // Slots are a toast's height plus 8 apart. With a height of 40, slot 0 sits at y = 50 +
        // 146 + 40 = 236 and slot 1 at 50 + 146 + 80 + 8 = 284.
        EXPECT_EQ(toast->pos(), QPoint(100 + 640 - w / 2, 50 + 146 + (k + 1) * h + 8 * k)) << k;
        EXPECT_EQ(toast->findChild<QLabel*>("labelText")->text(), QString("notice %1").arg(k));
        EXPECT_EQ(toast->closeTimer()->interval(), 3000);
    }
    // A fifth notice takes the place of the one shown longest ago.
    road->clock += 10;
    // Slot 0 holds the oldest notice and is reused. That makes it the newest, so the next notice
    // goes to slot 1 and not to slot 0 again. Other kinds, such as a user joining, share these
    // four slots.
    manager->showToast(TOAST_USER_JOINED, "fifth", QPoint(), Qt::AlignBottom);
    EXPECT_EQ(manager->commonToast(0)->findChild<QLabel*>("labelText")->text(), "fifth");
    road->clock += 10;
    manager->showToast(QString("copied"), static_cast<QWidget*>(nullptr), ICON_SUCCESS, Qt::AlignBottom);
    CommonToastWidget* reused = manager->commonToast(1);
    EXPECT_EQ(reused->findChild<QLabel*>("labelText")->text(), "copied");
    EXPECT_EQ(reused->findChild<QLabel*>("labelIconEx")->property("iconType").toInt(), ICON_SUCCESS);
    // A closed toast's slot is filled before any live one is reused.
    manager->commonToast(2)->close();
    // No event loop runs here, so the deletion left pending by close() is carried out by hand.
    // Without this the slot would still hold the closed toast.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(manager->commonToast(2), nullptr);
    road->clock += 10;
    manager->showToast(TOAST_USER_LEFT, "refill", QPoint(), Qt::AlignBottom);
    ASSERT_NE(manager->commonToast(2), nullptr);
    EXPECT_EQ(manager->commonToast(2)->findChild<QLabel*>("labelText")->text(), "refill");
}

// A toast draws its band and the icon of its kind from its own sheet.
TEST_F(ToastTest, AToastCarriesItsSheetWithTheIconOfEachKind)
{
    manager->showToast(TOAST_COMMON, "styled", QPoint(), Qt::AlignBottom);
    CommonToastWidget* toast = manager->commonToast(0);
    ASSERT_NE(toast, nullptr);
    const QString sheet = toast->styleSheet();
    EXPECT_TRUE(sheet.contains("#toastBgFrame"));
    // Checks both that the sheet names the icon and that the name leads to a resource, as a wrong
    // path in a style sheet shows nothing instead of failing.
    for (const char* icon : {":/res/toast/toast_info.svg", ":/res/toast/toast_success.svg"}) {
        EXPECT_TRUE(sheet.contains(QLatin1String(icon))) << icon;
        EXPECT_TRUE(QFile::exists(QLatin1String(icon))) << icon;
    }
}

TEST_F(ToastTest, HiddenReferenceFallsBackToTheScreenAndUnknownKindsAndUninitialisedAreDropped)
{
    reference->hide();
    manager->showToast(TOAST_COMMON, "screen", QPoint(), Qt::AlignBottom);
    CommonToastWidget* toast = manager->commonToast(0);
    ASSERT_NE(toast, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The same rule as for slot 0 over the window, with the top of the primary screen in place of
    // the window's.
    EXPECT_EQ(toast->y(), screen.y() + 146 + toast->height());
    manager->showToast(42, "nothing", QPoint(), Qt::AlignBottom);
    // Slot 0 is taken by the first notice, so anything that was shown after it would appear in
    // slot 1. The same check serves for the notice sent after uninitialize().
    EXPECT_EQ(manager->commonToast(1), nullptr);
    Singleton<AppData>::instance()->uninitialize();
    manager->showToast(TOAST_COMMON, "after leave", QPoint(), Qt::AlignBottom);
    EXPECT_EQ(manager->commonToast(1), nullptr);
    // AppData outlives this test, so it is put back into its working state.
    Singleton<AppData>::instance()->reset();
}

TEST_F(ToastTest, RaiseHandToastListsUsersByIdAndShortensNames)
{
    road->names = {{"a1", "Alice"}, {"b2", "Bob"}, {"c3", "Christopher!"}};
    // An id without a name still creates and places the toast but isn't counted, and the label
    // keeps the text it was built with.
    manager->showToast(TOAST_HAND_RAISED, "ghost", QPoint(500, 300), Qt::AlignBottom);
    RaiseHandToastWidget* toast = manager->raiseHandToast();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->userCount(), 0);
    EXPECT_EQ(toast->text(), "TextLabel");
    // Below the point means 20 to the left and 10 down: (500, 300) gives (480, 310).
    EXPECT_EQ(toast->pos(), QPoint(480, 310));
    manager->showToast(TOAST_HAND_RAISED, "a1", QPoint(500, 300), Qt::AlignTop);
    manager->showToast(TOAST_HAND_RAISED, "b2", QPoint(500, 300), Qt::AlignTop);
    EXPECT_EQ(toast->allowSpeakText(), "View details");
    // Above the point, the toast's own height and the gap of 10 are both taken off, so the lower
    // edge ends 10 above it.
    EXPECT_EQ(toast->pos(), QPoint(480, 300 - toast->sizeHint().height() - 10));
    // Back to one user, so the button changes from "View details" to "Please speak".
    manager->showToast(TOAST_HAND_LOWERED, "b2", QPoint(), Qt::AlignBottom);
    EXPECT_TRUE(toast->text().contains("Alice"));
    EXPECT_EQ(toast->allowSpeakText(), "Please speak");
    manager->showToast(TOAST_HAND_RAISED, "c3", QPoint(), Qt::AlignBottom);
    EXPECT_TRUE(toast->text().contains("Christophe")) << toast->text().toStdString();
    // "Christopher!" has 12 characters and is cut to the first 10, "Christophe". The shorter text
    // alone would also match the full name, so the longer one must be absent.
    EXPECT_FALSE(toast->text().contains("Christopher"));
    manager->showToast(TOAST_HAND_LOWERED, "a1", QPoint(), Qt::AlignBottom);
    EXPECT_TRUE(toast->text().contains("Christophe..."));
    // Please speak for one user who is on stage only unmutes, and keeps the user.
    road->onStage["c3"] = true;
    // The whole list is compared, so an extra "on stage c3" would fail. The toast hides but c3
    // stays in it, since the hand is still up until a lowering arrives.
    toast->findChild<QPushButton*>("btnAllowSpeak")->click();
    EXPECT_EQ(road->calls, QStringList({"unmute c3"}));
    EXPECT_EQ(toast->userCount(), 1);
    EXPECT_FALSE(toast->isVisible());
    // The last user lowering hides it and it is still moved to the point.
    manager->showToast(TOAST_HAND_LOWERED, "c3", QPoint(-4000, -2500), Qt::AlignBottom);
    // The offsets are the same for a point off the screen: -4000 - 20 and -2500 + 10, so the
    // position isn't pulled back into view.
    EXPECT_EQ(toast->pos(), QPoint(-4020, -2490));
    manager->closeHandRaisingToast();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(manager->raiseHandToast(), nullptr);
}

TEST_F(ToastTest, RaiseHandTextShowsANameWithAPlaceholderAsItIs)
{
    // The second name contains "%1", the mark that QString::arg() fills in. If the count were put
    // in after the name, "50%1 off" would become "502 off" and the count's own place would be
    // affected too, hence the two checks below.
    road->names = {{"a1", "Ann"}, {"b2", "50%1 off"}};
    manager->showToast(TOAST_HAND_RAISED, "a1", QPoint(500, 300), Qt::AlignTop);
    manager->showToast(TOAST_HAND_RAISED, "b2", QPoint(500, 300), Qt::AlignTop);
    const QString text = manager->raiseHandToast()->text();
    EXPECT_TRUE(text.contains("50%1 off")) << text.toStdString();
    EXPECT_TRUE(text.contains("(2)")) << text.toStdString();
}

TEST_F(ToastTest, PluginTipsQueueThreeSecondsApartAndShortenLongTexts)
{
    CommonToastWidget tip(nullptr, road);
    // One character over the limit: 31 are cut to 30 plus three dots, and the tooltip keeps the
    // full text.
    const QString longText(31, QLatin1Char('x'));
    tip.showToast("t1", "/no/such/icon.png", longText, "{\"id\":\"t1\"}", true);
    auto* text = tip.findChild<QLabel*>("labelText");
    EXPECT_EQ(text->text(), QString(30, QLatin1Char('x')) + "...");
    EXPECT_EQ(text->toolTip(), longText);
    // The icon path leads to no file, so the label is hidden instead of left blank.
    EXPECT_TRUE(tip.findChild<QLabel*>("labelIcon")->isHidden());
    EXPECT_EQ(tip.closeTimer()->interval(), 5000);
    // Only one second after the first tip, so the second has to wait. Its timer gets 2100, which
    // is 100 more than the 2000 ms that remain of the three seconds.
    road->clock += 1000;
    tip.showToast("t2", "", "second", "{}", false);
    EXPECT_EQ(tip.queuedTips(), 1);
    EXPECT_TRUE(tip.queueTimer()->isActive());
    EXPECT_EQ(tip.queueTimer()->interval(), 2100);
    tip.showToast("t3", "", "third", "{}", false);
    // The queue now holds t2, t3 and t2 again: an id that is already waiting isn't merged.
    // Removing t2 takes both and leaves t3, while t1 stays on show.
    tip.showToast("t2", "", "again", "{}", false);
    // Removing an id that is only queued drops all of its queued tips.
    tip.removeTip("t2");
    EXPECT_EQ(tip.queuedTips(), 1);
    EXPECT_EQ(tip.currentTipId(), "t1");
    QSignalSpy opened(&tip, &CommonToastWidget::SgnOpenBtnClicked);
    // Opening hands out the JSON text given with t1 and moves straight on to t3 without waiting
    // for the queue timer, which starts over with the full 3000.
    tip.on_pushButtonOpen_clicked();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), "{\"id\":\"t1\"}");
    EXPECT_EQ(tip.currentTipId(), "t3");
    EXPECT_EQ(tip.queueTimer()->interval(), 3000);
}

// The tools' open tips go with the meeting window they showed over, the queued ones too: the next
// meeting's window shows only its own.
TEST_F(ToastTest, OpenToolTipsGoWithTheirMeetingWindow)
{
    // Finds tips among all top-level windows, as no pointer to them is asked of the manager here.
    // Pending deletions are carried out first, or a closed tip would still be listed. Other toasts
    // have neither a current id nor a queue and are left out.
    const auto tips = [] {
        QList<CommonToastWidget*> out;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<CommonToastWidget*>(w); t && (t->queuedTips() > 0 || !t->currentTipId().isEmpty()))
                out << t;
        return out;
    };
    manager->showOpenPluginTip("old1", "", "Vote", QJsonObject{{"id", "old1"}});
    // Less than three seconds after the first, so the second tip is queued on the same widget and
    // both cases are present when the window goes.
    road->clock += 1000;
    manager->showOpenPluginTip("old2", "", "Dice", QJsonObject{{"id", "old2"}});
    ASSERT_EQ(tips().size(), 1);
    ASSERT_EQ(tips()[0]->queuedTips(), 1);

    manager->setParent(QRect(), nullptr);  // the meeting window goes
    EXPECT_TRUE(tips().isEmpty()) << "the old meeting's tips outlived its window";

    QWidget next;
    next.setGeometry(100, 50, 1280, 720);
    next.show();
    manager->setParent(QRect(), &next);
    // Far past the three seconds, so the spacing after the old tips can't be a reason to queue the
    // new one.
    road->clock += 10000;
    manager->showOpenPluginTip("new", "", "Timer", QJsonObject{{"id", "new"}});
    ASSERT_EQ(tips().size(), 1);
    EXPECT_EQ(tips()[0]->currentTipId(), "new");
    EXPECT_EQ(tips()[0]->queuedTips(), 0);
    // The window is a local object, so the manager lets go of it before it is destroyed.
    manager->setParent(QRect(), nullptr);
}

TEST_F(ToastTest, StandaloneAndSyncingToastsSitOnTheTopLine)
{
    manager->showToast(TOAST_SYNCING, "History data syncing, please wait", QPoint(), Qt::AlignBottom);
    CommonToastWidget* syncing = manager->syncingToast();
    ASSERT_NE(syncing, nullptr);
    // Its own frameless tool window over the meeting window, shown without taking the focus.
    EXPECT_TRUE(syncing->isWindow());
    EXPECT_TRUE(syncing->windowFlags() & Qt::Tool);
    EXPECT_TRUE(syncing->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(syncing->isVisible());
    EXPECT_TRUE(reference->geometry().contains(syncing->geometry().center()));
    // On the line itself: no toast height is added, unlike slot 0 of the common toasts.
    EXPECT_EQ(syncing->pos(), QPoint(100 + 640 - syncing->width() / 2, 50 + 146));
    // A second syncing notice uses the widget already there, so the pointer must be the same.
    manager->showToast(TOAST_SYNCING, "again", QPoint(), Qt::AlignBottom);
    EXPECT_EQ(manager->syncingToast(), syncing);
    manager->closeSyncingToast();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(manager->syncingToast(), nullptr);
    manager->showExitScreenToast();
    ASSERT_NE(manager->exitScreenToast(), nullptr);
    // Clicks pass through the hint, so a double-click on it reaches what lies underneath.
    EXPECT_TRUE(manager->exitScreenToast()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The hint says what leaves: in a class a double click on the board is the board's.
    const auto hint = [&] {
        // Asks the manager for the toast each time, because the one from before
        // closeExitScreenToast() must not be used again.
        return manager->exitScreenToast()->findChild<QLabel*>("labelDoubleClick")->text().toStdString();
    };
    EXPECT_EQ(hint(), "Press Esc or double-click to exit full screen");
    manager->closeExitScreenToast();
    // Changed while no hint is open, as the wording is checked on a newly shown one.
    road->classroom = true;
    manager->showExitScreenToast();
    EXPECT_EQ(hint(), "Press Esc or double-click a video to exit full screen");
    manager->closeExitScreenToast();
}

}  // namespace

namespace {
// A notice goes by itself: 3 s on show, a 1 s fade, then its window is gone.
TEST_F(ToastTest, ToastsCloseByThemselves)
{
    manager->showToast(TOAST_STANDALONE, "The presenter has expanded the video area", QPoint(), Qt::AlignBottom);
    manager->showToast(TOAST_USER_JOINED, "Bob join the class", QPoint(), Qt::AlignBottom);
    // These pointers turn null when the widget is deleted, which is how the end of a toast is
    // seen; a plain pointer would be left dangling.
    QPointer<CommonToastWidget> common = manager->commonToast(0);
    QPointer<CommonToastWidget> standalone;
    // The standalone toast isn't in a slot, so it is picked out as the top-level toast that isn't
    // the common one.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<CommonToastWidget*>(w); t && t != common) standalone = t;
    ASSERT_FALSE(common.isNull());
    ASSERT_FALSE(standalone.isNull());
    // The toasts need about 4 s; the limit of 30 s only leaves room for a slow machine, as the
    // wait ends once both are gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return common.isNull() && standalone.isNull(); }, 30000));
}

// A toast reused while it fades (the oldest slot, the syncing toast) shows the new notice in full
// and keeps it for its 3 s: the fade of the old notice must not close it.
TEST_F(ToastTest, AToastReusedWhileItFadesKeepsTheNewNotice)
{
    manager->showToast(TOAST_SYNCING, "History data syncing, please wait", QPoint(), Qt::AlignBottom);
    QPointer<CommonToastWidget> syncing = manager->syncingToast();
    ASSERT_FALSE(syncing.isNull());
    // Lets the 3 s on show run out after 1 ms, so the fade starts almost at once. An opacity below
    // 1 then proves that the toast is caught in the middle of it.
    syncing->closeTimer()->start(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return syncing && syncing->windowOpacity() < 1.0; }, 30000));
    manager->showToast(TOAST_SYNCING, "History data syncing, please wait", QPoint(), Qt::AlignBottom);
    EXPECT_EQ(manager->syncingToast(), syncing.data());
    // Longer than the 1 s fade and shorter than the new 3 s: a fade still running from the old
    // notice would have closed the toast by now, while the new timer must have about 1.7 s left.
    QTest::qWait(1300);
    ASSERT_FALSE(syncing.isNull());
    EXPECT_EQ(syncing->windowOpacity(), 1.0);
    EXPECT_TRUE(syncing->closeTimer()->isActive());
    manager->closeSyncingToast();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(syncing.isNull());
}

// The meeting window placed by the window manager after the first notices (or dragged while they
// show): each toast on show keeps its place over the window.
TEST_F(ToastTest, ToastsFollowTheMeetingWindowWhileTheyShow)
{
    manager->showToast(TOAST_STANDALONE, "The presenter has expanded the video area", QPoint(), Qt::AlignBottom);
    manager->showToast(TOAST_USER_JOINED, "Bob join the class", QPoint(), Qt::AlignBottom);
    manager->showToast(TOAST_SYNCING, "History data syncing, please wait", QPoint(), Qt::AlignBottom);
    CommonToastWidget* common = manager->commonToast(0);
    CommonToastWidget* syncing = manager->syncingToast();
    CommonToastWidget* standalone = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<CommonToastWidget*>(w); t && t != common && t != syncing) standalone = t;
    ASSERT_TRUE(common && syncing && standalone);
    // Waiting for the move can take longer than the 3 s a toast lives, and the plain pointers used
    // below would then lead to deleted widgets.
    for (CommonToastWidget* t : {common, syncing, standalone}) t->closeTimer()->stop();  // they stay for the look
    reference->move(400, 300);
    // Everything is read anew on each try, because the window and the toasts move in separate
    // events. With the window at (400, 300) the line is at y = 446 and its middle at x = 1040; the
    // common toast sits one toast height below the line.
    auto placed = [&] {
        const QRect r = reference->geometry();
        const int cw = std::max(common->width(), common->sizeHint().width());
        return r.topLeft() == QPoint(400, 300) &&
               standalone->pos() == QPoint(r.x() + r.width() / 2 - standalone->width() / 2, r.y() + 146) &&
               syncing->pos() == QPoint(r.x() + r.width() / 2 - syncing->width() / 2, r.y() + 146) &&
               common->pos() == QPoint(r.x() + r.width() / 2 - cw / 2, r.y() + 146 + common->height());
    };
    EXPECT_TRUE(QTest::qWaitFor(placed, 20000))
        << reference->geometry().x() << "," << reference->geometry().y() << " standalone at " << standalone->x()
        << "," << standalone->y();
    manager->closeSyncingToast();
    // Its timer is stopped and TearDown() only deletes the toasts in the slots, so this one has to
    // be closed here.
    standalone->close();
}

TEST_F(ToastTest, TheRaiseHandBubbleGoesAlongWhenTheMeetingWindowMoves)
{
    road->names = {{"a1", "Alice"}};
    manager->showToast(TOAST_HAND_RAISED, "a1", QPoint(500, 700), Qt::AlignTop);
    RaiseHandToastWidget* bubble = manager->raiseHandToast();
    ASSERT_NE(bubble, nullptr);
    // The starting positions are read once the bubble is on show, so that its first placement
    // isn't mistaken for part of the move.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bubble->isVisible(); }, 5000));
    const QPoint before = bubble->pos();
    const QPoint was = reference->pos();
    reference->move(was + QPoint(250, 120));
    // Compares with the distance the window really moved, not with (250, 120), since the window
    // manager may put it somewhere else. The bubble belongs to a point and isn't centred, so it
    // keeps its offset from the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bubble->pos() == before + reference->pos() - was; }, 20000))
        << "bubble at " << bubble->x() << "," << bubble->y() << ", window moved by " << (reference->pos() - was).x()
        << "," << (reference->pos() - was).y();
    manager->closeHandRaisingToast();
}
}  // namespace
