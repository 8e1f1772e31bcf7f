// The device buffer's registration and forwarding, with a transport that writes down calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/webrtc/WebRtcLog.h"
#include "rtc/audio/device_buffer/AudioDeviceBuffer.h"

using namespace zuv::rtc::audio;

namespace {

class Calls : public AudioTransport {
public:
    std::int32_t RecordedDataIsAvailable(const void*, std::size_t, std::size_t, std::size_t, std::uint32_t,
                                         std::uint32_t, std::int32_t, std::uint32_t, bool, std::uint32_t&,
                                         bool desktop) override
    {
        log.push_back(std::string("recorded ") + (desktop ? "desktop" : "mic"));
        return 0;
    }
    std::int32_t NeedMorePlayData(std::size_t n, std::size_t, std::size_t, std::uint32_t, void*,
                                  std::size_t& out, std::int64_t*, std::int64_t*) override
    {
        out = n;
        return 0;
    }
    void PullRenderData(int, int, std::size_t, std::size_t, void*, std::int64_t*, std::int64_t*) override {}
    std::int32_t LoopbackDataIsAvailable(const void*, std::size_t frames, std::size_t, std::size_t ch,
                                         std::uint32_t rate, std::uint32_t recRate, bool mix) override
    {
        log.push_back("loopback " + std::to_string(frames) + "x" + std::to_string(ch) + " " +
                      std::to_string(rate) + "/" + std::to_string(recRate) + (mix ? " mix" : ""));
        // Tests set answer to -1 to play a transport that fails; the call is logged before the
        // return, so a failed delivery still shows up in log.
        return answer;
    }
    void SetLoopbackCaptureEnabled(bool on) override { log.push_back(on ? "loopback on" : "loopback off"); }
    void SetMicDataMuted(bool m) override { log.push_back(m ? "muted" : "live"); }
    std::int32_t SetAINRMode(int mode) override
    {
        log.push_back("ainr " + std::to_string(mode));
        return 0;
    }
    void SetAnalogGainController(bool) override {}
    void SetStreamAnalogLevel(int) override {}
    // Differs from the -1 that the buffer gives without a transport, so a test can tell a
    // forwarded answer from the fallback.
    int RecommendedStreamAnalogLevel() const override { return 42; }
    std::vector<std::string> log;
    int answer = 0;
};

class AudioDeviceBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zuv::webrtc::setMinLogSeverity(zuv::webrtc::LogSeverity::Info);
        // The sink captures this and writes to lines, so it must not outlive the fixture; TearDown
        // replaces it with an empty one.
        zuv::webrtc::setLogSink(
            [this](zuv::webrtc::LogSeverity, const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override { zuv::webrtc::setLogSink({}); }
    int linesWith(const std::string& text) const
    {
        int n = 0;
        // The comparison adds 1 for a line that contains the text, so a line that holds it twice
        // still counts once.
        for (const auto& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;
};

TEST_F(AudioDeviceBufferTest, RegistrationForwardsTheModeAndIsRefusedWhileMediaRuns)
{
    AudioDeviceBuffer buffer;
    Calls first, second;
    ASSERT_EQ(buffer.RegisterAudioCallback(&first), 0);
    // Registering alone makes the buffer push mode 3 to the new transport, before any other call.
    EXPECT_EQ(first.log, (std::vector<std::string>{"ainr 3"}));
    EXPECT_EQ(linesWith(" mode: 3"), 1);

    buffer.StartRecording();
    // Once recording has started the new transport is refused, and it doesn't even get the mode
    // call that a successful registration makes.
    EXPECT_EQ(buffer.RegisterAudioCallback(&second), -1);
    EXPECT_TRUE(second.log.empty());
    buffer.SetLoopbackCapturing(true);
    EXPECT_EQ(first.log.back(), "loopback on");  // the old transport stays
    buffer.StopRecording();

    // Passing null still returns 0 after recording has stopped. There is then no target for the
    // mode, which shows up as a log line and not as an error code.
    EXPECT_EQ(buffer.RegisterAudioCallback(nullptr), 0);
    EXPECT_EQ(linesWith("SetAINRMode fail, audio_transport_cb_ is null"), 1);
    EXPECT_EQ(buffer.RecommendedStreamAnalogLevel(), -1);
    EXPECT_EQ(linesWith("RecommendedStreamAnalogLevel fail, audio_transport_cb_ is null"), 1);
}

TEST_F(AudioDeviceBufferTest, CaptureStatesAndLoopbackSwitchReachTheirTargets)
{
    AudioDeviceBuffer buffer;
    Calls transport;
    int stopped = 0;
    buffer.SetCaptureStoppedHandler([&] { ++stopped; });
    buffer.RegisterAudioCallback(&transport);
    // Registration has already logged the mode, so it is dropped here to let the check below
    // compare the complete log.
    transport.log.clear();
    buffer.SetCaptureAudioState(2);
    buffer.SetCaptureAudioState(3);
    buffer.SetCaptureAudioState(1);
    buffer.SetLoopbackCapturing(true);
    buffer.SetLoopbackCapturing(false);
    // The three capture states give one mute call and one unmute call between them and run the
    // stop handler once; the other two entries come from the loopback switch.
    EXPECT_EQ(transport.log, (std::vector<std::string>{"muted", "live", "loopback on", "loopback off"}));
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(buffer.RecommendedStreamAnalogLevel(), 42);
}

TEST_F(AudioDeviceBufferTest, LoopbackBlocksGoOutWithTheirFormatAndLogTheSizeOnce)
{
    struct Case {
        std::size_t channels;
        const char* sizeLine;
        const char* call;
    };
    // The logged size counts samples over the channels, 480 * 2 = 960 for stereo, while the
    // transport gets 480 frames and the channel count apart.
    for (const Case c : {Case{1, "Size of loopback buffer: 480", "loopback 480x1 48000/48000 mix"},
                         Case{2, "Size of loopback buffer: 960", "loopback 480x2 48000/48000 mix"}}) {
        SCOPED_TRACE(c.channels);
        // The fixture's lines outlive a loop pass, so without this the second case would also
        // count the first one's size line.
        lines.clear();
        AudioDeviceBuffer buffer;
        buffer.SetRecordingSampleRate(48000);
        Calls transport;
        buffer.RegisterAudioCallback(&transport);
        std::vector<std::int16_t> block(480 * c.channels, 7);
        // Two blocks of the same size go out, yet the count of size lines below must be 1.
        for (int i = 0; i < 2; ++i) {
            buffer.SetLoopbackBuffer(block.data(), 480, c.channels);
            EXPECT_EQ(buffer.DeliverLoopbackData(48000, c.channels, true), 0);
        }
        EXPECT_EQ(linesWith("Size of loopback buffer: "), 1);
        EXPECT_EQ(linesWith(c.sizeLine), 1);
        EXPECT_EQ(transport.log.back(), c.call);
        // A failing transport is only logged: DeliverLoopbackData still returns 0 to its caller.
        transport.answer = -1;
        EXPECT_EQ(buffer.DeliverLoopbackData(48000, c.channels, false), 0);
        EXPECT_EQ(linesWith("LoopbackDataIsAvailable() failed"), 1);
    }
    AudioDeviceBuffer bare;
    std::vector<std::int16_t> block(480, 1);
    bare.SetLoopbackBuffer(block.data(), 480, 1);
    EXPECT_EQ(bare.DeliverLoopbackData(48000, 1, true), 0);
    EXPECT_EQ(linesWith("Invalid audio transport"), 1);
}

TEST_F(AudioDeviceBufferTest, RecordedBlocksCarryTheDesktopFlag)
{
    AudioDeviceBuffer buffer;
    buffer.SetRecordingChannels(1);
    buffer.SetRecordingSampleRate(48000);
    Calls transport;
    buffer.RegisterAudioCallback(&transport);
    std::vector<std::int16_t> block(480, 1);
    buffer.SetRecordedBuffer(block.data(), 480);
    buffer.DeliverRecordedData(false);
    // The same stored block is delivered twice without being set again, so just the flag differs
    // between the last two entries.
    buffer.DeliverRecordedData(true);
    EXPECT_EQ(transport.log[transport.log.size() - 2], "recorded mic");
    EXPECT_EQ(transport.log.back(), "recorded desktop");
}

}  // namespace
