#pragma once
// What the forwarder reads from payloads without decoding pictures: the picture size a key frame
// carries (VP8 frame header, H.264 sequence parameter set), how long an Opus packet plays, and
// the loudness of decoded sound.
#include <cstddef>
#include <cstdint>

namespace zuv::forwarder {

enum class Codec : uint8_t { None, Opus, Vp8, H264, Vp9, Av1, Rtx, Other };
Codec codecByName(const char *name, std::size_t length);
const char *codecName(Codec codec);

struct PictureSize {
    int width = 0;
    int height = 0;
};

// The picture size carried by one RTP payload, or {0, 0} when it starts no key frame.
PictureSize pictureSize(Codec codec, const uint8_t *payload, std::size_t length);
// From an H.264 sequence parameter set NAL unit, header byte included.
PictureSize spsSize(const uint8_t *nal, std::size_t length);

// How long an Opus packet plays, in tenths of a millisecond, from its table of contents; 0 when
// it is not one.
int opusDurationTenthsMs(const uint8_t *payload, std::size_t length);

// Largest RMS over the 10 ms blocks of 48 kHz mono samples.
double loudestBlock(const int16_t *samples, std::size_t count);

} // namespace zuv::forwarder
