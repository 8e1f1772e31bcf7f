// The audio sender feeds our redundant encoder: as the receiver's loss rises and the copies
// per packet grow, the speech encoder's bitrate follows them down.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "platform/webrtc/internal/SendStreams.h"
#include "rtc/audio/coding/red/AudioEncoderCopyRed.h"

using namespace zuv::webrtc;
using namespace zuv::webrtc::internal;

namespace {

// Opus, keeping the last allocation it was given.
class KeptAllocation final : public AudioEncoder {
public:
    KeptAllocation(std::unique_ptr<AudioEncoder> opus, std::int64_t* last) : m_opus(std::move(opus)), m_last(last) {}
    int SampleRateHz() const override { return m_opus->SampleRateHz(); }
    std::size_t NumChannels() const override { return m_opus->NumChannels(); }
    EncodedInfo Encode(std::uint32_t ts, const zuv::media::AudioFrame& audio, std::vector<std::uint8_t>* out) override
    {
        return m_opus->Encode(ts, audio, out);
    }
    void Reset() override { m_opus->Reset(); }
    void OnReceivedUplinkAllocation(BitrateAllocationUpdate u) override
    {
        *m_last = u.target_bitrate_bps;
        m_opus->OnReceivedUplinkAllocation(u);
    }

private:
    std::unique_ptr<AudioEncoder> m_opus;
    std::int64_t* m_last;
};

}  // namespace

TEST(RedSendTest, SpeechBitrateFollowsTheCopiesAsLossRises)
{
    gst_init(nullptr, nullptr);
    // Not in a pipeline: every packet is refused, the coding still runs.
    GstElement* appsrc = gst_element_factory_make("appsrc", nullptr);
    gst_object_ref_sink(appsrc);
    std::int64_t speechBps = 0;
    zuv::rtc::audio::AudioEncoderCopyRed* red = nullptr;
    const AudioSendStream::RedEncoderFactory factory = [&](int pt, std::unique_ptr<AudioEncoder> opus) {
        auto made = std::make_unique<zuv::rtc::audio::AudioEncoderCopyRed>(
            pt, std::make_unique<KeptAllocation>(std::move(opus), &speechBps));
        red = made.get();
        return std::unique_ptr<AudioEncoder>(std::move(made));
    };
    {
        // 96 kbit/s: 32 per copy with the two copies of a clean network, 16 with five.
        AudioSendStream stream(appsrc, 96000, 111, 63, factory);
        ASSERT_NE(red, nullptr);
        stream.setSending(true);
        stream.setMaxBitrate(std::nullopt);
        std::uint32_t sent = 0;
        // A second of 10 ms frames, then the receiver's report.
        auto second = [&](float loss) {
            for (int i = 0; i < 100; ++i) {
                auto frame = zuv::media::AudioFrame::silence(48000, 1, 480);
                frame.timestampUs = 1000000 + static_cast<std::int64_t>(sent++) * 10000;
                stream.onAudioFrame(frame);
            }
            stream.onNetworkFeedback(loss, 20);
        };
        for (int s = 0; s < 20; ++s) second(0);
        EXPECT_EQ(red->copies_in_use(), 2);
        EXPECT_EQ(speechBps, 32000);
        struct Step {
            float loss;
            int copies;
            std::int64_t bps;  // after a minute at that loss
        };
        // Loss rising: more copies, each given less; each copy's share, rounded.
        const Step steps[] = {{0.5f, 3, 24000}, {0.7f, 4, 19000}, {1.0f, 5, 16000}};
        for (const Step& step : steps) {
            for (int s = 0; s < 60; ++s) second(step.loss);
            EXPECT_EQ(red->copies_in_use(), step.copies) << step.loss;
            EXPECT_EQ(speechBps, step.bps) << step.loss;
        }
        // The target lowered: the copies share what is left, down to the floor.
        stream.setMaxBitrate(24000);
        for (int s = 0; s < 60; ++s) second(1.0f);
        EXPECT_EQ(speechBps, 12000);
    }
    gst_object_unref(appsrc);
}
