#pragma once

#include "WebviewDelegate.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <map>
#include <memory>

namespace zuv::platform {
class WebView;
}
class WebviewWC;

// The native end of the portal page's bridge ("commonbridge"; answers and events through
// window.Bridge.trigger). Main thread; one per process, owned by the page view.
class PreMeetingService : public QObject, public WebviewDelegate
{
    Q_OBJECT

public:
    explicit PreMeetingService(zuv::platform::WebView* webview, QObject* parent = nullptr);
    ~PreMeetingService() override;

    // A message the page posted on "commonbridge"; pageUrl is the address of the posting page.
    // Pages outside the portal's origins get nothing.
    void handleWebCallNative(const QJsonValue& body, const QUrl& pageUrl);

    void notifyWebJoinMeeting();
    // errorMessage: why a join failed, in the user's words (empty when unknown).
    void notifyWebJoinResult(bool success, const QString& errorMessage = {});
    void notifyWebMeetingEnded();
    void setJoinFromWebMeetingId(const QString& id) { joinFromWebMeetingId_ = id; }
    QString joinFromWebMeetingId() const { return joinFromWebMeetingId_; }
    void showJoinFromWeb();

    bool openWebview(const QJsonObject& message) override;
    void webviewWillClose(const QString& windowId) override;

    void p_nativeCallJS(const QString& event, const QJsonValue& value);
    // Runs a call in a page; an exception the page throws in it is logged (the web view reports none).
    // secret: the call carries a credential, which the exception's text may quote: only its kind is logged.
    static void runInPage(zuv::platform::WebView* view, const QString& call, bool secret = false);

    // Origins ("scheme://host:port") whose pages may use the bridge: the configured portal's,
    // plus those listed in "APP/PORTAL_ORIGINS" (comma separated).
    static QStringList allowedOrigins();
    static bool isAllowedPage(const QUrl& pageUrl);
    static QString originOf(const QUrl& url);
    // What a page may hand to the desktop: web addresses, and mail addresses where `mail` is true.
    // Local files, programs and other schemes' handlers are not a page's to open.
    static bool opensOutside(const QUrl& url, bool mail);

    // A copy of a page message fit for the log: no credentials.
    static QJsonValue redactedForLog(const QJsonValue& body);

    // The URL placeholders of secondary windows: {moxappid}, {lang}, {uuid}, {timestamp}.
    static QString p_replaceUrlParam(const QString& url);

    bool loadFinished() const { return loadFinished_; }
    void setLoadFinished(bool v) { loadFinished_ = v; }
    QString userId() const { return userId_; }
    QString userName() const { return userName_; }
    QString alianName() const { return alianName_; }
    QString meetingToken() const { return meetingToken_; }
    QString meetingAuth() const { return meetingAuth_; }
    // The login data handed to a meeting: its "server_time" (ms) is the server's clock when the
    // data came; the meeting pairs it with its own clock when it reads it, so the time is carried
    // forward by what passed on ours since (a later join would otherwise run the meeting clock
    // behind by that much). Data without a number there is passed as it is.
    static QJsonObject loginDataAsOf(QJsonObject data, qint64 receivedAtMs, qint64 nowMs);
    QString loggerRequestUrl() const { return loggerRequestUrl_; }
    QString loggerUploadUrl() const { return loggerUploadUrl_; }
    QStringList availableMethods() const { return availableMethods_; }
    std::size_t webviewCount() const { return webviews.size(); }
    WebviewWC* webviewFor(const QString& id) const;
    // A join was asked for and neither its end nor a failure came back yet. A join whose meeting
    // window never appeared stops counting after kJoinPendingMs, so the page is not locked out.
    bool isJoinInProgress() const { return joinInProgress && joinClock.isValid() && joinClock.elapsed() < kJoinPendingMs; }
    static constexpr qint64 kJoinPendingMs = 60000;

    // Bounds of the item-configuration retry: one sequence, every 10 s, at most this many tries.
    static constexpr int kItemConfigRetryMs = 10000;
    static constexpr int kItemConfigMaxAttempts = 60;
    // The longest meeting number (UTF-8 bytes) a link may carry: what the join's records hold.
    static constexpr int kMaxConferenceIdBytes = 64;
    void setItemConfigRetryIntervalForTesting(int ms) { itemConfigTimer.setInterval(ms); }
    void setItemConfigRetryLimitForTesting(int attempts) { itemConfigMaxAttempts = attempts; }
    int itemConfigAttemptsForTesting() const { return itemConfigAttempts; }

private:
    void dispatch(const QString& method, const QJsonObject& message, const QString& replyName);

    void p_handleLogin(const QJsonObject& message);
    void p_parseLoginInfo(const QJsonObject& data);
    void p_loginSucceeded();
    void p_updateLog();
    void p_handleLogout();
    void p_handleSetLocalStorage(const QJsonObject& message);
    void p_handleGetLocalStorage(const QJsonObject& message, const QString& reply);
    void p_handleJoinConference(const QJsonObject& message);
    void p_handleGetSettings(const QString& reply);
    void p_handleSetSettings(const QJsonObject& message);
    void p_handleGetAppInfo(const QString& reply);
    void p_handleGetAccountInfo(const QString& reply);
    void p_changeAccountInformation(const QJsonObject& message);
    void p_handleGetItemConfig(const QString& reply);
    void p_tryItemConfig();
    void p_handleCollectData(const QJsonObject& message);
    void p_handleWebDidFinishLoad();
    void p_handleCanIUse(const QJsonObject& message);
    void handleGetRecordList(const QJsonObject& message, const QString& reply);
    void handleOpenNativeFile(const QJsonObject& message, bool folderOnly);
    void handleDeleteLocalFile(const QJsonObject& message);
    void handleOpenFolder(const QJsonObject& message);
    void p_changeNativeFileName(const QJsonObject& message);
    void p_openSystemApp(const QJsonObject& message);
    void p_openRecordFile(const QString& path);
    // The folder in the file manager, or a message naming it where the desktop has none.
    void p_openFolder(const QString& folder);
    bool isListedRecordingPath(const QString& path, bool allowFolder) const;

    QWidget* alertParent() const;
    QPointer<zuv::platform::WebView> webview;
    bool loadFinished_ = false;
    QString joinFromWebMeetingId_;
    QString userId_;
    QString userName_;
    QString alianName_;
    QString meetingToken_;
    QString meetingAuth_;
    QJsonObject meetingAuthData_;
    qint64 meetingAuthAtMs_ = 0;
    QString loggerRequestUrl_;
    QString loggerUploadUrl_;
    std::map<QString, std::unique_ptr<WebviewWC>> webviews;
    QStringList availableMethods_;

    bool joinInProgress = false;
    QElapsedTimer joinClock;
    QStringList itemConfigReplies;
    int itemConfigAttempts = 0;
    int itemConfigMaxAttempts = kItemConfigMaxAttempts;
    QTimer itemConfigTimer;
};
