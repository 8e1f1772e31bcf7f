#pragma once

#include <map>
#include <optional>
#include <string>

namespace zuv::rtc {

enum class H264Profile { ConstrainedBaseline, Baseline, Main, ConstrainedHigh, High };

// level_idc values; 1b is carried as 0 (the constraint-flag form of RFC 6184).
enum class H264Level : int {
    Level1b = 0,
    Level1 = 10,
    Level1_1 = 11,
    Level1_2 = 12,
    Level1_3 = 13,
    Level2 = 20,
    Level2_1 = 21,
    Level2_2 = 22,
    Level3 = 30,
    Level3_1 = 31,
    Level3_2 = 32,
    Level4 = 40,
    Level4_1 = 41,
    Level4_2 = 42,
    Level5 = 50,
    Level5_1 = 51,
    Level5_2 = 52,
};

struct H264ProfileLevelId {
    H264Profile profile = H264Profile::ConstrainedBaseline;
    H264Level level = H264Level::Level3_1;
    bool operator==(const H264ProfileLevelId&) const = default;
};

// The six hexadecimal digits of RFC 6184's profile-level-id; nothing for text that names no
// known profile or level.
std::optional<H264ProfileLevelId> parseH264ProfileLevelId(const std::string& text);
// From format parameters: a missing "profile-level-id" means constrained baseline 3.1.
std::optional<H264ProfileLevelId> parseSdpH264ProfileLevelId(
    const std::map<std::string, std::string>& parameters);
// The six-digit text; nothing for a combination no text expresses (1b of the high profiles).
std::optional<std::string> h264ProfileLevelIdToString(const H264ProfileLevelId& id);

}  // namespace zuv::rtc
