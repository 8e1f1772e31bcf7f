#pragma once

// What the login client and the authentication service need of the meeting workflow that owns them:
// its records (under its record lock), its server configuration and its login follow-up. The workflow
// implements it; tests give their own.

#include <zuvsdk/ZuvSdkDef.h>

#include <QJsonObject>

#include <functional>
#include <string>
#include <vector>

class MeetingLoginApiHelper;

namespace ZUVSDK {
class MeetingInfo;
class TenantInfo;
class ZUVUser;
}  // namespace ZUVSDK

class ILoginWorkflow {
public:
    virtual ~ILoginWorkflow() = default;
    // Runs fn with the records under the workflow's record lock; fn must not call back into the workflow.
    virtual void withRecords(
        const std::function<void(ZUVSDK::MeetingInfo&, ZUVSDK::TenantInfo&, ZUVSDK::ZUVUser&)>& fn) = 0;
    virtual void setDefaultBannerId(const std::string& id) = 0;
    virtual void setServerRouteList(std::vector<QJsonObject>& routes) = 0;
    virtual void switchDomain(ZUVSDK::ServerDomainType kind, const wchar_t* url) = 0;
    virtual bool postErrorLog(std::string tag, std::string message, std::string extend) = 0;
    virtual void onLogined() = 0;
    virtual MeetingLoginApiHelper* loginHelper() const = 0;
};
