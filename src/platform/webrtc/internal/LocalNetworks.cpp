/*
 * Lists the machine's addresses with the kind of network each belongs to, and decides from such a
 * list which ones candidate gathering may use. localAddresses() walks the system's interfaces and
 * gets their kinds from classifyInterface(), which reads sysfs; gatheringAddresses() queries no
 * system state and works on the list it is given. Failures are not reported: they shorten the list
 * or leave a kind Unknown.
 */
#include "LocalNetworks.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace zuv::webrtc::internal {

namespace {

constexpr int kLinkEther = 1;        // ARPHRD_ETHER
constexpr int kLinkRawIp = 519;      // ARPHRD_RAWIP (cellular modems)
constexpr int kLinkLoopback = 772;   // ARPHRD_LOOPBACK

std::string readFirstLine(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string deviceType(const std::filesystem::path& folder)
{
    std::ifstream in(folder / "uevent");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("DEVTYPE=", 0) == 0) return line.substr(8);
    return {};
}

bool isIpv6LinkLocal(const std::string& address)
{
    in6_addr a{};
    return inet_pton(AF_INET6, address.c_str(), &a) == 1 && IN6_IS_ADDR_LINKLOCAL(&a);
}

// Cellular and Unknown both fail this test, so an interface that cannot be classified is left out
// under the LowCost policy.
bool isLowCost(NetworkKind kind)
{
    return kind == NetworkKind::Loopback || kind == NetworkKind::Wired || kind == NetworkKind::Wifi;
}

}  // namespace

NetworkKind classifyInterface(const std::string& sysClassNet, const std::string& name)
{
    // The name becomes one path component, so anything that would lead out of sysClassNet or mean
    // the folder itself is turned away.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return NetworkKind::Unknown;
    const std::filesystem::path folder = std::filesystem::path(sysClassNet) / name;
    std::error_code ignored;
    // Stays -1 when the file is missing or holds no number, since std::stoi throws on both; then
    // no link type test matches and the other entries decide.
    int type = -1;
    try {
        type = std::stoi(readFirstLine(folder / "type"));
    } catch (...) {
    }
    if (type == kLinkLoopback) return NetworkKind::Loopback;
    const std::string devtype = deviceType(folder);
    // Wi-Fi and some modems also report the Ethernet link type, so these tests must come before
    // the one for wired.
    if (std::filesystem::exists(folder / "wireless", ignored) || std::filesystem::exists(folder / "phy80211", ignored) ||
        devtype == "wlan")
        return NetworkKind::Wifi;
    if (devtype == "wwan" || type == kLinkRawIp) return NetworkKind::Cellular;
    if (type == kLinkEther) return NetworkKind::Wired;
    return NetworkKind::Unknown;
}

std::vector<LocalAddress> localAddresses(const std::string& sysClassNet)
{
    std::vector<LocalAddress> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return result;
    // The system's list has one entry per address, so an interface with IPv4 and IPv6 appears more
    // than once; the map saves reading its sysfs files again each time.
    std::map<std::string, NetworkKind> kinds;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || !i->ifa_name || !(i->ifa_flags & IFF_UP)) continue;
        const int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw = family == AF_INET ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr)
                                            : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr);
        if (!inet_ntop(family, raw, text, sizeof text)) continue;
        LocalAddress address;
        address.interfaceName = i->ifa_name;
        address.address = text;
        address.ipv6 = family == AF_INET6;
        auto known = kinds.find(address.interfaceName);
        if (known == kinds.end())
            known = kinds
                        .emplace(address.interfaceName, (i->ifa_flags & IFF_LOOPBACK)
                                                            ? NetworkKind::Loopback
                                                            : classifyInterface(sysClassNet, address.interfaceName))
                        .first;
        address.kind = known->second;
        result.push_back(std::move(address));
    }
    freeifaddrs(list);
    return result;
}

GatheringAddresses gatheringAddresses(const RtcConfiguration& configuration, const std::vector<LocalAddress>& local)
{
    std::vector<LocalAddress> candidates;
    if (!configuration.localIpAddresses.empty()) {
        for (const auto& text : configuration.localIpAddresses) {
            auto found = std::find_if(local.begin(), local.end(), [&](const LocalAddress& a) { return a.address == text; });
            if (found != local.end()) {
                candidates.push_back(*found);
            } else {
                // An address from the configuration that no interface has is passed on with kind
                // Unknown, so the LowCost policy drops it. The colon tells IPv6 from IPv4.
                LocalAddress unknown;
                unknown.address = text;
                unknown.ipv6 = text.find(':') != std::string::npos;
                candidates.push_back(unknown);
            }
        }
    } else {
        for (const auto& a : local)
            if (a.kind != NetworkKind::Loopback && !(a.ipv6 && isIpv6LinkLocal(a.address))) candidates.push_back(a);
    }
    // Loopback as the only network (offline, a container): the agent would gather nothing, yet a
    // service on this machine is reached over it.
    const bool loopbackOnly = configuration.localIpAddresses.empty() && candidates.empty();
    if (loopbackOnly)
        for (const auto& a : local)
            if (a.kind == NetworkKind::Loopback) candidates.push_back(a);

    std::vector<std::string> ipv6Interfaces;
    GatheringAddresses result;
    // An explicit list or the loopback fallback is binding from the start; otherwise the result
    // becomes restricted only once an address is rejected below.
    result.restricted = !configuration.localIpAddresses.empty() || loopbackOnly;
    for (const auto& a : candidates) {
        bool keep = true;
        if (configuration.candidateNetworkPolicy == CandidateNetworkPolicy::LowCost && !isLowCost(a.kind)) keep = false;
        if (a.ipv6 && configuration.disableIpv6) keep = false;
        if (a.ipv6 && configuration.disableIpv6OnWifi && a.kind == NetworkKind::Wifi) keep = false;
        if (keep && a.ipv6) {
            // Counted per interface: an interface is one network whatever its number of addresses.
            const std::string key = a.interfaceName.empty() ? a.address : a.interfaceName;
            if (std::find(ipv6Interfaces.begin(), ipv6Interfaces.end(), key) == ipv6Interfaces.end()) {
                // Places go in candidate order. With maxIpv6Networks at 1, two IPv6 addresses on
                // eth0 and then one on wlan0, both eth0 addresses stay, as the second finds its
                // key already listed, and the wlan0 one is dropped.
                if (static_cast<int>(ipv6Interfaces.size()) >= configuration.maxIpv6Networks)
                    keep = false;
                else
                    ipv6Interfaces.push_back(key);
            }
        }
        if (keep)
            result.addresses.push_back(a.address);
        else
            result.restricted = true;
    }
    if (result.restricted && result.addresses.empty()) result.addresses.push_back("127.0.0.1");
    // No address was rejected, so the agent's own gathering already fits the policy and the
    // collected list is not needed.
    if (!result.restricted) result.addresses.clear();
    return result;
}

}  // namespace zuv::webrtc::internal
