// What the forwarder reads from payloads: picture sizes from key frames (none from other
// packets, nothing read past a short one) and how long an Opus packet plays.
#include "MediaReading.h"
#include "TestBytes.h"

#include <gtest/gtest.h>

using namespace zuv::forwarder;
using zuv::forwarder::test::hexBytes;

namespace {

const std::string kSpsBaseline640x360 = "6742c01e8c8d405017fcb00f08846a";
const std::string kSpsBaseline1280x720 = "6742c01f8c8d402802dd00f08846a0";
const std::string kSpsHigh640x360 = "67640016acd940a02ff97011000003000100000300020f162d96"; // emulation prevention
const std::string kSpsHigh1280x720 = "6764001facd9405005bb011000000300100000030020f1831960";
const std::string kVp8Key640x360 = "30b3009d012a800268010047";
const std::string kVp8Key1280x720 = "b0fa019d012a0005d00200c7";

} // namespace

TEST(MediaReading, PictureSizesComeFromKeyFramesOnly) {
    struct Case {
        const char *what;
        Codec codec;
        std::string payload;
        int width;
        int height;
    } cases[] = {
        {"H.264 baseline, cropped height", Codec::H264, kSpsBaseline640x360, 640, 360},
        {"H.264 baseline 720p", Codec::H264, kSpsBaseline1280x720, 1280, 720},
        {"H.264 high, emulation prevention bytes", Codec::H264, kSpsHigh640x360, 640, 360},
        {"H.264 high 720p", Codec::H264, kSpsHigh1280x720, 1280, 720},
        {"H.264 aggregation packet, the set after another unit", Codec::H264,
         "18 0002 0901 001a" + kSpsHigh1280x720, 1280, 720}, // 26 bytes of the set
        {"H.264 first fragment of the set", Codec::H264, "7c 87" + kSpsBaseline640x360.substr(2), 640, 360},
        {"H.264 later fragment", Codec::H264, "7c 07" + kSpsBaseline640x360.substr(2), 0, 0},
        {"H.264 slice", Codec::H264, "65 88 84 00 33", 0, 0},
        {"H.264 truncated set", Codec::H264, kSpsHigh640x360.substr(0, 12), 0, 0},
        {"H.264 aggregation packet whose size runs past its end", Codec::H264, "18 ff ff 67 64 00", 0, 0},
        {"VP8 key frame, short descriptor", Codec::Vp8, "10" + kVp8Key640x360, 640, 360},
        {"VP8 key frame, 15-bit picture id", Codec::Vp8, "90 80 8123" + kVp8Key1280x720, 1280, 720},
        {"VP8 key frame, picture id, index and key index", Codec::Vp8, "90 f0 12 05 20" + kVp8Key1280x720, 1280, 720},
        {"VP8 inter frame", Codec::Vp8, "10 31" + kVp8Key640x360.substr(2), 0, 0},
        {"VP8 continuation packet", Codec::Vp8, "00" + kVp8Key640x360, 0, 0},
        {"VP8 too short", Codec::Vp8, "10 30 b3 00 9d", 0, 0},
        {"other codec", Codec::Opus, kVp8Key640x360, 0, 0},
        {"empty payload", Codec::H264, "", 0, 0},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = hexBytes(c.payload);
        PictureSize size = pictureSize(c.codec, bytes.data(), bytes.size());
        EXPECT_EQ(size.width, c.width) << c.what;
        EXPECT_EQ(size.height, c.height) << c.what;
    }
}

TEST(MediaReading, AnOpusPacketPlaysForWhatItsTableOfContentsSays) {
    struct Case {
        std::vector<uint8_t> bytes;
        int tenthsMs;
    } cases[] = {
        {{1 << 3}, 200},              // SILK narrowband 20 ms, one frame
        {{8 << 3}, 100},              // SILK wideband 10 ms
        {{(3 << 3) | 1}, 1200},       // SILK 60 ms, two frames
        {{(13 << 3) | 2}, 400},       // hybrid 20 ms, two frames of their own sizes
        {{16 << 3}, 25},              // CELT 2.5 ms
        {{(31 << 3) | 3, 0x06}, 1200}, // CELT 20 ms, six frames counted
        {{(31 << 3) | 3, 0x07}, 0},   // over 120 ms: not a packet
        {{(31 << 3) | 3}, 0},         // frame count missing
        {{}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(opusDurationTenthsMs(c.bytes.data(), c.bytes.size()), c.tenthsMs) << int(c.bytes.empty() ? -1 : c.bytes[0]);
}
