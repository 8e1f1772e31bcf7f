/*
 * Feeds SDP text to parseSdp and checks the media sections it yields, then passes single sections
 * to negotiatedCodec to see which format is chosen. Numbers out of range are dropped one by one
 * while the rest of the description stays usable, whereas text that is not SDP gives no result at
 * all. Candidate lines are checked on their own by looksLikeCandidate, without a parsed
 * description.
 */
#include "platform/webrtc/internal/SdpInfo.h"

#include <gtest/gtest.h>

using namespace zuv::webrtc;
using namespace zuv::webrtc::internal;

namespace {

// Three sections, each with its own twist: audio names its stream in a=msid, the first video has
// port 0 but is bundle-only and names its stream only on the ssrc line, and the last video has
// port 0 without bundle-only, which means rejected.
const char* kOffer =
    "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE 0 1\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111 0\r\nc=IN IP4 0.0.0.0\r\na=mid:0\r\na=sendrecv\r\n"
    "a=msid:streamX trackA\r\na=rtpmap:111 opus/48000/2\r\na=rtpmap:0 PCMU/8000\r\n"
    "a=extmap:4 urn:ietf:params:rtp-hdrext:sdes:mid\r\na=ssrc:1111 cname:x\r\n"
    "m=video 0 UDP/TLS/RTP/SAVPF 98 96 102 103\r\nc=IN IP4 0.0.0.0\r\na=bundle-only\r\na=mid:1\r\na=sendonly\r\n"
    "a=rtpmap:98 VP9/90000\r\na=rtpmap:96 VP8/90000\r\na=rtcp-fb:96 nack pli\r\n"
    "a=rtpmap:102 H264/90000\r\na=fmtp:102 packetization-mode=0;profile-level-id=42e01f\r\n"
    "a=rtpmap:103 H264/90000\r\na=fmtp:103 packetization-mode=1;profile-level-id=42e01f\r\n"
    "a=ssrc:2222 msid:streamY trackV\r\n"
    "m=video 0 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=mid:2\r\na=inactive\r\na=rtpmap:96 VP8/90000\r\n";

}  // namespace

TEST(SdpInfo, ReadsMidsDirectionsStreamsAndSsrcs)
{
    auto info = parseSdp(kOffer);
    ASSERT_TRUE(info);
    ASSERT_EQ(info->media.size(), 3u);
    const auto& audio = info->media[0];
    EXPECT_EQ(audio.mid, "0");
    EXPECT_EQ(audio.kind, MediaKind::Audio);
    EXPECT_EQ(audio.streamId, "streamX");
    EXPECT_EQ(audio.trackId, "trackA");
    EXPECT_EQ(audio.ssrcs, std::vector<std::uint32_t>{1111});
    EXPECT_EQ(audio.extensions.at(kMidExtensionUri), 4);
    const auto& video = info->media[1];
    EXPECT_EQ(video.direction, TransceiverDirection::SendOnly);
    EXPECT_FALSE(video.rejected) << "port 0 with bundle-only rides on the bundle";
    EXPECT_EQ(video.streamId, "streamY") << "from the ssrc msid line";
    EXPECT_TRUE(info->media[2].rejected);
    // findMid points into the media list of info itself, so the pointer is good only while info
    // lives and its list is unchanged. An unknown mid gives null.
    EXPECT_EQ(info->findMid("1"), &info->media[1]);
    EXPECT_EQ(info->findMid("7"), nullptr);
}

TEST(SdpInfo, NegotiatedCodecIsTheFirstOfOurs)
{
    auto info = parseSdp(kOffer);
    ASSERT_TRUE(info);
    const auto audio = negotiatedCodec(info->media[0]);
    // The name comes back in upper case although the offer writes it in lower case, so compare
    // against upper-case names.
    EXPECT_EQ(audio.name, "OPUS");
    EXPECT_EQ(audio.payloadType, 111);
    EXPECT_EQ(audio.midExtensionId, 4);
    // VP9 is not ours: VP8 comes next.
    const auto video = negotiatedCodec(info->media[1]);
    EXPECT_EQ(video.name, "VP8");
    EXPECT_EQ(video.payloadType, 96);
    EXPECT_TRUE(video.nackPli);
}

// Both formats are H264 and differ only in packetization-mode. The earlier 102 has mode 0 and is
// passed over for 103, so the offer's order decides only among formats that are usable.
TEST(SdpInfo, H264NeedsPacketizationModeOne)
{
    const std::string sdp =
        "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
        "m=video 9 UDP/TLS/RTP/SAVPF 102 103\r\nc=IN IP4 0.0.0.0\r\na=mid:0\r\n"
        "a=rtpmap:102 H264/90000\r\na=fmtp:102 packetization-mode=0\r\n"
        "a=rtpmap:103 H264/90000\r\na=fmtp:103 packetization-mode=1\r\n";
    auto info = parseSdp(sdp);
    ASSERT_TRUE(info);
    EXPECT_EQ(negotiatedCodec(info->media[0]).payloadType, 103);
}

// An RTP payload type has 7 bits, so 300 can't be one and its mapping is left out along with it.
// The extension id 4096 is refused too, and midExtensionId then stays 0, which stands for no such
// extension.
TEST(SdpInfo, PayloadTypesAndExtensionIdsOutOfRangeAreLeftOut)
{
    const std::string sdp =
        "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
        "m=video 9 UDP/TLS/RTP/SAVPF 300 96\r\nc=IN IP4 0.0.0.0\r\na=mid:0\r\n"
        "a=rtpmap:300 VP8/90000\r\na=rtpmap:96 VP8/90000\r\n"
        "a=extmap:4096 urn:ietf:params:rtp-hdrext:sdes:mid\r\n";
    auto info = parseSdp(sdp);
    ASSERT_TRUE(info);
    ASSERT_EQ(info->media[0].formats.size(), 1u);
    const auto codec = negotiatedCodec(info->media[0]);
    EXPECT_EQ(codec.payloadType, 96);
    EXPECT_EQ(codec.midExtensionId, 0);
}

TEST(SdpInfo, RefusesWhatIsNotSdp)
{
    EXPECT_FALSE(parseSdp(""));
    EXPECT_FALSE(parseSdp("hello"));
    EXPECT_FALSE(parseSdp("{\"type\":\"offer\"}"));
}

TEST(SdpInfo, CandidateLines)
{
    // The prefix a= and a lower-case transport are both accepted. Refused are a port above 65535,
    // a missing typ keyword, and a line break, because the text after it would count as a further
    // SDP line.
    struct Row {
        const char* line;
        bool ok;
    } rows[] = {
        {"candidate:1 1 UDP 2015363327 127.0.0.1 40000 typ host", true},
        {"a=candidate:1 1 udp 2015363327 127.0.0.1 40000 typ host", true},
        {"candidate:1 1 UDP 1 127.0.0.1 70000 typ host", false},
        {"candidate:1 1 UDP 1 127.0.0.1 4000 host", false},
        {"candidate:1 1 UDP 1 127.0.0.1 4000 typ host\r\na=evil", false},
        {"", false},
        {"m=audio 9", false},
    };
    for (const auto& row : rows) EXPECT_EQ(looksLikeCandidate(row.line), row.ok) << row.line;
}
