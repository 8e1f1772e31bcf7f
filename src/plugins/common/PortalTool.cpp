/*
 * Runs web tools whose page comes from a portal or from a meeting-tools server, with the
 * differences held in m_flavour. After createWidget, start or an add message leads to getToken,
 * which asks the host for details, builds the address and loads it. When the page reports ready,
 * onReady gives it its data; later changes go out through onJsCalled and come in through recvData.
 * The lesson code, waiting items and last add message are properties of each page, whereas isHost
 * and loadReady are members of the plug-in, reset by each createWidget.
 */
#include "PortalTool.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QPointer>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

#include "ZUVWebWidget.h"

// Names of dynamic properties on the page widget: the lesson code, and the whole of the last add
// message, kept for onReady.
const char* const PROPERTY_LESSONCODE = "LessonCode";
const char* const PROPERTY_MESSAGE_DATA = "Message";

namespace {

// Set by recvData when an add message carries no type; onReady then replays stored data instead of
// starting afresh.
const char* const kHistorySync = "isHistorySync";

// Stand in for a MeetConfig.ini entry that is empty or refused; portalAddress chooses between pre
// and pro by the env value.
const char* const kTeacherPre = "https://teacher-pre.zuvclass.com";
const char* const kStudentPre = "https://student-pre.zuvclass.com";
const char* const kTeacherPro = "https://teacher.zuvclass.com";
const char* const kStudentPro = "https://student.zuvclass.com";

QString compact(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// A missing key and a value that is no string both give an empty string: an appid sent as the
// number 7 reads as empty.
QString textOf(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

// The token and the user go into the address only: a logged address leaves both out.
QString loggable(const QString& address)
{
    QUrl url(address);
    QUrlQuery query(url);
    // Each item is removed and added again at the end, and one that is absent is not added:
    // ?token=abc&lang=en is logged as ?lang=en&token=...
    for (const char* secret : {"token", "user"}) {
        if (query.hasQueryItem(QLatin1String(secret))) {
            query.removeAllQueryItems(QLatin1String(secret));
            query.addQueryItem(QLatin1String(secret), QStringLiteral("..."));
        }
    }
    url.setQuery(query);
    return url.toString();
}

// The token and the user are appended to this address: only a secure web address may get them.
QString secureOr(const QString& configured, const char* fallback, const QString& key)
{
    // An unset address is ordinary and falls back silently; one that is set but refused leaves a
    // warning.
    if (configured.isEmpty()) return QString::fromLatin1(fallback);
    // Strict parsing makes a malformed address invalid where the tolerant mode would repair it.
    // The host is tested separately, since a scheme alone does not name a server.
    const QUrl url(configured, QUrl::StrictMode);
    if (url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        !url.host().isEmpty())
        return configured;
    qWarning() << "MeetConfig.ini" << key << "is no https address; the built-in portal is used";
    return QString::fromLatin1(fallback);
}

}  // namespace

PortalTool::PortalTool(const Flavour& flavour, QObject* parent) : IToolPlugin(parent), m_flavour(flavour) {}

// Makes a value fit for one path segment or query value: a/b&c becomes a%2Fb%26c.
QString PortalTool::encoded(const QString& value) { return QString::fromLatin1(value.toUtf8().toPercentEncoding()); }

bool PortalTool::init()
{
    // Without a settings group the tool uses meetingToolsAddress, which takes its server from the
    // event handler, so there is nothing to read.
    if (!m_flavour.settingsGroup) return true;
    QSettings settings(QCoreApplication::applicationDirPath() + QStringLiteral("/MeetConfig.ini"), QSettings::IniFormat);
    const QString group = QString::fromLatin1(m_flavour.settingsGroup) + QLatin1Char('/');
    struct Key {
        QString* member;
        const char* name;
        const char* fallback;
    };
    // Each row ties a member to its ini key and its fallback; with a group named Demo the first
    // key is Demo/TeacherPreUrl. portalAddress picks from these four members, so init has to run
    // before the first page is addressed.
    for (const Key& k : {Key{&teacherPreUrl, "TeacherPreUrl", kTeacherPre}, Key{&studentPreUrl, "StudentPreUrl", kStudentPre},
                         Key{&teacherProUrl, "TeacherProUrl", kTeacherPro}, Key{&studentProUrl, "StudentProUrl", kStudentPro}}) {
        const QString key = group + QLatin1String(k.name);
        *k.member = secureOr(settings.value(key).toString(), k.fallback, key);
    }
    return true;
}

void PortalTool::unInit() {}
void PortalTool::stop() {}
void PortalTool::setLocale(const QLocale&) {}

QWidget* PortalTool::start(const QString*)
{
    QWidget* widget = createWidget(QSize(0, 0), true);
    // Set after createWidget, which resets it to false, and before getToken, which builds the
    // address from it. The host's answer can still overrule it there.
    isHost = true;
    if (m_flavour.closableOnStart) m_config.layout.closable = true;
    // With a settings group the widget is announced before its address is requested, without one
    // afterwards; a directly connected slot therefore runs before or after the load is started.
    if (m_flavour.settingsGroup) {
        emit widgetShowed(widget);
        getToken(widget);
    } else {
        getToken(widget);
        emit widgetShowed(widget);
    }
    return widget;
}

QWidget* PortalTool::createWidget(QSize, bool)
{
    // Both start over with the new page: recvData queues changes until loadReady is set, and the
    // page counts as a participant's until start or the host's answer says otherwise.
    isHost = false;
    loadReady = false;
    auto* page = new ZUVWebWidget(nullptr, QString(), QStringLiteral("QCefBridge"), QSize(0, 0));
    page->m_pEventHandler = m_pEventHandler;
    page->setBridgeMethodType(m_flavour.bridgeMethodType);
    // The page may be deleted, for one when it asks to be removed, so the handlers hold a guarded
    // pointer and test it.
    QPointer<ZUVWebWidget> guarded(page);
    connect(page, &ZUVWebWidget::sigReady, this, [this, guarded](const QJsonObject& data) {
        if (guarded) onReady(guarded, data);
    });
    connect(page, &ZUVWebWidget::sigJsCalled, this,
            [this, guarded](const QString& method, const QJsonObject& data, const QString& callbackId) {
                if (guarded) onJsCalled(guarded, method, data, callbackId);
            });
    return page;
}

// A snapshot of the page's properties at the time of the call: whoever wants items in it must set
// them before and clear them after. A null widget gives an empty lesson code and no items.
QJsonObject PortalTool::data(QWidget* pWidget)
{
    const QString lesson = pWidget ? pWidget->property(PROPERTY_LESSONCODE).toString() : QString();
    return QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("lessonCode"), lesson}}},
                       {QStringLiteral("title"), m_config.component},
                       {QStringLiteral("items"), pWidget ? items(pWidget) : QJsonArray()}};
}

void PortalTool::closeWidget(QWidget* pWidget)
{
    if (auto* page = qobject_cast<ZUVWebWidget*>(pWidget)) page->invokeRemovedJS();
}

void PortalTool::getToken(QWidget* pWidget)
{
    auto* page = qobject_cast<ZUVWebWidget*>(pWidget);
    if (!page || !m_pEventHandler) return;
    // The same test as in init, so a portal address is built only by a flavour whose portal
    // settings are read.
    if (m_flavour.settingsGroup)
        portalAddress(page);
    else
        meetingToolsAddress(page);
}

void PortalTool::portalAddress(ZUVWebWidget* page)
{
    // Read straight after the call, so requestData has to fill it before returning.
    QJsonObject answer;
    m_pEventHandler->requestData(QJsonObject{{QStringLiteral("type"), QStringLiteral("getToken")}}, answer);
    const QString appId = textOf(answer, "appid");
    const QString conferenceId = textOf(answer, "conferenceId");
    const QString token = textOf(answer, "token");
    const QString expire = textOf(answer, "expire");
    const QString lang = textOf(answer, "lang");
    // An answer without this key leaves the role as start or createWidget set it.
    if (answer.contains(QLatin1String("host"))) isHost = answer.value(QLatin1String("host")).toBool();
    // A missing env means product. Any other value, even an empty one, selects the pre addresses:
    // test gives teacherPreUrl or studentPreUrl and ends the address with &env=test.
    const QString env = answer.contains(QLatin1String("env")) ? textOf(answer, "env") : QStringLiteral("product");
    const QJsonObject user = answer.value(QLatin1String("user")).toObject();
    const bool product = env == QLatin1String("product");
    teacherUrl = product ? teacherProUrl : teacherPreUrl;
    studentUrl = product ? studentProUrl : studentPreUrl;

    // The lesson code comes from another participant's message: encoded, it stays one path segment.
    QString address = isHost ? teacherUrl
                             : studentUrl + QStringLiteral("/quick-join/") +
                                   encoded(page->property(PROPERTY_LESSONCODE).toString());
    // The user is JSON and the token arbitrary text: left unencoded, an & or # inside them would
    // cut the query short.
    address += QStringLiteral("?channel=tavora&moxAppId=") + appId + QStringLiteral("&conferenceId=") + conferenceId +
               QStringLiteral("&token=") + encoded(token) + QStringLiteral("&expireTime=") + expire +
               QStringLiteral("&user=") + encoded(compact(user)) + QStringLiteral("&lang=") + lang +
               QStringLiteral("&env=") + env;
    if (m_flavour.infoLog) qInfo().noquote() << "getToken" << ",url:" << loggable(address);
    // The portal need not be one of the meeting's servers (a school's own, the built-in one): the
    // page this tool opens may call it, whatever else the widget allows.
    const QString origin = ZUVWebWidget::httpsOriginOf(address);
    // Set before the load, so that the list is in place when the page begins to run. An empty
    // origin gives an empty set, not a set holding an empty string.
    page->setAllowedOrigins(origin.isEmpty() ? QSet<QString>() : QSet<QString>{origin});
    page->loadUrl(address, QString());
}

void PortalTool::meetingToolsAddress(ZUVWebWidget* page)
{
    // The teacher side is the host's: asked of the host as the portal tools ask it.
    QJsonObject answer;
    m_pEventHandler->requestData(QJsonObject{{QStringLiteral("type"), QStringLiteral("getToken")}}, answer);
    if (answer.contains(QLatin1String("host"))) isHost = answer.value(QLatin1String("host")).toBool();
    const QString server = m_pEventHandler->GetSettingValue(QStringLiteral("meeting_tools_server"));
    // The lesson code stands in the query, ahead of the fragment: a participant with code 42 gets
    // /?lessonCode=42#/rushanswer, the host /#/rushanswer without a code.
    const QString address = isHost ? server + QStringLiteral("/#/rushanswer")
                                   : server + QStringLiteral("/?lessonCode=") +
                                         encoded(page->property(PROPERTY_LESSONCODE).toString()) +
                                         QStringLiteral("#/rushanswer");
    page->setUrl(address);
}

// A property that is missing, cleared or of another type reads as an empty array, so callers need
// no test of their own.
QJsonArray PortalTool::items(const QWidget* w) const
{
    const QVariant v = w->property(m_flavour.itemsProperty);
    return v.typeId() == QMetaType::QJsonArray ? v.toJsonArray() : QJsonArray();
}

void PortalTool::setItems(QWidget* w, const QJsonArray& list) const
{
    w->setProperty(m_flavour.itemsProperty, QVariant::fromValue(list));
}

// Setting an invalid QVariant removes a dynamic property, after which items() returns an empty
// array.
void PortalTool::clearItems(QWidget* w) const { w->setProperty(m_flavour.itemsProperty, QVariant()); }

// The whole list is read, extended and written back, because items() returns a copy and appending
// to that alone would not reach the widget.
void PortalTool::appendItems(QWidget* w, const QJsonArray& more) const
{
    QJsonArray list = items(w);
    for (const QJsonValue& v : more) list.append(v);
    setItems(w, list);
}

// Comes from the tool's configuration, except visible, which is fixed at true.
QJsonObject PortalTool::layoutObject() const
{
    const IToolPlugin::Config::Layout& l = m_config.layout;
    return QJsonObject{{QStringLiteral("left"), double(l.left)},         {QStringLiteral("top"), double(l.top)},
                       {QStringLiteral("width"), double(l.width)},       {QStringLiteral("height"), double(l.height)},
                       {QStringLiteral("z"), l.z},                       {QStringLiteral("layer"), l.layer},
                       {QStringLiteral("minWidth"), double(l.minWidth)}, {QStringLiteral("minHeight"), double(l.minHeight)},
                       {QStringLiteral("maxWidth"), double(l.maxWidth)}, {QStringLiteral("maxHeight"), double(l.maxHeight)},
                       {QStringLiteral("visible"), true}};
}

// Answers the page's ready signal with onSomethingAdded. A host's page brings the lesson code and
// receives data and layout; a participant's page receives the stored message or, with historySync
// and no replay, data built from its properties. The last step sets loadReady, from which point
// recvData passes changes straight on. A host's page without a string lessonCode returns early,
// leaving it unset.
void PortalTool::onReady(ZUVWebWidget* page, const QJsonObject& data)
{
    if (m_flavour.infoLog)
        qInfo().noquote() << "operator()" << " ready, json info:" << compact(data);
    else
        qDebug().noquote() << "json info:" << compact(data);
    const bool replay = m_flavour.historySync && page->property(kHistorySync).toBool();
    if (isHost) {
        const QJsonValue lesson = data.value(QLatin1String("lessonCode"));
        if (!lesson.isString()) {
            qDebug() << "the method information format is wrong";
            return;
        }
        // Stored before the message is built, since data() reads the code back from this property.
        page->setProperty(PROPERTY_LESSONCODE, lesson.toString());
        // A fresh start puts in a single item announcing the tool; a replay keeps the items that
        // takeLesson took from the message.
        if (!replay) {
            const QJsonObject item{{QStringLiteral("eventName"), QStringLiteral("IcrBusinessEvent")},
                                   {QStringLiteral("eventData"),
                                    QJsonObject{{QStringLiteral("type"), QString::fromLatin1(m_flavour.eventName)},
                                                {QStringLiteral("version"), 1}}}};
            setItems(page, QJsonArray{item});
        }
        const QJsonObject message{{QStringLiteral("data"), this->data(page)}, {QStringLiteral("layout"), layoutObject()}};
        if (!replay) {
            if (!m_flavour.historySync) qDebug().noquote() << "json=" << compact(message);
            // Emitted while the items are still on the page, so a directly connected slot that
            // calls data() finds them.
            emit started(page);
        }
        page->invokeJavaScript(QStringLiteral("onSomethingAdded"), compact(message));
        // The items have gone out with the message; left here, they would go out again with the
        // next data().
        clearItems(page);
    } else if (m_flavour.historySync) {
        if (replay) {
            page->invokeJavaScript(QStringLiteral("onSomethingAdded"),
                                   compact(page->property(PROPERTY_MESSAGE_DATA).toJsonObject()));
        } else {
            page->invokeJavaScript(QStringLiteral("onSomethingAdded"),
                                   compact(QJsonObject{{QStringLiteral("data"), this->data(page)}}));
            clearItems(page);
        }
    } else {
        page->invokeJavaScript(QStringLiteral("onSomethingAdded"),
                               compact(page->property(PROPERTY_MESSAGE_DATA).toJsonObject()));
        // Changes that came in before the page was ready were queued by recvData; they follow
        // onSomethingAdded, so the page has its starting data first.
        const QJsonArray waiting = items(page);
        if (!waiting.isEmpty())
            page->invokeJavaScript(QStringLiteral("onSomethingChanged"),
                                   compact(QJsonObject{{QStringLiteral("items"), waiting}}));
        clearItems(page);
    }
    loadReady = true;
}

void PortalTool::onJsCalled(ZUVWebWidget* page, const QString& method, const QJsonObject& data,
                            const QString& callbackId)
{
    // Page calls can carry credentials ("request" headers): their size is logged, not their text.
    if (m_flavour.infoLog)
        qInfo().noquote() << "operator()" << ",method:" << method << ",json info:" << compact(data).size()
                          << "bytes,callback:" << callbackId;
    if (method == QLatin1String("onSomethingChanged")) {
        // Parked on the page just long enough for data() to include them, then cleared. A slot
        // that runs later must use the object passed with the signal, as a new data() call would
        // no longer show these items.
        appendItems(page, data.value(QLatin1String("items")).toArray());
        emit dataSended(page, this->data(page));
        clearItems(page);
    } else if (method == QLatin1String("onSomethingRemoved")) {
        if (m_flavour.infoLog) qInfo().noquote() << "operator()" << ",method:" << method;
        emit dataRequested(page, QJsonObject{{QStringLiteral("type"), QStringLiteral("onSomethingRemoved")}});
        // Deferred, because this code runs inside a signal of the very page being deleted.
        page->deleteLater();
    } else if (m_pEventHandler) {
        // Other methods are left to the host; the guarded pointer lets a late reply notice that
        // the page is gone.
        m_pEventHandler->onHandleCommonBridge(method, data, callbackId, QPointer<QWidget>(page));
    }
}

// Expects a nested message such as {"data": {"data": {"lessonCode": "42"}, "items": []}}. Without
// the inner data object nothing is taken, the items included, and a code that is no string leaves
// the earlier one in place.
void PortalTool::takeLesson(QWidget* w, const QJsonObject& message) const
{
    const QJsonObject d = message.value(QLatin1String("data")).toObject();
    const QJsonValue inner = d.value(QLatin1String("data"));
    if (!inner.isObject()) return;
    const QJsonValue lesson = inner.toObject().value(QLatin1String("lessonCode"));
    if (lesson.isString()) w->setProperty(PROPERTY_LESSONCODE, lesson.toString());
    const QJsonValue list = d.value(QLatin1String("items"));
    if (m_flavour.historySync && list.isArray()) setItems(w, list.toArray());
}

void PortalTool::recvData(QWidget* pWidget, const QJsonObject& objData)
{
    if (m_flavour.infoLog)
        qInfo().noquote() << "recvData" << ",json=" << compact(objData);
    else
        qDebug().noquote() << "json=" << compact(objData);
    auto* page = qobject_cast<ZUVWebWidget*>(pWidget);
    if (!page) return;
    // The page is given each event first, whatever its type; the code below acts only on adds and
    // changes.
    page->handleReceivedData(objData);
    // A message without a type counts as an add and, with historySync, as a replay too: {"data":
    // {}} sets the flag to true, {"type": "add"} sets it to false.
    const bool typed = objData.contains(QLatin1String("type"));
    const QString type = textOf(objData, "type");
    if (!typed || type == QLatin1String("add")) {
        page->setProperty(PROPERTY_MESSAGE_DATA, objData);
        if (m_flavour.historySync) page->setProperty(kHistorySync, !typed);
        // Must precede getToken, which puts the lesson code into the address.
        takeLesson(page, objData);
        getToken(page);
    } else if (type == QLatin1String("change")) {
        const QJsonValue list = objData.value(QLatin1String("data")).toObject().value(QLatin1String("items"));
        if (!list.isArray()) return;
        if (m_flavour.infoLog)
            qInfo().noquote() << "recvData" << ",strType:" << type << ",is load ready:" << (loadReady ? "true" : "false");
        // Until onReady has finished, the changes wait in the page's items, behind those already
        // queued.
        if (loadReady)
            page->invokeJavaScript(QStringLiteral("onSomethingChanged"),
                                   compact(QJsonObject{{QStringLiteral("items"), list.toArray()}}));
        else
            appendItems(page, list.toArray());
    }
}
