/*
 * Answers the portal page's bridge calls: handleWebCallNative checks the page's origin and the
 * message's shape, dispatch picks a handler by method name, and answers go back through
 * p_nativeCallJS as window.Bridge.trigger(event, value). Sign-in fills the user id, token and
 * login data that joining, log upload, the recordings database and secondary windows use
 * afterwards. A join leaves as a JOINMEETING notice, and its outcome comes back through the
 * notifyWeb methods, which also clear joinInProgress. Recording calls take their paths from the
 * database or check them against it.
 */
#include "PreMeetingService.h"

#include "DBManager.h"
#include "MacHelper.h"
#include "ModalAlert.h"
#include "PageStorage.h"
#include <PageOrigin.h>
#include "StartupMark.h"
#include "PreMeetingWC.h"
#include "analytics/SensorsDataInMeeting.h"
#include "RecordingConversion.h"
#include "RecordingRemoval.h"
#include "platform/system/FileManager.h"
#include "platform/system/PathForms.h"
#include "platform/system/TimeMarks.h"
#include "Trailpost.h"
#include "TypeConverter.h"
#include "UCAuth.h"
#include "WebView.h"
#include "WebviewWC.h"
#include "WritableConfig.h"
#include "ZUVApp.h"
#include "ZUVHttpRequest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QMimeDatabase>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QUuid>

namespace {

QString compact(const QJsonValue& v)
{
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    // Scalars: wrap and strip, so strings come out quoted and escaped.
    const QByteArray json = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // The text a"b is serialized as ["a\"b"]; dropping the first and last byte leaves "a\"b" with
    // its quotes and escape. The result can stand as it is as an argument in a JavaScript call.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// Integer the page may send as a number or as a text that begins with digits.
qint64 leadingInteger(const QJsonValue& v)
{
    if (v.isDouble()) {
        // Outside the 64-bit range (1e300 is valid JSON) the conversion would be undefined.
        const double d = v.toDouble();
        // The limits lie just inside the 64-bit range of about 9.22e18. The cast cuts toward zero,
        // so 12.9 gives 12; a value outside the limits gives 0, as does NaN, which fails both
        // comparisons.
        return d > -9.2e18 && d < 9.2e18 ? static_cast<qint64>(d) : 0;
    }
    if (!v.isString())
        return 0;
    // Takes an optional sign and the digits after it: " -12abc" is trimmed, the scan stops after
    // "-12", and the result is -12. A text without leading digits, or with more digits than 64
    // bits hold, gives 0.
    const QString s = v.toString().trimmed();
    qsizetype end = 0;
    if (end < s.size() && (s[end] == QLatin1Char('-') || s[end] == QLatin1Char('+')))
        ++end;
    while (end < s.size() && s[end].isDigit())
        ++end;
    return s.left(end).toLongLong();
}

// The page's meeting number as the text the meeting joins with: a text as it is, a whole non-negative
// JSON number (up to 2^53 - 1, where every whole number is exact) as its digits; empty for anything else.
QString conferenceIdText(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (!v.isDouble())
        return {};
    const double d = v.toDouble();
    constexpr double kLargestExact = 9007199254740991.0;
    // Written as a negated range so that NaN is refused too. 12.5 fails the floor comparison and
    // -1 the range, while 123456 passes and becomes "123456".
    if (!(d >= 0 && d <= kLargestExact) || std::floor(d) != d)
        return {};
    return QString::number(static_cast<qint64>(d));
}

QString langCode()
{
    return ZUVApp::getInstance()->isChinese() ? QStringLiteral("zh-CN") : QStringLiteral("en-US");
}

// redactedForLog drops the data of these methods. A new method whose data must stay out of the log
// has to be named here as well.
const QStringList kSecretMethods = {QStringLiteral("login"), QStringLiteral("setLocalStorage"),
                                    QStringLiteral("joinConference")};

// Alert texts live in the "QApplication" translation context; without a translation the keys
// that are not sentences read as plain English.
QString alertText(const char* key)
{
    // translate() returns the key itself when it finds no translation, so an unchanged text means
    // one is missing. A key without an entry below is then shown as it stands, which suits
    // "Warning".
    const QString text = QApplication::translate("QApplication", key);
    if (text != QLatin1String(key))
        return text;
    if (qstrcmp(key, "DoesNotHaveLocalRecord") == 0)
        return QStringLiteral("This meeting has no local recording.");
    if (qstrcmp(key, "FileNotExist") == 0)
        return QStringLiteral("The recording's folder does not exist.");
    if (qstrcmp(key, "RecordingIsIn") == 0)
        return QStringLiteral("The recording is in %1");
    if (qstrcmp(key, "JoinMeetingIdNotValid") == 0)
        return QStringLiteral("The meeting number is not valid.");
    if (qstrcmp(key, "LinkMeetingIdTooLong") == 0)
        return QStringLiteral("The link's meeting number is too long to be a meeting. Ask for the link again.");
    return text;
}

QString dbFolder()
{
    return MacHelper::getAppdataFolder() + QStringLiteral("/DB");
}

bool defaultOn(const QString& key)
{
    // Only a stored 1 counts as on, which matches the 1 or 0 that p_handleSetSettings writes.
    return WritableConfig::getInstance()->getIntforKey(key) == 1;
}

} // namespace

PreMeetingService::PreMeetingService(zuv::platform::WebView* view, QObject* parent)
    : QObject(parent), webview(view)
{
    itemConfigTimer.setInterval(kItemConfigRetryMs);
    // Single shot: p_tryItemConfig starts the timer again itself after a failed try, so a wait
    // begins only when the try before it has ended.
    itemConfigTimer.setSingleShot(true);
    connect(&itemConfigTimer, &QTimer::timeout, this, &PreMeetingService::p_tryItemConfig);
}

PreMeetingService::~PreMeetingService() = default;

QString PreMeetingService::originOf(const QUrl& url)
{
    return PageOrigin::of(url);
}

QStringList PreMeetingService::allowedOrigins()
{
    // Built anew from the configuration at each call. Entries that yield no origin are left out,
    // so the list holds no empty text that a page without an origin could match.
    QStringList origins;
    const QString portal = originOf(QUrl(ZUVApp::getInstance()->getStringForKey(QStringLiteral("APP/MEETING_PORTAL"))));
    if (!portal.isEmpty())
        origins.append(portal);
    const QString extra = ZUVApp::getInstance()->getStringForKey(QStringLiteral("APP/PORTAL_ORIGINS"));
    for (const QString& o : extra.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString origin = originOf(QUrl(o.trimmed()));
        if (!origin.isEmpty())
            origins.append(origin);
    }
    return origins;
}

bool PreMeetingService::opensOutside(const QUrl& url, bool mail)
{
    // mailto: counts only when the caller asks for it through mail, as p_openSystemApp does;
    // file:, javascript: and other schemes give false.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || (mail && scheme == QLatin1String("mailto"));
}

bool PreMeetingService::isAllowedPage(const QUrl& pageUrl)
{
    const QString origin = originOf(pageUrl);
    return !origin.isEmpty() && allowedOrigins().contains(origin);
}

QJsonValue PreMeetingService::redactedForLog(const QJsonValue& body)
{
    if (!body.isObject())
        return body;
    // Works on a copy, so the message that gets dispatched keeps its data. The method name stays,
    // and the log still shows which call came in.
    QJsonObject o = body.toObject();
    if (kSecretMethods.contains(o.value(QStringLiteral("methodName")).toString()))
        o.remove(QStringLiteral("data"));
    return o;
}

void PreMeetingService::handleWebCallNative(const QJsonValue& body, const QUrl& pageUrl)
{
    // Comes first, so that nothing in a refused page's message is read. The page gets no answer;
    // the refusal shows only in the log.
    if (!isAllowedPage(pageUrl)) {
        qWarning().noquote() << "bridge call refused from" << originOf(pageUrl);
        return;
    }
    if (!body.isObject()) {
        qWarning() << "bridge message is not an object";
        return;
    }
    const QJsonObject message = body.toObject();
    const QString method = message.value(QStringLiteral("methodName")).toString();
    if (method.isEmpty()) {
        qWarning() << "no key for methodName";
        return;
    }
    // A data member that is missing or no object becomes an empty object here, and the reply name
    // then falls back to the default. The handlers get the whole message and read data again
    // themselves.
    const QJsonObject data = message.value(QStringLiteral("data")).toObject();
    const QJsonValue callback = data.value(QStringLiteral("callbackMethodName"));
    // The page may choose the event its answer arrives under. getAppInfo with callbackMethodName
    // "onInfo" is answered as "onInfo"; without it, or when it is not a text, as
    // "getAppInfoCallback".
    const QString replyName = data.contains(QStringLiteral("callbackMethodName")) && callback.isString()
                                  ? callback.toString()
                                  : method + QStringLiteral("Callback");
    dispatch(method, message, replyName);
}

void PreMeetingService::dispatch(const QString& method, const QJsonObject& message, const QString& reply)
{
    // Names are compared exactly, case included, as "OpenFolder" shows. Only handlers that are
    // given reply honour the page's callback name; others answer under a fixed event name or not
    // at all. canIUse answers from availableMethods_ and not from this chain, so a new method has
    // to be entered in both places.
    if (method == QLatin1String("getExtraParams")) {
        p_nativeCallJS(QStringLiteral("getExtraParamsCallback"),
                       QJsonObject{{QStringLiteral("fromDeviceDetail"), QStringLiteral("PC")},
                                   {QStringLiteral("authorization"), QString()}});
    } else if (method == QLatin1String("webDidFinishLoad")) {
        p_handleWebDidFinishLoad();
    } else if (method == QLatin1String("getAppInfo")) {
        p_handleGetAppInfo(reply);
    } else if (method == QLatin1String("getAccountInfo")) {
        p_handleGetAccountInfo(reply);
    } else if (method == QLatin1String("getDisplayConfig")) {
        p_nativeCallJS(reply, QJsonObject{{QStringLiteral("showLogoutButton"), true}});
    } else if (method == QLatin1String("getSettings")) {
        p_handleGetSettings(reply);
    } else if (method == QLatin1String("joinConference")) {
        p_handleJoinConference(message);
    } else if (method == QLatin1String("logout")) {
        p_handleLogout();
    } else if (method == QLatin1String("getLocalStorage")) {
        p_handleGetLocalStorage(message, reply);
    } else if (method == QLatin1String("setLocalStorage")) {
        p_handleSetLocalStorage(message);
    } else if (method == QLatin1String("login")) {
        p_handleLogin(message);
    } else if (method == QLatin1String("setSettings")) {
        p_handleSetSettings(message);
    } else if (method == QLatin1String("getRecordList")) {
        handleGetRecordList(message, reply);
    } else if (method == QLatin1String("openNativeFile")) {
        // This call and openNative below share one handler: false opens the recording itself, true
        // the folder that holds it.
        handleOpenNativeFile(message, false);
    } else if (method == QLatin1String("openNative")) {
        handleOpenNativeFile(message, true);
    } else if (method == QLatin1String("deleteLocalFile")) {
        handleDeleteLocalFile(message);
    } else if (method == QLatin1String("OpenFolder")) {
        handleOpenFolder(message);
    } else if (method == QLatin1String("openSystemApp")) {
        p_openSystemApp(message);
    } else if (method == QLatin1String("changeAccountInformation")) {
        p_changeAccountInformation(message);
    } else if (method == QLatin1String("changeNativeFileName")) {
        p_changeNativeFileName(message);
    } else if (method == QLatin1String("getItemConfig")) {
        p_handleGetItemConfig(reply);
    } else if (method == QLatin1String("openWebWindow")) {
        openWebview(message);
    } else if (method == QLatin1String("collectData")) {
        p_handleCollectData(message);
    } else if (method == QLatin1String("canIUse")) {
        p_handleCanIUse(message);
    } else if (method == QLatin1String("log")) {
        // accepted, nothing to do
    } else {
        // The name comes from the page and may be of any length, so the log takes at most 128
        // characters of it.
        qWarning().noquote() << QStringLiteral("%1 not handled").arg(method.left(128));
    }
}

void PreMeetingService::p_nativeCallJS(const QString& event, const QJsonValue& value)
{
    // Both arguments are turned into script text, the name by jsString and the value by compact,
    // so quotes inside them cannot end the argument early. Pasting either in raw would break the
    // call on the first such text.
    const QString call = QStringLiteral("window.Bridge.trigger(%1, %2)")
                             .arg(zuv::platform::WebView::jsString(event), compact(value));
    // Only the event's name is logged, not its value: loginCallback, for one, carries the login
    // data back.
    qInfo().noquote() << QStringLiteral("webview:%1 calljs:%2").arg(webview ? "page" : "none", event);
    // Without a web view the event is dropped; it is not kept for a later page.
    if (!webview)
        return;
    runInPage(webview, call);
}

void PreMeetingService::runInPage(zuv::platform::WebView* view, const QString& call, bool secret)
{
    // The page's own exceptions are not reported by the web view: the call hands its error back as text.
    const QString script = QStringLiteral("try { %1; null } catch (e) { String(e) }").arg(call);
    // The script's value is null when the call went through and the exception's text when it
    // threw, so a string result always means an error. view must not be null here; p_nativeCallJS
    // checks that before calling.
    view->evaluateJavaScript(script, [secret](const QVariant& error, bool) {
        if (error.typeId() != QMetaType::QString)
            return;
        const QString text = error.toString();
        // An error's message can quote the call's arguments. With secret set only the part before
        // the first colon is logged, so "TypeError: x is not a function" leaves "TypeError".
        if (secret)
            qWarning().noquote() << text.section(QLatin1Char(':'), 0, 0).left(64) << "(message not logged)";
        else
            qWarning().noquote() << text;
    });
}

void PreMeetingService::notifyWebJoinMeeting()
{
    p_nativeCallJS(QStringLiteral("joinConferenceCallback"), QJsonObject{{QStringLiteral("status"), QStringLiteral("joining")}});
}

void PreMeetingService::notifyWebJoinResult(bool success, const QString& errorMessage)
{
    QJsonObject value{{QStringLiteral("status"), QStringLiteral("finish")},
                      {QStringLiteral("errorMessage"), success ? QString() : errorMessage}};
    // After success joinInProgress stays set, because the meeting is now running, and
    // notifyWebMeetingEnded clears it. After a failure it is cleared at once so the page can try
    // again. The success member is present only on success.
    if (success)
        value.insert(QStringLiteral("success"), 1);
    else
        joinInProgress = false;
    zuv::platform::timeMark("join-notice", success ? "ok" : "failed");
    p_nativeCallJS(QStringLiteral("joinConferenceCallback"), value);
}

void PreMeetingService::notifyWebMeetingEnded()
{
    joinInProgress = false;
    p_nativeCallJS(QStringLiteral("leaveConferenceCallback"),
                   QJsonObject{{QStringLiteral("reasonCode"), 0}, {QStringLiteral("reasonString"), QStringLiteral("SelfLeave")}});
}

void PreMeetingService::p_handleWebDidFinishLoad()
{
    // Has to be set before showJoinFromWeb, which holds a link's meeting number back until the
    // page has loaded.
    loadFinished_ = true;
    StartupMark::homePageLoaded(webview);
    showJoinFromWeb();
    // Sent only when a sign-in has already filled userId_.
    if (!userId_.isEmpty())
        ZUVApp::notify(QStringLiteral("UPDATECONFIG"), userId_);
    PreMeetingWC::shareInstance()->showSucceeded();
}

void PreMeetingService::p_handleCanIUse(const QJsonObject& message)
{
    // The answer starts as true and turns false only for a handlerName that availableMethods_ does
    // not hold. A message whose data is not an object therefore gets true.
    QJsonObject value{{QStringLiteral("data"), true}};
    if (message.value(QStringLiteral("data")).isObject()) {
        const QString name = message.value(QStringLiteral("data")).toObject().value(QStringLiteral("handlerName")).toString();
        if (!availableMethods_.contains(name))
            value.insert(QStringLiteral("data"), false);
    }
    p_nativeCallJS(QStringLiteral("canIUseCallback"), value);
}

// ---- sign-in and joining

void PreMeetingService::p_handleLogin(const QJsonObject& message)
{
    const QJsonObject data = message.value(QStringLiteral("data")).toObject();
    // Must run before p_loginSucceeded, which reads the user id, the token and the log addresses
    // from the members filled here.
    p_parseLoginInfo(data);
    p_nativeCallJS(QStringLiteral("loginCallback"), message.value(QStringLiteral("data")).isObject()
                                                        ? QJsonValue(data) : QJsonValue(QJsonObject()));
    p_loginSucceeded();
}

void PreMeetingService::p_parseLoginInfo(const QJsonObject& data)
{
    // Without a token nothing is taken over, so the members keep the values of one login instead
    // of mixing two.
    if (!data.contains(QStringLiteral("token"))) {
        qWarning() << "login info does not contain token";
        return;
    }
    const QJsonObject user = data.value(QStringLiteral("user_info")).toObject();
    userId_ = user.value(QStringLiteral("uid")).toString();
    userName_ = user.value(QStringLiteral("nick_name")).toString();
    UCAuth::instance()->userId = userId_;
    meetingToken_ = data.value(QStringLiteral("token")).toString();
    loggerRequestUrl_ = data.value(QStringLiteral("log_url")).toString();
    loggerUploadUrl_ = data.value(QStringLiteral("file_url")).toString();
    // The login data is kept in two forms. The text tells p_handleJoinConference that a sign-in
    // took place; the object is what it sends, with server_time moved on by the time passed since
    // meetingAuthAtMs_. The three have to be set together.
    meetingAuth_ = compact(data);
    meetingAuthData_ = data;
    meetingAuthAtMs_ = QDateTime::currentMSecsSinceEpoch();
}

QJsonObject PreMeetingService::loginDataAsOf(QJsonObject data, qint64 receivedAtMs, qint64 nowMs)
{
    // Moves the server's time on by the time that passed here: server_time 1000000 received at
    // 5000 and used at 65000 becomes 1060000. A server_time that is missing or not a number stays
    // as it is. data is a copy, so each join counts from the values as received and not from an
    // earlier result.
    const QJsonValue time = data.value(QStringLiteral("server_time"));
    // A clock set back on our side carries nothing back.
    if (time.isDouble() && nowMs > receivedAtMs)
        data.insert(QStringLiteral("server_time"), time.toDouble() + double(nowMs - receivedAtMs));
    return data;
}

void PreMeetingService::p_loginSucceeded()
{
    p_updateLog();
    // A user id that could leave the DB folder is refused by the store itself.
    DBManager::shareInstance()->initWithDBFolder(dbFolder(), userId_);

    // Shut down before each Init, because another sign-in can bring another user id.
    SensorsDataInMeeting::Shutdown();
    const QString sensorUrl = ZUVApp::getInstance()->getStringForKey(QStringLiteral("APP/SENSOR_DATA_SERVER"));
    qInfo("sensor url:%s", qUtf8Printable(sensorUrl));
    const QString sensorPath = MacHelper::getAppdataFolder() + QStringLiteral("/data");
    // Init is given this path, so the folder is created beforehand.
    if (!QFileInfo::exists(sensorPath)) {
        QDir().mkpath(sensorPath);
        qInfo().noquote() << "create sensor path:" << sensorPath;
    }
    SensorsDataInMeeting::Init(sensorUrl.toStdString(), userId_.toStdString(), sensorPath.toStdString());
}

void PreMeetingService::p_updateLog()
{
    if (loggerRequestUrl_.isEmpty()) {
        qInfo() << "no log command address, log upload skipped";
        return;
    }
    Trailpost::getInstance()->startUploadLog(loggerRequestUrl_, meetingToken_, loggerUploadUrl_);
}

void PreMeetingService::p_handleLogout()
{
    DBManager::shareInstance()->uninit();
    // webviewWillClose erases entries from webviews, and doing so during this loop would
    // invalidate it. The windows are therefore moved to a local map first: a lookup in the emptied
    // member finds nothing, and the windows are freed when the local map goes out of scope.
    auto windows = std::move(webviews);
    webviews.clear();
    for (auto& [id, window] : windows)
        window->close();
}

void PreMeetingService::p_handleSetLocalStorage(const QJsonObject& message)
{
    const QJsonObject data = message.value(QStringLiteral("data")).toObject();
    const QString key = data.value(QStringLiteral("key")).toString();
    const QJsonValue value = data.value(QStringLiteral("data"));
    if (key.isEmpty()) {
        qWarning() << "setLocalStorage without key";
        return;
    }
    // Values are texts by convention; anything else is kept as its JSON text.
    const QString text = value.isString() ? value.toString() : compact(value);
    // A failed write is only logged. For the token key, the steps below work from text and not
    // from the store, so UCAuth is filled either way.
    if (!PageStorage::instance().setValue(key, text))
        qWarning() << "page storage write failed";
    // Only the UC_TOKEN value goes on into UCAuth; for other keys the work is done once the value
    // is stored.
    if (key != PageStorage::kUcTokenKey) {
        qInfo() << "UC TOKEN not valid";
        return;
    }
    // A text that is no JSON object gives an empty object here, which empties the access token and
    // the key in UCAuth.
    const QJsonObject token = QJsonDocument::fromJson(text.toUtf8()).object();
    UCAuth* auth = UCAuth::instance();
    auth->accessToken = token.value(QStringLiteral("access_token")).toString();
    auth->macKey = token.value(QStringLiteral("mac_key")).toString();
    const QString serverTimeText = token.value(QStringLiteral("server_time")).toString();
    QDateTime serverTime = QDateTime::fromString(serverTimeText, Qt::ISODateWithMs);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // An unreadable time falls back to the local clock rather than to 1970.
    const qint64 stamp = serverTime.isValid() ? serverTime.toMSecsSinceEpoch() : now;
    qInfo().noquote() << QStringLiteral("server time from web: %1 time stamp:%2").arg(serverTimeText).arg(stamp);
    // Both times belong to the same moment, so their difference is how far the server's clock runs
    // ahead of ours: 1000500 against 1000000 means half a second. With an unreadable server time
    // both are equal and the difference is 0. Changing one without the other would break that
    // relation.
    auth->serverTime = static_cast<uint64_t>(stamp);
    auth->localTime = static_cast<uint64_t>(now);
}

void PreMeetingService::p_handleGetLocalStorage(const QJsonObject& message, const QString& reply)
{
    const QJsonObject data = message.value(QStringLiteral("data")).toObject();
    // A call without a key gets no answer, while a key with nothing stored is answered with an
    // empty text.
    if (!data.contains(QStringLiteral("key"))) {
        qWarning() << "does not contain key";
        return;
    }
    const auto stored = PageStorage::instance().value(data.value(QStringLiteral("key")).toString());
    if (!stored) {
        p_nativeCallJS(reply, QJsonObject{{QStringLiteral("data"), QString()}});
        return;
    }
    // Parsed so that the page gets an object or array back and not its JSON text. For a stored
    // text that is neither, the reply has no data member.
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    QJsonObject value;
    if (doc.isObject())
        value.insert(QStringLiteral("data"), doc.object());
    else if (doc.isArray())
        value.insert(QStringLiteral("data"), doc.array());
    p_nativeCallJS(reply, value);
}

void PreMeetingService::p_handleJoinConference(const QJsonObject& message)
{
    const QJsonObject data = message.value(QStringLiteral("data")).toObject();
    if (!data.contains(QStringLiteral("conferenceId"))) {
        qWarning() << "supply invalid conference information";
        return;
    }
    // Tested before the number is looked at, so a second join is refused whatever number it
    // carries.
    if (isJoinInProgress() || PreMeetingWC::shareInstance()->isInMeeting()) {
        // One meeting at a time: a second join while one runs is refused, not stacked.
        qWarning() << "join refused: a meeting is already running";
        // Sent directly and not through notifyWebJoinResult, which would clear joinInProgress and
        // so drop the mark of the join that is still running.
        p_nativeCallJS(QStringLiteral("joinConferenceCallback"),
                       QJsonObject{{QStringLiteral("status"), QStringLiteral("finish")},
                                   {QStringLiteral("errorMessage"), QStringLiteral("in meeting")}});
        return;
    }
    // A number the page did not send as text still joins that meeting; a value with no meeting number in
    // it is answered, not joined with an empty number.
    const QString conferenceId = conferenceIdText(data.value(QStringLiteral("conferenceId")));
    // Also catches an empty text, which conferenceIdText passes on unchanged. The answer has the
    // shape of a failed join: status "finish", an errorMessage and no success member.
    if (conferenceId.isEmpty()) {
        qWarning() << "join refused: the meeting number is neither a text nor a whole non-negative number";
        p_nativeCallJS(QStringLiteral("joinConferenceCallback"),
                       QJsonObject{{QStringLiteral("status"), QStringLiteral("finish")},
                                   {QStringLiteral("errorMessage"),
                                    alertText(QT_TRANSLATE_NOOP("QApplication", "JoinMeetingIdNotValid"))}});
        return;
    }
    QJsonObject request;
    // Built at the moment of joining, because the server_time inside has to match the present and
    // not the time of the sign-in. Without a sign-in the member is left out.
    if (!meetingAuth_.isEmpty())
        request.insert(QStringLiteral("meetingAuth"),
                       compact(loginDataAsOf(meetingAuthData_, meetingAuthAtMs_, QDateTime::currentMSecsSinceEpoch())));
    request.insert(QStringLiteral("conferenceId"), conferenceId);
    // The page's name for this join wins over the one kept in alianName_. When neither exists the
    // member is left out.
    if (data.contains(QStringLiteral("nickName")))
        request.insert(QStringLiteral("nickName"), data.value(QStringLiteral("nickName")));
    else if (!alianName_.isEmpty())
        request.insert(QStringLiteral("nickName"), alianName_);
    // Copied only when the page sent it, so the receiver can tell "not given" from false. The
    // microphone below follows the same rule, while attendeeKey is always present, empty by
    // default.
    if (data.contains(QStringLiteral("enableCamera")))
        request.insert(QStringLiteral("enableCamera"), data.value(QStringLiteral("enableCamera")));
    if (data.contains(QStringLiteral("enableMicrophone")))
        request.insert(QStringLiteral("enableMicrophone"), data.value(QStringLiteral("enableMicrophone")));
    request.insert(QStringLiteral("attendeeKey"), data.contains(QStringLiteral("attendeeKey"))
                                                      ? data.value(QStringLiteral("attendeeKey"))
                                                      : QJsonValue(QString()));
    // Sits one level deeper, under response. When response or app_mode is missing leadingInteger
    // gets no number and gives 0; both 2 and "2" give 2.
    request.insert(QStringLiteral("app_mode"),
                   leadingInteger(data.value(QStringLiteral("response")).toObject().value(QStringLiteral("app_mode"))));
    // Set before the notice goes out. Should the join fail while the notice is still being
    // handled, notifyWebJoinResult clears the flag, and setting it afterwards would leave it on
    // with no meeting running.
    joinInProgress = true;
    joinClock.start();
    zuv::platform::timeMark("join-asked");
    ZUVApp::notify(QStringLiteral("JOINMEETING"), compact(request));
    p_nativeCallJS(QStringLiteral("joinConferenceCallback"), QJsonObject{{QStringLiteral("status"), QStringLiteral("joining")}});
}

QWidget* PreMeetingService::alertParent() const
{
    // Over the page's window: a box without one opens in the screen's middle, apart from it.
    return webview ? webview->window() : nullptr;
}

void PreMeetingService::showJoinFromWeb()
{
    // Lowercased first so that the prefix matches in any spelling: "LINK_12345" becomes "12345".
    QString id = joinFromWebMeetingId_.toLower();
    id.remove(QStringLiteral("link_"));
    // The join's records carry at most this many bytes: a longer id would be cut into another one.
    if (id.toUtf8().size() > kMaxConferenceIdBytes) {
        qWarning() << "link refused: meeting number of" << id.toUtf8().size() << "bytes";
        // Dropped so that the next page load does not raise the same alert again.
        joinFromWebMeetingId_.clear();
        ModalAlert::show(alertText(QT_TRANSLATE_NOOP("QApplication", "Warning")),
                         alertText(QT_TRANSLATE_NOOP("QApplication", "LinkMeetingIdTooLong")), alertParent());
        return;
    }
    // The stripped form is stored back, and running it through the steps above again changes
    // nothing. That matters because the number can wait here over several calls.
    joinFromWebMeetingId_ = id;
    // The number stays in joinFromWebMeetingId_ during a meeting, so a call after its end can
    // still use it.
    if (PreMeetingWC::shareInstance()->isInMeeting()) {
        qInfo() << "is in meeting now";
        return;
    }
    // Needs both a number and a loaded page, because the event goes to the page's own script. If
    // the page is not ready the number stays, and p_handleWebDidFinishLoad calls this method
    // again.
    if (!id.isEmpty() && loadFinished_) {
        PreMeetingWC::shareInstance()->showPreMeeting();
        p_nativeCallJS(QStringLiteral("joinMeetingNativeToH5"), QJsonObject{{QStringLiteral("conferenceId"), id}});
        // Cleared once handed over; otherwise a reload of the page would start the same join
        // again.
        joinFromWebMeetingId_.clear();
        return;
    }
    qInfo() << "meeting id is empty";
}

// ---- settings and configuration

void PreMeetingService::p_handleGetSettings(const QString& reply)
{
    QJsonObject value{{QStringLiteral("enableMicrophone"), defaultOn(QStringLiteral("PreMeeting/kAudioOn"))},
                      {QStringLiteral("enableCamera"), defaultOn(QStringLiteral("PreMeeting/kVideoOn"))},
                      {QStringLiteral("checkPersonalNumber"), defaultOn(QStringLiteral("PreMeeting/kPersonalNumber"))}};
    if (!alianName_.isEmpty())
        value.insert(QStringLiteral("nickName"), alianName_);
    p_nativeCallJS(reply, value);
}

void PreMeetingService::p_handleSetSettings(const QJsonObject& message)
{
    const QJsonObject data = message.value(QStringLiteral("data")).toObject();
    WritableConfig* config = WritableConfig::getInstance();
    // A member that is missing or not a boolean reads as false and is stored as 0, so the page has
    // to send all three switches each time, not just the changed one.
    config->setInfoForKey(data.value(QStringLiteral("enableMicrophone")).toBool() ? 1 : 0, QStringLiteral("PreMeeting/kAudioOn"));
    config->setInfoForKey(data.value(QStringLiteral("enableCamera")).toBool() ? 1 : 0, QStringLiteral("PreMeeting/kVideoOn"));
    config->setInfoForKey(data.value(QStringLiteral("checkPersonalNumber")).toBool() ? 1 : 0,
                          QStringLiteral("PreMeeting/kPersonalNumber"));
    // A message without nickName empties the kept name, whereas p_changeAccountInformation ignores
    // an empty one. The name lives only in this member and is not written to the configuration
    // with the switches.
    alianName_ = data.value(QStringLiteral("nickName")).toString();
}

void PreMeetingService::p_handleGetAppInfo(const QString& reply)
{
    const QString version = ZUVApp::getInstance()->getAppVersion();
    p_nativeCallJS(reply, QJsonObject{{QStringLiteral("appName"), MacHelper::getBundleName()},
                                      {QStringLiteral("appVersion"), version},
                                      {QStringLiteral("rtcVersion"), version}});
}

void PreMeetingService::p_handleGetAccountInfo(const QString& reply)
{
    QJsonObject value;
    // Before a sign-in both members are left out and the page gets an empty object.
    if (!userId_.isEmpty())
        value.insert(QStringLiteral("uid"), userId_);
    if (!userName_.isEmpty())
        value.insert(QStringLiteral("nick_name"), userName_);
    p_nativeCallJS(reply, value);
}

void PreMeetingService::p_changeAccountInformation(const QJsonObject& message)
{
    const QString nick = message.value(QStringLiteral("data")).toObject().value(QStringLiteral("nickName")).toString();
    if (!nick.isEmpty())
        alianName_ = nick;
}

void PreMeetingService::p_handleGetItemConfig(const QString& reply)
{
    qInfo() << "in";
    // Two requests with the same reply name get one answer between them, since the page could not
    // tell two apart.
    if (!itemConfigReplies.contains(reply))
        itemConfigReplies.append(reply);
    // One retry sequence serves every waiting request; a new request restarts its budget.
    itemConfigAttempts = 0;
    // A retry may still be pending from an earlier request; the try below takes its place, so two
    // sequences never run side by side.
    itemConfigTimer.stop();
    p_tryItemConfig();
}

void PreMeetingService::p_tryItemConfig()
{
    // The name starts with a slash and folder ends with one. Where they meet directly, in the
    // shared path, cleanPath folds the two into one.
    const QString fileName = QLatin1Char('/') + ZUVApp::getInstance()->itemConfigFileName();
    const QString folder = dbFolder() + QLatin1Char('/');
    QString path;
    if (DBManager::isSafeUserId(userId_))
        path = QDir::cleanPath(folder + userId_ + fileName);
    // The user's own file comes first and the shared one is the fallback: for user u1 and a file
    // item.json, DB/u1/item.json and then DB/item.json. Without a usable user id only the shared
    // file is tried.
    if (path.isEmpty() || !QFileInfo::exists(path))
        path = QDir::cleanPath(folder + fileName);
    QString text;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    QJsonParseError error{};
    const QJsonDocument doc = text.isEmpty() ? QJsonDocument() : QJsonDocument::fromJson(text.toUtf8(), &error);
    // A file that is absent, unreadable, empty or only partly written counts as not there yet and
    // leads to another try. Each try chooses the path and reads the file afresh, so a file that
    // turns up in between is found.
    if (text.isEmpty() || error.error != QJsonParseError::NoError || doc.isNull()) {
        if (text.isEmpty())
            qInfo().noquote() << "can not find item config at path:" << path;
        else
            qWarning().noquote() << "wrong config format:" << text.left(200);
        // The count includes the first try. With a limit of 3, tries one and two start the timer
        // and the third gives up, dropping the waiting reply names without an answer.
        if (++itemConfigAttempts >= itemConfigMaxAttempts) {
            qWarning() << "item config retries exhausted";
            itemConfigReplies.clear();
            return;
        }
        qInfo() << "in";
        itemConfigTimer.start();
        return;
    }
    const QJsonValue value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    // The list is emptied before the first answer goes out, so a request that arrives meanwhile
    // starts a list of its own and cannot change the one being walked.
    const QStringList replies = std::exchange(itemConfigReplies, {});
    for (const QString& reply : replies)
        p_nativeCallJS(reply, value);
}

void PreMeetingService::p_handleCollectData(const QJsonObject& message)
{
    const QJsonValue dataValue = message.value(QStringLiteral("data"));
    if (!dataValue.isObject())
        return;
    const QJsonObject data = dataValue.toObject();
    // The message nests data twice: the outer object holds eventId and the inner one the event's
    // properties. Without the inner member nothing is recorded.
    if (!data.contains(QStringLiteral("data")))
        return;
    const QString eventId = data.value(QStringLiteral("eventId")).toString();
    const QJsonObject inner = data.value(QStringLiteral("data")).toObject();
    std::vector<EventProperty> properties;
    for (auto it = inner.begin(); it != inner.end(); ++it) {
        // Properties are all passed on as texts: true becomes "1", false "0", and a number goes
        // through NumberToText. Null, arrays and nested objects are skipped, and the other
        // properties are still sent.
        QString text;
        if (it->isString())
            text = it->toString();
        else if (it->isBool())
            text = it->toBool() ? QStringLiteral("1") : QStringLiteral("0");
        else if (it->isDouble())
            text = TypeConverter::NumberToText(it->toDouble());
        else
            continue;
        properties.emplace_back(it.key().toStdString(), text.toStdString(), EVENT_VALUE_STRING);
    }
    SensorsDataInMeeting::addEvent(eventId.toStdString(), properties);
}

QString PreMeetingService::p_replaceUrlParam(const QString& address)
{
    QString url = address;
    // The values are functions so that a new id or the current time is made only when its
    // placeholder occurs in the address.
    const QList<std::pair<QString, std::function<QString()>>> placeholders = {
        {QStringLiteral("{moxappid}"), [] { return ZUVApp::getInstance()->getAppId(); }},
        {QStringLiteral("{lang}"), [] { return langCode(); }},
        {QStringLiteral("{uuid}"), [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); }},
        {QStringLiteral("{timestamp}"), [] { return QString::number(QDateTime::currentMSecsSinceEpoch()); }},
    };
    for (const auto& [name, make] : placeholders) {
        const qsizetype at = url.indexOf(name, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        // Takes the placeholder as spelled in the address, so "{UUID}" is matched by the search
        // and then replaced in that spelling. make() runs once, so repeated occurrences get the
        // same value.
        const QString found = url.mid(at, name.size());
        url.replace(found, make(), Qt::CaseSensitive);
    }
    // A query or fragment may carry a ticket or a token: the log gets the address before them.
    qInfo().noquote() << "replaced url:" << loggableAddress(QUrl(url));
    return url;
}

// ---- secondary windows

WebviewWC* PreMeetingService::webviewFor(const QString& id) const
{
    auto it = webviews.find(id);
    return it == webviews.end() ? nullptr : it->second.get();
}

bool PreMeetingService::openWebview(const QJsonObject& message)
{
    const QJsonObject data = message.value(QStringLiteral("data")).toObject();
    QString id = data.value(QStringLiteral("id")).toString();
    // Accepts two shapes: url and title inside an inner data object, or directly beside id. The id
    // is read from the outer level in both.
    const QJsonObject source = data.contains(QStringLiteral("data")) ? data.value(QStringLiteral("data")).toObject() : data;
    const QString url = p_replaceUrlParam(source.value(QStringLiteral("url")).toString());
    const QString title = source.value(QStringLiteral("title")).toString();
    // Without an id from the page the window gets a fresh one, so such a call opens a new window
    // each time.
    if (id.isEmpty())
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    WebviewWC* window = webviewFor(id);
    // A new window needs a web address (http or https): file:, data: or javascript: are no page's to open.
    // An open one is only shown again.
    const QUrl address(url, QUrl::TolerantMode);
    const QString scheme = address.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    // The address is tested only for a new window, because an existing one does not load it. The
    // host test refuses an http address that names no server.
    if (!window && (!address.isValid() || !web || address.host().isEmpty())) {
        qWarning().noquote() << "no window for an unusable address, scheme:" << address.scheme().left(32);
        p_nativeCallJS(QStringLiteral("openWebWindowCallback"), QJsonObject{{QStringLiteral("data"), false}});
        return false;
    }
    if (!window) {
        auto created = std::make_unique<WebviewWC>();
        window = created.get();
        // Entered in the map before loading starts, so that a callback for this id finds the
        // window. The plain pointer stays valid because the move hands over ownership without
        // moving the window itself.
        webviews[id] = std::move(created);
        window->setMeetingAuth(meetingToken_);
        window->loadURL(url, id, userId_, title, this);
    }
    window->showWebview();
    p_nativeCallJS(QStringLiteral("openWebWindowCallback"), QJsonObject{{QStringLiteral("data"), true}});
    return true;
}

void PreMeetingService::webviewWillClose(const QString& windowId)
{
    qInfo().noquote() << "will close webview:" << windowId;
    // Nothing is found when p_handleLogout has already emptied the map; that method then frees the
    // window.
    auto it = webviews.find(windowId);
    if (it == webviews.end())
        return;
    // The window is inside its own close handling: release it once that has returned.
    WebviewWC* window = it->second.release();
    // By now the entry no longer owns the window. Erasing it while it did would destroy the window
    // in the middle of its own close call.
    webviews.erase(it);
    window->deleteLater();
}

// ---- local recordings

void PreMeetingService::handleGetRecordList(const QJsonObject& message, const QString& reply)
{
    const QJsonObject data = message.value(QStringLiteral("data")).toObject();
    // Limits the value to the int range, so that 5000000000 becomes 2147483647 and does not wrap
    // to an unrelated number.
    const auto asInt = [](qint64 n) {
        return static_cast<int>(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    // A missing limit reads as 0, not as "everything"; to list everything from the offset the page
    // has to send a negative number.
    const int limit = asInt(leadingInteger(data.value(QStringLiteral("$limit"))));
    const int offset = asInt(leadingInteger(data.value(QStringLiteral("$offset"))));
    DBManager* db = DBManager::shareInstance();
    // count is the store's total and not the number of items sent, so the page can tell whether
    // more remain beyond this offset and limit.
    p_nativeCallJS(reply, QJsonObject{{QStringLiteral("count"), db->getRecordCount()},
                                      {QStringLiteral("items"), db->getRecordingList(offset, limit)}});
}

bool PreMeetingService::isListedRecordingPath(const QString& path, bool) const
{
    if (path.isEmpty())
        return false;
    // The page and the list may name one file by different forms of its path (a link in the data folder's).
    const QString wanted = zuv::platform::resolvedPath(path);
    // Every listed path is resolved again at each call, so a link that changed since the last one
    // is taken into account.
    for (const QString& listed : DBManager::shareInstance()->recordingPaths()) {
        if (!listed.isEmpty() && zuv::platform::resolvedPath(listed) == wanted)
            return true;
    }
    return false;
}

void PreMeetingService::handleOpenNativeFile(const QJsonObject& message, bool folderOnly)
{
    const QString path = message.value(QStringLiteral("data")).toObject().value(QStringLiteral("url")).toString();
    // The page may only open what the user's recordings list holds.
    if (!isListedRecordingPath(path, false)) {
        qWarning() << "open refused: not a listed recording";
        return;
    }
    // An MP4 whose writing never ended (its conversion was cut off) is converted again, not played.
    if (!RecordingConversion::playable(path)) {
        p_openRecordFile(path);
        return;
    }
    const QFileInfo info(path);
    if (folderOnly) {
        p_openFolder(info.absolutePath());
        return;
    }
    // The desktop's opener reports success as it starts, even where nothing takes the file.
    const QString type = QMimeDatabase().mimeTypeForFile(info).name();
    // Both have to hold: an application is registered for the file's type, and the opener accepted
    // the file. If either fails the user gets an alert with the recording's folder instead.
    if (zuv::platform::desktopHasDefaultApplication(type) &&
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
        return;
    qWarning().noquote() << "open: no application for" << type;
    ModalAlert::show(alertText(QT_TRANSLATE_NOOP("QApplication", "Warning")),
                     alertText(QT_TRANSLATE_NOOP("QApplication", "NoApplicationOpensRecording"))
                         .arg(QDir::cleanPath(info.absolutePath())), alertParent());
}

void PreMeetingService::p_openFolder(const QString& folder)
{
    // Where no file manager takes folders, the desktop's opener would hand it to a browser.
    if (zuv::platform::desktopHasFileManager()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        return;
    }
    ModalAlert::show(alertText(QT_TRANSLATE_NOOP("QApplication", "Warning")),
                     alertText(QT_TRANSLATE_NOOP("QApplication", "RecordingIsIn")).arg(folder), alertParent());
}

void PreMeetingService::handleOpenFolder(const QJsonObject& message)
{
    const QJsonObject data = message.value(QStringLiteral("data")).toObject();
    // The path comes from the store and the page supplies only ids, so no check against the list
    // is needed here, unlike in handleOpenNativeFile.
    const QString path = DBManager::shareInstance()->getRecordingPathByConferenceId(
        data.value(QStringLiteral("conference_id")).toString(), data.value(QStringLiteral("scene_id")).toString());
    if (path.isEmpty()) {
        ModalAlert::show(alertText(QT_TRANSLATE_NOOP("QApplication", "Warning")),
                         alertText(QT_TRANSLATE_NOOP("QApplication", "DoesNotHaveLocalRecord")), alertParent());
        return;
    }
    // An unfinished recording goes to its conversion first; its folder is not opened by this call.
    if (RecordingConversion::playable(path))
        p_openFolder(QFileInfo(path).absolutePath());
    else
        p_openRecordFile(path);
}

void PreMeetingService::handleDeleteLocalFile(const QJsonObject& message)
{
    const QJsonValue idValue = message.value(QStringLiteral("data")).toObject().value(QStringLiteral("file_id"));
    const quint64 id = static_cast<quint64>(leadingInteger(idValue));
    DBManager* db = DBManager::shareInstance();
    // Read before the row is deleted, because afterwards the id no longer leads to the files.
    const QString path = db->getRecordingPathByRecordId(id);
    RecordingRemoval removal(path, RecordingRemoval::roots());
    // Its conversion runs: deleting now would pull the files from under the transcoder.
    if (removal.converting()) {
        ModalAlert::show(alertText(QT_TRANSLATE_NOOP("QApplication", "Warning")),
                         alertText(QT_TRANSLATE_NOOP("QApplication", "RecordingBeingConverted")), alertParent());
        return;
    }
    // The row goes before the files. When no row was deleted the files are left alone, so a
    // recording that is still listed does not lose them.
    if (!db->deleteRecordByRecordId(id)) {
        ModalAlert::show(alertText(QT_TRANSLATE_NOOP("QApplication", "Warning")),
                         alertText(QT_TRANSLATE_NOOP("QApplication", "Failed to delete record file.")), alertParent());
        return;
    }
    // A row without a path has no files to remove, and deleting the row was all there was to do.
    if (path.isEmpty()) return;
    // No folder means the path lies outside the recording roots. The row is already gone at this
    // point, so the alert names the place where the files remain.
    if (removal.folder().isEmpty()) {
        qWarning("deleteLocalFile: %s lies outside the recordings folders; its files stay.", qUtf8Printable(path));
        ModalAlert::show(alertText(QT_TRANSLATE_NOOP("QApplication", "Warning")),
                         alertText(QT_TRANSLATE_NOOP("QApplication", "RecordingFilesLeftIn"))
                             .arg(QFileInfo(path).absolutePath()), alertParent());
        return;
    }
    // The list is fetched after the deletion and tells the removal which recordings are still in
    // use. Fetched earlier, it would still hold the one being deleted.
    removal.remove(db->recordingPaths());
}

void PreMeetingService::p_changeNativeFileName(const QJsonObject& message)
{
    const QJsonObject data = message.value(QStringLiteral("data")).toObject();
    const QJsonValue id = data.value(QStringLiteral("file_id"));
    // A number is turned into whole digits, since printing the double directly would give 1000000
    // as "1e+06". A text is passed on unchanged, and the store matches nothing when it is no
    // number.
    DBManager::shareInstance()->changeRecordName(id.isDouble() ? QString::number(leadingInteger(id)) : id.toString(),
                                                 data.value(QStringLiteral("name")).toString());
}

void PreMeetingService::p_openSystemApp(const QJsonObject& message)
{
    const QString text = message.value(QStringLiteral("data")).toObject().value(QStringLiteral("url")).toString();
    if (text.isEmpty())
        return;
    const QUrl url(text, QUrl::TolerantMode);
    // The address comes from the page, so only web and mail addresses are passed to the desktop; a
    // file: address would open local files without the recordings check.
    if (!opensOutside(url, true)) {
        qWarning().noquote() << "openSystemApp refused scheme" << url.scheme().left(32);
        return;
    }
    QDesktopServices::openUrl(url);
}

void PreMeetingService::p_openRecordFile(const QString& path)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    // Cuts at the last underscore, so "weekly_sync_001.mp4" gives "weekly_sync". A name without an
    // underscore is passed on whole, extension included.
    const qsizetype cut = name.lastIndexOf(QLatin1Char('_'));
    if (cut >= 0)
        name = name.left(cut);
    const QString folder = info.absolutePath();
    // A folder that no longer exists is reported and no conversion starts. A folder path of fewer
    // than 12 characters is treated the same way.
    if (!QFileInfo(folder).isDir() || folder.size() < 12) {
        ModalAlert::show(alertText(QT_TRANSLATE_NOOP("QApplication", "Warning")),
                         alertText(QT_TRANSLATE_NOOP("QApplication", "FileNotExist")), alertParent());
        return;
    }
    MacHelper::startTranscoder(name, folder);
}
