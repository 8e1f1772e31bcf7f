#include "UserServiceHelperImpl.h"

#include "RestFrame.h"
#include "ServerSettings.h"
#include "ZUVUser.h"

#include "ZuvHttpClient.h"
#include "ZuvUtil.h"
#include "records/MeetingInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

namespace ZUVSDK {

namespace {

bool objectOf(const std::string& body, QJsonObject& out)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    out = doc.object();
    return true;
}

std::string str(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString().toStdString() : std::string();
}

std::wstring wstr(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString().toStdWString() : std::wstring();
}

int integer(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toInt(0) : 0;
}

struct Answer {
    int curlCode = 0;
    int status = 0;
    std::string body;
};

Answer exchange(IAuthServiceExt* auth, const std::string& language, const std::string& url, eRequestMethod method,
                const char* methodText, const std::string* body)
{
    ZuvHttpClient client;
    client.SetRequestUrl(url);
    client.SetRequestMethod(method);
    MakeHttpRequestHeader(auth, client, methodText, url, language);
    if (body)
        client.SetPostFileds(*body);
    Answer a;
    a.curlCode = client.ExecRequest();
    if (a.curlCode == 0) {
        a.status = client.GetResponseCode();
        a.body = client.GetResponseContent();
    }
    return a;
}

bool failOver(MeetingInfo* route, int status, const char* call)
{
    if (!route || !isFailOverStatus(status) || !route->switchServer(ServerKind::User))
        return false;
    qInfo() << call << "ret:" << status << ",setMeetingUserServerFailedOverHost!";
    return true;
}

}  // namespace

UserServiceHelperImpl::UserServiceHelperImpl()
{
    m_config.userServerUrl = ServerSettings::userServer();
}

UserServiceHelperImpl::~UserServiceHelperImpl() = default;

void UserServiceHelperImpl::setServerDomain(std::string url, std::string pathPrefix, std::string language)
{
    qInfo() << "user url:" << url.c_str();
    std::lock_guard lock(m_lock);
    m_config.userServerUrl = std::move(url);
    m_config.pathPrefix = std::move(pathPrefix);
    m_config.language = std::move(language);
}

void UserServiceHelperImpl::getLastError(std::string& code, std::string& message)
{
    std::lock_guard lock(m_lock);
    code = m_lastErrorCode;
    message = m_lastErrorMessage;
}

void UserServiceHelperImpl::setAuthService(IAuthServiceExt* service)
{
    std::lock_guard lock(m_lock);
    m_config.authService = service;
}

void UserServiceHelperImpl::setRoute(MeetingInfo* route)
{
    std::lock_guard lock(m_lock);
    m_config.route = route;
}

UserServiceHelperImpl::Config UserServiceHelperImpl::config() const
{
    std::lock_guard lock(m_lock);
    return m_config;
}

std::string UserServiceHelperImpl::url(const Config& c, const char* path) const
{
    std::string host;
    if (c.route) {
        const std::wstring h = c.route->currentHost(ServerKind::User);
        if (!h.empty())
            host = util::unicode_to_utf8(h.c_str());
    }
    if (host.empty())
        host = c.userServerUrl;
    return host + c.pathPrefix + path;
}

bool UserServiceHelperImpl::getUser(ZUVUser& user, HttpResult& result)
{
    const Config c = config();
    for (;;) {
        const std::string u = url(c, "/api/user");
        qInfo() << "url:" << u.c_str();
        const Answer a = exchange(c.authService, c.language, u, HTTP_GET, "GET", nullptr);
        if (a.curlCode != 0)
            return false;
        if (a.status == 200) {
            QJsonObject o;
            if (!objectOf(a.body, o))
                return false;
            user.uid = wstr(o, "uid");
            user.avatarUrl = str(o, "avatar_url");
            user.userId = wstr(o, "user_id");
            user.nickName = wstr(o, "nick_name");
            user.accountId = str(o, "account_id");
            user.accountType = str(o, "account_type");
            user.tenantId = str(o, "tenant_id");
            user.countryCode = str(o, "country_code");
            user.mobile = str(o, "mobile");
            user.number = str(o, "number");
            user.gender = integer(o, "gender");
            user.broadcastNum = str(o, "broadcast_num");
            user.signature = wstr(o, "signature");
            user.broadcastId = str(o, "broadcast_id");
            user.broadcastType = integer(o, "broadcast_type");
            user.broadcastBannerId = str(o, "broadcast_banner_id");
            user.broadcastBannerUrl = str(o, "broadcast_banner_url");
            return true;
        }
        parseError(a.body, result);
        if (!failOver(c.route, a.status, "getUser"))
            return false;
    }
}

bool UserServiceHelperImpl::updateUser(UpdateUserOption& option, HttpResult& result)
{
    const Config c = config();
    const std::string nick(option.nickName, strnlen(option.nickName, sizeof option.nickName));
    const std::string body =
        QJsonDocument(QJsonObject{{"nick_name", QString::fromStdString(nick)}}).toJson(QJsonDocument::Compact).toStdString();
    for (;;) {
        const Answer a =
            exchange(c.authService, c.language, url(c, "/api/user"), HTTP_POST, "POST", nick.empty() ? nullptr : &body);
        if (a.curlCode != 0)
            return false;
        if (a.status == 200)
            return true;
        if (failOver(c.route, a.status, "updateUser"))
            continue;
        parseError(a.body, result);
        return false;
    }
}

bool UserServiceHelperImpl::getUsers(std::vector<std::string>& uids, std::vector<ZUVUser>& users,
                                     HttpResult& result)
{
    const Config c = config();
    QJsonArray items;
    for (const std::string& uid : uids)
        items.append(QString::fromStdString(uid));
    const std::string body = QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact).toStdString();
    for (;;) {
        const Answer a = exchange(c.authService, c.language, url(c, "/api/users"), HTTP_POST, "POST", &body);
        if (a.curlCode != 0)
            return false;
        if (a.status == 200) {
            QJsonObject o;
            if (!objectOf(a.body, o))
                return false;
            for (const QJsonValue& v : o.value("items").toArray()) {
                const QJsonObject e = v.toObject();
                ZUVUser u;
                u.uidUtf8 = str(e, "uid");
                u.avatarUrl = str(e, "avatar_url");
                u.userId = wstr(e, "user_id");
                u.nickName = wstr(e, "nick_name");
                u.accountId = str(e, "account_id");
                u.accountType = str(e, "account_type");
                users.push_back(std::move(u));
            }
            return true;
        }
        parseError(a.body, result);
        if (!failOver(c.route, a.status, "getUsers"))
            return false;
    }
}

}  // namespace ZUVSDK
