/*
 * Takes a meeting from a join notice on the bus to its start in the SDK, and reports the outcome
 * and the end back on the bus. JOINMEETING runs p_joinMeeting, which stores the join fields,
 * initialises the SDK and signs in. The answer comes to onLoginRet, which posts to the main queue,
 * where startMeeting uses the stored fields. inMeeting is set when the notice arrives and cleared
 * by failJoin or onLeaveMeeting; the quit check and the window notice rely on it. The SDK entry
 * points must be set before a join, or it fails.
 */
#include "ZuvmeetingManager.h"

#include "BundleStrings.h"
#include "MacHelper.h"
#include "UCAuth.h"
#include "ZUVApp.h"

#include "AppData.h"
#include "dispatch/MainQueue.h"
#include "util/Singleton.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

ZuvmeetingManager* ZuvmeetingManager::getInstance()
{
    static ZuvmeetingManager instance;
    return &instance;
}

ZuvmeetingManager::ZuvmeetingManager() = default;

ZuvmeetingManager::~ZuvmeetingManager() = default;

void ZuvmeetingManager::init()
{
    // A second connect would deliver each notice twice and so start each join twice.
    if (initialised) {
        return;
    }
    initialised = true;
    // An auto connection calls the slot directly when the signal is emitted on this object's
    // thread and queues it otherwise, so the handler runs on the thread this object lives in.
    connect(ZUVApp::getInstance(), &ZUVApp::sig_notify, this, &ZuvmeetingManager::on_sig_notify, Qt::AutoConnection);
}

void ZuvmeetingManager::setSdkEntryPoints(SdkEntryPoints points) { sdk = std::move(points); }

// Replaces the whole set: a hook left empty in next is cleared, even if an earlier layer had
// installed it.
void ZuvmeetingManager::setUiHooks(UiHooks next) { hooks = std::move(next); }

void ZuvmeetingManager::on_sig_notify(QString name, QString json)
{
    // Payloads of the join carry the meeting authorisation: only their length is logged.
    qInfo("name:%s notify: %lld bytes", qPrintable(name), static_cast<long long>(json.size()));
    if (name == QLatin1String("UPDATECONFIG")) {
        itemConfigApi.preMeetingRequest = true;
        itemConfigApi.requestItemConfig(json, ZUVApp::getInstance()->getAppId());
    } else if (name == QLatin1String("JOINMEETING")) {
        // Set before parsing, so the join counts as running from here on and every failure below
        // has to go through failJoin to clear it.
        inMeeting = true;
        if (hooks.newRtcLogger) hooks.newRtcLogger();
        if (hooks.resetDesktopAudioFlag) hooks.resetDesktopAudioFlag();

        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(json.toLocal8Bit(), &error);
        // Valid JSON that is not an object, such as [1], is refused as well.
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            failJoin("the join request is not a JSON object", tr("the join request could not be read"));
            return;
        }
        const QJsonObject o = doc.object();
        // Missing or wrongly typed keys do not fail the join: strings become empty, app_mode
        // becomes 0, and camera and microphone count as not enabled.
        const QString meetingAuth = o.value(QLatin1String("meetingAuth")).toString();
        appMode = o.value(QLatin1String("app_mode")).toInt(0);
        const QString nick = o.value(QLatin1String("nickName")).toString();
        const QString conference = o.value(QLatin1String("conferenceId")).toString();
        const QString key = o.value(QLatin1String("attendeeKey")).toString();
        const bool camera = o.value(QLatin1String("enableCamera")).toBool(false);
        const bool microphone = o.value(QLatin1String("enableMicrophone")).toBool(false);

        ZUVApp* app = ZUVApp::getInstance();
        UCAuth* auth = UCAuth::instance();
        // The notice says what to enable while p_joinMeeting takes what to mute, hence the
        // negations, video before audio. With enableCamera true and no enableMicrophone, the call
        // gets false, true.
        p_joinMeeting(app->getMeetingServer(), app->getMeetingLoginServer(), meetingAuth, auth->accessToken,
                      auth->macKey, QString::number(auth->getCurrentServerTime()), app->getAppId(),
                      MacHelper::getExecutableName(), app->isChinese() ? QStringLiteral("zh") : QStringLiteral("en"),
                      auth->userId, nick, conference, !camera, !microphone, key);
    } else if (name == QLatin1String("FORCEQUIT")) {
        QWidget* window = meetingMainWindow();
        if (window) {
            if (hooks.forceQuit) {
                hooks.forceQuit(window);
            } else {
                // Calls the method by name through Qt's meta-object system, so the window's class
                // need not be known here, but forceQuit must be a slot or invokable there.
                QMetaObject::invokeMethod(window, "forceQuit");
            }
        }
    } else if (name == QLatin1String("APPLICATIONACTIVE")) {
        QWidget* window = meetingMainWindow();
        // Only a minimised window is restored; one that is already open keeps its size and state.
        if (window && window->isMinimized()) {
            window->showNormal();
        }
    }
}

QWidget* ZuvmeetingManager::meetingMainWindow()
{
    // An installed hook replaces the default entirely, even when it returns null. Callers test the
    // result before using it.
    if (hooks.meetingMainWindow) {
        return hooks.meetingMainWindow();
    }
    return Singleton<AppData>::instance()->mainWindow();
}

// Clears inMeeting before the notice goes out, so a listener that asks already sees the join as
// over. reason goes only to the log; userMessage travels in the payload as errorMessage.
void ZuvmeetingManager::failJoin(const char* reason, const QString& userMessage)
{
    qWarning("join failed: %s", reason);
    inMeeting = false;
    QJsonObject result;
    result.insert(QStringLiteral("result"), false);
    result.insert(QStringLiteral("errorMessage"), userMessage);
    ZUVApp::notify(QStringLiteral("JOINMEETINGRESULT"), QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Indented)));
}

QString ZuvmeetingManager::startRefusalMessage(int sdkError)
{
    switch (sdkError) {
    case ZUVSDK::SDKERR_NOT_INITIALIZED:
    case ZUVSDK::SDKERR_REFUSED:
        return tr("the media engine is unavailable");
    case ZUVSDK::SDKERR_REQUEST_FAILED:
    case ZUVSDK::SDKERR_TIMEOUT:
        return tr("the meeting server could not be reached; check the network and retry");
    case ZUVSDK::SDKERR_INVALID_PARAMETER:
        return tr("the meeting number is not valid");
    case ZUVSDK::SDKERR_NO_PERMISSION:
        return tr("the server refused to let you in");
    // Codes without a text of their own keep their number in the message, so the user can pass it
    // on.
    default:
        return tr("the meeting could not be started (error %1)").arg(sdkError);
    }
}

void ZuvmeetingManager::p_joinMeeting(QString meetingServer, QString loginServer, QString meetingAuth,
                                      QString accessToken, QString macKey, QString serverTime, QString appId,
                                      QString appName, QString language, QString /*userId*/, QString nick,
                                      QString conference, bool videoMuted, bool audioMuted, QString key)
{
    // Kept in members because startMeeting runs later, after the login answer, when these
    // arguments are gone. The next join overwrites them.
    nickName = nick.toStdWString();
    conferenceId = conference.toStdWString();
    muteAudio = audioMuted;
    muteVideo = videoMuted;
    attendeeKey = key.toStdWString();

    const bool product = ZUVApp::getInstance()->isProductEnvironment();
    // The init parameters hold bare pointers into these strings, so each needs a named variable
    // that lives past the initSDK call. Calling c_str() on a temporary would leave a dangling
    // pointer.
    const std::wstring iconPath =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/styles/app.ico")).toStdWString();
    const std::wstring name = appName.toStdWString();
    const std::wstring environment = product ? L"release" : L"pre";
    const std::wstring server = meetingServer.toStdWString();
    const std::wstring logFolder;

    ZUVSDK::tagInitParam init;
    init.hInstance = QCoreApplication::instance();
    init.strIconPath = iconPath.c_str();
    init.strAppName = name.c_str();
    init.strEnvironment = environment.c_str();
    init.strMeetingServer = server.c_str();
    init.reserved1[0] = nullptr;
    init.reserved1[1] = nullptr;
    init.reserved2 = 1;
    init.reserved3 = 1;
    init.enableCustomizedUI = 0;
    init.secondUIFlag = 0;
    init.strLogFolder = logFolder.c_str();
    init.reserved4 = 5;
    init.reserved5 = 2;
    // "en" gives 1; "zh" and any other value give 2.
    init.language = language == QLatin1String("zh") ? 2 : (language == QLatin1String("en") ? 1 : 2);
    init.reserved6 = nullptr;

    // An unset std::function tests false. Calling it would throw, so each entry point is tested
    // before use, and an unbound one ends the join like a refused one.
    if (!sdk.initSDK || sdk.initSDK(init) != ZUVSDK::SDKERR_SUCCESS) {
        qInfo("initialize failed");
        failJoin("the SDK layer did not initialise", tr("the meeting engine is not available"));
        return;
    }
    ZUVSDK::IAuthServiceExt* auth = nullptr;
    if (!sdk.getAuthService || sdk.getAuthService(&auth) != ZUVSDK::SDKERR_SUCCESS || !auth) {
        failJoin("no authentication service", tr("the meeting engine is not available"));
        return;
    }
    // Registered before login is called, because the answer comes through onLoginRet and may
    // arrive on another thread before login returns.
    auth->setEvent(this);

    const std::wstring wAppId = appId.toStdWString();
    const std::wstring wLoginServer = loginServer.toStdWString();
    ZUVSDK::tagAuthParam authParam;
    authParam.appId = wAppId.c_str();
    authParam.reserved1 = nullptr;
    authParam.loginServerUrl = wLoginServer.c_str();
    authParam.reserved2 = nullptr;
    authParam.environment = product ? 1 : 0;
    auth->SDKAuth(authParam);
    qInfo("SDKAuth");

    // As with the init strings, the login parameters only point into these, so they must stay
    // alive until login has returned.
    const std::wstring wToken = accessToken.toStdWString();
    const std::wstring wKey = macKey.toStdWString();
    const std::wstring wTime = serverTime.toStdWString();
    const std::wstring wAuth = meetingAuth.toStdWString();
    ZUVSDK::tagLoginParam login;
    login.type = 3;
    login.roleTag = nullptr;
    login.authStr.accessToken = wToken.c_str();
    login.authStr.macKey = wKey.c_str();
    login.authStr.serverTime = wTime.c_str();
    login.authStr.meetingToken = wAuth.c_str();
    // This method ends without knowing whether the sign-in worked; the join goes on in onLoginRet.
    auth->login(login);
    qInfo("login");
}

void ZuvmeetingManager::onLoginRet(ZUVSDK::LOGINSTATUS status, ZUVSDK::IAccountInfo* /*account*/,
                                   const char* message)
{
    // Copied because the task runs after this callback has returned, when the SDK's buffer may be
    // gone. The null test is needed since building a std::string from a null pointer is undefined.
    const std::string reason = message ? message : "";
    // failJoin and startMeeting use the join fields and hooks that belong to the main thread, so
    // the whole reaction moves there. Capturing this is possible because the single instance lives
    // until the program exits.
    zuv::platform::MainQueue::post([this, status, reason] {
        // A failed login must not start the meeting.
        if (status != ZUVSDK::LOGIN_SUCCESS) {
            qWarning("login failed, status %d: %s", int(status), reason.c_str());
            failJoin("login failed", tr("you are not signed in; sign in again and retry"));
            return;
        }
        startMeeting();
    });
}

void ZuvmeetingManager::startMeeting()
{
    ZUVSDK::IMeetingService* service = nullptr;
    // Three cases end the join alike: no entry point bound, an SDK error, and a success that still
    // left the pointer null.
    if (!sdk.getMeetingService || sdk.getMeetingService(&service) != ZUVSDK::SDKERR_SUCCESS || !service) {
        failJoin("no meeting service", tr("the meeting engine is not available"));
        return;
    }
    // Registered before start, so callbacks raised while the meeting is starting already find
    // their receiver.
    service->setInMeetingServiceCallback(this);
    const std::wstring empty;
    ZUVSDK::tagMeetingStartParam param;
    // These point into the members filled by p_joinMeeting, so the members must not change while
    // start is reading them.
    param.meetingId = conferenceId.c_str();
    param.userName = nickName.c_str();
    param.attendeeKey = attendeeKey.c_str();
    param.channelToken = empty.c_str();
    param.reserved1 = nullptr;
    param.userId = nullptr;
    param.joinAnswer = nullptr;
    // The flags keep their sense from the notice onwards: enableCamera false became muteVideo
    // true, which gives videoOff 1.
    param.videoOff = muteVideo ? 1 : 0;
    param.audioOff = muteAudio ? 1 : 0;
    param.reserved2 = 0;
    param.dualStream = 1;
    param.singleConnection = 0;
    param.liveMode = 0;
    param.reserved3 = 0;
    param.startType = 0;
    param.displayMode = 1;
    param.itemConfig = nullptr;
    // A start the service refuses never reaches the join callbacks: end the join here.
    const ZUVSDK::SDKError started = service->start(param);
    if (started != ZUVSDK::SDKERR_SUCCESS) {
        qWarning("meeting start refused, SDK error %d", int(started));
        failJoin("meeting start refused", startRefusalMessage(int(started)));
        return;
    }
    qInfo("startMeeting");
}

void ZuvmeetingManager::onJoinMeetingBegin() {}

// Uses the same notice as failJoin, but the payload holds only the flag: success gives {"result":
// true}, and a failure reported here has no errorMessage. Listeners must cope with its absence.
void ZuvmeetingManager::onJoinMeetingResult(bool success, int /*code*/)
{
    QJsonObject result;
    result.insert(QStringLiteral("result"), success);
    ZUVApp::notify(QStringLiteral("JOINMEETINGRESULT"), QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Indented)));
}

// Can run on an SDK thread while the main thread reads inMeeting, which is why that flag is
// atomic.
void ZuvmeetingManager::onLeaveMeeting(const wchar_t* /*reason*/)
{
    qInfo("notify meeting ended");
    // The state first: a listener of the notice (on this thread or, queued, on another) asks it.
    inMeeting = false;
    ZUVApp::notify(QStringLiteral("MEETINGENDED"), QString());
    if (hooks.restoreDesktopAudio) hooks.restoreDesktopAudio();
}

void ZuvmeetingManager::onUserNameChanged(const wchar_t* /*name*/) {}

void ZuvmeetingManager::onUserJoined(const wchar_t* /*userId*/) {}

void ZuvmeetingManager::onUserOffline(const wchar_t* /*userId*/) {}

void ZuvmeetingManager::onMeetingWindowShow()
{
    // The meeting service reports the window before its start can still be refused; a join that
    // has ended by the time this runs would leave the user with no window at all.
    zuv::platform::MainQueue::post([this] {
        if (inMeeting)
            ZUVApp::notify(QStringLiteral("HIDEPREMEETING"), QString());
    });
}

void ZuvmeetingManager::onLogout() {}

bool ZuvmeetingManager::beforeQuitFromSystemMenu()
{
    const QString text = BundleStrings::localized(QStringLiteral("Meeting"), QStringLiteral("StopShareBeforeQuit"));
    // Quitting is held back only while this user is sharing in a running meeting. Without an
    // isSelfSharing hook nothing is known about sharing, and the answer is true. The hook is not
    // called outside a meeting.
    if (inMeeting && hooks.isSelfSharing && hooks.isSelfSharing()) {
        const QString title = QApplication::tr("Warning");
        if (hooks.showWarning) {
            hooks.showWarning(title, text);
        } else {
            QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
            box.setFixedSize(400, 200);
            // Blocks until the user closes the box. The answer is false either way, since OK only
            // confirms the text and does not stop the share.
            box.exec();
        }
        return false;
    }
    return true;
}
