// The user-centre half of the login client: environment, the three login entries, the session and
// token requests and their replies.
#include "MeetingLoginApiHelper.h"

#include "ILoginWorkflow.h"

#include "DbgPrint.h"
#include "Info.h"
#include "ZuvUtil.h"
#include "records/MeetingInfo.h"
#include "server/ServerSettings.h"
#include "server/TenantInfo.h"
#include "server/ZUVUser.h"
#include "system/TrustStore.h"
#include "util/Base64.h"
#include "util/DesCrypt.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QtDebug>

#include <algorithm>

namespace {

uint64_t nowMs() { return static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch()); }

std::string md5Hex(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toHex().toStdString();
}

QString text(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

void wipe(std::string& s)
{
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

QNetworkRequest userCentreRequest(const std::string& appId, const std::string& url)
{
    QNetworkRequest request;
    makeHttpHeader(&request, appId, url, "zh-cn");
    const std::string caFile = zuv::platform::trustedCaFile();
    if (!caFile.empty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> cas = ssl.caCertificates();
        cas.append(QSslCertificate::fromPath(QString::fromStdString(caFile)));
        ssl.setCaCertificates(cas);
        request.setSslConfiguration(ssl);
    }
    return request;
}

}  // namespace

// A refresh the login server refused outright (401, 403) means the held token is no good: a login
// must not report success on it. Without an answer the token may still be valid and is kept.
static bool refusedOutright(int status) { return status == 401 || status == 403; }

void MeetingLoginApiHelper::setEnv(std::string env, std::string appId, std::string loginServerUrl)
{
    std::lock_guard lock(m_lock);
    m_ucGatewayUrl = env == "product" ? ZUVSDK::ServerSettings::ucProductGateway()
                                      : ZUVSDK::ServerSettings::ucTestGateway();
    if (!appId.empty())
        m_appId = std::move(appId);
    if (!loginServerUrl.empty())
        m_loginServerUrl = std::move(loginServerUrl);
    qInfo() << "meeting login domain:" << m_loginServerUrl.c_str();
}

void MeetingLoginApiHelper::fetchTenantInBackground()
{
    runWorker([this] {
        ZUVSDK::TenantInfo fetched;
        if (!getTenantInfo(fetched))
            return;
        if (ILoginWorkflow* wf = workflow())
            wf->withRecords([&](ZUVSDK::MeetingInfo&, ZUVSDK::TenantInfo& t, ZUVSDK::ZUVUser&) {
                t.tenant_id = fetched.tenant_id;
                t.max_num = fetched.max_num;
                t.app_mode = fetched.app_mode;
                t.product_type = fetched.product_type;
                t.if_window_title = fetched.if_window_title;
            });
    });
}

void MeetingLoginApiHelper::reportTokenLogin()
{
    bool ok = false;
    QString message;
    {
        std::lock_guard lock(m_lock);
        ok = !m_meetingToken.empty();
        message = m_lastErrorMessage;
    }
    sendLoginResult(ok, message);
}

void MeetingLoginApiHelper::login(std::string meetingToken)
{
    if (meetingToken.empty()) {
        sendLoginResult(false, "AUTH_INVALID_TOKEN");
        return;
    }
    fetchTenantInBackground();
    {
        std::lock_guard lock(m_lock);
        m_meetingToken = std::move(meetingToken);
    }
    if (!refreshMeetingToken() && refusedOutright(m_lastRefreshStatus.load())) {
        std::lock_guard lock(m_lock);
        wipe(m_meetingToken);
    }
    reportTokenLogin();
}

int MeetingLoginApiHelper::login(std::string loginName, std::string password)
{
    {
        std::lock_guard lock(m_lock);
        m_loginName = std::move(loginName);
        wipe(m_password);
        m_password = std::move(password);
    }
    createSession();
    return 0;
}

void MeetingLoginApiHelper::createSession()
{
    const std::string mac = Info().mac().toStdString();
    qDebug() << "createSession mac:" << mac.c_str();
    const std::string salt = ZUVSDK::ServerSettings::ucSalt();
    const std::string check = zuv::sdkutil::base64Encode(md5Hex(mac + salt));
    const std::string deviceId = std::string(1, check.size() > 2 ? check[2] : 'A') + "w" + mac;
    const QByteArray body = QJsonDocument(QJsonObject{{"session_type", 1}, {"device_id", QString::fromStdString(deviceId)}})
                                .toJson(QJsonDocument::Compact);
    qDebug() << "createSession body:" << body;
    std::string appId, url;
    {
        std::lock_guard lock(m_lock);
        appId = m_appId;
        url = m_ucGatewayUrl + "/v1.1/sessions";
    }
    QNetworkAccessManager* manager = requestManager();
    connect(manager, &QNetworkAccessManager::finished, this, &MeetingLoginApiHelper::onCreateSessionFinished);
    manager->post(userCentreRequest(appId, url), body);
}

QNetworkAccessManager* MeetingLoginApiHelper::requestManager()
{
    m_requests.removeAll(nullptr);
    auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    m_requests.append(manager);
    return manager;
}

void MeetingLoginApiHelper::abortRequests()
{
    // Disconnected first: an aborted reply must not deliver a login result from a client being destroyed.
    for (const QPointer<QNetworkAccessManager>& manager : std::as_const(m_requests))
        if (manager) {
            manager->disconnect(this);
            delete manager.data();
        }
    m_requests.clear();
}

void MeetingLoginApiHelper::onCreateSessionFinished(QNetworkReply* reply)
{
    const int err = networkFinished("CreateSessionFinished", reply, true);
    if (err != 0) {
        QString message;
        {
            std::lock_guard lock(m_lock);
            message = m_lastErrorMessage;
        }
        sendLoginResult(false, message);
    } else {
        QJsonParseError perr{};
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &perr);
        if (perr.error == QJsonParseError::NoError && doc.isObject()) {
            std::lock_guard lock(m_lock);
            m_sessionId = text(doc.object(), "session_id").toStdString();
            wipe(m_sessionKey);
            m_sessionKey = text(doc.object(), "session_key").toStdString();
            // The session id is a credential of this login: it is not logged.
            qDebug() << "session created";
        }
        QMetaObject::invokeMethod(this, "onUCLoginStarted", Qt::QueuedConnection);
    }
    reply->manager()->deleteLater();
    reply->deleteLater();
}

void MeetingLoginApiHelper::onUCLoginStarted()
{
    const std::string salt = ZUVSDK::ServerSettings::ucSalt();
    std::string appId, url;
    QJsonObject body;
    {
        std::lock_guard lock(m_lock);
        std::string digest = md5Hex(m_password + salt);
        const size_t at = m_loginName.rfind('@');
        const std::string name = at == std::string::npos ? m_loginName : m_loginName.substr(0, at);
        const std::string org = at == std::string::npos ? m_loginName : m_loginName.substr(at + 1);
        body.insert("login_name", QString::fromStdString(zuv::sdkutil::base64Encode(DES_Encrypt(name, m_sessionKey))));
        body.insert("password", QString::fromStdString(zuv::sdkutil::base64Encode(DES_Encrypt(digest, m_sessionKey))));
        body.insert("device_type", "mac");
        body.insert("session_id", QString::fromStdString(m_sessionId));
        body.insert("login_name_type", "org_user_code");
        body.insert("account_type", "org");
        body.insert("org_code", QString::fromStdString(org));
        if (!m_identifyCode.empty())
            body.insert("identify_code", QString::fromStdString(m_identifyCode));
        // The password is not needed past this request.
        wipe(digest);
        wipe(m_password);
        appId = m_appId;
        url = m_ucGatewayUrl + "/v1.1/tokens";
    }
    QNetworkAccessManager* manager = requestManager();
    connect(manager, &QNetworkAccessManager::finished, this, &MeetingLoginApiHelper::onGetUCTokenFinished);
    manager->post(userCentreRequest(appId, url), QJsonDocument(body).toJson(QJsonDocument::Compact));
}

void MeetingLoginApiHelper::onGetUCTokenFinished(QNetworkReply* reply)
{
    {
        std::lock_guard lock(m_lock);
        m_lastErrorMessage = QString();
    }
    const int err = networkFinished("GetTokenFinished", reply, true);
    bool ok = false;
    if (err == 0) {
        QJsonParseError perr{};
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &perr);
        if (perr.error == QJsonParseError::NoError && doc.isObject()) {
            const QJsonObject o = doc.object();
            {
                std::lock_guard lock(m_lock);
                m_ucToken.accessToken = text(o, "access_token").toStdString();
                m_ucToken.expiresAt = text(o, "expires_at").toStdString();
                m_ucToken.macAlgorithm = text(o, "mac_algorithm").toStdString();
                m_ucToken.macKey = decodeTokenInfo(text(o, "mac_key").toStdString(), m_sessionKey);
                m_ucToken.refreshToken = text(o, "refresh_token").toStdString();
                m_ucToken.serverTime =
                    static_cast<uint64_t>(util::trans_string_to_datetime(text(o, "server_time")).toMSecsSinceEpoch());
                m_ucToken.userId = decodeTokenInfo(text(o, "user_id").toStdString(), m_sessionKey);
                m_ucToken.beginTime = nowMs();
            }
            loginMeeting();
            std::lock_guard lock(m_lock);
            ok = !m_meetingToken.empty();
        } else {
            // A success that carries no token would leave the sign-in hanging: end it as failed.
            qCritical() << "GetTokenFinished: the user-centre reply is not a JSON object";
        }
    }
    QString message;
    {
        std::lock_guard lock(m_lock);
        message = m_lastErrorMessage;
    }
    sendLoginResult(ok, message);
    reply->manager()->deleteLater();
    reply->deleteLater();
}

void MeetingLoginApiHelper::login(std::string accessToken, std::string macKey, std::string serverTime,
                                  std::string meetingToken)
{
    qDebug() << "login" << "serverTime:" << serverTime.c_str();
    qInfo() << "login" << ",start to login:" << serverTime.c_str();
    const bool haveUC = !accessToken.empty() && !macKey.empty() && !serverTime.empty();
    {
        std::lock_guard lock(m_lock);
        m_ucToken.accessToken = accessToken;
        m_ucToken.macKey = macKey;
        m_ucToken.serverTime =
            serverTime.find('-') != std::string::npos
                ? static_cast<uint64_t>(
                      util::trans_string_to_datetime(QString::fromStdString(serverTime)).toMSecsSinceEpoch())
                : util::string_to_uint64(serverTime);
        m_ucToken.beginTime = nowMs();
        m_meetingToken = meetingToken;
    }
    wipe(accessToken);
    wipe(macKey);
    if (!haveUC && meetingToken.empty()) {
        sendLoginResult(false, "AUTH_INVALID_TOKEN");
        return;
    }
    fetchTenantInBackground();
    if (!meetingToken.empty()) {
        QJsonParseError perr{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(meetingToken), &perr);
        if (perr.error != QJsonParseError::NoError || doc.isNull() || !doc.isObject()) {
            qInfo() << "login" << ", refresh meeting token.";
            if (!refreshMeetingToken() && refusedOutright(m_lastRefreshStatus.load())) {
                std::lock_guard lock(m_lock);
                wipe(m_meetingToken);
            }
        } else {
            qInfo() << "login" << ", parse meeting token from string.";
            QJsonObject o = doc.object();
            parseMeetingToken(o);
            runWorker([this] {
                if (!getServerTime()) {
                    if (ILoginWorkflow* wf = workflow())
                        wf->withRecords([](ZUVSDK::MeetingInfo&, ZUVSDK::TenantInfo&, ZUVSDK::ZUVUser& u) {
                            u.serverTick = static_cast<uint64_t>(util::getTickCount());
                        });
                    if (pause(1000))
                        getServerTime();
                }
                checkMeetingTokenValid();
            });
        }
    } else {
        loginMeeting();
    }
    reportTokenLogin();
}

int MeetingLoginApiHelper::networkFinished(std::string name, QNetworkReply* reply, bool log)
{
    if (log) {
        qDebug() << QString("%1 on call back, request address:%2")
                        .arg(QString::fromStdString(name), reply->request().url().toString());
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            qDebug() << QString("status code= %1").arg(status.toInt());
        const QVariant reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute);
        if (reason.isValid())
            qDebug() << QString("reason= %1").arg(reason.toString());
    }
    std::lock_guard lock(m_lock);
    m_lastErrorCode = QString("");
    m_lastErrorMessage = QString("");
    const QNetworkReply::NetworkError err = reply->error();
    if (err == QNetworkReply::NoError)
        return 0;
    if (err == QNetworkReply::UnknownNetworkError) {
        m_lastErrorMessage = "NetworkError";
        return static_cast<int>(err);
    }
    const QByteArray body = reply->readAll();
    qDebug() << "\r\nError=";
    qDebug() << body;
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &perr);
    if (perr.error == QJsonParseError::NoError && doc.isObject()) {
        m_lastErrorCode = text(doc.object(), "code");
        m_lastErrorMessage = text(doc.object(), "message");
    }
    return static_cast<int>(err);
}
