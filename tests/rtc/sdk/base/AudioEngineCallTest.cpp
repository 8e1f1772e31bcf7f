// Two peer connections in one process, each end with its own audio engine driven at the
// device's pace: A's microphone speaks (espeak-ng), B plays what it receives and its speaker
// detection selects A's stream.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "PeerHarness.h"
#include "rtc/audio/speech_excite/SpeechExcitation.h"
#include "rtc/audio/support/Fixtures.h"
#include "rtc/sdk/base/AudioEngine.h"

using namespace std::chrono_literals;
using namespace zuv::webrtc;
using zuv::webrtc::test::LocalPair;
using zuv::webrtc::test::ReceiverSinks;

TEST(AudioEngineCallTest, SpeechFromAsMicrophoneIsPlayedAtBAndSelectsAsStream)
{
    const auto speech = zuv::test::Speech("good morning everyone, can you all hear me well today");
    // More than 96000 samples is over two seconds at 48 kHz; shorter output means the speech was
    // not synthesised.
    ASSERT_GT(speech.size(), 48000u * 2) << "espeak-ng and sox are needed";
    // The instance is shared by the whole process, so a selection left by an earlier test could
    // otherwise satisfy the checks at the end.
    zuv::rtc::SpeechExcitation::DestroyInstance();

    auto factory = PeerConnectionFactory::Create();
    LocalPair pair(factory);
    zuv::rtc::base::AudioEngine engineA(nullptr), engineB(nullptr);
    auto microphone = factory->CreateAudioSource();
    // The same source feeds the track sent to B, so blocks recorded by engine A travel over the
    // connection.
    engineA.SetMicrophone(microphone, "mic-stream");
    ReceiverSinks sinks;
    ASSERT_TRUE(pair.sendOneWay(factory->CreateAudioTrack("mic", microphone), sinks));
    std::shared_ptr<RtpReceiver> receiver;
    for (const auto& r : pair.b->GetReceivers())
        if (r->mediaType() == MediaKind::Audio) receiver = r;
    ASSERT_TRUE(receiver);
    engineB.AddRemoteTrack(receiver);
    const std::uint32_t sentSsrc = pair.a->GetSenders().front()->ssrc();

    // 10 ms per step: A captures a block, B plays one.
    double peakPlayed = 0;
    std::vector<std::int16_t> out(480);
    const std::vector<std::int16_t> silence(480, 0);
    // Integer division drops a last partial block, so reading 480 samples at f * 480 stays inside
    // speech.
    const size_t frames = speech.size() / 480;
    auto next = std::chrono::steady_clock::now();
    // The 50 extra silent steps, 500 ms, let audio still in transit come out at B.
    for (size_t f = 0; f < frames + 50; ++f) {
        std::uint32_t level = 0;
        const std::int16_t* block = f < frames ? speech.data() + f * 480 : silence.data();
        engineA.transport()->RecordedDataIsAvailable(block, 480, 2, 1, 48000, 10, 0, 0, false, level, false);
        size_t written = 0;
        std::int64_t elapsed = 0, ntp = 0;
        engineB.transport()->NeedMorePlayData(480, 2, 1, 48000, out.data(), written, &elapsed, &ntp);
        double e = 0;
        for (auto v : out) e += double(v) * v;
        // Keeps the loudest block's RMS, because pauses and the initial delay would drag an
        // average down.
        peakPlayed = std::max(peakPlayed, std::sqrt(e / 480));
        // Deadlines advance from the previous deadline, not from now, so processing time does not
        // add up and slow the 10 ms pace.
        next += 10ms;
        std::this_thread::sleep_until(next);
    }
    EXPECT_GT(sinks.audio.frames(), 100);
    EXPECT_GT(peakPlayed, 1000.0) << "B's playout carried no speech";
    EXPECT_EQ(engineB.RemoteSsrc(*receiver), receiver->ssrc().value_or(0));
    ASSERT_TRUE(receiver->ssrc().has_value());
    EXPECT_EQ(*receiver->ssrc(), sentSsrc);
    // B's detection must have picked the stream by the same SSRC that A's sender uses.
    EXPECT_EQ(zuv::rtc::SpeechExcitation::GetInstance()->remote_selected_ssrc(), engineB.RemoteSsrc(*receiver));
    EXPECT_TRUE(zuv::rtc::SpeechExcitation::GetInstance()->HasRemoteHistory(engineB.RemoteSsrc(*receiver)));
    engineB.RemoveRemoteTrack(receiver);
    sinks.detach();
}
