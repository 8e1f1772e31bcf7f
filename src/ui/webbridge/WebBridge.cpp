/*
 * Carries out the calls web pages make by method name and sends the answers back to their
 * JavaScript. handleCommonBridge looks the name up in a static table, runs its handler and turns a
 * thrown failure into an error answer; the other answers pass through callbackToJS too, some of
 * them long after the handler has returned. Meeting data and actions come from the functions in
 * bridgeRoad(), many of which are tested for emptiness before use. Pages open either in the tool
 * panel or in windows of their own, which g_mapWebWindows records by id.
 */
#include "WebBridge.h"

#include "BridgeRoad.h"
#include "CustomNotification.h"
#include "ParticipantJson.h"
#include "TypeConverter.h"
#include "UiConstants.h"
#include "ZUVUIHttpRequest.h"

#include <MacHelper.h>
#include <PageOrigin.h>
#include <ToolPanelHub.h>
#include <ZUVWebWidget.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <QtDebug>

#include <exception>
#include <limits>

// Page windows by id. An entry does not own its window: when the window is deleted the QPointer
// turns null but the key stays, so code reading the map has to test the pointer as well as the
// key.
QMap<QString, QPointer<QWidget>> g_mapWebWindows;

namespace {

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Calling an empty std::function throws std::bad_function_call; here an unset road function reads
// as an empty string instead.
QString text(const std::function<QString()>& f)
{
    return f ? f() : QString();
}

// Without a log function in the road the line goes to Qt's own log and the level is lost.
void log(int level, const QString& line)
{
    if (const auto& f = bridgeRoad().log)
        f(level, line);
    else
        qInfo().noquote() << line;
}

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Addresses pages may open: web pages and the bundle's own ("/name").
bool isPageAddress(const QString& address)
{
    if (address.isEmpty()) return false;
    if (address.startsWith(QLatin1Char('/'))) return true;
    const QString scheme = QUrl(address, QUrl::TolerantMode).scheme().toLower();
    // No scheme: the web widget puts "http://" in front.
    return scheme.isEmpty() || scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The bridge is a failure to a page: logged by name only, answered with the empty error.
struct BridgeFailure {};

// Use it only in code that runs directly under the try block of handleCommonBridge. Thrown from a
// later callback, such as a network reply or a closed question, it would find no handler. The type
// is not derived from std::exception, so a deliberate refusal stays apart from an unexpected error
// there.
[[noreturn]] void fail()
{
    throw BridgeFailure{};
}

ZUVWebWidget* requireWeb(ZUVWebWidget* web)
{
    // web is null when the call came without a page or from a widget that is no ZUVWebWidget.
    // Handlers that can do without it take the pointer as it is.
    if (!web) fail();
    return web;
}

// Closes the window holding the page: its tool window frame, else its own window (a page window, a
// dialog around a page), never the meeting's main window.
void closeWebWindowOf(ZUVWebWidget* web)
{
    // The tool window frame is looked for exactly two levels above the page. With another nesting
    // the name test fails and the top-level window is closed instead.
    QWidget* frame = web->parentWidget() ? web->parentWidget()->parentWidget() : nullptr;
    if (frame && frame->objectName() == QLatin1String("ToolWidget")) {
        frame->close();
        return;
    }
    QWidget* top = web->window();
    const QWidget* main = bridgeRoad().mainWindow ? bridgeRoad().mainWindow() : nullptr;
    // The meeting window counts also while a dialog holds the modal parent.
    if (top == main || top->inherits("MeetingMainWindow")) {
        log(3, QStringLiteral("[closeWebWindow] the page sits in the meeting window, left open"));
        return;
    }
    top->close();
}

void updateParticipant(const QJsonObject& data)
{
    // The changes are applied one after another without rollback. If the reward part fails, a new
    // name or authorization sent in the same call has already gone out, although the page receives
    // an error.
    const BridgeRoad& road = bridgeRoad();
    // Only the host changes other participants.
    if (!road.isMeHost || !road.isMeHost()) fail();
    const QString uid = data.value(QLatin1String("id")).toString();
    if (uid.isEmpty()) fail();
    // Only the number 1 counts as set. For 0, a string or a JSON true, toInt gives 0 and the flag
    // is false.
    auto flagOf = [&](const char* key) { return data.value(QLatin1String(key)).toInt(0) == 1; };
    if (data.contains(QLatin1String("name")) && road.changeNickName)
        road.changeNickName(uid, data.value(QLatin1String("name")).toString());
    if (data.contains(QLatin1String("authorized")) && road.authorize) road.authorize(uid, flagOf("authorized"));
    if (data.contains(QLatin1String("reward"))) {
        // The increment needs the present total, so the participant has to be found here; the
        // changes above pass the id on without a lookup.
        ZUVSDK::IParticipantInfo* p = road.participantById ? road.participantById(uid) : nullptr;
        if (!p) fail();
        QJsonObject current;
        makeParticipantJson(p, current);
        // The page gives an increment; a total past the int range is a bad argument, not a wrap.
        const qint64 total = qint64(current.value(QLatin1String("reward")).toInt()) +
                             qint64(data.value(QLatin1String("reward")).toInt(0));
        if (total < std::numeric_limits<int>::min() || total > std::numeric_limits<int>::max()) fail();
        // The road gets the new total and not the increment: with 5 held and 3 given it receives
        // 8, with -2 given it receives 3.
        if (road.reward) road.reward(uid, int(total));
    }
    if (data.contains(QLatin1String("onStage")) && road.downstage) road.downstage(uid, flagOf("onStage"));
}

void collectData(const QJsonObject& data, const QString& callbackId, QPointer<QWidget> caller)
{
    const QString eventId = data.value(QLatin1String("eventId")).toString();
    // Answered here instead of through fail(), so the dispatcher counts the call as handled and
    // adds no second error answer.
    if (eventId.isEmpty()) {
        qCritical("it does not supply event id param");
        sendBridgeError(callbackId, caller, QString());
        return;
    }
    // Key, value as text, and a kind: 0 for strings, 1 for numbers and everything structured, 2
    // for booleans.
    QList<std::tuple<QString, QString, int>> properties;
    const QJsonObject values = data.value(QLatin1String("data")).toObject();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // Null, arrays and objects take the last branch. A JSON document holds only an array or an
        // object at its top level, so the value is wrapped in an array and the brackets are cut
        // off again: null is written as "[null]" and becomes "null".
        const QJsonValue v = it.value();
        if (v.isBool())
            properties.append({it.key(), v.toBool() ? QStringLiteral("1") : QStringLiteral("0"), 2});
        else if (v.isString())
            properties.append({it.key(), v.toString(), 0});
        else
            properties.append({it.key(), v.isDouble() ? TypeConverter::NumberToText(v.toDouble())
                                                      : QString::fromUtf8(QJsonDocument(QJsonArray{v})
                                                                              .toJson(QJsonDocument::Compact))
                                                            .mid(1)
                                                            .chopped(1),
                               1});
    }
    if (const auto& add = bridgeRoad().addEvent) add(eventId, properties);
    sendBridgeResult(true, callbackId, caller);
    // Values may be personal: the keys only.
    qInfo().noquote() << "[CollectData]:keys:" << values.keys().join(QLatin1Char(','));
}

void startRequest(const QJsonObject& data, const QString& callbackId, QPointer<QWidget> caller)
{
    QString url = data.value(QLatin1String("url")).toString();
    QString method = data.value(QLatin1String("method")).toString();
    const QJsonObject body = data.value(QLatin1String("data")).toObject();
    // An empty or missing data object gives an empty post field, not the text "{}".
    QString postField = body.isEmpty() ? QString() : compact(body);
    QJsonObject header = data.value(QLatin1String("header")).toObject();
    QJsonObject config = data.value(QLatin1String("config")).toObject();
    // The object has no parent and outlives this function; its own replyFinished handler below
    // frees it.
    auto* request = new ZUVUIHttpRequest(callbackId);
    // Freed once answered, whether or not a page still waits for it.
    QObject::connect(request, &ZUVUIHttpRequest::replyFinished, request,
                     [request, callbackId, caller](const QString&, int status, const QString& reply) {
                         // The reply can arrive after the page has closed. caller is a QPointer
                         // and is null by then, so callbackToJS sends nothing.
                         callbackToJS(callbackId,
                                      QJsonObject{{QStringLiteral("statusCode"), status},
                                                  {QStringLiteral("data"), reply}},
                                      caller);
                         request->deleteLater();
                     });
    // Connected first and started afterwards, so that even an immediate reply finds its handler.
    request->request(url, method, postField, header, config);
}

// caller is used without a test: web was cast from it, so a web that passed requireWeb means that
// caller is alive too.
QJsonObject pageState(ZUVWebWidget* web, QWidget* caller)
{
    QString type = QStringLiteral("window");
    ToolPanelHub* panel = ToolPanelHub::getInstance();
    // Only a page the tool panel knows by both id and component can be a "page", and only while
    // its isWindow property is not set. A page the panel does not know is a "window".
    if (panel && panel->find(web->webCtrlId(), web->webCtrlComponent()))
        type = web->property("isWindow").toBool() ? QStringLiteral("window") : QStringLiteral("page");
    return QJsonObject{{QStringLiteral("id"), web->webCtrlId()},
                       {QStringLiteral("component"), web->webCtrlComponent()},
                       {QStringLiteral("title"), caller->windowTitle()},
                       {QStringLiteral("data"), web->property(PROPERTY_DATA).toString()},
                       {QStringLiteral("layout"), QString()},
                       {QStringLiteral("visible"), caller->isVisible()},
                       {QStringLiteral("type"), type}};
}

QJsonObject conferenceAnswer(bool domainListOnly)
{
    // The meeting is fetched once, so all the fields of an answer come from the same snapshot.
    // Outside a meeting the page gets the error answer through fail().
    const std::optional<BridgeMeeting> meeting = bridgeRoad().meeting ? bridgeRoad().meeting() : std::nullopt;
    if (!meeting) fail();
    if (domainListOnly) return QJsonObject{{QStringLiteral("service"), meeting->service}};
    return QJsonObject{{QStringLiteral("tenantId"), text(bridgeRoad().tenantId)},
                       {QStringLiteral("conferenceId"), meeting->conferenceId},
                       {QStringLiteral("roomId"), meeting->roomId},
                       {QStringLiteral("confId"), meeting->rtcConferenceId},
                       {QStringLiteral("service"), meeting->service}};
}

QString messageTarget(const QJsonObject& data)
{
    const QString to = data.value(QLatin1String("to")).toString();
    return to.isEmpty() ? QStringLiteral("others") : to;
}

void postH5(const QString& to, const QJsonObject& message)
{
    if (const auto& post = bridgeRoad().postH5Message) post(to, compact(message));
}

// What receivers show as chat (action "chat", or for the tool "chat_id") a muted user does not send,
// by whichever method: the server refuses it too, and the page must not hear that it went.
bool refusedAsMutedChat(const char* method, const QString& action, const QJsonValue& toolId, const QString& id,
                        QPointer<QWidget> caller)
{
    const bool chat = action == QLatin1String("chat") ||
                      toolId.toString().compare(QLatin1String("chat_id"), Qt::CaseInsensitive) == 0;
    const auto& muted = bridgeRoad().chatMuted;
    // The mute state is asked for only when the message is chat. Without a chatMuted function
    // nothing is refused here.
    if (!chat || !muted || !muted()) return false;
    if (const auto& log = bridgeRoad().log) log(2, QStringLiteral("[%1] chat refused: muted.").arg(QLatin1String(method)));
    sendBridgeError(id, caller, QStringLiteral("chat muted"));
    // True means that the page has already had its error answer; the handler must return without
    // sending another.
    return true;
}

using Handler = std::function<void(const QJsonObject& data, const QString& callbackId, QPointer<QWidget> caller,
                                   ZUVWebWidget* web)>;
// The handlers' parameters, spelled out so that every handler is a plain function.
using Data = const QJsonObject&;
using Id = const QString&;
using Caller = QPointer<QWidget>;
using Web = ZUVWebWidget*;

// In matching order; the first name equal without regard to case wins.
const QList<QPair<QStringList, Handler>>& handlers()
{
    // Built on the first call and then shared by all pages. The handlers capture nothing: page,
    // callback id and data arrive as parameters, and the road is read at call time, so a function
    // set later takes effect. A handler sends its own answer or throws through fail(); a name
    // added here is found without further registration.
    static const QList<QPair<QStringList, Handler>> table = [] {
        QList<QPair<QStringList, Handler>> t;
        auto add = [&t](QStringList names, Handler h) { t.append({std::move(names), std::move(h)}); };
        add({"log"}, [](Data, Id id, Caller caller, Web) { sendBridgeResult(true, id, caller); });
        // The answer comes from mapBridgeMethods and not from this table, so a new handler must be
        // listed there too before a page is told that it exists.
        add({"canIUse"}, [](Data data, Id id, Caller caller, Web) {
            sendBridgeResult(mapBridgeMethods.contains(data.value(QLatin1String("handlerName")).toString()), id,
                             caller);
        });
        add({"getUCKey"}, [](Data, Id id, Caller caller, Web) {
            callbackToJS(id, QJsonObject{{QStringLiteral("data"), text(bridgeRoad().ucKey)}}, caller);
        });
        add({"getToken"}, [](Data, Id id, Caller caller, Web) {
            callbackToJS(id, QJsonObject{{QStringLiteral("token"), text(bridgeRoad().meetingToken)}}, caller);
        });
        add({"getParticipant"}, [](Data, Id id, Caller caller, Web) {
            QJsonObject o;
            if (!makeParticipantJson(text(bridgeRoad().selfUserId), o)) fail();
            callbackToJS(id, o, caller);
        });
        add({"getParticipants"}, [](Data data, Id id, Caller caller, Web) {
            QJsonArray list;
            // The return value is not needed: a meeting without a participant count and a request
            // whose ids are all unknown both leave the list empty, and both become the error
            // answer.
            getParticipants(data, list);
            if (list.isEmpty()) {
                sendBridgeError(id, caller, QString());
                return;
            }
            // The answer is a JSON array, so it goes through the overload taking text; the other
            // one accepts objects only.
            callbackToJS(id, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)), caller);
        });
        add({"getMeeting"}, [](Data, Id id, Caller caller, Web) {
            const std::optional<BridgeMeeting> m = bridgeRoad().meeting ? bridgeRoad().meeting() : std::nullopt;
            if (!m) fail();
            // Room mode 2 changes only the displayed word to "teacher". The role and the roleTag
            // key are "teacher" in either mode.
            const bool teaching = bridgeRoad().roomMode && bridgeRoad().roomMode() == 2;
            const QString teacher = QCoreApplication::translate("QApplication", teaching ? "teacher" : "host");
            callbackToJS(id,
                         QJsonObject{{QStringLiteral("product_type"),
                                      bridgeRoad().productType ? bridgeRoad().productType() : 0},
                                     {QStringLiteral("creator"),
                                      QJsonObject{{QStringLiteral("uid"), m->uid},
                                                  {QStringLiteral("role"), QStringLiteral("teacher")}}},
                                     {QStringLiteral("roleTag"), QJsonObject{{QStringLiteral("teacher"), teacher}}}},
                         caller);
        });
        add({"getConference"},
            [](Data, Id id, Caller caller, Web) { callbackToJS(id, conferenceAnswer(false), caller); });
        add({"getDomainList"},
            [](Data, Id id, Caller caller, Web) { callbackToJS(id, conferenceAnswer(true), caller); });
        add({"getAuthorizationInfo"}, [](Data, Id id, Caller caller, Web) {
            const QString info = text(bridgeRoad().authorizationInfo);
            // Only a missing text is an error. Text that does not parse as a JSON object gives an
            // empty document, and the page receives "{}".
            if (info.isEmpty()) fail();
            callbackToJS(id, QJsonDocument::fromJson(info.toUtf8()).object(), caller);
        });
        add({"openWebPage"},
            [](Data data, Id id, Caller caller, Web) { handleOpenWebPage(data, id, caller, false); });
        add({"openWebWindow"},
            [](Data data, Id id, Caller caller, Web) { handleOpenWebWindow(data, id, caller); });
        add({"request"}, [](Data data, Id id, Caller caller, Web) { startRequest(data, id, caller); });
        add({"getLanguageType"}, [](Data, Id id, Caller caller, Web) {
            callbackToJS(id, QJsonObject{{QStringLiteral("data"), text(bridgeRoad().language)}}, caller);
        });
        // Stores the whole data object under the key and not just the value. getLocalStorage
        // relies on this shape and takes "data" out again: after {"key": "a", "data": 5} it
        // answers with key "a" and data 5. Change the two together.
        add({"setLocalStorage"}, [](Data data, Id id, Caller caller, Web web) {
            requireWeb(web)->saveStorage(data.value(QLatin1String("key")).toString(), compact(data));
            callbackToJS(id, data, caller);
        });
        add({"getLocalStorage"}, [](Data data, Id id, Caller caller, Web web) {
            const QString key = data.value(QLatin1String("key")).toString();
            // Stored text that is no JSON object parses to an empty one; value is then undefined
            // and the page gets "{}", as it does for a stored null.
            const QJsonObject stored = QJsonDocument::fromJson(requireWeb(web)->getStorage(key).toUtf8()).object();
            const QJsonValue value = stored.value(QLatin1String("data"));
            callbackToJS(id,
                         value.isNull() || value.isUndefined()
                             ? QJsonObject()
                             : QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("data"), value}},
                         caller);
        });
        add({"showModal"}, [](Data data, Id id, Caller caller, Web) {
            // The result callback may run after this handler has returned, so it keeps its own
            // copy of the id and a guarded caller. Without a showModal function the page is told
            // false, the same answer as for a question not confirmed.
            const auto& modal = bridgeRoad().showModal;
            if (!modal) {
                sendBridgeResult(false, id, caller);
                return;
            }
            // The page is answered once the question closes; the call itself never waits for it.
            modal(data.value(QLatin1String("title")).toString(), data.value(QLatin1String("content")).toString(),
                  data.value(QLatin1String("confirmText")).toString(),
                  data.value(QLatin1String("cancelText")).toString(),
                  [id = QString(id), caller](int result) { sendBridgeResult(result == 1, id, caller); });
        });
        add({"playResources"}, [](Data, Id id, Caller caller, Web) { sendBridgeResult(true, id, caller); });
        add({"postMessage"}, [](Data data, Id id, Caller caller, Web web) {
            // id and component name the sending page. A value given by the page is taken as it
            // stands, even null; otherwise they come from the web widget, or are empty without
            // one.
            QJsonObject body;
            body.insert(QStringLiteral("id"), data.contains(QLatin1String("id"))
                                                  ? data.value(QLatin1String("id"))
                                                  : QJsonValue(web ? web->webCtrlId() : QString()));
            body.insert(QStringLiteral("component"), data.contains(QLatin1String("component"))
                                                         ? data.value(QLatin1String("component"))
                                                         : QJsonValue(web ? web->webCtrlComponent() : QString()));
            if (data.contains(QLatin1String("data")))
                body.insert(QStringLiteral("data"), data.value(QLatin1String("data")));
            // Tests the id from body and not from data: a page in the chat tool that names no id
            // has been given its own "chat_id" above and is caught as well.
            if (refusedAsMutedChat("postMessage", QString(), body.value(QLatin1String("id")), id, caller)) return;
            const QString to = messageTarget(data);
            postH5(to, QJsonObject{{QStringLiteral("action"), QStringLiteral("freeLayout")},
                                   {QStringLiteral("data"), body},
                                   {QStringLiteral("to"), to}});
            sendBridgeResult(true, id, caller);
        });
        add({"postCustomMessage"}, [](Data data, Id id, Caller caller, Web) {
            if (refusedAsMutedChat("postCustomMessage", data.value(QLatin1String("action")).toString(),
                                   data.value(QLatin1String("data")).toObject().value(QLatin1String("id")), id, caller))
                return;
            const QString to = messageTarget(data);
            // Only "to", "action" and "data" are passed on. Other keys of the page's object, a
            // "senderId" for example, do not travel with the message.
            QJsonObject message{{QStringLiteral("to"), to}};
            for (const char* key : {"action", "data"})
                if (data.contains(QLatin1String(key)))
                    message.insert(QLatin1String(key), data.value(QLatin1String(key)));
            postH5(to, message);
            sendBridgeResult(true, id, caller);
        });
        add({"getClipboardData"}, [](Data, Id id, Caller caller, Web) {
            callbackToJS(id, QJsonObject{{QStringLiteral("data"), text(bridgeRoad().clipboardText)}}, caller);
        });
        // Both names do the same: the url is handed to the system, and the page learns whether
        // that was accepted.
        add({"openSystemApp", "downloadFiles"}, [](Data data, Id id, Caller caller, Web) {
            sendBridgeResult(handleOpenSystemApp(data, id, caller), id, caller);
        });
        add({"getDevice"}, [](Data, Id id, Caller caller, Web) {
            callbackToJS(id,
                         QJsonObject{{QStringLiteral("platform"), 1},
                                     {QStringLiteral("deviceId"), MacHelper::installDeviceId()},
                                     {QStringLiteral("bridgeVersion"), QStringLiteral("3.0.1")}},
                         caller);
        });
        add({"getServerTime"}, [](Data, Id id, Caller caller, Web) {
            // Sent as text, the same value under "data" and "time". The local clock stands in when
            // the road offers no server time.
            const QString now = QString::number(bridgeRoad().serverTimeMs ? bridgeRoad().serverTimeMs()
                                                                          : QDateTime::currentMSecsSinceEpoch());
            callbackToJS(id, QJsonObject{{QStringLiteral("data"), now}, {QStringLiteral("time"), now}}, caller);
        });
        add({"onSomethingChanged"}, [](Data data, Id, Caller caller, Web) {
            const QString title = data.value(QLatin1String("title")).toString();
            // No answer is sent for this call, whether or not the title is used.
            if (title.isEmpty() || !caller) return;
            // The title is set on the page widget as well as on its top-level window, because
            // pageState reports the widget's own title.
            caller->setWindowTitle(title);
            caller->window()->setWindowTitle(title);
        });
        add({"toast"}, [](Data data, Id id, Caller caller, Web) {
            const QString message = data.value(QLatin1String("message")).toString();
            // The page's message serves as the key for the translation; translate returns it
            // unchanged when there is no entry for it.
            if (!message.isEmpty() && bridgeRoad().toast)
                bridgeRoad().toast(QCoreApplication::translate("MeetingChatView", message.toUtf8().constData()));
            sendBridgeResult(true, id, caller);
        });
        add({"clearHistory"},
            [](Data, Id id, Caller caller, Web) { sendBridgeError(id, caller, QString()); });
        add({"getItemConfig"}, [](Data, Id id, Caller caller, Web) {
            const QString config = getItemConfig();
            if (config.isEmpty()) {
                sendBridgeError(id, caller, QString());
                return;
            }
            callbackToJS(id, QJsonDocument::fromJson(config.toUtf8()).object(), caller);
        });
        add({"getPageState"}, [](Data, Id id, Caller caller, Web web) {
            callbackToJS(id, pageState(requireWeb(web), caller), caller);
        });
        add({"closeWebWindow"}, [](Data, Id, Caller, Web web) {
            // No answer is sent, since the page is normally going away with its window.
            if (web) closeWebWindowOf(web);
        });
        add({"updateParticipant"}, [](Data data, Id id, Caller caller, Web) {
            updateParticipant(data);
            sendBridgeResult(true, id, caller);
        });
        add({"collectData"}, [](Data data, Id id, Caller caller, Web) { collectData(data, id, caller); });
        // The object openWebPage would take sits one level deeper here, under "freelayout".
        // Without that key an empty object is passed on, which has no url and so ends in the
        // answer false.
        add({"openPlugin"}, [](Data data, Id id, Caller caller, Web) {
            handleOpenWebPage(data.value(QLatin1String("freelayout")).toObject(), id, caller, true);
        });
        add({"onSomethingRemoved"}, [](Data, Id, Caller, Web web) {
            if (!web) return;
            web->setClosing();
            if (ToolPanelHub* panel = ToolPanelHub::getInstance())
                panel->removeToolWidget(web->webCtrlId(), true, true, QStringLiteral("camera"));
        });
        add({"notifyReceivedMessages"}, [](Data data, Id id, Caller caller, Web) {
            handleNotifyReceivedMessages(data, id, caller, false);
        });
        return t;
    }();
    return table;
}

}  // namespace

void callJS(const QString& event, const QString& json, QPointer<QWidget> widget)
{
    // qobject_cast gives null both for a deleted widget and for one that is no web page, so such
    // events are dropped silently.
    if (auto* web = qobject_cast<ZUVWebWidget*>(widget.data())) web->invokeJavaScript(event, json);
}

void callbackToJS(const QString& callbackId, const QString& json, QPointer<QWidget> widget)
{
    // An empty id means that nobody waits for the answer, as with intents run from a notification.
    if (callbackId.isEmpty()) return;
    if (auto* web = qobject_cast<ZUVWebWidget*>(widget.data())) web->callbackToJavaScript(callbackId, json);
}

void callbackToJS(const QString& callbackId, const QJsonObject& answer, QPointer<QWidget> widget)
{
    // Works on a copy without "callbackMethodName": setLocalStorage sends the page's own request
    // object back, and that key must not come back with it.
    QJsonObject o = answer;
    o.remove(QStringLiteral("callbackMethodName"));
    callbackToJS(callbackId, compact(o), widget);
}

void sendBridgeResult(bool value, const QString& callbackId, QPointer<QWidget> widget)
{
    callbackToJS(callbackId, QJsonObject{{QStringLiteral("data"), value}}, widget);
}

void sendBridgeError(const QString& callbackId, QPointer<QWidget> widget, const QString& message)
{
    // The shape of each failure answer: a page recognises it by the "bridgeError" key. message is
    // often empty, as the reason is then only in the log.
    callbackToJS(callbackId,
                 QJsonObject{{QStringLiteral("bridgeError"), 1}, {QStringLiteral("message"), message}},
                 widget);
}

QString getItemConfig()
{
    return text(bridgeRoad().itemConfig);
}

bool handleCommonBridge(const QString& method, const QJsonObject& data, const QString& callbackId,
                        QPointer<QWidget> caller)
{
    // Null when the call does not come from a web page, for example from a confirmed notification.
    // Handlers receive it unchecked and decide for themselves whether they need it.
    auto* web = qobject_cast<ZUVWebWidget*>(caller.data());
    // Names and sizes only: the data may hold tokens, messages and personal data.
    qInfo().noquote() << "handleCommonBridge :" << method.left(64) << "data keys:" << data.size();
    // Points into the static table, whose entries are not changed after it is built, so the
    // pointer stays valid while the handler runs, even if the handler leads to another bridge
    // call.
    const Handler* handler = nullptr;
    for (const auto& [names, h] : handlers()) {
        for (const QString& name : names)
            if (method.compare(name, Qt::CaseInsensitive) == 0) handler = &h;
        if (handler) break;
    }
    // Nothing thrown by a handler may leave this function: it is called from a slot connected to
    // sigJsCalled, and Qt does not support exceptions passing through its signal delivery.
    try {
        if (!handler) {
            qInfo().noquote() << "handleCommonBridge" << "bridge not found: " << method.left(64);
            fail();
        }
        (*handler)(data, callbackId, caller, web);
        // True says that a handler was found and did not throw. The page itself may still have
        // been told false or given an error.
        return true;
    } catch (const BridgeFailure&) {
    } catch (const std::exception& e) {
        qWarning().noquote() << "handleCommonBridge: handler threw for" << method.left(64);
    } catch (...) {
        qWarning().noquote() << "handleCommonBridge: handler threw for" << method.left(64);
    }
    log(3, QStringLiteral("catch error, method: ") + method.left(64));
    // Reached from all three catch clauses. A handler must therefore throw before it answers, not
    // after, or the page would receive two answers for one id.
    sendBridgeError(callbackId, caller, QString());
    return false;
}

void handleOpenWebPage(const QJsonObject& data, const QString& callbackId, QPointer<QWidget> caller,
                       bool fromFreeLayout)
{
    QString id = data.value(QLatin1String("id")).toString();
    const QJsonObject page = data.value(QLatin1String("data")).toObject();
    const QJsonObject layout = data.value(QLatin1String("layout")).toObject();
    // Placeholders are filled in first, so that the address check below sees the address that will
    // really be opened.
    const QString url = replaceUrlParam(page.value(QLatin1String("url")).toString());
    const QString touchMode = page.value(QLatin1String("touchMode")).toString();
    ToolPanelHub* panel = ToolPanelHub::getInstance();
    if (!panel) {
        log(5, QStringLiteral("[handleOpenWebPage] no tool panel"));
        sendBridgeResult(false, callbackId, caller);
        return;
    }
    // An empty url passes this test on purpose: it is enough for a window that is already open,
    // and is refused further down when a new one would be needed.
    if (!url.isEmpty() && !isPageAddress(url)) {
        log(3, QStringLiteral("[handleOpenWebPage] address refused, scheme %1").arg(QUrl(url).scheme().left(32)));
        sendBridgeResult(false, callbackId, caller);
        return;
    }
    // A new id matches no open window, so a request without an id leads to a new window or to a
    // refusal.
    if (id.isEmpty()) id = newUuid();

    // An open window with this id is reused: the request goes to its plugin with the action
    // "syncData", in a copy because data is const, and no second window is made.
    if (ToolWidget* window = panel->find(id, QStringLiteral("h5"))) {
        QJsonObject copy = data;
        copy.insert(QStringLiteral("action"), QStringLiteral("syncData"));
        if (IToolPlugin* plugin = window->toolPlugin()) plugin->recvData(window->centerWidget(), copy);
        // A minimised window comes back too.
        panel->activateToolWidget(window);
        panel->updateTaskBarStatus();
        sendBridgeResult(true, callbackId, caller);
        return;
    }
    if (url.isEmpty()) {
        sendBridgeResult(false, callbackId, caller);
        return;
    }
    QJsonObject start{{QStringLiteral("id"), id},
                      {QStringLiteral("PluginId"), id},
                      {QStringLiteral("title"), page.value(QLatin1String("title")).toString()},
                      {QStringLiteral("url"), url},
                      {QStringLiteral("touchMode"), touchMode.isEmpty() ? QStringLiteral("all") : touchMode}};
    // The panel uses other names for the position. {"left": 0.1, "width": 0.5} becomes x 0.1 and
    // width 0.5; top and height were not given and stay out, so that the panel can tell absent
    // from 0.
    for (const auto& [from, to] : {std::pair{"left", "x"}, {"top", "y"}, {"width", "width"}, {"height", "height"}})
        if (layout.contains(QLatin1String(from)))
            start.insert(QLatin1String(to), layout.value(QLatin1String(from)).toDouble());
    for (const char* key : {"minimizable", "maximizable", "isCloseByH5"})
        if (layout.contains(QLatin1String(key))) start.insert(QLatin1String(key), layout.value(QLatin1String(key)).toBool());
    if (layout.contains(QLatin1String("refreshable")))
        start.insert(QStringLiteral("reloadable"), layout.value(QLatin1String("refreshable")).toBool());
    const QString modeName = bridgeRoad().roomMode && bridgeRoad().roomMode() == 2 ? QStringLiteral("class")
                                                                                    : QStringLiteral("meeting");
    // Stays "directly" when no entry matches the current room mode.
    QString openType = QStringLiteral("directly");
    // There is no break, so the last matching entry decides. An entry without localOpenType makes
    // openType empty, which is not "ignore" and opens the window normally.
    for (const QJsonValue& m : page.value(QLatin1String("modes")).toArray()) {
        const QJsonObject mode = m.toObject();
        if (mode.value(QLatin1String("name")).toString().compare(modeName, Qt::CaseInsensitive) == 0)
            openType = mode.value(QLatin1String("localOpenType")).toString();
    }
    // For openPlugin the open mode is not looked at: the window is marked local and not minimized,
    // even where the mode says "ignore".
    if (fromFreeLayout)
        start.insert(QStringLiteral("local"), true);
    else if (openType.compare(QLatin1String("ignore"), Qt::CaseInsensitive) == 0)
        start.insert(QStringLiteral("minimized"), true);
    // The whole request travels along, so values not copied above are still available under
    // "option".
    start.insert(QStringLiteral("option"), data);
    start.insert(QStringLiteral("component_name"), QStringLiteral("h5"));
    const QString startText = compact(start);
    panel->openToolWidget(QStringLiteral("h5"), &startText, false);
    panel->updateTaskBarStatus();
    // The panel refuses beyond its limit of HTML5 windows: the page learns it did not open.
    sendBridgeResult(panel->find(id, QStringLiteral("h5")) != nullptr, callbackId, caller);
}

void handleOpenWebWindow(const QJsonObject& data, const QString& callbackId, QPointer<QWidget> caller)
{
    QString id = data.value(QLatin1String("id")).toString();
    const QJsonObject page = data.value(QLatin1String("data")).toObject();
    const QJsonObject layout = data.value(QLatin1String("layout")).toObject();
    const QString title = page.value(QLatin1String("title")).toString();
    const QString url = replaceUrlParam(page.value(QLatin1String("url")).toString());
    // Unlike in handleOpenWebPage, an empty url is refused here even when a window with this id is
    // open, because that window is always loaded anew.
    if (!isPageAddress(url)) {
        log(3, QStringLiteral("[handleOpenWebWindow] address refused, scheme %1").arg(QUrl(url).scheme().left(32)));
        sendBridgeResult(false, callbackId, caller);
        return;
    }
    if (id.isEmpty()) id = newUuid();
    QPointer<QWidget> window = g_mapWebWindows.value(id);
    // The window has been closed and deleted since; its leftover key is removed, and the id can be
    // used for a new window.
    if (g_mapWebWindows.contains(id) && !window) g_mapWebWindows.remove(id);
    const BridgeRoad& road = bridgeRoad();
    if (!window) {
        // Checked before the web widget is created, as the widget has no parent and nothing would
        // free it on this early return.
        if (!road.newWebWindow) {
            sendBridgeResult(false, callbackId, caller);
            return;
        }
        auto* web = new ZUVWebWidget(nullptr, QString(), QStringLiteral("QCefBridge"), QSize(0, 0));
        web->addRefreshButton();
        web->setWindowTitle(title);
        // Id and component are what postMessage and getPageState later report for this page.
        web->setWebCtrlId(id);
        web->setWebCtrlComponent(QStringLiteral("h5"));
        web->loadUrl(url, QString());
        web->setProperty(PROPERTY_DATA, compact(page.value(QLatin1String("data")).toObject()));
        // The dispatcher receives a guarded pointer, so if a handler or a nested event loop
        // deletes the page, the answer finds null instead of a dangling address. With web as
        // context object the connection also ends together with the page.
        QPointer<ZUVWebWidget> guarded(web);
        QObject::connect(web, &ZUVWebWidget::sigJsCalled, web,
                         [guarded](const QString& method, const QJsonObject& d, const QString& cb) {
                             handleCommonBridge(method, d, cb, guarded.data());
                         });
        // The result is dereferenced on the next line, so newWebWindow has to return a window.
        window = road.newWebWindow(web, title);
        // Closing deletes the window, which turns its entry in g_mapWebWindows to null. Without
        // this a closed window would only be hidden, and the next call with its id would show it
        // again.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setProperty("closeByH5", true);
        g_mapWebWindows.insert(id, window);
        window->show();
    } else {
        // The same web widget is kept and given the new address, so its id, component and signal
        // connection stay in force.
        if (auto* web = window->findChild<ZUVWebWidget*>()) {
            web->loadUrl(url, QString());
            web->setWindowTitle(title);
        }
        window->setWindowTitle(title);
        window->show();
        window->raise();
        window->activateWindow();
    }
    // Runs for new and reused windows alike, so the buttons follow the layout of the latest
    // request.
    if (road.setWebWindowButtons) road.setWebWindowButtons(window, layout);
    sendBridgeResult(true, callbackId, caller);
}

// Sends no answer itself; the handler in the table passes the returned value to the page. An empty
// url gives false without asking the system.
bool handleOpenSystemApp(const QJsonObject& data, const QString&, QPointer<QWidget>)
{
    const QString url = data.value(QLatin1String("url")).toString();
    if (url.isEmpty()) return false;
    return ZUVWebWidget::openWithSystem(QUrl(url, QUrl::TolerantMode));
}

void handleNotifyReceivedMessages(const QJsonObject& data, const QString&, QPointer<QWidget>, bool)
{
    // Only the number of messages is logged, not their text; a value that is no array counts as 0.
    qInfo().noquote() << "[notifyReceivedMessages] messages:" << data.value(QLatin1String("messages")).toArray().size();
    if (const auto& notify = bridgeRoad().notifyReceivedMessages) notify(data);
}

void closeAllWebWindow()
{
    // The map is copied: a window that closes may reach the map on its way out.
    const QMap<QString, QPointer<QWidget>> windows = g_mapWebWindows;
    for (const QPointer<QWidget>& window : windows) {
        if (!window) continue;
        window->close();
        // close() can be refused by the window, and deletion on close is only scheduled for later.
        // Deleting here makes sure that the window is gone on return; if it already went during
        // close(), the pointer is null and delete does nothing.
        delete window.data();
    }
    g_mapWebWindows.clear();
}

void setAllWebWindowVisible(bool visible)
{
    // Walks the map itself and not a copy, so nothing called in this loop may add or remove
    // entries. as_const keeps the loop from detaching the shared data.
    for (const QPointer<QWidget>& window : std::as_const(g_mapWebWindows)) {
        if (!window) continue;
        window->setVisible(visible);
        window->raise();
    }
}

namespace {
// The one place both functions below use. It is created on first use, so it does not depend on the
// order in which static objects are initialised.
std::function<void(const QJsonObject&)>& customMessagePresenter()
{
    static std::function<void(const QJsonObject&)> presenter;  // main thread only
    return presenter;
}
}  // namespace

// Replaces the previous presenter; an empty function brings back the built-in question.
void setCustomMessagePresenter(std::function<void(const QJsonObject&)> presenter)
{
    customMessagePresenter() = std::move(presenter);
}

void handleCustomMessage(const QJsonObject& message)
{
    // A presenter takes the message over completely: the tests of action, sender and method in
    // showCustomNotification do not run, so it receives messages of every kind and has to choose
    // among them itself.
    if (const auto& presenter = customMessagePresenter()) {
        presenter(message);
        return;
    }
    showCustomNotification(message, CustomNotificationRoad::conference());
}

// Fills the known placeholders of an address, in any letter case, and leaves unknown ones as they
// stand. With the room id "a&b", "/p?r={roomId}" becomes "/p?r=a%26b". Outside a meeting the
// conference and room ids become empty.
QString replaceUrlParam(const QString& url)
{
    const BridgeRoad& road = bridgeRoad();
    const std::optional<BridgeMeeting> meeting = road.meeting ? road.meeting() : std::nullopt;
    // The values are functions so that only placeholders really present are worked out. They
    // capture road and meeting by reference and must not outlive this call.
    const QList<QPair<QString, std::function<QString()>>> values = {
        {"{moxAppId}", [&] { return text(road.moxAppId); }},
        {"{conferenceId}", [&] { return meeting ? meeting->conferenceId : QString(); }},
        {"{roomId}", [&] { return meeting ? meeting->roomId : QString(); }},
        {"{uid}", [&] { return text(road.selfUserId); }},
        {"{env}", [&] { return text(road.environment); }},
        {"{lang}", [&] { return text(road.language); }},
        {"{uuid}", [] { return newUuid(); }},
        {"{timestamp}", [] { return QString::number(QDateTime::currentMSecsSinceEpoch()); }},
        {"{groupId}",
         [&] {
             // Outside a breakout room the group is "0", not an empty value.
             const bool inRoom = road.inBreakoutRoom && road.inBreakoutRoom();
             return inRoom && road.breakoutId ? QString::number(road.breakoutId()) : QStringLiteral("0");
         }},
    };
    QString out = url;
    // Order does not matter, as encoding turns a brace inside a value into %7B and a value cannot
    // bring in another placeholder. Each value is made once per address, so two {uuid} in one
    // address are equal.
    for (const auto& [key, value] : values) {
        if (!out.contains(key, Qt::CaseInsensitive)) continue;
        // Values are encoded: a name or id holding "&" or "#" cannot change the address.
        out.replace(key, QString::fromUtf8(QUrl::toPercentEncoding(value())), Qt::CaseInsensitive);
    }
    return out;
}
