#include "CAuthServiceImpl.h"

#include "login/ILoginWorkflow.h"
#include "login/MeetingLoginApiHelper.h"

#include "ZuvUtil.h"
#include "records/MeetingInfo.h"
#include "server/RestFrame.h"
#include "server/ServerSettings.h"
#include "server/TenantInfo.h"
#include "server/ZUVUser.h"
#include "util/Base64.h"

#include <QString>
#include <QStringList>
#include <QtDebug>

#include <thread>
#include <vector>

namespace {

std::string utf8(const wchar_t* text) { return text ? util::unicode_to_utf8(text) : std::string(); }

}  // namespace

CAuthServiceImpl::CAuthServiceImpl(ILoginWorkflow* workflow) : m_workflow(workflow)
{
    m_loginClient = workflow ? workflow->loginHelper() : nullptr;
    if (m_loginClient)
        m_loginClient->setLoginEvent(this);
}

ZUVSDK::IAuthServiceExt* CAuthServiceImpl::create(ILoginWorkflow* workflow) { return new CAuthServiceImpl(workflow); }

void CAuthServiceImpl::destroy(ZUVSDK::IAuthServiceExt* service)
{
    delete static_cast<CAuthServiceImpl*>(service);
}

CAuthServiceImpl::~CAuthServiceImpl()
{
    // A result that arrives after this point must not reach a destroyed service.
    if (m_loginClient)
        m_loginClient->setLoginEvent(nullptr);
    m_loginClient = nullptr;
    std::unique_lock lock(m_busyLock);
    m_busyChanged.wait(lock, [this] { return m_busy == 0; });
}

ZUVSDK::SDKError CAuthServiceImpl::setEvent(ZUVSDK::IAuthServiceEvent* listener)
{
    m_eventPool.addSink(listener);
    return ZUVSDK::SDKERR_SUCCESS;
}

ZUVSDK::SDKError CAuthServiceImpl::SDKAuth(ZUVSDK::tagAuthParam& param)
{
    const std::string appId = utf8(param.appId);
    {
        std::lock_guard lock(m_lock);
        m_appId = appId;
        m_loginServerUrl = utf8(param.loginServerUrl);
        m_environment = param.environment == 1 ? "product" : "pre";
    }
    if (m_workflow) {
        const int environment = param.environment;
        const std::wstring wideAppId = param.appId ? std::wstring(param.appId) : std::wstring();
        m_workflow->withRecords([&](ZUVSDK::MeetingInfo&, ZUVSDK::TenantInfo& tenant, ZUVSDK::ZUVUser& account) {
            account.authEnvironment = environment;
            tenant.app_id = wideAppId;
        });
    }
    return ZUVSDK::SDKERR_SUCCESS;
}

int CAuthServiceImpl::getAuthResult() { return m_authResult; }

void* CAuthServiceImpl::getSDKIdentity() { return nullptr; }

void CAuthServiceImpl::configureClient()
{
    std::string env, appId, url;
    {
        std::lock_guard lock(m_lock);
        env = m_environment;
        appId = m_appId;
        url = m_loginServerUrl;
    }
    m_loginClient->setEnv(env, appId, url);
}

ZUVSDK::SDKError CAuthServiceImpl::login(ZUVSDK::tagLoginParam& param)
{
    m_loginType.store(param.type);
    if (param.roleTag && *param.roleTag && m_workflow) {
        const std::wstring tag = param.roleTag;
        m_workflow->withRecords(
            [&](ZUVSDK::MeetingInfo&, ZUVSDK::TenantInfo&, ZUVSDK::ZUVUser& account) { account.roleTag = tag; });
    }
    // A null text in the chosen layout is taken as empty rather than read.
    switch (param.type) {
    case 1:
        loginWithAccount(utf8(param.account.account), utf8(param.account.password), false);
        return ZUVSDK::SDKERR_SUCCESS;
    case 2:
        loginWithTicket(param.ticket);
        return ZUVSDK::SDKERR_SUCCESS;
    case 3:
        loginWithAuthStr(utf8(param.authStr.accessToken), utf8(param.authStr.macKey), utf8(param.authStr.serverTime),
                         utf8(param.authStr.meetingToken));
        return ZUVSDK::SDKERR_SUCCESS;
    case 4:
        return loginWithAccount(utf8(param.account.account), utf8(param.account.password), false) != 0
                   ? ZUVSDK::SDKERR_SUCCESS
                   : ZUVSDK::SDKERR_LOGIN_TYPE4;
    default:
        return ZUVSDK::SDKERR_SUCCESS;
    }
}

int CAuthServiceImpl::loginWithAccount(std::string account, std::string password, bool)
{
    if (!m_loginClient)
        return 0;
    configureClient();
    return m_loginClient->login(std::move(account), std::move(password));
}

void CAuthServiceImpl::loginWithTicket(ZUVSDK::tagLoginParam4Ticket ticket)
{
    if (!m_loginClient)
        return;
    configureClient();
    const std::wstring token = ticket.token ? std::wstring(ticket.token) : std::wstring();
    if (m_workflow) {
        m_workflow->withRecords([&](ZUVSDK::MeetingInfo&, ZUVSDK::TenantInfo&, ZUVSDK::ZUVUser& account) {
            account.meetingToken = token;
            account.serverTime = ticket.serverTime;
            account.tokenExpireTime = ticket.expireTime;
            account.beginTime = ticket.localTime;
            account.serverTick = ticket.localTime;
        });
    }
    m_loginClient->login(util::unicode_to_utf8(token.c_str()));
}

void CAuthServiceImpl::loginWithAuthStr(std::string accessToken, std::string macKey, std::string serverTime,
                                        std::string meetingToken)
{
    if (!m_loginClient)
        return;
    configureClient();
    m_loginClient->login(std::move(accessToken), std::move(macKey), std::move(serverTime), std::move(meetingToken));
}

void CAuthServiceImpl::loginWithAuthStr(std::string, std::string, unsigned long long)
{
    // The login client has no login of this shape; only the configuration happens.
    if (m_loginClient)
        configureClient();
}

ZUVSDK::SDKError CAuthServiceImpl::logOut() { return ZUVSDK::SDKERR_SUCCESS; }

ZUVSDK::IAccountInfo* CAuthServiceImpl::getAccountInfo()
{
    ZUVSDK::IAccountInfo* account = nullptr;
    if (m_workflow)
        m_workflow->withRecords(
            [&](ZUVSDK::MeetingInfo&, ZUVSDK::TenantInfo&, ZUVSDK::ZUVUser& record) { account = &record; });
    return account;
}

ZUVSDK::LOGINSTATUS CAuthServiceImpl::getLoginStatus()
{
    return static_cast<ZUVSDK::LOGINSTATUS>(m_loginStatus.load());
}

int CAuthServiceImpl::getLoginType() { return m_loginType.load(); }

std::string CAuthServiceImpl::getMoxAppID()
{
    std::lock_guard lock(m_lock);
    return m_appId;
}

void CAuthServiceImpl::getLastError(std::string& code, std::string& message)
{
    if (m_loginClient)
        m_loginClient->getLastError(code, message);
}

std::string CAuthServiceImpl::getAuthorization(std::string method, std::string url)
{
    return m_loginClient ? m_loginClient->getAuthStr(std::move(method), std::move(url)) : std::string();
}

const wchar_t* CAuthServiceImpl::getUCKey()
{
    m_ucKeyBuffer.clear();
    if (!m_loginClient)
        return m_ucKeyBuffer.c_str();
    const std::string home = ZUVSDK::ServerSettings::homePage();
    const std::string auth = m_loginClient->getUCAuthStr("GET", home);
    if (auth.empty())
        return m_ucKeyBuffer.c_str();
    const std::string key = "Authorization: " + auth + ",request_uri=\"" + util::get_request_uri(home) +
                            "\",host=\"" + util::get_url_host(home) + "\"";
    m_ucKeyBuffer = QString::fromStdString(zuv::sdkutil::base64Encode(key)).toStdWString();
    return m_ucKeyBuffer.c_str();
}

bool CAuthServiceImpl::mayAuthorizeFor(const std::string& url)
{
    const std::string host = ZUVSDK::urlHost(url);
    if (host.empty())
        return false;
    const QStringList allowed = QString::fromStdString(ZUVSDK::ServerSettings::ucSignHosts()).split(',');
    for (const QString& a : allowed) {
        if (!a.trimmed().isEmpty() && a.trimmed().toStdString() == host)
            return true;
    }
    return false;
}

const wchar_t* CAuthServiceImpl::getUCAuth(const wchar_t* url)
{
    m_ucKeyBuffer.clear();
    if (!m_loginClient)
        return m_ucKeyBuffer.c_str();
    const std::string target = utf8(url);
    if (!mayAuthorizeFor(target)) {
        qWarning() << "getUCAuth: refused for a host that is not a user-centre host";
        return m_ucKeyBuffer.c_str();
    }
    const std::string auth = m_loginClient->getUCAuthStr("GET", target);
    if (!auth.empty())
        m_ucKeyBuffer = QString::fromStdString(zuv::sdkutil::base64Encode(auth)).toStdWString();
    return m_ucKeyBuffer.c_str();
}

uint64_t CAuthServiceImpl::getServerTime()
{
    uint64_t serverTime = 0;
    const auto read = [&] {
        if (m_workflow)
            m_workflow->withRecords(
                [&](ZUVSDK::MeetingInfo&, ZUVSDK::TenantInfo&, ZUVSDK::ZUVUser& account) { serverTime = account.serverTime; });
    };
    read();
    if (serverTime == 0 && m_loginClient) {
        m_loginClient->getServerTime();
        read();
    }
    return serverTime;
}

void CAuthServiceImpl::onReturnLoginResult(bool ok, std::string message)
{
    {
        std::lock_guard lock(m_busyLock);
        ++m_busy;
    }
    if (ok && m_workflow)
        m_workflow->onLogined();
    m_loginStatus.store(ok ? ZUVSDK::LOGIN_SUCCESS : ZUVSDK::LOGIN_FAILED);
    std::thread([this, ok, message = std::move(message)] {
        std::vector<ZUVSDK::IAuthServiceEvent*> listeners;
        m_eventPool.notify([&](ZUVSDK::IAuthServiceEvent* l) { listeners.push_back(l); });
        // Listeners run outside the pool's lock, so one may register another from its callback.
        for (ZUVSDK::IAuthServiceEvent* l : listeners)
            l->onLoginRet(ok ? ZUVSDK::LOGIN_SUCCESS : ZUVSDK::LOGIN_FAILED, nullptr, message.c_str());
        std::lock_guard lock(m_busyLock);
        --m_busy;
        m_busyChanged.notify_all();
    }).detach();
}
