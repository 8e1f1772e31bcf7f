#pragma once

// Process-wide service slots behind the exported entry points, and the hooks through which the
// application supplies what lives above or beside this layer.

#include <zuvsdk/IAuthService.h>
#include <zuvsdk/IMeetingUIController.h>
#include <zuvsdk/ISettingService.h>

#include <functional>

namespace ZUVSDK {

// Makers of the authentication and setting services (their classes live in their own libraries).
struct SdkServiceFactories {
    std::function<IAuthServiceExt*()> createAuthService;
    std::function<void(IAuthServiceExt*)> destroyAuthService;
    std::function<ISettingService*()> createSettingService;
    std::function<void(ISettingService*)> destroySettingService;
};
void setSdkServiceFactories(SdkServiceFactories factories);

struct MeetingUIControllerRegistry {
    GetMeetingUIControllerFn getFn = nullptr;
    DestroyMeetingUIControllerFn destroyFn = nullptr;
    IMeetingUIController* get() const { return getFn ? getFn() : nullptr; }
    void destroy() const
    {
        if (destroyFn)
            destroyFn();
    }
};
MeetingUIControllerRegistry& meetingUIControllerRegistry();

}  // namespace ZUVSDK
