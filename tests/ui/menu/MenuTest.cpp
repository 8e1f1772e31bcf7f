#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidgetAction>
#include <functional>

#include "AppData.h"
#include "CustomMenu.h"
#include "MeetingMenuManager.h"
#include "MenuFakes.h"
#include "MenuLinks.h"
#include "AppConfig.h"
#include "hubs/PluginMgr.h"
#include "hubs/ToolPanelHub.h"
#include "util/Singleton.h"

namespace {

// Entries without an "id" property, such as headings, are left out, so the result can be shorter
// than menu->actions(). A null menu gives the same empty list as a menu with no numbered entries,
// which is why tests that care check the pointer first.
QList<int> ids(QMenu* menu)
{
    QList<int> out;
    if (!menu) return out;
    for (QAction* a : menu->actions())
        if (a->property("id").isValid()) out << a->property("id").toInt();
    return out;
}

// Shared fixture for tests that need a manager over a fake road. The test and the manager hold the
// same road object, so a field changed in the test body counts from the manager's next look at it.
class MenuTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The singleton outlives a single test, so what an earlier test stored in it has to be
        // cleared before a new manager is built on it.
        Singleton<AppData>::instance()->reset();
        Singleton<AppData>::instance()->multiCameraEnabled = false;
        Singleton<AppData>::instance()->currentVideoLayout = 0;
        road = std::make_shared<FakeMenuRoad>();
        // The values are positional: the third is set for "boss" alone and the fourth for "me"
        // alone. Reordering the fields of MenuUser would change these users without a compile
        // error where the types still fit.
        road->users["me"] = MenuUser{"me", "Me", false, true};
        road->users["boss"] = MenuUser{"boss", "Boss", true, false};
        road->users["ann"] = MenuUser{"ann", "Ann", false, false};
        manager = std::make_unique<MeetingMenuManager>(road);
        parent = new QWidget;
    }
    void TearDown() override
    {
        // The widget goes first, while the manager still exists, so whatever is torn down with it
        // can still reach the manager.
        delete parent;
        manager.reset();
    }
    // Opens the menu on a video tile and hides it at once, so no popup stays up between cases. It
    // is hidden rather than closed because these menus carry WA_DeleteOnClose, and the caller
    // still has to read the returned pointer.
    CustomMenu* tileMenu(const std::wstring& uid)
    {
        CustomMenu* menu = manager->showVideoMoreMenu(L"s1", uid, parent, nullptr, QPoint(400, 300));
        if (menu) menu->hide();
        return menu;
    }
    std::shared_ptr<FakeMenuRoad> road;
    std::unique_ptr<MeetingMenuManager> manager;
    QWidget* parent = nullptr;
};

// Table test of which entries a tile menu offers. The order of the ids counts too, as whole lists
// are compared.
TEST_F(MenuTest, TileMenuEntriesByModeRoleAndUser)
{
    road->users["ann"].audioMuted = true;
    road->users["ann"].onStage = true;
    // The eighth value is set for this user alone. In the table below it leaves a single entry, 0,
    // where the host otherwise gets a camera entry as well.
    road->users["sip"] = MenuUser{"sip", "Phone", false, false, false, false, false, true};
    struct Case {
        int mode;
        bool host;
        int layout;
        std::wstring uid;
        QList<int> expected;
    };
    // A muted microphone swaps entry 0 for 1: "ann" is muted and gets 1, while "me" gets 0. In
    // mode 2 the host also gets 52 and 51 for "ann", who is on stage. The row with layout 3 has no
    // 43, which the row with layout 0 on "boss" has.
    const Case cases[] = {
        {2, false, 0, L"ann", {}},
        {2, true, 0, L"boss", {43, 45, 44, 46}},
        {2, true, 3, L"me", {45, 44, 46}},
        {2, true, 0, L"ann", {1, 3, 52, 51}},
        {1, true, 0, L"sip", {0}},
        {1, false, 0, L"ann", {}},
        {1, false, 0, L"me", {0, 3}},
        {1, true, 0, L"ann", {1, 3}},
    };
    for (const Case& c : cases) {
        // Mode, role and layout have to be in place before the menu opens, since the entries are
        // chosen at that moment.
        road->mode = c.mode;
        road->host = c.host;
        Singleton<AppData>::instance()->currentVideoLayout = c.layout;
        CustomMenu* menu = tileMenu(c.uid);
        // A menu without numbered entries is still a menu: the rows that expect an empty list also
        // need a non-null pointer. Null is kept for a user the road doesn't know, as checked after
        // the loop.
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(ids(menu), c.expected) << c.mode << c.host << QString::fromStdWString(c.uid).toStdString();
        EXPECT_EQ(menu->property("uid").toString(), QString::fromStdWString(c.uid));
    }
    EXPECT_EQ(tileMenu(L"nobody"), nullptr);
}

// Covers the participant list's menu and the question whether a row shows a button for it. The two
// must agree with the local role, so road->host is switched between the checks.
TEST_F(MenuTest, ParticipantMenuAndMoreButton)
{
    road->host = true;
    CustomMenu* menu = manager->showMoreMenuEx(L"ann", parent, nullptr, QPoint(10, 10), Qt::AlignLeft);
    ASSERT_NE(menu, nullptr);
    menu->hide();
    EXPECT_EQ(ids(menu), QList<int>({0, 3, 6, 7, 8}));
    road->host = false;
    menu = manager->showMoreMenuEx(L"ann", parent, nullptr, QPoint(10, 10), Qt::AlignLeft);
    ASSERT_NE(menu, nullptr);
    menu->hide();
    // Without the host role the five entries shrink to the single id 13, so the menu still opens.
    EXPECT_EQ(ids(menu), QList<int>({13}));
    EXPECT_TRUE(manager->needShowMoreButton(L"me"));
    EXPECT_FALSE(manager->needShowMoreButton(L"ann"));
    road->host = true;
    EXPECT_TRUE(manager->needShowMoreButton(L"ann"));
    // Being host isn't enough for a button on any row: "boss" gets none even then, and neither
    // does an unknown user.
    EXPECT_FALSE(manager->needShowMoreButton(L"boss"));
    EXPECT_FALSE(manager->needShowMoreButton(L"nobody"));
}

// Pins the mapping from entry ids to road calls. The ids are a contract between the code that
// builds the menus and onMoreMenuClicked, so renumbering one side alone fails here.
TEST_F(MenuTest, DispatcherTurnsIdsIntoCalls)
{
    road->host = true;
    // Starting values for two rows of the table: a reward of 4 makes entry 52 send 4 + 1 = 5, and
    // an authorized user is what entry 48 withdraws from with a 0.
    road->users["ann"].reward = 4;
    road->users["ann"].authorized = true;
    const std::pair<int, QString> table[] = {
        {0, "device ann 2 1"},  {1, "device ann 2 0"},     {2, "device ann 0 1"},   {3, "device ann 0 0"},
        {7, "host ann"},        {8, "kick ann"},           {9, "hand ann 1"},       {10, "hand ann 0"},
        {16, "record 16"},      {19, "record 19"},         {22, "record privilege 0"}, {23, "record privilege 1"},
        {25, "invite link"},    {26, "invite call"},     {30, "display 0"},       {42, "live board 1"},
        {43, "reset view"},     {46, "downstage all"},     {48, "authorize ann 0"}, {49, "device ann 2 1"},
        {51, "downstage ann"},  {52, "reward ann 5"},
    };
    for (const auto& [id, call] : table) {
        road->calls.clear();
        manager->onMoreMenuClicked(id, L"ann", nullptr);
        ASSERT_FALSE(road->calls.isEmpty()) << id;
        // Only the last call is compared, so a command may record something else first, such as a
        // question, and still pass. The list is cleared before each id to keep an older call from
        // standing in for a missing one.
        EXPECT_EQ(road->calls.last(), call) << id;
    }
    // The two chat ids are checked apart from the table because their request runs on a worker. It
    // is collected with nextChatCall() instead of being read from road->calls right after the
    // click.
    for (const auto& [id, call] : {std::pair{606, "chat ann 1"}, std::pair{607, "chat ann 0"}}) {
        manager->onMoreMenuClicked(id, L"ann", nullptr);
        EXPECT_EQ(road->nextChatCall(), call) << id;
    }
    // Renaming sends no road command here; it is announced by a signal whose second argument is
    // the user's present name.
    QSignalSpy rename(manager.get(), &MeetingMenuManager::sigChangeNickName);
    manager->onMoreMenuClicked(6, L"ann", parent);
    ASSERT_EQ(rename.count(), 1);
    EXPECT_EQ(rename.at(0).at(1).toString(), "Ann");
    road->calls.clear();
    // An unknown id, and a known id for a user who isn't in the meeting, must both pass without a
    // call.
    manager->onMoreMenuClicked(999, L"ann", nullptr);
    manager->onMoreMenuClicked(52, L"nobody", nullptr);
    EXPECT_TRUE(road->calls.isEmpty());
}

// An entry does what it reads, also when the user's state changed while the menu stood open.
TEST_F(MenuTest, AnAuthorizeEntryChosenLateDoesWhatItReads)
{
    road->host = true;
    road->mode = 2;
    road->brushAuth = true;
    // Both directions are run. A menu opened while "ann" is not authorized holds 47, which must
    // send 1; one opened while she is authorized holds 48, which must send 0.
    for (const bool authorizedAtOpen : {false, true}) {
        road->users["ann"].authorized = authorizedAtOpen;
        CustomMenu* menu = tileMenu(L"ann");
        ASSERT_TRUE(menu);
        const int entry = authorizedAtOpen ? 48 : 47;
        QAction* action = nullptr;
        // An action without an id reads as 0 from toInt(), which can't be mistaken for 47 or 48.
        for (QAction* a : menu->actions())
            if (a->property("id").toInt() == entry) action = a;
        ASSERT_TRUE(action) << entry;
        // The state flips behind the open menu. A handler that merely negated the current state
        // would now send the opposite of the entry's text: for 47 it would find true and send 0
        // instead of 1.
        road->users["ann"].authorized = !authorizedAtOpen;
        road->calls.clear();
        action->trigger();
        EXPECT_EQ(road->calls, QStringList({QString("authorize ann %1").arg(entry == 47)})) << entry;
        // tileMenu() only hid the menu, so delete-on-close hasn't taken effect and the loop frees
        // it itself.
        delete menu;
    }
}

// The role is checked when a command is dispatched, not just when the menu is built: the ids are
// sent directly here, as if from a menu opened before the role was lost.
TEST_F(MenuTest, HostCommandsNeedTheLocalHostRole)
{
    road->host = false;
    for (int id : {0, 1, 2, 3, 6, 7, 8, 10, 22, 43, 44, 46, 47, 48, 49, 51, 52, 606, 607}) {
        road->calls.clear();
        manager->onMoreMenuClicked(id, L"ann", nullptr);
        EXPECT_TRUE(road->calls.isEmpty()) << id;
    }
    // Chat requests are kept apart from road->calls, so the refusal of 606 and 607 needs its own
    // look.
    EXPECT_TRUE(road->chatCallsNow().isEmpty());
    // The own microphone, camera and hand stay the user's own.
    road->calls.clear();
    // Still without the host role: 0, 3 and 10 were refused for "ann" just above and pass for
    // "me", so the target user decides as well as the role.
    for (int id : {0, 3, 9, 10}) manager->onMoreMenuClicked(id, L"me", nullptr);
    EXPECT_EQ(road->calls, QStringList({"device me 2 1", "device me 0 0", "hand me 1", "hand me 0"}));
}

// The chat mute's server call blocks until the server answers: the menu hands it to a worker and
// the meeting window goes on meanwhile.
TEST_F(MenuTest, ChatMuteGoesOnWhileItsRequestRuns)
{
    road->host = true;
    // The fake holds the request back until releaseChat(), which this thread calls only after the
    // click has returned. An empty list right after the click therefore shows that the menu did
    // not wait for the request to finish.
    road->holdChat = true;
    manager->onMoreMenuClicked(606, L"ann", nullptr);
    EXPECT_TRUE(road->chatCallsNow().isEmpty()) << "the menu waited for the mute's request";
    road->releaseChat();
    EXPECT_EQ(road->nextChatCall(), "chat ann 1");
}

// Three rounds with the same live stream: the question answered with no, answered with yes, and a
// modal state in which nothing is asked.
TEST_F(MenuTest, SetHostAsksToStopTheLiveButHandsOverEitherWay)
{
    // Through the hub, as the participant list asks: true says the manager took it on.
    MenuManager* hub = manager.get();
    road->host = true;
    // The question comes up with both flags set: the rule that asks for the live to stop, and a
    // live that is running.
    road->stopLiveRule = true;
    road->living = true;
    EXPECT_TRUE(hub->makeNewHost(L"ann"));
    EXPECT_EQ(road->calls, QStringList({"ask stop live", "host ann"}));
    road->calls.clear();
    road->stopLiveAnswer = true;
    EXPECT_TRUE(hub->makeNewHost(L"ann"));
    // Whole lists are compared, so the order is fixed too: the question, then the stop, then the
    // handover. In the round before, a no left out the stop but not the handover.
    EXPECT_EQ(road->calls, QStringList({"ask stop live", "stop live", "host ann"}));
    road->calls.clear();
    // With the modal flag set the request still returns true, yet neither the question nor the
    // handover is recorded. A caller can't read true as "the host has changed".
    road->modal = true;
    EXPECT_TRUE(hub->makeNewHost(L"ann"));
    EXPECT_TRUE(road->calls.isEmpty());
}

// A parent that hears the speaker's mute, as the share toolbar does.
class SpeakerMuteListener : public QWidget {
    Q_OBJECT
public:
    int heard = 0;
public slots:
    // The manager knows this object only as a QWidget and the test connects nothing, so the slot
    // is reached by name through Qt's meta-object. Its name and bool parameter must stay as they
    // are, and the MenuTest.moc include at the end supplies the meta-object code.
    void onSlotSpeakerMuteChanged(bool) { ++heard; }
};

// Opening the menu three times for the same parent must not stack up connections. One connection
// per opening would make a single change count three times.
TEST_F(MenuTest, ASpeakerMenuOpenedAgainHearsOneMuteChangeOnce)
{
    road->speakerList = QList<MenuDevice>{MenuDevice{"alsa.out.1", "Built-in", true}};
    SpeakerMuteListener listener;
    for (int opening = 0; opening < 3; ++opening) {
        CustomMenu* menu = manager->showSpeakerDeviceMenuEx(&listener, QPoint(100, 100), Qt::AlignLeft);
        ASSERT_NE(menu, nullptr);
        menu->hide();
    }
    emit manager->sigSpeakerMuteChanged(true);
    // The call may arrive queued, so the test first waits for one delivery. Draining the event
    // queue afterwards gives any surplus calls the chance to raise the counter before it is
    // compared with 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.heard > 0; }));
    QCoreApplication::processEvents();  // every queued call of the one change is posted by now
    EXPECT_EQ(listener.heard, 1);
}

// Tells three cases apart: a list with real devices, a list that is empty or holds only the
// placeholder, and a list that isn't available at all. Only the first opens a menu.
TEST_F(MenuTest, DeviceMenusCountRealDevices)
{
    const MenuDevice placeholder{"default", "Default", false};
    const MenuDevice one{"alsa.out.1", "Built-in", true};
    // This name contains the word "default" although its id is that of a real device, so a search
    // for that word in the name would mistake it for the placeholder.
    const MenuDevice two{"alsa.out.2", "USB default speaker", false};
    // One real device is a device; only the placeholder or nothing is none.
    road->speakerList = QList<MenuDevice>{one};
    CustomMenu* menu = manager->showSpeakerDeviceMenuEx(parent, QPoint(100, 100), Qt::AlignLeft);
    ASSERT_NE(menu, nullptr);
    menu->hide();
    EXPECT_EQ(ids(menu), QList<int>({200}));
    for (const QList<MenuDevice>& none : {QList<MenuDevice>{}, QList<MenuDevice>{placeholder}}) {
        road->speakerList = none;
        EXPECT_EQ(manager->showSpeakerDeviceMenuEx(parent, QPoint(), Qt::AlignLeft), nullptr);
        road->micList = none;
        EXPECT_EQ(manager->showMicrophoneDeviceMenuEx(parent, QPoint(), Qt::AlignLeft), nullptr);
    }
    road->micList = QList<MenuDevice>{placeholder, one, two};
    road->speakerList = QList<MenuDevice>{one, two};
    menu = manager->showAudioDeviceMenu(parent, nullptr, QPoint(100, 100), Qt::AlignTop);
    ASSERT_NE(menu, nullptr);
    menu->hide();
    // Device entries share one id per kind: 300 for each of the three microphones, then 200 for
    // each of the two speakers. The placeholder is listed as well, as long as real devices stand
    // beside it.
    EXPECT_EQ(ids(menu), QList<int>({300, 300, 300, 200, 200, 37, 34}));
    // Index 1 is the first microphone, because an action that is not a device comes before it.
    EXPECT_EQ(menu->actions()[1]->text(), "default (Default)");
    EXPECT_EQ(menu->actions()[1]->property("position").toString(), "bottom");
    // Resetting drops the list itself, which differs from setting an empty one. The combined menu
    // then doesn't open, though the microphone list still has its three devices.
    road->speakerList.reset();
    EXPECT_EQ(manager->showAudioDeviceMenu(parent, nullptr, QPoint(), Qt::AlignTop), nullptr);
}

// Follows one camera list through single mode, multi-camera mode and back. The steps build on each
// other: what the manager published earlier is still there when the menu opens again.
TEST_F(MenuTest, CameraMenuSingleAndMultiMode)
{
    road->cameraList = QList<MenuDevice>{{"cam1", "Front", false}, {"cam2", "Back", true}};
    AppData* appData = Singleton<AppData>::instance();
    appData->selfVideoMuted = true;
    CustomMenu* menu = manager->showVideoDeviceMenu(parent, nullptr, QPoint(100, 100), Qt::AlignLeft);
    ASSERT_NE(menu, nullptr);
    menu->hide();
    // Opening the menu is enough to publish the camera the list marks as current; nothing has been
    // clicked yet.
    EXPECT_EQ(manager->selectedCameras(), QList<QString>({"cam2"}));
    QList<QAction*> actions = menu->actions();
    // The cameras start at index 1, in list order: cam1 at 1, cam2 at 2.
    EXPECT_FALSE(actions[1]->isChecked());
    EXPECT_TRUE(actions[2]->isChecked());
    QAction* multi = nullptr;
    for (QAction* a : actions)
        if (a->property("id").toInt() == 33) multi = a;
    ASSERT_NE(multi, nullptr);
    // Entry 33 is in the menu but greyed out while selfVideoMuted is set.
    EXPECT_FALSE(multi->isEnabled());
    // Multi-camera mode: both captures running, both checked; unchecking one stops only it.
    road->effectsOn = true;
    // Entering the mode also turns the effects off, which is why they were switched on just
    // before.
    manager->setMultiCameraStatus(true);
    EXPECT_FALSE(road->effectsOn);
    // cam1 is reported as capturing in addition to cam2, so the next menu shows two check marks
    // instead of moving the one.
    manager->onExternalVideoCaptureStateChanged("cam1", 1);
    menu = manager->showVideoDeviceMenu(parent, nullptr, QPoint(100, 100), Qt::AlignLeft);
    ASSERT_NE(menu, nullptr);
    menu->hide();
    actions = menu->actions();
    EXPECT_TRUE(actions[1]->isChecked());
    EXPECT_TRUE(actions[2]->isChecked());
    road->calls.clear();
    // Qt flips a checkable action before it emits triggered, so the test unchecks it by hand and
    // then calls the slot, which reads the new state.
    actions[1]->setChecked(false);
    manager->onSlotDeviceMenuClicked(actions[1]);
    EXPECT_EQ(road->calls, QStringList({"stop camera cam1"}));
    manager->setMultiCameraStatus(false);
    EXPECT_EQ(road->calls.last(), "stop camera ");
    road->cameraList = QList<MenuDevice>{};
    EXPECT_EQ(manager->showVideoDeviceMenu(parent, nullptr, QPoint(), Qt::AlignLeft), nullptr);
}

// Small checks of the building blocks: adding actions, the menu's lifetime, the icon size of the
// style and the hover behaviour of a widget row.
TEST_F(MenuTest, AddMenuActionAndCustomMenuBasics)
{
    // A null menu must be tolerated. There is no expectation because getting past the call is the
    // check.
    AddMenuAction(":/x.png", "none", 1, nullptr, true, false);
    CustomMenu* menu = new CustomMenu(nullptr, nullptr, -1);
    AddMenuAction(":/x.png", "plain", 5, menu, false, false);
    EXPECT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->property("id").toInt(), 5);
    EXPECT_TRUE(menu->actions()[0]->icon().isNull());
    EXPECT_TRUE(menu->testAttribute(Qt::WA_DeleteOnClose));
    // Its look comes from its own sheet.
    EXPECT_TRUE(menu->styleSheet().contains("CustomMenu::item"));
    // QPointer turns null when its object is destroyed. Closing only schedules the deletion, and
    // no event loop is running here, so the deferred delete has to be delivered by hand before the
    // pointer is checked.
    QPointer<CustomMenu> guard(menu);
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    CustomIconStyle style;
    EXPECT_EQ(style.pixelMetric(QStyle::PM_SmallIconSize), 16);
    style.SetCustomSize(24);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_SmallIconSize), 24);
    CustomMenuItemAction row("Help", parent);
    QSignalSpy hovered(&row, &CustomMenuItemAction::hovered);
    QEvent enter(QEvent::Enter);
    // The row lights up when the pointer enters its text, but hovered() is emitted only for the
    // icon. The events are sent straight to the labels, so no window needs to be shown.
    QCoreApplication::sendEvent(row.row()->textLabel(), &enter);
    EXPECT_TRUE(row.row()->isHovered());
    EXPECT_EQ(hovered.count(), 0);
    QCoreApplication::sendEvent(row.row()->iconLabel(), &enter);
    EXPECT_EQ(hovered.count(), 1);
}

// A row that is a widget of its own is taken by a click on it (on its text or beside it), as a
// plain entry is: the pointer comes over it, the button goes down and up there.
TEST_F(MenuTest, AClickOnARowOfItsOwnTakesItsEntry)
{
    // Runs once with the click on the text label and once on the row's free part, since these are
    // different widgets and the mouse events reach the entry by different ways.
    for (const bool onText : {true, false}) {
        auto* menu = new CustomMenu(parent, nullptr, -1);
        auto* first = new CustomMenuItemAction("Modify nickname", menu);
        // The clicked entry is the second one, so a menu that simply took its first row would be
        // noticed.
        auto* stage = new CustomMenuItemAction("Set as attendee", menu);
        menu->addAction(first);
        menu->addAction(stage);
        QSignalSpy taken(menu, &QMenu::triggered);
        QSignalSpy stageTaken(stage, &QAction::triggered);
        menu->popup(QPoint(200, 200));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QWidget* target = onText ? static_cast<QWidget*>(stage->row()->textLabel()) : stage->row();
        // The free spot is 3 px in from the right edge at half height, which is meant to be clear
        // of the text.
        const QPoint at = onText ? target->rect().center() : QPoint(target->width() - 3, target->height() / 2);
        QTest::mouseMove(target, at);
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        // Exactly one: both the row widget and the menu could answer the same click, and a second
        // trigger would run the command twice.
        ASSERT_EQ(taken.count(), 1) << (onText ? "on its text" : "beside its text");
        EXPECT_EQ(taken.at(0).at(0).value<QAction*>(), stage);
        EXPECT_EQ(stageTaken.count(), 1);
        // The menu may disappear a little later than the click, so this polls. The 30 seconds are
        // an upper limit, and the wait ends as soon as the menu is hidden.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 30000)) << "the menu stayed";
    }
}

// A heading titles the entries under it: a click on it takes nothing and sends nothing, and the menu
// stays open for the entry the user came for.
TEST_F(MenuTest, AClickOnAHeadingTakesNothing)
{
    road->host = true;
    road->speakerList = QList<MenuDevice>{{"alsa.out.1", "Built-in", false}};
    // Moves before pressing, because a menu works out the current entry from the pointer's
    // movement.
    auto click = [](QWidget* target, QPoint at) {
        QTest::mouseMove(target, at);
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
    };
    // Each row pairs a way to open a menu with the id of an entry that must still be selectable
    // after the heading was clicked.
    const struct {
        const char* name;
        std::function<CustomMenu*()> show;
        int next;  // the entry picked after the heading
    } cases[] = {
        {"live layout", [&] { return manager->showLiveMenu(parent, nullptr, QPoint(300, 500), Qt::AlignTop); }, 41},
        {"record permission",
         [&] { return manager->showRecordSettingMenu(parent, nullptr, QPoint(300, 500), Qt::AlignTop); }, 23},
        {"speaker", [&] { return manager->showSpeakerDeviceMenuEx(parent, QPoint(300, 300), Qt::AlignLeft); }, 200},
    };
    for (const auto& c : cases) {
        CustomMenu* menu = c.show();
        ASSERT_NE(menu, nullptr) << c.name;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << c.name;
        QWidget* heading = nullptr;
        QAction* next = nullptr;
        for (QAction* a : menu->actions()) {
            // The first widget action is taken as the heading. For the entry, the first match
            // counts as well, since device menus may repeat one id.
            if (auto* row = qobject_cast<QWidgetAction*>(a); row && !heading) heading = row->defaultWidget();
            if (a->property("id").toInt() == c.next && !next) next = a;
        }
        ASSERT_TRUE(heading && next) << c.name;
        road->calls.clear();
        QSignalSpy taken(menu, &QMenu::triggered);
        click(heading, heading->rect().center());
        EXPECT_TRUE(taken.isEmpty()) << c.name;
        EXPECT_TRUE(road->calls.isEmpty()) << c.name << " " << road->calls.join(", ").toStdString();
        // An assertion rather than an expectation, as the next click needs the menu to be open
        // still.
        ASSERT_TRUE(menu->isVisible()) << c.name;
        // A plain entry has no widget of its own, so the click goes to the menu at the place where
        // it draws that entry.
        click(menu, menu->actionGeometry(next).center());
        ASSERT_EQ(taken.count(), 1) << c.name;
        EXPECT_EQ(taken.at(0).at(0).value<QAction*>(), next) << c.name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 30000)) << c.name;
    }
}

// cachedToolIcon() returns the local file when the folder holds one with the address's file name,
// and otherwise hands the address back unchanged.
TEST(MenuLinksTest, ToolIconNamesThatLeaveTheFolderAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty file is enough, because the lookup asks whether it exists and doesn't read a
    // picture from it.
    QFile icon(dir.filePath("pen.png"));
    ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
    icon.close();
    EXPECT_EQ(cachedToolIcon("https://cdn.example.com/i/pen.png", dir.path()), dir.filePath("pen.png"));
    EXPECT_EQ(cachedToolIcon("https://cdn.example.com/i/ruler.png", dir.path()), "https://cdn.example.com/i/ruler.png");
    // The last part of these addresses is percent-encoded: %2F stands for a slash and %2E for a
    // dot. Decoded, the first becomes ../../etc/passwd, which would step out of the folder when
    // joined to it. The third would name a subfolder. All come back as they were given.
    for (const char* bad : {"https://cdn.example.com/i/..%2F..%2Fetc%2Fpasswd", "https://cdn.example.com/i/%2E%2E",
                            "https://cdn.example.com/i/a%2Fpen.png"})
        EXPECT_EQ(cachedToolIcon(bad, dir.path()), QString(bad)) << bad;
    EXPECT_EQ(cachedToolIcon("", dir.path()), "");
}

// The product's icons folder in the test's data folder, holding a picture "dice.png"; empty when
// it could not be made.
QString cachedIconsFolder()
{
    // Test mode must be on before the location is asked for, or the real user's data folder would
    // be used. It stays on when this returns, so the caller switches it off and removes the
    // folder.
    QStandardPaths::setTestModeEnabled(true);
    QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // The data folder is created first because cdUp() fails on a parent that doesn't exist.
    if (!data.mkpath(".") || !data.cdUp()) return {};
    const QString folder = data.filePath(Singleton<AppConfig>::instance()->GetStringValue("product_name") + "/icons");
    // A genuine 4x4 picture rather than an empty file, since the tools-list test asks the entry's
    // icon for a pixmap of that size.
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    if (!QDir().mkpath(folder) || !picture.save(folder + "/dice.png")) return {};
    return folder;
}

// The icons folder is the product's folder beside the application's data folder.
TEST(MenuLinksTest, ToolIconsComeFromTheProductsIconsFolder)
{
    const QString folder = cachedIconsFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(toolIconsFolder().toStdString(), QDir::cleanPath(folder).toStdString());
    EXPECT_EQ(getToolIcons("https://cdn.example.com/t/dice.png").toStdString(),
              QDir::cleanPath(folder + "/dice.png").toStdString());
    // There is no vote.png in the folder, so the address itself comes back.
    EXPECT_EQ(getToolIcons("https://cdn.example.com/t/vote.png"), "https://cdn.example.com/t/vote.png");
    QDir(folder).removeRecursively();
    QStandardPaths::setTestModeEnabled(false);
}

// Every picture the menus name is the skin's and is there, the choice mark included.
TEST(MenuRoadTest, TheMenusPicturesAreTheSkinsAndExist)
{
    std::shared_ptr<MenuRoad> road = makeDefaultMenuRoad();
    EXPECT_TRUE(road->iconPath(QString()).isEmpty());
    // The list is kept by hand: a key added to the menus is checked only once it is added here
    // too.
    const char* const keys[] = {
        "IconAbout", "IconApplyJoin", "IconApplyJoinBadge", "IconCallInvite", "IconCameraClose",
        "IconCameraOpen", "IconChat", "IconChatBadge", "IconClassMode", "IconCloudRecord",
        "IconCollapseAll", "IconFullScreen", "IconHandDown", "IconHandup", "IconInvite",
        "IconKickout", "IconLinkInvite", "IconLocalRecord", "IconMainFeedback", "IconMainNotes",
        "IconMainSettings", "IconMeetingMode", "IconMicroClose", "IconMicroOpen", "IconNameEdit",
        "IconNotes", "IconRecordPause", "IconRecordResume", "IconRecordStop", "IconSelected",
        "IconSetHost", "IconSettings", "IconSkin", "IconStartLive", "IconStopLive"};
    for (const char* key : keys) {
        const QString path = road->iconPath(QLatin1String(key));
        // QFile::exists() also finds pictures compiled into the program as Qt resources, so the
        // check holds for either kind of path.
        EXPECT_TRUE(QFile::exists(path)) << key << " " << path.toStdString();
    }
}

// The meeting's own menu road hands chosen tools and the call invitation to the tool panel.
TEST(MenuRoadTest, ToolsAndTheCallInvitationReachTheToolPanel)
{
    // Writes down what reaches the hub. The start text is recorded as "start" or "none" only,
    // which shows whether a pointer was passed at all.
    struct Panel : ToolPanelHub {
        QStringList calls;
        ToolWidget* find(const QString&, const QString&) const override { return nullptr; }
        QWidget* getCloudDiskWidget() override { return nullptr; }
        void openToolWidget(const QString& id, const QString* start, bool window) override
        {
            calls << QString("open %1 %2 %3").arg(id).arg(start ? "start" : "none").arg(int(window));
        }
        void showUserSelector() override { calls << "selector"; }
    } panel;
    std::shared_ptr<MenuRoad> road = makeDefaultMenuRoad();
    // Must come before the panel is installed: without a hub, opening a tool reports false instead
    // of failing.
    EXPECT_FALSE(road->openTool("dice"));
    ToolPanelHub::setInstance(&panel);
    MeetingMenuManager manager(road);
    QAction action;
    // 403 lies in the range for tools, so the slot goes by the PluginId property rather than by a
    // command number.
    action.setProperty("id", 403);
    action.setProperty("PluginId", "dice");
    manager.onSlotShareMoreMenuClicked(&action);
    road->showUserSelector();
    // "none 1" means that no start text was passed and that the tool was asked to open in a
    // window.
    EXPECT_EQ(panel.calls, (QStringList{"open dice none 1", "selector"}));
    // The panel lives on this function's stack, so the global pointer has to be cleared before it
    // goes away.
    ToolPanelHub::setInstance(nullptr);
}

// The tools list of the meeting's menu road comes from the tool registry: plug-ins first, then the
// configured tools, each with its cached icon when there is one.
TEST(MenuRoadTest, TheToolsListComesFromTheRegistryWithCachedIcons)
{
    const QString folder = cachedIconsFolder();
    ASSERT_FALSE(folder.isEmpty());
    // Offers one plug-in whose icon is in the cache folder and one configured tool whose icon is
    // not, so both outcomes show in a single menu.
    struct Registry : PluginMgr {
        ToolPluginConfig findCustomPluginConfig(const QString&) override { return {}; }
        QMap<QString, ToolConfig> pluginConfigs() override
        {
            ToolConfig dice;
            dice.id = dice.component = "dice";
            dice.icon = "https://cdn.example.com/t/dice.png";
            dice.showInToolBox = dice.enable = true;
            return {{"dice", dice}};
        }
        QMap<QString, ToolConfig> customPluginConfigs() override
        {
            ToolConfig vote;
            vote.id = "vote";
            vote.title = "Vote";
            vote.icon = "https://cdn.example.com/t/vote.png";
            vote.showInToolBox = vote.enable = true;
            return {{"vote", vote}};
        }
    } registry;
    PluginMgr::setInstance(&registry);
    QWidget parent;
    MeetingMenuManager manager(makeDefaultMenuRoad());
    EXPECT_TRUE(manager.hasToolsList());
    CustomMenu* menu = manager.showToolsListMenu(&parent, nullptr, QPoint(100, 400), Qt::AlignTop);
    ASSERT_TRUE(menu);
    menu->hide();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->property("PluginId").toString(), "dice");
    // Numbering starts at 401 and runs on from the plug-ins into the configured tools.
    EXPECT_EQ(menu->actions()[0]->property("id").toInt(), 401);
    EXPECT_FALSE(menu->actions()[0]->icon().pixmap(QSize(4, 4)).isNull());
    EXPECT_EQ(menu->actions()[1]->property("PluginId").toString(), "vote");
    EXPECT_EQ(menu->actions()[1]->property("id").toInt(), 402);
    // The uncached icon stays a web address, which can't be loaded as a local file, so there is no
    // pixmap while the entry itself remains.
    EXPECT_TRUE(menu->actions()[1]->icon().pixmap(QSize(4, 4)).isNull());
    PluginMgr::setInstance(nullptr);
    QDir(folder).removeRecursively();
    QStandardPaths::setTestModeEnabled(false);
}

// The share toolbar's notes entry is offered by the meeting's own road only while the tool list
// holds the note tool.
TEST(MenuRoadTest, TheNotesEntryFollowsTheConfiguredNoteTool)
{
    // Its id list can be changed while it is installed, which lets one registry serve all the
    // rows.
    struct Registry : PluginMgr {
        QStringList ids;
        ToolPluginConfig findCustomPluginConfig(const QString&) override { return {}; }
        QMap<QString, ToolConfig> customPluginConfigs() override
        {
            QMap<QString, ToolConfig> out;
            for (const QString& id : ids) {
                ToolConfig c;
                c.id = id;
                out.insert(id, c);
            }
            return out;
        }
    } registry;
    const std::shared_ptr<MenuRoad> road = makeDefaultMenuRoad();
    // Has to be read before the registry is installed; a missing registry counts as having no note
    // tool.
    EXPECT_FALSE(road->menuState().noteTool) << "no tool list installed";
    PluginMgr::setInstance(&registry);
    const struct {
        QStringList ids;
        bool noteTool;
    } rows[] = {{{}, false}, {{"vote"}, false}, {{"vote", "note_id"}, true}, {{"NOTE_ID"}, false}};
    for (const auto& row : rows) {
        registry.ids = row.ids;
        // The same road is asked again for every row, so the answer must come from the registry at
        // each call and not from a stored first result.
        EXPECT_EQ(road->menuState().noteTool, row.noteTool) << row.ids.join(',').toStdString();
    }
    PluginMgr::setInstance(nullptr);
}

}  // namespace

namespace {

// With plug-ins the bottom bar's more button shows the tool panel, its "others" tools included,
// centred 10 px above the point.
TEST_F(MenuTest, PlugInModeShowsTheToolPanelAboveTheButton)
{
    struct Panel : ToolPanelHub {
        QWidget popup;
        QList<bool> others;
        ToolWidget* find(const QString&, const QString&) const override { return nullptr; }
        QWidget* getCloudDiskWidget() override { return nullptr; }
        QWidget* panelWidget() override { return &popup; }
        void setOtherToolsVisible(bool visible) override { others << visible; }
    } panel;
    // Without a frame, pos() gives the corner of the panel itself, with no title bar or border
    // shifting the comparison below.
    panel.popup.setWindowFlags(Qt::FramelessWindowHint);
    panel.popup.resize(200, 100);
    road->state.pluginMode = true;
    // No panel is installed yet. Plug-in mode then yields null rather than falling back to the
    // ordinary menu.
    EXPECT_EQ(manager->showBottomMoreMenu(parent, nullptr, QPoint(300, 500), Qt::AlignTop), nullptr);
    ToolPanelHub::setInstance(&panel);
    // Null again, though this time something opened: the panel isn't a CustomMenu, so callers
    // can't tell from the result whether it was shown.
    EXPECT_EQ(manager->showBottomMoreMenu(parent, nullptr, QPoint(300, 500), Qt::AlignTop), nullptr);
    EXPECT_EQ(panel.others, QList<bool>{true});
    EXPECT_TRUE(panel.popup.isVisible());
    // x is 300 - 200 / 2 = 200, and y is 500 - 100 - 10 = 390.
    EXPECT_EQ(panel.popup.pos(), QPoint(200, 390));
    ToolPanelHub::setInstance(nullptr);
}

// Goes through the bar menus in turn. State set for one step stays for the following ones, so
// moving a step changes what it tests.
TEST_F(MenuTest, BarMenusFollowRoleModulesAndState)
{
    road->host = true;
    road->state.feedbackUrl = "https://help.example.com";
    road->state.canFeedback = true;
    CustomMenu* menu = manager->showBottomMoreMenu(parent, nullptr, QPoint(300, 500), Qt::AlignTop);
    ASSERT_NE(menu, nullptr);
    menu->hide();
    EXPECT_EQ(ids(menu), QList<int>({27, 29, 31, 28}));
    // Feedback needs both its address and the tenant's leave.
    road->state.canFeedback = false;
    menu = manager->showBottomMoreMenu(parent, nullptr, QPoint(300, 500), Qt::AlignTop);
    menu->hide();
    EXPECT_EQ(ids(menu), QList<int>({27, 29, 31}));
    // Two things change at once: losing the host role takes away 27, and the cleared address takes
    // away 28 although feedback is allowed again.
    road->host = false;
    road->state.canFeedback = true;
    road->state.feedbackUrl.clear();
    menu = manager->showBottomMoreMenu(parent, nullptr, QPoint(300, 500), Qt::AlignTop);
    menu->hide();
    EXPECT_EQ(ids(menu), QList<int>({29, 31}));

    road->state.multiRoomSupported = true;
    menu = manager->showTitlebarMoreMenu(parent, nullptr, QPoint(10, 10));
    menu->hide();
    EXPECT_EQ(ids(menu), QList<int>({605, 53, 38, 624}));
    // Sharing on two screens drops 605 and 53 from the title bar menu, even though
    // multiRoomSupported is still set from the step before.
    road->state.selfSharing = true;
    road->state.dualScreen = true;
    menu = manager->showTitlebarMoreMenu(parent, nullptr, QPoint(10, 10));
    menu->hide();
    EXPECT_EQ(ids(menu), QList<int>({38, 624}));

    // In a breakout room the invite menu keeps 25, the invitation by link; 26, the invitation by
    // call, isn't offered.
    road->state.inBreakout = true;
    menu = manager->showInviteMenu(parent, nullptr, QPoint(300, 500), Qt::AlignLeft);
    menu->hide();
    EXPECT_EQ(ids(menu), QList<int>({25}));
}

TEST_F(MenuTest, RecordMenus)
{
    road->host = true;
    road->state.cloudRecording = true;
    CustomMenu* menu = manager->showRecordSettingMenu(parent, nullptr, QPoint(300, 500), Qt::AlignTop);
    menu->hide();
    EXPECT_EQ(ids(menu), QList<int>({18, 22, 23}));
    // An id that isn't in the menu reads as disabled too, so the list of ids is compared before
    // each use to rule that out.
    auto enabled = [](QMenu* m, int id) {
        for (QAction* a : m->actions())
            if (a->property("id").toInt() == id) return a->isEnabled();
        return false;
    };
    EXPECT_TRUE(enabled(menu, 22) && enabled(menu, 23));
    // Everybody sees the permission; only the host may choose it (the meeting server refuses others).
    road->host = false;
    road->state.cloudRecording = false;
    menu = manager->showRecordSettingMenu(parent, nullptr, QPoint(300, 500), Qt::AlignTop);
    menu->hide();
    EXPECT_EQ(ids(menu), QList<int>({22, 23}));
    EXPECT_FALSE(enabled(menu, 22) || enabled(menu, 23));
    // With a local recording under way and paused, 17 and 18 come ahead of the two permission
    // entries.
    road->state.localRecordStatus = 2;
    road->state.recordPaused = true;
    menu = manager->showRecordSettingMenu(parent, nullptr, QPoint(300, 500), Qt::AlignTop);
    menu->hide();
    EXPECT_EQ(ids(menu), QList<int>({17, 18, 22, 23}));
    // With neither kind of recording enabled there is nothing to choose, so no menu opens.
    // cloudRecordEnabled, set next, is separate from cloudRecording, which was used above.
    EXPECT_EQ(manager->showRecordTypeMenuEx(parent, nullptr, QPoint(300, 500), Qt::AlignTop), nullptr);
    road->state.cloudRecordEnabled = true;
    menu = manager->showRecordTypeMenuEx(parent, nullptr, QPoint(300, 500), Qt::AlignTop);
    ASSERT_NE(menu, nullptr);
    menu->hide();
    EXPECT_EQ(ids(menu), QList<int>({21}));
}

// Checks the borders of the id ranges: 401 to 599 are tools, while 400 and 600 on either side go
// to the command dispatcher.
TEST_F(MenuTest, ShareMoreSlotSplitsToolsFromCommands)
{
    QAction action;
    for (int id : {400, 600}) {
        road->logs.clear();
        action.setProperty("id", id);
        manager->onSlotShareMoreMenuClicked(&action);
        // These two ids need not lead to a road call, so the dispatcher's log entry is the sign
        // that it was reached.
        EXPECT_TRUE(road->logs.contains(QString("[onMoreMenuClicked],menu id:%1.").arg(id))) << id;
    }
    road->calls.clear();
    action.setProperty("id", 401);
    action.setProperty("PluginId", "dice");
    manager->onSlotShareMoreMenuClicked(&action);
    // 599 is still a tool id, but without a plug-in id there is nothing to open. Just the one call
    // for "dice" remains.
    action.setProperty("id", 599);
    action.setProperty("PluginId", "");
    manager->onSlotShareMoreMenuClicked(&action);
    EXPECT_EQ(road->calls, QStringList({"tool dice"}));
    QSignalSpy speed(manager.get(), &MeetingMenuManager::sigLivePlayerSpeedMenuClicked);
    action.setProperty("id", 613);
    action.setText("VideoSpeed150");
    manager->onSlotVideoSpeedMenuClicked(&action);
    // A null action is ignored, so the signal count stays at one.
    manager->onSlotVideoSpeedMenuClicked(nullptr);
    ASSERT_EQ(speed.count(), 1);
    EXPECT_EQ(speed.at(0).at(0).toInt(), 613);
}

}  // namespace

namespace {

// Builds a tool that is offered to anybody by default, so a test changes only the field it is
// about. The title is the id in capitals, which makes it easy to tell from the id.
ToolConfig tool(const QString& id, int sort = 0)
{
    ToolConfig c;
    c.id = id;
    c.component = id;
    c.title = id.toUpper();
    c.sort = sort;
    c.showInToolBox = true;
    c.enable = true;
    return c;
}

TEST(ToolsListTest, VisibilityRules)
{
    struct Case {
        QString visibleMode, category;
        QSet<QString> modes, scenes;
        bool host, scopes, categoryChecked, offered;
    };
    // The viewer is in mode "class" and scene "group". A tool limited to "meeting" is refused and
    // one for "class" offered. One limited to the "conference" scene is refused only while scopes
    // are checked, and the "others" category only while categories are checked.
    const Case cases[] = {
        {"", "", {}, {}, false, true, true, true},
        {"none", "", {}, {}, true, true, true, false},
        {"host", "", {}, {}, false, true, true, false},
        {"host", "", {}, {}, true, true, true, true},
        {"non_host", "", {}, {}, true, true, true, false},
        {"", "", {"meeting"}, {}, false, true, true, false},
        {"", "", {"class"}, {}, false, true, true, true},
        {"", "", {}, {"conference"}, false, true, true, false},
        {"", "", {}, {"conference"}, false, false, true, true},
        {"", "others", {}, {}, false, true, true, false},
        {"", "others", {}, {}, false, true, false, true},
    };
    const ToolViewer student{false, "class", "group"};
    const ToolViewer teacher{true, "class", "group"};
    for (const Case& c : cases) {
        ToolConfig config = tool("t");
        config.visibleMode = c.visibleMode;
        config.category = c.category;
        config.modes = c.modes;
        config.activeScenes = c.scenes;
        EXPECT_EQ(toolOffered(toolBoxItem(config), c.host ? teacher : student, c.scopes, c.categoryChecked), c.offered)
            << c.visibleMode.toStdString() << "/" << c.category.toStdString();
    }
    ToolConfig hidden = tool("h");
    hidden.showInToolBox = false;
    // A tool not meant for the tool box stays out even with both optional checks switched off.
    EXPECT_FALSE(toolOffered(toolBoxItem(hidden), student, false, false));
}

// Of three configured tools "c" is disabled and drops out. The other two come by their sort value,
// "b" with 1 before "a" with 3, not in the map's key order.
TEST(ToolsListTest, CustomBoxesAreEnabledOnesSortedAndToolsListNeedsPlugins)
{
    QMap<QString, ToolConfig> customs{{"a", tool("a", 3)}, {"b", tool("b", 1)}, {"c", tool("c", 2)}};
    customs["c"].enable = false;
    QList<CustomToolBoxItem> list;
    GetCustomToolBoxs(list, customs);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, "b");
    EXPECT_EQ(list[1].id, "a");
    const ToolViewer viewer{false, "meeting", "conference"};
    QMap<QString, ToolConfig> plugins{{"dice", tool("dice")}};
    EXPECT_TRUE(hasToolsList(true, plugins, {}, viewer));
    EXPECT_FALSE(hasToolsList(false, plugins, {}, viewer));
    // Configured tools alone don't make a list: without any plug-in the answer is no, though two
    // of them are enabled.
    EXPECT_FALSE(hasToolsList(true, {}, customs, viewer));
    plugins["dice"].visibleMode = "host";
    EXPECT_FALSE(hasToolsList(true, plugins, {}, viewer));
    // "dice" is now for hosts and hidden from this viewer, yet the answer is yes. The plug-in map
    // must not be empty, but the tool that is actually offered may be a configured one.
    EXPECT_TRUE(hasToolsList(true, plugins, customs, viewer));
}

TEST_F(MenuTest, ToolsMenuNumbersEntriesAndStopsBeforeCommandIds)
{
    EXPECT_EQ(manager->showToolsListMenu(parent, nullptr, QPoint(300, 500), Qt::AlignTop), nullptr);
    road->registry.plugins = {{"dice", tool("dice")}, {"clock", tool("clock")}};
    road->registry.customs = {{"web", tool("web")}};
    CustomMenu* menu = manager->showToolsListMenu(parent, nullptr, QPoint(300, 500), Qt::AlignTop);
    ASSERT_NE(menu, nullptr);
    menu->hide();
    // Plug-ins come first in the map's key order, so "clock" is 401 and "dice" 402; the configured
    // "web" follows as 403.
    EXPECT_EQ(ids(menu), QList<int>({401, 402, 403}));
    EXPECT_EQ(menu->actions()[0]->property("PluginId").toString(), "clock");
    EXPECT_EQ(menu->actions()[2]->text(), "WEB");
    // The keys are padded to three digits so that their text order matches their number. With
    // these 250 there are 253 tools, more than the range can number.
    for (int k = 0; k < 250; ++k) road->registry.plugins.insert(QString("p%1").arg(k, 3, 10, QChar('0')), tool(QString("p%1").arg(k)));
    menu = manager->showToolsListMenu(parent, nullptr, QPoint(300, 500), Qt::AlignTop);
    menu->hide();
    const QList<int> all = ids(menu);
    // 401 to 599 makes 199 entries, and the rest are left out. An entry numbered 600 would be
    // taken for a command when clicked.
    EXPECT_EQ(all.size(), 199);
    EXPECT_EQ(all.last(), 599);
}

}  // namespace

#include "MenuManagerMac.h"
#include "util/MacWidgetHelper.h"

namespace {

// Tests the bridge that places menus by the bar's edges and not just by the point it is given.
TEST_F(MenuTest, BarEntryOpensTheQtMenusAboveBottomAndBelowTitle)
{
    parent->setGeometry(100, 400, 800, 56);
    parent->show();
    MenuManagerMac bridge(manager.get());
    road->state.localRecordEnabled = true;
    // The y of 999 is far off on purpose: the menu must still end at or above the bar's upper
    // edge.
    CustomMenu* menu = bridge.showRecordSelect(parent, QPoint(50, 999));
    ASSERT_NE(menu, nullptr);
    EXPECT_LE(menu->geometry().bottom(), parent->mapToGlobal(QPoint(0, 0)).y());
    menu->hide();
    menu = bridge.showTitleBarMoreMenu(parent, QPoint(50, 999));
    ASSERT_NE(menu, nullptr);
    // The bar is 56 high, so the menu starts 56 + 5 = 61 px below its upper edge, whatever the y
    // passed in.
    EXPECT_EQ(menu->y(), parent->mapToGlobal(QPoint(0, parent->height() + 5)).y());
    menu->hide();
    road->cameraList = QList<MenuDevice>{{"cam1", "Front", true}};
    menu = bridge.showVideoSelect(parent, QPoint(50, 0));
    ASSERT_NE(menu, nullptr);
    menu->hide();
    EXPECT_EQ(manager->selectedCameras(), QList<QString>({"cam1"}));
    QList<bool> told;
    QObject::connect(manager.get(), &MeetingMenuManager::sigMultiCameraEnabled, [&](bool on) { told << on; });
    // Set directly so that reset() has a mode to end. It must empty the published cameras and
    // clear this flag as well.
    Singleton<AppData>::instance()->multiCameraEnabled = true;
    bridge.reset();
    EXPECT_TRUE(manager->selectedCameras().isEmpty());
    EXPECT_FALSE(Singleton<AppData>::instance()->multiCameraEnabled);
    // The mode's end is told, as the camera list of an open settings window follows it; once only.
    bridge.reset();
    EXPECT_EQ(told, QList<bool>{false});
}

// The bars switch the local camera off through the native helper; the installed menus hear it.
TEST_F(MenuTest, SwitchingTheCameraOffEmptiesThePublishedCameras)
{
    // installMenuManager() replaces the process-wide manager, so the former one is kept and put
    // back at the end.
    MenuManager* before = MenuManager::getInstance();
    MeetingMenuManager* installed = installMenuManager();
    installed->onExternalVideoCaptureStateChanged("cam1", 1);
    installed->onExternalVideoCaptureStateChanged("cam2", 1);
    ASSERT_EQ(installed->selectedCameras().size(), 2);
    // Goes through the static helper and not through the manager at hand, so the cameras are
    // emptied only if the two are wired together.
    MacWidgetHelper::muteLocalVideo();
    EXPECT_TRUE(installed->selectedCameras().isEmpty());
    MenuManager::setInstance(before);
}

// A capture that starts or stops reaches the native menu side, and a stop heard there unpublishes the camera.
TEST_F(MenuTest, CaptureChangesReachTheNativeMenuSide)
{
    MenuManager* before = MenuManager::getInstance();
    MeetingMenuManager* installed = installMenuManager();
    // Copied after the menus are installed, so it holds the handlers in place at that time. The
    // spy refers to this copy, which therefore has to live until the handlers are restored below.
    const NativeWindowHandlers saved = MacWidgetHelper::nativeWindowHandlers();
    QStringList heard;
    NativeWindowHandlers spy = saved;
    spy.externalVideoCaptureStateChanged = [&heard, &saved](const QString& id, bool active) {
        heard << id + (active ? ":on" : ":off");
        // Passed on after noting it, so the handler that was installed before still does its part.
        saved.externalVideoCaptureStateChanged(id, active);
    };
    MacWidgetHelper::setNativeWindowHandlers(spy);
    installed->onExternalVideoCaptureStateChanged("cam1", 1);
    // The state is a number, but the native side hears a yes or no: 7 arrives as "on" just as 1
    // does, and 0 as "off".
    installed->onExternalVideoCaptureStateChanged("cam2", 7);
    installed->onExternalVideoCaptureStateChanged("cam1", 0);
    EXPECT_EQ(heard, QStringList({"cam1:on", "cam2:on", "cam1:off"}));
    EXPECT_EQ(installed->selectedCameras(), QList<QString>({"cam2"}));
    // From here the native side is notified directly with the original handlers, which tests the
    // opposite direction: a stop reported there must reach the manager.
    MacWidgetHelper::setNativeWindowHandlers(saved);
    MacWidgetHelper::notifyExternalVideoCaptureStateChanged("cam2", 1);
    EXPECT_EQ(installed->selectedCameras(), QList<QString>({"cam2"}));  // a start changes nothing there
    MacWidgetHelper::notifyExternalVideoCaptureStateChanged("cam2", 0);
    EXPECT_TRUE(installed->selectedCameras().isEmpty());
    MenuManager::setInstance(before);
}

}  // namespace

#include "MenuTest.moc"
