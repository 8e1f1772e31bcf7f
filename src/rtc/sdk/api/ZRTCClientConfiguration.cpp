/*
 * Builds a fresh native configuration on each call, copying the ICE servers in their order and
 * mapping kLowCost to 2 and any other network policy to 1.
 */
#include "ZRTCClientConfiguration.h"

namespace zuv::rtc::api {

std::shared_ptr<conference::ConferenceClientConfiguration>
ZRTCClientConfiguration::nativeClientConfiguration() const
{
    auto native = std::make_shared<conference::ConferenceClientConfiguration>();
    for (const auto& server : rtcConfiguration.iceServers) {
        native->ice_servers.push_back({server.urls, server.username, server.password});
    }
    native->candidate_network_policy =
        rtcConfiguration.candidateNetworkPolicy == ZRTCCandidateNetworkPolicy::kLowCost ? 2 : 1;
    return native;
}

}  // namespace zuv::rtc::api
