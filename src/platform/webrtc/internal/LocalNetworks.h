#pragma once

#include "platform/webrtc/WebRtcTypes.h"

#include <string>
#include <vector>

namespace zuv::webrtc::internal {

enum class NetworkKind { Loopback, Wired, Wifi, Cellular, Unknown };

struct LocalAddress {
    std::string interfaceName;
    std::string address;  // numeric, as inet_ntop writes it
    bool ipv6 = false;
    NetworkKind kind = NetworkKind::Unknown;
};

// The kind of a network interface from its folder under sysClassNet ("/sys/class/net"):
// loopback by its link type; Wi-Fi by a "wireless" or "phy80211" entry or DEVTYPE=wlan;
// cellular by DEVTYPE=wwan or the raw-IP link type of modems; wired for any other Ethernet
// link (bridges and virtual Ethernet included); anything else is of unknown kind.
NetworkKind classifyInterface(const std::string& sysClassNet, const std::string& name);

// The addresses of the interfaces that are up, in the system's order.
std::vector<LocalAddress> localAddresses(const std::string& sysClassNet = "/sys/class/net");

struct GatheringAddresses {
    bool restricted = false;             // false: the agent gathers on its own
    std::vector<std::string> addresses;  // what it may use when restricted
};

// Applies the configuration's network policy and IPv6 switches to the explicit address list, or
// without one to the local addresses the agent would take (no loopback, no IPv6 link-local). With
// loopback as the only network its addresses are handed over. When nothing is left, only
// loopback is handed over, so no candidate reaches another machine.
GatheringAddresses gatheringAddresses(const RtcConfiguration& configuration, const std::vector<LocalAddress>& local);

}  // namespace zuv::webrtc::internal
