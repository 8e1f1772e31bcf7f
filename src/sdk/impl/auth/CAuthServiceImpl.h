#pragma once

#include "login/ILoginEvent.h"

#include <zuvsdk/EventSinkPool.h>
#include <zuvsdk/IAuthService.h>

#include <condition_variable>
#include <mutex>
#include <string>

class ILoginWorkflow;
class MeetingLoginApiHelper;

// The SDK layer's authentication service: keeps the application's identity, starts logins of four
// types through the workflow's login client, receives its results and tells the workflow and the
// listeners. Called from any thread; listeners are notified on a thread of their own, one after the
// other, outside the pool's lock.
class CAuthServiceImpl : public ILoginEvent, public ZUVSDK::IAuthServiceExt {
public:
    explicit CAuthServiceImpl(ILoginWorkflow* workflow);
    ~CAuthServiceImpl() override;
    CAuthServiceImpl(const CAuthServiceImpl&) = delete;
    CAuthServiceImpl& operator=(const CAuthServiceImpl&) = delete;

    // Makers for the SDK entry points' service factories: the interface view of a new service, and its
    // deletion through that view.
    static ZUVSDK::IAuthServiceExt* create(ILoginWorkflow* workflow);
    static void destroy(ZUVSDK::IAuthServiceExt* service);

    void onReturnLoginResult(bool ok, std::string message) override;

    ZUVSDK::SDKError setEvent(ZUVSDK::IAuthServiceEvent* listener) override;
    ZUVSDK::SDKError SDKAuth(ZUVSDK::tagAuthParam& param) override;
    int getAuthResult() override;
    void* getSDKIdentity() override;
    ZUVSDK::SDKError login(ZUVSDK::tagLoginParam& param) override;
    ZUVSDK::SDKError logOut() override;
    ZUVSDK::IAccountInfo* getAccountInfo() override;
    ZUVSDK::LOGINSTATUS getLoginStatus() override;
    int getLoginType() override;
    std::string getMoxAppID() override;
    void getLastError(std::string& code, std::string& message) override;
    std::string getAuthorization(std::string method, std::string url) override;
    const wchar_t* getUCKey() override;
    const wchar_t* getUCAuth(const wchar_t* url) override;
    uint64_t getServerTime() override;

    int loginWithAccount(std::string account, std::string password, bool flag);
    void loginWithTicket(ZUVSDK::tagLoginParam4Ticket ticket);
    void loginWithAuthStr(std::string accessToken, std::string macKey, std::string serverTime,
                          std::string meetingToken);
    void loginWithAuthStr(std::string accessToken, std::string macKey, unsigned long long serverTime);

private:
    void configureClient();
    // Only the configured user-centre hosts get a user-centre authorization for a page.
    static bool mayAuthorizeFor(const std::string& url);

    ZUVSDK::EventSinkPool<ZUVSDK::IAuthServiceEvent> m_eventPool;
    int m_authResult = 7;
    std::atomic<int> m_loginStatus{ZUVSDK::LOGIN_IDLE};
    mutable std::mutex m_lock;  // guards the three texts below
    std::string m_appId;
    std::string m_loginServerUrl;
    std::string m_environment;
    std::wstring m_ucKeyBuffer;
    std::atomic<int> m_loginType{0};
    ILoginWorkflow* m_workflow = nullptr;
    MeetingLoginApiHelper* m_loginClient = nullptr;

    // Notifier threads and result deliveries in flight; the destructor waits for them.
    std::mutex m_busyLock;
    std::condition_variable m_busyChanged;
    int m_busy = 0;
};
