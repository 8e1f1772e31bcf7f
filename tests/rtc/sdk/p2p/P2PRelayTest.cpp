// Two of our clients talk through the meeting service's signaling relay: stream, message,
// unpublish, stop, and a new session after a remote stop.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "RelaySignalingChannel.h"
#include "TestService.h"
#include "platform/capture/VideoCapture.h"
#include "rtc/sdk/base/AudioEngine.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "rtc/sdk/base/Stream.h"
#include "rtc/sdk/base/ZuvAdmManager.h"
#include "platform/webrtc/WebRtcLog.h"

using namespace zuv::rtc;
using namespace zuv::rtc::p2p;

namespace {

// Polls every 20 ms on the calling thread while callbacks on other threads bring about the state
// the predicate looks at. It returns as soon as the predicate holds.
bool waitFor(const std::function<bool()>& pred, std::chrono::seconds timeout = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A last look after the deadline, as the condition may have come true during the final sleep.
    return pred();
}

struct FrameCounter : zuv::media::VideoSinkInterface {
    std::atomic<int> frames{0};
    void onFrame(const zuv::media::VideoFrame&) override { ++frames; }
};

struct AudioCounter : zuv::media::AudioSinkInterface {
    std::atomic<int> frames{0};
    void onAudioFrame(const zuv::media::AudioFrame&) override { ++frames; }
};

// One side of a conversation: a client and what its observer callbacks delivered, in order of
// arrival. The mutex guards both vectors, since callbacks append while the test looks.
struct Peer : P2PClientObserver {
    std::shared_ptr<P2PClient> client;
    std::mutex mutex;
    std::vector<std::shared_ptr<base::RemoteStream>> streams;
    std::vector<std::pair<std::string, std::string>> messages;

    void OnStreamAdded(std::shared_ptr<base::RemoteStream> s) override
    {
        std::lock_guard lock(mutex);
        streams.push_back(std::move(s));
    }
    void OnMessageReceived(const std::string& from, const std::string& m) override
    {
        std::lock_guard lock(mutex);
        messages.emplace_back(from, m);
    }
    // Returns null until stream i has arrived, so a wait can poll it. The pointer is copied under
    // the lock because a push_back may move the vector's storage.
    std::shared_ptr<base::RemoteStream> stream(std::size_t i)
    {
        std::lock_guard lock(mutex);
        return i < streams.size() ? streams[i] : nullptr;
    }
};

std::string relayUrl()
{
    Json::Value json;
    std::istringstream in(zuv::test::ServiceInfo::shared().controlGet("/p2p-relay"));
    Json::parseFromStream(Json::CharReaderBuilder(), in, &json, nullptr);
    return json["url"].asString();
}

// Brings a peer onto the relay under id. The observer and the allowed ids are set before Connect,
// as messages can come in once the socket is open.
void connect(Peer& peer, const std::string& id, const std::string& other)
{
    P2PClientConfiguration configuration;
    configuration.localIpAddresses = {"127.0.0.1"};
    peer.client = P2PClient::Create(configuration, std::make_shared<RelaySignalingChannel>(relayUrl()));
    peer.client->SetObserver(&peer);
    peer.client->SetAllowedRemoteIds({other});
    std::atomic<bool> done{false};
    peer.client->Connect(id, [&](const std::string& localId) { done = localId == id; }, {});
    // No wait here: RelaySignalingChannel reports success before its own Connect returns, so the
    // flag must be set by now.
    ASSERT_TRUE(done);
}

std::shared_ptr<base::LocalStream> cameraStream(bool audio)
{
    base::LocalCameraStreamParameters p;
    p.cameraId = zuv::capture::kTestPatternCameraId;
    p.width = 320;
    p.height = 240;
    p.fps = 30;
    p.audioEnabled = audio;
    int code = -1;
    auto stream = base::LocalStream::Create(p, code);
    EXPECT_EQ(code, 0);
    return stream;
}

// Returns -1 when the stream has no video track, otherwise the count once a sixth frame is in or
// the wait has timed out. A caller's check for more than 5 thus fails in both bad cases.
int framesOf(const std::shared_ptr<base::RemoteStream>& stream, FrameCounter& counter)
{
    const auto tracks = stream->MediaStream()->videoTracks();
    if (tracks.empty()) return -1;
    tracks[0]->addOrUpdateSink(&counter, {});
    waitFor([&] { return counter.frames > 5; });
    // The counter lives in the caller's scope, so the track must let go of it before this returns.
    tracks[0]->removeSink(&counter);
    return counter.frames;
}

}  // namespace

TEST(P2PRelayTest, StreamMessageStopAndAFreshSession)
{
    Peer alice, bob;
    connect(alice, "s12-alice", "s12-bob");
    connect(bob, "s12-bob", "s12-alice");

    auto stream = cameraStream(true);  // camera and the microphone of the audio device
    ASSERT_TRUE(stream);
    std::shared_ptr<P2PPublication> publication;
    alice.client->Publish("s12-bob", stream, [&](std::shared_ptr<P2PPublication> p) { publication = p; }, {});
    // The stream's arrival at bob and the publish callback at alice have no fixed order, so each
    // gets its own wait.
    ASSERT_TRUE(waitFor([&] { return bob.stream(0) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return publication != nullptr; }));
    const auto remote = bob.stream(0);
    EXPECT_EQ(remote->Origin(), "s12-alice");
    ASSERT_EQ(remote->MediaStream()->audioTracks().size(), 1u);
    FrameCounter frames;
    EXPECT_GT(framesOf(remote, frames), 5);
    // The microphone of the audio device module reaches the other side.
    AudioCounter audio;
    const auto audioTrack = remote->MediaStream()->audioTracks()[0];
    audioTrack->addSink(&audio);
    EXPECT_TRUE(waitFor([&] { return audio.frames > 20; }));
    audioTrack->removeSink(&audio);
    EXPECT_TRUE(base::ZuvAdmManager::GetInstance()->Recording());

    std::atomic<bool> acknowledged{false};
    alice.client->Send("s12-bob", "hello bob", [&] { acknowledged = true; }, {});
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(bob.mutex);
        return !bob.messages.empty();
    }));
    EXPECT_EQ(bob.messages[0], std::make_pair(std::string("s12-alice"), std::string("hello bob")));
    EXPECT_TRUE(waitFor([&] { return acknowledged.load(); }));

    // 0 is pending, 1 is success, and a failure stores the negated error type, such as -2403. The
    // wait ends on either outcome and the check below prints the code.
    std::atomic<int> unpublished{0};
    alice.client->Unpublish(
        "s12-bob", stream, [&] { unpublished = 1; },
        [&](std::unique_ptr<base::Exception> e) { unpublished = -e->Type(); });
    ASSERT_TRUE(waitFor([&] { return unpublished != 0; }));
    EXPECT_EQ(unpublished, 1);

    // The receiving channel's log line is the one sign of its taking a close.
    const auto remoteStops = std::make_shared<std::atomic<int>>(0);
    // Taps the log for its lifetime. Being scoped, it resets sink and level even when an ASSERT
    // leaves the test early, and the sink shares ownership of the counter, so a late line still
    // has one to raise.
    struct LogWatch {
        explicit LogWatch(std::shared_ptr<std::atomic<int>> count)
        {
            zuv::webrtc::setMinLogSeverity(zuv::webrtc::LogSeverity::Info);
            zuv::webrtc::setLogSink([count](zuv::webrtc::LogSeverity severity, const std::string& line) {
                if (line.find("OnRemoteStop") != std::string::npos) ++*count;
                if (severity >= zuv::webrtc::LogSeverity::Warning) std::fprintf(stderr, "[webrtc] %s\n", line.c_str());
            });
        }
        ~LogWatch()
        {
            zuv::webrtc::setLogSink({});
            zuv::webrtc::setMinLogSeverity(zuv::webrtc::LogSeverity::Warning);
        }
    } watch(remoteStops);
    // The watch must be in place before this stop, or the log line it causes could be missed.
    alice.client->Stop("s12-bob");
    EXPECT_FALSE(alice.client->HasChannel("s12-bob"));
    // This can hold before alice's close has arrived, so it shows that bob has his channel but not
    // that the close was taken; hence the second wait, on the log count.
    ASSERT_TRUE(waitFor([&] { return bob.client->HasChannel("s12-alice"); }));

    // Bob answers with a stream of his own over the channel alice closed: a new session, once
    // his channel has taken her close (a publish queued before it goes with the old session).
    ASSERT_TRUE(waitFor([&] { return remoteStops->load() >= 1; })) << "Bob's channel never took Alice's close";
    std::atomic<bool> published{false};
    // Video only, so that the microphone check at the end depends on alice's stream alone.
    bob.client->Publish("s12-alice", cameraStream(false),
                        [&](std::shared_ptr<P2PPublication>) { published = true; }, {});
    ASSERT_TRUE(waitFor([&] { return alice.stream(0) != nullptr; }));
    EXPECT_TRUE(waitFor([&] { return published.load(); }));
    EXPECT_EQ(alice.stream(0)->Origin(), "s12-bob");
    FrameCounter back;
    EXPECT_GT(framesOf(alice.stream(0), back), 5);

    alice.client->Disconnect({}, {});
    bob.client->Disconnect({}, {});
    // The last track that read the microphone is gone: capture stops.
    publication.reset();
    // The test's own references would otherwise last until the end of the scope and could keep the
    // microphone track alive during the wait below.
    stream.reset();
    alice.client.reset();
    bob.client.reset();
    EXPECT_TRUE(waitFor([] { return !base::ZuvAdmManager::GetInstance()->Recording(); }));
}

// A closed session's remote audio leaves the mix at once, though its channel stays for the
// next session: else the speaker keeps playing an ended track.
TEST(P2PRelayTest, RemoteStopTakesTheAudioOutOfTheMix)
{
    Peer alice, bob;
    connect(alice, "s12-frank", "s12-grace");
    connect(bob, "s12-grace", "s12-frank");
    // Both peers live in one process and share this mix and device. Just alice publishes, with one
    // audio track, which makes the expected count 1.
    auto& audio = base::PeerConnectionDependencyFactory::GetInstance()->Audio();
    auto* device = base::ZuvAdmManager::GetInstance();

    auto stream = cameraStream(true);
    ASSERT_TRUE(stream);
    alice.client->Publish("s12-grace", stream, {}, {});
    ASSERT_TRUE(waitFor([&] { return bob.stream(0) != nullptr; }));
    // Audio is seen present and playing first; otherwise the checks after the stop could pass with
    // audio that never started.
    ASSERT_TRUE(waitFor([&] { return audio.RemoteTrackCount() == 1; }));
    EXPECT_TRUE(waitFor([&] { return device->Playing(); }));

    alice.client->Stop("s12-grace");
    EXPECT_TRUE(waitFor([&] { return audio.RemoteTrackCount() == 0; }));
    EXPECT_TRUE(waitFor([&] { return !device->Playing(); }));
    EXPECT_TRUE(bob.client->HasChannel("s12-frank"));

    alice.client->Disconnect({}, {});
    bob.client->Disconnect({}, {});
}

TEST(P2PRelayTest, CloseFromAUserWithoutChannelMakesNone)
{
    Peer alice;
    // The messages below go straight to the client, as if the relay had delivered them. Their
    // order matters: the close from s12-dave must come while he has no channel, since his chat-ua
    // at the end creates one.
    connect(alice, "s12-carol", "s12-dave");
    // A close as another writer lays it out, and messages of a user who is not allowed.
    alice.client->OnMessage("{\n\t\"type\" : \"chat-closed\"\n}", "s12-dave");
    EXPECT_FALSE(alice.client->HasChannel("s12-dave"));
    // The same text as the next message, so the allowed list alone decides which sender gets a
    // channel.
    alice.client->OnMessage(R"({"type":"chat-ua","data":{}})", "s12-mallory");
    EXPECT_FALSE(alice.client->HasChannel("s12-mallory"));
    alice.client->OnMessage(R"({"type":"chat-ua","data":{}})", "s12-dave");
    EXPECT_TRUE(alice.client->HasChannel("s12-dave"));
    alice.client->Disconnect({}, {});
}

TEST(P2PRelayTest, OperationsBeforeConnect)
{
    auto client = P2PClient::Create({}, std::make_shared<RelaySignalingChannel>(relayUrl()));
    std::string failure;
    // The stream is null, yet the missing connection is what gets reported. The string is read
    // without a wait, so the failure callback has to run inside Publish.
    client->Publish("s12-erin", nullptr, {}, [&](std::unique_ptr<base::Exception> e) {
        failure = std::to_string(e->Type()) + " " + e->Message();
    });
    EXPECT_EQ(failure, "2403 PeerClient hasn't connected to a signaling server.");
    EXPECT_FALSE(client->HasChannel("s12-erin"));
    client->Stop("s12-erin");  // silently nothing
    EXPECT_FALSE(client->HasChannel("s12-erin"));

    std::atomic<int> stats{0};
    // Unlike Publish and Stop, asking for statistics creates the channel even without a
    // connection. The answer may come later, hence the atomic and the wait; 1 would mean success.
    client->GetConnectionStats(
        "s12-erin", [&](const zuv::webrtc::StatsReports&) { stats = 1; },
        [&](std::unique_ptr<base::Exception> e) { stats = e->Type(); });
    EXPECT_TRUE(waitFor([&] { return stats != 0; }));
    EXPECT_EQ(stats, kP2PClientSessionFailure);  // the session's own code is not passed on
    EXPECT_TRUE(client->HasChannel("s12-erin"));
}
