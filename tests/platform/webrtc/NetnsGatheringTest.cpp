// Candidate gathering honours the network policy and the IPv6 switches on real interfaces: the
// process moves into a namespace with a wired link (IPv4 and IPv6), a second wired link (IPv6
// only) and a tunnel (IPv4, a link of unknown cost).
#include "PeerHarness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>

// POSIX leaves this declaration to the program. run() passes it on so that child processes keep
// this process's environment.
extern char** environ;

using namespace zuv::webrtc;
using namespace zuv::webrtc::test;
using namespace std::chrono_literals;

namespace {

// Runs a command found through PATH and waits for it. True means it exited by itself with status
// 0; a failed start, a signal or another status gives false. The list must not be empty, as its
// first entry is the program.
bool run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which is a by-value parameter and so lives until
    // the child has been started.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output is thrown away, as some commands may fail on machines where the test is then skipped.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    // Waiting here keeps the set-up steps in order: an interface exists before the next command
    // gives it an address.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The first two addresses share one interface and kSecond6 sits on another, so the IPv6 addresses
// count as two networks.
const std::string kWired4 = "10.214.0.1", kWired6 = "fd14::1", kSecond6 = "fd15::1", kTunnel4 = "10.215.0.1";

// The addresses of the host candidates one offer gathers.
std::set<std::string> hostAddresses(PeerConnectionFactory& factory, RtcConfiguration config)
{
    // The observer, the mutex and the set are declared before the connection, so they are
    // destroyed after it and outlive its callbacks.
    RecordingObserver observer;
    std::mutex mutex;
    std::set<std::string> addresses;
    observer.onCandidate = [&](const IceCandidate& c) {
        // "candidate:<foundation> <component> <transport> <priority> <address> <port> typ host"
        std::istringstream in(c.candidate);
        std::string foundation, component, transport, priority, address, port, typ, type;
        in >> foundation >> component >> transport >> priority >> address >> port >> typ >> type;
        std::lock_guard lock(mutex);
        if (type == "host") addresses.insert(address);
    };
    auto pc = factory.CreatePeerConnection(config, &observer);
    if (!pc || !pc->AddTransceiver(MediaKind::Audio, {TransceiverDirection::SendRecv, {"s"}, {}})) return {};
    auto offer = createOffer(*pc);
    if (!offer || !setLocal(*pc, *offer).ok()) return {};
    // Gathering runs on after setLocal returns. If the event does not come within the limit, the
    // addresses found so far are returned.
    waitFor([&] {
        for (const auto& e : observer.events())
            if (e == "gathering:2") return true;
        return false;
    }, 60s);
    pc->Close();
    std::lock_guard lock(mutex);
    return addresses;
}

}  // namespace

// Skips where the machine does not allow the set-up (no root, no namespaces, no veth), but fails
// on errors after that point.
TEST(NetnsGathering, PolicyAndIpv6SwitchesLimitTheHostCandidates)
{
    if (geteuid() != 0) GTEST_SKIP() << "network namespace test needs root; skipped";
    // At most five digits of the process id keep interface names such as "zga12345" within the
    // kernel's limit of 15 characters, while telling parallel runs apart.
    const std::string id = std::to_string(getpid() % 100000), ns = "zuvgather" + id;
    const std::string a = "zga" + id, b = "zgb" + id, c = "zgc" + id, d = "zgd" + id, tun = "zgt" + id;
    if (!run({"ip", "netns", "add", ns})) GTEST_SKIP() << "network namespaces refused";
    // Declared right after the namespace is made, so every later skip or failed assertion, which
    // returns from the test, still deletes it.
    struct Remove {
        std::string ns;
        ~Remove() { run({"ip", "netns", "del", ns}); }
    } remove{ns};
    auto in = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"ip", "-n", ns});
        return run(args);
    };
    // Both ends of each veth pair stay in the namespace. A veth end has a carrier only while its
    // peer is up too, hence all four are brought up below although only a and c get addresses.
    if (!in({"link", "add", a, "type", "veth", "peer", "name", b}) ||
        !in({"link", "add", c, "type", "veth", "peer", "name", d}))
        GTEST_SKIP() << "no veth interfaces";
    // The tunnel is optional: without it the cases that mention its address are left out.
    const bool tunnel = in({"tuntap", "add", tun, "mode", "tun"});
    for (const auto& name : {a, b, c, d}) ASSERT_TRUE(in({"link", "set", name, "up"}));
    ASSERT_TRUE(in({"addr", "add", kWired4 + "/24", "dev", a}));
    // With nodad the address is usable at once; otherwise it stays tentative during duplicate
    // detection and could be missed by gathering.
    ASSERT_TRUE(in({"addr", "add", kWired6 + "/64", "dev", a, "nodad"}));
    ASSERT_TRUE(in({"addr", "add", kSecond6 + "/64", "dev", c, "nodad"}));
    if (tunnel) {
        ASSERT_TRUE(in({"addr", "add", kTunnel4 + "/24", "dev", tun}));
        ASSERT_TRUE(in({"link", "set", tun, "up"}));
    }
    const int fd = open(("/var/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // This moves only the calling thread. Threads started later inherit its namespace, so the
    // factory is created after this point.
    ASSERT_EQ(setns(fd, CLONE_NEWNET), 0);
    close(fd);
    // The interface kinds are read from sysfs, which shows the namespace of whoever mounted it.
    ASSERT_EQ(unshare(CLONE_NEWNS), 0);
    // Without private propagation, the unmount of /sys below could reach the mount namespace the
    // process came from.
    ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    ASSERT_EQ(umount2("/sys", MNT_DETACH), 0);
    ASSERT_EQ(mount("sysfs", "/sys", "sysfs", 0, nullptr), 0);
    // A tunnel whose device is held open has its carrier, so the agent would gather on it.
    struct Fd {
        int fd = -1;
        ~Fd()
        {
            if (fd >= 0) close(fd);
        }
    } tunnelDevice;
    // The descriptor belongs to an object outside this block, so the device stays open until the
    // test ends.
    if (tunnel) {
        tunnelDevice.fd = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
        ifreq request{};
        request.ifr_flags = IFF_TUN | IFF_NO_PI;
        // The name attaches the descriptor to the tunnel made by the ip command above.
        std::snprintf(request.ifr_name, IFNAMSIZ, "%s", tun.c_str());
        ASSERT_GE(tunnelDevice.fd, 0);
        ASSERT_EQ(ioctl(tunnelDevice.fd, TUNSETIFF, &request), 0);
    }

    auto factory = PeerConnectionFactory::Create();
    ASSERT_TRUE(factory);
    struct Case {
        const char* name;
        CandidateNetworkPolicy policy;
        bool noIpv6;
        int maxIpv6;
        std::set<std::string> present, absent;
    };
    // The row for one IPv6 network lists only the IPv4 address, because which IPv6 address wins
    // depends on the interface order.
    const Case cases[] = {
        {"no restriction", CandidateNetworkPolicy::All, false, 5, {kWired4, kWired6, kSecond6}, {}},
        {"all networks", CandidateNetworkPolicy::All, true, 5, {kWired4, kTunnel4}, {}},
        {"no IPv6", CandidateNetworkPolicy::All, true, 5, {kWired4}, {kWired6, kSecond6}},
        {"one IPv6 network", CandidateNetworkPolicy::All, false, 1, {kWired4}, {}},
        {"low cost", CandidateNetworkPolicy::LowCost, false, 5, {kWired4, kWired6, kSecond6}, {kTunnel4}},
    };
    for (const auto& c : cases) {
        if (!tunnel && (c.present.count(kTunnel4) || c.absent.count(kTunnel4))) continue;
        RtcConfiguration config;
        config.candidateNetworkPolicy = c.policy;
        config.disableIpv6 = c.noIpv6;
        config.maxIpv6Networks = c.maxIpv6;
        const auto found = hostAddresses(*factory, config);
        for (const auto& address : c.present) EXPECT_TRUE(found.count(address)) << c.name << ": " << address;
        for (const auto& address : c.absent) EXPECT_FALSE(found.count(address)) << c.name << ": " << address;
        // Exactly one of the two IPv6 networks must remain, whichever it is: 0 would mean the
        // limit cut too much, 2 that it had no effect.
        if (c.maxIpv6 == 1) {
            EXPECT_EQ(found.count(kWired6) + found.count(kSecond6), 1u) << c.name;
        }
    }
}
