#pragma once

#include "IUserServiceHelper.h"

#include <mutex>

namespace ZUVSDK {

// REST client of the user server; calls run synchronously on the caller's thread and fail over on
// the route's user-server hosts. Configuration is kept under a lock and read as a copy per call.
class UserServiceHelperImpl : public IUserServiceHelper {
public:
    UserServiceHelperImpl();
    ~UserServiceHelperImpl() override;

    void setServerDomain(std::string url, std::string pathPrefix, std::string language) override;
    void getLastError(std::string& code, std::string& message) override;
    void setAuthService(IAuthServiceExt* service) override;
    void setRoute(MeetingInfo* route) override;
    bool getUser(ZUVUser& user, HttpResult& result) override;
    bool updateUser(UpdateUserOption& option, HttpResult& result) override;
    bool getUsers(std::vector<std::string>& uids, std::vector<ZUVUser>& users, HttpResult& result) override;

private:
    struct Config {
        std::string userServerUrl;
        std::string pathPrefix;
        std::string language;
        IAuthServiceExt* authService = nullptr;
        MeetingInfo* route = nullptr;
    };
    Config config() const;
    std::string url(const Config& c, const char* path) const;

    mutable std::mutex m_lock;
    Config m_config;
    std::string m_lastErrorCode;
    std::string m_lastErrorMessage;
};

}  // namespace ZUVSDK
