// Redundant audio in the layer: the RFC 2198 writer byte by byte, the SDP it is offered and
// answered with, and the receive stream that unpacks it.
#include "platform/webrtc/RedPayload.h"
#include "platform/webrtc/internal/ReceiveStreams.h"
#include "platform/webrtc/internal/SdpInfo.h"

#include <gtest/gtest.h>

using namespace zuv::webrtc;
using namespace zuv::webrtc::internal;

namespace {

// The payload type that the RED blocks, the SDP texts and the receive stream below share for Opus.
// A RED header with the F bit set therefore starts with 0x80 | 111 = 0xEF.
constexpr int kOpus = 111;

std::vector<std::uint8_t> bytes(std::size_t n, std::uint8_t v) { return std::vector<std::uint8_t>(n, v); }

// Each case gives the writer candidate copies, newest first, and the number it should take. The
// walk stops at the first block that can't go and does not skip to an older one, so the copies
// sent are an unbroken run back from the primary.
TEST(RedPayload, WriterTakesWhatFitsNewestFirstAndWritesOldestFirst)
{
    const auto p = bytes(10, 0xAA);
    const auto e1 = bytes(20, 0x01), e2 = bytes(30, 0x02), big = bytes(1024, 0x03);
    struct Case {
        const char* what;
        std::vector<RedSourceBlock> earlier;  // newest first
        std::size_t maxEarlier;
        // Budget for the earlier blocks alone, each costing its size plus a 4-byte header. The
        // 20-byte block costs 24 and the 30-byte block 34, so 58 bytes take both and 57 only the
        // first, although the 10-byte primary and its own header come on top.
        std::size_t available;
        std::size_t taken;
    };
    // One 20 ms frame at 48 kHz is 960 ticks, so these blocks lie one and two frames before the
    // primary at 10000.
    const RedSourceBlock b1{kOpus, 10000 - 960, e1.data(), e1.size()};
    const RedSourceBlock b2{kOpus, 10000 - 1920, e2.data(), e2.size()};
    // The limits come from the header's field widths: a 14-bit offset reaches 16383 ticks and a
    // 10-bit length 1023 bytes. A block past either limit can't be described, so it is left out
    // rather than cut.
    const Case cases[] = {
        {"none earlier: a 1-byte header", {}, 5, 1200, 0},
        {"two of two", {b1, b2}, 5, 1200, 2},
        {"the level caps", {b1, b2}, 1, 1200, 1},
        {"level 0", {b1, b2}, 0, 1200, 0},
        {"the second does not fit with its header", {b1, b2}, 5, 24 + 33, 1},
        {"exactly fits", {b1, b2}, 5, 24 + 34, 2},
        {"an empty slot ends the walk", {b1, {kOpus, 0, nullptr, 0}, b2}, 5, 1200, 1},
        {"16384 ticks back is too old", {b1, {kOpus, 10000u - 16384u, e2.data(), e2.size()}}, 5, 1200, 1},
        {"16383 ticks back still goes", {b1, {kOpus, 10000u - 16383u, e2.data(), e2.size()}}, 5, 1200, 2},
        {"a block of 1024 bytes has no length", {{kOpus, 9040, big.data(), big.size()}}, 5, 5000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> out = {0xEE};  // appended after what is there
        const RedSourceBlock primary{kOpus, 10000, p.data(), p.size()};
        const std::size_t taken =
            WriteRedPayload(primary, c.earlier.data(), c.earlier.size(), c.maxEarlier, c.available, 10000, out);
        ASSERT_EQ(taken, c.taken);
        ASSERT_EQ(out[0], 0xEE);
        std::size_t pos = 1;
        std::size_t body = 0;
        // The unsigned index is tested before it is decremented, so two taken blocks are visited
        // as 1 then 0, and with none taken the loop body never runs.
        for (std::size_t k = taken; k-- > 0;) {  // headers oldest first
            const RedSourceBlock& b = c.earlier[k];
            const std::uint32_t offset = 10000 - b.timestamp;
            EXPECT_EQ(out[pos], 0x80 | kOpus) << "F bit and the block's payload type";
            // The offset is split over two bytes, with its low 6 bits sharing a byte with the top
            // 2 bits of the length. For the 20-byte block 960 ticks back, the header is EF 0F 00
            // 14: 0x0F << 6 is 960 and 0x14 is 20.
            EXPECT_EQ((out[pos + 1] << 6) | (out[pos + 2] >> 2), static_cast<int>(offset)) << "14-bit offset";
            EXPECT_EQ(((out[pos + 2] & 0x03) << 8) | out[pos + 3], static_cast<int>(b.size)) << "10-bit length";
            body += b.size;
            pos += 4;
        }
        EXPECT_EQ(out[pos], kOpus) << "the primary's header: F clear";
        ++pos;
        // The bodies follow in the same oldest-first order as their headers. A reader finds them
        // only by adding up the lengths, so a different order would hand out the wrong bytes.
        for (std::size_t k = taken; k-- > 0;) {
            const RedSourceBlock& b = c.earlier[k];
            EXPECT_TRUE(std::equal(b.data, b.data + b.size, out.begin() + static_cast<std::ptrdiff_t>(pos)));
            pos += b.size;
        }
        EXPECT_TRUE(std::equal(p.begin(), p.end(), out.begin() + static_cast<std::ptrdiff_t>(pos)));
        // With both copies taken this is 1 byte already there + 8 of headers + 1 for the primary's
        // header + 50 of copies + 10 of primary = 70.
        EXPECT_EQ(out.size(), 1 + 4 * taken + 1 + body + p.size()) << "a header never describes missing bytes";
        // And the reader gets the same blocks back.
        std::vector<RedBlock> blocks;
        // Parsing starts after the 0xEE byte, which is not part of the payload. The primary comes
        // back as the last block.
        ASSERT_TRUE(ParseRedPayload(out.data() + 1, out.size() - 1, blocks));
        ASSERT_EQ(blocks.size(), taken + 1);
        EXPECT_EQ(blocks.back().size, p.size());
    }
}

// RED on payload type 63, carrying Opus 111. Tests below search for and replace exact lines of
// this text, so a change here has to be matched there.
const char* kRedOffer =
    "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111 63\r\nc=IN IP4 0.0.0.0\r\na=mid:0\r\na=sendrecv\r\n"
    "a=rtpmap:111 opus/48000/2\r\na=fmtp:111 minptime=10;useinbandfec=1\r\na=rtpmap:63 red/48000/2\r\n"
    "a=fmtp:63 111/111\r\n";

TEST(RedPayload, OnlyARedThatNamesOpusInEveryBlockIsKept)
{
    struct Case {
        const char* fmtp;
        int red;
    };
    // One block type other than 111 is enough to turn RED down, and so is a missing parameter
    // line; -1 means no RED. The number of blocks named does not matter.
    const Case cases[] = {{"111/111", 63}, {"111", 63}, {"111/111/111", 63}, {"111/0", -1}, {"0/0", -1}, {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmtp);
        std::string sdp = kRedOffer;
        // 17 is the length of the replaced text. The empty case puts an unrelated attribute in its
        // place, which leaves payload type 63 mapped but without parameters.
        sdp.replace(sdp.find("a=fmtp:63 111/111"), 17, *c.fmtp ? std::string("a=fmtp:63 ") + c.fmtp : "a=x");
        auto info = parseSdp(sdp);
        ASSERT_TRUE(info);
        EXPECT_EQ(negotiatedCodec(info->media[0]).redPayloadType, c.red);
        EXPECT_EQ(negotiatedCodec(info->media[0]).payloadType, kOpus);
    }
}

TEST(RedPayload, DescriptionsGetTheFormatParametersAndAnswersKeepTheOffersRed)
{
    // An offer as GStreamer writes it: RED mapped, no parameters.
    const std::string offer = "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111 63\r\na=mid:0\r\na=rtpmap:111 OPUS/48000/2\r\n"
                              "a=rtpmap:63 RED/48000/2\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\na=mid:1\r\n"
                              "a=rtpmap:96 VP8/90000\r\n";
    const std::string fixed = withRedFormatParameters(offer);
    // Searching up to the following m=video line shows that the new line lands inside the audio
    // section, right after the RED mapping.
    EXPECT_NE(fixed.find("a=rtpmap:63 RED/48000/2\r\na=fmtp:63 111/111\r\nm=video"), std::string::npos) << fixed;
    EXPECT_EQ(withRedFormatParameters(fixed), fixed) << "parameters already there stay once";
    // An answer that lost the offer's RED gets it back after Opus.
    const std::string answer = "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:0\r\na=rtpmap:111 OPUS/48000/2\r\n"
                               "a=fmtp:111 minptime=10;useinbandfec=1\r\na=recvonly\r\n";
    auto offered = parseSdp(kRedOffer);
    ASSERT_TRUE(offered);
    // Given the parsed offer, the function also restores a RED format that the answer lacks, under
    // the offer's number 63 and after 111, so Opus stays the first choice.
    const std::string kept = withRedFormatParameters(answer, &*offered);
    EXPECT_NE(kept.find("m=audio 9 UDP/TLS/RTP/SAVPF 111 63\r\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("a=fmtp:111 minptime=10;useinbandfec=1\r\na=rtpmap:63 red/48000/2\r\na=fmtp:63 111/111\r\n"),
              std::string::npos)
        << kept;
    auto back = parseSdp(kept);
    ASSERT_TRUE(back);
    EXPECT_EQ(negotiatedCodec(back->media[0]).redPayloadType, 63);
    // Without RED in the offer the answer stays as it was.
    auto plain = parseSdp(answer);
    ASSERT_TRUE(plain);
    EXPECT_EQ(withRedFormatParameters(answer, &*plain), answer);
}

// GStreamer gets the descriptions without audio RED (else it wraps our RED in its own);
// Opus, video and everything else stay as they were.
TEST(RedPayload, GStreamerSeesNoRed)
{
    // The video section uses number 63 for a format of its own. Payload types are scoped to their
    // media section, so removing lines by number across the whole text would damage the video.
    const std::string sdp = std::string(kRedOffer) + "a=rtcp-fb:63 nack\r\nm=video 9 UDP/TLS/RTP/SAVPF 96 63\r\n"
                                                     "a=mid:1\r\na=rtpmap:96 VP8/90000\r\na=rtpmap:63 red/90000\r\n";
    const std::string plain = withoutRed(sdp);
    EXPECT_NE(plain.find("m=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("a=rtpmap:63 red/48000/2"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("a=fmtp:63"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("a=rtcp-fb:63"), std::string::npos) << plain;
    EXPECT_NE(plain.find("a=fmtp:111 minptime=10;useinbandfec=1"), std::string::npos) << plain;
    EXPECT_NE(plain.find("m=video 9 UDP/TLS/RTP/SAVPF 96 63\r\n"), std::string::npos) << "video is not ours to change";
    EXPECT_NE(plain.find("a=rtpmap:63 red/90000"), std::string::npos) << plain;
    auto info = parseSdp(plain);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->media[0].formats.size(), 1u);
    EXPECT_EQ(withoutRed(plain), plain);
}

// The receive stream on RED packets built by the writer: a loss is covered by the next
// packet's copy, duplicates and late packets play nothing, malformed RED is refused.
TEST(RedPayload, ReceiveStreamRecoversDropsDuplicatesAndRefusesMalformed)
{
    auto track = std::make_shared<RemoteAudioTrack>("a");
    AudioReceiveStream stream(track);
    // The flag marks 63 as RED, to be unpacked into blocks; 111 is registered as plain Opus.
    stream.addPayloadType(63, true);
    stream.addPayloadType(kOpus, false);
    auto encoder = OpusAudioEncoder::create({});
    ASSERT_TRUE(encoder);
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < 8; ++i) {
        std::vector<std::uint8_t> packet;
        auto audio = zuv::media::AudioFrame::silence(48000, 1, 480);
        // A sawtooth between -4000 and 3999, shifted by 500 for each frame so that the frames
        // differ from one another.
        for (int k = 0; k < 480; ++k) audio.samples[k] = static_cast<std::int16_t>((k * 37 + i * 500) % 8000 - 4000);
        encoder->encode(audio, packet);
        // Each call passes 480 samples, or 10 ms. The second call completes a 20 ms packet, which
        // is why timestamps below advance by 960 per packet.
        if (encoder->encode(audio, packet)) frames.push_back(packet);
    }
    ASSERT_EQ(frames.size(), 8u);
    auto redPacket = [&](std::size_t i) {
        std::vector<RedSourceBlock> earlier;
        // The k <= i bound keeps i - k from wrapping below zero: packet 0 carries no copy, packet
        // 1 carries one, and later ones carry two.
        for (std::size_t k = 1; k <= 2 && k <= i; ++k)
            earlier.push_back({kOpus, static_cast<std::uint32_t>((i - k) * 960), frames[i - k].data(), frames[i - k].size()});
        std::vector<std::uint8_t> out;
        WriteRedPayload({kOpus, static_cast<std::uint32_t>(i * 960), frames[i].data(), frames[i].size()},
                        earlier.data(), earlier.size(), 2, 1200, static_cast<std::uint32_t>(i * 960), out);
        return out;
    };
    auto send = [&](std::size_t i) {
        auto p = redPacket(i);
        return stream.onRtp(static_cast<std::uint16_t>(i), static_cast<std::uint32_t>(i * 960), 63, p.data(), p.size());
    };
    const auto& c = stream.counters();
    ASSERT_TRUE(send(0));
    ASSERT_TRUE(send(1));
    // Packet 3 holds copies of 2 and 1. Only 2 fills a gap, since 1 has already been played, so a
    // single redundant frame is counted.
    ASSERT_TRUE(send(3));  // 2 lost: its copy rides in 3
    EXPECT_EQ(c.redundantFramesUsed, 1u);
    EXPECT_EQ(c.concealedSamples, 0u);
    EXPECT_EQ(c.framesDecoded, 8u) << "four 20 ms frames, two 10 ms frames each";
    ASSERT_TRUE(send(3));  // a duplicate
    ASSERT_TRUE(send(2));  // late
    EXPECT_EQ(c.framesDecoded, 8u);
    ASSERT_TRUE(send(7));  // 4, 5 and 6 lost: 7 carries copies of 5 and 6, 4 is gone
    EXPECT_EQ(c.redundantFramesUsed, 3u);
    EXPECT_EQ(c.concealedSamples, 960u) << "frame 4 is past the copies and concealed";
    // The eight new 10 ms frames are the concealed packet 4, the copies of 5 and 6, and packet 7
    // itself, so concealment counts as decoded output here.
    EXPECT_EQ(c.framesDecoded, 16u);
    // Malformed RED: refused, nothing played, the stream goes on.
    const std::uint8_t bad[] = {0x80 | kOpus, 0x0f, 0x00, 0x05, kOpus, 1, 2};
    const std::uint64_t errors = c.decodeErrors;
    // The call still returns true for a body that can't be parsed; the failure shows only in
    // decodeErrors. False is what the unusable payload type below gets.
    ASSERT_TRUE(stream.onRtp(8, 8 * 960, 63, bad, sizeof bad));
    EXPECT_EQ(c.decodeErrors, errors + 1);
    EXPECT_EQ(c.framesDecoded, 16u);
    EXPECT_FALSE(stream.onRtp(9, 9 * 960, 200, bad, sizeof bad)) << "not an RTP payload type";
}

}  // namespace
