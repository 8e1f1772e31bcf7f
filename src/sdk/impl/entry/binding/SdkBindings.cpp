/*
 * Connects the entry points to the concrete workflow, authentication and setting classes by
 * installing a port and a set of factory functions.
 */
#include "SdkBindings.h"

#include "WorkFlowMgrPort.h"

#include <entry/SdkEntry.h>

#include <auth/CAuthServiceImpl.h>
#include <settings/CSettingServiceImpl.h>
#include <workflow/MeetingWorkFlowMgr.h>

namespace ZUVSDK {

void installSdkBindings()
{
    // Static, because install receives its address and the port must outlive this call.
    static WorkFlowMgrPort port;
    MeetingWorkflowPort::install(&port);
    SdkServiceFactories factories;
    factories.createAuthService = [] { return CAuthServiceImpl::create(MeetingWorkFlowMgr::getInstance()); };
    factories.destroyAuthService = [](IAuthServiceExt* service) { CAuthServiceImpl::destroy(service); };
    factories.createSettingService = []() -> ISettingService* { return new CSettingServiceImpl(); };
    // The cast is valid because createSettingService above makes exactly this class.
    factories.destroySettingService = [](ISettingService* service) { delete static_cast<CSettingServiceImpl*>(service); };
    setSdkServiceFactories(std::move(factories));
}

}  // namespace ZUVSDK
