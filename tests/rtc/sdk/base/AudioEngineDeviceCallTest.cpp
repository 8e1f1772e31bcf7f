// A call between two audio engines on real devices of a private PulseAudio daemon: A's
// microphone is a pipe source speaking espeak-ng, B's speaker a null sink. What A says goes
// through A's processing module and the peer connections, is mixed and played by B's device.
#include <gtest/gtest.h>

#include <csignal>

#include "PeerHarness.h"
#include "rtc/audio/audio_device/AudioDevicePulse.h"
#include "rtc/audio/speech_excite/SpeechExcitation.h"
#include "rtc/audio/support/Fixtures.h"
#include "rtc/audio/support/PipeSource.h"
#include "rtc/sdk/base/AudioEngine.h"

using namespace std::chrono_literals;
using namespace zuv::webrtc;
using zuv::rtc::audio::AudioDevicePulse;
using zuv::test::PrivatePulse;

namespace {

// Records the largest absolute sample heard so far, so a single loud block is remembered even if
// silence follows. The peak is atomic because the test polls it while frames are still arriving.
// Widening to int first matters at the bottom of the range: -32768 becomes 32768, which a 16-bit
// value cannot hold.
class Loudest : public zuv::media::AudioSinkInterface {
public:
    void onAudioFrame(const zuv::media::AudioFrame& f) override
    {
        for (auto v : f.samples) peak = std::max(peak.load(), std::abs(int(v)));
    }
    std::atomic<int> peak{0};
};

// Looks a device up by its guid and not by its display name. The search starts at index 1, so
// entry 0 is never returned. Without a match the result is -1, which the callers' cast to uint16_t
// turns into 65535.
int IndexOf(AudioDevicePulse& d, bool input, const std::string& guid)
{
    const int n = input ? d.RecordingDevices() : d.PlayoutDevices();
    for (int i = 1; i < n; ++i) {
        char name[zuv::rtc::audio::kAdmMaxDeviceNameSize], g[zuv::rtc::audio::kAdmMaxGuidSize];
        const int rc = input ? d.RecordingDeviceName(static_cast<std::uint16_t>(i), name, g)
                             : d.PlayoutDeviceName(static_cast<std::uint16_t>(i), name, g);
        if (rc == 0 && guid == g) return i;
    }
    return -1;
}

TEST(AudioEngineDeviceCallTest, SpeechIntoAsMicrophoneIsHeardOnBsSpeaker)
{
    // Writing to a pipe whose reader has gone raises SIGPIPE, which by default ends the process.
    // Ignored, it becomes an ordinary write error.
    signal(SIGPIPE, SIG_IGN);
    const auto speech = zuv::test::Speech("hello from the first room, this is a test of the audio road");
    // At 48 kHz mono this asks for more than two seconds of speech. It also guards the modulo in
    // the microphone callback below, which divides by the speech's size.
    ASSERT_GT(speech.size(), 48000u * 2) << "espeak-ng and sox are needed";
    PrivatePulse pulse;
    if (!pulse.start()) GTEST_SKIP() << "no PulseAudio daemon could be started";
    const auto speakerB = PrivatePulse::load("module-null-sink sink_name=b_speaker rate=48000 channels=2");
    const auto speakerA = PrivatePulse::load("module-null-sink sink_name=a_speaker rate=48000 channels=2");
    // Declared outside the inner block so that it outlives the pipe source whose callback reads
    // it. It is atomic because the test flips it while the source is running.
    std::atomic<bool> talking{false};
    {
        // Sample n of the microphone: zero until talking is set, then the speech in a loop. With
        // 100000 samples of speech, n = 100005 plays sample 5 again.
        zuv::test::PipeSource micA("a_mic", pulse.dir(), 48000, 1, [&](std::int64_t n, int) {
            return talking ? speech[static_cast<size_t>(n) % speech.size()] : std::int16_t{0};
        });
        // The speech detector is one instance for the process. Dropping it here keeps a speaker
        // chosen by an earlier test out of the ssrc check at the end.
        zuv::rtc::SpeechExcitation::DestroyInstance();

        auto factory = PeerConnectionFactory::Create();
        zuv::webrtc::test::LocalPair pair(factory);
        zuv::rtc::base::AudioEngine engineA(nullptr), engineB(nullptr);
        AudioDevicePulse deviceA, deviceB;
        ASSERT_EQ(deviceA.Init(), 0);
        ASSERT_EQ(deviceB.Init(), 0);
        engineA.AttachDevice(&deviceA);
        engineB.AttachDevice(&deviceB);

        auto microphone = factory->CreateAudioSource();
        engineA.SetMicrophone(microphone, "mic-stream");
        zuv::webrtc::test::ReceiverSinks sinks;
        ASSERT_TRUE(pair.sendOneWay(factory->CreateAudioTrack("mic", microphone), sinks));
        std::shared_ptr<RtpReceiver> receiver;
        // Finds the receiver on B's side that the audio track arrived on; the engine needs it to
        // mix the track and to name its ssrc.
        for (const auto& r : pair.b->GetReceivers())
            if (r->mediaType() == MediaKind::Audio) receiver = r;
        ASSERT_TRUE(receiver);
        engineB.AddRemoteTrack(receiver);

        // Each device is selected first, then initialised, then started, and each step must return
        // 0 before the next one runs.
        ASSERT_EQ(deviceA.SetRecordingDevice(static_cast<std::uint16_t>(IndexOf(deviceA, true, "a_mic"))), 0);
        ASSERT_EQ(deviceA.InitRecording(), 0);
        ASSERT_EQ(deviceA.StartRecording(), 0);
        ASSERT_EQ(deviceB.SetPlayoutDevice(static_cast<std::uint16_t>(IndexOf(deviceB, false, "b_speaker"))), 0);
        ASSERT_EQ(deviceB.InitPlayout(), 0);
        ASSERT_EQ(deviceB.StartPlayout(), 0);

        // The call runs for a second with a silent microphone before the quiet level is taken.
        // That baseline shows that the later loudness comes from the speech and not from the
        // devices.
        std::this_thread::sleep_for(1s);
        const double quiet = zuv::test::monitorLevel("b_speaker", 800);
        talking = true;
        // Speech reaches B's speaker once the call carries it: measured again until it does.
        double loud = 0;
        // Starting from 0, the loop measures at least once. It stops at the first level above 300,
        // the same bound the expectation below uses, or when 60 seconds have passed.
        for (const auto end = std::chrono::steady_clock::now() + 60s;
             loud <= 300.0 && std::chrono::steady_clock::now() < end;)
            loud = zuv::test::monitorLevel("b_speaker", 2500);
        RecordProperty("quiet", std::to_string(quiet));
        RecordProperty("loud", std::to_string(loud));
        EXPECT_LT(quiet, 50.0);
        EXPECT_GT(loud, 300.0) << "B's speaker carried no speech";
        EXPECT_GT(microphone->framesPushed(), 300u);
        // The detector must have picked the very ssrc under which B's engine mixes A's track.
        EXPECT_EQ(zuv::rtc::SpeechExcitation::GetInstance()->remote_selected_ssrc(), engineB.RemoteSsrc(*receiver));

        // Streams stop first, then the track and sinks are detached, and only then do the devices
        // lose their callbacks and terminate, so nothing is taken apart while audio still flows
        // through it.
        deviceA.StopRecording();
        deviceB.StopPlayout();
        engineB.RemoveRemoteTrack(receiver);
        sinks.detach();
        deviceA.RegisterAudioCallback(nullptr);
        deviceB.RegisterAudioCallback(nullptr);
        deviceA.Terminate();
        deviceB.Terminate();
    }
    // The inner block has ended, so the devices and the pipe source are gone before their sinks
    // are unloaded and the daemon stops.
    PrivatePulse::unload(speakerA);
    PrivatePulse::unload(speakerB);
    pulse.stop();
}

// The application selects and starts the microphone when joining, before the media engine
// exists: the engine attaching later still gets every block the device records.
TEST(AudioEngineDeviceCallTest, MicrophoneStartedBeforeTheEngineReachesItsSource)
{
    signal(SIGPIPE, SIG_IGN);
    const auto speech = zuv::test::Speech("the microphone was already open when the meeting began");
    ASSERT_GT(speech.size(), 48000u) << "espeak-ng and sox are needed";
    PrivatePulse pulse;
    if (!pulse.start()) GTEST_SKIP() << "no PulseAudio daemon could be started";
    {
        zuv::test::PipeSource mic("early_mic", pulse.dir(), 48000, 1, [&](std::int64_t n, int) {
            return speech[static_cast<size_t>(n) % speech.size()];
        });
        AudioDevicePulse device;
        ASSERT_EQ(device.Init(), 0);
        ASSERT_EQ(device.SetRecordingDevice(static_cast<std::uint16_t>(IndexOf(device, true, "early_mic"))), 0);
        ASSERT_EQ(device.InitRecording(), 0);
        ASSERT_EQ(device.StartRecording(), 0);

        // Created after recording has started, which is the order under test. Being declared after
        // the device, it is also destroyed before it.
        zuv::rtc::base::AudioEngine engine(nullptr);
        engine.AttachDevice(&device);
        // Attaching must not interrupt a recording that is already running.
        EXPECT_TRUE(device.Recording());
        auto factory = PeerConnectionFactory::Create();
        auto microphone = factory->CreateAudioSource();
        Loudest loudest;
        microphone->addSink(&loudest);
        engine.SetMicrophone(microphone, "mic-stream");
        // Waits for both conditions, since silent blocks alone raise the frame count: 101 blocks
        // with a peak of 0 keep it polling until speech arrives or 60 seconds are over.
        for (const auto end = std::chrono::steady_clock::now() + 60s;
             (microphone->framesPushed() <= 100u || loudest.peak.load() <= 1000) && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(20ms);
        RecordProperty("peak", loudest.peak.load());
        EXPECT_GT(microphone->framesPushed(), 100u) << "captured blocks never reached the transport";
        EXPECT_GT(loudest.peak.load(), 1000) << "the microphone's source carried silence";

        // The device outlives the engine: letting go of it while it records leaves it stopped
        // and without the engine's transport, so no worker calls into an engine that is gone.
        engine.SetMicrophone(nullptr, {});
        // The source holds a raw pointer to the sink, and the sink is destroyed before the source,
        // so it has to be taken off first.
        microphone->removeSink(&loudest);
        engine.DetachDevice(&device);
        EXPECT_FALSE(device.Recording());
        EXPECT_EQ(device.RegisterAudioCallback(nullptr), 0);
        device.Terminate();
    }
    pulse.stop();
}

}  // namespace
