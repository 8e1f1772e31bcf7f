/*
 * Translates codecs and resolutions to and from their text names, and checks text for Base64
 * characters. One static map per kind serves the lookups: names are found by key, and values by a
 * scan through nameOf. The public functions turn a miss into the unknown value or name, except
 * ResolutionName, which passes on the empty text.
 */
#include "CommonTypes.h"

#include <map>

namespace zuv::rtc::base {
namespace {

// Filled once, never changed: lookups need no lock.
const std::map<std::string, AudioCodec>& audioNames()
{
    static const std::map<std::string, AudioCodec> names = {
        {"pcmu", AudioCodec::kPcmu},       {"pcma", AudioCodec::kPcma}, {"opus", AudioCodec::kOpus},
        {"g722", AudioCodec::kG722},       {"isac", AudioCodec::kIsac}, {"ilbc", AudioCodec::kIlbc},
        {"aac", AudioCodec::kAac},         {"ac3", AudioCodec::kAc3},   {"asao", AudioCodec::kAsao},
        {"unknown", AudioCodec::kUnknown},
    };
    return names;
}

const std::map<std::string, VideoCodec>& videoNames()
{
    // Has no "unknown" entry, unlike the audio map; both lookup directions reach unknown through
    // their fallbacks instead.
    static const std::map<std::string, VideoCodec> names = {
        {"vp8", VideoCodec::kVp8},
        {"vp9", VideoCodec::kVp9},
        {"h264", VideoCodec::kH264},
        {"h265", VideoCodec::kH265},
    };
    return names;
}

const std::map<std::string, Resolution>& resolutionNames()
{
    static const std::map<std::string, Resolution> names = {
        {"cif", {352, 288}},
        {"vga", {640, 480}},
        {"hd720p", {1280, 720}},
        {"hd1080p", {1920, 1080}},
    };
    return names;
}

// Linear scan in key order. An empty result means no match, so no map may use an empty name.
template <typename Map, typename Value>
std::string nameOf(const Map& map, const Value& value)
{
    for (const auto& [name, v] : map) {
        if (v == value) return name;
    }
    return {};
}

}  // namespace

TrackKind TrackKindFromInt(std::int32_t value)
{
    // The check precedes the cast: 0 and 7 both become kUnknown (4).
    return value >= 1 && value <= 3 ? static_cast<TrackKind>(value) : TrackKind::kUnknown;
}

AudioCodec AudioCodecFromName(const std::string& name)
{
    const auto it = audioNames().find(name);
    return it == audioNames().end() ? AudioCodec::kUnknown : it->second;
}

VideoCodec VideoCodecFromName(const std::string& name)
{
    const auto it = videoNames().find(name);
    return it == videoNames().end() ? VideoCodec::kUnknown : it->second;
}

std::string AudioCodecName(AudioCodec codec)
{
    const std::string name = nameOf(audioNames(), codec);
    return name.empty() ? "unknown" : name;
}

std::string VideoCodecName(VideoCodec codec)
{
    const std::string name = nameOf(videoNames(), codec);
    return name.empty() ? "unknown" : name;
}

std::string ResolutionName(const Resolution& resolution)
{
    // Width and height must both match: 1280x720 gives "hd720p", the rotated 720x1280 gives empty
    // text.
    return nameOf(resolutionNames(), resolution);
}

bool IsBase64(const std::string& text)
{
    // Tests characters only, not the length or the place of the padding, so "=A" passes. Line
    // breaks and the URL-safe '-' and '_' are refused.
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '+' || c == '/' || c == '=';
        if (!ok) return false;
    }
    return true;
}

}  // namespace zuv::rtc::base
