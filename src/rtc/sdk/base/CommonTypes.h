#pragma once

#include <cstdint>
#include <string>

namespace zuv::rtc::base {

enum class TrackKind : std::int32_t { kAudio = 1, kVideo = 2, kAudioAndVideo = 3, kUnknown = 4 };
// Any value outside 1..3 becomes unknown.
TrackKind TrackKindFromInt(std::int32_t value);

enum class AudioCodec : std::int32_t {
    kPcmu = 1,
    kPcma = 2,
    kOpus = 3,
    kG722 = 4,
    kIsac = 5,
    kIlbc = 6,
    kAac = 7,
    kAc3 = 8,
    kAsao = 9,
    kUnknown = 10,
};
enum class VideoCodec : std::int32_t { kVp8 = 1, kVp9 = 2, kH264 = 3, kH265 = 4, kUnknown = 5 };

struct Resolution {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    bool operator==(const Resolution&) const = default;
};

// Exact, case-sensitive lookups; the unknown value when absent.
AudioCodec AudioCodecFromName(const std::string& name);
VideoCodec VideoCodecFromName(const std::string& name);
// "unknown" for a value without a name.
std::string AudioCodecName(AudioCodec codec);
std::string VideoCodecName(VideoCodec codec);
// "cif", "vga", "hd720p", "hd1080p"; empty for any other size.
std::string ResolutionName(const Resolution& resolution);

// True when every character is of the Base64 alphabet (an empty text is Base64).
bool IsBase64(const std::string& text);

}  // namespace zuv::rtc::base
