#pragma once

// The one entry point of the engine library for the application; kept free of the engine's own
// headers so that widget code can include it.

namespace zuv::rtc::native {

// Installs the engine class in ZUVRTCEngineManager; afterwards newEngine makes these engines.
void installRtcEngine();

}  // namespace zuv::rtc::native
