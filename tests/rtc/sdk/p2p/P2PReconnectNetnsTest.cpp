// The reconnection check with ICE really cut: the test moves itself into a network
// namespace of its own (a veth interface carries the media, the relay runs on loopback
// there) and drops the media's UDP with nftables while signaling goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "RelaySignalingChannel.h"
#include "TestService.h"
#include "platform/capture/VideoCapture.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/sdk/base/Stream.h"

// Runs two peers, alice and bob, in one process, cuts the media between them twice, and judges the
// result from the engine's log and from statistics requests. Shell-free child processes set up the
// network, and they must run from the test thread after it has entered its namespace, because
// children inherit that thread's namespace. The log watcher gathers lines from both peers, and a
// position taken before each cut separates new lines from old ones. Waiting is done by polling
// with a deadline, since the engine answers through callbacks.
extern char** environ;

using namespace zuv::rtc;
using namespace zuv::rtc::p2p;
using namespace std::chrono_literals;

namespace {

constexpr const char* kMediaAddress = "10.212.0.1";

// Returns true only if the program started and exited by itself with code 0; a failed spawn, a
// signal or a non-zero exit all give false. Arguments go straight to the program, so the braces
// and semicolons in the nft chain text need no quoting.
bool run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    // These pointers refer into args, which must stay unchanged until the spawn call has returned.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The deadline is checked only between calls, so a slow predicate can make the wait last longer
// than the timeout.
bool waitFor(const std::function<bool()>& pred, std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(20ms);
    }
    // One last check catches a condition that became true during the final sleep.
    return pred();
}

struct LogWatch {
    std::mutex mutex;
    std::vector<std::string> lines;
    LogWatch()
    {
        zuv::webrtc::setMinLogSeverity(zuv::webrtc::LogSeverity::Info);
        // The sink captures this, so the destructor has to remove it before the members go away.
        zuv::webrtc::setLogSink([this](zuv::webrtc::LogSeverity, const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        });
    }
    ~LogWatch() { zuv::webrtc::setLogSink(nullptr); }
    // Lines are only ever appended, so the count is also the index of the next line: after a mark
    // of 40, seenSince looks at lines[40] onward and ignores the 40 before it.
    std::size_t mark()
    {
        std::lock_guard lock(mutex);
        return lines.size();
    }
    bool seenSince(std::size_t from, const std::string& text)
    {
        std::lock_guard lock(mutex);
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return true;
        return false;
    }
};

struct Peer : P2PClientObserver {
    std::shared_ptr<P2PClient> client;
    std::mutex mutex;
    std::shared_ptr<base::RemoteStream> stream;
    void OnStreamAdded(std::shared_ptr<base::RemoteStream> s) override
    {
        std::lock_guard lock(mutex);
        stream = std::move(s);
    }
};

// 0 while waiting, 1 statistics served, -code refused.
int statsOutcome(P2PClient& client, const std::string& remote)
{
    // Shared with both callbacks, so one that arrives after the 10 s wait still writes to live
    // memory. The function then returns 0, and a refusal of type 2403 comes back as -2403.
    auto outcome = std::make_shared<std::atomic<int>>(0);
    client.GetConnectionStats(
        remote, [outcome](const zuv::webrtc::StatsReports&) { *outcome = 1; },
        [outcome](std::unique_ptr<base::Exception> e) { *outcome = -e->Type(); });
    waitFor([&] { return *outcome != 0; }, 10s);
    return *outcome;
}

bool cutMedia(bool cut)
{
    // The result is ignored because the table may not exist yet. Deleting first also means that a
    // repeated cut starts from an empty table instead of stacking rules.
    run({"nft", "delete", "table", "inet", "zuvcut"});
    if (!cut) return true;
    // Both peers use this source address, so one output rule stops the UDP of both directions.
    return run({"nft", "add", "table", "inet", "zuvcut"}) &&
           run({"nft", "add", "chain", "inet", "zuvcut", "output",
                "{ type filter hook output priority 0 ; policy accept ; }"}) &&
           run({"nft", "add", "rule", "inet", "zuvcut", "output", "ip", "saddr", kMediaAddress, "meta",
                "l4proto", "udp", "drop"});
}

}  // namespace

TEST(P2PReconnectNetnsTest, ShortCutRecoversLongCutStopsTheSession)
{
    // Before any thread exists, so every thread of the engine lives in the namespace.
    if (unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "network namespaces refused (unshare)";
    // Loopback starts down in a new namespace, and the relay needs it.
    ASSERT_TRUE(run({"ip", "link", "set", "lo", "up"}));
    if (!run({"ip", "link", "add", "zuvmedia0", "type", "veth", "peer", "name", "zuvmedia1"}))
        GTEST_SKIP() << "no veth interfaces";
    ASSERT_TRUE(run({"ip", "addr", "add", std::string(kMediaAddress) + "/24", "dev", "zuvmedia0"}));
    ASSERT_TRUE(run({"ip", "link", "set", "zuvmedia0", "up"}));
    // A veth end has carrier only while its peer is up too.
    ASSERT_TRUE(run({"ip", "link", "set", "zuvmedia1", "up"}));
    // A trial cut and restore, so that a machine without usable nftables skips here instead of
    // failing midway.
    if (!cutMedia(true) || !cutMedia(false)) GTEST_SKIP() << "nftables refused inside the namespace";

    zuv::test::PrivateService service;
    Json::Value relay;
    std::istringstream in(service.controlGet("/p2p-relay"));
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &relay, nullptr));
    LogWatch log;

    Peer alice, bob;
    for (auto [peer, id, other] : {std::tuple{&alice, "alice", "bob"}, std::tuple{&bob, "bob", "alice"}}) {
        P2PClientConfiguration configuration;
        // Must be the address that the nft rule matches, or the cut would miss the media.
        configuration.localIpAddresses = {kMediaAddress};
        peer->client = P2PClient::Create(configuration,
                                         std::make_shared<RelaySignalingChannel>(relay["url"].asString()));
        peer->client->SetObserver(peer);
        peer->client->SetAllowedRemoteIds({other});
        peer->client->Connect(id, {}, {});
    }
    base::LocalCameraStreamParameters parameters;
    parameters.cameraId = zuv::capture::kTestPatternCameraId;
    parameters.width = 320;
    parameters.height = 240;
    parameters.audioEnabled = false;
    int code = -1;
    auto stream = base::LocalStream::Create(parameters, code);
    ASSERT_TRUE(stream);
    alice.client->Publish("bob", stream, {}, {});
    // Publish is given empty callbacks, so served statistics are the sign of a connection; a
    // refused request is simply tried again.
    ASSERT_TRUE(waitFor([&] { return statsOutcome(*alice.client, "bob") == 1; }, 20s)) << "never connected";

    // A cut shorter than the timeout: the session survives.
    auto mark = log.mark();
    ASSERT_TRUE(cutMedia(true));
    if (!waitFor([&] { return log.seenSince(mark, "Ice connection state changed: 5"); }, 15s)) {
        cutMedia(false);
        alice.client->Disconnect({}, {});
        bob.client->Disconnect({}, {});
        // webrtcbin's ICE agent (no consent freshness) keeps reporting "connected" through a cut.
        GTEST_SKIP() << "the media engine never reported ICE disconnected while media was cut";
    }
    ASSERT_TRUE(cutMedia(false));
    EXPECT_TRUE(waitFor([&] { return log.seenSince(mark, "Detect reconnection succeed."); }, 20s));
    // Read after the success line was awaited, so it covers the whole recovery.
    EXPECT_FALSE(log.seenSince(mark, "Detect reconnection failed"));
    EXPECT_EQ(statsOutcome(*alice.client, "bob"), 1);

    // A cut that lasts: the check stops the session and the remote side hears of it.
    mark = log.mark();
    ASSERT_TRUE(cutMedia(true));
    ASSERT_TRUE(waitFor([&] { return log.seenSince(mark, "Ice connection state changed: 5"); }, 15s));
    // The clock starts when polling notices the line, slightly after it was logged. The 9 s lower
    // bound below proves that the session was given time to recover and not dropped immediately.
    const auto disconnected = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        waitFor([&] { return log.seenSince(mark, "Detect reconnection failed, stop this session."); }, 30s));
    EXPECT_GE(std::chrono::steady_clock::now() - disconnected, 9s);
    EXPECT_TRUE(waitFor([&] { return statsOutcome(*alice.client, "bob") == -2403; }, 10s));
    // Both peers log to the same sink, so the remote side's line can be found here too.
    EXPECT_TRUE(waitFor([&] { return log.seenSince(mark, "Remote user stopped."); }, 10s));
    cutMedia(false);

    alice.client->Disconnect({}, {});
    bob.client->Disconnect({}, {});
}
