// Redundant audio: packets checked byte by byte against RFC 2198, the slot count per field
// trial, the level and bitrate tables, and the receive side standing in for lost frames.
#include <gtest/gtest.h>

#include <cstring>

#include "rtc/audio/coding/red/AudioEncoderCopyRed.h"
#include "rtc/common/FieldTrial.h"

using namespace zuv::rtc::audio;
namespace ft = zuv::rtc::field_trial;

namespace {

// Runs the redundant encoder over a scripted speech encoder and checks the packets it makes, the
// rules that set their redundancy and bitrate, and the reading back. A packet is drawn by feeding
// 10 ms blocks until the fake speech encoder completes a frame; the redundant encoder puts copies
// of earlier frames in front of it, and the parser and receiver take such packets apart again.
// Each frame is filled with its own number, so a byte at a known offset tells which frame lies
// there. State carries over between calls, so the table tests build fresh objects for each row.
constexpr int kOpus = 111;
constexpr int kRed = 63;

// Every second call completes a 20 ms frame of `size` bytes, each byte the frame's number.
class FakeSpeech : public AudioEncoder {
public:
    int SampleRateHz() const override { return 48000; }
    std::size_t NumChannels() const override { return 1; }
    EncodedInfo Encode(std::uint32_t ts, const zuv::media::AudioFrame&,
                       std::vector<std::uint8_t>* out) override
    {
        EncodedInfo info;
        // The first call of a pair only keeps its timestamp, and the finished frame is stamped
        // with it: blocks at 1000 and 1480 give a frame at 1000.
        if (calls++ % 2 == 0) {
            first = ts;
            return info;
        }
        ++frames;
        // Sizes repeat in a cycle: with {10, 300, 7} the fourth frame has 10 bytes again.
        const std::size_t n = sizes.empty() ? 10 : sizes[(frames - 1) % sizes.size()];
        out->insert(out->end(), n, static_cast<std::uint8_t>(frames));
        info.encoded_bytes = n;
        info.encoded_timestamp = first;
        info.payload_type = kOpus;
        return info;
    }
    void Reset() override {}
    void OnReceivedUplinkAllocation(BitrateAllocationUpdate u) override { last = u; }
    std::vector<std::size_t> sizes;
    BitrateAllocationUpdate last;
    int calls = 0, frames = 0;
    std::uint32_t first = 0;
};

// Owns the encoder under test. The speech pointer leads into an object that encoder owns, so it is
// valid only as long as encoder is.
struct Red {
    explicit Red(const char* trials, std::vector<std::size_t> sizes = {}, std::int64_t* clock = nullptr)
    {
        // The trial string is shared by the whole process. The encoder has to be built between
        // this call and the clearing one below, or it would not see the setting; the clearing
        // keeps it from later cases.
        ft::InitFieldTrialsFromString(trials);
        auto s = std::make_unique<FakeSpeech>();
        s->sizes = std::move(sizes);
        // Taken before the move below, which leaves s empty.
        speech = s.get();
        encoder =
            std::make_unique<AudioEncoderCopyRed>(kRed, std::move(s), [clock] { return clock ? *clock : 0; });
        ft::InitFieldTrialsFromString("");
    }
    // Feeds 10 ms blocks until a packet comes out.
    std::vector<std::uint8_t> packet(EncodedInfo* info = nullptr, std::uint32_t step = 480)
    {
        // An empty result means half a frame, not a failure. The step is added per call and a
        // frame takes two calls, so frames lie 2 * step apart: 960 ticks by default, which is 20
        // ms at 48 kHz.
        for (;;) {
            std::vector<std::uint8_t> out;
            const EncodedInfo i = encoder->Encode(ts, zuv::media::AudioFrame::silence(48000, 1, 480), &out);
            ts += step;
            if (i.encoded_bytes) {
                EXPECT_EQ(i.encoded_bytes, out.size());
                if (info) *info = i;
                return out;
            }
        }
    }
    FakeSpeech* speech;
    std::unique_ptr<AudioEncoderCopyRed> encoder;
    std::uint32_t ts = 1000;
};

TEST(RedTest, PacketsFollowRfc2198ByteByByte)
{
    Red red("WebRTC-Audio-Red-For-Opus/Enabled-3/", {10, 300, 7});
    EncodedInfo info;
    auto p1 = red.packet(&info);
    // First packet: only the 1-byte primary header (F bit clear, Opus payload type).
    ASSERT_EQ(p1.size(), 11u);
    EXPECT_EQ(p1[0], kOpus);
    EXPECT_EQ(info.payload_type, kRed);
    EXPECT_TRUE(info.redundant.empty());

    red.packet();
    auto p3 = red.packet(&info);  // level 2: frames 1 and 2, oldest first, then frame 3
    // Each copy has a 4-byte header: F bit and payload type, then 14 bits of timestamp offset and
    // 10 bits of length. Offset 960 with length 300 gives 0x0f, 0x01, 0x2c: the low two bits of
    // the middle byte are the top of the length. The primary's single byte has neither field, so
    // its size is whatever remains.
    const std::vector<std::uint8_t> headers = {
        0x80 | kOpus, (1920 << 2) >> 8, ((1920 << 2) & 0xff) | (10 >> 8), 10,
        0x80 | kOpus, (960 << 2) >> 8,  ((960 << 2) & 0xff) | (300 >> 8), 300 & 0xff,
        kOpus};
    ASSERT_EQ(p3.size(), headers.size() + 10 + 300 + 7);
    EXPECT_EQ(std::vector<std::uint8_t>(p3.begin(), p3.begin() + 9), headers);
    EXPECT_EQ(p3[9], 1);
    EXPECT_EQ(p3[9 + 10], 2);
    EXPECT_EQ(p3[9 + 10 + 300], 3);
    ASSERT_EQ(info.redundant.size(), 3u);  // both copies, then the primary
    EXPECT_EQ(info.redundant.back().encoded_bytes, 7u);

    // Our parser reads back what the header says.
    std::vector<RedBlock> blocks;
    ASSERT_TRUE(ParseRedPayload(p3.data(), p3.size(), blocks));
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].timestamp_offset, 1920u);
    EXPECT_EQ(blocks[0].size, 10u);
    EXPECT_EQ(blocks[1].size, 300u);
    EXPECT_EQ(blocks[2].size, 7u);
    EXPECT_EQ(blocks[2].data[0], 3);
}

TEST(RedTest, SlotCountComesFromTheFieldTrial)
{
    struct Case {
        const char* trials;
        std::size_t slots;
    };
    // Numbers above five are cut to five, and a missing number or a disabled trial gives the
    // default of five. Zero is taken as it stands and turns the copies off.
    const Case cases[] = {{"", 5},
                          {"WebRTC-Audio-Red-For-Opus/Enabled-3/", 3},
                          {"WebRTC-Audio-Red-For-Opus/Enabled-12/", 5},
                          {"WebRTC-Audio-Red-For-Opus/Enabled-0/", 0},
                          {"WebRTC-Audio-Red-For-Opus/Enabled/", 5},
                          {"WebRTC-Audio-Red-For-Opus/Disabled-3/", 5}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.trials);
        Red red(c.trials);
        EXPECT_EQ(red.encoder->slots(), c.slots);
        if (c.slots == 0) {
            red.packet();
            const auto p = red.packet();
            EXPECT_EQ(p.size(), 11u);  // always the 1-byte header and the primary
            EXPECT_EQ(p[0], kOpus);
        }
    }
}

TEST(RedTest, OldOrOversizedFramesAreLeftOut)
{
    {
        // The newest copy lies 16384 ticks back: the walk ends there.
        Red red("", {10});
        // Frame 1 is stamped 1000 and leaves the clock at 1960. Frame 2 is stamped 1960 and its
        // two long steps bring the clock to 18344, the stamp of frame 3. The distance of 16384 is
        // one more than 14 bits can hold.
        red.packet(nullptr, 480);
        red.packet(nullptr, 8192);  // two calls of 8192: 16384 ticks per frame
        EncodedInfo info;
        const auto p = red.packet(&info, 8192);
        EXPECT_EQ(p.size(), 11u);
        EXPECT_TRUE(info.redundant.empty());
    }
    {
        // A primary of 1024 bytes cannot be described: sent unwrapped on the Opus type.
        Red red("", {1023, 1024, 10});
        EncodedInfo info;
        auto p = red.packet(&info);
        EXPECT_EQ(info.payload_type, kRed);
        // 1023 is the largest length that 10 bits can hold, so this frame is still wrapped, with
        // one header byte in front.
        EXPECT_EQ(p.size(), 1024u);
        p = red.packet(&info);
        EXPECT_EQ(info.payload_type, kOpus);
        EXPECT_EQ(p.size(), 1024u);
        EXPECT_EQ(p[0], 2);  // the frame itself, no header
        // The 1200-byte limit: the 1024-byte copy does not fit, so the walk ends at once.
        p = red.packet(&info);
        EXPECT_EQ(p.size(), 11u);
    }
    {
        // Overhead shrinks the room: 1200 - 1150 leaves 40 bytes for copies of 10 + 4.
        Red red("", {10});
        red.encoder->OnReceivedOverhead(1150);
        red.packet();
        red.packet();
        // The third packet is the first with two earlier frames to copy. They take 28 of the 40
        // bytes, so both fit.
        const auto p = red.packet();
        EXPECT_EQ(p.size(), 1u + 2 * 14 + 10);
    }
}

TEST(RedTest, RedundancyLevelFollowsLossRttAndCongestion)
{
    struct Case {
        float loss;  // fed until the smoothed loss settles there
        int rtt;
        int rttStepUp;  // added after a first sample, makes congestion delay
        int level;
    };
    // Without loss, the longer round trip alone raises the level from 2 to 3. In the last row the
    // round trip climbs from 50 to 450 ms, and the delay brings the level that 0.5 loss would
    // otherwise give down from 3 to 2.
    const Case cases[] = {{0.f, 150, 0, 3}, {0.f, 50, 0, 2},   {0.5f, 50, 0, 3},
                          {0.7f, 50, 0, 4}, {0.95f, 50, 0, 5}, {0.5f, 50, 400, 2}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.loss);
        std::int64_t now = 0;
        AudioNetworkController controller([&] { return now; });
        // This first sample sets the low baseline against which the raised ones below count as
        // delay.
        controller.OnRtt(c.rtt);
        for (int i = 0; i < 200; ++i) controller.OnRtt(c.rtt + c.rttStepUp);
        for (int i = 0; i < 200; ++i) controller.OnLossFraction(c.loss);
        EXPECT_NEAR(controller.smoothed_loss(), c.loss, 1e-3);
        EXPECT_EQ(controller.redundancy_level(), c.level);
    }
    std::int64_t now = 0;
    CongestionDetector d([&] { return now; });
    d.Update(100);
    d.Update(80);
    // A lower sample pulls the minimum only part of the way: 80 after 100 gives 97.
    EXPECT_EQ(d.min_rtt(), 97);
    d.Update(200);
    EXPECT_GT(d.smoothed_delay(), 0);
    // The detector reads the time through a reference to now, so setting it is enough. After the
    // reset 300 counts as a first sample: it becomes the minimum and shows no delay.
    now = 90001;  // reset after 90 s
    EXPECT_EQ(d.Update(300), 0);
    EXPECT_EQ(d.min_rtt(), 300);
}

TEST(RedTest, AllocationBitrateIsSmoothedPerCopyAndRounded)
{
    struct Case {
        std::int64_t target;
        std::int64_t smoothed;
        std::int64_t given;
    };
    // The rows fit a smoothed value that starts at 32000 and takes 15 percent of a third of the
    // target, one share each for the primary and two copies: 0.85 * 32000 + 0.15 * 64000 / 3 is
    // about 30400. Rounding to thousands and the cap of 32000 apply only to what the speech
    // encoder is given; the smoothed value itself goes on to 77199.
    const Case cases[] = {{64000, 30399, 30000}, {1000, 27249, 27000}, {1000000, 77199, 32000}};
    for (const Case c : cases) {
        Red red("");
        red.encoder->OnReceivedUplinkAllocation({c.target, c.target});
        EXPECT_EQ(red.encoder->smoothed_bitrate(), c.smoothed);
        EXPECT_EQ(red.speech->last.target_bitrate_bps, c.given);
        EXPECT_EQ(red.speech->last.stable_target_bitrate_bps, c.given);
    }
    Red low("");
    // Repeated so that the smoothed value sinks far below the floor of 12000, which a single
    // update would not reach.
    for (int i = 0; i < 100; ++i) low.encoder->OnReceivedUplinkAllocation({100, 100});
    EXPECT_EQ(low.speech->last.target_bitrate_bps, 12000);
}

TEST(RedTest, ReceiverHandsOnPrimariesAndStandsInForLostOnes)
{
    Red red("", {10});
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<std::uint32_t> stamps;
    for (int i = 0; i < 5; ++i) {
        EncodedInfo info;
        packets.push_back(red.packet(&info));
        stamps.push_back(info.encoded_timestamp);
    }
    // 960 is the distance between frame timestamps that packet() produces with its default step.
    RedReceiver rx(960);
    std::vector<RedReceiver::Frame> out;
    ASSERT_TRUE(rx.OnPacket(stamps[0], packets[0].data(), packets[0].size(), out));
    // This packet also carries a copy of the first frame, which was already delivered and must not
    // come out again.
    ASSERT_TRUE(rx.OnPacket(stamps[1], packets[1].data(), packets[1].size(), out));
    // Packets 2 and 3 are lost; packet 4 carries copies of both (level 2).
    ASSERT_TRUE(rx.OnPacket(stamps[4], packets[4].data(), packets[4].size(), out));
    ASSERT_EQ(out.size(), 5u);
    std::vector<int> frames;
    std::vector<bool> recovered;
    for (const auto& f : out) {
        frames.push_back(f.bytes[0]);
        recovered.push_back(f.recovered);
        EXPECT_EQ(f.payload_type, kOpus);
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(recovered, (std::vector<bool>{false, false, true, true, false}));
    out.clear();
    // Both frames in reach were already recovered from packet 4. The call still returns true,
    // since the payload is well formed; an empty out is not an error.
    ASSERT_TRUE(rx.OnPacket(stamps[3], packets[3].data(), packets[3].size(), out));  // late: nothing again
    EXPECT_TRUE(out.empty());
}

TEST(RedTest, MalformedPayloadsAreRefused)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> chain;
    // Each header here reads as offset 1 and length 0, so the 40 copies need no data and the
    // primary header follows correctly. Only the number of blocks is left as a reason to refuse.
    for (int i = 0; i < 40; ++i) chain.insert(chain.end(), {0x80 | kOpus, 0, 4, 0});
    chain.push_back(kOpus);
    // The third entry has a complete copy header of length 0 but no final header after it. The
    // fourth announces 5 bytes where only 2 follow.
    const Case cases[] = {
        {"empty", {}},
        {"cut header", {0x80 | kOpus, 0x0f, 0x00}},
        {"no primary header", {0x80 | kOpus, 0x0f, 0x00, 0x00}},
        {"length past the end", {0x80 | kOpus, 0x0f, 0x00, 0x05, kOpus, 1, 2}},
        {"too many blocks", chain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RedBlock> blocks;
        EXPECT_FALSE(ParseRedPayload(c.bytes.data(), c.bytes.size(), blocks));
        // A refusal must leave no blocks behind, even when earlier headers were readable.
        EXPECT_TRUE(blocks.empty());
        RedReceiver rx(960);
        std::vector<RedReceiver::Frame> out;
        EXPECT_FALSE(rx.OnPacket(0, c.bytes.data(), c.bytes.size(), out));
        EXPECT_TRUE(out.empty());
    }
    // A primary without data is valid: one block of size 0.
    const std::uint8_t onlyPrimary[] = {kOpus};
    std::vector<RedBlock> blocks;
    ASSERT_TRUE(ParseRedPayload(onlyPrimary, 1, blocks));
    EXPECT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, 0u);
}

}  // namespace
