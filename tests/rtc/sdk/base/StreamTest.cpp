/*
 * Checks stream observers and mute flags, replacement of a stream's media, the audio block handed
 * from recording to playout, and the capture path on the test-pattern camera. Recorder turns the
 * observer calls it overrides into texts, so one comparison covers which calls came and in what
 * order. A stream that cannot be created gives a null result and a numeric code. Camera frames
 * come in their own time, so they are waited for instead of being expected at once.
 */
#include <gtest/gtest.h>

#include "rtc/sdk/base/DeviceTestAudioTransport.h"
#include "rtc/sdk/base/Stream.h"

using namespace zuv::rtc::base;

namespace {
struct Recorder : StreamObserver {
    std::vector<std::string> events;
    void OnEnded() override { events.push_back("ended"); }
    // The kind is written as its number: kAudioAndVideo gives "mute3", kVideo gives "unmute2".
    void OnMute(TrackKind k) override { events.push_back("mute" + std::to_string(static_cast<int>(k))); }
    void OnUnmute(TrackKind k) override { events.push_back("unmute" + std::to_string(static_cast<int>(k))); }
};
}  // namespace

TEST(StreamTest, ObserversAndMuteFlags)
{
    RemoteStream stream("s1", "alice");
    EXPECT_TRUE(stream.has_audio_ && stream.has_video_);
    EXPECT_EQ(stream.audio_device_id(), "0");
    EXPECT_EQ(stream.video_device_id(), "0");
    EXPECT_EQ(stream.Source().audio, AudioSourceInfo::kUnknown);
    EXPECT_EQ(stream.Source().video, VideoSourceInfo::kUnknown);
    stream.TriggerOnStreamEnded();  // nobody listens: nothing happens

    Recorder r;
    stream.AddObserver(r);
    stream.AddObserver(r);  // duplicate ignored
    stream.TriggerOnStreamMute(TrackKind::kAudioAndVideo);
    EXPECT_TRUE(stream.AudioMuted());
    EXPECT_TRUE(stream.VideoMuted());
    // The observers still hear of an unknown kind, as "unmute4", although both flags keep their
    // value.
    stream.TriggerOnStreamUnmute(TrackKind::kUnknown);
    EXPECT_TRUE(stream.AudioMuted());  // kind 4 changes no flag
    stream.TriggerOnStreamUnmute(TrackKind::kVideo);
    EXPECT_FALSE(stream.VideoMuted());
    EXPECT_EQ(r.events, (std::vector<std::string>{"mute3", "unmute4", "unmute2"}));
    stream.RemoveObserver(r);
    stream.TriggerOnStreamEnded();
    EXPECT_EQ(r.events.size(), 3u);
}

TEST(StreamTest, MediaStreamReplacement)
{
    auto first = zuv::webrtc::MediaStream::create("m1");
    RemoteStream stream(first, "bob");
    EXPECT_EQ(stream.Id(), "m1");
    // A null media stream is refused: the stream keeps the one it had.
    stream.MediaStream(nullptr);
    EXPECT_EQ(stream.MediaStream(), first.get());
    auto second = zuv::webrtc::MediaStream::create("m2");
    stream.MediaStream(second);
    EXPECT_EQ(stream.MediaStream(), second.get());
}

TEST(StreamTest, CameraParametersWithoutMedia)
{
    // Starts at a value no result uses, so the check on 1104 proves that Create wrote it.
    int code = -1;
    LocalCameraStreamParameters p;
    p.audioEnabled = p.videoEnabled = false;
    EXPECT_EQ(LocalStream::Create(p, code), nullptr);
    EXPECT_EQ(code, 1104);
}

TEST(DeviceTestAudioTransportTest, PlaysEachBlockOnceResampled)
{
    DeviceTestAudioTransport transport;
    // Room for 480 frames of two channels, filled with 7 so that silence must really be written
    // over it.
    std::vector<std::int16_t> out(480 * 2, 7);
    std::size_t written = 0;
    // The count written back is in frames, 480, not in the 960 samples of both channels.
    transport.NeedMorePlayData(480, 4, 2, 48000, out.data(), written, nullptr, nullptr);
    EXPECT_EQ(written, 480u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t s) { return s == 0; }));  // silence first

    std::vector<std::int16_t> mono(160, 1000);  // 10 ms at 16 kHz
    std::uint32_t level = 0;
    transport.RecordedDataIsAvailable(mono.data(), 160, 2, 1, 16000, 0, 0, 0, false, level, false);
    // 160 frames at 16 kHz become 480 at 48 kHz, and the mono sample goes to left (out[0]) and
    // right (out[1]) up to the last one, out[959].
    transport.NeedMorePlayData(480, 4, 2, 48000, out.data(), written, nullptr, nullptr);
    EXPECT_EQ(written, 480u);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], 1000);
    EXPECT_EQ(out[959], 1000);
    transport.NeedMorePlayData(480, 4, 2, 48000, out.data(), written, nullptr, nullptr);
    EXPECT_EQ(out[0], 0);  // played once only
}

#include <chrono>
#include <thread>

#include "platform/capture/VideoCapture.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "rtc/sdk/base/VcmCapturer.h"

TEST(CameraPathTest, LocalStreamFromTheCamera)
{
    LocalCameraStreamParameters p;
    p.cameraId = zuv::capture::kTestPatternCameraId;
    p.audioEnabled = false;
    p.width = 333;  // not a mode of the camera
    p.height = 333;
    int code = -1;
    EXPECT_EQ(LocalStream::Create(p, code), nullptr);
    EXPECT_EQ(code, 1105);
    p.width = 320;
    p.height = 240;
    p.findByIndex = true;
    auto stream = LocalStream::Create(p, code);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(stream);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(stream->Id().rfind("MediaStream-", 0), 0u);
    EXPECT_EQ(stream->Source().video, VideoSourceInfo::kCamera);
    ASSERT_EQ(stream->MediaStream()->videoTracks().size(), 1u);
    EXPECT_TRUE(stream->MediaStream()->audioTracks().empty());
    const auto source = stream->MediaStream()->videoTracks()[0]->source();
    // Frames may have been pushed already, so the loop waits for a count above this one.
    const auto before = source->framesPushed();
    // The camera runs while the stream lives: a frame comes, however late.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (source->framesPushed() == before && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(source->framesPushed(), before);
}

TEST(CameraPathTest, OpeningFailuresAndTheMaximum)
{
    EXPECT_EQ(CameraTrackSource::Create(320, 240, 30, 7), nullptr);  // no such device index
    // The explicit std::string picks the overload that takes a camera id, not the one that takes
    // an index.
    EXPECT_EQ(CameraTrackSource::Create(320, 240, 30, std::string("no-such-camera")), nullptr);
    auto output = PeerConnectionDependencyFactory::GetInstance()->CreateVideoSource(false);
    auto capturer =
        VcmCapturer::Create(640, 480, 30, std::string(zuv::capture::kTestPatternCameraId), output);
    ASSERT_TRUE(capturer);
    EXPECT_EQ(capturer->MaxResolution(), std::make_pair(640, 480));
    capturer->SetMaxResolution(120, 90);  // too small: ignored
    EXPECT_EQ(capturer->MaxResolution(), std::make_pair(640, 480));
    EXPECT_EQ(capturer->CaptureSettings().width, 640);
    // Unlike the maximum, the capture settings follow this call: the height goes from 480 to 240.
    EXPECT_TRUE(capturer->ResetCaptureCapability(320, 240));
    EXPECT_EQ(capturer->CaptureSettings().height, 240);
}
