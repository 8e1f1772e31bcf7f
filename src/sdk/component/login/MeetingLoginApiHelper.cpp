/*
 * Logs in to the meeting service over HTTP and renews the meeting token before it runs out.
 * loginMeeting signs its request with the UC token and refreshMeetingToken sends the meeting
 * token; both pass a good answer to parseMeetingToken, which fills the workflow's records, stores
 * the token and either starts the periodic check or schedules a refresh. Refreshes run on counted
 * worker threads that the destructor waits for. m_lock guards the credentials and the last error,
 * m_workerLock the thread count, m_eventLock the receiver. m_lock is not held during calls into
 * the workflow, so it never nests with the record lock.
 */
#include "MeetingLoginApiHelper.h"

#include "ILoginWorkflow.h"

#include "DbgPrint.h"
#include "ZuvHttpClient.h"
#include "ZuvUtil.h"
#include "records/MeetingInfo.h"
#include "server/RestFrame.h"
#include "server/ServerSettings.h"
#include "server/TenantInfo.h"
#include "server/TenantJsonParser.h"
#include "server/ZUVUser.h"
#include "util/Base64.h"
#include "util/DesCrypt.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Two hours between checks, far less than the 48 hour margin below, so many checks fall inside the
// margin.
constexpr int kCheckIntervalMs = 7200000;
constexpr qint64 kRefreshMarginMs = 172800000;  // refresh once 48 hours or less remain
// Ten minutes, the longest wait between two refreshes.
constexpr int kMaxRefreshBackoffMs = 600000;

// A missing key and a value of another type both read as an empty string, so callers need only
// test for empty.
QString text(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// A JSON number as unsigned 64-bit, fraction dropped; one past the type's range reads as 0 (the
// conversion of such a double is undefined).
uint64_t wholeU64(double v)
{
    return v > 0 && v < 18446744073709551616.0 ? static_cast<uint64_t>(v) : 0;
}

// Accepts a number or a decimal string. A double holds whole numbers exactly only up to 2^53,
// while a string keeps all 64 bits. Text that is not entirely a number, such as "12ab", and any
// other type read as 0.
uint64_t u64(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble())
        return wholeU64(v.toDouble());
    if (v.isString()) {
        bool ok = false;
        const qulonglong n = v.toString().toULongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

uint64_t nowMs() { return static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch()); }

// The characters are overwritten before clear, because after it begin equals end and the fill
// would touch nothing.
void wipe(std::string& s)
{
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

}  // namespace

void makeHttpHeader(QNetworkRequest* request, std::string appId, std::string url, std::string language)
{
    request->setUrl(QUrl(QString::fromStdString(url), QUrl::TolerantMode));
    request->setRawHeader("Content-Type", "application/json");
    request->setRawHeader("Accept", "application/json");
    request->setRawHeader("mox-app-id", QByteArray::fromStdString(appId));
    // An empty language leaves the header out instead of sending it without a value.
    if (!language.empty())
        request->setRawHeader("Accept-Language", QByteArray::fromStdString(language));
}

// Cuts the text at the first zero byte, then decodes Base64 and decrypts the bytes with the key.
// Text that is not valid Base64 gives an empty string.
std::string decodeTokenInfo(std::string info, std::string key)
{
    const size_t nul = info.find('\0');
    if (nul != std::string::npos)
        info.resize(nul);
    std::string bytes;
    if (!zuv::sdkutil::base64Decode(info, bytes))
        return {};
    return DES_Decrypt(bytes, key);
}

MeetingLoginApiHelper::MeetingLoginApiHelper()
    : m_appId("6e1f08c4-93ad-4d57-b2e0-7c5a19f3d826"), m_loginServerUrl(ZUVSDK::ServerSettings::loginServer())
{
    // Created on the constructing thread and owned by this object. It stays idle until
    // parseMeetingToken accepts a token with enough time left.
    m_tokenCheckTimer = new QTimer(this);
    m_tokenCheckTimer->setInterval(kCheckIntervalMs);
    connect(m_tokenCheckTimer, &QTimer::timeout, this, [this] { checkMeetingTokenValid(); });
}

// The order matters. m_stopping turns new workers away and wakes those waiting in pause; only when
// the count is zero are the credentials wiped, since a worker still running could store a new
// token after the wipe or use members that are gone.
MeetingLoginApiHelper::~MeetingLoginApiHelper()
{
    abortRequests();
    {
        std::lock_guard lock(m_workerLock);
        m_stopping = true;
    }
    m_workerChanged.notify_all();
    waitForWorkers();
    if (m_tokenCheckTimer->isActive())
        m_tokenCheckTimer->stop();
    std::lock_guard lock(m_lock);
    wipeCredentials();
}

// The caller holds m_lock, as the destructor does.
void MeetingLoginApiHelper::wipeCredentials()
{
    wipe(m_password);
    wipe(m_sessionKey);
    wipe(m_ucToken.macKey);
    wipe(m_ucToken.accessToken);
    wipe(m_meetingToken);
}

void MeetingLoginApiHelper::setLoginEvent(ILoginEvent* event)
{
    // sendLoginResult holds the same lock during its callback. Once this returns, no other thread
    // is still inside the previous receiver, so its owner may destroy it.
    std::lock_guard lock(m_eventLock);
    m_loginEvent = event;
}

void MeetingLoginApiHelper::setWorkflow(ILoginWorkflow* workflow) { m_workflow.store(workflow); }

// Callers load the pointer once into a local and test that, so the test and the call see the same
// workflow even if setWorkflow runs in between.
ILoginWorkflow* MeetingLoginApiHelper::workflow() const { return m_workflow.load(); }

void MeetingLoginApiHelper::setLanguage(std::string language)
{
    std::lock_guard lock(m_lock);
    m_language = std::move(language);
}

void MeetingLoginApiHelper::getLastError(std::string& code, std::string& message)
{
    // Both values are copied under one lock, so the message belongs to the code.
    std::lock_guard lock(m_lock);
    code = m_lastErrorCode.toStdString();
    message = m_lastErrorMessage.toStdString();
}

std::string MeetingLoginApiHelper::ucGatewayUrl() const
{
    std::lock_guard lock(m_lock);
    return m_ucGatewayUrl;
}

std::string MeetingLoginApiHelper::appId() const
{
    std::lock_guard lock(m_lock);
    return m_appId;
}

std::string MeetingLoginApiHelper::loginServerUrl() const
{
    std::lock_guard lock(m_lock);
    return m_loginServerUrl;
}

bool MeetingLoginApiHelper::hasUCToken() const
{
    std::lock_guard lock(m_lock);
    return !m_ucToken.accessToken.empty();
}

bool MeetingLoginApiHelper::tokenCheckActive() const { return m_tokenCheckTimer->isActive(); }

// ---- worker threads and the check timer

void MeetingLoginApiHelper::runWorker(std::function<void()> task)
{
    {
        std::lock_guard lock(m_workerLock);
        if (m_stopping)
            return;
        // Counted before the thread exists and under the lock that guards m_stopping: the
        // destructor either sees this worker in the count or has already turned it away.
        ++m_workers;
    }
    std::thread([this, task = std::move(task)] {
        task();
        std::lock_guard lock(m_workerLock);
        --m_workers;
        // Notified with the lock held, so the waiting destructor cannot go on and destroy the
        // condition variable during the call.
        m_workerChanged.notify_all();
    }).detach();
}

// Sleeps on a worker thread. Returns true when the whole time has passed and false as soon as the
// object is stopping; a wake-up caused by another worker ending does not cut the wait short.
bool MeetingLoginApiHelper::pause(int ms)
{
    std::unique_lock lock(m_workerLock);
    return !m_workerChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

// Must not be called from a worker, which would wait for its own end.
void MeetingLoginApiHelper::waitForWorkers()
{
    std::unique_lock lock(m_workerLock);
    m_workerChanged.wait(lock, [this] { return m_workers == 0; });
}

// A QTimer may be started and stopped only on its own thread, and the token is often parsed on a
// worker. Calls from one other thread are queued and keep their order, so a stop followed by a
// start leaves the timer running.
void MeetingLoginApiHelper::onOwnThread(std::function<void()> fn)
{
    if (QThread::currentThread() == thread())
        fn();
    else
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void MeetingLoginApiHelper::startTokenCheck()
{
    onOwnThread([this] { m_tokenCheckTimer->start(kCheckIntervalMs); });
}

void MeetingLoginApiHelper::stopTokenCheck()
{
    onOwnThread([this] { m_tokenCheckTimer->stop(); });
}

// Allows one refresh worker at a time. m_refreshWanted records the request and m_refreshPending
// says a worker is there to serve it. The request is stored first, so a caller that finds a worker
// present can simply leave.
void MeetingLoginApiHelper::scheduleRefresh()
{
    m_refreshWanted.store(true);
    if (m_refreshPending.exchange(true))
        return;  // the refresh under way goes round once more
    runWorker([this] {
        for (;;) {
            // A refresh whose own token is due again asks for the next one from inside this loop.
            while (m_refreshWanted.exchange(false)) {
                // The first refresh starts at once and each later one waits twice as long: 0,
                // 1000, 2000, 4000 ms and so on to 512000, then 600000. parseMeetingToken sets the
                // delay back to 0 when a token has enough time left.
                const int delay = m_refreshBackoffMs.load();
                m_refreshBackoffMs.store(std::min(delay == 0 ? 1000 : delay * 2, kMaxRefreshBackoffMs));
                if (delay != 0 && !pause(delay)) {
                    m_refreshPending.store(false);
                    return;  // the client is going
                }
                refreshMeetingToken();
            }
            m_refreshPending.store(false);
            // A request that came after the last look but before the store above.
            if (!m_refreshWanted.load() || m_refreshPending.exchange(true)) return;
        }
    });
}

// ---- authorization values

std::string MeetingLoginApiHelper::getUCAuthStr(std::string method, std::string url)
{
    UCTokenInfo token;
    {
        std::lock_guard lock(m_lock);
        // Copied under the lock, so the signing below works on one consistent token without
        // holding it.
        token = m_ucToken;
    }
    qInfo() << "getUCAuthStr:" << ",serverTime:" << token.serverTime << ",beginTime:" << token.beginTime;
    if (token.accessToken.empty())
        return {};
    const std::string nonce = util::gen_nonce(token.serverTime, token.beginTime);
    const std::string mac =
        util::gen_mac(token.macKey, util::get_url_host(url), util::get_request_uri(url), method, nonce);
    return "MAC id=\"" + token.accessToken + "\",nonce=\"" + nonce + "\",mac=\"" + mac + "\"";
}

bool MeetingLoginApiHelper::trustedForToken(const std::string& url) const
{
    if (url.rfind("https://", 0) != 0)
        return false;
    const std::string host = ZUVSDK::urlHost(url);
    if (m_tokenHosts.count(host))
        return true;
    return host == ZUVSDK::urlHost(m_loginServerUrl);
}

// A meeting token takes precedence over the UC token. When the address does not qualify for it,
// the result is empty and there is no fallback to the UC signature. The block ends before the last
// call because getUCAuthStr takes m_lock itself.
std::string MeetingLoginApiHelper::getAuthStr(std::string method, std::string url)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_meetingToken.empty()) {
            // The token goes only to the servers it names, over TLS.
            if (trustedForToken(url))
                return m_meetingToken;
            qWarning() << "getAuthStr: no token for a host the meeting token does not name";
            return {};
        }
    }
    return getUCAuthStr(method, url);
}

// Turns a JSON object with "MAC id", "nonce" and "mac" into the same form getUCAuthStr produces.
// All three must be non-empty strings; otherwise the content is read as an error answer and the
// result is empty.
std::string MeetingLoginApiHelper::parseUcAuth(const char* content)
{
    std::string result;
    if (content) {
        QJsonObject o;
        if (ZUVSDK::jsonObjectOf(content, o)) {
            const std::string id = text(o, "MAC id").toStdString();
            const std::string nonce = text(o, "nonce").toStdString();
            const std::string mac = text(o, "mac").toStdString();
            if (!id.empty() && !nonce.empty() && !mac.empty())
                result = "MAC id=\"" + id + "\",nonce=\"" + nonce + "\",mac=\"" + mac + "\"";
        }
    }
    if (result.empty())
        parseError(content ? content : "");
    return result;
}

// ---- login-server requests

MeetingLoginApiHelper::Answer MeetingLoginApiHelper::exchange(
    const std::string& url, int method, int timeout, const std::vector<std::pair<std::string, std::string>>& headers,
    const std::string* body)
{
    // Each request gets a client of its own, so no header or setting carries over and several
    // threads can send at once.
    ZuvHttpClient client;
    client.SetRequestUrl(url);
    client.SetRequestMethod(static_cast<eRequestMethod>(method));
    client.SetTimeout(static_cast<unsigned>(timeout));
    for (const auto& [name, value] : headers)
        client.AddRequestHeader(name, value);
    return ZUVSDK::runRequest(client, body);
}

// The workflow's current login server comes first, the configured address second. The retry loops
// call this on every round, which is how a switch made by failOverLoginHost takes effect.
std::string MeetingLoginApiHelper::loginHost()
{
    std::wstring host;
    if (ILoginWorkflow* wf = workflow())
        wf->withRecords([&](ZUVSDK::MeetingInfo& m, ZUVSDK::TenantInfo&, ZUVSDK::ZUVUser&) {
            host = m.currentHost(ZUVSDK::ServerKind::Login);
        });
    if (!host.empty())
        return util::unicode_to_utf8(host.c_str());
    std::lock_guard lock(m_lock);
    return m_loginServerUrl;
}

// Moves the workflow's records to another login server. False, also given when there is no
// workflow, is what ends the retry loops.
bool MeetingLoginApiHelper::failOverLoginHost()
{
    bool moved = false;
    if (ILoginWorkflow* wf = workflow())
        wf->withRecords([&](ZUVSDK::MeetingInfo& m, ZUVSDK::TenantInfo&, ZUVSDK::ZUVUser&) {
            moved = m.switchLoginServer();
        });
    return moved;
}

void MeetingLoginApiHelper::parseError(std::string body)
{
    QJsonObject o;
    std::lock_guard lock(m_lock);
    // A body that is not a JSON object leaves the earlier code and message in place; an object
    // without these keys empties them.
    if (ZUVSDK::jsonObjectOf(body, o)) {
        m_lastErrorCode = text(o, "code");
        m_lastErrorMessage = text(o, "message");
    }
    DbgPrint(QString("[%1]:errCode:%2, message:%3.")
                 .arg("parseError", m_lastErrorCode, m_lastErrorMessage)
                 .toStdString());
}

// Gets the first meeting token. Returns it, or an empty string on any failure. The request goes to
// the configured login address, not to the host that failover selects. A transport error returns
// early and leaves the last error as it was.
std::string MeetingLoginApiHelper::loginMeeting()
{
    std::string url, appId, language;
    {
        std::lock_guard lock(m_lock);
        url = m_loginServerUrl + "/v2/api/login";
        appId = m_appId;
        language = m_language;
    }
    const std::string authorization = getUCAuthStr("POST", url);
    qInfo() << "loginMeeting" << "request url:" << url.c_str();
    std::vector<std::pair<std::string, std::string>> headers;
    if (!appId.empty())
        headers.emplace_back("mox-app-id", appId);
    headers.emplace_back("Content-Type", "application/json");
    headers.emplace_back("Accept", "application/json");
    headers.emplace_back("Authorization", authorization);
    headers.emplace_back("Accept-Language", language);
    const std::string body = "{\"type\":\"uc\"}";
    const Answer a = exchange(url, HTTP_POST, 10, headers, &body);
    DbgPrint("[%s],ExecRequest ret:%d", "loginMeeting", a.curlCode);
    if (a.curlCode != 0)
        return {};
    if (a.status == 200) {
        QJsonObject o;
        if (ZUVSDK::jsonObjectOf(a.body, o)) {
            // Must come before the lock below: it takes m_lock itself and stores the token that is
            // then returned.
            parseMeetingToken(o);
            std::lock_guard lock(m_lock);
            return m_meetingToken;
        }
        qCritical() << "failed to parse the result of get zuv meeting token";
        if (ILoginWorkflow* wf = workflow())
            wf->postErrorLog("ERROR-GET-MEETING-TOKEN-FAIL", "QJsonParseError", "");
        return {};
    }
    parseError(a.body);
    std::string code;
    {
        std::lock_guard lock(m_lock);
        code = m_lastErrorCode.toStdString();
    }
    if (ILoginWorkflow* wf = workflow())
        wf->postErrorLog("ERROR-GET-MEETING-TOKEN-FAIL", code, "");
    return {};
}

// Exchanges the current token for a new one, trying further login servers while failover offers
// them. It waits for the network, which is why scheduleRefresh runs it on a worker.
bool MeetingLoginApiHelper::refreshMeetingToken()
{
    for (;;) {
        const std::string url = loginHost() + "/v2/api/refresh_token";
        std::string appId, token, language;
        {
            std::lock_guard lock(m_lock);
            appId = m_appId;
            token = m_meetingToken;
            language = m_language;
        }
        qInfo() << "refreshMeetingToken" << "request url:" << url.c_str();
        std::vector<std::pair<std::string, std::string>> headers;
        if (!appId.empty())
            headers.emplace_back("mox-app-id", appId);
        headers.emplace_back("Content-Type", "application/json");
        headers.emplace_back("Accept", "application/json");
        headers.emplace_back("zuv-meeting-token", token);
        headers.emplace_back("Accept-Language", language);
        const Answer a = exchange(url, HTTP_POST, 10, headers, nullptr);
        // Stored before any check, so the status of a failed attempt is kept too.
        m_lastRefreshStatus.store(a.status);
        if (a.curlCode != 0)
            return false;
        if (a.status == 200) {
            QJsonObject o;
            if (ZUVSDK::jsonObjectOf(a.body, o)) {
                parseMeetingToken(o);
                return true;
            }
            qCritical() << "failed to parse the result of get zuv meeting token";
            if (ILoginWorkflow* wf = workflow())
                wf->postErrorLog("ERROR-GET-MEETING-TOKEN-FAIL", "QJsonParseError", "");
            return false;
        }
        parseError(a.body);
        // Failover changes the records, so it must stay behind the status test. A 503 moves to the
        // next server and tries again if there is one; a 401 is final, because another server
        // would get the same token, and the host stays as it is.
        const bool retry = (a.status == 0 || a.status == 429 || (a.status >= 500 && a.status <= 599)) &&
                           failOverLoginHost();
        if (retry) {
            qInfo() << "refreshMeetingToken" << "ret:" << a.status << ",setMeetingLoginServerFailedOverHost!";
            continue;
        }
        std::string code;
        {
            std::lock_guard lock(m_lock);
            code = m_lastErrorCode.toStdString();
        }
        if (ILoginWorkflow* wf = workflow())
            wf->postErrorLog("ERROR-GET-MEETING-TOKEN-FAIL", code, "");
        return false;
    }
}

// Asks the login server for its time and stores it in the user record. Failover works as in
// refreshMeetingToken; an answer with status 200 that cannot be read ends the attempt.
bool MeetingLoginApiHelper::getServerTime()
{
    for (;;) {
        const std::string url = loginHost() + "/v2/api/time";
        const std::string appId = this->appId();
        qInfo() << "getServerTime" << "request url:" << url.c_str();
        std::vector<std::pair<std::string, std::string>> headers;
        if (!appId.empty())
            headers.emplace_back("mox-app-id", appId);
        headers.emplace_back("Content-Type", "application/json");
        headers.emplace_back("Accept", "application/json");
        headers.emplace_back("Accept-Language", "en");
        const Answer a = exchange(url, HTTP_GET, 5, headers, nullptr);
        if (a.curlCode != 0)
            return false;
        qInfo() << "response content:" << a.body.c_str();
        if (a.status == 200) {
            QJsonObject o;
            if (!ZUVSDK::jsonObjectOf(a.body, o)) {
                qCritical() << "failed to parse the result of get server time";
                return false;
            }
            if (!o.contains("cur_time"))
                return false;
            uint64_t serverTime = 0;
            const QJsonValue cur = o.value("cur_time");
            // A string is read as an ISO date with milliseconds. For any other type the number
            // comes from "server_time", where a missing value gives 0; "cur_time" must be present
            // either way.
            if (cur.isString()) {
                const QDateTime t = QDateTime::fromString(cur.toString(), Qt::ISODateWithMs);
                if (!t.isValid()) {
                    qCritical("server time (%s) is invalid", qPrintable(cur.toString()));
                    return false;
                }
                serverTime = static_cast<uint64_t>(t.toMSecsSinceEpoch());
            } else {
                serverTime = wholeU64(o.value("server_time").toDouble());
            }
            if (ILoginWorkflow* wf = workflow())
                wf->withRecords([&](ZUVSDK::MeetingInfo&, ZUVSDK::TenantInfo&, ZUVSDK::ZUVUser& u) {
                    u.serverTime = serverTime;
                    // The local tick count and wall clock are taken together with the server time,
                    // so that the three describe the same moment.
                    u.serverTick = static_cast<uint64_t>(util::getTickCount());
                    u.beginTime = nowMs();
                });
            qInfo() << "getServerTime" << " servertime=" << serverTime << ",tickcount=" << util::getTickCount()
                    << ",begintime=" << nowMs();
            return true;
        }
        parseError(a.body);
        const bool retry = (a.status == 0 || a.status == 429 || (a.status >= 500 && a.status <= 599)) &&
                           failOverLoginHost();
        if (!retry)
            return false;
        qInfo() << "getServerTime" << "ret:" << a.status << ",setMeetingLoginServerFailedOverHost!";
    }
}

// Fills info only when the answer is usable; on false it is untouched. A transport error is just
// printed here, and the status test below decides.
bool MeetingLoginApiHelper::getTenantInfo(ZUVSDK::TenantInfo& info)
{
    const std::string url = loginServerUrl() + "/v2/api/app/config?if_config=0";
    DbgPrint("[%s] url=%s.", "getTenantInfo", url.c_str());
    const Answer a = exchange(url, HTTP_GET, 10,
                              {{"Accept", "application/json"},
                               {"Content-Type", "application/json"},
                               {"Accept-Language", "zh-CN"},
                               {"mox-app-id", appId()}},
                              nullptr);
    if (a.curlCode != 0)
        DbgPrint("[%s] ret=%d.", "getTenantInfo", a.curlCode);
    QJsonObject o;
    if (a.status != 200 || !ZUVSDK::jsonObjectOf(a.body, o))
        return false;
    info.tenant_id = text(o, "tenant_id").toStdWString();
    info.max_num = ZUVSDK::jsonInt(o, "max_num");
    info.app_mode = ZUVSDK::jsonInt(o, "app_mode");
    info.product_type = ZUVSDK::jsonInt(o, "product_type");
    info.if_window_title = info.product_type != 1;
    return true;
}

// ---- the meeting token

void MeetingLoginApiHelper::parseMeetingToken(QJsonObject& t)
{
    const uint64_t serverTime = u64(t, "server_time");
    const uint64_t expireTime = u64(t, "expire_time");
    const QString token = text(t, "token");
    const QString meetingUrl = text(t, "meeting_url");
    const QString recordUrl = text(t, "record_url");
    const QString userUrl = text(t, "user_url");
    const QString broadcastUrl = text(t, "meeting_broadcast_url");
    using ZUVSDK::ServerKind;

    // Collects the hosts the answer names; trustedForToken later compares request addresses with
    // this set. A new kind of server address in the answer has to pass through note as well, or
    // getAuthStr will withhold the token from it.
    std::set<std::string> hosts;
    const auto note = [&](const QString& url) {
        if (!url.isEmpty())
            hosts.insert(ZUVSDK::urlHost(url.toStdString()));
    };
    std::vector<QJsonObject> routes;
    // A missing or non-array "route" reads as an empty array, so the loop does not run.
    for (const QJsonValue& r : t.value("route").toArray()) {
        routes.push_back(r.toObject());
        note(r.toObject().value("domain").toString());
    }

    ILoginWorkflow* wf = workflow();
    if (wf) {
        // Called before withRecords, because the function passed there must not call back into the
        // workflow.
        wf->setDefaultBannerId(text(t, "default_banner_id").toStdString());
        wf->withRecords([&](ZUVSDK::MeetingInfo& m, ZUVSDK::TenantInfo& tenant, ZUVSDK::ZUVUser& u) {
            // The lists are built up again below; without this, servers from the previous token
            // would stay among them.
            m.clearServerLists();
            // Makes the address current for its kind and also enters it in the list of candidates.
            // An empty address is still stored, but adds no host.
            const auto setKind = [&](ServerKind kind, const QString& url) {
                m.setCurrentServer(kind, url.toStdWString());
                m.addServer(kind, url.toStdWString());
                note(url);
            };
            setKind(ServerKind::Meeting, meetingUrl);
            setKind(ServerKind::User, userUrl);
            setKind(ServerKind::Record, recordUrl);
            setKind(ServerKind::Broadcast, broadcastUrl);
            // These four are optional: a key that is absent stores nothing, whereas the four kinds
            // above are written in any case.
            for (const auto& [key, kind] : {std::pair{"extend_url", ServerKind::Extend}, {"log_url", ServerKind::Log},
                                            {"file_url", ServerKind::File}, {"login_url", ServerKind::Login}}) {
                if (t.contains(QLatin1String(key)))
                    setKind(kind, text(t, key));
            }
            // Answers without "user_info" leave the user's token and times alone.
            // checkMeetingTokenValid works from the two times stored here.
            if (t.contains("user_info")) {
                const QJsonObject info = t.value("user_info").toObject();
                u.loggedIn = true;
                u.userId = text(info, "user_id").toStdWString();
                u.uid = text(info, "uid").toStdWString();
                u.meetingToken = token.toStdWString();
                u.serverTime = serverTime;
                u.tokenExpireTime = expireTime;
                u.avatarUrl = text(info, "avatar_url").toStdString();
                u.nickName = text(info, "nick_name").toStdWString();
                u.serverTick = static_cast<uint64_t>(util::getTickCount());
                u.beginTime = nowMs();
            }
            if (t.contains("tenant_info")) {
                const QJsonObject info = t.value("tenant_info").toObject();
                tenant.tenant_info_loaded = true;
                tenant.tenant_id = text(info, "tenant_id").toStdWString();
                tenant.max_num = ZUVSDK::jsonInt(info, "max_num");
                tenant.app_mode = ZUVSDK::jsonInt(info, "app_mode");
                tenant.product_type = ZUVSDK::jsonInt(info, "product_type");
                tenant.if_window_title = tenant.product_type != 1;
                tenant.feedback_url = text(info, "feedback_url").toStdWString();
                // A string that itself holds configuration, so it is handed to its own parser and
                // not read as a nested object.
                const QString pc = text(info, "pc_config");
                if (!pc.isEmpty())
                    TenantJsonParser(tenant, pc);
            }
            // Comes after "tenant_info" because it overrides that value: with 100 there and 300 in
            // the first mode entry, max_num ends as 300.
            const QJsonArray modes = t.value("tenant_mode_config").toArray();
            if (t.contains("tenant_mode_config") && !modes.isEmpty())
                tenant.max_num = ZUVSDK::jsonInt(modes.at(0).toObject(), "max_num");
            // Further login servers, added as candidates without becoming current. Entries that
            // are not strings read as empty and are skipped.
            if (t.value("items").isArray()) {
                for (const QJsonValue& item : t.value("items").toArray()) {
                    if (!item.toString().isEmpty()) {
                        m.addServer(ServerKind::Login, item.toString().toStdWString());
                        note(item.toString());
                    }
                }
            }
            // Each entry can add one more candidate for each of nine kinds, again without changing
            // the current server. Sign servers come from this list alone.
            if (t.value("domain_list").isArray()) {
                const QJsonArray list = t.value("domain_list").toArray();
                for (const QJsonValue& entry : list) {
                    const QJsonObject d = entry.toObject();
                    for (const auto& [key, kind] :
                         {std::pair{"file_url", ServerKind::File}, {"record_url", ServerKind::Record},
                          {"meeting_broadcast_url", ServerKind::Broadcast}, {"extend_url", ServerKind::Extend},
                          {"meeting_url", ServerKind::Meeting}, {"log_url", ServerKind::Log},
                          {"user_url", ServerKind::User}, {"sign_url", ServerKind::Sign},
                          {"login_url", ServerKind::Login}}) {
                        const QString url = text(d, key);
                        if (!url.isEmpty()) {
                            m.addServer(kind, url.toStdWString());
                            note(url);
                        }
                    }
                }
                m.domain_list = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)).toStdWString();
            }
            // The complete answer is kept as text, whether or not it carried "user_info".
            u.meetingTokenJson = QString::fromUtf8(QJsonDocument(t).toJson(QJsonDocument::Compact)).toStdWString();
        });
    }
    {
        // Token and hosts change under one lock, so getAuthStr never checks a new token against
        // the hosts of an old one.
        std::lock_guard lock(m_lock);
        m_meetingToken = token.toStdString();
        m_tokenHosts = std::move(hosts);
    }
    if (t.contains("user_info"))
        qInfo() << "parseMeetingToken" << " servertime=" << serverTime << ",tickcount=" << util::getTickCount()
                << ",begintime=" << nowMs();

    // Outside the record lock: the workflow takes it again for these.
    if (wf) {
        if (!routes.empty())
            wf->setServerRouteList(routes);
        wf->switchDomain(ZUVSDK::SERVER_DOMAIN_MEETING, meetingUrl.toStdWString().c_str());
        wf->switchDomain(ZUVSDK::SERVER_DOMAIN_USER, userUrl.toStdWString().c_str());
        wf->switchDomain(ZUVSDK::SERVER_DOMAIN_RECORD, recordUrl.toStdWString().c_str());
        if (t.contains("extend_url"))
            wf->switchDomain(ZUVSDK::SERVER_DOMAIN_EXTEND, text(t, "extend_url").toStdWString().c_str());
        if (t.contains("log_url"))
            wf->switchDomain(ZUVSDK::SERVER_DOMAIN_LOG, text(t, "log_url").toStdWString().c_str());
    }

    // Worked out in unsigned arithmetic, which wraps where times from the server would overflow a
    // signed difference; the result is the signed difference wherever that fits.
    const qint64 interval = static_cast<qint64>(expireTime - serverTime - static_cast<uint64_t>(kRefreshMarginMs));
    // Stopped in either case, so that a refresh is not joined by a check of the old schedule; the
    // branch below starts the timer again if it is wanted.
    stopTokenCheck();
    qInfo() << "parseMeetingToken" << ",nInterval:" << interval << " ms";
    // With 72 hours left the interval is 259200000 - 172800000 = 86400000, so the timer starts.
    // With 36 hours left it is -43200000 and a refresh is scheduled at once. Exactly 48 hours
    // gives 0, which also refreshes.
    if (interval > 0) {
        m_refreshBackoffMs.store(0);
        startTokenCheck();
    } else {
        scheduleRefresh();
    }
    qInfo() << "parseMeetingToken" << ",meeting token will expires after " << (expireTime - serverTime) << " ms";
}

// Runs on each timer tick and applies the same rule as parseMeetingToken to the times in the
// records.
void MeetingLoginApiHelper::checkMeetingTokenValid()
{
    // Without a workflow both stay 0, so remaining becomes -172800000 and a refresh is requested.
    uint64_t expire = 0;
    uint64_t server = 0;
    if (ILoginWorkflow* wf = workflow())
        wf->withRecords([&](ZUVSDK::MeetingInfo&, ZUVSDK::TenantInfo&, ZUVSDK::ZUVUser& u) {
            expire = u.tokenExpireTime;
            server = u.serverTime;
        });
    const qint64 remaining = static_cast<qint64>(expire - server - static_cast<uint64_t>(kRefreshMarginMs));
    qInfo() << "checkMeetingTokenValid" << ",nInterval:" << remaining << " ms";
    if (remaining <= 0) {
        // The timer rests while the refresh runs; parseMeetingToken starts it again once a token
        // with enough time arrives.
        stopTokenCheck();
        scheduleRefresh();
    }
}

void MeetingLoginApiHelper::sendLoginResult(bool ok, QString message)
{
    // Held during the callback, so the receiver cannot be replaced while it runs. With no receiver
    // set, the result is dropped.
    std::lock_guard lock(m_eventLock);
    if (m_loginEvent)
        m_loginEvent->onReturnLoginResult(ok, message.toStdString());
}
