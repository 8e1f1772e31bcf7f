// The whiteboard through synchronised data, over a loopback relay: batches out, paced and ordered
// batches in, who may change what, and the late join's restore.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <mutex>

#include "BrushEvent.pb.h"
#include "SyncDataMgr.h"

namespace {

// A board unit as a participant's board makes it (a tool setting, 1015), in `author`'s name; its
// text tells the units apart.
QByteArray unit(const QString& author, const QByteArray& text, int type = 1015)
{
    BrushProto::Event e;
    e.set_eventtype(type);
    e.set_businessid(1);
    e.set_contextid(author.toStdString());
    e.MutableExtension(BrushProto::toolEvent)->set_additional(text.toStdString());
    return QByteArray::fromStdString(e.SerializeAsString());
}

// The text of a unit made by unit(); anything else as it is.
QByteArray textOf(const QByteArray& packet)
{
    BrushProto::Event e;
    if (!e.ParseFromArray(packet.constData(), int(packet.size())) || !e.HasExtension(BrushProto::toolEvent))
        return packet;
    return QByteArray::fromStdString(e.GetExtension(BrushProto::toolEvent).additional());
}

// One relay for the conference and the board: everything either side does, in order.
struct Relay {
    std::mutex lock;
    QStringList events;  // "send:<id>:<type>", "list", "snap:<id>", "net:<n>"
    QList<QJsonObject> sent;
    QList<QByteArray> packets;
    bool host = false;
    bool reconnecting = false;
    qint64 clock = 1000;
    int paced = 0;
    std::shared_future<void> gate;  // the first paced pause waits for it when set

    void note(const QString& e)
    {
        std::lock_guard<std::mutex> g(lock);
        events << e;
    }
    SyncDataRoad road(const QString& snapFolder = QString())
    {
        SyncDataRoad r;
        r.sendFreeLayout = [this](const QString& json) {
            const QJsonObject m = QJsonDocument::fromJson(json.toUtf8()).object();
            std::lock_guard<std::mutex> g(lock);
            sent << m;
            events << "send:" + m.value("id").toString() + ":" + m.value("type").toString();
        };
        r.getFreeLayouts = [this] { note("list"); };
        r.getBlackboardSnap = [this](const QString& snap, const QString&) { note("snap:" + snap); };
        r.isMeHost = [this] { return host; };
        r.isUserHost = [](const QString& uid) { return uid == QLatin1String("host"); };
        r.selfUserId = [] { return QStringLiteral("me"); };
        r.reconnecting = [this] { return reconnecting; };
        r.now = [this] { return clock; };
        r.snapFolder = [snapFolder] { return snapFolder; };
        r.board.exists = [] { return true; };
        r.board.id = [] { return 1; };
        r.board.clientId = [] { return QStringLiteral("board-me"); };
        r.board.recv = [this](const QString&, const QByteArray& packet) {
            std::lock_guard<std::mutex> g(lock);
            packets << textOf(packet);
        };
        // Read as the library reads a received unit.
        r.board.contextId = [](const QByteArray& packet) -> std::optional<QByteArray> {
            BrushProto::Event e;
            if (!e.ParseFromArray(packet.constData(), int(packet.size()))) return std::nullopt;
            return QByteArray::fromStdString(e.contextid());
        };
        r.board.netEvent = [this](int e) { note("net:" + QString::number(e)); };
        r.pace = [this] {
            std::shared_future<void> wait;
            {
                std::lock_guard<std::mutex> g(lock);
                if (++paced == 1) wait = gate;
            }
            if (wait.valid()) wait.wait();
        };
        return r;
    }
    QStringList eventsNow()
    {
        std::lock_guard<std::mutex> g(lock);
        return events;
    }
};

// The relay's road, keeping what the manager logs in `logged`.
SyncDataRoad loggingRoad(Relay& relay, QStringList& logged)
{
    SyncDataRoad road = relay.road();
    road.log = [&logged](int, const QString& text) { logged << text; };
    return road;
}

QJsonObject rawItem(const QByteArray& packet)
{
    return QJsonObject{{"size", packet.size()},
                       {"clientId", QString()},
                       {"eType", 0},
                       {"data", QString::fromLatin1(packet.toBase64())}};
}

// An item of a batch: the unit of `author`'s board with the text given.
QJsonObject item(const QByteArray& text, int eType = 0, const QString& clientId = QString(),
                 const QString& author = QStringLiteral("alice"))
{
    QJsonObject out = rawItem(unit(author, text));
    out.insert("eType", eType);
    out.insert("clientId", clientId);
    return out;
}

QJsonObject batchOf(const QJsonArray& items, std::optional<qint64> dataId = std::nullopt)
{
    QJsonObject data{{"items", items}, {"businessId", 1}};
    if (dataId) data.insert("dataID", *dataId);
    return QJsonObject{{"type", "change"}, {"id", "main-big-blackboard"}, {"component", "big-blackboard"},
                       {"data", data}};
}

QJsonObject batch(const QList<QByteArray>& packets, std::optional<qint64> dataId = std::nullopt,
                  const QString& author = QStringLiteral("alice"))
{
    QJsonArray items;
    for (const QByteArray& p : packets) items.append(item(p, 0, QString(), author));
    return batchOf(items, dataId);
}

QList<QByteArray> numbered(const QString& prefix, int count)
{
    QList<QByteArray> out;
    for (int i = 0; i < count; ++i) out << (prefix + QString::number(i)).toUtf8();
    return out;
}

QJsonObject fullList(const QJsonArray& result) { return QJsonObject{{"result", result}}; }

// A snapshot file in `folder`; empty when it cannot be written.
QString snapshotIn(const QTemporaryDir& folder)
{
    const QString snap = folder.filePath("snap.zip");
    QFile file(snap);
    return file.open(QIODevice::WriteOnly) && file.write("zip") == 3 ? snap : QString();
}

TEST(SyncBoard, PacketsOfOneFlushLeaveAsOneBatchInTheirOrder)
{
    Relay relay;
    SyncDataMgr sync(nullptr, relay.road());
    sync.flushBoardData();
    EXPECT_TRUE(relay.sent.isEmpty());
    sync.onBrushDataSended("c", "first", 0);
    sync.onBrushDataSended("c", "second", 0);
    sync.flushBoardData();
    ASSERT_EQ(relay.sent.size(), 1);
    const QJsonObject m = relay.sent[0];
    EXPECT_EQ(m.value("type").toString(), "change");
    EXPECT_EQ(m.value("changeMode").toString(), "append");
    const QJsonArray items = m.value("data").toObject().value("items").toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(QByteArray::fromBase64(items[0].toObject().value("data").toString().toLatin1()), "first");
    EXPECT_EQ(items[1].toObject().value("size").toInt(), 6);
    sync.flushBoardData();
    EXPECT_EQ(relay.sent.size(), 1);
}

TEST(SyncBoard, ABatchNotAboveTheLastDataIdIsDropped)
{
    Relay relay;
    SyncDataMgr sync(nullptr, relay.road());
    struct Row {
        std::optional<qint64> dataId;
        bool applied;
        qint64 lastAfter;
    };
    const std::vector<Row> rows{{12, true, 12}, {12, false, 12}, {13, true, 13}, {0, true, 0},
                                {5, true, 5},   {std::nullopt, true, 0}};
    int expected = 0;
    for (const Row& row : rows) {
        sync.recvData("alice", batch({"p"}, row.dataId));
        sync.waitForWorkers();
        expected += row.applied ? 1 : 0;
        EXPECT_EQ(relay.packets.size(), expected) << (row.dataId ? *row.dataId : -1);
        EXPECT_EQ(sync.lastDataId(), row.lastAfter);
    }
}

TEST(SyncBoard, SmallBatchesArePacedAndALargeOneKeepsItsPlaceBehindThem)
{
    Relay relay;
    std::promise<void> open;
    relay.gate = open.get_future().share();
    SyncDataMgr sync(nullptr, relay.road());
    // The worker hands the first small item and waits in its pause; the large batch comes meanwhile.
    sync.recvData("alice", batch(numbered("s", 19)));
    sync.recvData("alice", batch(numbered("L", 20)));
    open.set_value();
    sync.waitForWorkers();
    EXPECT_EQ(relay.packets, numbered("s", 19) + numbered("L", 20));
    EXPECT_EQ(relay.paced, 19);  // the large batch's items skip the pause

    // With nothing waiting, a large batch is applied at once.
    sync.recvData("alice", batch(numbered("M", 20)));
    EXPECT_EQ(relay.packets.size(), 59);
}

TEST(SyncBoard, OwnItemsAndItemsForAnotherBoardAreSkipped)
{
    Relay relay;
    SyncDataMgr sync(nullptr, relay.road());
    const auto message = [](const QString& author) {
        const QJsonArray items{item("own", 0, {}, author), item("frame", 8001, {}, author),
                               item("other", 0, "board-bob", author), item("mine", 0, "board-me", author)};
        return QJsonObject{{"type", "change"}, {"id", "main-big-blackboard"}, {"data", QJsonObject{{"items", items}}}};
    };
    sync.recvData("me", message("me"));
    sync.waitForWorkers();
    EXPECT_EQ(relay.packets, (QList<QByteArray>{"frame"}));
    relay.packets.clear();
    const QJsonObject m = message("alice");
    sync.recvData("alice", m);
    sync.waitForWorkers();
    EXPECT_EQ(relay.packets, (QList<QByteArray>{"own", "frame", "mine"}));

    // The full list keeps the history another participant's board sent an earlier joiner: not ours.
    relay.packets.clear();
    sync.syncFreeLayouts();
    sync.recvData(QString(), fullList({QJsonObject{{"id", "main-big-blackboard"}, {"data", m.value("data")}}}));
    sync.waitForWorkers();
    EXPECT_EQ(relay.packets, (QList<QByteArray>{"own", "frame", "mine"}));
}

// A participant's board speaks in his own name: a live unit that names another (undoing, drawing
// or taking a participant's place as him on the boards) goes nowhere.
TEST(SyncBoard, ALiveUnitIsHandedOverOnlyInItsSendersName)
{
    // A unit named once more after its header: the library's parser takes the last name.
    const auto renamed = [](const QByteArray& packet, const QByteArray& name) {
        return packet + '\x2a' + char(name.size()) + name;
    };
    const struct {
        const char* name;
        QString sender;
        QByteArray packet;
        bool handed;
    } cases[] = {
        {"the sender's", "u2", unit("u2", "t"), true},
        {"another's", "u2", unit("u3", "t"), false},
        {"a pointer unit of another's", "u2", unit("u3", "t", 2001), false},
        {"none", "u2", unit("", "t"), false},
        {"the sender's prefix", "u2", unit("u", "t"), false},
        {"longer than the sender's", "u2", unit("u22", "t"), false},
        {"another case", "u2", unit("U2", "t"), false},
        {"\"0\"", "u2", unit("0", "t"), false},
        {"no sender", "", unit("", "t"), false},
        {"the sender's, named another's after", "u2", renamed(unit("u2", "t"), "u3"), false},
        {"another's, named the sender's after", "u2", renamed(unit("u3", "t"), "u2"), true},
        {"a name past the unit's end", "u2", unit("u2", "t") + "\x2a\x09u2", false},
        {"not a unit", "u2", "\xff\xff", false},
    };
    for (const auto& c : cases) {
        Relay relay;
        QStringList logged;
        SyncDataMgr sync(nullptr, loggingRoad(relay, logged));
        sync.recvData(c.sender, batchOf({rawItem(c.packet)}));
        sync.waitForWorkers();
        EXPECT_EQ(relay.packets, c.handed ? QList<QByteArray>{"t"} : QList<QByteArray>{}) << c.name;
        EXPECT_EQ(logged.filter("not in the sender's name").size(), c.handed ? 0 : 1) << c.name;
        // The unit itself stays out of the log.
        EXPECT_TRUE(logged.filter("u3").isEmpty() && logged.filter("U2").isEmpty()) << c.name;
    }

    // In one batch each unit is judged alone; the sender's keep their order.
    Relay relay;
    SyncDataMgr sync(nullptr, relay.road());
    sync.recvData("u2", batchOf({item("a", 0, {}, "u2"), item("b", 0, {}, "u3"), item("c", 0, {}, "u2")}));
    sync.waitForWorkers();
    EXPECT_EQ(relay.packets, (QList<QByteArray>{"a", "c"}));
}

// A full list that names no sender for its items holds the service's own history: it goes to the
// board as stored, while a live batch that comes meanwhile is judged like any other.
TEST(SyncBoard, TheFullListsItemsAreHandedOverAndLiveOnesDuringItJudged)
{
    QTemporaryDir folder;
    Relay relay;
    SyncDataMgr sync(nullptr, relay.road(folder.path()));
    const QString snap = snapshotIn(folder);
    ASSERT_FALSE(snap.isEmpty());
    const QJsonObject stored{{"items", QJsonArray{item("of u3", 0, {}, "u3"), item("of u4", 0, {}, "u4")}}};
    sync.syncFreeLayouts();
    sync.recvData(QString(), fullList({QJsonObject{{"id", "main-big-blackboard"}, {"snapId", "s1"}, {"data", stored}}}));
    ASSERT_TRUE(sync.restoring());
    sync.recvData("u2", batchOf({item("u2 as u3", 0, {}, "u3"), item("of u2", 0, {}, "u2")}, 4));
    sync.syncBrushHistoryData(snap);
    sync.recvSnapLoadFinished(true);
    sync.waitForWorkers();
    EXPECT_EQ(relay.packets, (QList<QByteArray>{"of u3", "of u4", "of u2"}));
}

// The full list names who posted each stored batch: a unit stored in another's name goes nowhere,
// as it went nowhere live; units the service holds in no participant's name are its own.
TEST(SyncBoard, TheFullListsUnitsAreJudgedByWhoPostedTheirBatch)
{
    const auto by = [](const QString& pid, const QString& userId, int count) {
        return QJsonObject{{"dataID", 1}, {"count", count}, {"pid", pid}, {"updateBy", pid}, {"userId", userId}};
    };
    const QJsonArray units{item("u2 a", 0, {}, "u2"), item("u2 as u3", 0, {}, "u3"), item("u2 b", 0, {}, "u2"),
                           item("u3 a", 0, {}, "u3"), item("u9 a", 0, {}, "u9")};
    const struct {
        const char* name;
        QJsonArray batches;
        QList<QByteArray> handed;
    } cases[] = {
        {"each batch's sender", {by("p2", "u2", 3), by("p3", "u3", 1)}, {"u2 a", "u2 b", "u3 a", "u9 a"}},
        {"no batches: the service's own", {}, {"u2 a", "u2 as u3", "u2 b", "u3 a", "u9 a"}},
        {"a batch of nobody's", {by("", "", 3), by("p3", "u3", 2)}, {"u2 a", "u2 as u3", "u2 b", "u3 a"}},
        {"a participant of no user", {by("p2", "", 3)}, {"u3 a", "u9 a"}},
        {"a sender in another case", {by("p2", "U2", 3)}, {"u3 a", "u9 a"}},
        {"counts past the items", {by("p3", "u3", 1), by("p2", "u2", 99)}, {"u2 b"}},
    };
    for (const auto& c : cases) {
        Relay relay;
        QStringList logged;
        SyncDataMgr sync(nullptr, loggingRoad(relay, logged));
        sync.syncFreeLayouts();
        const QJsonObject stored{{"items", units}, {"batches", c.batches}};
        sync.recvData(QString(), fullList({QJsonObject{{"id", "main-big-blackboard"}, {"data", stored}}}));
        sync.waitForWorkers();
        EXPECT_EQ(relay.packets, c.handed) << c.name;
        const bool dropped = c.handed.size() < units.size();
        EXPECT_EQ(logged.filter("not in their sender's name").size(), dropped ? 1 : 0) << c.name;
        EXPECT_FALSE(sync.restoring()) << c.name;
    }
}

TEST(SyncBoard, WhatIsDrawnWhileReconnectingGoesOutBeforeTheListIsAskedFor)
{
    Relay relay;
    SyncDataMgr sync(nullptr, relay.road());
    sync.onBrushDataSended("c", "before", 0);
    relay.reconnecting = true;
    sync.onBrushDataSended("c", "during1", 0);
    sync.onBrushDataSended("c", "during2", 0);
    sync.flushBoardData();
    EXPECT_TRUE(relay.sent.isEmpty());
    relay.reconnecting = false;
    sync.syncFreeLayouts();
    EXPECT_EQ(relay.eventsNow(), (QStringList{"send:main-big-blackboard:change", "list"}));
    const QJsonArray items = relay.sent[0].value("data").toObject().value("items").toArray();
    QList<QByteArray> packets;
    for (const QJsonValue& v : items) packets << QByteArray::fromBase64(v.toObject().value("data").toString().toLatin1());
    EXPECT_EQ(packets, (QList<QByteArray>{"before", "during1", "during2"}));

    // Drawing goes on once the link is back, before the list is asked for: the held packets still
    // leave first, in the same batch.
    relay.reconnecting = true;
    sync.onBrushDataSended("c", "away", 0);
    relay.reconnecting = false;
    sync.onBrushDataSended("c", "back", 0);
    sync.flushBoardData();
    ASSERT_EQ(relay.sent.size(), 2);
    packets.clear();
    for (const QJsonValue& v : relay.sent[1].value("data").toObject().value("items").toArray())
        packets << QByteArray::fromBase64(v.toObject().value("data").toString().toLatin1());
    EXPECT_EQ(packets, (QList<QByteArray>{"away", "back"}));
    sync.syncFreeLayouts();
    EXPECT_EQ(relay.sent.size(), 2) << "nothing is left to send before the list";
}

// A rejoin after the drop: the link the board held its packets for is gone for good. They, the
// batch not yet flushed, and what is drawn while the meeting is joined again wait for the rejoined
// meeting and leave there, in their order, ahead of its stored state.
TEST(SyncBoard, WhatIsDrawnBeforeARejoinGoesToTheRejoinedMeetingBeforeItsList)
{
    const auto packetsOf = [](const QJsonObject& sent) {
        QList<QByteArray> out;
        for (const QJsonValue& v : sent.value("data").toObject().value("items").toArray())
            out << QByteArray::fromBase64(v.toObject().value("data").toString().toLatin1());
        return out;
    };
    struct Case {
        const char* name;
        bool droppedFirst;  // the rejoin follows a drop the window knew of
        QList<QByteArray> drawn;
    };
    for (const Case& c : {Case{"after a drop", true, {"batched", "during1", "during2"}},
                          Case{"unannounced", false, {"batched"}}}) {
        Relay relay;
        SyncDataMgr sync(nullptr, relay.road());
        sync.onBrushDataSended("c", "batched", 0);
        if (c.droppedFirst) {
            relay.reconnecting = true;
            sync.onBrushDataSended("c", "during1", 0);
            sync.onBrushDataSended("c", "during2", 0);
        }
        // The window ends the reconnection, then rejoins.
        relay.reconnecting = false;
        sync.holdBoardForRejoin();
        sync.onBrushDataSended("c", "joining", 0);
        sync.flushBoardData();
        EXPECT_TRUE(relay.sent.isEmpty()) << c.name << ": sent into the left meeting";
        sync.syncFreeLayouts();
        ASSERT_EQ(relay.eventsNow(), (QStringList{"send:main-big-blackboard:change", "list"})) << c.name;
        EXPECT_EQ(packetsOf(relay.sent[0]), c.drawn + QList<QByteArray>{"joining"}) << c.name;
        // The rejoined meeting's drawing goes out as ever.
        sync.onBrushDataSended("c", "after", 0);
        sync.flushBoardData();
        ASSERT_EQ(relay.sent.size(), 2) << c.name;
        EXPECT_EQ(packetsOf(relay.sent[1]), QList<QByteArray>{"after"}) << c.name;
    }
}

TEST(SyncBoard, LayersLayoutsAndTheFullListAreTheHostsToChange)
{
    Relay relay;
    SyncDataMgr sync(nullptr, relay.road());
    int applied = 0;
    for (auto signal : {&SyncDataMgr::layerAdded, &SyncDataMgr::toolAdded, &SyncDataMgr::layoutChanged})
        QObject::connect(&sync, signal, [&] { ++applied; });
    QObject::connect(&sync, &SyncDataMgr::layerRemoved, [&] { ++applied; });
    QObject::connect(&sync, &SyncDataMgr::toolRemoved, [&] { ++applied; });
    QObject::connect(&sync, &SyncDataMgr::toolDataChanged, [&] { ++applied; });
    QObject::connect(&sync, &SyncDataMgr::layerStarted, [&] { ++applied; });
    QObject::connect(&sync, &SyncDataMgr::videoAreaEnabled, [&] { ++applied; });
    struct Row {
        const char* type;
        const char* id;
        const char* component;
        bool fromParticipant;
        QJsonObject layout = {};
    };
    const QJsonObject shown{{"z", 300500}, {"visible", true}}, hidden{{"z", 300500}, {"visible", false}};
    const std::vector<Row> rows{
        {"add", "w1", "clock", true},           {"change", "w1", "clock", true},
        {"remove", "w1", "clock", true},        {"layoutChange", "w1", "clock", false},
        // A participant who shares brings the shared screen to the front; only that layout is theirs,
        // hiding it is the host's.
        {"layoutChange", "layer_screen_cast_id", "layer_screen_cast", true, shown},
        {"layoutChange", "layer_screen_cast_id", "layer_screen_cast", false, hidden},
        {"layoutChange", "layer_screen_cast_id", "layer_screen_cast", false},
        {"change", "layer_screen_cast_id", "layer_screen_cast", false, shown},
        {"add", "alice_0", "camera", false},    {"remove", "alice_0", "camera", false},
        {"add", "layer_default_id", "layer_default", false},
        {"change", "layer_documents_id", "layer_documents", false},
        {"change", "layer_video_list_id", "layer_video_list", false},
        {"add", "layer_video_list_id", "layer_video_list", false},
        // Everybody draws on the board; removing it is the host's, as the service stores it.
        {"remove", "main-big-blackboard", "big-blackboard", false},
    };
    for (const Row& row : rows) {
        const QJsonObject m{{"type", row.type}, {"id", row.id}, {"component", row.component}, {"layout", row.layout}};
        applied = 0;
        sync.recvData("alice", m);
        EXPECT_EQ(applied, row.fromParticipant ? 1 : 0) << row.type << " " << row.id;
        applied = 0;
        sync.recvData("host", m);
        EXPECT_EQ(applied, 1) << row.type << " " << row.id << " from the host";
    }

    // A "result" nobody asked for, or from a participant, resets nothing.
    const QJsonObject list = fullList({QJsonObject{{"type", "add"}, {"id", "w9"}, {"component", "clock"}}});
    applied = 0;
    sync.recvData(QString(), list);
    sync.syncFreeLayouts();
    sync.recvData("alice", list);
    sync.waitForWorkers();
    EXPECT_EQ(applied, 0);
    EXPECT_FALSE(sync.restoring());
    sync.recvData(QString(), list);
    sync.waitForWorkers();
    EXPECT_EQ(applied, 1);
}

TEST(SyncBoard, ANewMeetingsListRestoresAtOnceAndAnnouncesTheBoard)
{
    Relay relay;
    relay.host = true;
    SyncDataMgr sync(nullptr, relay.road());
    sync.syncFreeLayouts();
    sync.recvData(QString(), fullList({}));
    sync.waitForWorkers();
    const QStringList events = relay.eventsNow();
    ASSERT_EQ(events.size(), 8 + 4);
    EXPECT_EQ(events.mid(8, 2), (QStringList{"list", "net:0"}));
    // The replay runs on a worker of its own beside the announcement.
    EXPECT_TRUE(events.mid(10).contains("send:main-big-blackboard:add"));
    EXPECT_TRUE(events.mid(10).contains("net:1"));
    const QJsonObject creation = relay.sent.last();
    EXPECT_EQ(creation.value("data").toObject(), (QJsonObject{{"businessId", 1}, {"WHRatio", 1.8}}));
    EXPECT_EQ(creation.value("changeMode").toString(), "append");
    EXPECT_EQ(creation.value("layout").toObject(),
              (QJsonObject{{"z", 300000}, {"layer", "layer_blackboard_id"}, {"left", 0}, {"top", 0}, {"width", 1},
                           {"height", 1}, {"movable", false}, {"scalable", false}, {"visible", true},
                           {"actionBarVisible", true}, {"refreshable", false}, {"minimizable", false},
                           {"maximizable", false}, {"closable", false}}));
    EXPECT_FALSE(sync.restoring());

    // Stored items and no snapshot: replayed at once, nothing announced.
    const QJsonObject board{{"id", "main-big-blackboard"},
                            {"data", QJsonObject{{"items", QJsonArray{item("h1"), item("h2")}}, {"dataID", 7}}}};
    sync.syncFreeLayouts();
    sync.recvData(QString(), fullList({board}));
    sync.waitForWorkers();
    EXPECT_EQ(relay.packets, (QList<QByteArray>{"h1", "h2"}));
    EXPECT_EQ(relay.sent.size(), 9);
    EXPECT_EQ(sync.lastDataId(), 7);
}

TEST(SyncBoard, BatchesDuringASnapshotLoadFollowItInArrivalOrder)
{
    QTemporaryDir folder;
    Relay relay;
    SyncDataMgr sync(nullptr, relay.road(folder.path()));
    const QString snap = folder.filePath("snap.zip");
    QFile file(snap);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("zip");
    file.close();
    const QJsonObject board{{"id", "main-big-blackboard"},
                            {"snapId", "s1"},
                            {"data", QJsonObject{{"items", QJsonArray{item("stored")}}, {"dataID", 3}}}};
    sync.syncFreeLayouts();
    sync.recvData(QString(), fullList({board}));
    EXPECT_TRUE(relay.eventsNow().contains("snap:s1"));
    EXPECT_TRUE(sync.restoring());
    sync.recvData("alice", batch({"live1"}, 4));
    sync.recvData("alice", batch(numbered("big", 20), 5));
    sync.syncBrushHistoryData(snap);
    sync.waitForWorkers();
    EXPECT_TRUE(relay.packets.isEmpty());
    sync.recvSnapLoadFinished(true);
    sync.waitForWorkers();
    EXPECT_EQ(relay.packets, (QList<QByteArray>{"stored", "live1"} + numbered("big", 20)));
    EXPECT_FALSE(sync.restoring());
    sync.recvData("alice", batch({"after"}, 6));
    sync.waitForWorkers();
    EXPECT_EQ(relay.packets.last(), "after");
}

// Two full lists handled back to back: the first list's replay, starting late on its worker,
// leaves the second list's restore alone; its stored batches wait for its snapshot.
TEST(SyncBoard, AnEarlierListsLateReplayLeavesANewerRestoreAlone)
{
    Relay relay;
    std::promise<void> newerHandled;
    const std::shared_future<void> handled = newerHandled.get_future().share();
    std::atomic<int> replays{0};
    SyncDataRoad road = relay.road();
    road.log = [&](int, const QString& text) {
        if (text.contains("replay begins") && ++replays == 1) handled.wait();
    };
    SyncDataMgr sync(nullptr, road);
    sync.syncFreeLayouts();
    sync.syncFreeLayouts();
    sync.recvData(QString(), fullList({}));
    const QJsonObject board{{"id", "main-big-blackboard"},
                            {"snapId", "s2"},
                            {"data", QJsonObject{{"items", QJsonArray{item("stored")}}, {"dataID", 3}}}};
    sync.recvData(QString(), fullList({board}));
    newerHandled.set_value();
    sync.waitForWorkers();
    EXPECT_TRUE(sync.restoring()) << "the newer list still waits for its snapshot";
    EXPECT_TRUE(relay.packets.isEmpty());

    sync.recvSnapLoadFinished(true);
    sync.waitForWorkers();
    EXPECT_EQ(relay.packets, (QList<QByteArray>{"stored"}));
    EXPECT_FALSE(sync.restoring());
}

TEST(SyncBoard, ARestoreThatNeverEndsAsksAgainAndAFailedLoadEndsIt)
{
    QTemporaryDir folder;
    Relay relay;
    SyncDataMgr sync(nullptr, relay.road(folder.path()));
    const QJsonObject board{{"id", "main-big-blackboard"}, {"snapId", "s1"}, {"data", QJsonObject{}}};
    sync.syncFreeLayouts();
    sync.recvData(QString(), fullList({board}));
    ASSERT_TRUE(sync.restoring());
    relay.clock += SyncDataMgr::kRestoreMs + 1;
    sync.recvData("alice", batch({"late"}));
    sync.waitForWorkers();
    EXPECT_EQ(relay.eventsNow().count("list"), 2);

    // A snapshot outside our folder is not loaded; the restore ends without it.
    sync.recvData(QString(), fullList({board}));
    ASSERT_TRUE(sync.restoring());
    sync.syncBrushHistoryData(QDir::tempPath() + "/elsewhere.zip");
    EXPECT_FALSE(sync.restoring());

    sync.syncFreeLayouts();
    sync.recvData(QString(), fullList({board}));
    sync.recvSnapLoadFinished(false);
    EXPECT_FALSE(sync.restoring());
    EXPECT_EQ(relay.eventsNow().last(), "net:1");
}

// Past the bound of kept items, a restore asks for the stored state once, not once for every
// further item: a peer's flood must not turn into as many full lists and snapshot downloads.
TEST(SyncBoard, AFloodDuringARestoreAsksAgainOnce)
{
    Relay relay;
    SyncDataMgr sync(nullptr, relay.road());
    const QJsonObject board{{"id", "main-big-blackboard"}, {"snapId", "s1"}, {"data", QJsonObject{}}};
    sync.syncFreeLayouts();
    sync.recvData(QString(), fullList({board}));
    ASSERT_TRUE(sync.restoring());
    const QJsonObject one = item("x");
    QJsonArray flood;
    for (qsizetype i = 0; i < SyncDataMgr::kHistoryItemsMax; ++i) flood.append(one);
    sync.recvData("alice", batchOf(flood));
    sync.waitForWorkers();
    EXPECT_EQ(relay.eventsNow().count("list"), 1) << "the bound itself is still kept";

    sync.recvData("alice", batch({"a", "b", "c", "d"}));
    sync.waitForWorkers();
    EXPECT_EQ(relay.eventsNow().count("list"), 2);
    EXPECT_TRUE(sync.restoring());
}

// Only a restore that asked for a snapshot and ended without it leaves the board without the
// user's tools, which the bars then give it again.
TEST(SyncBoard, ARestoreEndedWithoutItsSnapshotIsToldOnce)
{
    QTemporaryDir folder;
    const QString snap = folder.filePath("snap.zip");
    QFile file(snap);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct {
        const char* name;
        bool snapId;
        std::function<void(SyncDataMgr&)> end;
        bool missed;
    } cases[] = {
        {"no snapshot stored", false, [](SyncDataMgr&) {}, false},
        {"snapshot opened", true, [&](SyncDataMgr& s) { s.syncBrushHistoryData(snap); s.recvSnapLoadFinished(true); }, false},
        {"snapshot failed", true, [&](SyncDataMgr& s) { s.syncBrushHistoryData(snap); s.recvSnapLoadFinished(false); }, true},
        {"snapshot refused", true, [](SyncDataMgr& s) { s.syncBrushHistoryData(QDir::tempPath() + "/elsewhere.zip"); }, true},
        {"no path for it", true, [](SyncDataMgr& s) { s.syncBrushHistoryData(QString()); }, true},
    };
    for (const auto& c : cases) {
        Relay relay;
        SyncDataMgr sync(nullptr, relay.road(folder.path()));
        QJsonObject board{{"id", "main-big-blackboard"}, {"data", QJsonObject{{"items", QJsonArray{item("h")}}}}};
        if (c.snapId) board.insert("snapId", "s1");
        sync.syncFreeLayouts();
        sync.recvData(QString(), fullList({board}));
        c.end(sync);
        sync.waitForWorkers();
        ASSERT_FALSE(sync.restoring()) << c.name;
        EXPECT_EQ(sync.takeSnapshotMissed(), c.missed) << c.name;
        EXPECT_FALSE(sync.takeSnapshotMissed()) << c.name;
        // A late report of the same load after the restore ended tells nothing more.
        sync.recvSnapLoadFinished(false);
        EXPECT_FALSE(sync.takeSnapshotMissed()) << c.name;
    }
}

// The download folder may lie under a home reached through a link while the snapshot comes by its
// real name, or the other way round: either way it is the folder's, and loaded. A link inside the
// folder to a file elsewhere is not.
TEST(SyncBoard, ASnapshotIsTheFoldersWhicheverFormNamesThem)
{
    QTemporaryDir tmp;
    const QString real = QDir(tmp.path()).canonicalPath() + QStringLiteral("/zuv home é中/download");
    const QString linked = tmp.filePath("home-link");
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(QFileInfo(real).path(), linked));
    QFile file(real + "/snap.zip");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFile other(tmp.filePath("other.zip"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    ASSERT_TRUE(QFile::link(tmp.filePath("other.zip"), real + "/escape.zip"));
    const struct {
        QString folder, snap;
        bool loaded;
    } cases[] = {
        {linked + "/download", real + "/snap.zip", true},
        {real, linked + "/download/snap.zip", true},
        {linked + "/download/", linked + "/download/snap.zip", true},
        {linked + "/download", real + "/escape.zip", false},
    };
    for (const auto& c : cases) {
        Relay relay;
        SyncDataRoad road = relay.road(c.folder);
        road.board.loadSnap = [&relay](const QString& path) { relay.note("load:" + path); };
        SyncDataMgr sync(nullptr, road);
        const QJsonObject board{{"id", "main-big-blackboard"}, {"snapId", "s1"}, {"data", QJsonObject{}}};
        sync.syncFreeLayouts();
        sync.recvData(QString(), fullList({board}));
        sync.syncBrushHistoryData(c.snap);
        sync.waitForWorkers();
        EXPECT_EQ(relay.eventsNow().contains("load:" + c.snap), c.loaded) << c.snap.toStdString();
        EXPECT_EQ(sync.restoring(), c.loaded) << "a refused snapshot ends the restore";
    }
}

TEST(SyncBoard, AMissingSnapshotIsWaitedForThenAskedForOnceMore)
{
    QTemporaryDir folder;
    Relay relay;
    SyncDataMgr sync(nullptr, relay.road(folder.path()));
    const QJsonObject board{{"id", "main-big-blackboard"},
                            {"snapId", "s1"},
                            {"data", QJsonObject{{"items", QJsonArray{item("stored")}}}}};
    sync.syncFreeLayouts();
    sync.recvData(QString(), fullList({board}));
    sync.syncBrushHistoryData(folder.filePath("missing.zip"));
    sync.waitForWorkers();
    EXPECT_EQ(relay.eventsNow().count("list"), 2);  // the whole state asked for again
    EXPECT_TRUE(relay.packets.isEmpty());

    sync.recvData(QString(), fullList({board}));
    sync.syncBrushHistoryData(folder.filePath("missing.zip"));
    sync.waitForWorkers();
    EXPECT_EQ(relay.packets, QList<QByteArray>{"stored"});  // the second time replayed without it
    EXPECT_FALSE(sync.restoring());
    EXPECT_TRUE(sync.takeSnapshotMissed());
}

TEST(SyncBoard, AManagerThatGoesWaitsForTheJobInHand)
{
    Relay relay;
    std::promise<void> inside, open;
    std::shared_future<void> gate = open.get_future().share();
    std::atomic<bool> finished{false};
    SyncDataRoad road = relay.road();
    road.getFreeLayouts = [&] {
        inside.set_value();
        gate.wait();
        finished = true;
    };
    auto sync = std::make_unique<SyncDataMgr>(nullptr, road);
    sync->syncFreeLayoutsLater();
    inside.get_future().wait();
    // Opened a little later, so a manager that did not wait would be gone before the job ends.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        open.set_value();
    });
    sync.reset();
    EXPECT_TRUE(finished.load());
    opener.join();
}

}  // namespace
