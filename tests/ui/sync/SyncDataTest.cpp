/*
 * Runs SyncDataMgr against a fake conference and checks the JSON it sends, the signals it raises
 * and the order in which it opens windows. SyncDataRoad is the seam: its callbacks lead back into
 * FakeConference, which records what goes out and answers who is host, what time it is and who we
 * are. Incoming messages are fed through recvData(); one with an empty sender and a "result" array
 * plays the full list. Results of full lists and board packets are read after waitForWorkers().
 * The later tests put a fake tool panel behind ToolPanelHub and follow its signals into outgoing
 * messages.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <future>
#include <limits>
#include <mutex>
#include <utility>

#include "AppData.h"
#include "IToolPlugin.h"
#include "SyncDataMgr.h"
#include "ToolPanelHub.h"
#include "util/Singleton.h"

namespace {

// The callbacks made by road() capture this object's address, so it has to stay in place and
// outlive any manager built on them. They read host and hosts at call time, which lets a test
// change role halfway without building a new manager.
struct FakeConference {
    QList<QJsonObject> sent;
    bool host = false;
    // Sender ids that count as hosts, kept apart from the host flag, which is about ourselves. A
    // test can thus stay a plain participant and still receive messages that come from the host.
    QStringList hosts{"host"};
    int listRequests = 0;
    QList<QByteArray> boardPackets;

    SyncDataRoad road()
    {
        SyncDataRoad r;
        // Text that doesn't parse as a JSON object is recorded as an empty object: it still adds
        // to the count and then fails on the first key a test compares.
        r.sendFreeLayout = [this](const QString& json) { sent << QJsonDocument::fromJson(json.toUtf8()).object(); };
        r.getFreeLayouts = [this] { ++listRequests; };
        r.isMeHost = [this] { return host; };
        r.isUserHost = [this](const QString& uid) { return hosts.contains(uid); };
        r.selfUserId = [] { return QStringLiteral("me"); };
        // A fixed clock turns the timestamp into an exact value to compare, here the string
        // "1700000000123".
        r.now = [] { return qint64(1700000000123); };
        // Packets are kept in the order they arrive. For the packet "\x2a\x02me" the contextId
        // callback below gives "me", the same as selfUserId, which marks the unit as our own; a
        // packet of two bytes or fewer gives an empty name.
        r.board.recv = [this](const QString&, const QByteArray& packet) { boardPackets << packet; };
        // The stand-in board reads a unit's name after its two bytes of header.
        r.board.contextId = [](const QByteArray& packet) { return std::optional<QByteArray>(packet.mid(2)); };
        return r;
    }
};

class SyncDataTest : public testing::Test {
protected:
    // AppData is one object for the whole process, and tests here leave it at "grid" or with the
    // video area off, so both values are set again before each test. This runs after the members
    // below are built, so the manager's constructor comes before it.
    void SetUp() override
    {
        Singleton<AppData>::instance()->setVideoLayerType("custom");
        Singleton<AppData>::instance()->videoAreaEnabled = true;
    }
    // Declared before sync on purpose: members are built in this order and destroyed in reverse,
    // so the manager never holds callbacks into a conference that is already gone.
    FakeConference conference;
    SyncDataMgr sync{nullptr, conference.road()};
};

// Builds an incoming message with all five keys present. Data or layout left out becomes an empty
// object instead of a missing key, so a message "without z" here still has a layout.
QJsonObject message(const QString& type, const QString& id, const QString& component, QJsonObject data = {},
                    QJsonObject layout = {})
{
    return QJsonObject{{"type", type}, {"id", id}, {"component", component}, {"data", data}, {"layout", layout}};
}

TEST_F(SyncDataTest, MessagesCarryTheirKeysAndOnlyTheHostSendsTheClassState)
{
    sync.sendSyncData("w1", "add", "clock", "", {}, {});
    ASSERT_EQ(conference.sent.size(), 1);
    // Checked on its own because toString() on a JSON number gives an empty string: this line
    // tells a timestamp of the wrong type from one with the wrong value.
    EXPECT_TRUE(conference.sent[0].value("timestamp").isString());
    EXPECT_EQ(conference.sent[0].value("timestamp").toString(), "1700000000123");
    EXPECT_FALSE(conference.sent[0].contains("changeMode"));

    // Not host: the layer type is kept here, nothing of the class state leaves.
    sync.sendVideoLayerTypeChanged("grid");
    // As a participant this call must leave AppData alone too, unlike the layer type just above,
    // which changes to "grid" locally without being sent.
    sync.sendVideoAreaEnabled(false);
    EXPECT_EQ(conference.sent.size(), 1);
    EXPECT_EQ(Singleton<AppData>::instance()->videoLayerType(), "grid");
    EXPECT_TRUE(Singleton<AppData>::instance()->videoAreaEnabled);

    conference.host = true;
    sync.sendVideoAreaEnabled(false);
    sync.sendLayerScreenCastEnabled(true);
    ASSERT_EQ(conference.sent.size(), 3);
    EXPECT_EQ(conference.sent[1].value("id").toString(), "layer_video_list_id");
    EXPECT_EQ(conference.sent[1].value("type").toString(), "change");
    // The default given to toBool() is the opposite of what is expected, so a missing key fails
    // the check instead of passing as false. The same trick is used further down.
    EXPECT_FALSE(conference.sent[1].value("data").toObject().value("videoAreaEnabled").toBool(true));
    const QJsonObject cast = conference.sent[2];
    EXPECT_EQ(cast.value("type").toString(), "layoutChange");
    EXPECT_EQ(cast.value("component").toString(), "layer_screen_cast");
    // "grid" was stored by the call made before we were host, so this also shows that the locally
    // kept type is the one sent later.
    EXPECT_EQ(cast.value("data").toObject().value("type").toString(), "grid");
    // Whole objects are compared, so an extra key in the layout fails as well as a wrong value.
    EXPECT_EQ(cast.value("layout").toObject(),
              (QJsonObject{{"z", 300500}, {"left", 0}, {"top", 0}, {"width", 1}, {"height", 1}, {"visible", true}}));
}

TEST_F(SyncDataTest, ToolAndVideoWindowsStackAboveEverythingSentOrSeen)
{
    // The caller's z of 5 is ignored for the tools layer: each conversion takes the counter's
    // value and moves it on by one, 300300 and then 300301. The default layer below keeps its own
    // 7 and takes nothing from the counter.
    const QJsonObject tools{{"layer", "layer_tools_id"}, {"z", 5}};
    EXPECT_EQ(sync.layoutToJson(tools).value("z").toInt(), 300300);
    EXPECT_EQ(sync.layoutToJson(tools).value("z").toInt(), 300301);
    EXPECT_EQ(sync.layoutToJson(QJsonObject{{"layer", "layer_default_id"}, {"z", 7}}).value("z").toInt(), 7);
    // The counter stands at 300302 here. Seeing 300310 on a received video window raises it, so
    // the next tool window gets 300310 and leaves the counter at 300311.
    sync.jsonToLayout(QJsonObject{{"layer", "layer_video_id"}, {"z", 300310}});
    EXPECT_EQ(sync.layoutToJson(tools).value("z").toInt(), 300310);
    // Reading zCounter() shows the value the next window will take and doesn't use it up.
    EXPECT_EQ(sync.zCounter(), 300311);

    // A participant's highest z raises the counter only so far: later windows still go on top of
    // each other instead of wrapping round to the bottom.
    sync.jsonToLayout(QJsonObject{{"layer", "layer_tools_id"}, {"z", std::numeric_limits<int>::max()}});
    // Had the counter simply followed the largest int, the step after it would overflow. The exact
    // limit is left open here; what counts is that the second value is still greater than the
    // first.
    const int first = sync.layoutToJson(tools).value("z").toInt();
    EXPECT_GT(sync.layoutToJson(tools).value("z").toInt(), first);
}

// Camera windows and layers are the host's: our own messages and anybody else's are dropped; the
// whiteboard's data passes from every participant.
TEST_F(SyncDataTest, ReceivedMessagesGoWhereTheirTypeAndIdSay)
{
    // The spies are connected before the first message, since a signal raised earlier would not be
    // recorded.
    QSignalSpy layers(&sync, &SyncDataMgr::layerAdded), removed(&sync, &SyncDataMgr::layerRemoved),
        area(&sync, &SyncDataMgr::videoAreaEnabled), tools(&sync, &SyncDataMgr::toolAdded),
        started(&sync, &SyncDataMgr::layerStarted), data(&sync, &SyncDataMgr::toolDataChanged),
        layouts(&sync, &SyncDataMgr::layoutChanged);
    const QJsonObject camera = message("add", "alice_0", "camera", {{"uid", "alice"}}, {{"z", 3}});
    // The same camera message is tried from three senders. Ours is dropped, and so is alice's,
    // although the window shows her own camera: the sender's role decides, not the uid in the
    // data.
    sync.recvData("me", camera);
    sync.recvData("alice", camera);
    EXPECT_EQ(layers.size(), 0);
    sync.recvData("host", camera);
    ASSERT_EQ(layers.size(), 1);
    EXPECT_EQ(layers[0][1].value<QVariant>().toJsonObject().value("z").toInt(), 3);

    // From here to the "rename" message, each goes in once, and the counts below allow one signal
    // per spy. A message that took two routes, or the unknown type "rename" being taken for a
    // known one, would show up as a second signal.
    sync.recvData("host", message("remove", "alice_0", "camera"));
    sync.recvData("host", message("add", "layer_video_list_id", "layer_video_list", {{"videoAreaEnabled", false}}));
    sync.recvData("host", message("add", "layer_video_id", "layer_video", {{"type", "grid"}}));
    sync.recvData("host", message("add", "w1", "clock"));
    sync.recvData("host", message("change", "layer_documents_id", "layer_documents"));
    sync.recvData("host", message("change", "w1", "clock"));
    sync.recvData("host", message("layoutChange", "w1", "clock"));
    sync.recvData("host", message("rename", "w1", "clock"));
    // Our own board items come back only as shape-frame updates.
    // "KgJtZQ==": a unit in our own name ("me" as its field 5).
    const QJsonArray items{QJsonObject{{"eType", 8001}, {"data", "KgJtZQ=="}}, QJsonObject{{"eType", 0}, {"data", "AwQ="}}};
    sync.recvData("me", message("change", "main-big-blackboard", "big-blackboard", {{"items", items}}));
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][0].toString(), "alice_0");
    ASSERT_EQ(area.size(), 1);
    EXPECT_FALSE(area[0][0].toBool());
    EXPECT_FALSE(Singleton<AppData>::instance()->videoAreaEnabled);
    EXPECT_EQ(Singleton<AppData>::instance()->videoLayerType(), "grid");
    ASSERT_EQ(tools.size(), 1);
    // A live message is marked fromSnap false, while one opened from a full list is marked true.
    EXPECT_FALSE(tools[0][0].toJsonObject().value("fromSnap").toBool(true));
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(data.size(), 1);
    EXPECT_EQ(layouts.size(), 1);
    // The signal counts above are read before this wait, so those signals have to come out of
    // recvData() itself. The board packets are looked at only once the workers are done, as the
    // list has no lock.
    sync.waitForWorkers();
    // The escape \x02 ends where it does because "m" is not a hex digit; a name starting with a
    // letter from a to f would be swallowed by it.
    EXPECT_EQ(conference.boardPackets, (QList<QByteArray>{QByteArray("\x2a\x02me")}));
}

TEST_F(SyncDataTest, AFullListOpensLowestFirstAndNotesTheAnnouncedLayers)
{
    QSignalSpy tools(&sync, &SyncDataMgr::toolAdded);
    // The entries are out of order on purpose. Sorted by z they must open as "none" without a z,
    // then 300100, 300310 and 300350, so a missing z counts as lowest. The layer in the list is
    // what flips layersAnnounced().
    QJsonArray result{message("add", "high", "clock", {}, {{"z", 300350}}),
                      message("add", "mid", "clock", {}, {{"z", 300310}}), message("add", "none", "clock"),
                      message("add", "layer_default_id", "layer_default", {}, {{"z", 300100}})};
    EXPECT_FALSE(sync.layersAnnounced());
    sync.syncFreeLayouts();
    sync.recvData(QString(), QJsonObject{{"result", result}});
    sync.waitForWorkers();
    QStringList order;
    for (const QList<QVariant>& call : tools) order << call[0].toJsonObject().value("id").toString();
    EXPECT_EQ(order, (QStringList{"none", "layer_default_id", "mid", "high"}));
    EXPECT_TRUE(tools[0][0].toJsonObject().value("fromSnap").toBool());
    EXPECT_TRUE(sync.layersAnnounced());
    // Having the layers announced doesn't stop the list from being asked for again: the request
    // count goes from 1 to 2.
    sync.syncFreeLayouts();
    EXPECT_EQ(conference.listRequests, 2);
}

// The service keeps the host's whiteboard-in-front inside the screen-cast layer's stored opening
// (or alone, when no opening came first): a joiner's list hands it on as that layer's layout change.
// The host's live announcement of the layer stays an opening only.
TEST_F(SyncDataTest, AFullListHandsOnTheStoredScreenCastLayout)
{
    QSignalSpy layouts(&sync, &SyncDataMgr::layoutChanged);
    sync.recvData("host", message("add", "layer_screen_cast_id", "layer_screen_cast", {}, {{"visible", true}}));
    EXPECT_EQ(layouts.size(), 0);
    // Covers both stored forms, the opening and the lone layout change. The spy is cleared on each
    // pass so that the count of one belongs to that pass alone.
    for (const char* type : {"add", "layoutChange"}) {
        layouts.clear();
        sync.syncFreeLayouts();
        // The clock entry has no layout of its own to hand on: if openings in general were turned
        // into layout changes, the count would be two.
        sync.recvData(QString(), QJsonObject{{"result", QJsonArray{message(type, "layer_screen_cast_id", "layer_screen_cast",
                                                                           {{"type", "custom"}},
                                                                           {{"z", 300500}, {"visible", false}}),
                                                                   message("add", "clock_1", "clock")}}});
        sync.waitForWorkers();
        ASSERT_EQ(layouts.size(), 1) << type;
        const QJsonObject handed = layouts[0][0].toJsonObject();
        EXPECT_EQ(handed.value("id").toString(), "layer_screen_cast_id") << type;
        EXPECT_TRUE(handed.value("fromSnap").toBool()) << type;
        EXPECT_FALSE(layouts[0][1].toJsonObject().value("visible").toBool(true)) << type;
    }
}

// A newer full list that arrives while an older one is still being opened: nothing of the older
// list comes after the newer one starts, and the newer one is opened whole, lowest first.
TEST_F(SyncDataTest, ANewerFullListIsOpenedWholeAfterTheOneInHand)
{
    // Two one-shot gates make the overlap certain without sleeping: inHand says that a window of
    // the first list is being opened, and release lets that window finish.
    std::promise<void> inHand, release;
    const std::shared_future<void> released = release.get_future().share();
    std::mutex lock;
    QStringList order;
    bool first = true;
    int lists = 0;
    // The lambdas below refer to the locals above, so the manager is declared after them and is
    // destroyed first.
    SyncDataRoad road = conference.road();
    road.board.exists = [] { return true; };
    // The second list has reached the manager: the window in hand may finish.
    road.board.netEvent = [&](int event) {
        // The test is for exactly 2 because a second set_value() on the same promise throws.
        if (event == 0 && ++lists == 2) release.set_value();
    };
    SyncDataMgr mgr(nullptr, road);
    // With no context object the lambda runs directly on the thread that raises the signal. That
    // has to be a worker: the test thread is waiting for inHand meanwhile and would otherwise
    // block itself.
    QObject::connect(&mgr, &SyncDataMgr::toolAdded, [&](const QJsonObject& m, const QVariant&) {
        bool hold = false;
        {
            std::lock_guard<std::mutex> g(lock);
            order << m.value("id").toString();
            // Only the first window ever holds. The exchange is done under the lock, so two
            // threads can't both see true and set inHand twice.
            hold = std::exchange(first, false);
        }
        if (!hold) return;
        inHand.set_value();
        // The wait is outside the lock, so a window of the newer list that opened too early could
        // still note its id and would show up as wrong order.
        released.wait();
    });
    auto at = [](const char* id, int z) { return message("add", id, "clock", {}, {{"z", z}}); };
    mgr.syncFreeLayouts();
    mgr.recvData(QString(), QJsonObject{{"result", QJsonArray{at("a3", 300303), at("a1", 300301), at("a2", 300302)}}});
    // The second list may go in only when the first is really being opened; sent sooner, it could
    // replace the first before any of its windows came up.
    inHand.get_future().wait();
    mgr.syncFreeLayouts();
    mgr.recvData(QString(), QJsonObject{{"result", QJsonArray{at("b2", 300312), at("b1", 300311)}}});
    mgr.waitForWorkers();

    std::lock_guard<std::mutex> g(lock);
    // Three is the least possible: the held a1 and the two windows of the newer list.
    ASSERT_GE(order.size(), 3);
    EXPECT_EQ(order.mid(order.size() - 2), (QStringList{"b1", "b2"}));
    const QStringList older = order.mid(0, order.size() - 2);
    // How much of the older list still opens is left free, but it must be a beginning of a1, a2,
    // a3. With "a1", "b1", "b2" recorded, older is "a1" and is compared with the first one entry.
    EXPECT_EQ(older, (QStringList{"a1", "a2", "a3"}.mid(0, older.size()))) << "the older list, lowest first, cut short";
}

}  // namespace

namespace {

// Supplies the state that goes out as a message's data and records the events that the manager
// hands back to the tool.
struct FakePlugin : IToolPlugin {
    QList<QJsonObject> received;
    QJsonObject state{{"page", 2}};
    QWidget* createWidget(QSize, bool) override { return nullptr; }
    void recvData(QWidget*, const QJsonObject& event) override { received << event; }
    QJsonObject data(QWidget*) override { return state; }
    bool init() override { return true; }
    void unInit() override {}
    void stop() override {}
    QWidget* start(const QString*) override { return nullptr; }
    void closeWidget(QWidget*) override {}
    void setLocale(const QLocale&) override {}
};

// A window whose fields a test can change between signals. Its layout has z 7, a value that must
// not appear in any message, since the manager puts in its own. An empty mode goes out as
// "replace".
struct FakeWindow : ToolWidget {
    QString id = "clock_1", plugin = "clock", mode;
    IToolPlugin* tool = nullptr;
    QList<ToolOpenMode> openModes;
    QWidget* centerWidget() const override { return nullptr; }
    IToolPlugin* toolPlugin() const override { return tool; }
    QString widgetId() const override { return id; }
    QString pluginId() const override { return plugin; }
    QJsonObject layout() const override { return {{"layer", "layer_tools_id"}, {"left", 0.5}, {"z", 7}}; }
    QString changeMode() const override { return mode; }
    QList<ToolOpenMode> modes() const override { return openModes; }
};

// Only its events matter here: the test raises the panel's signals by hand, and find() and the
// cloud disk widget give null.
struct AnnouncingPanel : ToolPanelHub {
    ToolPanelEvents announcements;
    ToolWidget* find(const QString&, const QString&) const override { return nullptr; }
    QWidget* getCloudDiskWidget() override { return nullptr; }
    ToolPanelEvents* events() override { return &announcements; }
};

}  // namespace

// What the local tool panel announces leaves as one message each, with the tool's change mode,
// its data and open modes, a fresh stacking value, and a usage event; share windows' layouts stay
// local and a moved tool hears of its own new layout.
TEST_F(SyncDataTest, TheToolPanelsAnnouncementsGoOutAsMessages)
{
    AnnouncingPanel panel;
    // The manager isn't handed the panel, it reaches it through the hub, so the panel is installed
    // before mgr is built. The fixture's own manager was built earlier and shares this conference;
    // the count of one message per signal shows that it doesn't listen as well.
    ToolPanelHub::setInstance(&panel);
    QStringList events;
    SyncDataRoad road = conference.road();
    road.analytics = [&](const QString& event, const QList<std::pair<QString, QString>>& props) {
        // Keeps the first property's value next to the event name. value(0) gives an empty pair
        // when there are no properties, so such an event is noted as its name and a colon.
        events << event + ":" + props.value(0).second;
    };
    road.meetingId = [] { return QStringLiteral("m-1"); };
    SyncDataMgr mgr(nullptr, road);
    FakePlugin plugin;
    FakeWindow window;
    window.tool = &plugin;
    window.openModes = {ToolOpenMode{"class", "tip", "window", true}};
    const int z = mgr.zCounter();

    emit panel.announcements.created(&window);
    ASSERT_EQ(conference.sent.size(), 1);
    QJsonObject m = conference.sent[0];
    EXPECT_EQ(m.value("type").toString(), "add");
    EXPECT_EQ(m.value("id").toString(), "clock_1");
    EXPECT_EQ(m.value("component").toString(), "clock");
    EXPECT_EQ(m.value("changeMode").toString(), "replace");
    EXPECT_EQ(m.value("data").toObject().value("page").toInt(), 2);
    // The third field of the open mode, "window", isn't sent: the comparison covers the whole
    // array and allows three keys.
    EXPECT_EQ(m.value("data").toObject().value("modes").toArray(),
              (QJsonArray{QJsonObject{{"local", true}, {"name", "class"}, {"remoteOpenType", "tip"}}}));
    EXPECT_EQ(m.value("layout").toObject().value("z").toInt(), z);

    window.mode = "append";
    emit panel.announcements.removed(&window, "clock_1", "clock");
    // With no window left to ask, the id and component come from the signal's arguments, the mode
    // falls back to "replace" and the data stays empty.
    emit panel.announcements.removed(nullptr, "gone_1", "dice");
    EXPECT_EQ(conference.sent[1].value("changeMode").toString(), "append");
    EXPECT_EQ(conference.sent[2].value("type").toString(), "remove");
    EXPECT_EQ(conference.sent[2].value("changeMode").toString(), "replace");
    EXPECT_TRUE(conference.sent[2].value("data").toObject().isEmpty());

    window.mode.clear();
    // The mode is empty for both changes, so the data decides: a change that holds "items" goes
    // out as "append", the one with "time" as "replace".
    emit panel.announcements.dataChanged(&window, "clock_1", "clock", QJsonObject{{"items", QJsonArray{1}}});
    emit panel.announcements.dataChanged(&window, "clock_1", "clock", QJsonObject{{"time", 3}});
    EXPECT_EQ(conference.sent[3].value("changeMode").toString(), "append");
    EXPECT_EQ(conference.sent[4].value("changeMode").toString(), "replace");
    EXPECT_EQ(conference.sent[4].value("data").toObject().value("time").toInt(), 3);

    emit panel.announcements.layoutChanged(&window);
    ASSERT_EQ(conference.sent.size(), 6);
    EXPECT_EQ(conference.sent[5].value("type").toString(), "layoutChange");
    // Only one step above the first message, so the two removals and two data changes in between
    // took no stacking value.
    EXPECT_EQ(conference.sent[5].value("layout").toObject().value("z").toInt(), z + 1);
    ASSERT_EQ(plugin.received.size(), 1);
    EXPECT_EQ(plugin.received[0].value("action").toString(), "onSomethingLayoutChanged");
    // The tool must be told the layout as sent, with the new z, and not the window's own with z 7.
    EXPECT_EQ(plugin.received[0].value("layout").toObject(), conference.sent[5].value("layout").toObject());
    window.plugin = "share";
    emit panel.announcements.layoutChanged(&window);
    emit panel.announcements.videoLayoutChanged("share", "sharevideo", QJsonObject{});
    EXPECT_EQ(conference.sent.size(), 6);
    emit panel.announcements.videoLayoutChanged("camera", "a_0", QJsonObject{{"layer", "layer_video_id"}});
    ASSERT_EQ(conference.sent.size(), 7);
    // Again one step on, which shows that the share layouts that stayed local didn't use up a
    // value either.
    EXPECT_EQ(conference.sent[6].value("layout").toObject().value("z").toInt(), z + 2);

    // A window whose tool keeps no state sends its own data.
    struct Bare : FakeWindow {
        QJsonObject windowData() const override { return {{"uid", "ann"}, {"did", "cam"}}; }
    } bare;
    emit panel.announcements.created(&bare);
    // Taking the message off the list, and its event below, keeps the counts and indexes that
    // follow as if this window had not been there: 7 messages again, then 8 after the next signal.
    EXPECT_EQ(conference.sent.takeLast().value("data").toObject(), (QJsonObject{{"uid", "ann"}, {"did", "cam"}}));
    events.removeLast();

    // The panel's ready-made object says "open" but must leave as "add", with the change mode and
    // timestamp filled in. It raises no usage event, as the list below shows.
    emit panel.announcements.toolAdded(QJsonObject{{"id", "vote_1"}, {"component", "vote"}, {"type", "open"}});
    ASSERT_EQ(conference.sent.size(), 8);
    EXPECT_EQ(conference.sent[7].value("type").toString(), "add");
    EXPECT_EQ(conference.sent[7].value("changeMode").toString(), "replace");
    EXPECT_EQ(conference.sent[7].value("timestamp").toString(), "1700000000123");
    EXPECT_EQ(conference.sent[7].value("id").toString(), "vote_1");

    EXPECT_EQ(events, (QStringList{"com_meeting_add_component:m-1", "com_meeting_remove_component:clock_1",
                                   "com_meeting_remove_component:gone_1", "com_meeting_change_component:clock_1",
                                   "com_meeting_change_component:clock_1",
                                   "com_meeting_change_component_layout:clock_1",
                                   "com_meeting_change_component_layout:a_0"}));
    // The hub holds a plain pointer to a local object, so it is cleared before the panel goes out
    // of scope.
    ToolPanelHub::setInstance(nullptr);
}

// Resynchronising: the host announces the layers once, in the order of their ids, before the full
// list is asked for; a participant who is not host, or a host after a full list that held a layer,
// only asks.
TEST_F(SyncDataTest, TheHostAnnouncesTheLayersOnceBeforeAskingForTheList)
{
    sync.syncFreeLayouts();
    EXPECT_TRUE(conference.sent.isEmpty());
    EXPECT_EQ(conference.listRequests, 1);

    conference.host = true;
    sync.syncFreeLayouts();
    ASSERT_EQ(conference.sent.size(), 8);
    QStringList ids;
    for (const QJsonObject& m : conference.sent) ids << m.value("id").toString();
    EXPECT_EQ(ids, (QStringList{"layer_default_id", "layer_documents_id", "layer_screen_cast_id", "layer_tools_id",
                                "layer_video_id", "layer_video_list_id", "layer_windows_id", "screen_cast_id"}));
    // The indexes follow the sorted ids above: 4 is layer_video_id, 5 is layer_video_list_id and 7
    // is screen_cast_id, which is a separate entry from the layer at index 2 that its layout
    // points to.
    const QJsonObject video = conference.sent[4], list = conference.sent[5], cast = conference.sent[7];
    EXPECT_EQ(video.value("type").toString(), "add");
    EXPECT_EQ(video.value("component").toString(), "layer_video");
    EXPECT_EQ(video.value("changeMode").toString(), "replace");
    EXPECT_EQ(video.value("data").toObject(), (QJsonObject{{"type", "custom"}}));
    EXPECT_EQ(video.value("layout").toObject(),
              (QJsonObject{{"z", 300400}, {"left", 0}, {"top", 0}, {"width", 1}, {"height", 1}, {"visible", true}}));
    EXPECT_TRUE(list.value("data").toObject().value("videoAreaEnabled").toBool());
    EXPECT_EQ(cast.value("layout").toObject().value("layer").toString(), "layer_screen_cast_id");
    EXPECT_EQ(cast.value("layout").toObject().value("z").toInt(), 1);
    EXPECT_EQ(conference.sent[6].value("layout").toObject().value("z").toInt(), 999999);
    EXPECT_EQ(conference.listRequests, 2);
    sync.syncFreeLayouts();
    EXPECT_EQ(conference.sent.size(), 8);

    conference.host = false;
    // A fresh manager has announced nothing itself, so what keeps it quiet as host later can only
    // be the list it received. One layer in that list is enough.
    SyncDataMgr later(nullptr, conference.road());
    later.syncFreeLayouts();
    later.recvData(QString(), QJsonObject{{"result", QJsonArray{message("add", "layer_tools_id", "layer_tools")}}});
    // The list has to be worked through before the role changes, or the manager could ask again
    // without knowing that the layers are already there.
    later.waitForWorkers();
    conference.host = true;
    later.syncFreeLayouts();
    EXPECT_EQ(conference.sent.size(), 8);
}
