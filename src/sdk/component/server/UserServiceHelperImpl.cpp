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
    return routeHost(c.route, ServerKind::User, c.userServerUrl) + c.pathPrefix + path;
}

bool UserServiceHelperImpl::getUser(ZUVUser& user, HttpResult& result)
{
    const Config c = config();
    for (;;) {
        const std::string u = url(c, "/api/user");
        qInfo() << "url:" << u.c_str();
        const RestAnswer a = restExchange(c.authService, c.language, u, HTTP_GET, "GET", nullptr);
        if (a.curlCode != 0)
            return false;
        if (a.status == 200) {
            QJsonObject o;
            if (!jsonObjectOf(a.body, o))
                return false;
            user.uid = jsonWString(o, "uid");
            user.avatarUrl = jsonString(o, "avatar_url");
            user.userId = jsonWString(o, "user_id");
            user.nickName = jsonWString(o, "nick_name");
            user.accountId = jsonString(o, "account_id");
            user.accountType = jsonString(o, "account_type");
            user.tenantId = jsonString(o, "tenant_id");
            user.countryCode = jsonString(o, "country_code");
            user.mobile = jsonString(o, "mobile");
            user.number = jsonString(o, "number");
            user.gender = jsonInt(o, "gender");
            user.broadcastNum = jsonString(o, "broadcast_num");
            user.signature = jsonWString(o, "signature");
            user.broadcastId = jsonString(o, "broadcast_id");
            user.broadcastType = jsonInt(o, "broadcast_type");
            user.broadcastBannerId = jsonString(o, "broadcast_banner_id");
            user.broadcastBannerUrl = jsonString(o, "broadcast_banner_url");
            return true;
        }
        parseError(a.body, result);
        if (!failOverRoute(c.route, ServerKind::User, a.status, "getUser"))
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
        const RestAnswer a = restExchange(c.authService, c.language, url(c, "/api/user"), HTTP_POST, "POST",
                                          nick.empty() ? nullptr : &body);
        if (a.curlCode != 0)
            return false;
        if (a.status == 200)
            return true;
        if (failOverRoute(c.route, ServerKind::User, a.status, "updateUser"))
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
        const RestAnswer a =
            restExchange(c.authService, c.language, url(c, "/api/users"), HTTP_POST, "POST", &body);
        if (a.curlCode != 0)
            return false;
        if (a.status == 200) {
            QJsonObject o;
            if (!jsonObjectOf(a.body, o))
                return false;
            for (const QJsonValue& v : o.value("items").toArray()) {
                const QJsonObject e = v.toObject();
                ZUVUser u;
                u.uidUtf8 = jsonString(e, "uid");
                u.avatarUrl = jsonString(e, "avatar_url");
                u.userId = jsonWString(e, "user_id");
                u.nickName = jsonWString(e, "nick_name");
                u.accountId = jsonString(e, "account_id");
                u.accountType = jsonString(e, "account_type");
                users.push_back(std::move(u));
            }
            return true;
        }
        parseError(a.body, result);
        if (!failOverRoute(c.route, ServerKind::User, a.status, "getUsers"))
            return false;
    }
}

}  // namespace ZUVSDK
