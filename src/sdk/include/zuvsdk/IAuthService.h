#pragma once

#include <zuvsdk/IAccountInfo.h>
#include <zuvsdk/ZuvSdkDef.h>

#include <cstdint>
#include <string>

namespace ZUVSDK {

struct tagAuthParam {
    const wchar_t* appId = nullptr;
    const void* reserved1 = nullptr;
    const wchar_t* loginServerUrl = nullptr;
    const void* reserved2 = nullptr;
    int32_t environment = 0;  // 1 production, else pre-production
};

struct tagLoginParam4Ticket {
    const wchar_t* token;
    uint64_t serverTime;
    uint64_t localTime;
    uint64_t expireTime;
    uint64_t reserved;
};

struct tagLoginParam4Account {
    const wchar_t* account;
    const wchar_t* password;
};

struct tagLoginParam4AuthStr {
    const wchar_t* accessToken;
    const wchar_t* macKey;
    const wchar_t* serverTime;
    const wchar_t* meetingToken;
};

struct tagLoginParam {
    int32_t type = 0;  // 1 and 4 account, 2 ticket, 3 user-centre session
    const wchar_t* roleTag = nullptr;
    union {
        tagLoginParam4Account account;
        tagLoginParam4Ticket ticket;
        tagLoginParam4AuthStr authStr;
    };
    tagLoginParam() : ticket{} {}
};

// Listener of the authentication service (no destructor in its table).
class IAuthServiceEvent {
public:
    virtual void onLoginRet(LOGINSTATUS status, IAccountInfo* account, const char* message) = 0;
    virtual void onLogout() = 0;

protected:
    ~IAuthServiceEvent() = default;
};

// The authentication service; IAuthServiceExt shares its table, fifteen operations, no destructor.
class IAuthService {
public:
    virtual SDKError setEvent(IAuthServiceEvent* listener) = 0;
    virtual SDKError SDKAuth(tagAuthParam& param) = 0;
    virtual int getAuthResult() = 0;
    virtual void* getSDKIdentity() = 0;
    virtual SDKError login(tagLoginParam& param) = 0;
    virtual SDKError logOut() = 0;
    virtual IAccountInfo* getAccountInfo() = 0;
    virtual LOGINSTATUS getLoginStatus() = 0;
    virtual const wchar_t* getUCKey() = 0;
    virtual const wchar_t* getUCAuth(const wchar_t* url) = 0;
    virtual uint64_t getServerTime() = 0;

protected:
    ~IAuthService() = default;
};

class IAuthServiceExt : public IAuthService {
public:
    virtual int getLoginType() = 0;
    virtual std::string getMoxAppID() = 0;
    virtual void getLastError(std::string& code, std::string& message) = 0;
    virtual std::string getAuthorization(std::string method, std::string url) = 0;

protected:
    ~IAuthServiceExt() = default;
};

}  // namespace ZUVSDK
