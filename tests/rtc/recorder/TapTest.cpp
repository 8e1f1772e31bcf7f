#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "CameraRecordingTap.h"
#include "PeerHarness.h"
#include "Recorder.h"
#include "RecorderApi.h"
#include "RecorderVideoTaps.h"
#include "RecordingFixture.h"
#include "Transcoder.h"
#include "platform/media/TestPattern.h"
#include "platform/webrtc/H264EncoderImpl.h"
#include "platform/webrtc/internal/SendStreams.h"
#include "platform/webrtc/internal/SteadyTime.h"

#include <gst/gst.h>

using namespace zuv;
using namespace zuv::recorder;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(RecorderTaps, IdsAsTheRecorderKeepsThem)
{
    using D = webrtc::VideoStreamTap::Direction;
    EXPECT_EQ(RecorderVideoTaps::RecorderId(D::Receive, "abc-video"), "abc");
    EXPECT_EQ(RecorderVideoTaps::RecorderId(D::Receive, "-x"), "");
    EXPECT_EQ(RecorderVideoTaps::RecorderId(D::Send, "abc-video"), "abc-video");
    EXPECT_EQ(RecorderVideoTaps::RecorderId(D::Send, ""), "00");
}

namespace {

class FakeTap final : public webrtc::VideoStreamTap {
public:
    FakeTap(Direction d, std::string id, std::string codec)
        : m_d(d), m_id(std::move(id)), m_codec(std::move(codec))
    {
    }
    Direction direction() const override { return m_d; }
    std::string trackId() const override { return m_id; }
    std::string codecName() const override { return m_codec; }
    void requestKeyFrame() override { ++keyRequests; }
    int layerCount() const override { return layers; }
    int keyRequests = 0;
    int layers = 1;

private:
    Direction m_d;
    std::string m_id, m_codec;
};

}  // namespace

// H.264 and VP8 are stored, other codecs not; a second receiver whose id cuts to a recorded id
// is refused, and a sender without an id (registered as "00") records nothing.
TEST(RecorderTaps, CodecsAndDuplicateIds)
{
    const fs::path root = fs::temp_directory_path() / ("zuv_fake_taps_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string tmp = root.string() + "/";
    using D = webrtc::VideoStreamTap::Direction;
    RecorderVideoTaps taps;
    FakeTap h264(D::Receive, "u1-cam", "H264"), twin(D::Receive, "u1-screen", "H264"),
        vp9(D::Receive, "u2", "VP9"), anonymous(D::Send, "", "H264");
    const std::vector<FakeTap*> all = {&h264, &twin, &vp9, &anonymous};
    for (FakeTap* t : all) taps.onTapAdded(*t);
    Recorder* recorder = Recorder::GetInstance();
    ASSERT_EQ(recorder->Start(false, "", tmp, R"({"resolution_x":640,"resolution_y":360,"layout":[]})"), 0);
    test::H264Source source(64, 64);
    for (int i = 0; i < 3; ++i) {
        webrtc::EncodedImage image;
        bool key = false;
        image.data = source.next(i == 0, &key);
        image.frameType = key ? webrtc::VideoFrameType::Key : webrtc::VideoFrameType::Delta;
        image.width = image.height = 64;
        for (FakeTap* t : all) taps.onTapFrame(*t, image);
    }
    ASSERT_EQ(recorder->Stop(), 0);
    for (FakeTap* t : all) taps.onTapRemoved(*t);
    Recorder::DestroyInstance();
    EXPECT_TRUE(fs::exists(tmp + "video_info_0_0.bin"));
    EXPECT_FALSE(fs::exists(tmp + "video_info_0_1.bin"));  // neither the twin, the VP9 stream nor "00"
    const std::string info = Read(tmp + "video_info_0_0.bin");
    EXPECT_EQ(std::count(info.begin(), info.end(), '\n'), 3 * 10);  // three records of ten lines
    fs::remove_all(root);
}

// A sender coding three simulcast streams records only the highest of them (spatial index 2),
// never a mix of sizes; one coding a single stream records every image.
TEST(RecorderTaps, ASenderRecordsOnlyItsHighestLayer)
{
    const fs::path root = fs::temp_directory_path() / ("zuv_layer_taps_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string tmp = root.string() + "/";
    using D = webrtc::VideoStreamTap::Direction;
    RecorderVideoTaps taps;
    FakeTap simulcast(D::Send, "s3", "H264"), single(D::Send, "s1", "H264");
    simulcast.layers = 3;
    taps.onTapAdded(simulcast);
    taps.onTapAdded(single);
    Recorder* recorder = Recorder::GetInstance();
    ASSERT_EQ(recorder->Start(false, "", tmp, R"({"resolution_x":640,"resolution_y":360,"layout":[]})"), 0);
    test::H264Source small(32, 32), middle(64, 64), large(128, 128);
    test::H264Source* layers[] = {&small, &middle, &large};
    test::H264Source one(64, 64);
    for (int i = 0; i < 4; ++i) {
        for (int layer = 0; layer < 3; ++layer) {
            webrtc::EncodedImage image;
            bool key = false;
            image.data = layers[layer]->next(i == 0, &key);
            image.frameType = key ? webrtc::VideoFrameType::Key : webrtc::VideoFrameType::Delta;
            image.width = image.height = 32 << layer;
            image.spatialIndex = layer;
            taps.onTapFrame(simulcast, image);
        }
        webrtc::EncodedImage image;
        bool key = false;
        image.data = one.next(i == 0, &key);
        image.frameType = key ? webrtc::VideoFrameType::Key : webrtc::VideoFrameType::Delta;
        image.width = image.height = 64;
        taps.onTapFrame(single, image);
    }
    ASSERT_EQ(recorder->Stop(), 0);
    taps.onTapRemoved(simulcast);
    taps.onTapRemoved(single);
    Recorder::DestroyInstance();
    std::map<std::string, std::string> infoOf;
    for (int index = 0; index < 2; ++index) {
        const std::string info = Read(tmp + "video_info_0_" + std::to_string(index) + ".bin");
        const auto at = info.find("stream_id:");
        ASSERT_NE(at, std::string::npos) << index;
        std::string id = info.substr(at + 10, info.find('\n', at) - at - 10);
        id.erase(0, id.find_first_not_of(' '));
        infoOf[id] = info;
    }
    ASSERT_EQ(infoOf.count("s3"), 1u);
    ASSERT_EQ(infoOf.count("s1"), 1u);
    const std::string& highest = infoOf["s3"];
    EXPECT_EQ(std::count(highest.begin(), highest.end(), '\n'), 4 * 10) << highest;  // four records of ten lines
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (auto at = highest.find(what); at != std::string::npos; at = highest.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("width:          128\n"), 4u) << highest;  // every record is of the 128x128 stream
    EXPECT_EQ(std::count(infoOf["s1"].begin(), infoOf["s1"].end(), '\n'), 4 * 10);
    fs::remove_all(root);
}

namespace {

// A recording folder of the test's own, removed at its end whatever the test did.
struct TmpFolder {
    fs::path root;
    explicit TmpFolder(const std::string& name)
        : root(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid())))
    {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~TmpFolder() { fs::remove_all(root); }
    std::string tmp() const { return root.string() + "/"; }
};

webrtc::EncodedImage CodedFrame(test::H264Source& source, bool key, int side)
{
    webrtc::EncodedImage image;
    bool isKey = false;
    image.data = source.next(key, &isKey);
    image.frameType = isKey ? webrtc::VideoFrameType::Key : webrtc::VideoFrameType::Delta;
    image.width = image.height = side;
    return image;
}

// The widths of a stream's records in the order they were recorded.
std::vector<int> RecordedWidths(const std::string& info)
{
    std::vector<int> widths;
    for (auto at = info.find("width:"); at != std::string::npos; at = info.find("width:", at + 1))
        widths.push_back(std::stoi(info.substr(at + 6, info.find('\n', at) - at - 6)));
    return widths;
}

// Stops and drops the recorder whatever the test did, so that no segment runs into the next test.
struct RecorderGuard {
    ~RecorderGuard()
    {
        Recorder::GetInstance()->Stop();
        Recorder::DestroyInstance();
    }
};

constexpr const char* kEmptyLayout = R"({"resolution_x":640,"resolution_y":360,"layout":[]})";

}  // namespace

// A stream subscribed twice (a breakout room's subscription beside the main one): the second tap
// is not recorded while the first carries the stream; when the first goes, or stays without a
// picture for a second (its subscription went, its tap did not), the recording follows the one
// that remains, from the key frame it is asked for, in the same stream's files.
TEST(RecorderTaps, ARecordingFollowsItsStreamIntoTheSubscriptionThatRemains)
{
    for (const bool removed : {true, false}) {
        SCOPED_TRACE(removed ? "the first tap removed" : "the first tap quiet");
        TmpFolder folder("zuv_twice_taps");
        RecorderGuard stopped;
        using D = webrtc::VideoStreamTap::Direction;
        RecorderVideoTaps taps;
        auto now = std::chrono::steady_clock::now();
        taps.SetClock([&] { return now; });
        FakeTap first(D::Receive, "bob-main", "H264"), second(D::Receive, "bob-room", "H264");
        taps.onTapAdded(first);
        taps.onTapAdded(second);
        Recorder* recorder = Recorder::GetInstance();
        ASSERT_EQ(recorder->Start(false, "", folder.tmp(), kEmptyLayout), 0);
        test::H264Source a(64, 64), b(64, 64);
        for (int i = 0; i < 3; ++i) {
            taps.onTapFrame(first, CodedFrame(a, i == 0, 64));
            taps.onTapFrame(second, CodedFrame(b, i == 0, 64));
            now += 100ms;
        }
        EXPECT_EQ(second.keyRequests, 0);
        if (removed) {
            taps.onTapRemoved(first);
        } else {
            // Within the second the first may yet come back: the second's pictures stay out.
            now += 500ms;
            taps.onTapFrame(second, CodedFrame(b, false, 64));
            EXPECT_EQ(second.keyRequests, 0);
            now += 1s;
            taps.onTapFrame(second, CodedFrame(b, false, 64));  // taken over, not yet kept
        }
        EXPECT_GE(second.keyRequests, 1);  // asked as the recording came to it
        for (int i = 0; i < 3; ++i) taps.onTapFrame(second, CodedFrame(b, i == 0, 64));
        ASSERT_EQ(recorder->Stop(), 0);
        if (!removed) taps.onTapRemoved(first);
        taps.onTapRemoved(second);
        Recorder::DestroyInstance();
        const std::string info = Read(folder.tmp() + "video_info_0_0.bin");
        EXPECT_EQ(std::count(info.begin(), info.end(), '\n'), 6 * 10) << info;  // three of each tap, one stream
        EXPECT_FALSE(fs::exists(folder.tmp() + "video_info_0_1.bin"));
    }
}

// The camera's own stand-in records nothing while its send stream is recorded; once the send
// stream is gone (the publication given up) it codes the camera's pictures into the same stream,
// and gives the stream back to the next send stream of that track.
TEST(RecorderTaps, TheCameraIsRecordedWhileNoSendStreamCarriesIt)
{
    TmpFolder folder("zuv_camera_taps");
    RecorderGuard stopped;
    using D = webrtc::VideoStreamTap::Direction;
    auto taps = std::make_shared<RecorderVideoTaps>();
    webrtc::setVideoTapObserver(taps);
    struct Uninstall {
        ~Uninstall() { webrtc::setVideoTapObserver(nullptr); }
    } uninstall;
    webrtc::PeerConnectionFactoryOptions options;
    auto factory = webrtc::PeerConnectionFactory::Create(options);
    auto camera = webrtc::VideoSource::create();
    auto track = factory->CreateVideoTrack("cam", camera);
    auto sent = std::make_unique<FakeTap>(D::Send, "cam", "H264");
    taps->onTapAdded(*sent);
    auto standIn = std::make_unique<CameraRecordingTap>(track);
    Recorder* recorder = Recorder::GetInstance();
    ASSERT_EQ(recorder->Start(false, "", folder.tmp(), kEmptyLayout), 0);
    int picture = 0;
    auto showCamera = [&] {
        camera->pushFrame(media::TestPattern::movingBar(320, 240, picture, webrtc::internal::steadyNowUs()));
        ++picture;
    };
    test::H264Source small(64, 64);
    for (int i = 0; i < 3; ++i) {
        showCamera();
        taps->onTapFrame(*sent, CodedFrame(small, i == 0, 64));
    }
    EXPECT_EQ(standIn->framesCoded(), 0);

    // Given up: nothing is sent, the camera goes on.
    taps->onTapRemoved(*sent);
    sent.reset();
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (standIn->framesCoded() < 5 && std::chrono::steady_clock::now() < until) {
        showCamera();
        std::this_thread::sleep_for(33ms);  // the camera's pace
    }
    ASSERT_GE(standIn->framesCoded(), 5);
    while (standIn->coding() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_FALSE(standIn->coding());

    // Published again: the new send stream is recorded, the stand-in's pictures no more.
    FakeTap again(D::Send, "cam", "H264");
    taps->onTapAdded(again);
    EXPECT_GE(again.keyRequests, 1);
    for (int i = 0; i < 3; ++i) {
        showCamera();
        taps->onTapFrame(again, CodedFrame(small, i == 0, 64));
    }
    ASSERT_EQ(recorder->Stop(), 0);
    standIn.reset();
    taps->onTapRemoved(again);
    Recorder::DestroyInstance();
    EXPECT_FALSE(fs::exists(folder.tmp() + "video_info_0_1.bin"));
    const std::vector<int> widths = RecordedWidths(Read(folder.tmp() + "video_info_0_0.bin"));
    ASSERT_GE(widths.size(), 3u + 5u + 3u) << ::testing::PrintToString(widths);
    const std::vector<int> sentBefore(widths.begin(), widths.begin() + 3), sentAfter(widths.end() - 3, widths.end());
    EXPECT_EQ(sentBefore, std::vector<int>(3, 64));
    EXPECT_EQ(sentAfter, std::vector<int>(3, 64));
    EXPECT_EQ(std::vector<int>(widths.begin() + 3, widths.end() - 3), std::vector<int>(widths.size() - 6, 320))
        << ::testing::PrintToString(widths);
}

namespace {

// The real encoder coding three simulcast streams, a quarter, half and the whole of the size it
// is given, as a send stream uses it.
class ThreeLayerEncoder final : public webrtc::VideoEncoder {
public:
    int initEncode(const webrtc::VideoEncoderSettings& s) override
    {
        webrtc::H264EncoderImpl::CodecSettings c;
        c.width = s.width;
        c.height = s.height;
        c.maxFramerate = s.maxFramerate;
        c.startBitrateKbps = 3000;
        c.maxBitrateKbps = 0;
        c.frameDroppingOn = false;
        for (int d : {4, 2, 1}) {
            webrtc::H264EncoderImpl::SimulcastStream layer;
            layer.width = s.width / d;
            layer.height = s.height / d;
            layer.minBitrateKbps = 30;
            layer.targetBitrateKbps = 1200 / d;
            layer.maxBitrateKbps = 1500 / d;
            c.simulcastStreams.push_back(layer);
        }
        return m_impl.initEncode(c);
    }
    int registerEncodeCompleteCallback(webrtc::EncodedImageCallback* c) override
    {
        return m_impl.registerEncodeCompleteCallback(c);
    }
    int encode(const media::VideoFrame& frame, bool key) override { return m_impl.encode(frame, key); }
    void setRates(int bps, double fps) override { m_impl.setRates(bps, fps); }
    int release() override { return m_impl.release(); }
    std::string implementationName() const override { return m_impl.implementationName(); }
    int layerCount() const override { return m_impl.layerCount(); }

private:
    webrtc::H264EncoderImpl m_impl;
};

}  // namespace

// A send stream whose encoder codes three simulcast streams tells its tap so: the recording
// keeps only the whole picture, never the quarter or half streams beside it.
TEST(RecorderTaps, ASendStreamOfThreeLayersRecordsItsWholePicture)
{
    TmpFolder folder("zuv_send_layers");
    RecorderGuard stopped;
    auto taps = std::make_shared<RecorderVideoTaps>();
    webrtc::setVideoTapObserver(taps);
    struct Uninstall {
        ~Uninstall() { webrtc::setVideoTapObserver(nullptr); }
    } uninstall;
    gst_init(nullptr, nullptr);
    // The send stream hands its images on once its pipeline took them: a live one that drops them.
    GstElement* pipeline = gst_parse_launch("appsrc name=src format=time is-live=true ! fakesink sync=false", nullptr);
    ASSERT_TRUE(pipeline);
    GstElement* appsrc = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    struct Release {
        GstElement* pipeline;
        GstElement* appsrc;
        ~Release()
        {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(appsrc);
            gst_object_unref(pipeline);
        }
    } release{pipeline, appsrc};
    ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    webrtc::PeerConnectionFactoryOptions options;
    auto factory = webrtc::PeerConnectionFactory::Create(options);
    auto camera = webrtc::VideoSource::create();
    webrtc::internal::NegotiatedCodec codec;
    codec.kind = webrtc::MediaKind::Video;
    codec.name = "H264";
    codec.payloadType = 102;
    Recorder* recorder = Recorder::GetInstance();
    ASSERT_EQ(recorder->Start(false, "", folder.tmp(), kEmptyLayout), 0);
    {
        webrtc::internal::VideoSendStream stream(appsrc, std::make_unique<ThreeLayerEncoder>(), codec, 3000000);
        stream.setSending(true);
        stream.setTrack(factory->CreateVideoTrack("layered", camera));
        const auto until = std::chrono::steady_clock::now() + 20s;
        for (int i = 0; stream.counters().framesEncoded < 3 * 6 && std::chrono::steady_clock::now() < until; ++i) {
            camera->pushFrame(media::TestPattern::movingBar(320, 240, i, webrtc::internal::steadyNowUs()));
            std::this_thread::sleep_for(33ms);  // the camera's pace
        }
        ASSERT_GE(stream.counters().framesEncoded, 3 * 6);
        ASSERT_EQ(recorder->Stop(), 0);
        stream.setTrack(nullptr);
    }
    Recorder::DestroyInstance();
    const std::vector<int> widths = RecordedWidths(Read(folder.tmp() + "video_info_0_0.bin"));
    ASSERT_GE(widths.size(), 3u) << "too few records";
    EXPECT_EQ(widths, std::vector<int>(widths.size(), 320)) << ::testing::PrintToString(widths);
    EXPECT_FALSE(fs::exists(folder.tmp() + "video_info_0_1.bin"));
}

// Without a naming of its own the taps take the engine's names: a sender's and a receiver's
// track filed under their streams' ids (as the main stream and the layout name them), a track
// the engine did not name by its own id.
TEST(RecorderTaps, TracksAreFiledUnderTheStreamsTheEngineNamed)
{
    using D = webrtc::VideoStreamTap::Direction;
    RecorderVideoTaps taps;
    FakeTap mine(D::Send, "0d4c-video-track", "H264"), bobs(D::Receive, "werift-7f3a", "H264"),
        unnamed(D::Receive, "u9-cam", "H264");
    const std::map<std::string, std::string> named = {{"0d4c-video-track", "1b7e2c3a-local-stream"},
                                                      {"werift-7f3a", "stream-42"}};
    RecorderApi::NameVideoTracks(named);
    EXPECT_EQ(taps.IdOf(mine), "1b7e2c3a-local-stream");
    EXPECT_EQ(taps.IdOf(bobs), "stream-42");  // never cut at its '-'
    EXPECT_EQ(taps.IdOf(unnamed), "u9");
    RecorderApi::NameVideoTracks({});
    EXPECT_EQ(taps.IdOf(bobs), "werift");
}

// B records the H.264 stream it receives from A and its own encoder's output, with audio,
// over two real peer connections; the recording converts to a playable MP4.
TEST(RecorderTaps, RecordsReceivedAndLocalH264OverAPeerConnection)
{
    const fs::path root = fs::temp_directory_path() / ("zuv_taps_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "tmp");
    const std::string out = root.string() + "/", tmp = out + "tmp/";

    // As the RTC SDK names them: a sender "local_<track>", a receiver by the remote stream id
    // its receiver announced (the remote track's id maps to it).
    std::mutex namesMutex;
    std::map<std::string, std::string> remoteStreamOfTrack;
    webrtc::setVideoTapObserver(std::make_shared<RecorderVideoTaps>([&](const webrtc::VideoStreamTap& tap) {
        if (tap.direction() == webrtc::VideoStreamTap::Direction::Send) return "local_" + tap.trackId();
        std::lock_guard lock(namesMutex);
        auto it = remoteStreamOfTrack.find(tap.trackId());
        return it == remoteStreamOfTrack.end() ? std::string() : it->second;
    }));
    double recorded_s = 0;
    webrtc::PeerConnectionFactoryOptions options;
    options.videoCodecs = {"H264"};
    auto factory = webrtc::PeerConnectionFactory::Create(options);
    {
        webrtc::test::LocalPair pair(factory);
        auto videoA = webrtc::VideoSource::create();
        auto videoB = webrtc::VideoSource::create();
        auto audioA = webrtc::AudioSource::create();
        auto audioB = webrtc::AudioSource::create();
        ASSERT_TRUE(pair.a->AddTrack(factory->CreateVideoTrack("camA", videoA), {"sa"}));
        ASSERT_TRUE(pair.negotiate(
            true, [&] { pair.b->AddTrack(factory->CreateVideoTrack("camB", videoB), {"sb"}); }));
        for (auto* observer : {&pair.observerA, &pair.observerB})
            for (const auto& receiver : observer->receivers())
                if (receiver->track() && !receiver->streamIds().empty()) {
                    std::lock_guard lock(namesMutex);
                    remoteStreamOfTrack[receiver->track()->id()] = receiver->streamIds().front();
                }
        webrtc::test::MediaPump pumpA(audioA, videoA, 320, 240);
        webrtc::test::MediaPump pumpB(audioB, videoB, 320, 240);
        // Media flows both ways before the recording starts (a loaded machine connects slowly).
        webrtc::test::ReceiverSinks sinksB, sinksA;
        sinksB.attach(pair.observerB.receivers());
        sinksA.attach(pair.observerA.receivers());
        ASSERT_TRUE(webrtc::test::waitFor(
            [&] { return sinksB.video.frames() > 5 && sinksA.video.frames() > 5; }, 20s));

        Recorder* recorder = Recorder::GetInstance();
        const std::string layout =
            R"({"resolution_x":1280,"resolution_y":720,"layout":[)"
            R"({"stream_id":"sa","nickname":"Alice","left":0,"top":0,"width":0.5,"height":1},)"
            R"({"stream_id":"local_camB","nickname":"Bob","left":0.5,"top":0,"width":0.5,"height":1}]})";
        const std::int64_t start = test::WallMs();
        ASSERT_EQ(recorder->Start(false, "", tmp, layout), 0);
        std::int64_t samples = 0;
        auto tick = std::chrono::steady_clock::now();
        for (int i = 0; i < 300; ++i) {  // 3 s of the transport's capture frames
            auto tone = media::TestPattern::tone(48000, 1, 440, 0.3, samples, 0);
            samples += 480;
            recorder->RecordCapureAudioData({tone.samples.data(), 480, 1, 48000});
            std::this_thread::sleep_until(tick += 10ms);
        }
        ASSERT_EQ(recorder->Stop(), 0);
        recorded_s = (test::WallMs() - start) / 1000.0;
    }
    webrtc::setVideoTapObserver(nullptr);
    Recorder::DestroyInstance();

    // Each recorded stream begins with a key frame; both of B's streams are there.
    std::vector<std::string> ids;
    for (int index = 0; fs::exists(tmp + "video_info_0_" + std::to_string(index) + ".bin"); ++index) {
        const std::string info = Read(tmp + "video_info_0_" + std::to_string(index) + ".bin");
        ASSERT_FALSE(info.empty());
        EXPECT_EQ(info.find("is_key_frame:   1"), info.find("is_key_frame:")) << index;
        ids.push_back(info.substr(info.find("stream_id:") + 16,
                                  info.find('\n', info.find("stream_id:")) - info.find("stream_id:") - 16));
    }
    EXPECT_NE(std::find(ids.begin(), ids.end(), "sa"), ids.end()) << ::testing::PrintToString(ids);
    EXPECT_NE(std::find(ids.begin(), ids.end(), "local_camB"), ids.end());

    Transcoder t;
    int final = 0;
    EXPECT_EQ(t.Transcode(tmp, out, "meet",
                          [&](int code, const std::string&) {
                              if (code) final = code;
                          }),
              0);
    EXPECT_EQ(final, 1);
    const test::MediaFacts mp4 = test::Probe(out + "meet_0.mp4");
    ASSERT_TRUE(mp4.opened && mp4.video() && mp4.audio());
    EXPECT_EQ(mp4.video()->width, 1280);
    // The segment's wall-clock length (3 s, more on a loaded machine).
    EXPECT_NEAR(mp4.duration_s, recorded_s, 0.2);
    EXPECT_GE(mp4.video()->packets, 40);
    fs::remove_all(root);
}
