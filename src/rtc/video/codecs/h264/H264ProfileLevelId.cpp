/*
 * Turns the six hexadecimal digits of a profile-level-id into a profile and level pair, and back.
 * Parsing splits the number into three bytes, settles the level first, then looks for the table
 * row whose masked flags match. Writing uses one fixed prefix per profile, so different texts for
 * the same pair come back as one form. Nothing is kept between calls, and text that fits no level
 * or row gives an empty optional.
 */
#include "H264ProfileLevelId.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace zuv::rtc {

namespace {

// profile_idc, then the constraint_set flags byte as mask and value (RFC 6184 table 5).
struct Pattern {
    int profileIdc;
    unsigned mask, value;
    H264Profile profile;
};
// Rows with the same profile_idc exclude each other, so their order does not matter. The 0x42,
// 0x4d and 0x58 masks leave out bit 0x10, which lets the 1b mark through; the 0x64 rows need it
// clear.
constexpr Pattern kPatterns[] = {
    {0x42, 0x4f, 0x40, H264Profile::ConstrainedBaseline},  // constraint_set1
    {0x4d, 0x8f, 0x80, H264Profile::ConstrainedBaseline},  // constraint_set0
    {0x58, 0xcf, 0xc0, H264Profile::ConstrainedBaseline},  // constraint_set0 and 1
    {0x42, 0x4f, 0x00, H264Profile::Baseline},
    {0x58, 0xcf, 0x80, H264Profile::Baseline},
    {0x4d, 0xaf, 0x00, H264Profile::Main},
    {0x64, 0xff, 0x00, H264Profile::High},
    {0x64, 0xff, 0x0c, H264Profile::ConstrainedHigh},  // constraint_set4 and 5
};

bool knownLevel(int level)
{
    switch (level) {
        case 10:
        case 11:
        case 12:
        case 13:
        case 20:
        case 21:
        case 22:
        case 30:
        case 31:
        case 32:
        case 40:
        case 41:
        case 42:
        case 50:
        case 51:
        case 52:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<H264ProfileLevelId> parseH264ProfileLevelId(const std::string& text)
{
    // strtoul alone would accept blanks, a sign or a "0x" prefix, so length and digits are checked
    // first.
    if (text.size() != 6) return std::nullopt;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 16);
    const int profileIdc = int(value >> 16);
    const unsigned iop = (value >> 8) & 0xff;
    const int levelIdc = int(value & 0xff);
    H264Level level;
    if (levelIdc == 11 && (iop & 0x10) && (profileIdc == 0x42 || profileIdc == 0x4d || profileIdc == 0x58))
        level = H264Level::Level1b;  // constraint_set3 marks 1b in the baseline family
    else if (knownLevel(levelIdc))
        level = H264Level(levelIdc);
    else
        return std::nullopt;
    // For "42e01f" the flags 0xe0 & 0x4f give 0x40, the first row: constrained baseline, level
    // 0x1f = 31.
    for (const auto& p : kPatterns)
        if (p.profileIdc == profileIdc && (iop & p.mask) == p.value)
            return H264ProfileLevelId{p.profile, level};
    return std::nullopt;
}

std::optional<H264ProfileLevelId> parseSdpH264ProfileLevelId(
    const std::map<std::string, std::string>& parameters)
{
    auto it = parameters.find("profile-level-id");
    // Only a missing key gets the default; a malformed or empty value gives nothing.
    if (it == parameters.end())
        return H264ProfileLevelId{H264Profile::ConstrainedBaseline, H264Level::Level3_1};
    return parseH264ProfileLevelId(it->second);
}

std::optional<std::string> h264ProfileLevelIdToString(const H264ProfileLevelId& id)
{
    // Level1b has the value 0, which the general path would print as "00"; these texts carry level
    // 11 plus bit 0x10 instead.
    if (id.level == H264Level::Level1b) {
        switch (id.profile) {
            case H264Profile::ConstrainedBaseline:
                return std::string("42f00b");
            case H264Profile::Baseline:
                return std::string("42100b");
            case H264Profile::Main:
                return std::string("4d100b");
            default:
                return std::nullopt;
        }
    }
    const char* prefix = nullptr;
    switch (id.profile) {
        case H264Profile::ConstrainedBaseline:
            prefix = "42e0";
            break;
        case H264Profile::Baseline:
            prefix = "4200";
            break;
        case H264Profile::Main:
            prefix = "4d00";
            break;
        case H264Profile::ConstrainedHigh:
            prefix = "640c";
            break;
        case H264Profile::High:
            prefix = "6400";
            break;
    }
    // Four prefix characters, two level digits and the terminator take seven of the eight bytes:
    // High at level 40 gives "640028".
    char text[8];
    std::snprintf(text, sizeof text, "%s%02x", prefix, int(id.level));
    return std::string(text);
}

}  // namespace zuv::rtc
