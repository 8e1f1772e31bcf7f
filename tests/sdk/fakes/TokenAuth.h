#pragma once

// Hands the REST clients an application id and a meeting token, as a signed-in authentication
// service does.

#include <zuvsdk/IAuthService.h>

#include <string>

namespace zuv::test {

class TokenAuth : public ZUVSDK::IAuthServiceExt {
public:
    static constexpr const char* kAppId = "6e1f08c4-93ad-4d57-b2e0-7c5a19f3d826";

    explicit TokenAuth(std::string token, ZUVSDK::LOGINSTATUS status = ZUVSDK::LOGIN_SUCCESS)
        : m_token(std::move(token)), m_status(status) {}
    ZUVSDK::SDKError setEvent(ZUVSDK::IAuthServiceEvent*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError SDKAuth(ZUVSDK::tagAuthParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    int getAuthResult() override { return 0; }
    void* getSDKIdentity() override { return nullptr; }
    ZUVSDK::SDKError login(ZUVSDK::tagLoginParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError logOut() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::IAccountInfo* getAccountInfo() override { return nullptr; }
    ZUVSDK::LOGINSTATUS getLoginStatus() override { return m_status; }
    const wchar_t* getUCKey() override { return L""; }
    const wchar_t* getUCAuth(const wchar_t*) override { return L""; }
    uint64_t getServerTime() override { return 0; }
    int getLoginType() override { return 2; }
    std::string getMoxAppID() override { return kAppId; }
    void getLastError(std::string&, std::string&) override {}
    std::string getAuthorization(std::string, std::string) override { return m_token; }

private:
    std::string m_token;
    ZUVSDK::LOGINSTATUS m_status;
};

}  // namespace zuv::test
