/*
 * Checks how network interfaces are sorted into kinds and which local addresses a connection
 * gathers candidates on. The first test writes a fake sysfs folder to disk and asks for the kind
 * of interfaces in it. The table tests that follow touch no folder: they pass a made-up address
 * list, its kinds already filled in, to gatheringAddresses and compare the result row by row. The
 * last test reads the real addresses of the machine it runs on, so it needs loopback to be up
 * there.
 */
#include "platform/webrtc/internal/LocalNetworks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace zuv::webrtc;
using namespace zuv::webrtc::internal;

namespace {

// A folder laid out like /sys/class/net with the entries the kinds are read from.
class FakeSysNet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two test processes running at the same time from sharing, and at
        // TearDown deleting, one folder.
        root = std::filesystem::temp_directory_path() / ("zuv-sysnet-" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void link(const std::string& name, const std::string& type, const std::string& devtype = "",
              const std::string& entry = "")
    {
        std::filesystem::create_directories(root / name);
        // Each stream is a temporary that closes at the end of its statement, so the contents are
        // written out before classifyInterface reads them.
        std::ofstream(root / name / "type") << type << "\n";
        // The DEVTYPE line appears only when a devtype is given: link("wlan0", "1", "wlan") writes
        // INTERFACE=wlan0 and DEVTYPE=wlan, while link("eth0", "1") writes the first line alone.
        std::ofstream(root / name / "uevent") << "INTERFACE=" << name << "\n"
                                              << (devtype.empty() ? "" : "DEVTYPE=" + devtype + "\n");
        // Only the presence of this subfolder matters to the tests; it stays empty.
        if (!entry.empty()) std::filesystem::create_directories(root / name / entry);
    }
    std::filesystem::path root;
};

TEST_F(FakeSysNet, InterfaceKindsFromTheirLinkTypeAndEntries)
{
    link("lo", "772");
    // Link type 1 alone does not settle the kind. With no further hint, or with the bridge
    // devtype, it must give Wired, while the other devtypes and subfolders below turn the same
    // type into Wifi or Cellular.
    link("eth0", "1");
    link("br0", "1", "bridge");
    link("wlan0", "1", "wlan");
    // These two interfaces have no DEVTYPE line, so the subfolder is the only sign that they are
    // Wi-Fi.
    link("wlp2s0", "1", "", "wireless");
    link("wlx0", "1", "", "phy80211");
    link("wwan0", "1", "wwan");
    link("rmnet0", "519");
    link("tun0", "65534");
    link("ppp0", "512");
    struct Case {
        const char* name;
        NetworkKind kind;
    };
    // The last three names were never set up by link(): a missing interface, a name that climbs
    // out of the folder and an empty name must all come back as Unknown.
    const Case cases[] = {
        {"lo", NetworkKind::Loopback},     {"eth0", NetworkKind::Wired},      {"br0", NetworkKind::Wired},
        {"wlan0", NetworkKind::Wifi},      {"wlp2s0", NetworkKind::Wifi},     {"wlx0", NetworkKind::Wifi},
        {"wwan0", NetworkKind::Cellular},  {"rmnet0", NetworkKind::Cellular}, {"tun0", NetworkKind::Unknown},
        {"ppp0", NetworkKind::Unknown},    {"gone0", NetworkKind::Unknown},   {"../eth0", NetworkKind::Unknown},
        {"", NetworkKind::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(classifyInterface(root.string(), c.name), c.kind) << c.name;
}

// The order matters, because expected lists below follow it and the IPv6 limit counts interfaces
// from the top. eth1 has two IPv6 addresses so that counting addresses and counting interfaces
// give different results. The link-local fe80::1 is in no expected list.
const std::vector<LocalAddress> kMachine = {
    {"lo", "127.0.0.1", false, NetworkKind::Loopback},
    {"lo", "::1", true, NetworkKind::Loopback},
    {"eth0", "192.0.2.2", false, NetworkKind::Wired},
    {"eth0", "fd00::2", true, NetworkKind::Wired},
    {"eth0", "fe80::1", true, NetworkKind::Wired},
    {"eth1", "fd01::2", true, NetworkKind::Wired},
    {"eth1", "fd01::3", true, NetworkKind::Wired},
    {"wlan0", "10.1.0.2", false, NetworkKind::Wifi},
    {"wlan0", "fd02::2", true, NetworkKind::Wifi},
    {"wwan0", "10.2.0.2", false, NetworkKind::Cellular},
    {"tun0", "10.3.0.2", false, NetworkKind::Unknown},
};

// Each row sets the switches and, optionally, an explicit address list, then names the exact
// result expected from kMachine.
TEST(GatheringAddresses, PolicyAndIpv6SwitchesChooseTheAddresses)
{
    struct Case {
        const char* name;
        CandidateNetworkPolicy policy;
        bool noIpv6, noIpv6OnWifi;
        int maxIpv6;
        std::vector<std::string> explicitList;
        // When this is false the address list is expected to be empty, and the agent picks its
        // addresses itself.
        bool restricted;
        std::vector<std::string> addresses;
    };
    using P = CandidateNetworkPolicy;
    const Case cases[] = {
        {"nothing restricted: the agent's own choice", P::All, false, false, 5, {}, false, {}},
        {"no IPv6", P::All, true, false, 5, {}, true, {"192.0.2.2", "10.1.0.2", "10.2.0.2", "10.3.0.2"}},
        {"no IPv6 on Wi-Fi", P::All, false, true, 5, {}, true,
         {"192.0.2.2", "fd00::2", "fd01::2", "fd01::3", "10.1.0.2", "10.2.0.2", "10.3.0.2"}},
        {"one IPv6 network", P::All, false, false, 1, {}, true,
         {"192.0.2.2", "fd00::2", "10.1.0.2", "10.2.0.2", "10.3.0.2"}},
        {"two IPv6 networks count interfaces, not addresses", P::All, false, false, 2, {}, true,
         {"192.0.2.2", "fd00::2", "fd01::2", "fd01::3", "10.1.0.2", "10.2.0.2", "10.3.0.2"}},
        {"no IPv6 network", P::All, false, false, 0, {}, true, {"192.0.2.2", "10.1.0.2", "10.2.0.2", "10.3.0.2"}},
        {"low cost: no cellular, no unknown kind", P::LowCost, false, false, 5, {}, true,
         {"192.0.2.2", "fd00::2", "fd01::2", "fd01::3", "10.1.0.2", "fd02::2"}},
        {"the client's defaults", P::LowCost, true, true, 5, {}, true, {"192.0.2.2", "10.1.0.2"}},
        {"an explicit list is always handed over", P::All, false, false, 5, {"127.0.0.1"}, true, {"127.0.0.1"}},
        {"an explicit list is filtered too", P::All, true, false, 5, {"127.0.0.1", "fd00::2"}, true, {"127.0.0.1"}},
        {"an explicit address on no interface is of unknown cost", P::LowCost, false, false, 5,
         {"198.51.100.1", "192.0.2.2"}, true, {"192.0.2.2"}},
        {"nothing left: loopback only", P::LowCost, true, false, 5, {"10.2.0.2", "fd00::2"}, true, {"127.0.0.1"}},
    };
    for (const auto& c : cases) {
        RtcConfiguration configuration;
        configuration.candidateNetworkPolicy = c.policy;
        configuration.disableIpv6 = c.noIpv6;
        configuration.disableIpv6OnWifi = c.noIpv6OnWifi;
        configuration.maxIpv6Networks = c.maxIpv6;
        configuration.localIpAddresses = c.explicitList;
        const auto chosen = gatheringAddresses(configuration, kMachine);
        EXPECT_EQ(chosen.restricted, c.restricted) << c.name;
        // Vectors are compared, so a right set of addresses in a wrong order fails too.
        EXPECT_EQ(chosen.addresses, c.addresses) << c.name;
    }
}

// Offline, in a container or a namespace with only lo: without loopback the agent would gather
// nothing, and a service on the same machine could not be reached.
TEST(GatheringAddresses, LoopbackAsTheOnlyNetworkIsGatheredOn)
{
    // eth0 has only a link-local address here, which must not count as a usable network; otherwise
    // the loopback addresses would not be chosen.
    const std::vector<LocalAddress> offline = {
        {"lo", "127.0.0.1", false, NetworkKind::Loopback},
        {"lo", "::1", true, NetworkKind::Loopback},
        {"eth0", "fe80::1", true, NetworkKind::Wired},
    };
    struct Case {
        const char* name;
        std::vector<LocalAddress> machine;
        CandidateNetworkPolicy policy;
        bool noIpv6;
        std::vector<std::string> explicitList;
        bool restricted;
        std::vector<std::string> addresses;
    };
    using P = CandidateNetworkPolicy;
    // The last row is the counterpart: with kMachine's other networks present, loopback is not
    // forced and the choice goes back to the agent.
    const Case cases[] = {
        {"loopback and a link-local address only", offline, P::All, false, {}, true, {"127.0.0.1", "::1"}},
        {"the client's defaults", offline, P::LowCost, true, {}, true, {"127.0.0.1"}},
        {"an explicit list still holds", offline, P::All, false, {"::1"}, true, {"::1"}},
        {"lo down too", {}, P::All, false, {}, true, {"127.0.0.1"}},
        {"another network up: the agent's own choice", kMachine, P::All, false, {}, false, {}},
    };
    for (const auto& c : cases) {
        // The Wi-Fi switch and the IPv6 limit keep their default values in these rows.
        RtcConfiguration configuration;
        configuration.candidateNetworkPolicy = c.policy;
        configuration.disableIpv6 = c.noIpv6;
        configuration.localIpAddresses = c.explicitList;
        const auto chosen = gatheringAddresses(configuration, c.machine);
        EXPECT_EQ(chosen.restricted, c.restricted) << c.name;
        EXPECT_EQ(chosen.addresses, c.addresses) << c.name;
    }
}

TEST(GatheringAddresses, ThisMachinesAddressesAreUpAndNumeric)
{
    const auto local = localAddresses();
    bool loopback = false;
    for (const auto& a : local) {
        EXPECT_FALSE(a.interfaceName.empty());
        // A numeric IPv6 address contains a colon and a numeric IPv4 address does not, so this
        // checks the flag against the text.
        EXPECT_EQ(a.ipv6, a.address.find(':') != std::string::npos) << a.address;
        if (a.address == "127.0.0.1") {
            loopback = true;
            EXPECT_EQ(a.kind, NetworkKind::Loopback);
        }
    }
    EXPECT_TRUE(loopback);
}

}  // namespace
