// Media sessions against the local conference server with real media: publishing a test camera
// and a tone, subscribing to the scripted participant, unpublishing, and renegotiations on one
// connection in single-connection mode.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../../SignalingTestSupport.h"
#include "platform/capture/VideoCapture.h"
#include "platform/webrtc/MediaSource.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "rtc/sdk/conference/ConferencePeerConnectionChannel.h"
#include "rtc/sdk/base/SdpRedaction.h"
#include "rtc/sioclient/sio_json.h"

namespace {

using namespace std::chrono_literals;
using namespace zuv::rtc::conference;
using zuv::test::waitFor;
namespace base = zuv::rtc::base;

// Id under which the service offers its own ready-made stream, so a subscription can be tried
// without publishing first.
const char* kScripted = "scripted-participant-stream";

// Hands each "progress" to the channel of its session, as the conference client does, and keeps
// the track announcements.
class ProgressRouter final : public ConferenceSocketSignalingChannelObserver {
public:
    // A channel must be added before its session is set up, or the progress for its session finds
    // no receiver. The router then shares ownership of it until the list is cleared.
    void add(std::shared_ptr<ConferencePeerConnectionChannel> channel)
    {
        std::lock_guard<std::mutex> lock(mutex);
        channels.push_back(std::move(channel));
    }
    // Copies of the announcements of one session type, such as "track-added", in order of arrival.
    // Copies let the caller read them while more come in.
    std::vector<Json::Value> notices(const std::string& session_type)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Json::Value> out;
        for (const auto& n : extension)
            if (n["extensionInfo"]["sessionType"].asString() == session_type) out.push_back(n);
        return out;
    }

    void OnSignalingMessage(ConstMessage m) override
    {
        if (!m || !m->is_object()) return;
        auto copy = std::const_pointer_cast<sio::message>(m);
        const auto& map = copy->get_map();
        // A missing key gives a null pointer, so the tests below can be written as plain
        // conditions.
        auto get = [&](const char* key) {
            auto it = map.find(key);
            return it == map.end() ? nullptr : it->second;
        };
        const auto id = get("id");
        const auto status = get("status");
        if (!id || !status || !id->is_string() || !status->is_string()) return;
        std::shared_ptr<ConferencePeerConnectionChannel> channel;
        {
            // The lock covers the lookup and the record, not the calls into the channel further
            // down: the mutex is not recursive, and a handler that came back to the router would
            // block. The copied pointer keeps the channel alive meanwhile.
            std::lock_guard<std::mutex> lock(mutex);
            for (const auto& c : channels)
                if (c->GetSessionId() == id->get_string()) channel = c;
            // Kept before the channel is checked, so an announcement is recorded even when no
            // channel has its session id.
            if (get("extensionInfo")) extension.push_back(zuv::test::parseJson(sio::json::write(copy)));
        }
        if (!channel) return;
        // Translates the service's status into what a channel takes: "soac" passes its data on,
        // "ready" becomes "success" and "error" becomes "failure" with the text, or an empty one
        // if the data is no string. A "ready" with extensionInfo is a track announcement and must
        // not be taken for the session's success.
        if (status->get_string() == "soac" && get("data"))
            channel->OnSignalingMessage(get("data"), "");
        else if (status->get_string() == "ready" && !get("extensionInfo"))
            channel->OnSignalingMessage(sio::string_message::create("success"), "");
        else if (status->get_string() == "error")
            channel->OnSignalingMessage(
                sio::string_message::create("failure"),
                get("data") && get("data")->is_string() ? get("data")->get_string() : "");
    }

    void OnUserJoined(ConstMessage) override {}
    void OnUserLeft(ConstMessage) override {}
    void OnUserUpdated(ConstMessage) override {}
    void OnStreamAdded(ConstMessage) override {}
    void OnStreamRemoved(ConstMessage) override {}
    void OnStreamUpdated(ConstMessage) override {}
    void OnServerDisconnected(ConstMessage) override {}
    void OnCustomMessage(const std::string&, const std::string&, const std::string&) override {}
    // The service's word that a session's transport went, handed on as the conference client does.
    void OnStreamError(ConstMessage m) override
    {
        // The notice names the session under "streamId". A message without that key, or with
        // something other than a string there, is ignored.
        if (!m || !m->is_object()) return;
        const auto& map = std::const_pointer_cast<sio::message>(m)->get_map();
        const auto found = map.find("streamId");
        if (found == map.end() || !found->second || !found->second->is_string()) return;
        const auto id = found->second;
        std::shared_ptr<ConferencePeerConnectionChannel> channel;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const auto& c : channels)
                if (c->GetSessionId() == id->get_string()) channel = c;
        }
        // Called outside the lock, as for progress. The text is fixed here and reappears in the
        // expected error of the consent test, so the two must change together.
        if (channel) channel->OnStreamError("MCU reported an error was occurred for certain stream.");
    }
    void OnStreamId(const std::string&, const std::string&) override {}
    void OnSubscriptionId(const std::string&, const std::string&) override {}
    void OnConferenceUpdate(ConstMessage) override {}
    void OnRequestOpenDevice(ConstMessage) override {}
    void OnControlledMute(ConstMessage) override {}
    void OnRelogin(ConstMessage, ConstMessage) override {}
    void OnServerReconnect(ConstMessage) override {}
    void OnRecordAdded(ConstMessage) override {}
    void OnRecordRemoved(ConstMessage) override {}
    void OnFreeLayout(const std::string&) override {}
    void OnBlackboardSnap(const std::string&) override {}
    void OnLiveEvent(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
    }
    void OnLogCommand(const std::string&) override {}
    void OnLink(const std::string&) override {}
    void OnUnLink(const std::string&) override {}
    void OnWhiteboardStreams(const std::string&) override {}
    void OnResetChatroom(const std::string&) override {}
    void OnNetworkStatus(const std::string&) override {}
    void OnLinkStatus(const std::string&) override {}
    void OnBanLive(const std::string&) override {}
    void OnResourceUpdated(ConstMessage) override {}
    void OnGroupMessage(const std::string&, ConstMessage) override {}

    // Guards both lists below, which the test's thread reads while signaling messages arrive.
    std::mutex mutex;
    // Strong references: resetting a test's own pointer does not destroy a channel while it is
    // listed here.
    std::vector<std::shared_ptr<ConferencePeerConnectionChannel>> channels;
    std::vector<Json::Value> extension;
};

// One call's outcome.
struct Outcome {
    std::mutex mutex;
    std::vector<std::string> list;
    // Success and failure go into one list as "ok ..." or "fail ...", so a second, unwanted
    // callback shows up as an extra entry. The callbacks point at this object, which must outlive
    // the call.
    ConferencePeerConnectionChannel::TextCallback ok()
    {
        return [this](const std::string& t) { add("ok " + t); };
    }
    ConferencePeerConnectionChannel::ExceptionCallback fail()
    {
        return [this](std::unique_ptr<Exception> e) { add("fail " + e->Message()); };
    }
    void add(std::string s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        list.push_back(std::move(s));
    }
    std::vector<std::string> get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return list;
    }
    // True after a failure as well as a success. Waiting on it just means that the call has ended,
    // so the tests go on to check what the entry says.
    bool done() { return !get().empty(); }
};

// A 440 Hz tone, pushed in 10 ms frames while it lives.
class Tone {
public:
    // The default amplitude of 9000 gives an RMS of about 9000 / 1.414 = 6360, far above the level
    // of 1000 that the tests ask for.
    explicit Tone(double amplitude = 9000) : source(zuv::webrtc::AudioSource::create())
    {
        thread = std::thread([this, amplitude] {
            // Samples sent so far, which carries the phase from frame to frame. One frame holds
            // 440 * 480 / 48000 = 4.4 periods, so starting each at zero would break the sine at
            // every frame edge.
            int offset = 0;
            auto next = std::chrono::steady_clock::now();
            while (!stop) {
                zuv::media::AudioFrame frame;
                // 10 ms at 48000 samples a second.
                frame.samples.resize(480);
                for (int i = 0; i < 480; ++i)
                    frame.samples[i] =
                        static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * 440 * (offset + i) / 48000.0));
                offset += 480;
                source->pushFrame(frame);
                // The deadline advances by a fixed step instead of counting from now, so time
                // spent making a frame does not add up and a late frame is followed by quicker
                // ones until the pace is regained.
                next += 10ms;
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~Tone()
    {
        // The thread uses this object's members, so it has to be finished before they go. It
        // notices the flag after its current sleep, normally within 10 ms.
        stop = true;
        thread.join();
    }
    std::shared_ptr<zuv::webrtc::AudioSource> source;

private:
    std::atomic<bool> stop{false};
    std::thread thread;
};

struct FrameCounter : zuv::media::VideoSinkInterface {
    // Atomic because frames are counted on a media thread while the test polls the number.
    std::atomic<int> frames{0};
    void onFrame(const zuv::media::VideoFrame&) override { ++frames; }
};

struct EnergyMeter : zuv::media::AudioSinkInterface {
    std::atomic<int> frames{0};
    // Highest RMS of a single frame so far. It never falls, so silence at the start or a later gap
    // does not spoil a check that the tone arrived.
    std::atomic<int> loudest{0};
    void onAudioFrame(const zuv::media::AudioFrame& frame) override
    {
        ++frames;
        const int rms = static_cast<int>(frame.rms());
        if (rms > loudest) loudest = rms;
    }
};

// A subscribed stream's one picture and one sound track, metered while this lives.
struct Metered {
    // Both tracks stay null until the subscription has delivered them, which the destructor allows
    // for when a set-up fails halfway.
    std::shared_ptr<zuv::webrtc::VideoTrack> video;
    std::shared_ptr<zuv::webrtc::AudioTrack> audio;
    FrameCounter frames;
    EnergyMeter energy;
    // The tracks hold plain pointers to the two meters and may live on elsewhere. The destructor's
    // body runs before the members are destroyed, so the sinks are detached while they still
    // exist.
    ~Metered()
    {
        if (video) video->removeSink(&frames);
        if (audio) audio->removeSink(&energy);
    }
};

// What is wrong with a session description: a media section with other than one mid, or a line
// repeated within its section (the session part counts as one). Empty when nothing is.
std::string sdpFaults(const std::string& sdp)
{
    std::istringstream lines(sdp);
    std::string line, faults;
    // Lines of the current section only, cleared at each "m=". The same ssrc line in the audio and
    // in the video section is therefore no fault.
    std::set<std::string> seen;
    int section = 0, mids = 0;
    // Judges the section that has just ended. Section 0 is the session part, which needs no mid.
    auto closeSection = [&] {
        if (section > 0 && mids != 1) faults += "section " + std::to_string(section) + ": " + std::to_string(mids) + " mids; ";
    };
    while (std::getline(lines, line)) {
        // getline cuts at the line feed, so the carriage return of an SDP line ending is still
        // there. Taking it off makes lines equal whichever ending they had.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.rfind("m=", 0) == 0) {
            closeSection();
            ++section;
            mids = 0;
            seen.clear();
        }
        if (line.rfind("a=mid:", 0) == 0) ++mids;
        // The insertion fails when the line is already in the set. Two "a=mid:0" lines in section
        // 1 thus give two faults: the repeat here and "section 1: 2 mids" when the section closes.
        if (!seen.insert(line).second) faults += "section " + std::to_string(section) + " repeats \"" + line + "\"; ";
    }
    // No "m=" follows the last section, so it has to be closed by hand.
    closeSection();
    return faults;
}

TEST(SdpCheck, FindsRepeatedMidsAndLines)
{
    // The ssrc line stands in both sections on purpose: it must pass here, while the same line
    // twice in one section must not.
    const std::string clean = "v=0\r\ns=-\r\nm=audio 9 UDP 111\r\na=mid:0\r\na=ssrc:1 cname:x\r\n"
                              "m=video 9 UDP 96\r\na=mid:1\r\na=ssrc:1 cname:x\r\n";
    EXPECT_EQ(sdpFaults(clean), "");
    EXPECT_NE(sdpFaults("v=0\r\nm=audio 9 UDP 111\r\na=mid:0\r\na=mid:0\r\n"), "");
    EXPECT_NE(sdpFaults("v=0\r\nm=audio 9 UDP 111\r\na=mid:0\r\na=ssrc:1 cname:x\r\na=ssrc:1 cname:x\r\n"), "");
    EXPECT_NE(sdpFaults("v=0\r\nm=audio 9 UDP 111\r\n"), "");
    // What the channel sends has its repeats taken out, section by section.
    EXPECT_EQ(zuv::rtc::base::WithoutRepeatedLines("v=0\r\nm=audio 9 UDP 111\r\na=mid:0\r\na=ssrc:1 cname:x\r\na=mid:0\r\n"
                                   "a=ssrc:1 cname:x\r\nm=video 9 UDP 96\r\na=mid:1\r\na=ssrc:1 cname:x\r\n"),
              "v=0\r\nm=audio 9 UDP 111\r\na=mid:0\r\na=ssrc:1 cname:x\r\n"
              "m=video 9 UDP 96\r\na=mid:1\r\na=ssrc:1 cname:x\r\n");
}

// Fixture with one service for the whole suite and a fresh signaling connection, router and queue
// for each test. Tests make channels with channel(), which ties them to all three, and compare
// what the client reports with what the service says over its control interface.
class ConferenceMedia : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        service = new zuv::test::PrivateService();
        control = new zuv::test::ConferenceControl(*service);
    }
    static void TearDownTestSuite()
    {
        // The control was built on a reference to the service, so it goes first.
        delete control;
        delete service;
    }
    void SetUp() override
    {
        // The service outlives the single test, so what an earlier one left there is reset before
        // this one joins.
        control->reset();
        signaling = std::make_shared<ConferenceSocketSignalingChannel>();
        // The router listens before the connection is made, so no notice can come before there is
        // someone to take it.
        signaling->AddObserver(router);
        Outcome joined;
        signaling->Connect(
            control->token(), "{}", [&](sio::message::ptr) { joined.add("ok"); }, joined.fail());
        // ASSERT in SetUp also keeps the test body from running: without a joined connection its
        // failures would say nothing.
        ASSERT_TRUE(waitFor([&] { return joined.done(); }));
        ASSERT_EQ(joined.get(), std::vector<std::string>{"ok"});
    }
    void TearDown() override
    {
        // Every offer and answer the channels sent the server (publish, subscribe, renegotiation)
        // has one mid a media section and no line twice.
        int descriptions = 0;
        for (const auto& e : zuv::test::parseJson(service->controlGet("/conference/events"))) {
            if (e["event"].asString() != "soac") continue;
            const Json::Value& signaling = e["args"][0]["signaling"];
            // Candidates travel as "soac" events too but have no sdp text, so they are passed
            // over.
            if (!signaling["sdp"].isString()) continue;
            ++descriptions;
            EXPECT_EQ(sdpFaults(signaling["sdp"].asString()), "")
                << signaling["type"].asString() << ":\n" << signaling["sdp"].asString();
        }
        // Goes into the test's report, where a run that found no description to check can be told
        // from one that checked several.
        RecordProperty("descriptions_checked", descriptions);
        // No progress is being handed over once the router is off the channel.
        signaling->RemoveObserver(router);
        // The list is emptied under the lock and the channels are released outside it. By now the
        // test body's own pointers are gone, so these are normally the last ones, and they go
        // before the signaling connection does.
        std::vector<std::shared_ptr<ConferencePeerConnectionChannel>> channels;
        {
            std::lock_guard<std::mutex> lock(router.mutex);
            channels.swap(router.channels);
        }
        for (auto& c : channels) c->ResetEventQueue();
        channels.clear();
        signaling.reset();
    }
    std::shared_ptr<ConferencePeerConnectionChannel> channel(bool single_pc = false)
    {
        base::ChannelConfiguration configuration;
        configuration.enableSinglePc = single_pc;
        auto c = std::make_shared<ConferencePeerConnectionChannel>(configuration, signaling, queue);
        // Without this the channel would send its offer but never get the answer, since the router
        // is what hands progress on.
        router.add(c);
        return c;
    }
    // The camera test pattern, with the tone when asked.
    std::shared_ptr<base::LocalStream> stream(bool camera, Tone* tone, const std::string& label)
    {
        auto factory = base::PeerConnectionDependencyFactory::GetInstance();
        auto media = factory->CreateLocalMediaStream(label);
        if (camera) {
            base::LocalCameraStreamParameters p;
            p.cameraId = zuv::capture::kTestPatternCameraId;
            p.width = 320;
            p.height = 240;
            // The sound is to come from the tone alone, so no audio is asked of the camera stream.
            p.audioEnabled = false;
            // Starts as a failure value, so the check for 0 also proves that Create set it.
            int code = -1;
            // Only the camera's tracks move on to the new stream, so the stream that made them is
            // kept here for the length of the test.
            cameras.push_back(base::LocalStream::Create(p, code));
            EXPECT_EQ(code, 0);
            for (const auto& track : cameras.back()->MediaStream()->videoTracks()) media->addTrack(track);
        }
        if (tone) media->addTrack(factory->CreateLocalAudioTrack(label + "-tone", tone->source));
        return std::make_shared<base::LocalStream>(
            media, base::StreamSourceInfo{base::AudioSourceInfo::kMic, base::VideoSourceInfo::kCamera});
    }
    // Subscribes the stream on a session of its own and meters its tracks.
    void subscribeMetered(const std::shared_ptr<base::RemoteStream>& remote,
                          std::shared_ptr<ConferencePeerConnectionChannel>& subscriber, Metered& m)
    {
        // The channel goes out through the parameter at once, so the caller holds the session even
        // if a later step fails. A failed ASSERT leaves just this helper, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        subscriber = channel();
        Outcome subscribed;
        subscriber->Subscribe({remote}, {base::SubscribeOptions{}}, subscribed.ok(), subscribed.fail());
        ASSERT_TRUE(waitFor([&] { return subscribed.done(); }));
        ASSERT_EQ(subscribed.get()[0].rfind("ok ", 0), 0u) << subscribed.get()[0];
        // Success of the call and arrival of the media are separate events, so the stream is
        // waited for on its own.
        ASSERT_TRUE(waitFor([&] { return remote->MediaStream() != nullptr; }));
        const auto video = remote->MediaStream()->videoTracks();
        const auto audio = remote->MediaStream()->audioTracks();
        ASSERT_EQ(video.size(), 1u);
        ASSERT_EQ(audio.size(), 1u);
        m.video = video[0];
        m.audio = audio[0];
        // The meters are registered by address: the Metered passed in must stay where it is until
        // its destructor has detached them.
        m.video->addOrUpdateSink(&m.frames, {});
        m.audio->addSink(&m.energy);
    }
    // A publication's picture and tone reach a second session subscribing it by its id.
    void publisherReachesSubscriber()
    {
        Tone tone(2000);  // RMS about 1400; the scripted participant's is about 6950
        auto publisher = channel();
        Outcome published;
        publisher->Publish({stream(true, &tone, "quiet-av")}, {base::PublishOptions{}}, published.ok(), published.fail());
        ASSERT_TRUE(waitFor([&] { return published.done(); }));
        const std::string id = publisher->GetSessionId();
        // Subscribing starts once the service holds more than 10 frames of each kind, so a later
        // lack of media points at the forwarding and not at the publisher.
        ASSERT_TRUE(waitFor([&] {
            const auto s = serverSession(id);
            return s["received"]["audioFrames"].asInt() > 10 && s["received"]["videoFrames"].asInt() > 10;
        }));

        std::shared_ptr<ConferencePeerConnectionChannel> subscriber;
        Metered m;
        ASSERT_NO_FATAL_FAILURE(subscribeMetered(std::make_shared<base::RemoteStream>(id, "u-publisher"), subscriber, m));
        // The level of 700 is half of the publisher's 1400 or so, which leaves room for coding
        // losses but not for silence. The upper limit of 3000 below lies between the two tones, so
        // it tells whose sound arrived.
        EXPECT_TRUE(waitFor([&] { return m.frames.frames > 10 && m.energy.frames > 200 && m.energy.loudest > 700; }))
            << m.frames.frames << " frames, " << m.energy.frames << " audio frames, loudest " << m.energy.loudest;
        EXPECT_LT(m.energy.loudest, 3000) << "the scripted participant's tone came instead of the publisher's";
    }
    Json::Value serverSession(const std::string& id)
    {
        const auto media = zuv::test::parseJson(service->controlGet("/conference/media"));
        for (const auto& s : media["sessions"])
            if (s["id"].asString() == id) return s;
        // A null value for an unknown session. Looking up keys in it gives null again and asInt
        // gives 0, so polling code can read counters before the session exists, and isNull tells
        // that it has ended.
        return Json::Value();
    }

    // Static because the suite's set-up and tear-down run without a fixture object.
    static zuv::test::PrivateService* service;
    static zuv::test::ConferenceControl* control;
    // One queue for all channels of a test, handed to each by channel().
    std::shared_ptr<zuv::platform::SerialQueue> queue =
        std::make_shared<zuv::platform::SerialQueue>("ConferenceClientEventQueue");
    ProgressRouter router;
    std::shared_ptr<ConferenceSocketSignalingChannel> signaling;
    std::vector<std::shared_ptr<base::LocalStream>> cameras;
};
zuv::test::PrivateService* ConferenceMedia::service = nullptr;
zuv::test::ConferenceControl* ConferenceMedia::control = nullptr;

// Runs the same fixture in a network namespace whose sole interface is loopback. Where that can't
// be had, inNamespace stays false and the tests are skipped instead of failing.
class OfflineConferenceMedia : public ConferenceMedia {
protected:
    static void SetUpTestSuite()
    {
        // Before the service and any media thread start, so all of them live in the namespace.
        if (geteuid() != 0 || unshare(CLONE_NEWNET) != 0) return;
        // Loopback is down in a new namespace. Any socket will do for the interface requests that
        // bring it up.
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request{};
        std::snprintf(request.ifr_name, IFNAMSIZ, "lo");
        // Reads the flags, adds IFF_UP and writes them back, so the other flags are kept. The
        // chain stops at the first step that fails and leaves up false.
        const bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                        (request.ifr_flags |= IFF_UP, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
        if (fd >= 0) close(fd);
        if (!up) return;
        // Set after loopback is up, since from here on the tests are allowed to run.
        inNamespace = true;
        ConferenceMedia::SetUpTestSuite();
    }
    void SetUp() override
    {
        // GTEST_SKIP returns from this function, so the fixture's own set-up does not run.
        if (!inNamespace) GTEST_SKIP() << "needs root and a network namespace of its own";
        ConferenceMedia::SetUp();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped SetUp as well. The fixture's version uses the
        // service and the signaling connection, which were not made in that case.
        if (inNamespace) ConferenceMedia::TearDown();
    }
    static bool inNamespace;
};
bool OfflineConferenceMedia::inNamespace = false;

TEST_F(ConferenceMedia, PublishedCameraAndToneReachTheServerUntilUnpublished)
{
    Tone tone;
    auto local = stream(true, &tone, "local-av");
    auto publisher = channel();
    Outcome published;
    publisher->Publish({local}, {base::PublishOptions{}}, published.ok(), published.fail());
    ASSERT_TRUE(waitFor([&] { return published.done(); }));
    const auto outcome = published.get();
    ASSERT_EQ(outcome.size(), 1u);
    ASSERT_EQ(outcome[0].rfind("ok ", 0), 0u) << outcome[0];
    // Cuts off the three characters of "ok " and leaves the session id that the publish reported.
    const std::string id = outcome[0].substr(3);
    EXPECT_EQ(publisher->GetSessionId(), id);

    ASSERT_TRUE(waitFor([&] {
        const auto s = serverSession(id);
        return s["received"]["videoFrames"].asInt() > 10 && s["received"]["audioRms"].asInt() > 1000;
    })) << zuv::test::parseJson(service->controlGet("/conference/media")).toStyledString();
    const auto added = router.notices("track-added");
    // One announcement covers the whole stream: it lists the audio and the video ssrcs together.
    ASSERT_EQ(added.size(), 1u);
    const auto& info = added[0]["extensionInfo"];
    EXPECT_EQ(info["direction"].asString(), "in");
    EXPECT_EQ(info["transportId"].asString(), id);
    EXPECT_EQ(info["streamFromId"].asString(), "local-av");
    EXPECT_EQ(info["audioSsrcs"].size(), 1u);
    EXPECT_GE(info["videoSsrcs"].size(), 1u);  // with the retransmission ssrc

    Outcome unpublished;
    publisher->Unpublish(
        id, [&] { unpublished.add("ok"); }, unpublished.fail());
    ASSERT_TRUE(waitFor([&] { return unpublished.done(); }));
    EXPECT_EQ(unpublished.get(), std::vector<std::string>{"ok"});
    // The client's success and the end of the session on the service are checked apart, as the
    // second may come a little later.
    EXPECT_TRUE(waitFor([&] { return serverSession(id).isNull(); }));
    EXPECT_TRUE(waitFor([&] { return router.notices("track-removed").size() == 1; }));
    // Nothing more reaches the caller: the publish had one outcome.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(published.get().size(), 1u);
}

TEST_F(ConferenceMedia, SubscribedScriptedParticipantDeliversPictureAndToneAndRenegotiates)
{
    std::shared_ptr<ConferencePeerConnectionChannel> subscriber;
    Metered m;
    ASSERT_NO_FATAL_FAILURE(subscribeMetered(std::make_shared<base::RemoteStream>(kScripted, "scripted"), subscriber, m));
    auto& frames = m.frames;
    auto& energy = m.energy;
    EXPECT_TRUE(waitFor([&] { return frames.frames > 10 && energy.loudest > 1000; }))
        << frames.frames << " frames, loudest " << energy.loudest;

    // A renegotiation on the running session: answered, and media keeps flowing.
    Outcome restarted;
    subscriber->TryIceRestart(restarted.ok(), restarted.fail());
    ASSERT_TRUE(waitFor([&] { return restarted.done(); }));
    EXPECT_EQ(restarted.get(), std::vector<std::string>{"ok Ice restart success."});
    // Counted from after the restart was confirmed, so the next ten frames must have come over the
    // renegotiated session.
    const int before = frames.frames;
    EXPECT_TRUE(waitFor([&] { return frames.frames > before + 10; }));
    // Two entries are the first offer and the restart, which shows that the running session was
    // reused and not replaced.
    const auto negotiations = serverSession(subscriber->GetSessionId())["negotiations"];
    ASSERT_EQ(negotiations.size(), 2u);
    EXPECT_EQ(negotiations[1]["offerType"].asString(), "restart");

    // Without forwarding the picture stops arriving.
    control->post("/conference/media/forwarding", R"({"enabled":false})");
    // Frames already on their way drain first: the picture stops once 700 ms bring at most two.
    int stopped = frames.frames;
    // Each round takes a new starting count. Going from 120 to 123 in 700 ms means another round,
    // from 123 to 124 ends the wait. After 60 s the check below fails on the last round's count.
    for (const auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
        stopped = frames.frames;
        std::this_thread::sleep_for(700ms);
        if (frames.frames - stopped <= 2) break;
    }
    EXPECT_LE(frames.frames - stopped, 2);
    // The switch belongs to the service, which the suite shares, so it is turned back on.
    control->post("/conference/media/forwarding", R"({"enabled":true})");
}

// A subscription given up while its offer waits for the service (the caller left, or ended it
// before it was confirmed) ends its session there too: the service forwards to no one.
TEST_F(ConferenceMedia, ASubscriptionGivenUpInItsSetUpEndsItsSessionOnTheService)
{
    control->ack("soac", R"({"kind":"hold"})", 1);  // the offer is neither answered nor acknowledged
    auto subscriber = channel();
    Outcome subscribed;
    subscriber->Subscribe({std::make_shared<base::RemoteStream>(kScripted, "scripted")}, {base::SubscribeOptions{}},
                          subscribed.ok(), subscribed.fail());
    std::string id;
    // Waits until the service has both the session and this session's offer. Giving up earlier
    // would try a different stage of the set-up.
    ASSERT_TRUE(waitFor([&] {
        id = subscriber->GetSessionId();
        if (id.empty() || serverSession(id).isNull()) return false;
        for (const auto& e : control->eventsNamed("soac"))
            if (e["args"][0]["id"].asString() == id) return true;
        return false;
    }));
    {
        // The router's reference has to go first; otherwise the reset below would not destroy the
        // channel, and the end of the session depends on that.
        std::lock_guard<std::mutex> lock(router.mutex);
        router.channels.clear();
    }
    subscriber.reset();
    EXPECT_TRUE(waitFor([&] { return serverSession(id).isNull(); })) << "the service keeps the session";
    // Lets the held offer go after all. Even then the caller's callbacks must stay silent.
    control->post("/conference/release", "{}");
    EXPECT_FALSE(subscribed.done()) << "a set-up given up reports nothing";
}

// A publication whose path died (the service hears and answers nothing of it) is found within a
// consent period: the service's, when it ends the session and says so, or the client's own (30 s
// without a packet) when the service waits longer. One stream error, from which the engine
// publishes again.
TEST_F(ConferenceMedia, APublicationThatGoesUnheardBecomesAStreamErrorWithinTheConsentPeriod)
{
    struct Errors : ConferencePeerConnectionChannelObserver {
        std::mutex mutex;
        std::vector<std::string> messages;
        void OnStreamError(std::shared_ptr<base::Stream> stream, std::shared_ptr<Exception> e, const std::string&,
                           const std::string&) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Written as "label: message", so one comparison shows both which stream failed and
            // why.
            messages.push_back((stream ? stream->Id() : "?") + ": " + (e ? e->Message() : ""));
        }
        std::vector<std::string> get()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return messages;
        }
    };
    // Bad requests are refused with a message, here an unknown session and a number given as a
    // string. The steps below rely on this when they check the reply for the value they set.
    EXPECT_EQ(zuv::test::parseJson(control->post("/conference/media/hold", R"({"session":"none"})"))["message"],
              "no such media session");
    EXPECT_EQ(zuv::test::parseJson(control->post("/conference/media/consent", R"({"ms":"5"})"))["message"],
              "ms from 100 to 3600000");
    struct Case {
        int serviceConsentMs;
        std::chrono::seconds earliest, latest;
        const char* error;
    };
    // With 5 s the service gives up first and its notice comes through the router. With 60 s the
    // client's own 30 s run out first, inside the window of 25 to 40 s, and the channel reports
    // the failure itself.
    const Case cases[] = {
        {5000, 4s, 15s, "MCU reported an error was occurred for certain stream."},
        {60000, 25s, 40s, "Stream ICE connection failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        ASSERT_EQ(zuv::test::parseJson(control->post("/conference/media/consent",
                                                     "{\"ms\":" + std::to_string(c.serviceConsentMs) + "}"))["ms"],
                  c.serviceConsentMs);
        Errors errors;
        Tone tone;
        auto publisher = channel();
        publisher->AddObserver(&errors);
        Outcome published;
        const std::string label = "held-" + std::to_string(c.serviceConsentMs);
        publisher->Publish({stream(true, &tone, label)}, {base::PublishOptions{}}, published.ok(), published.fail());
        ASSERT_TRUE(waitFor([&] { return published.done(); }));
        const std::string id = publisher->GetSessionId();
        // The path must have carried media before it is held, so that the error is about a
        // connection that died and not one that never worked.
        ASSERT_TRUE(waitFor([&] { return serverSession(id)["received"]["videoFrames"].asInt() > 10; }));

        EXPECT_EQ(zuv::test::parseJson(control->post("/conference/media/hold", "{\"session\":\"" + id + "\"}"))["held"],
                  true);
        const auto held = std::chrono::steady_clock::now();
        // Waits 5 s past the limit, so an error that is merely late is caught by the check on
        // c.latest with its measured time.
        ASSERT_TRUE(waitFor([&] { return !errors.get().empty(); }, c.latest + 5s)) << "the client never noticed";
        const auto found = std::chrono::steady_clock::now() - held;
        EXPECT_GE(found, c.earliest) << "reported before the path could have been judged dead";
        EXPECT_LE(found, c.latest);
        EXPECT_EQ(errors.get().front(), label + ": " + c.error);
        // The router keeps the channel beyond this round, while errors ends with it, so the
        // observer must be taken off here.
        publisher->RemoveObserver(&errors);
        control->post("/conference/media/hold", "{\"session\":\"" + id + "\",\"on\":false}");
    }
    // Back to 30 s for the tests that follow on the same service.
    control->post("/conference/media/consent", R"({"ms":30000})");
}

// Other participants know a publication by its session id and subscribe with it: they get the
// publisher's own picture and tone in one stream, not the scripted participant's louder tone.
TEST_F(ConferenceMedia, SubscriptionByPublicationIdForwardsThePublishersPictureAndTone)
{
    ASSERT_NO_FATAL_FAILURE(publisherReachesSubscriber());
}

// Loopback as the only network (offline, a container): both sides still meet through the
// service on this machine. A ctest entry of its own moves the process into a namespace of only lo.
TEST_F(OfflineConferenceMedia, PublisherAndSubscriberMeetOverLoopbackAlone)
{
    ASSERT_NO_FATAL_FAILURE(publisherReachesSubscriber());
    int loopback = 0, other = 0;
    for (const auto& e : control->eventsNamed("soac")) {
        // Offers and answers have no candidate, which reads as an empty string and is skipped.
        const std::string line = e["args"][0]["signaling"]["candidate"]["candidate"].asString();
        if (line.empty()) continue;
        // The spaces on both sides make the whole address field match, not an address that merely
        // begins the same way.
        if (line.find(" 127.0.0.1 ") != std::string::npos || line.find(" ::1 ") != std::string::npos)
            ++loopback;
        else
            ++other;
    }
    EXPECT_GE(loopback, 2) << "each side sends its loopback candidate";
    EXPECT_EQ(other, 0);
}

TEST_F(ConferenceMedia, SingleConnectionAddsAndRemovesStreamsOnOneSession)
{
    Tone tone;
    // Picture and sound are put in separate streams, so the sound that reaches the service later
    // can only come from the added one.
    auto camera = stream(true, nullptr, "single-camera");
    auto voice = stream(false, &tone, "single-voice");
    auto publisher = channel(true);
    Outcome published;
    publisher->Publish({camera}, {base::PublishOptions{}}, published.ok(), published.fail());
    ASSERT_TRUE(waitFor([&] { return published.done(); }));
    ASSERT_EQ(published.get()[0].rfind("ok ", 0), 0u) << published.get()[0];
    const std::string id = publisher->GetSessionId();

    Outcome added;
    publisher->AddPublishStream({voice}, {base::PublishOptions{}}, added.ok(), added.fail());
    ASSERT_TRUE(waitFor([&] { return added.done(); }));
    // Adding and removing streams end with the same text as an ICE restart, so the text does not
    // tell which of them took place; the offer types further down do.
    EXPECT_EQ(added.get(), std::vector<std::string>{"ok Ice restart success."});
    EXPECT_TRUE(waitFor([&] { return serverSession(id)["received"]["audioRms"].asInt() > 1000; }));
    // The added voice is a stream of the room of its own; the removal takes it out again.
    const std::string added_id = id + "-single-voice";
    auto roomHolds = [&](const std::string& stream_id) {
        for (const auto& room : zuv::test::parseJson(service->controlGet("/conference/rooms")))
            for (const auto& s : room["streams"])
                if (s["id"].asString() == stream_id) return true;
        return false;
    };
    EXPECT_TRUE(roomHolds(added_id));

    Outcome removed;
    publisher->RemovePublishStream({"single-voice"}, removed.ok(), removed.fail());
    ASSERT_TRUE(waitFor([&] { return removed.done(); }));
    EXPECT_EQ(removed.get(), std::vector<std::string>{"ok Ice restart success."});
    // The service tells the client which track went, by the id its addition gave.
    ASSERT_TRUE(waitFor([&] { return !router.notices("track-removed").empty(); }));
    const auto gone = router.notices("track-removed");
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0]["extensionInfo"]["trackId"].asString(), "single-voice-track");
    EXPECT_EQ(gone[0]["extensionInfo"]["direction"].asString(), "in");
    EXPECT_EQ(gone[0]["extensionInfo"]["streamFromId"].asString(), "single-voice");
    EXPECT_FALSE(roomHolds(added_id));
    // The camera, listed under the session id, must survive the removal of the voice.
    EXPECT_TRUE(roomHolds(id));

    const auto session = serverSession(id);
    std::vector<std::string> offers;
    for (const auto& n : session["negotiations"]) offers.push_back(n["offerType"].asString());
    // All three offers were made on one session, in the order of the calls.
    EXPECT_EQ(offers, (std::vector<std::string>{"new", "add", "remove"}));
    // Placeholder, camera, and the voice's section now inactive.
    const auto transceivers = session["transceivers"];
    ASSERT_EQ(transceivers.size(), 3u) << session.toStyledString();
    EXPECT_EQ(transceivers[0]["direction"].asString(), "inactive");
    EXPECT_EQ(transceivers[2]["direction"].asString(), "inactive");
    EXPECT_EQ(session["streamIds"].size(), 2u);
    // The two later negotiations must not run the first publish's callback again.
    EXPECT_EQ(published.get().size(), 1u);
}

TEST_F(ConferenceMedia, SingleConnectionSubscriptionAddsAForwardedPublisherAndRemovesIt)
{
    auto publisher = channel();
    Outcome published;
    publisher->Publish({stream(true, nullptr, "forwarded-camera")}, {base::PublishOptions{}}, published.ok(),
                       published.fail());
    ASSERT_TRUE(waitFor([&] { return published.done(); }));
    // The publisher's picture must have reached the service before another session asks for it.
    ASSERT_TRUE(waitFor(
        [&] { return serverSession(publisher->GetSessionId())["received"]["videoFrames"].asInt() > 0; }));

    auto scripted = std::make_shared<base::RemoteStream>(kScripted, "scripted");
    // Named here by the label it was published with, not by the publisher's session id.
    auto forwarded = std::make_shared<base::RemoteStream>("forwarded-camera", "local");
    // The publisher sends a camera and no tone, so no sound is asked for.
    forwarded->has_audio_ = false;
    auto subscriber = channel(true);
    Outcome subscribed;
    subscriber->Subscribe({scripted}, {base::SubscribeOptions{}}, subscribed.ok(), subscribed.fail());
    ASSERT_TRUE(waitFor([&] { return subscribed.done(); }));
    EXPECT_EQ(scripted->transceiver_label, "1");
    ASSERT_NE(scripted->MediaStream(), nullptr);

    Outcome added;
    subscriber->AddSubscribeStream({forwarded}, {base::SubscribeOptions{}}, added.ok(), added.fail());
    ASSERT_TRUE(waitFor([&] { return added.done(); }));
    EXPECT_EQ(added.get(), std::vector<std::string>{"ok Ice restart success."});
    // The scripted stream has a picture and a sound track, and the stream after it gets label 3,
    // not 2.
    EXPECT_EQ(forwarded->transceiver_label, "3");
    ASSERT_TRUE(waitFor([&] { return forwarded->MediaStream() != nullptr; }));
    const auto video = forwarded->MediaStream()->videoTracks();
    ASSERT_EQ(video.size(), 1u);
    FrameCounter frames;
    video[0]->addOrUpdateSink(&frames, {});
    EXPECT_TRUE(waitFor([&] { return frames.frames > 10; })) << frames.frames;
    // The counter is a local while the track may live longer, so it is detached before the test
    // goes on.
    video[0]->removeSink(&frames);

    Outcome removed;
    subscriber->RemoveSubscribeStream({"forwarded-camera"}, removed.ok(), removed.fail());
    ASSERT_TRUE(waitFor([&] { return removed.done(); }));
    EXPECT_EQ(removed.get(), std::vector<std::string>{"ok Ice restart success."});
    std::vector<std::string> offers;
    const auto negotiations = serverSession(subscriber->GetSessionId())["negotiations"];
    for (const auto& n : negotiations)
        offers.push_back(n["offerType"].asString() + ":" + std::to_string(n["streams"].size()));
    // The number is that of the streams in the offer itself, not a running total: the second offer
    // names just the added stream and so reads "add:1".
    EXPECT_EQ(offers, (std::vector<std::string>{"new:1", "add:1", "remove:1"}));
}

}  // namespace
