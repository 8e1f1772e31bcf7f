#pragma once

#include "ILoginEvent.h"
#include "UCTokenInfo.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class ILoginWorkflow;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QTimer;

namespace ZUVSDK {
struct RestAnswer;
class TenantInfo;
}

// Sets URL and the JSON, app-id and language headers of a user-centre request.
void makeHttpHeader(QNetworkRequest* request, std::string appId, std::string url, std::string language);
// Base64 (up to the first NUL) then DES with the key; empty when either step refuses the text.
std::string decodeTokenInfo(std::string info, std::string key);

// The login client: user-centre session and token, then the login server's meeting token, kept valid
// by a two-hourly check. Lives on the thread that creates it (the Qt main thread), whose event loop
// carries the user-centre replies and the check timer; the login-server calls are synchronous and run
// on any thread. Every member is guarded by one lock and read as a copy; the workflow's records are
// written through ILoginWorkflow::withRecords.
class MeetingLoginApiHelper : public QObject {
    Q_OBJECT

public:
    MeetingLoginApiHelper();
    ~MeetingLoginApiHelper() override;

    virtual void setLoginEvent(ILoginEvent* event);
    virtual void setEnv(std::string env, std::string appId, std::string loginServerUrl);
    virtual void login(std::string meetingToken);
    virtual int login(std::string loginName, std::string password);
    virtual void login(std::string accessToken, std::string macKey, std::string serverTime, std::string meetingToken);
    virtual void getLastError(std::string& code, std::string& message);
    virtual std::string getAuthStr(std::string method, std::string url);
    virtual bool getTenantInfo(ZUVSDK::TenantInfo& info);
    virtual bool refreshMeetingToken();
    virtual void setLanguage(std::string language);

    // The workflow whose records a login fills; set once by the workflow after construction.
    void setWorkflow(ILoginWorkflow* workflow);

    std::string getUCAuthStr(std::string method, std::string url);
    void parseMeetingToken(QJsonObject& meetingToken);
    void checkMeetingTokenValid();
    std::string loginMeeting();
    bool getServerTime();
    void parseError(std::string body);
    void sendLoginResult(bool ok, QString message);
    std::string parseUcAuth(const char* content);
    void createSession();

    // For tests and the authentication service.
    std::string ucGatewayUrl() const;
    std::string appId() const;
    std::string loginServerUrl() const;
    bool hasUCToken() const;
    bool tokenCheckActive() const;
    // Waits until the worker threads started so far have ended.
    void waitForWorkers();

public slots:
    void onUCLoginStarted();
    void onCreateSessionFinished(QNetworkReply* reply);
    void onGetUCTokenFinished(QNetworkReply* reply);

private:
    using Answer = ZUVSDK::RestAnswer;
    int networkFinished(std::string name, QNetworkReply* reply, bool log);
    Answer exchange(const std::string& url, int method, int timeout,
                    const std::vector<std::pair<std::string, std::string>>& headers, const std::string* body);
    std::string loginHost();
    bool failOverLoginHost();
    void runWorker(std::function<void()> task);
    // The tenant record is read on a worker and copied into the workflow's records.
    void fetchTenantInBackground();
    // A sign-in with a meeting token has succeeded when a token is held after it.
    void reportTokenLogin();
    // Sleeps unless the client is going away; false when it is.
    bool pause(int ms);
    void onOwnThread(std::function<void()> fn);
    void startTokenCheck();
    void stopTokenCheck();
    // A refresh on a worker thread, spaced out when tokens keep arriving already due.
    void scheduleRefresh();
    bool trustedForToken(const std::string& url) const;
    // A manager for one user-centre request: the application owns it, so one still out at the end goes
    // with it, and this client aborts it when it goes first.
    QNetworkAccessManager* requestManager();
    void abortRequests();
    ILoginWorkflow* workflow() const;
    void wipeCredentials();

    mutable std::mutex m_lock;
    std::string m_appId;
    std::string m_loginServerUrl;
    std::string m_ucGatewayUrl;
    std::string m_language = "zh-CN";
    UCTokenInfo m_ucToken;
    std::string m_loginName;
    std::string m_password;
    std::string m_identifyCode;
    std::string m_sessionId;
    std::string m_sessionKey;
    std::string m_meetingToken;
    QString m_lastErrorCode;
    QString m_lastErrorMessage;
    std::set<std::string> m_tokenHosts;  // host:port of the servers the meeting token names
    QTimer* m_tokenCheckTimer = nullptr;
    QList<QPointer<QNetworkAccessManager>> m_requests;  // this thread only
    // Held while a result is delivered, so a receiver that unregisters knows none is still on its way.
    std::mutex m_eventLock;
    ILoginEvent* m_loginEvent = nullptr;
    std::atomic<ILoginWorkflow*> m_workflow{nullptr};

    std::atomic<int> m_lastRefreshStatus{0};  // HTTP status of the last refresh, 0 without an answer
    std::atomic<bool> m_refreshPending{false};
    std::atomic<bool> m_refreshWanted{false};
    std::atomic<int> m_refreshBackoffMs{0};

    std::mutex m_workerLock;
    std::condition_variable m_workerChanged;
    int m_workers = 0;
    bool m_stopping = false;
};
