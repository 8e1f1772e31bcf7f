#pragma once

#include <memory>
#include <vector>

#include "platform/webrtc/WebRtcTypes.h"
#include "rtc/sdk/conference/ConferenceClient.h"

namespace zuv::rtc::api {

enum class ZRTCCandidateNetworkPolicy : std::int32_t { kAll = 0, kLowCost = 1 };

// The peer-connection settings the conference client takes from the application.
struct ZRTCRTCConfiguration {
    std::vector<zuv::webrtc::IceServer> iceServers;
    ZRTCCandidateNetworkPolicy candidateNetworkPolicy = ZRTCCandidateNetworkPolicy::kAll;
    bool disableIPV6 = false;
    bool disableIPV6OnWiFi = false;
    std::int32_t maxIPv6Networks = 5;
};

class ZRTCClientConfiguration {
public:
    virtual ~ZRTCClientConfiguration() = default;

    ZRTCRTCConfiguration rtcConfiguration;
    // Opens the local voice dump when a client is made from it; off unless asked for.
    bool isDebug = false;

    // ICE servers and the network policy only; the IPv6 switches keep the native defaults.
    std::shared_ptr<conference::ConferenceClientConfiguration> nativeClientConfiguration() const;
};

class ZRTCConferenceClientConfiguration : public ZRTCClientConfiguration {};

}  // namespace zuv::rtc::api
