/*
 * Abstract interface for talking to the user server: the setters supply address, auth service and
 * route, and the requests report success as a bool, with data and details returned through
 * reference parameters.
 */
#pragma once

#include "ServerTypes.h"

#include <string>
#include <vector>

namespace ZUVSDK {

class IAuthServiceExt;
class MeetingInfo;
class ZUVUser;

// Client of the user server: own profile, rename, profiles of several users.
class IUserServiceHelper {
public:
    // Virtual, so deleting an implementation through this interface runs its own destructor.
    virtual ~IUserServiceHelper() = default;
    virtual void setServerDomain(std::string url, std::string pathPrefix, std::string language) = 0;
    virtual void getLastError(std::string& code, std::string& message) = 0;
    virtual void setAuthService(IAuthServiceExt* service) = 0;
    virtual void setRoute(MeetingInfo* route) = 0;
    virtual bool getUser(ZUVUser& user, HttpResult& result) = 0;
    virtual bool updateUser(UpdateUserOption& option, HttpResult& result) = 0;
    virtual bool getUsers(std::vector<std::string>& uids, std::vector<ZUVUser>& users, HttpResult& result) = 0;
};

}  // namespace ZUVSDK
