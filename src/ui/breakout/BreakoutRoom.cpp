/*
 * Hosts the breakout page in a dialog and translates between its script calls and the meeting. A
 * call comes in through handleBridge, which checks it, files its callback id in m_callbacks and
 * passes the request on through m_road. The outcome returns later as a queued coordinator or
 * roster signal, and sendResultToJs answers the ids filed under the matching key. Changes the page
 * did not ask for go out as onGroupStatus, onGroupSelfStatus or onGroupInvited. The two halves
 * meet only through the key text, so both must build it identically.
 */
#include "BreakoutRoom.h"

#include <BreakoutCoordinator.h>
#include <ConferenceManager.h>
#include <PluginMgr.h>
#include <RosterRegistry.h>
#include <WebBridge.h>
#include <ZUVTitleBar.h>
#include <ZUVWebWidget.h>
#include <util/Utils.h>
#include <zuvsdk/IMeetingInfo.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One-line JSON. QJsonObject keeps its keys sorted, so equal objects give equal text, which lets
// handleBridge use the result as part of a callback key.
QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A QPointer, so it turns null by itself when the window is deleted, whether by its owner or by
// deleteLater; the next request then builds a new one.
QPointer<BreakoutRoom> g_room;

// Names handled in this class; any other goes to the shared dispatcher. A name added here also
// needs a branch in handleBridge, or its callback id is filed and no request goes out.
const QStringList kMethods = {"listParticipant", "getGroup",        "updateGroup", "startGroup",
                              "finishGroup",     "delayGroup",      "joinGroup",   "leaveGroup",
                              "assignGroup",     "sendGroupMessage"};

}  // namespace

BreakoutPageRoad BreakoutPageRoad::conference()
{
    BreakoutPageRoad r;
    ConferenceManager* m = ConferenceManager::getInstance();
    // The tool list is read when the function is called, not when the road is built, so a window
    // made later sees the configuration of that moment.
    r.pageUrl = []() -> std::optional<QString> {
        const ToolPluginConfig config = PluginMgr::configOf(QStringLiteral("group_discussion_id"));
        if (!config.enable) return std::nullopt;
        return replaceUrlParam(config.url);
    };
    r.allowedOrigins = [m] {
        QSet<QString> origins;
        // Without meeting info the set stays empty. A null server pointer becomes an empty
        // QString, servers that yield no origin are skipped, and two servers with the same origin
        // take one entry.
        if (ZUVSDK::IMeetingInfo* info = m->getMeetingInfo())
            for (const wchar_t* server : {info->getMeetingServer(), info->getExtendServer()})
                if (const QString o =
                        ZUVWebWidget::httpsOriginOf(server ? QString::fromWCharArray(server) : QString());
                    !o.isEmpty())
                    origins.insert(o);
        return origins;
    };
    r.isMeHost = [m] { return m->isMeHost(); };
    // Asks the helper afresh at each call; no helper counts as not being in a room.
    r.inBreakoutRoom = [] {
        BreakoutHelper* b = BreakoutHelper::getInstance();
        return b && b->isInBreakoutRoom();
    };
    r.listParticipant = [m](const QString& request) { m->listParticipant(request); };
    r.getBreakoutRooms = [m] { m->getBreakoutRooms(); };
    r.updateBreakoutRooms = [m](const QString& rooms) { m->updateBreakoutRooms(rooms); };
    r.startBreakoutRoom = [m](const QString& settings) { m->startBreakoutRoom(settings); };
    r.finishBreakoutRoom = [m] { m->finishBreakoutRoom(); };
    r.delayBreakoutRoom = [m](int delay) { m->delayBreakoutRoom(delay); };
    r.joinBreakoutRoom = [m](int gid) { m->joinBreakoutRoom(gid); };
    r.leaveBreakoutRoom = [m] { m->leaveBreakoutRoom(); };
    r.assignBreakoutRoom = [m](const QString& gid, const QString& pid) { m->assignBreakoutRoom(gid, pid); };
    // To every group (empty target); nothing while the meeting has no breakout controller.
    r.sendGroupMessage = [m](const QString& text) {
        ZUVSDK::IMeetingBreakoutRoomsController* controller = m->breakoutController();
        if (!controller) return;
        // A named string, because the controller gets a raw pointer that must stay valid
        // throughout the call.
        const std::wstring message = text.toStdWString();
        controller->sendMessage(L"", message.c_str());
    };
    r.commonBridge = [](const QString& method, const QJsonObject& data, const QString& id, QWidget* page) {
        return handleCommonBridge(method, data, id, page);
    };
    r.log = [m](int level, const QString& text) { m->outputLog(level, text); };
    return r;
}

// The owner is both the connection's context and the window's parent, so deleting it ends the
// connection and the window together. Each call adds another connection, so call it once per
// owner.
void BreakoutRoom::install(QWidget* owner)
{
    if (!owner) return;
    connect(
        BreakoutCoordinator::instance(), &BreakoutCoordinator::SgnShowBreakoutRoomDlg, owner,
        [owner] {
            if (!g_room) g_room = new BreakoutRoom(owner);
            g_room->show();
            g_room->activateWindow();
        },
        Qt::QueuedConnection);
}

BreakoutRoom* BreakoutRoom::shown()
{
    return g_room;
}

// Returns the table's own spelling, for example "JOINGROUP" gives "joinGroup". The signal handlers
// look callbacks up under that spelling, so ids must be filed under it and not under what the page
// typed.
std::optional<QString> BreakoutRoom::tableName(const QString& method)
{
    for (const QString& name : kMethods)
        if (name.compare(method, Qt::CaseInsensitive) == 0) return name;
    return std::nullopt;
}

BreakoutRoom::BreakoutRoom(QWidget* parent, BreakoutPageRoad road, QObject* coordinator, QObject* roster,
                           QWebEngineProfile* profile)
    : ZUVDialogExt(parent), m_road(std::move(road))
{
    setObjectName(QStringLiteral("BreakoutRoom"));
    setProperty("DlgId", QStringLiteral("BreakoutRoomDlg"));
    // The push-button look is ":/qss/BreakoutRoom.qss": the dialog base sets the sheet named after
    // the class at every show, and one set here would be gone by then.
    m_web = new ZUVWebWidget(this, QString(), QString(), QSize(), profile);
    m_web->setObjectName(QStringLiteral("breakoutPage"));
    connect(m_web, &ZUVWebWidget::sigJsCalled, this,
            [this](const QString& method, const QJsonObject& data, const QString& id) {
                handleBridge(method, data, id, m_web);
            });
    // The origins are handed over before the page is loaded, and are read just this once for the
    // life of the window. With no page address the web widget simply stays unloaded.
    m_web->setAllowedOrigins(m_road.allowedOrigins());
    if (const std::optional<QString> url = m_road.pageUrl()) m_web->loadUrl(*url, QString());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_web);
    // Below the page: only its reload; the window's own frame closes it.
    auto* bar = new ZUVTitleBar(this);
    bar->setFixedHeight(32);
    bar->setReloadVisible(true);
    bar->setMiniVisible(false);
    bar->setMaxVisible(false);
    bar->setRestoreVisible(false);
    bar->setCloseVisible(false);
    connect(bar, &ZUVTitleBar::reload, this, [this] {
        if (m_web) m_web->reload();
    });
    // The sheet is picked by the bar's runtime class name, here ":/qss/ZUVTitleBar.qss".
    ReloadStyleSheet(bar, QStringLiteral(":/qss/%1.qss").arg(QLatin1String(bar->metaObject()->className())), 1);
    layout->addWidget(bar);
    // Closing only hides the window, so the loaded page and the ids still waiting survive until it
    // is shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(tr("BreakoutRoom"));

    QObject* helper = coordinator ? coordinator : BreakoutCoordinator::instance();
    QObject* list = roster ? roster : RosterRegistry::instance();
    // Queued, so a handler runs from this window's event loop after the emitting code has
    // returned, never in the middle of a request that handleBridge is making.
    const auto q = Qt::QueuedConnection;
    // An object of another type casts to null here, and its signals are then left unconnected.
    auto* b = qobject_cast<BreakoutCoordinator*>(helper);
    auto group = [](int gid) { return compact(QJsonObject{{"gid", gid}}); };
    if (b) {
        connect(b, &BreakoutCoordinator::SgnBreakoutRoomData, this, &BreakoutRoom::sendGroupInfo, q);
        connect(
            b, &BreakoutCoordinator::SgnBreakoutRoomStarted, this,
            [this](int, const QString&, const QString& data) { sendGroupStatusToJs(1, data); }, q);
        connect(
            b, &BreakoutCoordinator::SgnBreakoutRoomExited, this, [this](int) { sendGroupStatusToJs(2, {}); },
            q);
        connect(
            b, &BreakoutCoordinator::SgnBreakoutRoomFinished, this,
            [this](int) { sendGroupStatusToJs(4, {}); }, q);
        connect(
            b, &BreakoutCoordinator::SgnBreakoutRoomAssigned, this,
            [this, group](int gid, const QString&) {
                // Answers the page's own waiting call first, then raises the event. If the
                // assignment was not requested by this page, no id is filed and the event alone
                // goes out; joining and leaving work the same way.
                sendResultToJs(true, QStringLiteral("assignGroup"), group(gid));
                sendSelfStatusToJs(QStringLiteral("assigned"), group(gid));
            },
            q);
        connect(
            b, &BreakoutCoordinator::SgnBreakoutRoomJoined, this,
            [this, group](int gid, const QString&) {
                sendResultToJs(true, QStringLiteral("joinGroup"), group(gid));
                sendSelfStatusToJs(QStringLiteral("join"), group(gid));
            },
            q);
        connect(
            b, &BreakoutCoordinator::SgnBreakoutRoomLeft, this,
            [this] {
                sendResultToJs(true, QStringLiteral("leaveGroup"), QString());
                sendSelfStatusToJs(QStringLiteral("leave"), QString());
            },
            q);
        connect(b, &BreakoutCoordinator::SgnBreakoutRoomInvited, this, &BreakoutRoom::onHandleGroupInvited,
                q);
        connect(b, &BreakoutCoordinator::SgnBreakoutRoomOperation, this,
                &BreakoutRoom::onHandleGroupOperateResult, q);
        connect(
            b, &BreakoutCoordinator::SgnCloseBreakoutRoomDlg, this,
            [this] {
                // Hides at once but defers the deletion to the event loop, because this handler
                // still runs on the object being deleted.
                close();
                deleteLater();
            },
            q);
    }
    if (auto* r = qobject_cast<RosterRegistry*>(list))
        connect(
            r, &RosterRegistry::sig_listParticipant, this,
            [this](const QString& request, const QString& data) {
                // This must rebuild the key handleBridge filed, so the signal has to carry the
                // request text unchanged. Listings for different pids thus wait under different
                // keys and do not receive each other's answers.
                sendResultToJs(true, QStringLiteral("listParticipant-") + request, data);
            },
            q);
    setFixedSize(564, 560);
}

BreakoutRoom::~BreakoutRoom() = default;

// Draws nothing and does not call the base, which leaves the area to the page and the bar; the
// layout has no margins or spacing between them.
void BreakoutRoom::paintEvent(QPaintEvent*) {}

void BreakoutRoom::saveJsCallback(const QString& key, const QString& callbackId)
{
    // Several ids may wait under one key: two joinGroup calls are both answered by the next
    // joinGroup outcome. The same id is filed once, so it is not answered twice.
    if (!m_callbacks.contains(key, callbackId)) m_callbacks.insert(key, callbackId);
}

void BreakoutRoom::fail(const QString& callbackId, const QString& message)
{
    // Only this call fails: earlier calls of the same method still wait for their answers.
    sendBridgeError(callbackId, m_web, message);
}

// A room as the page names it: a number, or the text of one. Anything else names none (the service
// refuses the assignment), where read as a number it would be 0, the main room.
static QString groupText(const QJsonValue& gid)
{
    // The number 3 and the text "3" both give "3", and "07" gives "7". A missing value or a word
    // fails the conversion and gives a null string.
    if (gid.isDouble()) return QString::number(gid.toInt());
    bool number = false;
    const int room = gid.toString().toInt(&number);
    return number ? QString::number(room) : QString();
}

void BreakoutRoom::handleBridge(const QString& method, const QJsonObject& data, const QString& callbackId,
                                QWidget* page)
{
    const QString request = compact(data);
    m_road.log(2, QStringLiteral("[%1]%2:%3").arg(QStringLiteral("handleBridge"), method, request));
    const std::optional<QString> name = tableName(method);
    if (!name) {
        // The shared dispatcher answers the page itself, errors included.
        m_road.commonBridge(method, data, callbackId, page);
        return;
    }
    const QString& n = *name;
    auto has = [&](const char* key) { return data.contains(QLatin1String(key)); };
    // Every breakout operation but joining, leaving and reading is the host's; the server refuses too.
    static const QStringList hostOnly = {"updateGroup", "startGroup",  "finishGroup",
                                         "delayGroup",  "assignGroup", "sendGroupMessage"};
    // The role is asked at every call, so a host who hands the role over loses these operations at
    // once, even with the window still open.
    if (hostOnly.contains(n) && !m_road.isMeHost()) return fail(callbackId, QStringLiteral("not host"));

    if (n == QLatin1String("listParticipant")) {
        // A missing value, one that is not an array and an empty array all end up here, since
        // toArray gives an empty array for each.
        if (data.value(QStringLiteral("pids")).toArray().isEmpty())
            return fail(callbackId, QStringLiteral("no value of pids"));
        // The key holds the whole request, as in listParticipant-{"pids":["7"]}, so listings
        // running side by side stay apart.
        saveJsCallback(n + QLatin1Char('-') + request, callbackId);
        m_road.listParticipant(request);
        return;
    }
    if (n == QLatin1String("delayGroup") && !has("delay"))
        return fail(callbackId, QStringLiteral("no value of delay"));
    if (n == QLatin1String("joinGroup") && !has("gid"))
        return fail(callbackId, QStringLiteral("no value of gid"));
    if (n == QLatin1String("leaveGroup") && !m_road.inBreakoutRoom())
        return fail(callbackId, QStringLiteral("not in group"));
    if (n == QLatin1String("assignGroup") && !has("pid"))
        return fail(callbackId, QStringLiteral("no value of pid"));

    // Answered immediately and not filed, so the result tells the page that the call was handled,
    // not that the message was delivered.
    if (n == QLatin1String("sendGroupMessage")) {
        if (has("msg")) sendGroupMessage(data.value(QStringLiteral("msg")).toString());
        sendBridgeResult(true, callbackId, m_web);
        return;
    }
    // Filed before the request is made, so the id is already in place whenever the outcome
    // arrives. The checks above return first, which keeps refused calls out of the map.
    saveJsCallback(n, callbackId);
    if (n == QLatin1String("getGroup"))
        m_road.getBreakoutRooms();
    else if (n == QLatin1String("updateGroup"))
        m_road.updateBreakoutRooms(request);
    else if (n == QLatin1String("startGroup"))
        m_road.startBreakoutRoom(request);
    else if (n == QLatin1String("finishGroup"))
        m_road.finishBreakoutRoom();
    else if (n == QLatin1String("delayGroup"))
        m_road.delayBreakoutRoom(data.value(QStringLiteral("delay")).toInt());
    else if (n == QLatin1String("joinGroup"))
        m_road.joinBreakoutRoom(data.value(QStringLiteral("gid")).toInt());
    else if (n == QLatin1String("leaveGroup"))
        m_road.leaveBreakoutRoom();
    else if (n == QLatin1String("assignGroup"))
        m_road.assignBreakoutRoom(groupText(data.value(QStringLiteral("gid"))), data.value(QStringLiteral("pid")).toString());
}

// Answers every id under the key, then drops the key. A second report of the same outcome
// therefore finds nobody waiting and only writes a log line. On failure the data is passed on as
// the error message.
void BreakoutRoom::sendResultToJs(bool success, const QString& key, const QString& data)
{
    m_road.log(2, QStringLiteral("[%1]s:%2,method:%3,data:%4.")
                      .arg(QStringLiteral("sendResultToJs"))
                      .arg(int(success))
                      .arg(key, data));
    for (const QString& id : m_callbacks.values(key)) {
        if (success)
            callbackToJS(id, data, m_web);
        else
            sendBridgeError(id, m_web, data);
    }
    m_callbacks.remove(key);
}

// A plain read answers getGroup. An update answers the page's own updateGroup if one is waiting;
// otherwise the change came from elsewhere and is raised as status 5.
void BreakoutRoom::sendGroupInfo(bool updated, const QString& data)
{
    if (!updated)
        sendResultToJs(true, QStringLiteral("getGroup"), data);
    else if (m_callbacks.contains(QStringLiteral("updateGroup")))
        sendResultToJs(true, QStringLiteral("updateGroup"), data);
    else
        sendGroupStatusToJs(5, data);
}

// Code 1 with data gives an object with code 1, status "started" and the data. A code outside the
// table, such as 3, is sent without a status. The data goes in as a string, so JSON inside it must
// be parsed a second time by the page.
void BreakoutRoom::sendGroupStatusToJs(int code, const QString& data)
{
    m_road.log(
        2, QStringLiteral("[%1]s:%2,data:%3").arg(QStringLiteral("sendGroupStatusToJs")).arg(code).arg(data));
    static const QMap<int, QString> texts = {
        {0, "none"}, {1, "started"}, {2, "exited"}, {4, "finished"}, {5, "updated"}};
    QJsonObject payload{{"code", code}};
    if (texts.contains(code)) payload.insert(QStringLiteral("status"), texts.value(code));
    if (!data.isEmpty()) payload.insert(QStringLiteral("data"), data);
    callJS(QStringLiteral("onGroupStatus"), compact(payload), m_web);
}

// For "join" with group 4 the page gets type "join" and data holding the text {"gid":4}, a string
// and not a nested object. Empty data leaves the field out.
void BreakoutRoom::sendSelfStatusToJs(const QString& type, const QString& data)
{
    m_road.log(2, QStringLiteral("[%1]t:%2,data:%3").arg(QStringLiteral("sendSelfStatusToJs"), type, data));
    QJsonObject payload{{"type", type}};
    if (!data.isEmpty()) payload.insert(QStringLiteral("data"), data);
    callJS(QStringLiteral("onGroupSelfStatus"), compact(payload), m_web);
}

void BreakoutRoom::sendGroupMessage(const QString& text)
{
    m_road.sendGroupMessage(text);
}

// Operation 0 is an invitation and 1 its withdrawal; for any other value the event goes out
// without an "op" field. The name is not passed on.
void BreakoutRoom::onHandleGroupInvited(int operation, int gid, const QString&, const QString& pid)
{
    QJsonObject payload{{"gid", gid}, {"pid", pid}};
    if (operation == 0) payload.insert(QStringLiteral("op"), QStringLiteral("invited"));
    if (operation == 1) payload.insert(QStringLiteral("op"), QStringLiteral("disinvited"));
    callJS(QStringLiteral("onGroupInvited"), compact(payload), m_web);
}

void BreakoutRoom::onHandleGroupOperateResult(bool success, const QString& operation, const QString& data)
{
    // Turns the reported operation back into a callback key: "joinGroupSuccess" and
    // "joinGroupFailed" both become "joinGroup". What remains must match a filed key letter for
    // letter, because the map lookup is case-sensitive.
    QString key = operation;
    key.remove(QStringLiteral("Success"));
    key.remove(QStringLiteral("Failed"));
    sendResultToJs(success, key, data);
}
