// The conference peer-connection channel on a fake peer connection and a recording signaling
// channel: soac shapes, candidate queueing, deferred renegotiation, transceiver indexes, the
// one-outcome rules and the 15 s time-outs in virtual time.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "FakePeerConnection.h"
#include "HangWatchdog.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/audio/common_config/CommonConfig.h"
#include "rtc/sdk/conference/ConferencePeerConnectionChannel.h"
#include "rtc/sdk/conference/RemoteMixedStream.h"
#include "rtc/sdk/base/SdpRedaction.h"
#include "rtc/sioclient/sio_json.h"

namespace {

using namespace std::chrono_literals;
using namespace zuv::rtc::conference;
using namespace zuv::webrtc;
using zuv::rtc::base::ChannelConfiguration;
using zuv::rtc::base::LocalStream;
using zuv::rtc::base::PublishOptions;
using zuv::rtc::base::RemoteStream;
using zuv::rtc::base::StreamSourceInfo;
using zuv::rtc::base::SubscribeOptions;

using zuv::rtc::conference::test::FakeAudioTrack;
using zuv::rtc::conference::test::FakePeerConnection;
using zuv::rtc::conference::test::FakeVideoTrack;
// The fake connection's stock offer. The tests at the end read it too: its ice-pwd and fingerprint
// lines must be hidden from the log, while the offer sent to the server carries it unchanged.
const char* kOfferSdp = zuv::rtc::conference::test::kFakeOfferSdp;

// A null message becomes "-", which is not JSON, so an expectation on a missing message fails with
// a readable text instead of a crash.
std::string json(const sio::message::ptr& m)
{
    return m ? sio::json::write(m) : "-";
}

// Never returns null: text that does not parse records a failure and yields an empty object, so
// callers can go straight on to get_map().
sio::message::ptr parsed(const std::string& text)
{
    sio::message::ptr m;
    EXPECT_TRUE(sio::json::parse(text, m)) << text;
    return m ? m : sio::object_message::create();
}

// Records what the channel sends; the test answers publish and subscribe requests itself.
class RecordingSignaling final : public ConferenceSocketSignalingChannel {
public:
    // One shape for every kind of request. A sender fills only the callbacks the tests fire later:
    // on_success takes the session id the server would give, on_done belongs to stream events such
    // as unpublish and takes nothing.
    struct Request {
        std::string name;
        std::string body;
        TextCallback on_success;
        FailureCallback on_failure;
        SuccessCallback on_done;
    };
    // In the order of sending, and shared by all channels of a test. Tests that loop over cases
    // clear it first, or the counts of the previous case would be added to their own.
    std::vector<Request> sent;

    // The copies keep the order of sending, so for "soac" index 0 is the first offer and later
    // entries are candidates or renegotiations.
    std::vector<std::string> bodies(const std::string& name)
    {
        std::vector<std::string> out;
        for (const auto& r : sent)
            if (r.name == name) out.push_back(r.body);
        return out;
    }
    // The newest request of that name, or null if none went out, which some tests use to show that
    // nothing was sent. The pointer leads into the vector, so it is good only until another
    // request is recorded.
    Request* last(const std::string& name)
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }

    // Publish and subscribe share this entry point and differ here only by the label: an empty one
    // is recorded as "subscribe", any other as "publish". The test must fire on_success itself,
    // otherwise the channel keeps waiting for its session id.
    void SendPublishOrSubscribe(sio::message::ptr options, const std::string& publish_label,
                                const std::string&, TextCallback on_success,
                                FailureCallback on_failure) override
    {
        sent.push_back(
            {publish_label.empty() ? "subscribe" : "publish", json(options), on_success, on_failure, {}});
    }
    void SendSoac(sio::message::ptr soac, SuccessCallback, FailureCallback) override
    {
        // The callbacks are dropped, so no offer or candidate is ever confirmed or refused through
        // them. The tests play the server's reply by calling OnSignalingMessage.
        sent.push_back({"soac", json(soac), {}, {}, {}});
    }
    void SendStreamEvent(const std::string& event, const std::string& id, SuccessCallback on_success,
                         FailureCallback on_failure) override
    {
        // The event name serves as the request name and the session id as the body, so
        // bodies("unpublish") lists the ended sessions. The success callback goes into on_done
        // because it carries no text.
        sent.push_back({event, id, {}, on_failure, on_success});
    }
    void SendStreamControlMessage(const std::string&, const std::string& track, const std::string& data,
                                  const std::string& operation, SuccessCallback, FailureCallback) override
    {
        // Track, data and operation are joined into one comparable string, for example
        // "t|video|pause". The session id is not recorded.
        sent.push_back({"stream-control", track + "|" + data + "|" + operation, {}, {}, {}});
    }
    void SendSubscriptionControlMessage(const std::string&, const std::string& track, const std::string& data,
                                        const std::string& operation, SuccessCallback,
                                        FailureCallback) override
    {
        sent.push_back({"subscription-control", track + "|" + data + "|" + operation, {}, {}, {}});
    }
    void SendUpdateSubscribeInfo(sio::message::ptr info, TextCallback, FailureCallback) override
    {
        sent.push_back({"updateSubscribeInfo", json(info), {}, {}, {}});
    }
};

class ErrorRecorder final : public ConferencePeerConnectionChannelObserver {
public:
    // Only the message is kept, so one comparison checks the wording, the order and the number of
    // reports.
    std::vector<std::string> errors;
    void OnStreamError(std::shared_ptr<zuv::rtc::base::Stream>, std::shared_ptr<Exception> e,
                       const std::string&, const std::string&) override
    {
        errors.push_back(e->Message());
    }
};

// What reached the caller's callbacks, in order: "ok <text>" or "fail <code> <text>".
struct Outcomes {
    // Callbacks can arrive on the queue's thread while the test thread reads the list, so every
    // access goes through this lock.
    std::mutex mutex;
    std::vector<std::string> list;
    ConferencePeerConnectionChannel::TextCallback success()
    {
        // The callback holds a bare pointer to this recorder. The recorder therefore has to
        // outlive any callback that is still pending.
        return [this](const std::string& t) { add("ok " + t); };
    }
    ConferencePeerConnectionChannel::ExceptionCallback failure()
    {
        return [this](std::unique_ptr<Exception> e) {
            // The numeric type comes before the text, so a time-out reads "fail 3001 Timeout to
            // publish A" and a wrong code fails the comparison just as a wrong text does.
            add("fail " + std::to_string(e->Type()) + " " + e->Message());
        };
    }
    void add(std::string s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        list.push_back(std::move(s));
    }
    // Returns a copy made under the lock, so the caller can compare it while further outcomes are
    // still being added.
    std::vector<std::string> get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return list;
    }
};

// Gives each test a channel whose three outside parts are under its control: the server is the
// recording signaling, the engine is the fake connection, and time moves only through advance(). A
// typical test makes a request, answers it through the recorder, feeds messages to the channel,
// drains the queue and then looks at the outcomes.
class ConferenceChannelTest : public ::testing::Test {
protected:
    // Each call builds a new channel on the same queue, signaling and error recorder. With
    // single_pc the connection gets an extra first transceiver, which shifts the later indexes by
    // one.
    std::shared_ptr<ConferencePeerConnectionChannel> make(bool single_pc = false)
    {
        ChannelConfiguration configuration;
        configuration.enableSinglePc = single_pc;
        auto channel = std::make_shared<ConferencePeerConnectionChannel>(
            configuration, signaling, queue,
            [this](const ChannelConfiguration&, PeerConnectionObserver* observer) {
                // The connection is shared with the channel, while the fixture keeps only a bare
                // pointer to look inside. It has been set by the time make() returns, so tests can
                // adjust the fake before they publish.
                auto pc = std::make_shared<FakePeerConnection>(observer);
                fake = pc.get();
                return pc;
            });
        channel->AddObserver(&errors);
        return channel;
    }
    // A callback a channel posted may still be on the queue's thread when the test ends; it
    // reaches the recorders below, so the queue stops before they go.
    void TearDown() override { queue->shutdown(); }
    void drain()
    {
        // An empty task run synchronously on the serial queue returns only after the tasks queued
        // before it, so outcomes posted earlier are visible afterwards.
        queue->postSync([] {});
    }
    // Moves virtual time and then waits for the queue, so the work that falls due in this step has
    // run before the test checks it.
    void advance(std::chrono::milliseconds step)
    {
        clock.advance(step);
        drain();
    }

    // Track ids are derived from the label: localStream("A", 1, 1) has "A-a0" and "A-v0". The test
    // of FindMappedStreamId depends on that naming. Without a source the default one is used,
    // which the offers show as mic and camera.
    static std::shared_ptr<LocalStream> localStream(const std::string& label, int audio, int video,
                                                    StreamSourceInfo source = {})
    {
        auto media = MediaStream::create(label);
        for (int i = 0; i < audio; ++i)
            media->addTrack(std::make_shared<FakeAudioTrack>(label + "-a" + std::to_string(i)));
        for (int i = 0; i < video; ++i)
            media->addTrack(std::make_shared<FakeVideoTrack>(label + "-v" + std::to_string(i)));
        return std::make_shared<LocalStream>(media, source);
    }
    static std::shared_ptr<RemoteStream> remoteStream(const std::string& id)
    {
        return std::make_shared<RemoteStream>(id, "participant");
    }
    // A server answer as the channel receives it: an object with type and sdp. Passing another
    // text as sdp lets a test send a malformed answer or one that contains secrets.
    static sio::message::ptr answer(const std::string& sdp = "v=0\r\nanswer\r\n")
    {
        auto m = sio::object_message::create();
        m->get_map()["type"] = sio::string_message::create("answer");
        m->get_map()["sdp"] = sio::string_message::create(sdp);
        return m;
    }
    // Session states such as "success" and "failure" arrive as a bare string, not as an object,
    // which is how they differ from an answer.
    static sio::message::ptr status(const std::string& s) { return sio::string_message::create(s); }
    // Publishes one stream and acknowledges it as session "s1".
    void publishAcked(ConferencePeerConnectionChannel& channel, std::shared_ptr<LocalStream> stream,
                      std::vector<PublishOptions> options = {})
    {
        // Leaves the channel with its first offer sent and not yet answered. Signaling is
        // therefore not stable, and candidates and renegotiations wait until the test delivers
        // answer().
        channel.Publish({std::move(stream)}, options, outcomes.success(), outcomes.failure());
        signaling->last("publish")->on_success("s1");
    }
    // The mid and the line index both equal the given number, so each candidate can be recognised
    // in the output. The text has no "a=" in front; the channel is expected to add it.
    static IceCandidate candidate(int index)
    {
        return {std::to_string(index), index,
                "candidate:" + std::to_string(index) + " 1 udp 1 127.0.0.1 5000 typ host"};
    }

    // Declared before the queue, which keeps its address: members are destroyed in reverse order,
    // so the clock must come first to outlive the queue.
    zuv::platform::ManualClock clock;
    std::shared_ptr<zuv::platform::SerialQueue> queue =
        std::make_shared<zuv::platform::SerialQueue>("ConferenceClientEventQueue", &clock);
    std::shared_ptr<RecordingSignaling> signaling = std::make_shared<RecordingSignaling>();
    // Points to the connection of the channel made last and owns nothing. In a test with several
    // channels, earlier connections can no longer be reached through it.
    FakePeerConnection* fake = nullptr;
    ErrorRecorder errors;
    Outcomes outcomes;
};

TEST_F(ConferenceChannelTest, PublishRequestDescribesTheFirstStream)
{
    struct Case {
        int audio, video;
        StreamSourceInfo source;
        // A kind of media the stream lacks is sent as false and not left out, so an audio-only
        // stream still has a "video" member.
        std::string media;
    } cases[] = {
        {1, 0, {}, R"("media":{"audio":{"source":"mic"},"video":false})"},
        {0,
         1,
         {zuv::rtc::base::AudioSourceInfo::kMic, zuv::rtc::base::VideoSourceInfo::kWhiteboard},
         R"("media":{"audio":false,"video":{"source":"whiteboard"}})"},
        {1,
         1,
         {zuv::rtc::base::AudioSourceInfo::kScreenCast, zuv::rtc::base::VideoSourceInfo::kScreenCast},
         R"("media":{"audio":{"source":"screen-cast"},"video":{"source":"screen-cast"}})"},
    };
    for (const auto& c : cases) {
        signaling->sent.clear();
        auto channel = make();
        channel->Publish({localStream("L", c.audio, c.video, c.source)}, {}, nullptr, nullptr);
        ASSERT_EQ(signaling->bodies("publish").size(), 1u);
        // The whole text is compared, which works because the members are written in alphabetical
        // order. A new member in the request would fail every case here.
        EXPECT_EQ(signaling->bodies("publish")[0], R"({"attributes":{},)" + c.media + "}");
    }
}

// An index is a transceiver's position in the order of adding. Stream A takes 0 for audio and 1
// for video; B has no audio, so it reports -1, uses up no index for it, and its video gets 2. On a
// single connection the inactive placeholder holds index 0, and the same streams get 1, 2 and 3.
TEST_F(ConferenceChannelTest, PublishOfferCarriesTransceiverIndexesAsMids)
{
    // Two streams: the first with audio and video, the second with video only.
    struct Case {
        bool single_pc;
        std::string infos;
        std::vector<std::string> stream_ids;
    } cases[] = {
        {false,
         R"([{"audio_device_id":"0","audio_mid":0,"audio_num":1,"audio_source":"mic","default_mute_audio":false,"default_mute_video":false,"stream_id":"A","video_device_id":"0","video_mid":1,"video_num":1,"video_source":"camera"},{"audio_device_id":"0","audio_mid":-1,"audio_num":0,"audio_source":"mic","default_mute_audio":false,"default_mute_video":false,"stream_id":"B","video_device_id":"0","video_mid":2,"video_num":1,"video_source":"camera"}])",
         {"A", "A", "B"}},
        {true,
         R"([{"audio_device_id":"0","audio_mid":1,"audio_num":1,"audio_source":"mic","default_mute_audio":false,"default_mute_video":false,"stream_id":"A","video_device_id":"0","video_mid":2,"video_num":1,"video_source":"camera"},{"audio_device_id":"0","audio_mid":-1,"audio_num":0,"audio_source":"mic","default_mute_audio":false,"default_mute_video":false,"stream_id":"B","video_device_id":"0","video_mid":3,"video_num":1,"video_source":"camera"}])",
         {"0 kInactive-transport", "A", "A", "B"}},
    };
    for (const auto& c : cases) {
        signaling->sent.clear();
        auto channel = make(c.single_pc);
        channel->Publish({localStream("A", 1, 1), localStream("B", 0, 1)}, {}, nullptr, nullptr);
        signaling->last("publish")->on_success("s1");
        // Checked with ASSERT because the loop below indexes the added transceivers; a shorter
        // list would be read past its end.
        ASSERT_EQ(fake->added.size(), c.stream_ids.size());
        for (std::size_t i = 0; i < c.stream_ids.size(); ++i)
            EXPECT_EQ(fake->added[i].init.streamIds, std::vector<std::string>{c.stream_ids[i]}) << i;
        ASSERT_EQ(signaling->bodies("soac").size(), 1u);
        // The SDP passes through the same JSON writer as the message, so its line breaks are
        // escaped identically on both sides of the comparison.
        const std::string expected =
            R"({"id":"s1","signaling":{"enable_backpressure":false,"enable_single_pc":)" +
            std::string(c.single_pc ? "true" : "false") +
            R"(,"offer_type":"new","operation":"publish","sdp":)" +
            sio::json::write(sio::string_message::create(kOfferSdp)) + R"(,"stream_infos":)" + c.infos +
            R"(,"type":"offer"}})";
        EXPECT_EQ(signaling->bodies("soac")[0], expected);
        EXPECT_EQ(channel->FindMappedStreamId("A-v0"), "A");
        // An unknown track id gives an empty string and is not an error.
        EXPECT_EQ(channel->FindMappedStreamId("unknown"), "");
    }
}

TEST_F(ConferenceChannelTest, PublishEncodingsMuteAndContentHint)
{
    auto channel = make();
    auto stream = localStream(
        "W", 1, 1, {zuv::rtc::base::AudioSourceInfo::kMic, zuv::rtc::base::VideoSourceInfo::kWhiteboard});
    PublishOptions options;
    options.default_mute_audio = true;
    options.video.resize(1);
    // Zero for the bitrate and -1 for the scale mean "not set": they must reach the engine as
    // absent values, not as numbers. The first layer has no bitrate limit but 15 frames and scale
    // 2.0; the second has 500000 bits per second, no scale, and is inactive.
    options.video[0].rtp_encoding_parameters = {{0, 15, 2.0, true, "h"}, {500000, 0, -1, false, "q"}};
    publishAcked(*channel, stream, {options});
    ASSERT_EQ(fake->added.size(), 2u);
    // Transceivers are added audio first, so index 1 is the video, the one with the simulcast
    // layers. The layers keep the order of the options.
    const auto& encodings = fake->added[1].init.sendEncodings;
    ASSERT_EQ(encodings.size(), 2u);
    EXPECT_EQ(encodings[0].rid, "h");
    EXPECT_FALSE(encodings[0].maxBitrateBps.has_value());
    EXPECT_EQ(encodings[0].maxFramerate, 15.0);
    EXPECT_EQ(encodings[0].scaleResolutionDownBy, 2.0);
    EXPECT_EQ(encodings[1].maxBitrateBps, 500000);
    EXPECT_FALSE(encodings[1].scaleResolutionDownBy.has_value());
    EXPECT_FALSE(encodings[1].active);
    // The default mute is applied to the local stream itself and separately for each kind: only
    // audio was asked for, so video stays unmuted.
    EXPECT_TRUE(stream->AudioMuted());
    EXPECT_FALSE(stream->VideoMuted());
    EXPECT_EQ(std::static_pointer_cast<VideoTrack>(fake->added[1].track)->contentHint(),
              VideoTrack::ContentHint::Detailed);
    EXPECT_TRUE(fake->added[0].init.direction == TransceiverDirection::SendOnly);
}

// The switch matters for camera tracks: off leaves the hint at None, on makes it Detailed. A
// screen cast is expected to be Detailed even with the switch off.
TEST_F(ConferenceChannelTest, CameraTracksFollowTheSharpnessSwitch)
{
    auto* config = zuv::rtc::CommonConfig::GetInstance();
    struct Case {
        zuv::rtc::base::VideoSourceInfo source;
        bool sharpness;
        VideoTrack::ContentHint hint;
    } cases[] = {
        {zuv::rtc::base::VideoSourceInfo::kCamera, false, VideoTrack::ContentHint::None},
        {zuv::rtc::base::VideoSourceInfo::kCamera, true, VideoTrack::ContentHint::Detailed},
        {zuv::rtc::base::VideoSourceInfo::kScreenCast, false, VideoTrack::ContentHint::Detailed},
    };
    for (const auto& c : cases) {
        c.sharpness ? config->EnableLocalCameraSharpnessPrefered() : config->DisableLocalCameraSharpnessPrefered();
        auto channel = make();
        publishAcked(*channel, localStream("C", 0, 1, {zuv::rtc::base::AudioSourceInfo::kMic, c.source}));
        ASSERT_EQ(fake->added.size(), 1u);
        EXPECT_EQ(std::static_pointer_cast<VideoTrack>(fake->added[0].track)->contentHint(), c.hint)
            << static_cast<int>(c.source) << " sharpness " << c.sharpness;
    }
    // The configuration is one instance for the whole process, so the switch is put back to off
    // for the tests that follow.
    config->DisableLocalCameraSharpnessPrefered();
}

// The label is the index of the stream's first transceiver as text: "0" normally and "1" behind
// the placeholder of a single connection. Audio takes that index and video the next one, so the
// single connection reports 1 and 2.
TEST_F(ConferenceChannelTest, SubscribePlaceholderAndLabels)
{
    struct Case {
        bool single_pc;
        std::string label;
        int audio_mid, video_mid;
    } cases[] = {{false, "0", 0, 1}, {true, "1", 1, 2}};
    for (const auto& c : cases) {
        signaling->sent.clear();
        auto channel = make(c.single_pc);
        auto stream = remoteStream("R");
        channel->Subscribe({stream}, {SubscribeOptions{}}, nullptr, nullptr);
        // The label is already set before the server has answered the request. It is the name
        // under which OnAddStream later matches incoming media to this stream.
        EXPECT_EQ(stream->transceiver_label, c.label);
        signaling->last("subscribe")->on_success("s2");
        const auto soac = parsed(signaling->bodies("soac").at(0));
        const auto& info =
            soac->get_map()["signaling"]->get_map()["stream_infos"]->get_vector().at(0)->get_map();
        EXPECT_EQ(info.at("audio_mid")->get_int(), c.audio_mid);
        EXPECT_EQ(info.at("video_mid")->get_int(), c.video_mid);
        // Video is added after audio, so the last transceiver is the video one. Its stream id is
        // the remote id with a suffix.
        EXPECT_EQ(fake->added.back().init.streamIds, std::vector<std::string>{"R-video"});
        EXPECT_TRUE(fake->added.back().init.direction == TransceiverDirection::RecvOnly);
    }
}

// Each case changes one option and checks either the exact video part of the request or the
// refusal. An option is refused if neither the publication's settings nor its capabilities offer
// the value; options that add nothing, such as a multiplier of 1.0, are left out of the message.
TEST_F(ConferenceChannelTest, SubscribeOptionsMessageAndCheck)
{
    struct Case {
        std::string name;
        std::function<void(SubscribeOptions&)> set;
        std::string video;  // the "video" member sent, or "refused"
    } cases[] = {
        {"rid q matches a layer", [](SubscribeOptions& o) { o.video.rid = "q"; },
         R"({"from":"R","parameters":{"defaultMuteVideo":false},"simulcastRid":"q"})"},
        {"rid z matches none", [](SubscribeOptions& o) { o.video.rid = "z"; }, "refused"},
        {"frame rate from capabilities", [](SubscribeOptions& o) { o.video.frame_rate = 15; },
         R"({"from":"R","parameters":{"defaultMuteVideo":false,"framerate":15}})"},
        {"frame rate nowhere", [](SubscribeOptions& o) { o.video.frame_rate = 20; }, "refused"},
        {"bitrate 1.0 is not sent", [](SubscribeOptions& o) { o.video.bitrate_multiplier = 1.0; },
         R"({"from":"R","parameters":{"defaultMuteVideo":false}})"},
        {"bitrate 0.8", [](SubscribeOptions& o) { o.video.bitrate_multiplier = 0.8; },
         R"({"from":"R","parameters":{"bitrate":"x0.8","defaultMuteVideo":false}})"},
        {"bitrate 10.5 keeps its whole part", [](SubscribeOptions& o) { o.video.bitrate_multiplier = 10.5; },
         R"({"from":"R","parameters":{"bitrate":"x10.5","defaultMuteVideo":false}})"},
        {"half a resolution is not sent",
         [](SubscribeOptions& o) {
             // Both sides are needed for a resolution. With a height of 0 the whole member is
             // dropped, yet the subscription still goes ahead.
             o.video.resolution = {640, 0};
         },
         R"({"from":"R","parameters":{"defaultMuteVideo":false}})"},
        {"resolution",
         [](SubscribeOptions& o) {
             o.video.resolution = {640, 360};
         },
         R"({"from":"R","parameters":{"defaultMuteVideo":false,"resolution":{"height":360,"width":640}}})"},
        {"29.97 frames truncated", [](SubscribeOptions& o) { o.video.frame_rate = 29.97; },
         R"({"from":"R","parameters":{"defaultMuteVideo":false,"framerate":29}})"},
        {"video disabled", [](SubscribeOptions& o) { o.video.disabled = true; }, "false"},
    };
    zuv::rtc::base::SubscriptionCapabilities capabilities;
    capabilities.video.frame_rates = {15, 30};
    // 1.0 is listed so that the case asking for it passes the check; what is tested there is that
    // the multiplier is then left out. 10.5 shows that digits before the point survive in "x10.5".
    capabilities.video.bitrate_multipliers = {0.8, 1.0, 10.5};
    zuv::rtc::base::PublicationSettings settings;
    settings.video.resize(2);
    settings.video[0].rid = "h";
    settings.video[1].rid = "q";
    // This value makes the 29.97 case acceptable, since the capabilities list only 15 and 30. It
    // is then sent as the whole number 29. A rate of 20 appears in neither place and is refused.
    settings.video[0].frame_rate = 29.97;
    for (const auto& c : cases) {
        signaling->sent.clear();
        errors.errors.clear();
        auto channel = make();
        SubscribeOptions options;
        c.set(options);
        auto stream = std::make_shared<RemoteStream>("R", "p", capabilities, settings);
        Outcomes refused;
        channel->Subscribe({stream}, {options}, nullptr, refused.failure());
        // A refusal is delivered through the queue, so without this wait the list could still be
        // empty when it is checked.
        drain();
        if (c.video == "refused") {
            // The options are checked before anything is sent, so a refused subscription leaves no
            // session behind on the server.
            EXPECT_TRUE(signaling->sent.empty()) << c.name;
            EXPECT_EQ(refused.get(), std::vector<std::string>{"fail 3001 Unsupported subscribe option."})
                << c.name;
            continue;
        }
        EXPECT_TRUE(refused.get().empty()) << c.name;
        ASSERT_EQ(signaling->bodies("subscribe").size(), 1u) << c.name;
        const auto body = parsed(signaling->bodies("subscribe")[0]);
        EXPECT_EQ(json(body->get_map()["media"]->get_map()["video"]), c.video) << c.name;
    }
}

TEST_F(ConferenceChannelTest, CandidatesWaitForTheAnswerAndGoOutInOrder)
{
    auto channel = make();
    publishAcked(*channel, localStream("A", 1, 0));
    channel->OnIceCandidate(candidate(0));
    channel->OnIceCandidate(candidate(1));
    // A removal while candidates are waiting must neither send a message nor disturb the two
    // already queued.
    channel->OnIceCandidatesRemoved({});
    EXPECT_EQ(signaling->bodies("soac").size(), 1u) << "candidates went out before the answer";
    channel->OnSignalingMessage(answer(), "");
    // Once the answer is applied, a new candidate goes out at once, behind the two that waited.
    // Together with the offer that makes four messages.
    channel->OnIceCandidate(candidate(2));
    const auto soac = signaling->bodies("soac");
    ASSERT_EQ(soac.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        // Entry 0 is the offer, so candidate i is found at i + 1. Each message also shows the
        // added "a=" and the mid as a string next to the numeric line index.
        EXPECT_EQ(soac[i + 1],
                  R"({"id":"s1","signaling":{"candidate":{"candidate":"a=candidate:)" + std::to_string(i) +
                      R"( 1 udp 1 127.0.0.1 5000 typ host","sdpMLineIndex":)" + std::to_string(i) +
                      R"(,"sdpMid":")" + std::to_string(i) + R"("},"type":"candidate"}})");
    }
}

// At most one offer is open at a time, and each answer releases one waiting renegotiation. The
// waiting list goes from restart to add, stays at add when the second restart arrives, and then
// becomes add, remove. Four requests thus lead to two further offers, three in all with the first.
TEST_F(ConferenceChannelTest, RenegotiationsAskedDuringAnOfferAreSentInOrderAfterTheAnswer)
{
    auto channel = make();
    publishAcked(*channel, localStream("A", 1, 0));
    // This candidate waits behind the first offer. The answer starts a new negotiation straight
    // away, and the candidate is dropped instead of being sent ahead of the new offer.
    channel->OnIceCandidate(candidate(0));
    OfferInfo add;
    add.kind = "add";
    add.operation = "publish";
    // One entry is enough for the stream_infos member to appear in the offer, which proves that
    // the waiting add kept its own data when the restart was folded into it.
    add.stream_infos.resize(1);
    OfferInfo restart;
    restart.kind = "restart";
    channel->IceRestart(restart);
    channel->IceRestart(add);      // takes the waiting restart's place
    channel->IceRestart(restart);  // folds into the waiting add
    OfferInfo remove = add;
    remove.kind = "remove";
    channel->IceRestart(remove);
    EXPECT_EQ(fake->offers, 1) << "an offer was made while signaling was not stable";
    channel->OnSignalingMessage(answer(), "");
    EXPECT_EQ(fake->offers, 2);
    auto soac = signaling->bodies("soac");
    ASSERT_EQ(soac.size(), 2u) << "the queued candidate should have been discarded";
    auto first = parsed(soac[1])->get_map()["signaling"]->get_map();
    EXPECT_EQ(first["offer_type"]->get_string(), "add") << "the add keeps its kind";
    EXPECT_EQ(first["operation"]->get_string(), "publish");
    ASSERT_EQ(first.count("stream_infos"), 1u);
    // The second offer has to be answered too before the remove may go out, since every offer
    // leaves the stable state again.
    channel->OnSignalingMessage(answer(), "");
    EXPECT_EQ(fake->offers, 3);
    soac = signaling->bodies("soac");
    ASSERT_EQ(soac.size(), 3u);
    EXPECT_EQ(parsed(soac[2])->get_map()["signaling"]->get_map()["offer_type"]->get_string(), "remove");
    channel->OnSignalingMessage(answer(), "");
    EXPECT_EQ(fake->offers, 3) << "nothing else was waiting";
}

TEST_F(ConferenceChannelTest, ARestartAskedDuringAnOfferIsSentAsARestart)
{
    auto channel = make();
    publishAcked(*channel, localStream("A", 1, 0));
    OfferInfo restart;
    restart.kind = "restart";
    channel->IceRestart(restart);
    channel->IceRestart(restart);
    channel->OnSignalingMessage(answer(), "");
    EXPECT_EQ(fake->offers, 2);
    const auto soac = signaling->bodies("soac");
    ASSERT_EQ(soac.size(), 2u);
    auto body = parsed(soac[1])->get_map()["signaling"]->get_map();
    EXPECT_EQ(body["offer_type"]->get_string(), "restart");
    // A pure restart changes no streams, so its offer leaves the list out instead of sending an
    // empty one.
    EXPECT_EQ(body.count("stream_infos"), 0u);
    channel->OnSignalingMessage(answer(), "");
    EXPECT_EQ(fake->offers, 2) << "two restarts are one";
}

TEST_F(ConferenceChannelTest, TryIceRestartKeepsOnlyTheLastCallbacks)
{
    auto channel = make();
    publishAcked(*channel, localStream("A", 1, 0));
    // Brings signaling back to stable, so the restart attempts that follow do not have to wait
    // behind the first offer.
    channel->OnSignalingMessage(answer(), "");
    Outcomes first;
    channel->TryIceRestart(first.success(), first.failure());
    channel->TryIceRestart(outcomes.success(), outcomes.failure());
    channel->OnSignalingMessage(answer(), "");
    drain();
    // The second call replaces the callbacks of the first, which then hears neither success nor
    // failure. A caller must not count on an outcome if another restart may follow.
    EXPECT_TRUE(first.get().empty());
    EXPECT_EQ(outcomes.get(), std::vector<std::string>{"ok Ice restart success."});
}

TEST_F(ConferenceChannelTest, ServerMessagesThatAreNotAnAnswerAreDropped)
{
    auto object = [](std::vector<std::pair<std::string, std::string>> members) {
        auto m = sio::object_message::create();
        for (auto& [k, v] : members) m->get_map()[k] = sio::string_message::create(v);
        return m;
    };
    // The cases cover a null message, a missing type, a missing sdp, the wrong type, an unknown
    // status word, a value that is neither string nor object, and an answer whose sdp is not a
    // description. None may reach the connection as a remote description or end the publish.
    sio::message::ptr cases[] = {
        nullptr,
        object({{"sdp", "v=0"}}),
        object({{"type", "answer"}}),
        object({{"type", "offer"}, {"sdp", "v=0"}}),
        status("ready"),
        sio::int_message::create(3),
        answer("not a description"),
    };
    auto channel = make();
    publishAcked(*channel, localStream("A", 1, 0));
    for (const auto& c : cases) channel->OnSignalingMessage(c, "");
    EXPECT_EQ(fake->remoteDescriptions, 0);
    drain();
    EXPECT_TRUE(outcomes.get().empty());
}

// A subscription is complete only when both the server's "success" and the media stream have
// arrived, in whichever order. The second of the two triggers the callback with the session id.
TEST_F(ConferenceChannelTest, SubscriptionCompletesOnceInEitherOrder)
{
    for (bool stream_first : {true, false}) {
        Outcomes done;
        auto channel = make();
        auto stream = remoteStream("R");
        channel->Subscribe({stream}, {SubscribeOptions{}}, done.success(), done.failure());
        signaling->last("subscribe")->on_success("s2");
        auto media = MediaStream::create("R-media");
        if (stream_first) channel->OnAddStream(media, "0");
        drain();
        // When the stream came first this is the missing half. Otherwise it must not complete
        // anything yet, which is checked just below.
        channel->OnSignalingMessage(status("success"), "");
        drain();
        if (!stream_first) {
            EXPECT_TRUE(done.get().empty());
            channel->OnAddStream(media, "0");
        }
        drain();
        // A repeated success, and then the full time-out period, must not produce a second
        // outcome: completing the subscription also settles its time-out.
        channel->OnSignalingMessage(status("success"), "");
        advance(15s);
        EXPECT_EQ(done.get(), std::vector<std::string>{"ok s2"}) << stream_first;
        EXPECT_EQ(stream->MediaStream(), media.get());
        EXPECT_TRUE(channel->GetPccReadyState());
    }
}

TEST_F(ConferenceChannelTest, PublishTimesOutAfterFifteenSecondsOnce)
{
    struct Case {
        bool ready_at_3s;
        std::vector<std::string> outcomes;
        std::vector<std::string> errors;
    } cases[] = {
        {true, {"ok s1"}, {}},
        {false, {"fail 3001 Timeout to publish A"}, {"Timeout to publish A"}},
    };
    for (const auto& c : cases) {
        Outcomes done;
        errors.errors.clear();
        auto channel = make();
        channel->Publish({localStream("A", 1, 0)}, {}, done.success(), done.failure());
        signaling->last("publish")->on_success("s1");
        advance(3s);
        if (c.ready_at_3s) channel->OnSignalingMessage(status("success"), "");
        // 3 s plus 11.999 s is 14.999 s, one millisecond short of the limit, so the silent case
        // must still have no outcome. The next step reaches exactly 15 s.
        advance(11999ms);
        EXPECT_EQ(done.get().size(), c.ready_at_3s ? 1u : 0u);
        advance(1ms);
        // Long after the limit nothing more may arrive, neither a second failure nor a failure
        // after the success.
        advance(30s);
        EXPECT_EQ(done.get(), c.outcomes);
        EXPECT_EQ(errors.errors, c.errors);
    }
}

// An attempt given up before the server answered (its channel gone after the time-out): the
// session the late answer names is ended on the server, not left for the others to see.
TEST_F(ConferenceChannelTest, ALateAnswerToAGoneAttemptEndsItsSession)
{
    struct Case {
        const char* request;
        const char* end;
    } cases[] = {{"publish", "unpublish"}, {"subscribe", "unsubscribe"}};
    for (const auto& c : cases) {
        signaling->sent.clear();
        auto channel = make();
        if (std::string(c.request) == "publish")
            channel->Publish({localStream("A", 1, 0)}, {}, outcomes.success(), outcomes.failure());
        else
            channel->Subscribe({remoteStream("R")}, {SubscribeOptions{}}, outcomes.success(), outcomes.failure());
        // Copied out of the recorder so that it can be called after the channel is gone, just as a
        // late server reply would arrive.
        auto answer = signaling->last(c.request)->on_success;
        channel.reset();
        answer("late");
        // The callback must still be able to reach the signaling without the channel. It ends the
        // session named in the late answer and makes no offer for it.
        EXPECT_EQ(signaling->bodies(c.end), std::vector<std::string>{"late"}) << c.request;
        EXPECT_TRUE(signaling->bodies("soac").empty()) << c.request;
    }
}

// Adding S at 0 s and T at 5 s leaves one time-out, that of T. At 15 s S would have run out, yet
// nobody is told; at 20 s only T's caller gets the failure. The caller of S receives no outcome at
// all.
TEST_F(ConferenceChannelTest, OperationTimeoutBelongsToTheLatestOperation)
{
    auto channel = make(true);
    channel->Subscribe({remoteStream("R")}, {SubscribeOptions{}}, nullptr, nullptr);
    signaling->last("subscribe")->on_success("s2");
    // The first offer must be answered so that signaling is stable when the streams are added.
    channel->OnSignalingMessage(answer(), "");
    Outcomes first;
    channel->AddSubscribeStream({remoteStream("S")}, {SubscribeOptions{}}, first.success(), first.failure());
    advance(5s);
    channel->AddSubscribeStream({remoteStream("T")}, {SubscribeOptions{}}, outcomes.success(),
                                outcomes.failure());
    advance(10s);
    EXPECT_TRUE(first.get().empty());
    EXPECT_TRUE(outcomes.get().empty());
    advance(5s);
    EXPECT_TRUE(first.get().empty());
    EXPECT_EQ(outcomes.get(), std::vector<std::string>{"fail 3001 Timeout to AddSubscribeStream"});
}

TEST_F(ConferenceChannelTest, ServerFailureReachesTheCallerOrTheObservers)
{
    auto channel = make();
    channel->Publish({localStream("A", 1, 0)}, {}, outcomes.success(), outcomes.failure());
    signaling->last("publish")->on_success("s1");
    // The publish is still pending, so this failure reaches its caller as well as the observers.
    // The long wait after it shows that the time-out does not report a second time.
    channel->OnSignalingMessage(status("failure"), "no media server");
    advance(20s);
    EXPECT_EQ(outcomes.get(), std::vector<std::string>{"fail 3001 no media server"});
    EXPECT_EQ(errors.errors, std::vector<std::string>{"no media server"});
    // The caller already has its outcome, so a later failure can only go to the observers.
    channel->OnSignalingMessage(status("failure"), "again");
    EXPECT_EQ(errors.errors, (std::vector<std::string>{"no media server", "again"}));
    EXPECT_FALSE(channel->GetPccReadyState());
}

TEST_F(ConferenceChannelTest, RejectedAnswerFailsThePublish)
{
    auto channel = make();
    channel->Publish({localStream("A", 1, 0)}, {}, outcomes.success(), outcomes.failure());
    signaling->last("publish")->on_success("s1");
    // Makes the fake connection refuse the answer, which is well formed and would otherwise be
    // applied.
    fake->rejectRemote = true;
    channel->OnSignalingMessage(answer(), "");
    advance(20s);
    EXPECT_EQ(outcomes.get(), std::vector<std::string>{"fail 3001 Fail to set remote description."});
    // Observers and caller get slightly different texts for the same event, "Failed to" here and
    // "Fail to" above. Both are fixed by this test.
    EXPECT_EQ(errors.errors, std::vector<std::string>{"Failed to set remote description."});
}

TEST_F(ConferenceChannelTest, IceFailureAfterConnectingIsReportedOnce)
{
    auto channel = make();
    publishAcked(*channel, localStream("A", 1, 0));
    // A failure before the connection was ever up is not reported through this path. Only after
    // Connected does Failed count, and repeating it adds no second report.
    channel->OnIceConnectionChange(IceConnectionState::Failed);
    drain();
    EXPECT_TRUE(errors.errors.empty());
    channel->OnIceConnectionChange(IceConnectionState::Connected);
    channel->OnIceConnectionChange(IceConnectionState::Failed);
    channel->OnIceConnectionChange(IceConnectionState::Failed);
    drain();
    EXPECT_EQ(errors.errors, std::vector<std::string>{"Stream ICE connection failed."});
}

// A channel can end its session once. A call with a wrong id must be refused before that one
// chance is marked as used, or the real session could never be ended.
TEST_F(ConferenceChannelTest, WrongIdDoesNotUseUpTheOneUnpublish)
{
    auto channel = make();
    publishAcked(*channel, localStream("A", 1, 0));
    channel->Unpublish("other", nullptr, outcomes.failure());
    drain();
    EXPECT_EQ(outcomes.get(), std::vector<std::string>{"fail 3001 Invalid stream to be unpublished."});
    EXPECT_FALSE(fake->closed);
    channel->Unpublish(
        "s1", [this] { outcomes.add("unpublished"); }, outcomes.failure());
    ASSERT_NE(signaling->last("unpublish"), nullptr) << "the right id was refused after a wrong one";
    // The connection is closed as soon as the request is sent, while the caller's success waits
    // for the server's confirmation through on_done.
    EXPECT_TRUE(fake->closed);
    signaling->last("unpublish")->on_done();
    drain();
    EXPECT_EQ(outcomes.get().back(), "unpublished");
    // The one unpublish is used up, so a repeated call sends nothing more to the server.
    channel->Unpublish("s1", nullptr, outcomes.failure());
    EXPECT_EQ(signaling->bodies("unpublish").size(), 1u);
}

TEST_F(ConferenceChannelTest, UnsubscribeDuringSubscribingKeepsTheOneUnsubscribe)
{
    auto channel = make();
    channel->Subscribe({remoteStream("R")}, {SubscribeOptions{}}, outcomes.success(), outcomes.failure());
    signaling->last("subscribe")->on_success("s2");
    // The session exists but the subscription is not complete, so the call is refused and the
    // connection stays open. The refusal must not use up the one unsubscribe, which is needed
    // below.
    channel->Unsubscribe("s2", nullptr, outcomes.failure());
    drain();
    EXPECT_EQ(outcomes.get(),
              std::vector<std::string>{"fail 3001 Cannot unsubscribe a stream during subscribing."});
    EXPECT_FALSE(fake->closed);
    // The media and the server's success together finish the subscription; from then on it may be
    // ended.
    channel->OnAddStream(MediaStream::create("m"), "0");
    channel->OnSignalingMessage(status("success"), "");
    drain();
    channel->Unsubscribe("s2", nullptr, nullptr);
    EXPECT_NE(signaling->last("unsubscribe"), nullptr) << "the finished subscription could not be ended";
    EXPECT_TRUE(fake->closed);
}

// The engine's close waits for the shared signaling thread; that thread may at that moment run
// this channel's change to stable with a renegotiation waiting. Both must finish.
TEST_F(ConferenceChannelTest, EndingWhileTheSignalingThreadRenegotiatesDoesNotHang)
{
    for (const bool publish : {true, false}) {
        SCOPED_TRACE(publish ? "unpublish" : "unsubscribe");
        auto channel = make();
        if (publish) {
            publishAcked(*channel, localStream("A", 1, 0));
        } else {
            channel->Subscribe({remoteStream("R")}, {SubscribeOptions{}}, outcomes.success(),
                               outcomes.failure());
            signaling->last("subscribe")->on_success("s1");
            channel->OnAddStream(MediaStream::create("m"), "0");
            channel->OnSignalingMessage(status("success"), "");
            drain();
        }
        OfferInfo add;
        add.kind = "add";
        add.operation = publish ? "publish" : "subscribe";
        add.stream_infos.resize(1);
        channel->IceRestart(add);  // waits: the first offer is not answered
        // Counted before the session ends, so the later check sees exactly the one renegotiation
        // released in the meantime.
        const int offers = fake->offers;
        // Runs inside the close and returns only when the other thread is done, as a close that
        // waits for the signaling thread would. If the channel held a lock during the close that
        // OnSignalingChange also needs, the join would never return.
        fake->onClose = [&] {
            std::thread signalingThread([&] { channel->OnSignalingChange(SignalingState::Stable); });
            signalingThread.join();
        };
        {
            // Limited to the inner block, so it watches just the call that could hang.
            zuv::test::HangWatchdog watchdog(5s, "ending a session during its renegotiation");
            if (publish)
                channel->Unpublish("s1", nullptr, nullptr);
            else
                channel->Unsubscribe("s1", nullptr, nullptr);
        }
        EXPECT_TRUE(fake->closed);
        EXPECT_EQ(fake->offers, offers + 1) << "the waiting renegotiation did not run";
        // The function refers to the channel of this pass, which ends with the loop body, so it
        // must not stay behind in the fake.
        fake->onClose = nullptr;
        drain();
    }
}

// With an empty id the local connection is closed but no session is ended on the server, so there
// is no reply to wait for and neither callback runs.
TEST_F(ConferenceChannelTest, EmptyIdClosesWithoutTellingTheServer)
{
    auto channel = make();
    publishAcked(*channel, localStream("A", 1, 0));
    channel->Unpublish(
        "", [this] { outcomes.add("called"); }, outcomes.failure());
    drain();
    EXPECT_TRUE(fake->closed);
    EXPECT_EQ(signaling->last("unpublish"), nullptr);
    EXPECT_TRUE(outcomes.get().empty());
}

TEST_F(ConferenceChannelTest, EachRefusedCallHasOneOutcome)
{
    // A publish whose streams repeat a label: the refusal, and no time-out afterwards.
    auto channel = make();
    auto stream = localStream("A", 1, 0);
    channel->Publish({stream, stream}, {}, outcomes.success(), outcomes.failure());
    // The repeated label is found only after the server has accepted the request, when the tracks
    // would be added. The caller gets the refusal and no offer is made.
    signaling->last("publish")->on_success("s1");
    advance(20s);
    EXPECT_EQ(outcomes.get(), std::vector<std::string>{"fail 3001 The stream is already added."});
    EXPECT_EQ(fake->offers, 0);

    // A subscription of a stream this session already carries: refused once, nothing sent.
    Outcomes again;
    auto subscriber = make(true);
    subscriber->Subscribe({remoteStream("R")}, {SubscribeOptions{}}, nullptr, nullptr);
    const auto before = signaling->sent.size();
    // A different object with the same id "R" still counts as the same stream, so the check goes
    // by id and not by pointer.
    subscriber->Subscribe({remoteStream("R")}, {SubscribeOptions{}}, again.success(), again.failure());
    advance(20s);
    EXPECT_EQ(again.get(), std::vector<std::string>{"fail 3001 The stream is already added."});
    EXPECT_EQ(signaling->sent.size(), before);

    // Adding an already published stream to a single connection: refused once, and a later server
    // failure of the session is not reported to that call again.
    Outcomes add;
    auto single = make(true);
    auto shared = localStream("S", 1, 0);
    single->Publish({shared}, {}, nullptr, nullptr);
    signaling->last("publish")->on_success("s3");
    single->AddPublishStream({shared}, {}, add.success(), add.failure());
    drain();
    // The refused add must have given up its callbacks; otherwise this failure would reach it as a
    // second outcome.
    single->OnSignalingMessage(status("failure"), "gone");
    advance(20s);
    EXPECT_EQ(add.get(), std::vector<std::string>{"fail 3001 The stream is already added."});

    // Play without a stream on the session ends in a failure instead of silence.
    Outcomes control;
    auto idle = make();
    idle->PlayAudio(
        "t", [&] { control.add("ok"); }, control.failure());
    drain();
    EXPECT_EQ(control.get(), std::vector<std::string>{"fail 3001 No stream associated with the session"});
}

TEST_F(ConferenceChannelTest, EndedStreamIsNotPublished)
{
    auto media = MediaStream::create("E");
    // The track has already ended when the stream is handed over. The publish is refused before
    // any request, so the server never learns of it.
    media->addTrack(std::make_shared<FakeAudioTrack>("E-a", TrackState::Ended));
    auto channel = make();
    channel->Publish({std::make_shared<LocalStream>(media, StreamSourceInfo{})}, {}, outcomes.success(),
                     outcomes.failure());
    advance(20s);
    EXPECT_EQ(outcomes.get(), std::vector<std::string>{"fail 3001 Cannot publish ended stream."});
    EXPECT_TRUE(signaling->sent.empty());
    channel->Publish({nullptr}, {}, nullptr, outcomes.failure());
    drain();
    EXPECT_EQ(outcomes.get().back(), "fail 3001 Nullptr is not allowed.");
}

// Removing R0 renegotiates without it but keeps its transceivers, since it holds the first ones of
// the connection. Removing R1 takes both of its transceivers away. The offer lists the streams
// that remain, not the removed one.
TEST_F(ConferenceChannelTest, RemovingStreamsOfASingleConnection)
{
    auto channel = make();  // no placeholder: the first stream owns the first transceivers
    channel->Subscribe({remoteStream("R0"), remoteStream("R1")}, {SubscribeOptions{}, SubscribeOptions{}},
                       nullptr, nullptr);
    signaling->last("subscribe")->on_success("s2");
    channel->OnSignalingMessage(answer(), "");
    channel->RemoveSubscribeStream({"R0"}, outcomes.success(), outcomes.failure());
    EXPECT_TRUE(fake->removed.empty());
    auto offer = parsed(signaling->bodies("soac").back())->get_map()["signaling"]->get_map();
    EXPECT_EQ(offer["offer_type"]->get_string(), "remove");
    ASSERT_EQ(offer["stream_infos"]->get_vector().size(), 1u);
    EXPECT_EQ(offer["stream_infos"]->get_vector()[0]->get_map()["stream_id"]->get_string(), "R1");

    // The next removal can negotiate at once only if the previous offer has been answered.
    channel->OnSignalingMessage(answer(), "");
    channel->RemoveSubscribeStream({"R1"}, outcomes.success(), outcomes.failure());
    EXPECT_EQ(fake->removed, (std::vector<std::string>{"R1-audio", "R1-video"}));
    offer = parsed(signaling->bodies("soac").back())->get_map()["signaling"]->get_map();
    // With no stream left the member is missing altogether, not sent as an empty list.
    EXPECT_EQ(offer.count("stream_infos"), 0u);

    const int offers = fake->offers;
    Outcomes none;
    channel->RemoveSubscribeStream({"unknown"}, none.success(), none.failure());
    // An unknown id counts as already removed: the call succeeds and makes no offer. The result is
    // there without a drain, so it is delivered during the call.
    EXPECT_EQ(none.get(), std::vector<std::string>{"ok all streams have been removed"});
    EXPECT_EQ(fake->offers, offers);
}

TEST_F(ConferenceChannelTest, RemovalWhileNegotiatingWaitsForStableSignaling)
{
    auto channel = make(true);
    channel->Subscribe({remoteStream("R"), remoteStream("S")}, {SubscribeOptions{}, SubscribeOptions{}},
                       nullptr, nullptr);
    signaling->last("subscribe")->on_success("s2");  // offer out: not stable
    // While the offer is open the transceivers must stay, so the removal is only noted. It has
    // been carried out by the time the next stream is added after the answer.
    channel->ClearRemovedSubscribeStream("S");
    EXPECT_TRUE(fake->removed.empty());
    // A stream the channel does not know is reported as muted.
    EXPECT_TRUE(channel->IsSubcribedStreamAudioMuted("nobody"));
    channel->OnSignalingMessage(answer(), "");
    channel->AddSubscribeStream({remoteStream("T")}, {SubscribeOptions{}}, nullptr, nullptr);
    EXPECT_EQ(fake->removed, (std::vector<std::string>{"S-audio", "S-video"}));
}

TEST_F(ConferenceChannelTest, StreamControlGoesToTheSessionsDirection)
{
    auto publisher = make();
    publishAcked(*publisher, localStream("A", 1, 0));
    publisher->PauseVideo("t", nullptr, nullptr);
    auto subscriber = make();
    subscriber->Subscribe({remoteStream("R")}, {SubscribeOptions{}}, nullptr, nullptr);
    subscriber->PlayAudioVideo("t", nullptr, nullptr);
    // The height is 0, so the width of 640 is not sent either; the message carries only the track,
    // an empty sub-session id and the update mark.
    subscriber->UpdateSubscribeInfo("t", 640, 0, nullptr, nullptr);
    EXPECT_EQ(signaling->bodies("stream-control"), std::vector<std::string>{"t|video|pause"});
    EXPECT_EQ(signaling->bodies("subscription-control"), std::vector<std::string>{"t|av|play"});
    EXPECT_EQ(
        signaling->bodies("updateSubscribeInfo").at(0),
        R"({"media":{"video":{"parameters":{"isUpdateSubscribeInfo":true,"subSessionId":"","trackId":"t"}}}})");
    subscriber->SetSsrcStreamId("11", "first");
    // The first assignment of an SSRC stays, and a second one for the same number is ignored.
    subscriber->SetSsrcStreamId("11", "second");
    EXPECT_EQ(subscriber->GetRemoteStreamIdBySsrc("11"), "first");
    // An SSRC without an assignment falls back to the subscribed stream, here "R".
    EXPECT_EQ(subscriber->GetRemoteStreamIdBySsrc("12"), "R");
    // A stream counts as having video frames until it is marked otherwise. With R as the only one,
    // a single change turns the answer to true.
    EXPECT_FALSE(subscriber->IsAllSubscribedStreamsNoVideoFrame());
    subscriber->SetStreamVideoFrameStatus("R", false);
    EXPECT_TRUE(subscriber->IsAllSubscribedStreamsNoVideoFrame());
}

// Each section's repeated lines go before the description is applied, and again from what the
// engine reads back before it is sent: a strict server refuses a section with two mids.
TEST_F(ConferenceChannelTest, RepeatedLinesOfASectionAreNeitherAppliedNorSent)
{
    const std::string clean = "v=0\r\nm=audio 9\r\na=mid:0\r\na=rtpmap:111 opus/48000/2\r\n"
                              "m=video 9\r\na=mid:1\r\n";
    struct Case {
        const char* what;
        // The second text is appended to what the fake reads back after applying the offer. In the
        // last case the extra mid lands in the video section, which already has the same line.
        std::string offer, readBack;
    } cases[] = {
        {"the offer repeats a mid", "v=0\r\nm=audio 9\r\na=mid:0\r\na=rtpmap:111 opus/48000/2\r\na=mid:0\r\n"
                                    "m=video 9\r\na=mid:1\r\n",
         ""},
        {"the read-back repeats a mid", clean, "a=mid:1\r\n"},
    };
    for (const auto& c : cases) {
        signaling->sent.clear();
        auto channel = make();
        fake->offerSdp = c.offer;
        fake->appliedExtra = c.readBack;
        publishAcked(*channel, localStream("A", 1, 1));
        // Checks the text before it is applied, while the comparison with the soac below checks
        // the text read back. The two clean-ups are separate, and each case needs one of them.
        EXPECT_EQ(fake->lastLocalSet, clean) << c.what;
        ASSERT_EQ(signaling->bodies("soac").size(), 1u) << c.what;
        sio::message::ptr soac = parsed(signaling->bodies("soac")[0]);
        EXPECT_EQ(soac->get_map()["signaling"]->get_map()["sdp"]->get_string(), clean) << c.what;
    }
}

TEST(SdpRedaction, HidesPasswordsAndFingerprints)
{
    // Only the values are replaced. The attribute names, the line breaks and the remaining lines
    // stay, so the logged text can still be read as SDP.
    EXPECT_EQ(zuv::rtc::base::RedactSdp(kOfferSdp), "v=0\r\na=ice-pwd:(hidden)\r\na=fingerprint:(hidden)\r\nm=audio 9\r\n");
}

TEST_F(ConferenceChannelTest, LoggedOfferKeepsTheIcePasswordOut)
{
    std::mutex mutex;
    std::string log;
    setMinLogSeverity(LogSeverity::Verbose);
    // The sink refers to local variables and can be called from another thread, hence the lock,
    // and hence its removal before the test returns.
    setLogSink([&](LogSeverity, const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        log += line + "\n";
    });
    {
        // The inner block destroys the channel while the sink is still in place, so lines logged
        // during its teardown are searched as well.
        auto channel = make();
        publishAcked(*channel, localStream("A", 1, 0));
        // The answer contains the same secrets as the offer, so the remote description is tested
        // along with the local one.
        channel->OnSignalingMessage(answer(kOfferSdp), "");
    }
    setLogSink(nullptr);
    setMinLogSeverity(LogSeverity::Warning);
    std::lock_guard<std::mutex> lock(mutex);
    // Proves that the offer was logged at all. Without it the two checks below would also pass on
    // an empty log.
    EXPECT_NE(log.find("local sdp="), std::string::npos);
    EXPECT_EQ(log.find("topsecretpassword"), std::string::npos);
    EXPECT_EQ(log.find("AB:CD"), std::string::npos);
}

// Counts the layout changes and keeps the input ids in order, so being told twice about one change
// becomes visible.
struct MixObserver : RemoteMixedStreamObserver {
    int layouts = 0;
    std::vector<std::string> inputs;
    void OnVideoLayoutChanged() override { ++layouts; }
    void OnActiveInputChanged(const std::string& id) override { inputs.push_back(id); }
};

TEST(RemoteMixedStream, ObserversKeepDuplicatesAndTheViewport)
{
    RemoteMixedStream stream("mix", "mcu", "", {}, {});
    EXPECT_EQ(stream.Viewport(), "");
    stream.OnVideoLayoutChanged();  // nobody to tell
    MixObserver a, never;
    // Adding the same observer twice registers it twice, so one layout change counts 2.
    stream.AddObserver(a);
    stream.AddObserver(a);
    // Removing an observer that was never added has no effect on the others.
    stream.RemoveObserver(never);
    stream.OnVideoLayoutChanged();
    EXPECT_EQ(a.layouts, 2);
    // Takes away one of the two registrations, so the next event reaches the observer exactly
    // once.
    stream.RemoveObserver(a);
    stream.OnActiveInputChanged("s");
    EXPECT_EQ(a.inputs, std::vector<std::string>{"s"});
    EXPECT_EQ(RemoteMixedStream("m", "mcu", "common", {}, {}).Viewport(), "common");
}

}  // namespace
