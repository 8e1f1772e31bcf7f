#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace zuv::webrtc::internal {

// GStreamer's profile and level names for an RFC 6184 profile-level-id ("42e01f" ->
// constrained-baseline, 3.1). The H.264 payloader admits only streams its downstream
// profile allows, so the encoder's output is declared in the negotiated profile: our
// constrained baseline stream is valid in each of them. Nothing for text that is not six
// hexadecimal digits of a known profile and level.
inline std::optional<std::pair<std::string, std::string>> h264CapsProfileLevel(const std::string& id)
{
    if (id.size() != 6) return std::nullopt;
    for (char c : id)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const unsigned long value = std::strtoul(id.c_str(), nullptr, 16);
    const unsigned profileIdc = (value >> 16) & 0xff, iop = (value >> 8) & 0xff, levelIdc = value & 0xff;
    const bool set1 = iop & 0x40, set3 = iop & 0x10;
    std::string profile;
    if ((profileIdc == 0x42 || profileIdc == 0x4d || profileIdc == 0x58) && set1)
        profile = "constrained-baseline";
    else if (profileIdc == 0x42)
        profile = "baseline";
    else if (profileIdc == 0x4d)
        profile = "main";
    else if (profileIdc == 0x58)
        profile = "extended";
    else if (profileIdc == 0x64)
        profile = (iop & 0x0c) == 0x0c ? "constrained-high" : "high";
    else
        return std::nullopt;
    std::string level;
    switch (levelIdc) {
        case 9: level = "1b"; break;
        case 10: level = "1"; break;
        case 11: level = set3 && profileIdc != 0x64 ? "1b" : "1.1"; break;
        case 12: level = "1.2"; break;
        case 13: level = "1.3"; break;
        case 20: level = "2"; break;
        case 21: level = "2.1"; break;
        case 22: level = "2.2"; break;
        case 30: level = "3"; break;
        case 31: level = "3.1"; break;
        case 32: level = "3.2"; break;
        case 40: level = "4"; break;
        case 41: level = "4.1"; break;
        case 42: level = "4.2"; break;
        case 50: level = "5"; break;
        case 51: level = "5.1"; break;
        case 52: level = "5.2"; break;
        default: return std::nullopt;
    }
    return std::make_pair(profile, level);
}

}  // namespace zuv::webrtc::internal
