/*
 * Builds a small private network out of ip and nft commands, then measures media and ICE state
 * across it while UDP loss goes from none to 10 %, to a full cut and back. The test thread enters
 * the first namespace before it creates the factory, and the node peer is started inside the
 * second, so media has to cross the veth pair. Progress is judged by two counters: the frames the
 * peer reports and the frames our own sink receives. The lossy phases read both counters after the
 * loss is set, so they count new frames.
 */
#include "HangWatchdog.h"
#include "NodePeer.h"
#include "PeerHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace zuv::webrtc;
using namespace zuv::webrtc::test;
using namespace std::chrono_literals;

namespace {

// Runs a command from an argument list (no shell); true on exit status 0.
bool run(std::vector<std::string> args)
{
    // posix_spawnp wants a null-terminated array of mutable char pointers. They point into args,
    // which is taken by value and so stays alive until the child has been waited for.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams go to /dev/null, so an expected failure, such as deleting a table that
    // is not there, leaves no noise in the test log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status and counts as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Two namespaces joined by a veth pair; removed again on destruction.
struct NamespacePair {
    std::string a, b, vethA, vethB, addrA, addrB;
    bool ready = false;
    std::string why;

    NamespacePair()
    {
        // The process id keeps parallel runs apart. Pid 123456 gives id 23456, so zuvrtcA23456 and
        // zra23456; with at most five digits the link names stay below the 15 characters Linux
        // allows for an interface.
        const std::string id = std::to_string(getpid() % 100000);
        a = "zuvrtcA" + id;
        b = "zuvrtcB" + id;
        vethA = "zra" + id;
        vethB = "zrb" + id;
        const std::string net = "10.213." + std::to_string(getpid() % 250) + ".";
        addrA = net + "1";
        addrB = net + "2";
        if (!run({"ip", "netns", "add", a}) || !run({"ip", "netns", "add", b})) {
            why = "network namespaces refused (ip netns add failed)";
            return;
        }
        // The order matters: the link must exist before its ends can be moved, and an end is
        // configured through its own namespace (ip -n) once it is there. The chain stops at the
        // first command that fails.
        ready = run({"ip", "link", "add", vethA, "type", "veth", "peer", "name", vethB}) &&
                run({"ip", "link", "set", vethA, "netns", a}) && run({"ip", "link", "set", vethB, "netns", b}) &&
                run({"ip", "-n", a, "addr", "add", addrA + "/24", "dev", vethA}) &&
                run({"ip", "-n", b, "addr", "add", addrB + "/24", "dev", vethB}) &&
                run({"ip", "-n", a, "link", "set", vethA, "up"}) && run({"ip", "-n", b, "link", "set", vethB, "up"}) &&
                run({"ip", "-n", a, "link", "set", "lo", "up"}) && run({"ip", "-n", b, "link", "set", "lo", "up"});
        if (!ready) why = "veth pair refused";
        // Probes nft before the test relies on it. The empty table left behind does no harm,
        // because setLoss() deletes it first.
        if (ready && !run({"ip", "netns", "exec", a, "nft", "add", "table", "inet", "zuvloss"})) {
            ready = false;
            why = "nftables refused inside the namespace (is nft installed?)";
        }
    }
    ~NamespacePair() { remove(); }
    void remove()
    {
        // The destructor and the watchdog's callback can both get here; the exchange lets the
        // first one delete the namespaces and turns later calls into no-ops.
        if (removed.exchange(true)) return;
        run({"ip", "netns", "del", a});
        run({"ip", "netns", "del", b});
    }
    std::atomic<bool> removed{false};

    // Incoming UDP loss in a namespace, percent (0 removes it, 100 cuts the link).
    bool setLoss(const std::string& ns, int percent)
    {
        // Starts from a clean slate so that rules do not pile up. The result is ignored because
        // the table may not exist, for example in namespace B on the first call.
        run({"ip", "netns", "exec", ns, "nft", "delete", "table", "inet", "zuvloss"});
        if (percent <= 0) return true;
        std::vector<std::string> rule = {"ip", "netns", "exec", ns, "nft", "add", "rule", "inet", "zuvloss", "input",
                                         "meta", "l4proto", "udp"};
        // numgen yields 0 to 99, so 10 matches the values 0 to 9 and drops about one packet in
        // ten. At 100 the condition is left out and the rule drops every incoming UDP packet.
        if (percent < 100) rule.insert(rule.end(), {"numgen", "random", "mod", "100", "<", std::to_string(percent)});
        rule.push_back("drop");
        // Table, chain and rule are added in this order since each needs the one before it. The
        // hook sees incoming packets, so loss in both directions takes a call for each namespace.
        return run({"ip", "netns", "exec", ns, "nft", "add", "table", "inet", "zuvloss"}) &&
               run({"ip", "netns", "exec", ns, "nft", "add", "chain", "inet", "zuvloss", "input",
                    "{ type filter hook input priority 0; }"}) &&
               run(rule);
    }
};

}  // namespace

// Our layer in one namespace, the libwebrtc peer in another, with packet loss on the
// path: media keeps flowing and comes back after a short cut; a long cut is reported.
TEST(NetnsLoss, MediaFlowsUnderLossAndRecoversAfterACut)
{
    if (geteuid() != 0) GTEST_SKIP() << "network namespace test needs root; skipped";
    NamespacePair ns;
    if (!ns.ready) GTEST_SKIP() << "network namespace test skipped: " << ns.why;
    // Within the runner's limit: a wait that hangs still takes the namespaces away.
    zuv::test::HangWatchdog watchdog(std::chrono::seconds(80), "the network namespace test", [&ns] { ns.remove(); });

    // Everything this process makes from here on (GStreamer and ICE threads, sockets)
    // lives in namespace A.
    const int fd = open(("/var/run/netns/" + ns.a).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // setns moves the calling thread; threads started from it later inherit the namespace. That is
    // why the factory is created after this call.
    ASSERT_EQ(setns(fd, CLONE_NEWNET), 0);
    close(fd);

    PeerConnectionFactoryOptions options;
    options.videoCodecs = {"VP8"};
    auto factory = PeerConnectionFactory::Create(options);
    ASSERT_TRUE(factory);
    RecordingObserver observer;
    RtcConfiguration config;
    config.jitterBufferMs = 100;
    auto pc = factory->CreatePeerConnection(config, &observer);
    ASSERT_TRUE(pc);
    NodePeer node({"ip", "netns", "exec", ns.b});
    ASSERT_TRUE(node.started());
    ASSERT_TRUE(node.waitFor("ready", 60s));
    // Installed before the offer, since applying the local description can start the flow of
    // candidates. The filter passes on those of ours that contain the veth address; the peer's are
    // not filtered.
    CandidateRelay relay(node, observer, pc, [&](const std::string& c) { return c.find(ns.addrA) != std::string::npos; });
    auto audio = AudioSource::create();
    auto video = VideoSource::create();
    ASSERT_TRUE(pc->AddTransceiver(factory->CreateAudioTrack("a", audio), {TransceiverDirection::SendRecv, {"s"}, {}}));
    ASSERT_TRUE(pc->AddTransceiver(factory->CreateVideoTrack("v", video), {TransceiverDirection::SendRecv, {"s"}, {}}));
    auto offer = createOffer(*pc);
    ASSERT_TRUE(offer && setLocal(*pc, *offer).ok());
    Json::Value cmd;
    cmd["cmd"] = "answer";
    cmd["sdp"] = offer->sdp;
    node.send(cmd);
    auto answer = node.waitFor("answer", 60s);
    ASSERT_TRUE(answer);
    ASSERT_TRUE(setRemote(*pc, {SdpType::Answer, (*answer)["sdp"].asString()}).ok());
    // Hands over the peer's candidates that arrived before the remote description was set.
    relay.flush();
    CountingVideoSink received;
    std::shared_ptr<VideoTrack> remoteVideo;
    for (auto& r : pc->GetReceivers())
        if (auto t = std::dynamic_pointer_cast<VideoTrack>(r->track())) remoteVideo = t;
    ASSERT_TRUE(remoteVideo);
    remoteVideo->addOrUpdateSink(&received, {});
    MediaPump pump(audio, video);

    // Each call is a round trip to the peer. Without a report in time the value is null and reads
    // as 0 frames.
    auto nodeFrames = [&] { return node.report()["videoFrames"].asInt(); };
    ASSERT_TRUE(waitFor([&] { return nodeFrames() > 30 && received.frames() > 30; }, 60s))
        << "no media across the namespaces: node " << nodeFrames() << ", ours " << received.frames();

    // 10 % loss each way: pictures keep coming.
    ASSERT_TRUE(ns.setLoss(ns.a, 10) && ns.setLoss(ns.b, 10));
    int nodeBefore = nodeFrames(), oursBefore = received.frames();
    EXPECT_TRUE(waitFor([&] { return nodeFrames() > nodeBefore + 30 && received.frames() > oursBefore + 30; }, 60s))
        << "under loss: node +" << nodeFrames() - nodeBefore << ", ours +" << received.frames() - oursBefore;
    // Lost pictures were resent under their own ssrc; the report still has one
    // outbound stream per sender, each with its sender's counters.
    auto stats = standardStats(*pc);
    ASSERT_TRUE(stats);
    const auto outbound = stats->ofType("outbound-rtp");
    // One audio and one video transceiver were added, hence two streams.
    EXPECT_EQ(outbound.size(), 2u) << stats->toJson();
    for (const auto* s : outbound) EXPECT_FALSE(s->stringMember("trackIdentifier").empty()) << stats->toJson();

    // A 1.5 s cut, then the loss again: both directions recover.
    ASSERT_TRUE(ns.setLoss(ns.a, 100) && ns.setLoss(ns.b, 100));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(ns.setLoss(ns.a, 10) && ns.setLoss(ns.b, 10));
    // Fresh baselines after the cut: from 200 frames, say, a side must pass 230 to count as
    // recovered.
    nodeBefore = nodeFrames();
    oursBefore = received.frames();
    EXPECT_TRUE(waitFor([&] { return nodeFrames() > nodeBefore + 30 && received.frames() > oursBefore + 30; }, 60s))
        << "after the cut: node +" << nodeFrames() - nodeBefore << ", ours +" << received.frames() - oursBefore;

    // A cut that lasts is reported (the ICE agent alone kept saying "connected"), and the
    // path's return is reported too.
    auto up = [&] {
        return observer.iceState() == IceConnectionState::Connected ||
               observer.iceState() == IceConnectionState::Completed;
    };
    ASSERT_TRUE(up());
    ASSERT_TRUE(ns.setLoss(ns.a, 100) && ns.setLoss(ns.b, 100));
    EXPECT_TRUE(waitFor([&] { return observer.iceState() == IceConnectionState::Disconnected; }, 60s))
        << "still " << static_cast<int>(observer.iceState()) << " with the path cut";
    EXPECT_EQ(pc->peer_connection_state(), PeerConnectionState::Disconnected);
    ASSERT_TRUE(ns.setLoss(ns.a, 0) && ns.setLoss(ns.b, 0));
    EXPECT_TRUE(waitFor(up, 60s)) << "still " << static_cast<int>(observer.iceState()) << " with the path back";

    // Frames stop first, then the sink is taken off the track while it still exists, and the
    // connection closes last.
    pump.stop();
    remoteVideo->removeSink(&received);
    pc->Close();
}
