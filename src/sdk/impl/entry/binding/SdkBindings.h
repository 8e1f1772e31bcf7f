#pragma once

namespace ZUVSDK {

// Puts the workflow manager behind the services and lets the entry points make the authentication
// and setting services. Call once on the main thread before initSDK.
void installSdkBindings();

}  // namespace ZUVSDK
