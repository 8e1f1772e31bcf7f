#pragma once

// The engine kind that carries all media over one publication and one subscription. Its own
// publish queue and subscription loop are not part of it yet: it behaves as the plain engine.

#include "InstallRtcEngine.h"
#include "ZuvRtcEngine.h"

namespace zuv::rtc::native {

class ZUVRTCEngineSPC : public ZuvRtcEngine {
public:
    ZUVRTCEngineSPC() = default;
};

}  // namespace zuv::rtc::native
