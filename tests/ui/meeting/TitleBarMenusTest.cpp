#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "AppData.h"
#include "DisplayModeWidget.h"
#include "SkinManageDlg.h"
#include "TitleBarView.h"
#include "util/Singleton.h"

namespace {

// What the title bar asked; the answers come from the fields.
struct TitleLog {
    int mode = 1;
    bool host = false, inMeeting = true, answer = false, allWhite = false, locked = false;
    int asked = 0, menus = 0, abouts = 0;
    QStringList changes, stored, loaded, skins, toasts;
    QList<bool> transparence;
};

TitleBarRoad fakeRoad(TitleLog* log, std::function<QWidget*(QWidget*)> dialog = {})
{
    TitleBarRoad r;
    r.roomMode = [log] { return log->mode; };
    r.isMeHost = [log] { return log->host; };
    r.isInMeeting = [log] { return log->inMeeting; };
    r.askSyncMode = [log](QWidget*) {
        ++log->asked;
        return log->answer;
    };
    r.changeRoomMode = [log](int mode, bool sync) { log->changes << QString("%1 %2").arg(mode).arg(sync); };
    r.canSwitchRoomMode = [log] { return !log->locked; };
    r.showToast = [log](const QString& text) { log->toasts << text; };
    r.showMoreMenu = [log](QWidget*, QPoint) { ++log->menus; };
    r.makeSkinDialog = std::move(dialog);
    r.showAbout = [log](QWidget*) { ++log->abouts; };
    r.backgroundAllWhite = [log] { return log->allWhite; };
    r.storeBackground = [log](const QString& image) { log->stored << image; };
    r.loadBackground = [log](const QString& path, bool white) { log->loaded << QString("%1 %2").arg(path).arg(white); };
    r.skinChanged = [log](const QString& image) { log->skins << image; };
    r.transparenceChanged = [log](bool white) { log->transparence << white; };
    return r;
}

}  // namespace

TEST(TitleBarMenusTest, RoomModeChoiceAsksOnlyTheHostChangesOnlyInAMeetingAndNotWhileHeld)
{
    struct Case {
        int current, menuId;
        bool host, answer, inMeeting;
        int asked;
        const char* change;  // empty: no change
        bool locked = false;  // the host holds everyone to his mode
    };
    const Case cases[] = {
        {2, 605, true, true, true, 0, ""},      // already teaching: nothing, no question
        {1, 605, false, true, true, 0, "2 0"},  // a participant changes without a question, unsynchronised
        {1, 605, true, false, true, 1, "2 0"},  // the host's "No" still changes, unsynchronised
        {1, 605, true, true, true, 1, "2 1"},
        {2, 604, true, true, false, 1, ""},     // asked, but out of the meeting nothing changes
        {2, 604, false, false, true, 0, "1 0"},
        {1, 605, false, true, true, 0, "", true},  // the host holds the mode: only the toast
        {2, 604, false, true, true, 0, "", true},
        {2, 605, false, true, true, 0, "", true},  // already in it: no toast either
    };
    for (const Case& c : cases) {
        TitleLog log;
        log.mode = c.current;
        log.host = c.host;
        log.answer = c.answer;
        log.inMeeting = c.inMeeting;
        log.locked = c.locked;
        TitleBarView bar;
        bar.setRoad(fakeRoad(&log));
        QSignalSpy modes(&bar, &TitleBarView::modeChanged);
        bar.meetingModeItemSelected(c.menuId);
        const QString change = QString::fromLatin1(c.change);
        EXPECT_EQ(log.asked, c.asked) << c.current << " " << c.menuId;
        EXPECT_EQ(log.changes, change.isEmpty() ? QStringList() : QStringList{change}) << c.current << " " << c.menuId;
        EXPECT_EQ(log.toasts, log.locked && c.current != (c.menuId == 605 ? 2 : 1)
                                  ? QStringList{"IDS_MODE_BE_LOCKED_BY_HOST"} : QStringList()) << c.current << " " << c.menuId;
        ASSERT_EQ(modes.size(), change.isEmpty() ? 0 : 1);
        if (!change.isEmpty()) {
            EXPECT_EQ(modes[0][0].toInt(), change.left(1).toInt());
            EXPECT_EQ(modes[0][1].toBool(), change.endsWith('1'));
        }
    }
}

TEST(TitleBarMenusTest, SkinChoicePaintsTheFoldersDefaultOnlyForAnAllWhiteClassroom)
{
    struct Case {
        int mode;
        bool wasWhite, white;
        const char* loaded;
        QList<bool> transparence;
    };
    const Case cases[] = {
        {2, false, true, "/skins/default 1", {true}},
        {2, true, true, "/skins/default 1", {}},
        {2, true, false, "/skins/a.png 0", {false}},
        {1, false, true, "/skins/a.png 1", {}},  // a meeting never changes the transparency
    };
    for (const Case& c : cases) {
        TitleLog log;
        log.mode = c.mode;
        log.allWhite = c.wasWhite;
        TitleBarView bar;
        bar.setRoad(fakeRoad(&log));
        bar.onSkinSelected("/skins/a.png", c.white);
        EXPECT_EQ(log.stored, QStringList{"/skins/a.png"});
        EXPECT_EQ(log.loaded, QStringList{c.loaded}) << c.mode << c.wasWhite << c.white;
        EXPECT_EQ(log.skins, QStringList{"/skins/a.png"});
        EXPECT_EQ(log.transparence, c.transparence) << c.mode << c.wasWhite << c.white;
    }
}

TEST(TitleBarMenusTest, MoreMenuItemsReachTheSkinDialogTheModeTheAboutBoxAndFullScreen)
{
    QTemporaryDir builtIn, user;
    TitleLog log;
    int made = 0;
    QWidget window;
    auto* bar = new TitleBarView(&window);
    bar->setRoad(fakeRoad(&log, [&](QWidget* parent) -> QWidget* {
        ++made;
        return new SkinManageDlg(parent, SkinFolders{builtIn.path(), user.path(), {}});
    }));
    window.show();
    QSignalSpy full(bar, &TitleBarView::fullScreen);
    QAction action;
    for (int id : {38, 38}) {
        action.setProperty("id", id);
        bar->onMoreMenuClicked(&action);
    }
    EXPECT_EQ(made, 1);  // one dialog serves every request
    auto* dlg = qobject_cast<SkinManageDlg*>(bar->skinDialog());
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->isVisible());
    emit dlg->selected(user.filePath("b.png"), false);
    EXPECT_EQ(log.stored, QStringList{user.filePath("b.png")});

    action.setProperty("id", 605);
    bar->onMoreMenuClicked(&action);
    EXPECT_EQ(log.changes, QStringList{"2 0"});
    EXPECT_FALSE(dlg->isVisible());  // a mode change hides the dialog

    action.setProperty("id", 624);
    bar->onMoreMenuClicked(&action);
    EXPECT_EQ(log.abouts, 1);

    action.setProperty("id", 53);
    bar->onMoreMenuClicked(&action);
    ASSERT_EQ(full.size(), 1);
    EXPECT_TRUE(full[0][0].toBool());

    // A second click within 300 ms of the first is ignored.
    auto* more = bar->findChild<QToolButton*>("toolButtonMore");
    ASSERT_TRUE(more);
    more->click();
    more->click();
    EXPECT_EQ(log.menus, 1);
}

TEST(TitleBarMenusTest, TheLayoutButtonFollowsTheChoiceAndGreysWhileAnothersShareIsViewed)
{
    TitleLog log;
    bool viewingOther = false;
    std::optional<int> appMode = 1;
    TitleBarRoad road = fakeRoad(&log);
    road.isViewOtherSharing = [&] { return viewingOther; };
    road.recordAppMode = [&] { return appMode; };
    TitleBarView bar;
    bar.setRoad(road);
    auto* button = bar.findChild<QToolButton*>("toolButtonLayoutType");
    ASSERT_TRUE(button && bar.displayModeWidget());
    QSignalSpy layouts(&bar, &TitleBarView::layoutChanged);
    QSignalSpy modes(&bar, &TitleBarView::modeChanged);

    bar.onLayoutSelected(0);
    EXPECT_EQ(button->property("layout").toString(), "grid");
    bar.onLayoutSelected(1);
    EXPECT_EQ(button->property("layout").toString(), "speaker");
    ASSERT_EQ(layouts.size(), 2);
    EXPECT_EQ(layouts[1][0].toInt(), 1);

    // Another's share: the speaker look, greyed; a choice meanwhile changes nothing.
    bar.handleShareStatusChanged(4, "ann");
    EXPECT_EQ(button->property("layout").toString(), "sp_disabled");
    EXPECT_FALSE(button->isEnabled());
    viewingOther = true;
    bar.onLayoutSelected(0);
    EXPECT_EQ(layouts.size(), 2);
    viewingOther = false;
    bar.handleShareStatusChanged(5, "ann");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->property("layout").toString(), "speaker") << "the layout chosen before";

    // Our own share's end brings the room mode back to the meeting record's.
    bar.handleShareStatusChanged(3, {});
    EXPECT_TRUE(modes.isEmpty()) << "the record's mode is the room's";
    appMode = 2;
    bar.handleShareStatusChanged(3, {});
    ASSERT_EQ(modes.size(), 1);
    EXPECT_EQ(modes[0][0].toInt(), 2);
    EXPECT_TRUE(button->isHidden()) << "no layout choice in a class";

    log.mode = 1;
    bar.onDualMonitorEnabled(true);
    EXPECT_TRUE(button->isHidden());
    bar.onDualMonitorEnabled(false);
    EXPECT_FALSE(button->isHidden());
    Singleton<AppData>::instance()->reset();
}

// The layout pop-up may stand open while the host makes the room a class: it goes, and a choice
// from it that still comes leaves the class's layout alone.
TEST(TitleBarMenusTest, ALayoutChoiceFromAPopUpOpenWhileTheRoomBecameAClassDoesNothing)
{
    TitleLog log;
    log.mode = 1;
    TitleBarRoad road = fakeRoad(&log);
    TitleBarView bar;
    bar.setRoad(road);
    bar.show();
    auto* button = bar.findChild<QToolButton*>("toolButtonLayoutType");
    DisplayModeWidget* popUp = bar.displayModeWidget();
    ASSERT_TRUE(button && popUp);
    auto* gallery = popUp->findChild<QToolButton*>("toolButtonGongGe");
    ASSERT_TRUE(gallery);
    Singleton<AppData>::instance()->preferredVideoLayout = 1;
    bar.updateMeetingModeText(1);
    QTRY_COMPARE(popUp->mode(), 1);
    QSignalSpy layouts(&bar, &TitleBarView::layoutChanged);

    button->click();
    ASSERT_TRUE(popUp->isVisible());
    log.mode = 2;
    bar.onRecvModeChanged(2, true);
    EXPECT_FALSE(popUp->isVisible()) << "the pop-up outlived its button";
    gallery->click();  // the click that was on its way
    EXPECT_TRUE(layouts.isEmpty()) << "a class was given the gallery";

    log.mode = 1;
    bar.onRecvModeChanged(1, true);
    QTRY_COMPARE(popUp->mode(), 1);
    gallery->click();
    ASSERT_EQ(layouts.size(), 1);
    EXPECT_EQ(layouts[0][0].toInt(), 0);
}

// A rejoin tells nothing of the end of a share viewed before it: the layout choice comes back with
// it, and a share still running in the rejoined meeting greys it again.
TEST(TitleBarMenusTest, ARejoinGivesBackTheLayoutChoiceAViewedShareTook)
{
    TitleLog log;
    TitleBarRoad road = fakeRoad(&log);
    TitleBarView bar;
    bar.setRoad(road);
    auto* button = bar.findChild<QToolButton*>("toolButtonLayoutType");
    ASSERT_TRUE(button && bar.displayModeWidget());
    Singleton<AppData>::instance()->preferredVideoLayout = 0;
    bar.onLayoutSelected(0);
    bar.handleShareStatusChanged(4, "ann");
    ASSERT_FALSE(button->isEnabled());

    bar.reInit();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->property("layout").toString(), "grid") << "the layout chosen before the share";
    QTRY_COMPARE(bar.displayModeWidget()->mode(), 0);

    bar.handleShareStatusChanged(4, "ann");
    EXPECT_FALSE(button->isEnabled());
    // A rejoin with no share viewed leaves the choice as it is.
    bar.handleShareStatusChanged(5, "ann");
    bar.onLayoutSelected(1);
    bar.reInit();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->property("layout").toString(), "speaker");
}

// A mode the host imposes while we share is the conference manager's at once, but the window stays
// as it was until the share ends; the end then brings it, and once only.
TEST(TitleBarMenusTest, AModeImposedDuringOurShareReachesTheWindowWhenTheShareEnds)
{
    TitleLog log;
    std::optional<int> appMode = 1;
    TitleBarRoad road = fakeRoad(&log);
    road.recordAppMode = [&] { return appMode; };
    TitleBarView bar;
    bar.setRoad(road);
    auto* button = bar.findChild<QToolButton*>("toolButtonLayoutType");
    ASSERT_TRUE(button);
    bar.updateMeetingModeText(1);
    QSignalSpy modes(&bar, &TitleBarView::modeChanged);

    log.mode = 2;
    appMode = 2;
    bar.handleShareStatusChanged(3, {});
    ASSERT_EQ(modes.size(), 1);
    EXPECT_EQ(modes[0][0].toInt(), 2);
    EXPECT_TRUE(button->isHidden()) << "no layout choice in a class";
    bar.handleShareStatusChanged(3, {});
    EXPECT_EQ(modes.size(), 1);
    Singleton<AppData>::instance()->reset();
}

// A class has no layout button and no 3D offer; back in a meeting the host sees both again.
TEST(TitleBarMenusTest, AChosenRoomModeShowsOrHidesTheLayoutAndThe3DButtons)
{
    TitleLog log;
    log.host = true;
    log.answer = true;
    TitleBarRoad road = fakeRoad(&log);
    road.changeRoomMode = [&log](int mode, bool) { log.mode = mode; };
    road.canSwitchTo3D = [] { return true; };
    TitleBarView bar;
    bar.setRoad(road);
    auto* layout = bar.findChild<QToolButton*>("toolButtonLayoutType");
    auto* to3D = bar.findChild<QToolButton*>("toolButtonSwitchTo3D");
    ASSERT_TRUE(layout && to3D);
    bar.meetingModeItemSelected(605);
    EXPECT_TRUE(layout->isHidden());
    EXPECT_TRUE(to3D->isHidden());
    bar.meetingModeItemSelected(604);
    EXPECT_FALSE(layout->isHidden());
    EXPECT_FALSE(to3D->isHidden());
}
